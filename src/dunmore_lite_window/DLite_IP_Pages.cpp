/*
 * Builds the network and IP pages of the unit window and ties their controls to the fields of the
 * system-control and IP records. The IP page creates its controls first; BindRows then attaches
 * getters, setters and the rules for when a control is enabled or shown. FillPanel rebuilds the
 * lists that depend on the unit and then writes the record into the controls, while edits go back
 * through store functions such as those BindValue returns. Loading() tells a fill from the user's
 * own changes, so changes made by code run inside UnderLoading. Shown and ShowRules settle what
 * the single rows do not cover.
 */
#include "dunmore_lite_window/DLite_IP_Pages.h"

#include "dunmore_lite/DLite_Edit.h"
#include "dunmore_lite_window/DLite_Layout.h"
#include "ui/widgets/Status_Indicators.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSpinBox>

using namespace DLiteLayout;

namespace {

using TIP = TDLite_IP_Configuration;
using TMcu = TDLite_MCU_Configuration;

// The length limit given to the multicast, unicast lock and route address rows.
constexpr int RouteAddressLength = 50;
constexpr const char* ResequencerRefusalText = "The resequencer cannot be enabled/disabled while there is an active "
                                               "route. Please disconnect the route and try again.";
constexpr const char* ClockRefusalText
    = "Please de-activate Transmit and Receive IP Route connections before changing the operating mode.";
// Index 0 is route 1. This list, RouteAddresses and the record's Routes run in parallel, as
// BindRows uses one index for all three; BuildRoutes counts routes from 2 and so subtracts 1.
constexpr const char* RouteEnables[] = { "ckxTransmitEnableR1", "ckxTransmitEnableR2", "ckxTransmitEnableR3",
    "ckxTransmitEnableR4", "ckxTransmitEnableR5", "ckxTransmitEnableR6", "ckxTransmitEnableR7", "ckxTransmitEnableR8" };
constexpr const char* RouteAddresses[] = { "edtTxIPAddrR1", "edtTxIPAddrR2", "edtTxIPAddrR3", "edtTxIPAddrR4",
    "edtTxIPAddrR5", "edtTxIPAddrR6", "edtTxIPAddrR7", "edtTxIPAddrR8" };

// "Auto" for 0, else the number.
QString AutoOrNumber(qint64 value) { return value == 0 ? QStringLiteral("Auto") : QString::number(value); }

} // namespace

// ---- Network Configuration ------------------------------------------------------------------

TDLite_Network_Page::TDLite_Network_Page(const TDLite_Pages_Host& host)
    : TDLite_Record_Page(host, "tshNetworkConfiguration")
{
    new QGridLayout(this);
    // Asks the unit each time it runs, so the answer can change after the page is built. Without a
    // unit it is false and the DNS boxes count as hidden.
    const auto sipShown = [this](const TMcu&) { return Unit() && Unit()->SipSettingsShown(); };
    // Only the DNS captions have a name, because Shown has to find them again: a caption is not a
    // bound field and would otherwise stay visible beside a hidden box.
    const struct {
        const char* Caption;
        const char* CaptionName;
        const char* Name;
        QByteArray TMcu::*Field;
        bool Sip;
    } rows[] = {
        { "IP Address", nullptr, "IP_Address_EditBox", &TMcu::IPAddress, false },
        { "Subnet Mask", nullptr, "Submask_EditBox", &TMcu::SubnetMask, false },
        { "Gateway", nullptr, "GateWay_EditBox", &TMcu::Gateway, false },
        { "Preferred DNS", "lblPreferredDns", "IPTransport_DNS_Address", &TMcu::PreferredDns, true },
        { "Alternate DNS", "lblAlternateDns", "IPTransport_DNS2_Address", &TMcu::AlternateDns, true },
    };
    int line = 0;
    for (const auto& row : rows) {
        auto* caption = Make<QLabel>(this, row.CaptionName ? row.CaptionName : "", QString::fromLatin1(row.Caption));
        Grid(this)->addWidget(caption, line, 0);
        Row field = AddressRow(row.Name, row.Field);
        if (row.Sip)
            field = std::move(field).ShownWhen(sipShown);
        Grid(this)->addWidget(AddField(this, std::move(field)), line, 1);
        ++line;
    }
}

