/*
 * Connects one unit family to the unit window registry: the registered opener casts the unit to
 * its own class and builds the form, or yields null for another class.
 */
#include "dunmore_lite_window/DunmoreLite_Windows.h"

#include "dunmore_lite_window/DunmoreLite_Form.h"
#include "ui/unit_window/Unit_Window_Frame.h"

void RegisterDunmoreLiteWindows(TUnit_Window_Host host)
{
    RegisterUnitWindow(TUnitFamily::DunmoreLite, std::move(host),
        [](TAbstractQelUnit& unit, const TUnit_Window_Host& host) -> TUnit_Window_Frame* {
            auto* dlite = qobject_cast<TDLite*>(&unit);
            return dlite ? new TDunmoreLite_Form(*dlite, host) : nullptr;
        });
}

void UnregisterDunmoreLiteWindows()
{
    UnregisterUnitWindow(TUnitFamily::DunmoreLite);
}
