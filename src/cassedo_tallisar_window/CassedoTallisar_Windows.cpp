#include "cassedo_tallisar_window/CassedoTallisar_Windows.h"

#include "cassedo_tallisar_window/CassedoTallisar_Form.h"
#include "ui/unit_window/Unit_Window_Frame.h"

void RegisterCassedoTallisarWindows(TUnit_Window_Host host)
{
    RegisterUnitWindow(TUnitFamily::CassedoTallisar, std::move(host),
        [](TAbstractQelUnit& unit, const TUnit_Window_Host& host) -> TUnit_Window_Frame* {
            auto* codec = qobject_cast<TCassedoTallisar*>(&unit);
            return codec ? new TCassedoTallisar_Form(*codec, host) : nullptr;
        });
}

void UnregisterCassedoTallisarWindows()
{
    UnregisterUnitWindow(TUnitFamily::CassedoTallisar);
}
