/*
 * Takes the units of a batch through a firmware update as state machines driven by job ends,
 * timers and unit reports. StartUpload sends the files; UploadDone then walks the actions in slot
 * order. A card gets a wait, a rename of its images to their final names, the reprogram request, a
 * rename back and a reboot wait, and its end starts the next action; the controller is rebooted
 * and polled, or installs its own image. LastSlot and CurrentSlot carry the position between
 * callbacks. The collection routes unit reports to items, and Release lets running jobs end before
 * deletion.
 */
#include "firmware/Upgrade_Unit_Item.h"

#include "base/Abstract_Qel_Unit.h"
#include "firmware/Unit_Firmware_Planner.h"
#include "platform/Wait_Helper.h"
#include "settings/Unit_Class_Table.h"
#include "util/Console.h"


// ---- The models that install their own image --------------------------------

namespace {

// The planner of the model decides how long a controller may stay away after the reboot before
// RebootTimeout calls it failed.
quint64 ControllerWatchdogMs(TQelUnitType type)
{
    return UnitFirmwarePlanner(type).SlowReboot(type) ? TUpgradeUnitItem::LongRebootWatchdogMs
                                                      : TUpgradeUnitItem::RebootWatchdogMs;
}

} // namespace

bool InstallsOwnFirmware(TQelUnitType type)
{
    return UnitFirmwarePlanner(type).InstallsOwnFirmware();
}

// ---- The item ---------------------------------------------------------------

TUpgradeUnitItem::TUpgradeUnitItem(TUpgradeUnitCollection* collection)
    : m_collection(collection)
{
    // Each handler can end in a call to Release through the progress callbacks, so each holds the
    // item while it runs and tests m_released after reporting.
    RebootWatchdog.OnTimer = [this] { RebootTimeout(); };
    PollTimer.OnTimer = [this] { PollTick(); };
    ReprogramWatchdog.OnTimer = [this] { ReprogramTimeout(); };
}

TUpgradeUnitItem::~TUpgradeUnitItem() = default;

// An item outside its collection, or already released, counts as the first: IndexOf gives -1 there
// and qMax turns it into 0.
int TUpgradeUnitItem::BatchIndex() const
{
    return m_collection ? qMax(0, m_collection->IndexOf(this)) : 0;
}

// Resets the outcome of an earlier run, then starts the upload job. Every way out that starts no
// job, apart from a released item or a running upload, sets Finished and ErrorText and reports 100
// %, so a listener waiting for the end is not left waiting.
void TUpgradeUnitItem::StartUpload()
{
    if (m_released)
        return;
    if (UploadThread) {
        Console().AddWarning("The firmware upload of " + (Unit ? Unit->IPAddress() : QByteArray("a unit"))
            + " runs already");
        return;
    }
    const platform::TOwnerHold hold(this);
    UploadFinished = false;
    Succeeded = false;
    Finished = false;
    m_processing = false;
    // Cards given up in an earlier run may report again in this one.
    m_abandonedSlots = 0;
    UploadPercent = 0;
    // The signed-in user's access decides, whether a window is open or not:
    // a read-only user's unit gets no upload, rename or reprogram; nor does
    // a unit whose window here another copy of the program holds.
    if (Unit && Unit->RefuseReadOnlyAccess("Firmware upload")) {
        UploadFinished = true;
        Finished = true;
        ErrorText = Unit->UserAccessLevel() == utReadOnly ? QByteArray(ReadOnlyUserText)
                                                          : "Not updated: " + Unit->ReadOnlyReason();
        ReportUpload(100);
        return;
    }
    // The position in the batch staggers the connections: the job waits delay + 1 seconds, so the
    // third unit (index 2) starts after 3 s.
    int delay = BatchIndex();
    if (Unit && InstallsOwnFirmware(Unit->QelUnitType())) {
        bool upgrade = false;
        for (const auto& action : Actions)
            upgrade = upgrade || action->UserAction == uaUpgrade;
        if (upgrade) {
            if (IUnitUpgradeSteps* steps = UnitUpgradeSteps(Unit->QelUnitType()))
                steps->PrepareFirmwareUpload(*this);
            // Added to the stagger after the unit has been prepared: the third unit then waits 2 +
            // 5 + 1 = 8 s.
            delay += 5;
        }
    }
    // The preparation ran code outside this class, so both the release flag and Unit are looked at
    // again before the job is made.
    if (m_released)
        return;
    if (!Unit) {
        UploadFinished = true;
        Finished = true;
        ErrorText = "The unit has been removed";
        ReportUpload(100);
        return;
    }
    IUpgradeJobs& jobs = Jobs ? *Jobs : FtpUpgradeJobs();
    // Connecting after the start loses no end: a job emits Done from the event loop, thus after
    // this method has returned.
    TUpgradeJob* job = jobs.StartUpload(Files.Packages(), Unit->IPAddress(), delay);
    UploadThread = job;
    connect(job, &TUpgradeJob::Progress, this, [this](int percent) {
        UploadPercent = percent;
        ReportUpload(percent);
    });
    connect(job, &TUpgradeJob::Done, this, [this](TUpgradeJob* done) { UploadDone(*done); });
}

