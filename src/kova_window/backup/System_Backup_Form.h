#pragma once
// "System Backup", the backup monitor window. Its first page lists the
// backup groups with parameters and opens their editors; "Start" begins
// monitoring (the headless TBackup_Monitor it owns hands every Kova status
// reply to the unit's group) and the second page shows each group's units
// and rules, with "Restore Normal Operations". Only one monitor may run on
// the network: the window broadcasts a lock query when it opens, answers
// every query it hears, and an answer locks it out of starting.
#include "ui/widgets/Modal_Loop.h"

#include <QHash>
#include <QHostAddress>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QStackedWidget;
class QTimer;
class QTreeWidget;
class TBackupGroup;
class TBackup_Monitor;
class TComputer;
class TUnit_Factory;

class TSystem_Backup_Form : public QWidget {
    Q_OBJECT
public:
    using TBroadcast = std::function<bool(const QByteArray& record)>;
    // Listens to Computer's datagrams from unknown senders for the lock
    // records and sends its own through Broadcast, by default through
    // Computer's reply socket (without a computer, through a socket made for
    // each send). The query goes out at once. A dialog of Parent (the
    // main window) with a plain window's buttons (OwnedWindowFlags), so a
    // window manager keeps it in front of Parent.
    TSystem_Backup_Form(TUnit_Factory* factory, TComputer* computer, QWidget* parent = nullptr,
        TBroadcast broadcast = {});
    ~TSystem_Backup_Form() override;

    TUnit_Factory* Factory() const { return m_factory; }
    TBackup_Monitor& Monitor() const { return *m_monitor; }
    bool Monitoring() const;
    bool LockedOut() const { return m_lockedOut; }
    // The group of the selected status row; null when none.
    TBackupGroup* SelectedGroup() const;
    // The group Number's parameters; null when it has none.
    TBackupGroup* MonitoredGroup(int number) const;

    // A datagram of an unknown sender; Position stands behind its 8-byte
    // frame header. Lock records named "BackMon" are handled, others ignored.
    void LockMessageReceived(const QHostAddress& peer, const QByteArray& datagram, int position);

    // The box the window shows (tests answer it).
    TMessageBoxFunction Box;
    // Sends a lock record to 255.255.255.255 port 7778; false when it could
    // not be sent.
    TBroadcast Broadcast;

    void FillGroupLists();
    // Every row (a group's units may all have gone silent, so a reply of
    // another group refreshes it too), the overall picture and the rules.
    void RefreshMonitorView();
    void RefreshRuleRows();
    void StartMonitoring();
    void StopMonitoring();
    void btnAddClick();
    void btnEditClick();
    void btnDeleteClick();
    void Restore_Primary_ButtonClick();
    void btnFailureDetailsClick();
    void tmrExclusiveLockOutTimer();

    QStackedWidget* Wizard = nullptr;
    QWidget* wpSettings = nullptr;
    QWidget* wpMonitoring = nullptr;
    QPushButton* btnStart = nullptr;
    QPushButton* btnStop = nullptr;
    QPushButton* btnCancel = nullptr;
    QTreeWidget* lvBackupGroups = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnEdit = nullptr;
    QPushButton* btnDelete = nullptr;
    QLabel* StatusImage = nullptr;
    QTreeWidget* lvStats = nullptr;
    QPushButton* Restore_Primary_Button = nullptr;
    QTreeWidget* lvDetails = nullptr;
    QPushButton* btnFailureDetails = nullptr;
    QTimer* tmrExclusiveLockOut = nullptr;

    // The pictures of the three states (0 normal, 1 failing, 2 failed), of
    // Size pixels.
    static QPixmap StatePicture(int state, int size);
    // The overall picture shown now (0 to 2).
    int OverallPicture() const { return m_overallPicture; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* BuildSettingsPage();
    QWidget* BuildMonitoringPage();
    void SendLockRecord(const QByteArray& record, const char* what);
    void lvStatsSelectionChanged();
    void lvDetailsSelectionChanged();
    void lvBackupGroupsSelectionChanged();
    bool EditGroupOptions(bool editMode, int number);
    int SelectedStatsNumber() const;
    // Row R of the status list (Selected: the number of the chosen group;
    // Counts: the monitored units of every group).
    void RefreshGroupRow(int r, int selected, const QHash<qint32, int>& counts);
    void RefreshOverallPicture();

    TUnit_Factory* m_factory;
    QPointer<TComputer> m_computer;
    std::unique_ptr<TBackup_Monitor> m_monitor;
    bool m_lockedOut = false;
    int m_selectedGroup = -1; // number of the group of the selected status row
    int m_overallPicture = 0;
};
