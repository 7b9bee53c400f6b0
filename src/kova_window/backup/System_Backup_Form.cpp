/*
 * Shows the backup groups on a settings page and their live state on a monitoring page, with
 * TBackup_Monitor doing the evaluation and calling back to refresh the view. Rows are tied to
 * groups by the number in their first column, and the group is looked up again whenever it is
 * needed. Monitors on the network exclude each other by broadcast records: a query goes out when
 * the window is built, and an answer from another monitor bars Start here.
 */
#include "kova_window/backup/System_Backup_Form.h"

#include "kova/backup/Backup_Evaluation.h"
#include "kova/backup/Backup_Groups.h"
#include "kova_window/backup/Backup_Group_Options_Form.h"
#include "kova_window/backup/Backup_Monitor_Lock.h"
#include "kova_window/backup/Backup_Window_Support.h"
#include "ui/widgets/Owned_Window.h"
#include "base/Abstract_Qel_Unit.h"
#include "base/Computer.h"
#include "base/Unit_Factory.h"
#include "settings/KCS_Global.h"
#include "util/Console.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QUdpSocket>
#include <QVBoxLayout>

using namespace BackupWindows;

namespace {

// A page's title and subtitle.
void AddPageHeader(QVBoxLayout* layout, QWidget* page, const char* title, const char* subtitle)
{
    auto* caption = new QLabel(QLatin1String(title), page);
    QFont font = caption->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.2);
    caption->setFont(font);
    layout->addWidget(caption);
    auto* text = new QLabel(QLatin1String(subtitle), page);
    text->setWordWrap(true);
    layout->addWidget(text);
}

int RowNumber(const QTreeWidgetItem* item)
{
    // A missing item, or a first column that is not a whole number, gives -1, which callers treat
    // as no group.
    bool ok = false;
    const int number = item ? item->text(0).toInt(&ok) : -1;
    return ok ? number : -1;
}

} // namespace

