#include "kova_window/Kova_Unit_Windows.h"

#include "base/Unit_Window_Registry.h"

void RegisterKovaWindows()
{
    // Opening a Kova unit's view signs in, builds the menu and refreshes the
    // configuration (the base class). The configuration window and the
    // front panel attach themselves here (TKova::AttachView) when they
    // exist; this version has none to show yet.
    UnitWindows().Register(TUnitFamily::Kova, [](TAbstractQelUnit&) { });
}
