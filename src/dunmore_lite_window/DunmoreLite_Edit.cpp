// The editing controls of the Dunmore Lite window: each writes one field of
// the unit's pending record of its section (copy, change, put back; the
// unit's setters refuse while the window is filled or shown read-only),
// plus the statistics actions, the SIP lamp's pop-up, the address-book
// buttons and Factory Defaults. The rules beyond one field are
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

QByteArray Numbered(const char* name, int n) { return QByteArray(name) + QByteArray::number(n); }

constexpr const char* ResequencerRefusal = "The resequencer cannot be enabled/disabled while there is an active "
                                           "route. Please disconnect the route and try again.";
constexpr const char* ClockRefusal
    = "Please de-activate Transmit and Receive IP Route connections before changing the operating mode.";
constexpr const char* DefaultsQuestion1 = "Are you sure you wish to restore factory defaults?";
constexpr const char* DefaultsQuestion2
    = "This will erase all existing settings and restore factory defaults? Are you sure?? (final warning)";
constexpr const char* DefaultsEmulated = "Defaults cannot be restored on an emulated unit";

} // namespace

// ---- One edit of a record --------------------------------------------------------------------

bool TDunmoreLite_Form::Loading() const { return m_unit && m_unit->Configuration_Loading(); }

void TDunmoreLite_Form::WhileLoading(const std::function<void()>& change)
{
    const bool was = SetLoading(true);
    change();
    SetLoading(was);
}

namespace {
template <class Record, class Get, class Set>
bool EditRecord(TDLite* unit, const std::function<void(Record&)>& change, Get get, Set set)
{
    Record record;
    if (!unit || !(unit->*get)(record))
        return false;
    change(record);
    return (unit->*set)(record);
}
} // namespace

bool TDunmoreLite_Form::EditMcu(const std::function<void(TDLite_MCU_Configuration&)>& change)
{
    return EditRecord(m_unit.data(), change, &TDLite::GetMcuConfiguration, &TDLite::SetMcuConfiguration);
}
bool TDunmoreLite_Form::EditIP(const std::function<void(TDLite_IP_Configuration&)>& change)
{
    return EditRecord(m_unit.data(), change, &TDLite::GetIPCardConfiguration, &TDLite::SetIPCardConfiguration);
}
bool TDunmoreLite_Form::EditAudio(const std::function<void(TDLite_Audio_Configuration&)>& change)
{
    return EditRecord(m_unit.data(), change, &TDLite::GetAudioConfiguration, &TDLite::SetAudioConfiguration);
}
bool TDunmoreLite_Form::EditAux(const std::function<void(TDLite_Aux_Configuration&)>& change)
{
    return EditRecord(m_unit.data(), change, &TDLite::GetAuxConfiguration, &TDLite::SetAuxConfiguration);
}

void TDunmoreLite_Form::ConnectEditHandlers()
{
    ConnectSystemEdits();
    ConnectIPEdits();
    ConnectSipEdits();
    ConnectStatisticsActions();
}

// ---- System Setup ------------------------------------------------------------------------------

void TDunmoreLite_Form::ConnectSystemEdits()
{
    const std::pair<const char*, QByteArray TDLite_MCU_Configuration::*> texts[] = {
        { "IP_Address_EditBox", &TDLite_MCU_Configuration::IPAddress },
        { "Submask_EditBox", &TDLite_MCU_Configuration::SubnetMask },
        { "GateWay_EditBox", &TDLite_MCU_Configuration::Gateway },
        { "IPTransport_DNS_Address", &TDLite_MCU_Configuration::PreferredDns },
        { "IPTransport_DNS2_Address", &TDLite_MCU_Configuration::AlternateDns },
    };
    for (const auto& [name, field] : texts) {
        auto* edit = Control<QLineEdit>(name);
        edit->setMaxLength(255);
        connect(edit, &QLineEdit::textChanged, this, [this, field = field](const QString& text) {
            EditMcu([&](TDLite_MCU_Configuration& r) { r.*field = text.toLatin1(); });
        });
    }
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
    if (!ask(DefaultsQuestion1) || !ask(DefaultsQuestion2) || !m_unit)
        return;
    if (m_unit->IsEmulated()) {
        ShowBox(QMessageBox::Warning, QString::fromLatin1(DefaultsEmulated), QMessageBox::Ok);
        return;
    }
    // The unit refuses a read-only user or a remote lock itself.
    m_unit->RestoreDefaults();
}