void TDLite_Network_Page::Shown(const TMcu&)
{
    // The same condition as sipShown in the constructor, so that a caption and its address box
    // appear and vanish together.
    const bool sip = Unit() && Unit()->SipSettingsShown();
    Named("lblPreferredDns")->setVisible(sip);
    Named("lblAlternateDns")->setVisible(sip);
}

// ---- IP Setup, IP Route Configuration and the status page ------------------------------------

TDLite_IP_Page::TDLite_IP_Page(const TDLite_Pages_Host& host)
    : TDLite_Record_Page(host, "tshIPStatus")
{
    // The order matters: BindRows looks controls up by name and uses members such as m_latency,
    // which the build steps before it create.
    BuildStatus();
    BuildSetup();
    BuildRoutes();
    BindRows();
}

void TDLite_IP_Page::BuildStatus()
{
    new QGridLayout(this);
    Lamp(this, 0, 0, "Transmit", "IPTxStatus");
    Lamp(this, 1, 0, "Receive", "IPRxStatus");
    Lamp(this, 2, 0, "Jitter Threshold", "JitterThresholdStatus");
    Lamp(this, 3, 0, "Audio Mismatch", "AudioMismatchStatus");
    Lamp(this, 4, 0, "Large Sequence Error", "LargeSequenceErrorStatus");
    NameCaption(this, 4, 0, "lblLargeSequenceError");
    Put<QLabel>(this, 5, 0, "lblReducedBandwidthMode", QStringLiteral("Reduced Bandwidth Mode On"), 2)->hide();
    Grid(this)->addWidget(new QLabel(QStringLiteral("SIP Status"), this), 0, 2);
    SipStatus = Put<TSipStatusIndicator>(this, 0, 3, "ssiSipStatusR1");
    SipStatus->setFixedSize(24, 24);
    // The empty row and column behind the last entries take the spare space and keep the lamps
    // together at the top left.
    Grid(this)->setRowStretch(6, 1);
    Grid(this)->setColumnStretch(4, 1);
}

