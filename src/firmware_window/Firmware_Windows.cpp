/*
 * Keeps track of the two firmware windows through guarded pointers, which turn null by themselves
 * when Qt destroys a window, so a stale pointer is not handed out. The card dialog is made at
 * registration and reached through the CardReprogramStarted hook. The batch window is made on
 * demand and shared by both open functions: whichever runs second gets the window the first one
 * made.
 */
#include "firmware_window/Firmware_Windows.h"

#include "firmware_window/Reprogram_Card_Progress_Form.h"
#include "ui/unit_window/Card_Reprogram_Hook.h"
#include "ui/widgets/Modal_Loop.h"

#include <QPointer>

namespace {

QPointer<TfrmReprogramCardProgress>& Form()
{
    static QPointer<TfrmReprogramCardProgress> form;
    return form;
}

QPointer<TBatch_Firmware_Update_Form>& BatchForm()
{
    static QPointer<TBatch_Firmware_Update_Form> form;
    return form;
}

TBatch_Firmware_Update_Form* BringToFront()
{
    TBatch_Firmware_Update_Form* open = BatchForm();
    if (open) {
        open->showNormal();
        open->raise();
        open->activateWindow();
    }
    return open;
}

TBatch_Firmware_Update_Form* ShowNew(TBatch_Firmware_Update_Form* form)
{
    DeleteOnCloseAfterLoops(form);
    // Recorded before it is shown, so code that runs during show() already finds it.
    BatchForm() = form;
    form->show();
    return form;
}

} // namespace

void RegisterFirmwareWindows()
{
    // A repeated registration keeps the existing dialog.
    if (!Form())
        Form() = new TfrmReprogramCardProgress;
    CardReprogramStarted() = [](TAbstractQelUnit& unit, int slot) {
        if (Form())
            Form()->ShowFor(unit, slot);
    };
}

void UnregisterFirmwareWindows()
{
    // The hook goes first, so no card button can reach the dialog while it is being destroyed.
    CardReprogramStarted() = nullptr;
    CloseBatchFirmwareUpdate();
    delete Form().data();
}

TfrmReprogramCardProgress* ReprogramCardProgressForm()
{
    return Form();
}

TBatch_Firmware_Update_Form* OpenBatchFirmwareUpdate(TUnit_Factory* unitFactory, TComputer_Factory* computerFactory,
    const TBatchFirmwareHost& host)
{
    if (TBatch_Firmware_Update_Form* open = BringToFront())
        return open;
    if (!unitFactory)
        return nullptr;
    return ShowNew(new TBatch_Firmware_Update_Form(unitFactory, computerFactory, nullptr, host, host.Owner));
}

TBatch_Firmware_Update_Form* OpenFirmwareUpdateForUnit(TAbstractQelUnit& unit, const QString& releaseFile,
    TUnit_Factory* unitFactory, TComputer_Factory* computerFactory, const TBatchFirmwareHost& host)
{
    // With a window already open, the unit and release file passed here are ignored.
    if (TBatch_Firmware_Update_Form* open = BringToFront())
        return open;
    TBatch_Firmware_Update_Form* form
        = ShowNew(new TBatch_Firmware_Update_Form(unitFactory, computerFactory, &unit, host, host.Owner));
    form->OpenForUnit(releaseFile);
    return form;
}

TBatch_Firmware_Update_Form* BatchFirmwareUpdateForm()
{
    return BatchForm();
}

void CloseBatchFirmwareUpdate()
{
    delete BatchForm().data();
}