TSystem_Backup_Form::TSystem_Backup_Form(TUnit_Factory* factory, TComputer* computer, QWidget* parent,
    TBroadcast broadcast)
    : QWidget(parent, OwnedWindowFlags()), Broadcast(std::move(broadcast)), m_factory(factory), m_computer(computer),
      m_monitor(std::make_unique<TBackup_Monitor>(*factory))
{
    setObjectName(QStringLiteral("System_Backup_Form"));
    setWindowTitle(QStringLiteral("System Backup"));
    // Message boxes go through this replaceable function, which EditGroupOptions also hands to its
    // dialog. The title is read when a box is shown.
    Box = [this](QMessageBox::Icon icon, const QString& text, QMessageBox::StandardButtons buttons) {
        return ShowMessageBox(this, icon, windowTitle(), text, buttons);
    };
    // A broadcast function passed in by the caller takes the place of the sockets below.
    if (!Broadcast)
        Broadcast = [this](const QByteArray& record) {
            if (m_computer && m_computer->ReplySocket()) {
                QUdpSocket* socket = m_computer->ReplySocket();
                // The system refuses a datagram to the broadcast address unless the socket has
                // this option on.
                TAbstractQelUnit::SetSocketBroadcast(socket, true);
                // An error returns -1 and a partial send a smaller count, so comparing with the
                // record's size reports both as failure.
                return socket->writeDatagram(record, QHostAddress::Broadcast, TComputer::ReplyPortNumber)
                    == record.size();
            }
            // Without a reply socket the record leaves through a temporary one, which lives only
            // for this send.
            QUdpSocket socket;
            return socket.writeDatagram(record, QHostAddress::Broadcast, TComputer::ReplyPortNumber) == record.size();
        };

    auto* layout = new QVBoxLayout(this);
    Wizard = new QStackedWidget(this);
    Wizard->setObjectName(QStringLiteral("Wizard"));
    wpSettings = BuildSettingsPage();
    wpMonitoring = BuildMonitoringPage();
    Wizard->addWidget(wpSettings);
    Wizard->addWidget(wpMonitoring);
    layout->addWidget(Wizard, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnStop = AddButton(buttons, this, "Stop", "btnStop");
    btnStart = AddButton(buttons, this, "Start", "btnStart");
    btnCancel = AddButton(buttons, this, "Cancel", "btnCancel");
    btnStop->setEnabled(false);
    layout->addLayout(buttons);
    resize(860, 540);

    tmrExclusiveLockOut = new QTimer(this);
    tmrExclusiveLockOut->setObjectName(QStringLiteral("tmrExclusiveLockOut"));
    tmrExclusiveLockOut->setInterval(10);
    // The timer takes the lock-out message out of the datagram handler: a message box runs its own
    // event loop. Starting a running timer restarts it, so answers less than 10 ms apart lead to
    // one timeout.
    tmrExclusiveLockOut->setSingleShot(true);
    connect(tmrExclusiveLockOut, &QTimer::timeout, this, &TSystem_Backup_Form::tmrExclusiveLockOutTimer);
    connect(btnStart, &QPushButton::clicked, this, &TSystem_Backup_Form::StartMonitoring);
    connect(btnStop, &QPushButton::clicked, this, &TSystem_Backup_Form::StopMonitoring);
    connect(btnCancel, &QPushButton::clicked, this, &QWidget::close);
    // Whichever group was evaluated, the whole view is refreshed, as the overall picture depends
    // on more than one group.
    m_monitor->OnEvaluated = [this](TBackupGroup&) { RefreshMonitorView(); };
    // Without a computer no lock records are heard, so this window neither answers queries nor
    // gets locked out.
    if (m_computer)
        connect(m_computer, &TComputer::unknownSenderDatagram, this,
            [this](const QHostAddress& peer, quint16, const QByteArray& datagram, int position) {
                LockMessageReceived(peer, datagram, position);
            });

    // This needs both pages, the Start button and the selection connections: selecting the first
    // rows sets the Edit and Delete buttons and fills the rule list.
    FillGroupLists();
    // The query goes out last, when the handler for its answers is already connected.
    SendLockRecord(BackupMonitorLock::BuildQuery(), "query");
}

TSystem_Backup_Form::~TSystem_Backup_Form() = default;

QWidget* TSystem_Backup_Form::BuildSettingsPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("wpSettings"));
    auto* layout = new QVBoxLayout(page);
    AddPageHeader(layout, page, "Welcome to the System Monitor",
        "This utility allow you to monitor all connected units and apply presets should error conditions arise. "
        "Please select your desired operating parameters and click Start to begin monitoring.");
    auto* box = new QGroupBox(QStringLiteral("Backup Groups"), page);
    auto* boxLayout = new QVBoxLayout(box);
    lvBackupGroups = MakeReportList(box, "lvBackupGroups",
        { QStringLiteral("Group"), QStringLiteral("Name"), QStringLiteral("Fail Time (s)"),
            QStringLiteral("Primary Preset") });
    boxLayout->addLayout(ListWithButtons(box, lvBackupGroups,
        { { "Add", "btnAdd", &btnAdd }, { "Edit", "btnEdit", &btnEdit }, { "Delete", "btnDelete", &btnDelete } }));
    layout->addWidget(box, 1);
    // Edit and Delete need a selected row; lvBackupGroupsSelectionChanged turns them on.
    btnEdit->setEnabled(false);
    btnDelete->setEnabled(false);
    connect(btnAdd, &QPushButton::clicked, this, &TSystem_Backup_Form::btnAddClick);
    connect(btnEdit, &QPushButton::clicked, this, &TSystem_Backup_Form::btnEditClick);
    connect(lvBackupGroups, &QTreeWidget::itemDoubleClicked, this, &TSystem_Backup_Form::btnEditClick);
    connect(btnDelete, &QPushButton::clicked, this, &TSystem_Backup_Form::btnDeleteClick);
    connect(lvBackupGroups, &QTreeWidget::itemSelectionChanged, this,
        &TSystem_Backup_Form::lvBackupGroupsSelectionChanged);
    return page;
}