void TDLite_IP_Page::BuildSetup()
{
    Setup = AddSheet("tshIPSetup");
    new QGridLayout(Setup);
    auto* receive = Put<QGroupBox>(Setup, 0, 0, "grpReceiveRoute", QStringLiteral("Receive Route"));
    receive->setLayout(new QGridLayout);
    Put<QCheckBox>(receive, 0, 0, "Enable_Receiver_CheckBox", QStringLiteral("Enable Receive"));
    // The listed values are suggestions; a typed number is stored as well, through the
    // editTextChanged handler in BindRows.
    m_latency = Combo(receive, 1, 0, "Latency (ms)", "Receive_Buffer_Latency_ComboBox",
        Numbers({ 20, 30, 40, 50, 60, 80, 100, 150, 200, 300, 500 }), true);
    // The receive options (multicast reception and the far end's hardware),
    // which a SIP route does without.
    auto* options = Put<QWidget>(receive, 2, 0, "pnlReceiveOptionsMain", QString(), 2);
    Grid(options)->setContentsMargins(0, 0, 0, 0);
    Put<QCheckBox>(options, 0, 0, "ckxMultiCastRx", QStringLiteral("Multicast"));
    Put<QLabel>(options, 1, 0, "labMulticastRx", QStringLiteral("Multicast address"));
    Put<QLineEdit>(options, 1, 1, "edtMulticastRx");
    Put<QCheckBox>(options, 2, 0, "ckxAutoDetectHardware", QStringLiteral("Auto-detect hardware"));
    Put<QLabel>(options, 3, 0, "lblRemoteRxHardwareType", QStringLiteral("Remote hardware"));
    Put<QComboBox>(options, 3, 1, "cbxRemoteRxHardwareType")
        ->addItems({ QStringLiteral("Qel"), QStringLiteral("3rd Party Vendor") });
    // The check box and its address share one panel, so ShowRules can show or hide both with a
    // single call.
    auto* locked = Put<QWidget>(receive, 3, 0, "pnlLockedUnicast", QString(), 2);
    auto* lockedRow = new QHBoxLayout(locked);
    lockedRow->setContentsMargins(0, 0, 0, 0);
    lockedRow->addWidget(Make<QCheckBox>(locked, "chkLockedUnicast", QStringLiteral("Locked unicast")));
    lockedRow->addWidget(Make<QLineEdit>(locked, "edtUnicastLockAddress"));
    m_resequencer = Put<QCheckBox>(receive, 4, 0, "chkResequencerEnabled", QStringLiteral("Resequencer"));

    auto* transmit = Put<QGroupBox>(Setup, 0, 1, "grpTransmitRoute", QStringLiteral("Transmit Route"));
    transmit->setLayout(new QGridLayout);
    Put<QCheckBox>(transmit, 0, 0, "ckxTransmitEnableR1", QStringLiteral("Enable Transmit"));
    Put<QLineEdit>(transmit, 0, 1, "edtTxIPAddrR1");
    m_packet = Combo(transmit, 1, 0, "Packet size", "cbxPacketSzR1", {}, true);
    m_port = Combo(transmit, 2, 0, "IP port", "cbxTxIPPortR1", {}, true);
    // The layout helper needs its namespace here, because inside the page class Row is the type of
    // a binding.
    m_qos = DLiteLayout::Row<QSpinBox>(transmit, 3, 0, "QoS", "speQOSR1");
    m_qos->setRange(0, 255);
    Put<QCheckBox>(transmit, 4, 0, "ckxMulticastTx", QStringLiteral("Multicast"));
    Combo(transmit, 5, 0, "Remote hardware", "cbxRemoteTxHardwareType",
        { QStringLiteral("Qel"), QStringLiteral("3rd Party Vendor") });
    NameCaption(transmit, 5, 0, "lblRemoteTxHardwareType");
    // A single entry to start with; FillPanel replaces the list with the unit's own mode names.
    m_modes = Combo(transmit, 6, 0, "IP mode", "cmbIPMode", { QStringLiteral("IP") });
    Combo(transmit, 7, 0, "Route direction", "cmbRouteDirection",
        { QStringLiteral("Transmit"), QStringLiteral("Receive"), QStringLiteral("Bi") });
    m_master = Put<QCheckBox>(transmit, 8, 0, "Master_VCX0_CheckBox", QStringLiteral("Master clock"));
    m_slave = Put<QCheckBox>(transmit, 8, 1, "Slave_VCX0_CheckBox", QStringLiteral("Slave clock"));

    auto* sipCall = Put<QGroupBox>(Setup, 0, 2, "grpSipCall", QStringLiteral("SIP Call"));
    sipCall->setLayout(new QGridLayout);
    m_sipUsers = Put<QComboBox>(sipCall, 0, 0, "cmbSipUserR1");
    // The IP reconfiguration countdown, over the setup page's foot.
    ReconfigCountdown = Put<QWidget>(Setup, 1, 0, "panReconfigCountdown", QString(), 3);
    auto* countdown = new QHBoxLayout(ReconfigCountdown);
    countdown->addWidget(Make<QLabel>(ReconfigCountdown, "labReconfigCountdown",
        QStringLiteral("IP connection/disconnection in progress...")));
    ReconfigBar = Make<QProgressBar>(ReconfigCountdown, "jvpIPConfigCountdown");
    countdown->addWidget(ReconfigBar);
    ReconfigCountdown->hide();
    m_port->addItems(Numbers({ 5000, 5002, 5004, 5006, 5008, 5010, 5012, 5014, 5016, 5018, 5020 }));
    m_packet->addItems(Numbers({ 128, 192, 256, 384, 512, 768, 1024, 1280 }));
    // The three number boxes take digits only; "Auto" is 0.
    for (QComboBox* box : { m_latency, m_packet, m_port })
        if (box->lineEdit())
            box->lineEdit()->installEventFilter(this);
}

void TDLite_IP_Page::BuildRoutes()
{
    Routes = AddSheet("tshIPRoutes");
    new QGridLayout(Routes);
    // Routes 2 to 8 (multiple unicast); each route's row is its own panel,
    // which a multicast transmission hides.
    auto* multiple = Put<QWidget>(Routes, 0, 0, "pnlMultipleUnicasting", QString(), 2);
    multiple->setLayout(new QGridLayout);
    Put<QLabel>(multiple, 0, 0, "lblAddtionalTxRoutes", QStringLiteral("Additional Transmit Routes"));
    Put<QLabel>(multiple, 0, 1, "lblAdditionalTxRoutesIPAddr", QStringLiteral("IP Address"));
    Put<QLabel>(multiple, 1, 0, "lblAdditionalTxRoutesAudioOnly", QStringLiteral("(audio only)"), 2);
    // Route 1 sits on the setup page, so the rows start at 2. The route number is also the grid
    // row, which leaves rows 0 and 1 to the captions, and ShowRules finds the panels again by the
    // names panTxR2 to panTxR8.
    for (int route = 2; route <= 8; ++route) {
        auto* row = Put<QWidget>(multiple, route, 0, QByteArray("panTxR" + QByteArray::number(route)).constData(),
            QString(), 2);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->addWidget(Make<QCheckBox>(row, RouteEnables[route - 1], QStringLiteral("Route %1").arg(route)));
        rowLayout->addWidget(Make<QLineEdit>(row, RouteAddresses[route - 1]));
    }
    // Row 9, below route 8, takes the spare height so that the routes stay packed at the top.
    Grid(multiple)->setRowStretch(9, 1);
    Grid(Routes)->setRowStretch(1, 1);
}