// ---- Connection Setup ------------------------------------------------------------------------

void TDunmoreLite_Form::ConnectIPEdits()
{
    connect(Control<QCheckBox>("Enable_Receiver_CheckBox"), &QCheckBox::toggled, this,
        [this](bool on) { EditIP([&](TDLite_IP_Configuration& r) { r.ReceiveEnabled = on; }); });
    for (int n = 1; n <= 8; ++n) {
        connect(Control<QCheckBox>(Numbered("ckxTransmitEnableR", n).constData()), &QCheckBox::toggled, this,
            [this, n](bool on) { EditIP([&](TDLite_IP_Configuration& r) { r.Routes[size_t(n - 1)].Enabled = on; }); });
        auto* address = Control<QLineEdit>(Numbered("edtTxIPAddrR", n).constData());
        address->setMaxLength(50);
        connect(address, &QLineEdit::textChanged, this, [this, n](const QString& text) {
            EditIP([&](TDLite_IP_Configuration& r) { r.Routes[size_t(n - 1)].Address = text.toLatin1(); });
        });
    }
    connect(Control<QComboBox>("cmbSipUserR1"), &QComboBox::activated, this, [this](int index) {
        if (Loading() || !m_unit || index < 0 || index >= m_unit->SipUserEntries.size())
            return;
        const int entry = m_unit->SipUserEntries[index];
        EditIP([&](TDLite_IP_Configuration& r) { r.Routes[0].SipEntry = entry; });
    });
    connect(Control<QComboBox>("cmbRouteDirection"), &QComboBox::activated, this,
        [this](int index) { EditIP([&](TDLite_IP_Configuration& r) { r.RouteDirection = index; }); });

    // The three number boxes take digits only; "Auto" is 0.
    auto* latency = Control<QComboBox>("Receive_Buffer_Latency_ComboBox");
    auto* packet = Control<QComboBox>("cbxPacketSzR1");
    auto* port = Control<QComboBox>("cbxTxIPPortR1");
    for (QComboBox* box : { latency, packet, port })
        if (box->lineEdit())
            box->lineEdit()->installEventFilter(this);
    connect(latency, &QComboBox::editTextChanged, this, [this](const QString& text) {
        // A number above 65535 leaves the field (and the edit flag) alone.
        if (const std::optional<int> ms = DLiteEdit::LatencyFromText(text))
            EditIP([&](TDLite_IP_Configuration& r) { r.ReceiveLatency = uint16_t(*ms); });
    });
    connect(packet, &QComboBox::editTextChanged, this, [this](const QString& text) {
        if (!Loading())
            EditIP([&](TDLite_IP_Configuration& r) { r.PacketSize = DLiteEdit::NumberFromText(text); });
    });
    connect(port, &QComboBox::editTextChanged, this, [this](const QString& text) {
        const int value = DLiteEdit::NumberFromText(text);
        if (EditIP([&](TDLite_IP_Configuration& r) { r.IPPort = value; }))
            if (auto* ports = Control<QLabel>("lbPorts"))
                ports->setText(QStringLiteral("( Aux Data Port : %1, Relay Port : %2)").arg(value + 2).arg(value + 4));
    });
    auto* qos = Control<QSpinBox>("speQOSR1");
    connect(qos, &QSpinBox::valueChanged, this, [this, qos](int value) {
        if (m_qosGuard)
            return;
        if (value != DLiteEdit::ClampQos(value)) {
            // Set back once; that change does not run this again.
            m_qosGuard = true;
            qos->setValue(DLiteEdit::ClampQos(value));
            m_qosGuard = false;
            value = DLiteEdit::ClampQos(value);
        }
        EditIP([&](TDLite_IP_Configuration& r) { r.QoS = uint8_t(value); });
    });
    for (const auto& [name, field] : { std::pair { "edtMulticastRx", &TDLite_IP_Configuration::MulticastAddress },
             std::pair { "edtUnicastLockAddress", &TDLite_IP_Configuration::UnicastLockAddress } }) {
        auto* edit = Control<QLineEdit>(name);
        edit->setMaxLength(50);
        connect(edit, &QLineEdit::textChanged, this, [this, field = field](const QString& text) {
            EditIP([&](TDLite_IP_Configuration& r) { r.*field = text.toLatin1(); });
        });
    }
    connect(Control<QCheckBox>("chkLockedUnicast"), &QCheckBox::toggled, this,
        [this](bool on) { EditIP([&](TDLite_IP_Configuration& r) { r.LockedUnicast = on; }); });
    connect(Control<QComboBox>("cbxRemoteRxHardwareType"), &QComboBox::activated, this,
        [this](int index) { EditIP([&](TDLite_IP_Configuration& r) { r.RemoteRxHardwareType = uint8_t(index); }); });
    connect(Control<QComboBox>("cbxRemoteTxHardwareType"), &QComboBox::activated, this,
        [this](int index) { EditIP([&](TDLite_IP_Configuration& r) { r.RemoteTxHardwareType = uint8_t(index); }); });
    connect(Control<QCheckBox>("ckxAutoDetectHardware"), &QCheckBox::toggled, this, [this](bool on) {
        EditIP([&](TDLite_IP_Configuration& r) { r.AutoDetectHardware = on; });
        TUnitControlSettings s;
        s.Visible("cbxRemoteRxHardwareType", !on).Visible("lblRemoteRxHardwareType", !on);
        ApplyControlSettings(s);
    });
    connect(Control<QCheckBox>("ckxMultiCastRx"), &QCheckBox::toggled, this, [this](bool on) {
        if (!m_unit)
            return;
        TDLite_IP_Configuration r;
        if (!m_unit->GetIPCardConfiguration(r))
            return;
        r.MulticastReceive = on;
        if (on)
            r.AutoDetectHardware = false;
        auto* autoDetect = Control<QCheckBox>("ckxAutoDetectHardware");
        autoDetect->setChecked(r.AutoDetectHardware);
        m_unit->SetIPCardConfiguration(r);
        TUnitControlSettings s;
        s.Visible("labMulticastRx", on).Visible("edtMulticastRx", on).Visible("ckxAutoDetectHardware", !on);
        s.Visible("cbxRemoteRxHardwareType", !autoDetect->isChecked());
        s.Visible("lblRemoteRxHardwareType", !autoDetect->isChecked());
        s.Visible("pnlLockedUnicast", !on && m_unit->SupportsLockedUnicast());
        ApplyControlSettings(s);
    });
    connect(Control<QCheckBox>("ckxMulticastTx"), &QCheckBox::toggled, this, [this](bool on) {
        EditIP([&](TDLite_IP_Configuration& r) {
            r.MulticastTransmit = on;
            r.IPMode = 0;
        });
        // Multicast sends one stream: the additional routes go (the panel
        // that holds them follows the unit's features and the IP mode).
        TUnitControlSettings s;
        TDLite::AdditionalRouteSettings(s, !on);
        ApplyControlSettings(s);
    });
    auto* resequencer = Control<QCheckBox>("chkResequencerEnabled");
    connect(resequencer, &QCheckBox::toggled, this, [this, resequencer](bool on) {
        if (Loading() || !m_unit)
            return;
        if (m_unit->IsStreamEnabled()) {
            ShowBox(QMessageBox::Critical, QString::fromLatin1(ResequencerRefusal), QMessageBox::Ok);
            const TDLite_IP_Configuration* ip = m_unit->IPConfiguration();
            WhileLoading([&] { resequencer->setChecked(ip && ip->ResequencerEnabled); });
            return;
        }
        EditIP([&](TDLite_IP_Configuration& r) { r.ResequencerEnabled = on; });
    });
    auto* master = Control<QCheckBox>("Master_VCX0_CheckBox");
    auto* slave = Control<QCheckBox>("Slave_VCX0_CheckBox");
    const auto clock = [this, master, slave](bool masterChosen) {
        if (Loading() || !m_unit)
            return;
        if (m_unit->IsStreamEnabled()) {
            ShowBox(QMessageBox::Critical, QString::fromLatin1(ClockRefusal), QMessageBox::Ok);
            const TDLite_IP_Configuration* ip = m_unit->IPConfiguration();
            const bool isMaster = ip && ip->MasterClock;
            WhileLoading([&] {
                master->setChecked(isMaster);
                slave->setChecked(!isMaster);
            });
            return;
        }
        EditIP([&](TDLite_IP_Configuration& r) { r.MasterClock = masterChosen; });
        WhileLoading([&] {
            master->setChecked(masterChosen);
            slave->setChecked(!masterChosen);
        });
    };
    connect(master, &QCheckBox::clicked, this, [clock](bool on) { clock(on); });
    connect(slave, &QCheckBox::clicked, this, [clock](bool on) { clock(!on); });
    connect(Control<QComboBox>("cmbIPMode"), &QComboBox::activated, this, [this](int) { IPModeChanged(); });
    // Programmatic changes (the fill) run the mode rule too.
    connect(Control<QComboBox>("cmbIPMode"), &QComboBox::currentIndexChanged, this, [this](int) {
        if (Loading())
            IPModeChanged();
    });
}