QWidget* TSystem_Backup_Form::BuildMonitoringPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("wpMonitoring"));
    auto* layout = new QVBoxLayout(page);
    AddPageHeader(layout, page, "Monitoring in progress",
        "Connected units are now being monitored for alarm conditions.");
    auto* overall = new QHBoxLayout;
    overall->addWidget(new QLabel(QStringLiteral("Overall Status:"), page));
    StatusImage = new QLabel(page);
    StatusImage->setObjectName(QStringLiteral("StatusImage"));
    StatusImage->setFixedSize(48, 48);
    // State 0 is shown until the first refresh reports something else.
    StatusImage->setPixmap(StatePicture(0, 48));
    overall->addWidget(StatusImage);
    overall->addStretch(1);
    layout->addLayout(overall);

    auto* box = new QGroupBox(QStringLiteral("Status"), page);
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->addWidget(new QLabel(QStringLiteral("Summary"), box));
    lvStats = MakeReportList(box, "lvStats",
        { QStringLiteral("Group"), QStringLiteral("Name"), QStringLiteral("Monitored Units"),
            QStringLiteral("Alarming Units"), QStringLiteral("Primary Preset"), QStringLiteral("Status") });
    boxLayout->addWidget(lvStats, 1);
    auto* restore = new QHBoxLayout;
    restore->addStretch(1);
    Restore_Primary_Button = AddButton(restore, box, "Restore Normal Operations", "Restore_Primary_Button");
    Restore_Primary_Button->setToolTip(QStringLiteral("Switch back to the primary preset now"));
    // Enabled only while the selected group has its backup active; see RefreshGroupRow and
    // lvStatsSelectionChanged.
    Restore_Primary_Button->setEnabled(false);
    boxLayout->addLayout(restore);
    boxLayout->addWidget(new QLabel(QStringLiteral("Details"), box));
    lvDetails = MakeReportList(box, "lvDetails",
        { QStringLiteral("Priority"), QStringLiteral("Description"), QStringLiteral("Action"),
            QStringLiteral("Auto Recover"), QStringLiteral("Status") });
    lvDetails->setColumnWidth(0, 70);
    lvDetails->setColumnWidth(1, 170);
    lvDetails->setColumnWidth(2, 330);
    boxLayout->addWidget(lvDetails, 1);
    auto* details = new QHBoxLayout;
    details->addStretch(1);
    btnFailureDetails = AddButton(details, box, "Failing Unit Detail", "btnFailureDetails");
    // Enabled by lvDetailsSelectionChanged when the selected rule has a failure to show.
    btnFailureDetails->setEnabled(false);
    boxLayout->addLayout(details);
    layout->addWidget(box, 1);
    connect(lvStats, &QTreeWidget::itemSelectionChanged, this, &TSystem_Backup_Form::lvStatsSelectionChanged);
    connect(lvDetails, &QTreeWidget::itemSelectionChanged, this, &TSystem_Backup_Form::lvDetailsSelectionChanged);
    connect(Restore_Primary_Button, &QPushButton::clicked, this, &TSystem_Backup_Form::Restore_Primary_ButtonClick);
    connect(btnFailureDetails, &QPushButton::clicked, this, &TSystem_Backup_Form::btnFailureDetailsClick);
    return page;
}

QPixmap TSystem_Backup_Form::StatePicture(int state, int size)
{
    // State 0 is green, 1 amber and 2 red; values outside this range are clamped, so -1 is drawn
    // green and 5 red.
    static const QColor colours[] = { QColor(0x2e, 0xa0, 0x43), QColor(0xf0, 0xa8, 0x00), QColor(0xd0, 0x20, 0x20) };
    QPixmap picture(size, size);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, qMax(1, size / 24)));
    painter.setBrush(colours[qBound(0, state, 2)]);
    // The margin keeps the outline inside the picture. Size 48 gives a margin of 4 and a circle of
    // 40, size 16 a margin of 1 and a circle of 14.
    const int margin = qMax(1, size / 12);
    painter.drawEllipse(margin, margin, size - 2 * margin, size - 2 * margin);
    return picture;
}