// The rows, bound in the order a fill writes them.
void TDLite_IP_Page::BindRows()
{
    // These two ask what was last sent to the unit, not what the record being edited says. Fields
    // bound with them are locked while that stream is on, and also when there is no unit.
    const auto receiveIdle = [this](const TIP&) { return Unit() && !Unit()->ReceiveActiveSent; };
    const auto transmitIdle = [this](const TIP&) { return Unit() && !Unit()->TransmitActiveSent; };
    // Makes the function that shows a number in a box: 5004 appears as 5004, 0 as Auto. The box
    // pointer is captured by value, because the function is used after this call has ended.
    const auto text = [](QComboBox* box) { return [box](int value) { box->setCurrentText(AutoOrNumber(value)); }; };

    // BindValue gives back the function that stores a value; the signal handler calls it once the
    // typed text has become a number. The handler holds a copy, since the local variable ends with
    // BindRows.
    auto storeLatency = BindValue(m_latency,
        NumberRow("Receive_Buffer_Latency_ComboBox", &TIP::ReceiveLatency, 0, 65535).EnabledWhen(receiveIdle),
        text(m_latency));
    connect(m_latency, &QComboBox::editTextChanged, this, [storeLatency](const QString& typed) {
        // A number above 65535 leaves the field (and the edit flag) alone.
        if (const std::optional<int> ms = DLiteEdit::LatencyFromText(typed))
            storeLatency(*ms);
    });
    // One field drives two boxes: MasterClock 1 ticks master and clears slave, 0 does the reverse.
    m_storeClock = BindValue(m_master, FlagRow("Master_VCX0_CheckBox", "", &TIP::MasterClock), [this](int master) {
        m_master->setChecked(master != 0);
        m_slave->setChecked(master == 0);
    });
    // setChecked does not send clicked, so setting the boxes from code does not come back here.
    // The slave box passes the opposite value: ticking it chooses the slave clock, unticking it
    // the master clock.
    connect(m_master, &QCheckBox::clicked, this, [this](bool on) { ClockClicked(on); });
    connect(m_slave, &QCheckBox::clicked, this, [this](bool on) { ClockClicked(!on); });
    Bind(Named("ckxMultiCastRx"),
        FlagRow(
            "ckxMultiCastRx", "", [](const TIP& r) { return r.MulticastReceive ? 1 : 0; },
            [](TIP& r, int on) {
                // Switching multicast on clears hardware detection in the same edit. Switching it
                // off leaves detection as it is, so the earlier setting does not come back by
                // itself.
                r.MulticastReceive = on != 0;
                if (on)
                    r.AutoDetectHardware = false;
            })
            .EnabledWhen(receiveIdle));
    Bind(Named("ckxMulticastTx"),
        FlagRow(
            "ckxMulticastTx", "", [](const TIP& r) { return r.MulticastTransmit ? 1 : 0; },
            [](TIP& r, int on) {
                // The IP mode goes back to 0 whether the box is ticked or cleared, so code that
                // changes both must write the mode last.
                r.MulticastTransmit = on != 0;
                r.IPMode = 0;
            })
            .EnabledWhen(transmitIdle));
    Bind(Named("edtMulticastRx"),
        TextRow("edtMulticastRx", &TIP::MulticastAddress, RouteAddressLength).ShownWhen([](const TIP& r) {
            return r.MulticastReceive;
        }));
    // The box shows whether reception was last sent on, but its setter changes ReceiveEnabled in
    // the record, so the two can differ.
    Bind(Named("Enable_Receiver_CheckBox"),
        FlagRow(
            "Enable_Receiver_CheckBox", "", [this](const TIP&) { return Unit() && Unit()->ReceiveActiveSent ? 1 : 0; },
            [](TIP& r, int on) { r.ReceiveEnabled = on != 0; }));
    m_storeQos = BindValue(m_qos, NumberRow("speQOSR1", &TIP::QoS, 0, 255).EnabledWhen(transmitIdle),
        [this](int value) { m_qos->setValue(value); });
    connect(m_qos, &QSpinBox::valueChanged, this, [this](int value) {
        if (m_qosGuard)
            return;
        // setValue sends valueChanged before it returns. The guard ends that inner call at once,
        // and the outer call goes on to store the clamped number a single time.
        if (value != DLiteEdit::ClampQos(value)) {
            // Set back once; that change does not run this again.
            m_qosGuard = true;
            m_qos->setValue(DLiteEdit::ClampQos(value));
            m_qosGuard = false;
            value = DLiteEdit::ClampQos(value);
        }
        m_storeQos(value);
    });
    auto storePacket = BindValue(m_packet,
        NumberRow("cbxPacketSzR1", &TIP::PacketSize, 0, 65535).EnabledWhen(transmitIdle), text(m_packet));
    connect(m_packet, &QComboBox::editTextChanged, this,
        [storePacket](const QString& typed) { storePacket(DLiteEdit::NumberFromText(typed)); });
    // This row has no EnabledWhen, unlike the packet size: Shown locks the port by a rule that
    // also looks at ReceiveEnabled.
    auto storePort = BindValue(m_port, NumberRow("cbxTxIPPortR1", &TIP::IPPort, 0, 65535), text(m_port));
    connect(m_port, &QComboBox::editTextChanged, this,
        [storePort](const QString& typed) { storePort(DLiteEdit::NumberFromText(typed)); });
    Bind(Named("ckxAutoDetectHardware"),
        FlagRow("ckxAutoDetectHardware", "", &TIP::AutoDetectHardware).ShownWhen([](const TIP& r) {
            return !r.MulticastReceive;
        }));
    // The hardware lists hold two items; a value beyond them shows the last.
    constexpr int hardwareItems = 2;
    // A stored 5 shows as item 1, 3rd Party Vendor, through qMin(5, 1). The setter writes the item
    // number, so a choice made in the box replaces such a value with 0 or 1.
    Bind(Named("cbxRemoteRxHardwareType"),
        ChoiceRow(
            "cbxRemoteRxHardwareType", {},
            [](const TIP& r) { return qMin(int(r.RemoteRxHardwareType), hardwareItems - 1); },
            [](TIP& r, int item) { r.RemoteRxHardwareType = uint8_t(item); })
            .ShownWhen(&TDLite::RemoteRxHardwareShown));
    Bind(Named("cbxRemoteTxHardwareType"),
        ChoiceRow(
            "cbxRemoteTxHardwareType", {},
            [](const TIP& r) { return qMin(int(r.RemoteTxHardwareType), hardwareItems - 1); },
            [](TIP& r, int item) { r.RemoteTxHardwareType = uint8_t(item); })
            .EnabledWhen(transmitIdle));
    Bind(Named("chkLockedUnicast"), FlagRow("chkLockedUnicast", "", &TIP::LockedUnicast).EnabledWhen(receiveIdle));
    Bind(Named("edtUnicastLockAddress"),
        TextRow("edtUnicastLockAddress", &TIP::UnicastLockAddress, RouteAddressLength).EnabledWhen(receiveIdle));
    // The lambdas capture route by value, because they run after the loop has ended.
    for (size_t route = 0; route < 8; ++route) {
        Row address = TextRow(
            RouteAddresses[route], [route](const TIP& r) { return r.Routes[route].Address; },
            [route](TIP& r, const QByteArray& typed) { r.Routes[route].Address = typed; }, RouteAddressLength);
        // Route 1 shows whether its stream was last sent on.
        Row enable = FlagRow(
            RouteEnables[route], "",
            [this, route](const TIP& r) {
                return route == 0 ? (Unit() && Unit()->TransmitActiveSent ? 1 : 0) : (r.Routes[route].Enabled ? 1 : 0);
            },
            [route](TIP& r, int on) { r.Routes[route].Enabled = on != 0; });
        // Route 1's address is locked while its stream is on, but its enable box stays usable, as
        // it is the control that switches the stream off.
        if (route == 0) {
            Bind(Named(RouteAddresses[route]), std::move(address).EnabledWhen(transmitIdle));
            Bind(Named(RouteEnables[route]), std::move(enable));
        } else {
            // For routes 2 to 8 the enable box is locked during transmission instead, and Shown
            // locks the address while the route is enabled in the record.
            Bind(Named(RouteEnables[route]), std::move(enable).EnabledWhen(transmitIdle));
            Bind(Named(RouteAddresses[route]), std::move(address));
        }
    }
    // Route 1's SIP user: the list holds the entries FillPanel found.
    auto storeSipUser = BindValue(m_sipUsers,
        NumberRow(
            "cmbSipUserR1", [](const TIP& r) { return r.Routes[0].SipEntry; },
            [](TIP& r, int entry) { r.Routes[0].SipEntry = entry; }, 0, 255),
        [this](int entry) { m_sipUsers->setCurrentIndex(Unit() ? int(Unit()->SipUserEntries.indexOf(entry)) : -1); });
    // The record keeps an address book entry while the box knows a position, and SipUserEntries
    // translates between them. With entries 3 and 7, picking the second item stores 7, and a
    // stored 7 selects index 1; an entry that is not listed gives -1 and selects nothing.
    connect(m_sipUsers, &QComboBox::activated, this, [this, storeSipUser](int index) {
        if (Unit() && index >= 0 && index < Unit()->SipUserEntries.size())
            storeSipUser(Unit()->SipUserEntries[index]);
    });
    // The setter is empty because IPModeChanged stores the mode, together with LegacyMode and the
    // changes to other controls that go with it.
    BindValue(m_modes,
        ChoiceRow(
            "cmbIPMode", {},
            [this](const TIP& r) { return Unit() ? int(Unit()->IPModeNames().indexOf(TDLite::IPModeName(r))) : -1; },
            [](TIP&, int) { }),
        [this](int item) { m_modes->setCurrentIndex(item); });
    connect(m_modes, &QComboBox::activated, this, [this](int) { IPModeChanged(); });
    // Programmatic changes (the fill) run the mode rule too.
    connect(m_modes, &QComboBox::currentIndexChanged, this, [this](int) {
        // A choice by the user sends currentIndexChanged as well as activated; this test keeps the
        // rule from running twice for it.
        if (Loading())
            IPModeChanged();
    });
    Bind(Named("cmbRouteDirection"), ChoiceRow("cmbRouteDirection", {}, &TIP::RouteDirection));
    m_storeResequencer = BindValue(m_resequencer,
        FlagRow("chkResequencerEnabled", "", &TIP::ResequencerEnabled).ShownWhen([this](const TIP&) {
            return Unit() && Unit()->SupportsResequencer();
        }),
        [this](int on) { m_resequencer->setChecked(on != 0); });
    connect(m_resequencer, &QCheckBox::toggled, this, [this](bool on) {
        // setChecked sends toggled too, even when it only puts the box back after a refusal. That
        // nested call arrives during UnderLoading and ends at the first test of
        // RefusedWhileStreaming, so there is no second message and no store.
        if (!RefusedWhileStreaming(ResequencerRefusalText,
                [this](const TIP& stored) { m_resequencer->setChecked(stored.ResequencerEnabled); }))
            m_storeResequencer(on ? 1 : 0);
    });
}