// Handles the end of the upload job. A failed upload ends the whole item, and no card is touched;
// a good one opens the item to card reports through m_processing and starts the first action.
void TUpgradeUnitItem::UploadDone(TUpgradeJob& job)
{
    // Cleared before anything else because FreeWhenIdle does not delete the item while this
    // pointer is set.
    UploadThread = nullptr;
    if (m_released) {
        FreeWhenIdle();
        return;
    }
    const platform::TOwnerHold hold(this);
    UploadFinished = true;
    if (!job.Succeeded()) {
        Succeeded = false;
        Finished = true;
        ErrorText = job.ErrorText();
        // 100 % marks the end of the upload, not its success; the receiver has to read Succeeded
        // and ErrorText.
        UploadPercent = 100;
        ReportUpload(100);
        return;
    }
    Succeeded = true;
    m_processing = true;
    UploadPercent = 100;
    ReportUpload(100);
    if (m_released)
        return;
    for (const auto& action : Actions) {
        // Actions with nothing to do get all four flags set, so UpdateCompletion waits only for
        // the others. The flags of the others are cleared, which also wipes the result of an
        // earlier run.
        const bool settled = !action->ToProcess();
        action->Complete = action->Succeeded = action->RebootComplete = action->RebootOk = settled;
    }
    LastSlot = 0;
    ProcessNextAction();
    // With nothing (more) to process the item has finished now.
    if (!m_released && !Finished)
        UpdateCompletion();
}

// Finds the next action to process and starts it. LastSlot is the number of the last slot dealt
// with and also the index of the next one, as slot n has index n - 1: after slot 3 the search
// begins at index 3, which is slot 4. A card ends the search, since its own callbacks call this
// method again; a caller must have moved LastSlot past the finished slot, or that slot could be
// started twice.
void TUpgradeUnitItem::ProcessNextAction()
{
    for (int index = LastSlot; index < Actions.Count() && !m_released; ++index) {
        TUpgradeActionItem& action = *Actions.GetItem(index);
        if (!action.ToProcess())
            continue;
        if (index == ControllerSlot - 1) {
            // The search goes on without waiting for the reboot, which the poll timer and the
            // watchdog follow by themselves.
            StartController(action);
            continue;
        }
        StartCard(index);
        return;
    }
}