bool TDunmoreLite_Form::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        const bool editing = key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete
            || key->key() == Qt::Key_Left || key->key() == Qt::Key_Right || key->key() == Qt::Key_Tab;
        if (!editing && !text.isEmpty() && !DLiteEdit::TypedCharacterAllowed(text.at(0))) {
            QApplication::beep();
            return true;
        }
    }
    return TUnit_Window_Frame::eventFilter(watched, event);
}

void TDunmoreLite_Form::IPModeChanged()
{
    if (!m_unit)
        return;
    auto* modes = Control<QComboBox>("cmbIPMode");
    int mode = 0, legacy = 0;
    if (!DLiteEdit::IPModeOfText(modes->currentText(), mode, legacy))
        return;
    const bool sip = mode == 1;
    TUnitControlSettings s;
    for (const char* name : { "pnlReceiveOptionsMain", "ckxMulticastTx", "ckxTransmitEnableR1",
             "lblRemoteTxHardwareType", "cbxRemoteTxHardwareType" })
        s.Visible(name, !sip);
    s.Visible("cmbSipUserR1", sip).Visible("ssiSipStatusR1", sip);
    s.Visible("pnlMultipleUnicasting", !sip && m_unit->SupportsMultipleUnicast());
    s.Text("Enable_Receiver_CheckBox", sip ? QStringLiteral("SIP Route Enabled") : QStringLiteral("Enable Receive"));
    ApplyControlSettings(s);
    // Never narrower than its caption in the font in use.
    QWidget* receiveBox = Control("Enable_Receiver_CheckBox");
    receiveBox->setFixedWidth(std::max(sip ? 125 : 113, receiveBox->sizeHint().width()));
    if (sip) {
        Control<QCheckBox>("ckxMulticastTx")->setChecked(false);
        auto* latency = Control<QComboBox>("Receive_Buffer_Latency_ComboBox");
        if (!Loading() && latency->findText(QStringLiteral("Auto")) >= 0)
            latency->setEditText(QStringLiteral("Auto"));
    }
    if (Loading())
        return;
    const TDLite_IP_Configuration* before = m_unit->IPConfiguration();
    const bool receiveWas = before && before->ReceiveEnabled;
    const bool transmitWas = before && before->Routes[0].Enabled;
    auto* receive = Control<QCheckBox>("Enable_Receiver_CheckBox");
    auto* transmit = Control<QCheckBox>("ckxTransmitEnableR1");
    receive->setChecked(false);
    receive->setEnabled(receive->isChecked() == receiveWas && transmit->isChecked() == transmitWas);
    transmit->setChecked(false);
    transmit->setEnabled(receive->isChecked() == receiveWas && transmit->isChecked() == transmitWas);
    EditIP([&](TDLite_IP_Configuration& r) {
        r.IPMode = mode;
        r.LegacyMode = legacy;
    });
}