// True means that the caller must not store. It is answered silently during a fill or without a
// unit; while a stream is enabled the user is told and showStored puts the controls back. False
// means that the change may go ahead.
bool TDLite_IP_Page::RefusedWhileStreaming(const char* refusal, const std::function<void(const TIP&)>& showStored)
{
    TDLite* unit = Unit();
    if (Loading() || !unit)
        return true;
    if (!unit->IsStreamEnabled())
        return false;
    Tell(QMessageBox::Critical, QString::fromLatin1(refusal));
    const TIP* ip = unit->IPConfiguration();
    // Without an IP record the controls are set from the defaults of a new TIP.
    UnderLoading([&] { showStored(ip ? *ip : TIP {}); });
    return true;
}

void TDLite_IP_Page::ClockClicked(bool masterChosen)
{
    // The click has already changed one of the two boxes, so a refusal sets both again from the
    // stored MasterClock; otherwise the pair would disagree.
    if (!RefusedWhileStreaming(ClockRefusalText, [this](const TIP& stored) {
            m_master->setChecked(stored.MasterClock);
            m_slave->setChecked(!stored.MasterClock);
        }))
        m_storeClock(masterChosen ? 1 : 0);
}

void TDLite_IP_Page::FillPanel()
{
    TDLite* unit = Unit();
    TIP rec;
    if (!unit || !Record(rec))
        return;
    // Lists first, Fill last: the SIP and mode rows select by position, so their entries must be
    // there before the record is written. Clearing and adding items sends signals that must not
    // pass for edits, hence UnderLoading.
    UnderLoading([&] {
        // Auto goes to the top of the list, and findText keeps a second fill from adding it again.
        // The latency and packet lists each depend on a different ability of the unit.
        if (unit->SupportsAutoLatency() && m_latency->findText(QStringLiteral("Auto")) < 0)
            m_latency->insertItem(0, QStringLiteral("Auto"));
        if (unit->SipSettingsShown() && m_packet->findText(QStringLiteral("Auto")) < 0)
            m_packet->insertItem(0, QStringLiteral("Auto"));
        QStringList users;
        // The names must keep the order of the entries, because the SIP row turns a list position
        // back into an entry. Each entry is also an index into AddressBook.
        for (int entry : unit->RefreshSipUserEntries(rec))
            users << QString::fromLatin1(unit->AddressBook[size_t(entry)].Entry.SipUri);
        m_sipUsers->clear();
        m_sipUsers->addItems(users);
        // Clearing and refilling change the current index while Loading() holds, so IPModeChanged
        // already runs here for the first mode. Fill then selects the record's mode; if that is
        // the first item, the index does not change again.
        m_modes->clear();
        m_modes->addItems(unit->IPModeNames());
    });
    Fill(rec);
}