// Either hands the installation to the model's own steps or reboots the unit so that it starts
// with the uploaded files. In the first case no timer is started here; UnitRebooting sets up the
// wait once the reboot is announced.
void TUpgradeUnitItem::StartController(TUpgradeActionItem& action)
{
    if (!Unit) {
        EndActionFailed(ControllerSlot, usReprogramFailed, "The unit has been removed");
        return;
    }
    if (InstallsOwnFirmware(Unit->QelUnitType())) {
        IUnitUpgradeSteps* steps = UnitUpgradeSteps(Unit->QelUnitType());
        if (!steps)
            EndActionFailed(ControllerSlot, usReprogramFailed, "This unit's firmware cannot be installed from here");
        else if (!steps->StartFirmwareUpgrade(*this))
            EndActionFailed(ControllerSlot, usReprogramFailed, "No firmware image to install");
        return;
    }
    LastSlot = ControllerSlot;
    Unit->PauseReception();
    Unit->Reboot();
    action.Complete = true;
    action.Succeeded = true;
    // Complete is set but RebootComplete is not, so the UpdateCompletion below cannot finish the
    // item before PollTick or RebootTimeout has settled the reboot.
    action.RebootComplete = false;
    action.RebootOk = false;
    WaitingForReboot = true;
    RebootSeen = false;
    PollTimer.Start();
    UpdateCompletion();
    ReportAction(ControllerSlot, usRebooting, 1, 100);
    // The report just made may have released the item, and Release has then stopped the timers;
    // starting the watchdog after that would wake a released item.
    if (m_released || !Unit)
        return;
    RebootWatchdog.SetInterval(ControllerWatchdogMs(Unit->QelUnitType()));
    RebootWatchdog.Start();
}

// Starts the wait that precedes a card's reprogramming. The failure paths call ProcessNextAction
// themselves because the search that led here returns right after this call.
void TUpgradeUnitItem::StartCard(int index)
{
    CurrentSlot = index + 1;
    if (!Unit) {
        EndActionFailed(CurrentSlot, usReprogramFailed, "The unit has been removed");
        ProcessNextAction();
        return;
    }
    if (!UnitFirmwarePlanner(Unit->QelUnitType()).ReprogramsCards(*Unit)) {
        EndActionFailed(CurrentSlot, usReprogramFailed, "This unit has no cards to reprogram");
        ProcessNextAction();
        return;
    }
    // With this feature on the controller slot the cards need no pause between them, so the rename
    // starts at once and DelayTimer stays empty.
    if (Unit->HasFeature(ControllerSlot, 57)) {
        DelayElapsed();
        return;
    }
    DelayShortened = false;
    // LastSlot is still 0 when no action has been dealt with yet, which selects the first card's
    // delay. For a later card CardStatusReceived may cut the wait short.
    DelayTimer = std::make_unique<TUpgradeTimer>(LastSlot == 0 ? FirstCardDelayMs : CardDelayMs, true);
    DelayTimer->OnTimer = [this] { DelayElapsed(); };
    DelayTimer->Start();
}

void TUpgradeUnitItem::DelayElapsed()
{
    const platform::TOwnerHold hold(this);
    // The timer may be the caller: it goes from the event loop.
    if (DelayTimer) {
        DelayTimer->Stop();
        DelayTimer.release()->deleteLater();
    }
    const TUpgradeActionItem* action = ActionOfSlot(CurrentSlot);
    if (!action)
        return;
    // Gives the images their final names, which must be done before the card is asked to reprogram
    // itself.
    StartRename(Renames(*action, false), &TUpgradeUnitItem::RenameForReprogramDone);
}

// Sends the reprogram request once the images carry their final names. A failed rename or a closed
// connection ends this card only, and the next action follows.
void TUpgradeUnitItem::RenameForReprogramDone(TUpgradeJob& job)
{
    if (!job.Succeeded()) {
        EndActionFailed(CurrentSlot, usFilesLocked, job.ErrorText());
        ProcessNextAction();
        return;
    }
    const bool cards = Unit && UnitFirmwarePlanner(Unit->QelUnitType()).ReprogramsCards(*Unit);
    if (!cards || !Unit->HasClient() || !Unit->ClientOpen()) {
        // The request could not be sent: nothing would ever answer it.
        EndActionFailed(CurrentSlot, usReprogramFailed,
            cards ? QByteArray("The unit is not connected") : QByteArray("The unit has been removed"));
        ProcessNextAction();
        return;
    }
    // Set before the request goes out: while it is true, CardReport takes the card as still busy
    // and does not start the rename back.
    ReprogramRequested = true;
    // Nothing done yet: 0 % (of no attempt).
    m_furthestAttempt = 0;
    m_furthestPercent = 0;
    m_cardAnswered = false;
    ReportAction(CurrentSlot, usInProgress, 1, 0);
    if (m_released || !Unit)
        return;
    UnitFirmwarePlanner(Unit->QelUnitType()).ReprogramCard(*Unit, CurrentSlot);
    ReprogramWatchdog.Start();
}