bool TSystem_Backup_Form::Monitoring() const
{
    return m_monitor->Monitoring();
}

// ---- The lock ---------------------------------------------------------------------------------

void TSystem_Backup_Form::SendLockRecord(const QByteArray& record, const char* what)
{
    // A failed broadcast is only logged; it does not change whether monitoring may start.
    if (!Broadcast || !Broadcast(record))
        Console().AddWarning(QByteArray("Backup Monitor: the lock ") + what + " could not be broadcast");
}

void TSystem_Backup_Form::LockMessageReceived(const QHostAddress& peer, const QByteArray& datagram, int position)
{
    // The record is taken to start 8 bytes before the reported position, but not before the
    // datagram: position 20 gives 12, position 3 gives 0.
    const int start = qMax(0, position - 8);
    quint8 flag = 0;
    // The start is checked first, so that Accept never gets an empty or negative length. Flag is
    // read only after Accept has taken the record.
    if (start >= datagram.size()
        || !BackupMonitorLock::Accept(datagram.constData() + start, int(datagram.size()) - start, flag))
        return;
    const QByteArray sender = PeerText(peer.toString().toLatin1());
    if (flag == BackupMonitorLock::Answer) {
        Console().AddLine("Backup Monitor: the monitor at " + sender + " is open; monitoring cannot start here");
        // The handler returns at once; the message and the lock-out follow in
        // tmrExclusiveLockOutTimer.
        tmrExclusiveLockOut->start();
        return;
    }
    // An accepted record with some other flag is ignored.
    if (flag != BackupMonitorLock::Query)
        return;
    // Every query is answered, monitoring or not; an answer never is.
    Console().AddLine("Backup Monitor: lock query from " + sender + " answered");
    // The answer is made from the query's own bytes, at the same start that Accept has just
    // checked.
    SendLockRecord(BackupMonitorLock::MakeAnswer(datagram.constData() + start), "answer");
}

void TSystem_Backup_Form::tmrExclusiveLockOutTimer()
{
    tmrExclusiveLockOut->stop();
    // Once locked out, later answers bring no further message.
    if (m_lockedOut)
        return;
    Box(QMessageBox::Critical,
        QStringLiteral("Another user already has the Backup Monitor running. You will not be able to start monitoring."),
        QMessageBox::Ok);
    // No code here resets this flag, so the lock-out lasts as long as the window. It bars the next
    // start; monitoring that already runs is not stopped.
    m_lockedOut = true;
    btnStart->setEnabled(false);
}

// ---- Settings page ----------------------------------------------------------------------------

void TSystem_Backup_Form::FillGroupLists()
{
    // Start stays off unless the loop below finds at least one entry.
    btnStart->setEnabled(false);
    lvBackupGroups->clear();
    lvStats->clear();
    const TBackup_Groups* groups = BackupGroupsOf(m_factory);
    for (int i = 0; groups && i < groups->AutoBackupGroupCount(); ++i) {
        const QByteArray line = groups->AutoBackupGroupLine(i);
        // An entry has the form number=name: "3=Studio" gives the number 3 and the name Studio.
        // The split is at the first '=', so a name may contain more of them.
        const qsizetype eq = line.indexOf('=');
        const QString number = Latin1(line.left(eq));
        const QString name = Latin1(line.mid(eq + 1));
        bool ok = false;
        const int value = number.toInt(&ok);
        // An entry whose number cannot be read, or that has no group object, such as a deleted
        // one, gets no row in either list.
        if (const TBackupGroup* group = ok ? groups->GetAutoBackupGroup(value) : nullptr) {
            auto* row = new QTreeWidgetItem(lvBackupGroups, { number, name, QString::number(group->BackupFailTime),
                                                                QString::number(group->PrimaryPreset) });
            row->setIcon(0, QIcon(StatePicture(0, 16)));
            // The name and the primary preset are written only here; RefreshGroupRow updates just
            // the counts, the status and the picture.
            auto* stats = new QTreeWidgetItem(lvStats, { number, name, QStringLiteral("0"), QStringLiteral("0"),
                                                           QString::number(group->PrimaryPreset),
                                                           QStringLiteral("Normal") });
            stats->setIcon(0, QIcon(StatePicture(0, 16)));
        }
        // Each entry counts, also one without a group object, which matches the test in
        // StopMonitoring.
        btnStart->setEnabled(!m_lockedOut && Wizard->currentWidget() == wpSettings);
    }
    // Selecting the first row fires the selection handlers, which set the buttons and fill the
    // rule list for the new rows.
    for (QTreeWidget* list : { lvBackupGroups, lvStats })
        if (list->topLevelItemCount() > 0)
            list->setCurrentItem(list->topLevelItem(0));
}

