#pragma once
// The firmware upgrade engine of one unit. The batch firmware update keeps
// one TUpgradeUnitItem per unit of the batch (TUpgradeUnitCollection) with
// one action per card slot; once started, the item runs on its own in the
// main thread, driven by its jobs (Upgrade_Jobs.h), its timers on the tick
// source (Upgrade_Timer.h) and the unit's reports:
//
//   upload the unit's packages
//   then, card by card in slot order (after 500 ms for the first, 60 s for
//   later ones, set to 15 s once a status shows the previous card present,
//   no delay with slot-9 feature 57): rename the images into place, ask the
//   card to reprogram itself, follow its reports (a card whose progress
//   does not move on for 120 s fails, as a silent one does), rename the
//   images back, wait for the card to leave and come back (120 s watchdog);
//   last the controller (slot 9): reboot the unit and poll every 5 s until
//   it answers again (120 s, 480 s for the Cassedo and Pellaro models), or,
//   for a unit that installs its image itself, let it (IUnitUpgradeSteps,
//   base/Unit_Upgrade_Steps.h)
//   and wait for its reboot (240 s).
//
// Every step is reported through OnActionProgress (status codes in
// Upgrade_Action.h); slot 0 with status 0 says the item has finished.
// Every item reaches Finished: a step that cannot run (no unit, no card
// reprogramming on the unit, no installer or nothing to install) ends its
// action at once as failed, with the reason in the action's ErrorText.
//
// An item is freed through its collection (Release): it stops its timers
// and tells its jobs to end, reports nothing more, and is freed once its
// jobs have ended and nothing of it is on the stack
// (platform::TWaitHelper::WhenReleased).
#include "base/Unit_Status_Observers.h"
#include "base/Unit_Upgrade_Steps.h"
#include "firmware/Upgrade_Action.h"
#include "firmware/Upgrade_Jobs.h"
#include "base/Upgrade_Timer.h"
#include "settings/Unit_Types.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class TAbstractQelUnit;
class TUpgradeUnitCollection;
class TUpgradeUnitItem;

// True for the models that install their image themselves (the Ombrell family).
bool InstallsOwnFirmware(TQelUnitType type);

class TUpgradeUnitItem : public QObject {
    Q_OBJECT
public:
    static constexpr quint64 RebootWatchdogMs = 120000;
    static constexpr quint64 LongRebootWatchdogMs = 480000;   // the models whose planner says SlowReboot
    static constexpr quint64 InstallWatchdogMs = 240000;      // after a unit's own installation
    // The longest silence of a card after its reprogramming request: the
    // card wait of the kind.
    static constexpr quint64 ReprogramWatchdogMs = RebootWatchdogMs;
    static constexpr quint64 PollMs = 5000;
    static constexpr quint64 FirstCardDelayMs = 500;
    static constexpr quint64 CardDelayMs = 60000;
    static constexpr quint64 ShortCardDelayMs = 15000;
    static constexpr int ControllerSlot = 9;
    // Why a read-only user's unit is not updated (nothing is sent to it).
    static constexpr const char* ReadOnlyUserText = "A read-only user cannot update the unit's firmware";

    // The unit, not owned; the item notices when it goes.
    QPointer<TAbstractQelUnit> Unit;
    TFirmwareFileCollection Files;
    TUpgradeActionCollection Actions;
    bool UploadFinished = false;
    bool Succeeded = false;
    bool Finished = false;
    bool ReprogramRequested = false;
    QByteArray ErrorText;
    int LastSlot = 0;
    int CurrentSlot = 0;
    bool WaitingForReboot = false;
    bool RebootSeen = false;
    bool DelayShortened = false;
    TUpgradeTimer RebootWatchdog { RebootWatchdogMs, false };
    TUpgradeTimer PollTimer { PollMs, false };
    // Runs while a reprogram request is outstanding; a report that moves
    // the card's progress on starts it again (a repeated report does not).
    TUpgradeTimer ReprogramWatchdog { ReprogramWatchdogMs, false };
    // The delay before the card action in hand; null when none runs.
    std::unique_ptr<TUpgradeTimer> DelayTimer;
    // The jobs that run; null when none (each frees itself after its end).
    QPointer<TUpgradeJob> UploadThread;
    QPointer<TUpgradeJob> RenameThread;
    // The last upload percentage reported.
    int UploadPercent = 0;

    // Where the jobs come from (the FTP workers unless a test sets others).
    IUpgradeJobs* Jobs = &FtpUpgradeJobs();