// Takes a card's report, updates its action and the progress watchdog, passes the report on and,
// after a final status, starts the rename back. A status not named in the switch is passed on
// without changing the action.
void TUpgradeUnitItem::CardReport(int slot, int status, int attempt, int percent)
{
    TUpgradeActionItem* action = ActionOfSlot(slot);
    // Reports before the engine has started, or for no action, change nothing.
    if (m_released || !action || !m_processing)
        return;
    // The range test keeps the shift below defined: a 32-bit mask has no bit for a negative slot
    // or for one above 31.
    if (slot >= 0 && slot < 32 && (m_abandonedSlots & (1u << slot))) {
        if (Unit)
            Console().AddWarning("Firmware update of " + Unit->IPAddress() + ", slot " + QByteArray::number(slot)
                + ": a report after the card was given up is ignored");
        return;
    }
    const platform::TOwnerHold hold(this);
    switch (status) {
    case usDone:
        action->Complete = true;
        action->Succeeded = true;
        ReprogramRequested = false;
        break;
    case usInProgress:
        action->Complete = false;
        action->Succeeded = false;
        action->ErrorText.clear();
        break;
    case usNoFirmwareFile:
    case usEraseFailed:
    case usReprogramFailed:
        action->Complete = true;
        action->Succeeded = false;
        ReprogramRequested = false;
        break;
    default: break;
    }
    // The wait is measured afresh only when the card's progress moves on
    // (a card repeating the same report is as stuck as a silent one), and
    // ends with its final report.
    if (slot == CurrentSlot && ReprogramWatchdog.IsActive()) {
        m_cardAnswered = true;
        if (!ReprogramRequested)
            ReprogramWatchdog.Stop();
        else if (status == usInProgress && ProgressMoved(attempt, percent))
            ReprogramWatchdog.Start();
    }
    ReportAction(slot, status, attempt, percent);
    if (m_released)
        return;
    // One rename at a time: a repeated final report while the images go
    // back starts nothing more.
    if (action->Complete && !ReprogramRequested && !RenameThread) {
        // RenameBackDone takes its slot from CurrentSlot, so it must name the card that has just
        // reported.
        CurrentSlot = slot;
        StartRename(Renames(*action, true), &TUpgradeUnitItem::RenameBackDone);
    }
}

// Runs when the images have their upload names again, after a success as well as after a failure.
// Only a card that succeeded is expected to reboot; a failed one has its reboot settled as not OK
// at once and the next action starts.
void TUpgradeUnitItem::RenameBackDone(TUpgradeJob& job)
{
    // Moved first: ProcessNextAction then continues behind this card, and CardStatusReceived
    // watches the presence of this slot.
    LastSlot = CurrentSlot;
    TUpgradeActionItem* action = ActionOfSlot(CurrentSlot);
    if (!action)
        return;
    if (!job.Succeeded()) {
        EndActionFailed(CurrentSlot, usFilesLocked, job.ErrorText());
        ProcessNextAction();
        return;
    }
    if (!action->Succeeded) {
        action->RebootComplete = true;
        action->RebootOk = false;
        UpdateCompletion();
        ProcessNextAction();
        return;
    }
    WaitingForReboot = true;
    RebootSeen = false;
    // PollTimer stays off here. That is how CardStatusReceived knows that a card is awaited and
    // not the controller. The next action starts from there, or from RebootTimeout.
    RebootWatchdog.Start();
    SetFastStatus(true);
    ReportAction(CurrentSlot, usRebooting, 0, 100);
}