// ---- SIP Settings page ---------------------------------------------------------------------------

void TDunmoreLite_Form::ConnectSipEdits()
{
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
    for (int n = 0; n <= 13; ++n) {
        auto* entry = Control<QLineEdit>(("eSIPUserName_" + QByteArray::number(n)).constData());
        entry->setMaxLength(63);
        connect(entry, &QLineEdit::textChanged, this, [this, n](const QString& text) {
            if (Loading() || !m_unit)
                return;
            TDLite_SIP_Address_Entry held;
            m_unit->GetAddressBookEntry(n, held);
            held.SipUri = text.toLatin1();
            if (m_unit->SetAddressBookEntry(n, held)) {
                Control("bUpload_SIPUsers_Button")->setEnabled(true);
                Control("bRevert_SIPUsers_Button")->setEnabled(true);
            }
        });
    }
    using P = TDLite_Port_Ranges;
    const std::pair<const char*, int32_t P::*> ports[] = { { "edtFromRtp", &P::RtpFrom }, { "edtToRtp", &P::RtpTo },
        { "edtFromAux", &P::AuxFrom }, { "edtToAux", &P::AuxTo }, { "edtFromFec", &P::FecFrom },
        { "edtToFec", &P::FecTo } };
    for (const auto& [name, field] : ports)
        connect(Control<QLineEdit>(name), &QLineEdit::textChanged, this, [this, field = field](const QString& text) {
            if (!m_unit)
                return;
            P ranges = m_unit->GetPortRanges();
            ranges.*field = DLiteEdit::NumberFromText(text);
            m_unit->SetPortRanges(ranges);
        });
    connect(Control<QPushButton>("bUpload_SIPUsers_Button"), &QPushButton::clicked, this,
        &TDunmoreLite_Form::UploadAddressBookClick);
    connect(Control<QPushButton>("bRevert_SIPUsers_Button"), &QPushButton::clicked, this,
        &TDunmoreLite_Form::RevertAddressBookClick);
}

