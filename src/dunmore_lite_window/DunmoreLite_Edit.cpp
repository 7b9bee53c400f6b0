// The Dunmore Lite window's own editing controls, beside its record pages
// (DLite_*_Pages): the SIP server, local SIP user, address-book and port
// range fields, the statistics actions, the SIP lamp's pop-up, the
// address-book buttons and Factory Defaults. The rules beyond one field are
// dunmore_lite/DLite_Edit.h.
#include "dunmore_lite_window/DunmoreLite_Form.h"

#include "dunmore_lite/DLite_Edit.h"
#include "settings/KCS_Global.h"
#include "ui/widgets/Modal_Loop.h"
#include "ui/widgets/Status_Indicators.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTabWidget>

namespace {

constexpr const char* DefaultsQuestion1 = "Are you sure you wish to restore factory defaults?";
constexpr const char* DefaultsQuestion2
    = "This will erase all existing settings and restore factory defaults? Are you sure?? (final warning)";
constexpr const char* DefaultsEmulated = "Defaults cannot be restored on an emulated unit";

} // namespace

// False without a unit as well, so a false result does not mean that m_unit can be used; callers
// still need their own null test.
bool TDunmoreLite_Form::Loading() const { return m_unit && m_unit->Configuration_Loading(); }

// Needs the form's controls to exist, since the helpers look them up by name and use them at once.
// Call it once per form: a second call would connect the lambda handlers again, so one edit would
// run twice, and would make a second SIP menu.
void TDunmoreLite_Form::ConnectEditHandlers()
{
    ConnectSystemEdits();
    ConnectSipEdits();
    ConnectStatisticsActions();
}

// ---- System Setup ------------------------------------------------------------------------------

void TDunmoreLite_Form::ConnectSystemEdits()
{
    auto* defaults = Control<QPushButton>("Restore_Defaults_Button");
    defaults->setEnabled(true);
    connect(defaults, &QPushButton::clicked, this, &TDunmoreLite_Form::RestoreDefaultsClick);
}

void TDunmoreLite_Form::RestoreDefaultsClick()
{
    if (!m_unit)
        return;
    const auto ask = [this](const char* text) {
        return ShowBox(QMessageBox::Warning, QString::fromLatin1(text), QMessageBox::Yes | QMessageBox::No)
            == QMessageBox::Yes;
    };
    // The second question is asked only after a Yes to the first. The unit is tested again at the
    // end because a box runs an event loop, during which m_unit can become null.
    if (!ask(DefaultsQuestion1) || !ask(DefaultsQuestion2) || !m_unit)
        return;
    if (m_unit->IsEmulated()) {
        ShowBox(QMessageBox::Warning, QString::fromLatin1(DefaultsEmulated), QMessageBox::Ok);
        return;
    }
    // The unit refuses a read-only user or a remote lock itself.
    m_unit->RestoreDefaults();
}

// ---- SIP Settings page ---------------------------------------------------------------------------