void TSystem_Backup_Form::lvBackupGroupsSelectionChanged()
{
    const bool selected = SelectedRow(lvBackupGroups) >= 0;
    btnEdit->setEnabled(selected);
    btnDelete->setEnabled(selected);
}

bool TSystem_Backup_Form::EditGroupOptions(bool editMode, int number)
{
    // In add mode the caller passes -1, as there is no group yet.
    TBackup_Group_Options_Form dialog(editMode, number, m_factory, this);
    dialog.Box = Box;
    return ExecModal(dialog) == QDialog::Accepted;
}

void TSystem_Backup_Form::btnAddClick()
{
    // After OK both lists are built anew, since number, name, fail time or preset may have
    // changed; the selection moves to the first row.
    if (EditGroupOptions(false, -1))
        FillGroupLists();
}

void TSystem_Backup_Form::btnEditClick()
{
    const int row = SelectedRow(lvBackupGroups);
    if (row < 0)
        return;
    // Double-clicking a row also ends up here; the row is taken from the selection, not from the
    // signal.
    if (EditGroupOptions(true, RowNumber(lvBackupGroups->topLevelItem(row))))
        FillGroupLists();
}

void TSystem_Backup_Form::btnDeleteClick()
{
    const int row = SelectedRow(lvBackupGroups);
    if (row < 0)
        return;
    // The entry stays, without parameters.
    const QString caption = lvBackupGroups->topLevelItem(row)->text(0);
    TBackup_Groups* groups = BackupGroupsOf(m_factory);
    for (int i = 0; groups && i < groups->AutoBackupGroupCount(); ++i) {
        const QByteArray line = groups->AutoBackupGroupLine(i);
        // Entries are matched by the number's text, the same text that FillGroupLists put into the
        // first column.
        if (Latin1(line.left(line.indexOf('='))) == caption)
            groups->SetAutoBackupGroupObject(caption.toInt(), nullptr);
    }
    // Taking the item out of the list passes its ownership to the caller, so it has to be deleted
    // here.
    delete lvBackupGroups->takeTopLevelItem(row);
    ScheduleProfileSave();
}

// ---- Monitoring -------------------------------------------------------------------------------

void TSystem_Backup_Form::StartMonitoring()
{
    // Tested here as well as through the button, so that a direct call can neither pass the lock
    // nor start twice.
    if (m_lockedOut || Monitoring())
        return;
    Wizard->setCurrentWidget(wpMonitoring);
    btnStart->setEnabled(false);
    btnStop->setEnabled(true);
    m_monitor->Start();
    // Fills the page at once instead of leaving the old values until the first evaluation.
    RefreshMonitorView();
}

void TSystem_Backup_Form::StopMonitoring()
{
    Wizard->setCurrentWidget(wpSettings);
    btnStop->setEnabled(false);
    const TBackup_Groups* groups = BackupGroupsOf(m_factory);
    // The same condition as in FillGroupLists: not locked out and at least one entry.
    btnStart->setEnabled(!m_lockedOut && groups && groups->AutoBackupGroupCount() > 0);
    m_monitor->Stop();
}

int TSystem_Backup_Form::SelectedStatsNumber() const
{
    const int row = SelectedRow(lvStats);
    return row < 0 ? -1 : RowNumber(lvStats->topLevelItem(row));
}