void TDunmoreLite_Form::UploadAddressBookClick()
{
    if (!m_unit)
        return;
    const QByteArray lines = DLiteEdit::AddressBookErrors(*m_unit);
    if (!lines.isEmpty()) {
        ShowBox(QMessageBox::Critical, QString::fromLatin1(DLiteEdit::UploadErrorText(lines)), QMessageBox::Ok);
        return;
    }
    QPointer<TDLite> unit = m_unit;
    if (unit->UploadAddressBook(TDLite::IPSlot) && unit) {
        // The book went out: the next apply need not send it again.
        bool anyChanged = false;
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
        m_unit->SendSipCallCommand(0, 1);
    });
    connect(mnuitmDrop, &QAction::triggered, this, [this] {
        if (!m_unit || m_unit->RefuseReadOnlyAccess("SIP hang up"))
            return;
        m_unit->SendSipCallCommand(0, 0);
    });
    ssiSipStatusR1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ssiSipStatusR1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        PrepareSipMenu();
        ExecMenu(*mnuSipDial, ssiSipStatusR1->mapToGlobal(at));
    });
}

void TDunmoreLite_Form::PrepareSipMenu()
{
    mnuitmDial->setEnabled(false);
    mnuitmDrop->setEnabled(false);
    const TDLite_IP_Configuration* ip = m_unit ? m_unit->IPConfiguration() : nullptr;
    if (!ip || !ip->ReceiveEnabled || ReadOnlyNow())
        return;
    TSipCallStatus status;
    m_unit->Sip().GetSipCallStatus(TDLite::IPSlot, 1, status);
    const bool up = status.State != 0 || status.Error != 0;
    mnuitmDrop->setEnabled(up);
    mnuitmDial->setEnabled(!up);
}

void TDunmoreLite_Form::StatisticsIntervalChanged()
{
    const bool running = Performance_Monitoring_Update_Timer.isActive();
    Performance_Monitoring_Update_Timer.stop();
    const int value = PM_Update_Time_SpinEdit->value();
    Performance_Monitoring_Update_Timer.setInterval(DLiteEdit::StatisticsIntervalOf(value));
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
    if (AutoUpdate_PM_CheckBox->isChecked())
        return;
    if (unit->Pump() && unit->Pump(100) && unit->Pump() && unit)
        unit->RequestIPStatistics();
}

// ---- The front panel's buttons ------------------------------------------------------------------

void TDunmoreLite_Form::ShowApplyButtons(bool shown)
{
    if (!m_tile)
        return;
    if (shown)
        m_tile->ShowApplyButtons();
    else
        m_tile->HideApplyButtons();
}

bool TDunmoreLite_Form::ApplyButtonsShown() const { return m_tile && m_tile->ApplyButtonsShown(); }

void TDunmoreLite_Form::EnableStreamCheckBoxes()
{
    TUnitControlSettings s;
    s.Enabled("Enable_Receiver_CheckBox", true).Enabled("ckxTransmitEnableR1", true);
    ApplyControlSettings(s);
}