// Follows a card's reboot through the unit's status messages. The card must first be seen to go
// and then to return: with presence 1, 0, 1 the first status changes nothing, the second clears
// WaitingForReboot and the third ends the wait. Without the first step a card that has not yet
// gone down would pass as rebooted.
void TUpgradeUnitItem::CardStatusReceived(const TAbstractQelUnit& unit)
{
    if (m_released || LastSlot < 0 || LastSlot > 9)
        return;
    const platform::TOwnerHold hold(this);
    const quint8 present = unit.SlotPresence(LastSlot);
    if (RebootWatchdog.IsActive() && !PollTimer.IsActive()) {
        if (WaitingForReboot && present != 1) {
            WaitingForReboot = false; // the card has gone
            SetFastStatus(false);
        }
        if (!WaitingForReboot && !RebootSeen && present != 0) {
            RebootWatchdog.Stop();
            RebootSeen = true;
            if (TUpgradeActionItem* action = ActionOfSlot(LastSlot)) {
                action->RebootComplete = true;
                action->RebootOk = true;
            }
            ReportAction(LastSlot, usDone, 0, 100);
            if (m_released)
                return;
            UpdateCompletion();
            // May create DelayTimer for the next card. The test further down then sees it within
            // this same call, with the presence of the card that has just returned.
            ProcessNextAction();
            if (m_released)
                return;
        }
    }
    // The status that shows the previous card back sets the wait for the
    // next one to 15 s, once.
    if (DelayTimer && DelayTimer->IsActive() && present == 1 && !DelayShortened) {
        SetFastStatus(false);
        DelayShortened = true;
        DelayTimer->SetInterval(ShortCardDelayMs);
        // Starts the timer over, so the short wait counts from this status and not from the
        // timer's first start.
        DelayTimer->Start();
    }
}

// Follows a reboot of the whole unit, with CanOpenView as the sign that it answers. A unit that
// still answers right after the reboot command does not count as back; it has to be found silent
// once first. No further action is started here, because the search in ProcessNextAction does not
// stop at the controller.
void TUpgradeUnitItem::PollTick()
{
    const platform::TOwnerHold hold(this);
    const bool answers = Unit && Unit->CanOpenView();
    if (WaitingForReboot && !answers)
        WaitingForReboot = false;
    if (!WaitingForReboot && !RebootSeen && answers) {
        RebootWatchdog.Stop();
        PollTimer.Stop();
        RebootSeen = true;
        if (TUpgradeActionItem* action = ActionOfSlot(LastSlot)) {
            action->RebootComplete = true;
            action->RebootOk = true;
        }
        ReportAction(LastSlot, usDone, 0, 100);
        if (!m_released)
            UpdateCompletion();
    }
}

// Ends a reboot wait that took too long, for a card as well as for the controller. The action
// fails even though its reprogramming had been reported good, and the batch of actions goes on.
void TUpgradeUnitItem::RebootTimeout()
{
    const platform::TOwnerHold hold(this);
    RebootWatchdog.Stop();
    PollTimer.Stop(); // nothing more to look for
    // Keeps a late status or poll from reporting the slot as rebooted after all.
    RebootSeen = true;
    if (TUpgradeActionItem* action = ActionOfSlot(LastSlot)) {
        action->RebootComplete = true;
        action->RebootOk = false;
        action->Complete = true;
        action->Succeeded = false;
    }
    SetFastStatus(false);
    ReportAction(LastSlot, usNoReboot, 0, 0);
    if (m_released)
        return;
    UpdateCompletion();
    ProcessNextAction();
}