TBackupGroup* TSystem_Backup_Form::MonitoredGroup(int number) const
{
    const TBackup_Groups* groups = BackupGroupsOf(m_factory);
    return groups ? groups->GetAutoBackupGroup(number) : nullptr;
}

TBackupGroup* TSystem_Backup_Form::SelectedGroup() const
{
    // Looked up each time: the group may have gone since the row was chosen.
    const TBackup_Groups* groups = BackupGroupsOf(m_factory);
    return m_selectedGroup < 0 || !groups ? nullptr : groups->GetAutoBackupGroup(m_selectedGroup);
}

void TSystem_Backup_Form::RefreshMonitorView()
{
    // The number, not the row, is handed on, so RefreshGroupRow can recognise the selected group
    // by it.
    const int selected = SelectedStatsNumber();
    // The units are counted once here and the result is shared by all rows.
    const QHash<qint32, int> counts = m_monitor->MonitoredUnitCounts();
    for (int r = 0; r < lvStats->topLevelItemCount(); ++r)
        RefreshGroupRow(r, selected, counts);
    RefreshOverallPicture();
    RefreshRuleRows();
    // The selection has not changed, but the selected rule may have begun or ceased to fail, which
    // decides the details button.
    lvDetailsSelectionChanged();
}

void TSystem_Backup_Form::RefreshGroupRow(int r, int selected, const QHash<qint32, int>& counts)
{
    QTreeWidgetItem* item = lvStats->topLevelItem(r);
    const int number = RowNumber(item);
    // Deleting a group removes its row from the settings page only; its row here is left unchanged
    // until FillGroupLists runs again.
    if (!MonitoredGroup(number))
        return;
    const TBackupGroupRow row = m_monitor->GroupRow(number, counts);
    SetCellText(lvStats, r, 2, QString::number(row.MonitoredUnits));
    SetCellText(lvStats, r, 3, QString::number(row.AlarmingUnits));
    SetCellText(lvStats, r, 5, Latin1(row.Status));
    // The role stores the picture number plus 1. An unset role reads as 0, so even picture 0,
    // stored as 1, is set on the first refresh; after that the icon is redrawn only when the
    // picture changes.
    if (item->data(0, Qt::UserRole).toInt() != row.Picture + 1) {
        item->setData(0, Qt::UserRole, row.Picture + 1);
        item->setIcon(0, QIcon(StatePicture(row.Picture, 16)));
    }
    // The button belongs to the selected group, so the other rows must not touch it.
    if (number == selected)
        Restore_Primary_Button->setEnabled(row.BackupActive);
}

void TSystem_Backup_Form::RefreshOverallPicture()
{
    const int picture = m_monitor->OverallPicture();
    // The picture is redrawn only when the state changes or the label has none yet.
    if (picture == m_overallPicture && !StatusImage->pixmap().isNull())
        return;
    m_overallPicture = picture;
    StatusImage->setPixmap(StatePicture(m_overallPicture, 48));
}

void TSystem_Backup_Form::lvStatsSelectionChanged()
{
    // Cleared first, so that each early return below leaves SelectedGroup with null instead of the
    // previous group.
    m_selectedGroup = -1;
    lvDetails->clear();
    const int number = SelectedStatsNumber();
    if (number < 0)
        return;
    m_selectedGroup = number;
    TBackupGroup* group = SelectedGroup();
    if (!group)
        return;
    // One row of five empty cells for each rule; RefreshRuleRows writes the texts.
    for (int i = 0; i < group->Rules.size(); ++i)
        new QTreeWidgetItem(lvDetails, QStringList(QString()) << QString() << QString() << QString() << QString());
    RefreshRuleRows();
    // Set here too, so the button is right as soon as a group is chosen, without waiting for an
    // evaluation.
    Restore_Primary_Button->setEnabled(group->BackupActive);
}