void TDunmoreLite_Form::ConnectSipEdits()
{
    // Reads the whole server record, changes one field and writes the record back, so editing the
    // address keeps the password and the peer-to-peer flag. The handlers hold their own copy of
    // this lambda, which lets them outlive this function.
    auto sipServer = [this](const std::function<void(TDLite_SIP_Server_Address_Configuration&)>& change) {
        if (!m_unit)
            return;
        TDLite_SIP_Server_Address_Configuration server = m_unit->GetSipServer();
        change(server);
        m_unit->SetSipServer(server);
    };
    auto* server = Control<QLineEdit>("edtSipServerAddress");
    server->setMaxLength(63);
    connect(server, &QLineEdit::textChanged, this,
        [sipServer](const QString& text) { sipServer([&](auto& r) { r.ServerAddress = text.toLatin1(); }); });
    connect(Control<QLineEdit>("edtSipServerPassword"), &QLineEdit::textChanged, this,
        [sipServer](const QString& text) { sipServer([&](auto& r) { r.ServerPassword = text.toLatin1(); }); });
    connect(Control<QCheckBox>("chkPeerToPeer"), &QCheckBox::toggled, this,
        [sipServer](bool on) { sipServer([&](auto& r) { r.PeerToPeer = on; }); });
    // The same read, change and write-back for the local SIP user: a new name keeps the password,
    // and a new password keeps the name.
    auto localUser = [this](const std::function<void(TDLite_Local_SIP_User_Record&)>& change) {
        if (!m_unit)
            return;
        TDLite_Local_SIP_User_Record user = m_unit->GetLocalSipUser();
        change(user);
        m_unit->SetLocalSipUser(user);
    };
    auto* userName = Control<QLineEdit>("edtLocalSipUserName");
    userName->setMaxLength(63);
    connect(userName, &QLineEdit::textChanged, this,
        [localUser](const QString& text) { localUser([&](auto& r) { r.SipUri = text.toLatin1(); }); });
    auto* password = Control<QLineEdit>("edtLocalSipPassword");
    password->setMaxLength(23);
    connect(password, &QLineEdit::textChanged, this,
        [localUser](const QString& text) { localUser([&](auto& r) { r.Password = text.toLatin1(); }); });
    // The number in the control's name is also the address-book index: eSIPUserName_3 edits entry
    // 3.
    for (int n = 0; n <= 13; ++n) {
        auto* entry = Control<QLineEdit>(("eSIPUserName_" + QByteArray::number(n)).constData());
        entry->setMaxLength(63);
        connect(entry, &QLineEdit::textChanged, this, [this, n](const QString& text) {
            // textChanged also fires when a fill sets the text. Without this test, showing the
            // book would write it back as an edit and enable Upload and Revert.
            if (Loading() || !m_unit)
                return;
            TDLite_SIP_Address_Entry held;
            // The entry is read first so that only its SipUri is replaced and its other fields go
            // back as they were read.
            m_unit->GetAddressBookEntry(n, held);
            held.SipUri = text.toLatin1();
            // The buttons are enabled only when the unit accepts the entry; a refused edit leaves
            // them as they were.
            if (m_unit->SetAddressBookEntry(n, held)) {
                Control("bUpload_SIPUsers_Button")->setEnabled(true);
                Control("bRevert_SIPUsers_Button")->setEnabled(true);
            }
        });
    }
    using P = TDLite_Port_Ranges;
    // Pairs each box with the range member it edits, so one handler serves all six. Setting
    // edtToRtp to 6000 changes RtpTo and writes the other five values back as read.
    const std::pair<const char*, int32_t P::*> ports[] = { { "edtFromRtp", &P::RtpFrom }, { "edtToRtp", &P::RtpTo },
        { "edtFromAux", &P::AuxFrom }, { "edtToAux", &P::AuxTo }, { "edtFromFec", &P::FecFrom },
        { "edtToFec", &P::FecTo } };
    // The member pointer is copied into the handler under its own name, because before C++20 a
    // lambda cannot capture a structured binding directly.
    for (const auto& [name, field] : ports)
        connect(Control<QSpinBox>(name), &QSpinBox::valueChanged, this, [this, field = field](int value) {
            if (!m_unit)
                return;
            P ranges = m_unit->GetPortRanges();
            ranges.*field = value;
            m_unit->SetPortRanges(ranges);
        });
    connect(Control<QPushButton>("bUpload_SIPUsers_Button"), &QPushButton::clicked, this,
        &TDunmoreLite_Form::UploadAddressBookClick);
    connect(Control<QPushButton>("bRevert_SIPUsers_Button"), &QPushButton::clicked, this,
        &TDunmoreLite_Form::RevertAddressBookClick);
}

// Checks the whole book before sending: if there are error lines, they are shown in one box and
// nothing is uploaded, with the buttons left as they were.
void TDunmoreLite_Form::UploadAddressBookClick()
{
    if (!m_unit)
        return;
    const QByteArray lines = DLiteEdit::AddressBookErrors(*m_unit);
    if (!lines.isEmpty()) {
        ShowBox(QMessageBox::Critical, QString::fromLatin1(DLiteEdit::UploadErrorText(lines)), QMessageBox::Ok);
        return;
    }
    // A guarded pointer, which turns null if the unit is destroyed during the upload. It is
    // therefore tested after the call, before the flags are touched and again before the panel is
    // filled.
    QPointer<TDLite> unit = m_unit;
    if (unit->UploadAddressBook(TDLite::IPSlot) && unit) {
        // The book went out: the next apply need not send it again.
        bool anyChanged = false;
        // The book counts as sent only if no uploaded entry is still marked Changed; a single one
        // keeps AddressBookEdited set for the next apply.
        for (int index = 0; index < DLiteSip::UploadedAddressBookEntries; ++index)
            anyChanged = anyChanged || unit->AddressBook[size_t(index)].Changed;
        if (!anyChanged)
            unit->AddressBookEdited = false;
    }
    if (!unit)
        return;
    Control("bUpload_SIPUsers_Button")->setEnabled(false);
    Control("bRevert_SIPUsers_Button")->setEnabled(false);
    unit->FillIPPanel();
}

// Drops the operator's edits by requesting the book from the unit again and refilling the panel
// from it. The guarded pointer is tested after the request, in case the unit went away meanwhile.
void TDunmoreLite_Form::RevertAddressBookClick()
{
    if (!m_unit)
        return;
    QPointer<TDLite> unit = m_unit;
    unit->RequestAddressBook();
    if (!unit)
        return;
    unit->FillIPPanel();
    Control("bUpload_SIPUsers_Button")->setEnabled(false);
    Control("bRevert_SIPUsers_Button")->setEnabled(false);
    unsetCursor();
}

// ---- Statistics, the SIP lamp and the auto-save -----------------------------------------------