// Ends the wait for a card that was silent or whose progress stood still for a whole watchdog
// interval. m_cardAnswered, set by any report for the card while the watchdog ran, selects which
// of the two reasons is given.
void TUpgradeUnitItem::ReprogramTimeout()
{
    const platform::TOwnerHold hold(this);
    ReprogramWatchdog.Stop();
    TUpgradeActionItem* action = ActionOfSlot(CurrentSlot);
    // A final report may have come first; then the card is already being dealt with elsewhere.
    if (!ReprogramRequested || !action)
        return;
    // The card is given up: no more result requests to it, and nothing it
    // still says changes its action.
    ReprogramRequested = false;
    // Kept in a local because CurrentSlot can change while the calls below run.
    const int slot = CurrentSlot;
    m_abandonedSlots |= 1u << slot;
    if (Unit)
        UnitFirmwarePlanner(Unit->QelUnitType()).AbandonCard(*Unit, slot);
    const QByteArray seconds = QByteArray::number(ReprogramWatchdog.Interval() / 1000);
    const QByteArray reason = m_cardAnswered
        ? "The card's reprogramming made no progress for " + seconds + " s"
        : "The card did not answer its reprogramming request within " + seconds + " s";
    if (RenameThread) {
        // Nothing may run beside a rename: the action ends here.
        EndActionFailed(slot, usReprogramFailed, reason);
        ProcessNextAction();
        return;
    }
    // As for a card that reports a failure: the images get their upload
    // names back, then the next action follows.
    action->Complete = true;
    action->Succeeded = false;
    action->ErrorText = reason;
    if (Unit)
        Console().AddWarning("Firmware update of " + Unit->IPAddress() + ", slot " + QByteArray::number(slot) + ": "
            + reason);
    ReportAction(slot, usReprogramFailed, 0, 0);
    if (m_released)
        return;
    StartRename(Renames(*action, true), &TUpgradeUnitItem::RenameBackDone);
}

// Compares attempt first and percent second, and remembers the furthest point. After attempt 1 at
// 80 %, another 80 % or a 40 % of attempt 1 is no progress, while attempt 2 at 0 % is.
bool TUpgradeUnitItem::ProgressMoved(int attempt, int percent)
{
    if (attempt < m_furthestAttempt || (attempt == m_furthestAttempt && percent <= m_furthestPercent))
        return false;
    m_furthestAttempt = attempt;
    m_furthestPercent = percent;
    return true;
}

// Begins the reboot wait when the unit's own installation announces its restart. It sets the same
// state as StartController does, and PollTick or RebootTimeout ends it.
void TUpgradeUnitItem::UnitRebooting(int slot)
{
    TUpgradeActionItem* action = ActionOfSlot(slot);
    if (m_released || !action)
        return;
    const platform::TOwnerHold hold(this);
    LastSlot = slot;
    ReportAction(slot, usRebooting, 1, 100);
    if (m_released)
        return;
    action->Complete = true;
    action->Succeeded = true;
    action->RebootComplete = false;
    action->RebootOk = false;
    WaitingForReboot = true;
    RebootSeen = false;
    PollTimer.Start();
    if (Unit) {
        const TQelUnitType type = Unit->QelUnitType();
        // A slow reboot takes precedence over the installation time. For a model that is neither,
        // the watchdog keeps the interval it has.
        if (UnitFirmwarePlanner(type).SlowReboot(type))
            RebootWatchdog.SetInterval(LongRebootWatchdogMs);
        else if (InstallsOwnFirmware(type))
            RebootWatchdog.SetInterval(InstallWatchdogMs);
    }
    RebootWatchdog.Start();
    UpdateCompletion();
}

// Derives the item's outcome from all its actions. Finished needs every reboot settled and every
// chosen upgrade complete, whatever the result; Succeeded needs every action good. One failed card
// among settled ones thus gives Finished true and Succeeded false. An item without actions is
// finished and succeeded.
void TUpgradeUnitItem::UpdateCompletion()
{
    bool finished = true;
    bool succeeded = true;
    for (const auto& action : Actions) {
        finished = finished && action->RebootComplete && (action->UserAction != uaUpgrade || action->Complete);
        succeeded = succeeded && action->Succeeded && action->RebootOk;
    }
    Finished = finished;
    Succeeded = succeeded;
    // Slot 0 stands for the item as a whole. The report is repeated whenever this method runs on a
    // finished item, so a receiver must cope with more than one.
    if (Finished)
        ReportAction(0, usDone, 0, 100);
}