void TSystem_Backup_Form::RefreshRuleRows()
{
    TBackupGroup* group = SelectedGroup();
    if (!group)
        return;
    // Rows follow the rules (their number changes only through the editors).
    while (lvDetails->topLevelItemCount() < group->Rules.size())
        new QTreeWidgetItem(lvDetails, QStringList(QString()) << QString() << QString() << QString() << QString());
    // Surplus rows go from the end, which keeps row i on rule i for the loop below and for the
    // handlers that index Rules by the selected row.
    while (lvDetails->topLevelItemCount() > group->Rules.size())
        delete lvDetails->takeTopLevelItem(lvDetails->topLevelItemCount() - 1);
    for (int i = 0; i < group->Rules.size(); ++i) {
        const TBackupRuleRow row = m_monitor->RuleRow(group->Rules[i]);
        SetCellText(lvDetails, i, 0, Latin1(row.Priority));
        SetCellText(lvDetails, i, 1, Latin1(row.Description));
        SetCellText(lvDetails, i, 2, Latin1(row.Action));
        SetCellText(lvDetails, i, 3, Latin1(row.AutoRecover));
        SetCellText(lvDetails, i, 4, Latin1(row.Status));
        QTreeWidgetItem* item = lvDetails->topLevelItem(i);
        // Stored plus 1 for the same reason as in RefreshGroupRow: a new row has no value and must
        // get its icon.
        if (item->data(0, Qt::UserRole).toInt() != row.Picture + 1) {
            item->setData(0, Qt::UserRole, row.Picture + 1);
            item->setIcon(0, QIcon(StatePicture(row.Picture, 16)));
        }
    }
}

void TSystem_Backup_Form::lvDetailsSelectionChanged()
{
    const TBackupGroup* group = SelectedGroup();
    const int row = SelectedRow(lvDetails);
    // The row is checked against the rules, as the group may have fewer of them than the list has
    // rows. Either flag alone is enough to enable the button.
    const bool failing = group && row >= 0 && row < group->Rules.size()
        && (group->Rules[row].Failing || group->Rules[row].Failed);
    btnFailureDetails->setEnabled(failing);
}

void TSystem_Backup_Form::btnFailureDetailsClick()
{
    const TBackupGroup* group = SelectedGroup();
    const int row = SelectedRow(lvDetails);
    // The same range check as for the button, repeated because the rules may have changed since it
    // was enabled.
    if (!group || row < 0 || row >= group->Rules.size())
        return;
    Box(QMessageBox::Information, Latin1(TBackup_Monitor::FailingUnitDetail(group->Rules[row])), QMessageBox::Ok);
}

void TSystem_Backup_Form::Restore_Primary_ButtonClick()
{
    const int row = SelectedRow(lvStats);
    TBackupGroup* group = row < 0 ? nullptr : MonitoredGroup(RowNumber(lvStats->topLevelItem(row)));
    if (!group)
        return;
    // The count is the cell text from the last refresh: "2" asks first, "0" restores without a
    // question.
    if (lvStats->topLevelItem(row)->text(3).toInt() > 0
        && Box(QMessageBox::Question,
               QStringLiteral("There are still units with an alarm state. Are you sure you want to attempt to restore "
                              "the primary preset now?"),
               QMessageBox::Yes | QMessageBox::No)
            != QMessageBox::Yes)
        return;
    m_monitor->RestorePrimary(*group);
    // Off at once against a second click; the next refresh sets it again from the group's
    // BackupActive.
    Restore_Primary_Button->setEnabled(false);
}

// ---- Closing ----------------------------------------------------------------------------------

void TSystem_Backup_Form::closeEvent(QCloseEvent* event)
{
    // The question comes only while monitoring; otherwise the window closes straight away.
    if (Monitoring()
        && Box(QMessageBox::Warning,
               QStringLiteral("Closing this dialog will stop monitoring the system status. Are you sure you want to "
                              "continue?"),
               QMessageBox::Yes | QMessageBox::No)
            != QMessageBox::Yes) {
        // Ignoring the event keeps the window open, and monitoring goes on.
        event->ignore();
        return;
    }
    // Asked again, because events are handled while the box is open and monitoring may have ended
    // meanwhile.
    if (Monitoring())
        m_monitor->Stop();
    QWidget::closeEvent(event);
}