void TDunmoreLite_Form::ConnectStatisticsActions()
{
    connect(PM_Update_Time_SpinEdit, &QSpinBox::valueChanged, this, [this](int) { StatisticsIntervalChanged(); });
    connect(btnResetStats, &QPushButton::clicked, this, &TDunmoreLite_Form::ResetStatisticsClick);
    connect(&AutoSave_Timer, &QTimer::timeout, this, [] { DLiteEdit::AutoSaveStatistics(); });

    mnuSipDial = new QMenu(this);
    mnuSipDial->setObjectName(QStringLiteral("mnuSipDial"));
    mnuitmDial = mnuSipDial->addAction(QStringLiteral("&Dial"));
    mnuitmDial->setObjectName(QStringLiteral("mnuitmDial"));
    mnuitmDrop = mnuSipDial->addAction(QStringLiteral("&Hang up"));
    mnuitmDrop->setObjectName(QStringLiteral("mnuitmDrop"));
    // The two items send the call command of line 0; a read-only user or a
    // remote lock is refused here too, not only by the disabled items.
    connect(mnuitmDial, &QAction::triggered, this, [this] {
        if (!m_unit || m_unit->RefuseReadOnlyAccess("SIP dial"))
            return;
        // The first argument is the line; the second is 1 to dial and 0 to hang up.
        m_unit->SendSipCallCommand(0, 1);
    });
    connect(mnuitmDrop, &QAction::triggered, this, [this] {
        if (!m_unit || m_unit->RefuseReadOnlyAccess("SIP hang up"))
            return;
        m_unit->SendSipCallCommand(0, 0);
    });
    // With this policy a right click on the lamp emits customContextMenuRequested. The items are
    // set afresh just before each opening, so they follow the call's state at that moment.
    ssiSipStatusR1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ssiSipStatusR1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        PrepareSipMenu();
        // The signal gives the position in the lamp's own coordinates, while a menu opens at
        // screen coordinates.
        ExecMenu(*mnuSipDial, ssiSipStatusR1->mapToGlobal(at));
    });
}

// Both items start disabled and stay so without a unit or an IP record, with receiving off, or on
// a read-only view. Past those tests exactly one of them is enabled.
void TDunmoreLite_Form::PrepareSipMenu()
{
    mnuitmDial->setEnabled(false);
    mnuitmDrop->setEnabled(false);
    const TDLite_IP_Configuration* ip = m_unit ? m_unit->IPConfiguration() : nullptr;
    if (!ip || !ip->ReceiveEnabled || ReadOnlyNow())
        return;
    TSipCallStatus status;
    m_unit->Sip().GetSipCallStatus(TDLite::IPSlot, 1, status);
    // An error counts as a call to be cleared: State 0 with Error 0 offers Dial, while State 0
    // with a nonzero Error offers Hang up.
    const bool up = status.State != 0 || status.Error != 0;
    mnuitmDrop->setEnabled(up);
    mnuitmDial->setEnabled(!up);
}

// The timer is stopped for the change and started again only if it was running, so a new interval
// never switches monitoring on by itself.
void TDunmoreLite_Form::StatisticsIntervalChanged()
{
    const bool running = Performance_Monitoring_Update_Timer.isActive();
    Performance_Monitoring_Update_Timer.stop();
    const int value = PM_Update_Time_SpinEdit->value();
    Performance_Monitoring_Update_Timer.setInterval(DLiteEdit::StatisticsIntervalOf(value));
    // A value that fails this test still sets the timer but is not written to the configuration.
    // What is written is the converted interval given to the timer, not the number in the box.
    if (DLiteEdit::StatisticsIntervalStored(value))
        // A failure to write is not the operator's concern here.
        WriteConfigOption(QStringLiteral("Zenthar"), QStringLiteral("PerformanceMonitoringUpdateTimerInterval"),
            QString::number(DLiteEdit::StatisticsIntervalOf(value)));
    if (running)
        Performance_Monitoring_Update_Timer.start();
}

void TDunmoreLite_Form::ResetStatisticsClick()
{
    if (!m_unit || m_unit->RefuseReadOnlyAccess("Statistics reset"))
        return;
    QPointer<TDLite> unit = m_unit;
    unit->SendStatisticsReset();
    // With automatic update checked, no extra request is made here.
    if (AutoUpdate_PM_CheckBox->isChecked())
        return;
    // The first Pump that returns false ends the chain, and then no statistics are requested. The
    // guarded pointer comes last because the unit may be gone once the pumping is over.
    if (unit->Pump() && unit->Pump(100) && unit->Pump() && unit)
        unit->RequestIPStatistics();
}

// ---- The front panel's buttons ------------------------------------------------------------------

void TDunmoreLite_Form::ShowApplyButtons(bool shown)
{
    // The apply buttons belong to the tile, so without one there is nothing to show or hide, and
    // ApplyButtonsShown answers false.
    if (!m_tile)
        return;
    if (shown)
        m_tile->ShowApplyButtons();
    else
        m_tile->HideApplyButtons();
}

bool TDunmoreLite_Form::ApplyButtonsShown() const { return m_tile && m_tile->ApplyButtonsShown(); }

// Collects the enabled state of the receive and transmit check boxes in one settings object and
// applies it in one call. Whether the boxes are checked is not set here.
void TDunmoreLite_Form::EnableStreamCheckBoxes()
{
    TUnitControlSettings s;
    s.Enabled("Enable_Receiver_CheckBox", true).Enabled("ckxTransmitEnableR1", true);
    ApplyControlSettings(s);
}
