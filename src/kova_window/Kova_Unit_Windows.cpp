#include "kova_window/Kova_Unit_Windows.h"

#include "kova_window/Kova_Emulation_Cards_Form.h"
#include "kova_window/Kova_Preset_Host.h"
#include "kova_window/Kova_Render_Image.h"
#include "kova_window/Kova_Window.h"
#include "kova_window/Route_Monitor_Form.h"
#include "kova_window/backup/Backup_Windows.h"
#include "kova_window/tsa/TSA_Form.h"
#include "ui/unit_window/Unit_Window_Frame.h"

void RegisterKovaWindows(TUnit_Window_Host host)
{
    InstallKovaPresetUi();
    // The Kova features with windows of their own: backup switching (the
    // group manager, the assignment window, the monitor) and the time-slot
    // editor, which opens in the host's work area.
    RegisterBackupWindows();
    RegisterTSAWindow({host.Area, host.ShowTimeSlotEditorClose, {}});
    // Opening a Kova unit's view signs in, builds the menu and refreshes the
    // configuration (the base class), then opens the rack's window through
    // the frame.
    RegisterUnitWindow(TUnitFamily::Kova, std::move(host),
        [](TAbstractQelUnit& unit, const TUnit_Window_Host& host) -> TUnit_Window_Frame* {
            auto* kova = qobject_cast<TKova*>(&unit);
            return kova ? new TKova_Form(*kova, host) : nullptr;
        });
}

void UnregisterKovaWindows()
{
    UnregisterUnitWindow(TUnitFamily::Kova);
    UnregisterBackupWindows();
    UnregisterTSAWindow();
}

void LoadKovaPictures()
{
    TRenderImage::LoadPanelBitmaps();
}

void FreeKovaPictures()
{
    TRenderImage::FreePanelBitmaps();
}

void OpenKovaBackupMonitor(TUnit_Factory* factory, TComputer* computer, QWidget* owner)
{
    OpenBackupMonitor(factory, computer, owner);
}

void CloseAllKovaWindows()
{
    for (TRouteMonitor_Form* monitor : TRouteMonitor_Form::OpenMonitors())
        monitor->close();
}

void CloseKovaMonitors()
{
    CloseBackupMonitor();
}

bool OpenKovaTimeSlotEditor(TAbstractQelUnit& unit, int slot)
{
    auto* kova = qobject_cast<TKova*>(&unit);
    if (!kova)
        return false;
    OpenTSAForm(*kova, slot, false);
    return true;
}

void CloseKovaTimeSlotEditor(bool confirm)
{
    CloseTSAForm(confirm);
}

std::optional<TEmulatedRackCards> PickKovaEmulatedCards(
    TQelUnitType model, QWidget& parent, const std::function<int(QDialog&)>& run)
{
    const TUnitClass* row = FindUnitClass(model);
    if (!row || row->Family != TUnitFamily::Kova)
        return std::nullopt;
    auto* form = parent.findChild<TfrmKovaEmulationCards*>(QString(), Qt::FindDirectChildrenOnly);
    if (!form)
        form = new TfrmKovaEmulationCards(&parent);
    // The choice is taken however the dialog is closed, as it always was.
    run(*form);
    return form->Cards();
}