// Writes this one box from the record and leaves the other controls alone. Without a record
// nothing happens.
void TDLite_IP_Page::ShowPacketSize()
{
    TIP rec;
    if (Record(rec))
        UnderLoading([&] { m_packet->setCurrentText(AutoOrNumber(rec.PacketSize)); });
}

void TDLite_IP_Page::Shown(const TIP& rec)
{
    TDLite* unit = Unit();
    if (!unit)
        return;
    Named("labMulticastRx")->setEnabled(!unit->ReceiveActiveSent);
    // What the stored streams leave to change, as the fill finds them.
    for (const char* name : { "cmbRouteDirection", "ckxAutoDetectHardware", "cbxRemoteRxHardwareType" })
        Named(name)->setEnabled(!rec.ReceiveEnabled);
    // Either direction is enough to lock the port: a transmit stream last sent on, or reception
    // enabled in the record.
    m_port->setEnabled(!unit->TransmitActiveSent && !rec.ReceiveEnabled);
    // Index 1 to 7 is route 2 to 8. FieldStored does not repeat this step, so an address box keeps
    // its state after its route is ticked until Shown runs again.
    for (size_t route = 1; route < 8; ++route)
        Named(RouteAddresses[route])->setEnabled(!rec.Routes[route].Enabled);
    Named("pnlMultipleUnicasting")->setVisible(unit->MultipleUnicastShown(rec));
    ShowRules(rec);
}

