#pragma once
// "Re-Programme Card Status": the progress of one card reprogramming that
// the operator starts from the Kova window's "Re-Program Card" buttons. One
// instance lives for the whole run (RegisterFirmwareWindows); it is shown
// modeless, on top, as a tool window with only a close box, centred on the
// screen. It follows the reports of the unit and slot it was last opened
// for, whether shown or not; reports of any other unit or slot change
// nothing.
#include "base/Abstract_Qel_Unit.h"
#include "base/Unit_Status_Observers.h"
#include "base/Upgrade_Timer.h"

#include <QDialog>
#include <QPointer>

class QLabel;
class QProgressBar;
class TAbstractQelUnit;

class TfrmReprogramCardProgress : public QDialog, public IUnitStatusObserver {
    Q_OBJECT
public:
    static constexpr quint64 CloseDelayMs = 3000;

    explicit TfrmReprogramCardProgress(QWidget* parent = nullptr);
    ~TfrmReprogramCardProgress() override;

    // Shows the dialog (afresh) for the card in Slot of Unit.
    void ShowFor(TAbstractQelUnit& unit, int slot);
    // One report: status 0 done, 1 in progress, 2 no firmware file, 3 erase
    // failed, 4 reprogramming failed.
    void UpdateProgress(TAbstractQelUnit* unit, int slot, int status, int attempt, int percent);
    void tmrCloseTimer();

    TAbstractQelUnit* WatchedUnit() const { return m_unit; }
    int WatchedSlot() const { return m_slot; }

    QLabel* labAttempt;
    QProgressBar* ProgressBar1;
    QLabel* labOutcome;
    // Closes the dialog 3 s after a successful end (on the tick source).
    TUpgradeTimer tmrClose { CloseDelayMs, true };

    void UnitStatusReceived(TAbstractQelUnit&) override { }
    void CardReprogramReport(TAbstractQelUnit& unit, int slot, int status, int attempt, int percent) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void SetOutcome(const QString& text, bool failed);

    QPointer<TAbstractQelUnit> m_unit;
    int m_slot = 0;
    bool m_failed = false;
};