    std::function<void(TUpgradeUnitItem& item, int percent)> OnUploadProgress;
    std::function<void(TUpgradeUnitItem& item, int slot, int status, int attempt, int percent)> OnActionProgress;

    // The action of a slot (1..Actions.Count()); null outside.
    TUpgradeActionItem* ActionOfSlot(int slot) const { return Actions.GetItem(slot - 1); }
    // The item's place in its batch (0 for the first); 0 without a batch.
    int BatchIndex() const;
    bool Released() const { return m_released; }

    // Starts the work (the events set first). Refused while an upload runs.
    void StartUpload();
    // A card's reprogramming report for this unit.
    void CardReport(int slot, int status, int attempt, int percent);
    // The unit's status has arrived: its card-present bytes are current.
    void CardStatusReceived(const TAbstractQelUnit& unit);
    // A unit that installs its image itself has finished and reboots.
    void UnitRebooting(int slot);
    // Runs the timers that are due on the tick source (their heartbeats do
    // it on their own; tests call it after moving the manual clock).
    void CheckTimers();

    // Its collection ends the item: see the head of the file.
    void Release();

private:
    friend class TUpgradeUnitCollection;
    explicit TUpgradeUnitItem(TUpgradeUnitCollection* collection);
    ~TUpgradeUnitItem() override;

    void UploadDone(TUpgradeJob& job);
    void ProcessNextAction();
    void StartController(TUpgradeActionItem& action);
    void StartCard(int index);
    void DelayElapsed();
    void RenameForReprogramDone(TUpgradeJob& job);
    void RenameBackDone(TUpgradeJob& job);
    void PollTick();
    void RebootTimeout();
    void ReprogramTimeout();
    // True when a progress report of the card in hand goes beyond the
    // furthest one since its request (a later attempt, or more per cent in
    // the same attempt); it then becomes the furthest.
    bool ProgressMoved(int attempt, int percent);
    void UpdateCompletion();
    // Ends the action of Slot as failed without a reboot wait and reports Status.
    void EndActionFailed(int slot, int status, const QByteArray& reason);
    // The renames of the action's images whose two names differ; Back: from
    // the final name back to the upload name.
    QList<QByteArray> Renames(const TUpgradeActionItem& action, bool back) const;
    bool StartRename(const QList<QByteArray>& renames, void (TUpgradeUnitItem::*done)(TUpgradeJob&));
    void SetFastStatus(bool on);
    void ReportUpload(int percent);
    void ReportAction(int slot, int status, int attempt, int percent);
    void FreeWhenIdle();

    TUpgradeUnitCollection* m_collection;
    bool m_released = false;
    bool m_processing = false; // the upload succeeded: the actions are in hand
    bool m_fastStatusSet = false;
    // Slots (bits) whose card the reprogram watchdog gave up on: their late
    // reports change nothing.
    quint32 m_abandonedSlots = 0;
    // The furthest progress of the card in hand since its request (attempt,
    // per cent), and whether the card has answered at all.
    int m_furthestAttempt = 0;
    int m_furthestPercent = 0;
    bool m_cardAnswered = false;
};

// The units of a batch, in batch order. It watches every unit's status,
// reprogramming reports and reboot notices and passes them to the first
// item of that unit.
class TUpgradeUnitCollection : public IUnitStatusObserver {
public:
    TUpgradeUnitCollection();
    // Releases every item.
    ~TUpgradeUnitCollection() override;
    TUpgradeUnitCollection(const TUpgradeUnitCollection&) = delete;
    TUpgradeUnitCollection& operator=(const TUpgradeUnitCollection&) = delete;

    TUpgradeUnitItem* Add(TAbstractQelUnit* unit = nullptr);
    TUpgradeUnitItem* GetItem(int index) const;
    int Count() const { return int(m_items.size()); }
    int IndexOf(const TUpgradeUnitItem* item) const;
    // Takes the item out of the batch and releases it.
    void Remove(int index);
    void Clear();
    // The first item of the unit; null when none.
    TUpgradeUnitItem* FirstItemOf(const TAbstractQelUnit* unit) const;

    void UnitStatusReceived(TAbstractQelUnit& unit) override;
    void CardReprogramReport(TAbstractQelUnit& unit, int slot, int status, int attempt, int percent) override;
    void UnitRebooting(TAbstractQelUnit& unit, int slot) override;
    bool FollowsUpgradeOf(const TAbstractQelUnit& unit) const override { return FirstItemOf(&unit) != nullptr; }

private:
    QList<TUpgradeUnitItem*> m_items;
};