void TUpgradeUnitItem::CheckTimers()
{
    // A handler run by one check may release or even delete the item, so the pointer is tested
    // before any member is read again.
    const QPointer<TUpgradeUnitItem> alive(this);
    if (DelayTimer)
        DelayTimer->Check();
    if (alive && !m_released)
        RebootWatchdog.Check();
    if (alive && !m_released)
        PollTimer.Check();
    if (alive && !m_released)
        ReprogramWatchdog.Check();
}

// Settles an action as failed, with its reboot marked as over so that nothing waits for it. It
// does not start the next action; a caller outside the search loop has to call ProcessNextAction
// afterwards.
void TUpgradeUnitItem::EndActionFailed(int slot, int status, const QByteArray& reason)
{
    if (TUpgradeActionItem* action = ActionOfSlot(slot)) {
        action->RebootComplete = true;
        action->RebootOk = false;
        action->Complete = true;
        action->Succeeded = false;
        action->ErrorText = reason;
    }
    if (Unit && !reason.isEmpty())
        Console().AddWarning("Firmware update of " + Unit->IPAddress() + ", slot " + QByteArray::number(slot) + ": "
            + PeerText(reason));
    // The maximum keeps the position from moving back, which would make the search visit slots
    // already dealt with.
    LastSlot = qMax(LastSlot, slot);
    ReportAction(slot, status, 0, 0);
    if (!m_released)
        UpdateCompletion();
}

// Builds the "source=destination" lines. With upload name "a.new" and final name "a.bin" the line
// is "a.new=a.bin", and "a.bin=a.new" with back set. Images whose two names are equal are left
// out, among them those with no names; the list may be empty, and its job then succeeds without
// connecting.
QList<QByteArray> TUpgradeUnitItem::Renames(const TUpgradeActionItem& action, bool back) const
{
    QList<QByteArray> lines;
    if (!action.Package)
        return lines;
    for (const auto& image : action.Package->Images)
        if (image->UploadName != image->FinalName)
            lines.append(back ? image->FinalName + "=" + image->UploadName : image->UploadName + "=" + image->FinalName);
    return lines;
}

// Starts a rename job and calls the given method when it ends. The caller must make sure that no
// other rename is running, as RenameThread holds one job only.
bool TUpgradeUnitItem::StartRename(const QList<QByteArray>& renames, void (TUpgradeUnitItem::*done)(TUpgradeJob&))
{
    if (!Unit) {
        EndActionFailed(CurrentSlot, usReprogramFailed, "The unit has been removed");
        ProcessNextAction();
        return false;
    }
    IUpgradeJobs& jobs = Jobs ? *Jobs : FtpUpgradeJobs();
    TUpgradeJob* job = jobs.StartRename(Unit->IPAddress(), renames);
    RenameThread = job;
    connect(job, &TUpgradeJob::Done, this, [this, done](TUpgradeJob* ended) {
        // Cleared before the handler runs, since the handler may start the next rename or find the
        // item released.
        if (RenameThread == ended)
            RenameThread = nullptr;
        if (m_released) {
            FreeWhenIdle();
            return;
        }
        const platform::TOwnerHold hold(this);
        (this->*done)(*ended);
    });
    return true;
}

void TUpgradeUnitItem::SetFastStatus(bool on)
{
    // Remembered even without a unit, so that Release knows whether a fast status is still to be
    // taken back.
    m_fastStatusSet = on;
    if (Unit)
        Unit->SetFastStatus(on);
}

void TUpgradeUnitItem::ReportUpload(int percent)
{
    if (OnUploadProgress && !m_released)
        OnUploadProgress(*this, percent);
}

void TUpgradeUnitItem::ReportAction(int slot, int status, int attempt, int percent)
{
    if (OnActionProgress && !m_released)
        OnActionProgress(*this, slot, status, attempt, percent);
}