// Holds the visibility that a single edit can change, which is why both Shown and FieldStored call
// it. The labels have no row of their own and must follow the ShownWhen rules of their fields from
// here.
void TDLite_IP_Page::ShowRules(const TIP& rec)
{
    TDLite* unit = Unit();
    if (!unit)
        return;
    Named("labMulticastRx")->setVisible(rec.MulticastReceive);
    Named("pnlLockedUnicast")->setVisible(unit->LockedUnicastShown(rec));
    Named("lblRemoteRxHardwareType")->setVisible(TDLite::RemoteRxHardwareShown(rec));
    // Multicast sends one stream: the additional routes go (the panel that
    // holds them follows the unit's features and the IP mode).
    const bool additional = !rec.MulticastTransmit;
    for (const char* name : { "lblAddtionalTxRoutes", "lblAdditionalTxRoutesIPAddr", "lblAdditionalTxRoutesAudioOnly" })
        Named(name)->setVisible(additional);
    for (int route = 2; route <= 8; ++route)
        Named(QByteArray("panTxR" + QByteArray::number(route)).constData())->setVisible(additional);
}

void TDLite_IP_Page::FieldStored(QWidget* control, const TIP& rec)
{
    if (control == m_master) {
        // Both boxes are written from rec, so clicking one flips its partner and the pair stays
        // opposite.
        UnderLoading([&] {
            m_master->setChecked(rec.MasterClock);
            m_slave->setChecked(!rec.MasterClock);
        });
    } else if (control == Named("ckxMultiCastRx")) {
        // Multicast reception detects no hardware.
        UnderLoading([&] { static_cast<QCheckBox*>(Named("ckxAutoDetectHardware"))->setChecked(rec.AutoDetectHardware); });
    } else if (control == m_port && PortStored) {
        // PortStored is an optional callback, tested above; it receives the port number now in the
        // record.
        PortStored(rec.IPPort);
    }
    // Runs whichever field was stored, since the rules depend on several fields of the record.
    ShowRules(rec);
}