// Takes the item out of service; the collection must already have dropped it. The callbacks are
// cleared first so that nothing below reports to an owner that may be going away. Running jobs are
// only told to stop, and their Done brings the item back to FreeWhenIdle.
void TUpgradeUnitItem::Release()
{
    if (m_released)
        return;
    m_released = true;
    m_collection = nullptr;
    OnUploadProgress = nullptr;
    OnActionProgress = nullptr;
    RebootWatchdog.Stop();
    PollTimer.Stop();
    ReprogramWatchdog.Stop();
    if (DelayTimer) {
        DelayTimer->Stop();
        DelayTimer.release()->deleteLater();
    }
    // A card that was rebooting leaves its unit's fast status behind.
    if (m_fastStatusSet)
        SetFastStatus(false);
    if (UploadThread)
        UploadThread->Terminate();
    if (RenameThread)
        RenameThread->Terminate();
    FreeWhenIdle();
}

// Deletes the item once no job is left and no method up the call stack holds it. With a job still
// running it does nothing, as that job's end calls it again.
void TUpgradeUnitItem::FreeWhenIdle()
{
    if (UploadThread || RenameThread)
        return;
    platform::TWaitHelper::WhenReleased(this, this, [this] { delete this; });
}

// ---- The batch --------------------------------------------------------------

TUpgradeUnitCollection::TUpgradeUnitCollection()
{
    TAbstractQelUnit::StatusObservers().Add(this);
}

TUpgradeUnitCollection::~TUpgradeUnitCollection()
{
    // Unregistered before the items go, so that no status arrives for a collection being emptied.
    TAbstractQelUnit::StatusObservers().Remove(this);
    Clear();
}

// The item belongs to the collection, the unit does not: removing an item releases the item and
// leaves the unit alone.
TUpgradeUnitItem* TUpgradeUnitCollection::Add(TAbstractQelUnit* unit)
{
    auto* item = new TUpgradeUnitItem(this);
    item->Unit = unit;
    m_items.append(item);
    return item;
}

TUpgradeUnitItem* TUpgradeUnitCollection::GetItem(int index) const
{
    return index >= 0 && index < Count() ? m_items[index] : nullptr;
}

int TUpgradeUnitCollection::IndexOf(const TUpgradeUnitItem* item) const
{
    return int(m_items.indexOf(const_cast<TUpgradeUnitItem*>(item)));
}

void TUpgradeUnitCollection::Remove(int index)
{
    if (index < 0 || index >= Count())
        return;
    m_items.takeAt(index)->Release();
}

void TUpgradeUnitCollection::Clear()
{
    // The list is emptied before the first Release, so a lookup made while the items are being
    // released finds none of them.
    const QList<TUpgradeUnitItem*> items = m_items;
    m_items.clear();
    for (TUpgradeUnitItem* item : items)
        item->Release();
}

// If a unit was added twice, only the earlier item gets its status, card and reboot reports.
TUpgradeUnitItem* TUpgradeUnitCollection::FirstItemOf(const TAbstractQelUnit* unit) const
{
    for (TUpgradeUnitItem* item : m_items)
        if (item->Unit == unit)
            return item;
    return nullptr;
}

void TUpgradeUnitCollection::UnitStatusReceived(TAbstractQelUnit& unit)
{
    if (TUpgradeUnitItem* item = FirstItemOf(&unit))
        item->CardStatusReceived(unit);
}

void TUpgradeUnitCollection::CardReprogramReport(TAbstractQelUnit& unit, int slot, int status, int attempt,
    int percent)
{
    if (TUpgradeUnitItem* item = FirstItemOf(&unit))
        item->CardReport(slot, status, attempt, percent);
}

void TUpgradeUnitCollection::UnitRebooting(TAbstractQelUnit& unit, int slot)
{
    if (TUpgradeUnitItem* item = FirstItemOf(&unit))
        item->UnitRebooting(slot);
}