bool TDLite_IP_Page::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString typed = key->text();
        // These keys pass even when they carry text, as Backspace and Tab do. Keys without text,
        // such as Shift, pass as well; the others are judged by their first character.
        const bool editing = key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete
            || key->key() == Qt::Key_Left || key->key() == Qt::Key_Right || key->key() == Qt::Key_Tab;
        if (!editing && !typed.isEmpty() && !DLiteEdit::TypedCharacterAllowed(typed.at(0))) {
            QApplication::beep();
            // Answering true swallows the key, so the line edit does not see it and its text stays
            // unchanged.
            return true;
        }
    }
    return TDLite_Record_Page::eventFilter(watched, event);
}

void TDLite_IP_Page::IPModeChanged()
{
    TDLite* unit = Unit();
    if (!unit)
        return;
    int mode = 0, legacy = 0;
    // A text that IPModeOfText does not accept ends the rule here, before a control or the record
    // is touched.
    if (!DLiteEdit::IPModeOfText(m_modes->currentText(), mode, legacy))
        return;
    const bool sip = mode == 1;
    // The two kinds of route share one page: the receive options, multicast, route 1's enable box
    // and the remote hardware give way to the SIP user list and status indicator. This part runs
    // during a fill too, since the page must match the mode in the record.
    for (const char* name : { "pnlReceiveOptionsMain", "ckxMulticastTx", "ckxTransmitEnableR1",
             "lblRemoteTxHardwareType", "cbxRemoteTxHardwareType" })
        Named(name)->setVisible(!sip);
    m_sipUsers->setVisible(sip);
    SipStatus->setVisible(sip);
    Named("pnlMultipleUnicasting")->setVisible(!sip && unit->SupportsMultipleUnicast());
    auto* receive = static_cast<QCheckBox*>(Named("Enable_Receiver_CheckBox"));
    // The caption goes in before the width is set, because sizeHint measures the text in place. A
    // hint of 140 gives 140; a hint of 100 gives 125 for SIP and 113 otherwise.
    receive->setText(sip ? QStringLiteral("SIP Route Enabled") : QStringLiteral("Enable Receive"));
    // Never narrower than its caption in the font in use.
    receive->setFixedWidth(std::max(sip ? 125 : 113, receive->sizeHint().width()));
    if (sip) {
        static_cast<QCheckBox*>(Named("ckxMulticastTx"))->setChecked(false);
        // Auto is chosen only when the user switches to SIP; during a fill it would replace the
        // latency being shown. The entry must already be in the list, and setEditText sends
        // editTextChanged, which leads to the latency handler in BindRows.
        if (!Loading() && m_latency->findText(QStringLiteral("Auto")) >= 0)
            m_latency->setEditText(QStringLiteral("Auto"));
    }
    // A fill only has to show the mode. What follows resets the routes and writes the record, so
    // it is kept for a change by the user.
    if (Loading())
        return;
    // Copied into plain flags before the boxes are cleared, so that a change to the record on the
    // way cannot alter what is compared.
    const TIP* before = unit->IPConfiguration();
    const bool receiveWas = before && before->ReceiveEnabled;
    const bool transmitWas = before && before->Routes[0].Enabled;
    auto* transmit = static_cast<QCheckBox*>(Named("ckxTransmitEnableR1"));
    receive->setChecked(false);
    receive->setEnabled(receive->isChecked() == receiveWas && transmit->isChecked() == transmitWas);
    transmit->setChecked(false);
    transmit->setEnabled(receive->isChecked() == receiveWas && transmit->isChecked() == transmitWas);
    // The mode is written last, with both fields in one edit. The setter of ckxMulticastTx puts
    // IPMode to 0, so a value stored before that box is cleared could be lost.
    Edit([&](TIP& r) {
        r.IPMode = mode;
        r.LegacyMode = legacy;
    });
}
