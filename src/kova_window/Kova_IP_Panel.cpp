#include "kova_window/Kova_IP_Panel.h"

#include "kova_window/Kova_Card_Page_Support.h"
#include "kova_window/Kova_IP_Bridge_Page.h"
#include "kova_window/Kova_IP_Columns_Form.h"
#include "kova_window/Kova_IP_Panel_Support.h"
#include "kova_window/Kova_Window.h"
#include "platform/Registry.h"
#include "platform/Tick_Source.h"
#include "settings/KCS_Global.h"
#include "ui/widgets/IPAddressEdit.h"
#include "ui/widgets/ListViewEx.h"
#include "ui/widgets/Scope_Widget.h"
#include "ui/widgets/Status_Indicators.h"
#include "util/Console.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <stdexcept>
#include <utility>

using namespace KovaIP;

using KovaPages::IndicationOf;
using namespace KovaIPPanelSupport;

namespace {

// A lamp with its caption in a grid row.
TStatusIndicator* Lamp(QGridLayout* grid, QWidget* parent, const char* name, const QString& caption)
{
    auto* lamp = Named(new TStatusIndicator(parent), name);
    const int row = grid->rowCount();
    grid->addWidget(new QLabel(caption, parent), row, 0);
    grid->addWidget(lamp, row, 1);
    return lamp;
}

// Shows or hides a lamp made by Lamp() together with its caption.
void SetLampRowVisible(TStatusIndicator* lamp, bool visible)
{
    lamp->setVisible(visible);
    auto* grid = qobject_cast<QGridLayout*>(lamp->parentWidget()->layout());
    const int at = grid ? grid->indexOf(lamp) : -1;
    if (at < 0)
        return;
    int row = 0, column = 0, rows = 0, columns = 0;
    grid->getItemPosition(at, &row, &column, &rows, &columns);
    if (QLayoutItem* caption = grid->itemAtPosition(row, 0); caption && caption->widget())
        caption->widget()->setVisible(visible);
}

const char* const PortGroupNames[2] = {"GroupBox25", "gb2ndPortSettings"};
const char* const AddressEditNames[2][5] = {
    {"IPTransport_IP_Address", "IPTransport_SubMask_Address", "IPTransport_GateWay_Address",
        "IPTransport_DNS_Address", "IPTransport_DNS2_Address"},
    {"IPTransport_IP_Eth1_Address", "IPTransport_SubMask_Eth1_Address", "IPTransport_GateWay_Eth1_Address",
        "IPTransport_DNS_Eth1_Address", "IPTransport_DNS2_Eth1_Address"}};
const char* const DnsLabelNames[2][2] = {{"lblPreferredDnsPort0", "lblAlternateDnsPort0"},
    {"lblPreferredDnsPort1", "lblAlternateDnsPort1"}};

QByteArray& AddressField(TKova_IP_Port& p, int field)
{
    switch (field) {
    case 0: return p.Address;
    case 1: return p.SubnetMask;
    case 2: return p.Gateway;
    case 3: return p.Extra1;
    default: return p.Extra2;
    }
}

TKeepAlive& KeepAliveOf(TKova_IP_Configuration& c, int which) { return which == 0 ? c.KeepAlive1 : c.KeepAlive2; }


} // namespace

// ---- Construction ----------------------------------------------------------------------------

TKovaIPPanel::TKovaIPPanel(TKova_Form& form) : QObject(&form), m_form(form), m_unit(form.Unit())
{
    setObjectName(QStringLiteral("KovaIPPanel"));
    m_panel = form.Panel(TKova_Status_Panel::IPTransport);
    IP_PageControl = form.PageControl(TKova_Status_Panel::IPTransport);
    IP_Status_TabSheet = form.StatusPage(TKova_Status_Panel::IPTransport);
    IP_PageControl->setUsesScrollButtons(false);
    BuildStatusPage();
    BuildNetworkPage();
    BuildOperationalPage();
    BuildStreamTablePage();
    BuildSipPage();
    BuildSapPage();
    BuildPerformancePages();
    BuildStreamStatisticsPage();
    BuildAutoConfigurationPage();
    PlacePages();

    struct TTimerRow {
        QTimer* Timer;
        int Interval;
        void (TKovaIPPanel::*Handler)();
    };
    const TTimerRow timers[] = {
        {&IP_Quick_Stats_Timer, 1000, &TKovaIPPanel::IP_Quick_Stats_TimerTimer},
        {&IP_Stats_Timer, 1000, &TKovaIPPanel::IP_Stats_TimerTimer},
        {&tmrIPRouteAlarms, 200, &TKovaIPPanel::tmrIPRouteAlarmsTimer},
        {&tmrSapSessions, 3000, &TKovaIPPanel::tmrSapSessionsTimer},
        {&tmrSipStats, 1000, &TKovaIPPanel::tmrSipStatsTimer},
        {&tmrPingDelay, 5000, &TKovaIPPanel::tmrPingDelayTimer},
        {&tmrUpdateIPSheet, int(TDelayed_Refill::DelayMs), &TKovaIPPanel::tmrUpdateIPSheetTimer},
        {&IP_Modification_Prevention_Timer, 7500, &TKovaIPPanel::IP_Modification_Prevention_TimerTimer},
    };
    for (const TTimerRow& row : timers) {
        row.Timer->setInterval(row.Interval);
        connect(row.Timer, &QTimer::timeout, this, row.Handler);
    }
    connect(IP_PageControl, &QTabWidget::currentChanged, this, &TKovaIPPanel::PageChanged);
    m_currentPage = IP_PageControl->currentWidget();
    // Leaving the panel or closing the window stops every timer of the
    // panel, so none fires into a closed window.
    m_panel->installEventFilter(this);
    m_form.installEventFilter(this);
}

TKovaIPPanel::~TKovaIPPanel()
{
    StopTimers();
    ReleaseSipChecks();
}

bool TKovaIPPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &m_form && event->type() == QEvent::Show)
        ResetStreamTableState();
    if ((watched == m_panel && event->type() == QEvent::Hide) || (watched == &m_form && event->type() == QEvent::Close)
        || (watched == &m_form && event->type() == QEvent::Hide)) {
        StopTimers();
        if (watched == m_panel) {
            m_routeColumns.reset();
            m_statsColumns.reset();
        }
    }
    return QObject::eventFilter(watched, event);
}

void TKovaIPPanel::StopTimers()
{
    for (QTimer* t : {&IP_Quick_Stats_Timer, &IP_Stats_Timer, &tmrIPRouteAlarms, &tmrSapSessions, &tmrSipStats,
             &tmrUpdateIPSheet})
        t->stop();
    m_refill.Cancel();
    for (const QPointer<TScope_Widget>& scope : m_scopes)
        if (scope)
            scope->SetActive(false);
}

bool TKovaIPPanel::AnyTimerRunning() const
{
    for (const QTimer* t : {&IP_Quick_Stats_Timer, &IP_Stats_Timer, &tmrIPRouteAlarms, &tmrSapSessions,
             &tmrSipStats, &tmrUpdateIPSheet})
        if (t->isActive())
            return true;
    for (const QPointer<TScope_Widget>& scope : m_scopes)
        if (scope && scope->Active())
            return true;
    return false;
}

void TKovaIPPanel::BuildStatusPage()
{
    // The three columns scroll when the panel is too short for them, rather
    // than squeezing their rows onto one another.
    delete IP_Status_TabSheet->layout();
    auto* outer = new QVBoxLayout(IP_Status_TabSheet);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(IP_Status_TabSheet);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto* page = new QWidget;
    scroll->setWidget(page);
    auto* columns = new QHBoxLayout(page);
    columns->setContentsMargins(4, 4, 4, 4);
    auto* c1 = new QVBoxLayout;
    auto* c2 = new QVBoxLayout;
    auto* c3 = new QVBoxLayout;
    columns->addLayout(c1);
    columns->addLayout(c2);
    columns->addLayout(c3);

    auto* alarms = Group(page, "GroupBox21", QStringLiteral("Alarm Status"));
    auto* ag = new QGridLayout(alarms);
    ag->setVerticalSpacing(0);
    Alarm_PrimaryBackup = Lamp(ag, alarms, "Alarm_PrimaryBackup", QStringLiteral("(M/C Backup) Primary OK :"));
    Alarm_SecondaryBackup
        = Lamp(ag, alarms, "Alarm_SecondaryBackup", QStringLiteral("(M/C Backup) Secondary Active :"));
    Alarm_Audio_Misconfigure = Lamp(ag, alarms, "Alarm_Audio_Misconfigure", QStringLiteral("Audio Misconfiguration :"));
    auto panel = [&](const char* name) {
        auto* p = Named(new QWidget(alarms), name);
        auto* g = new QGridLayout(p);
        g->setContentsMargins(0, 0, 0, 0);
        g->setVerticalSpacing(0);
        ag->addWidget(p, ag->rowCount(), 0, 1, 2);
        return std::make_pair(p, g);
    };
    auto [loss, lossGrid] = panel("pnlLossOfConnectionAlarms");
    Alarm_LOPHY = Lamp(lossGrid, loss, "Alarm_LOPHY", QStringLiteral("Loss of Physical Connection :"));
    Alarm_IP_LORC = Lamp(lossGrid, loss, "Alarm_IP_LORC", QStringLiteral("Loss of Routed Connection :"));
    loss->hide();
    auto [jitter, jitterGrid] = panel("pnlJitterToleranceAlm");
    Alarm_IP_JET = Lamp(jitterGrid, jitter, "Alarm_IP_JET", QStringLiteral("Jitter Exceeding Tolerance :"));
    auto [lse, lseGrid] = panel("pnlLargeSeqError");
    Alarm_LSE = Lamp(lseGrid, lse, "Alarm_LSE", QStringLiteral("Large Sequence Error :"));
    auto [routes, routeGrid] = panel("pnlRouteAlarms");
    Alarm_IP_PacketDrop = Lamp(routeGrid, routes, "Alarm_IP_PacketDrop", QStringLiteral("Packet Drop :"));
    Alarm_IP_RxInactive = Lamp(routeGrid, routes, "Alarm_IP_RxInactive", QStringLiteral("Receive Inactive :"));
    Alarm_IP_TxInactive = Lamp(routeGrid, routes, "Alarm_IP_TxInactive", QStringLiteral("Transmit Inactive :"));
    c1->addWidget(alarms);
    c1->addStretch();

    auto* board = Group(page, "GroupBox23", QStringLiteral("Board Status"));
    auto* bl = new QVBoxLayout(board);
    NAMED(QLabel, IPTransport_Card_Firmware_Version_Label, board);
    NAMED(QLabel, IPTransport_Xil_Version_Label, board);
    bl->addWidget(IPTransport_Card_Firmware_Version_Label);
    bl->addWidget(IPTransport_Xil_Version_Label);
    c2->addWidget(board);

    grpIPDualBus = Group(page, "grpIPDualBus", QStringLiteral("Bus Status"));
    auto* dl = new QHBoxLayout(grpIPDualBus);
    NAMED(QCheckBox, chkIP_Bus_A, QStringLiteral("On Bus A"), grpIPDualBus);
    NAMED(QCheckBox, chkIP_Bus_B, QStringLiteral("On Bus B"), grpIPDualBus);
    dl->addWidget(chkIP_Bus_A);
    dl->addWidget(chkIP_Bus_B);
    grpIPBus = Group(page, "grpIPBus", QStringLiteral("Bus Status"));
    auto* sl = new QVBoxLayout(grpIPBus);
    sl->setSpacing(0);
    NAMED(QRadioButton, IP_OFF_Bus_RadioButton, QStringLiteral("Card is OFF bus"), grpIPBus);
    NAMED(QRadioButton, IP_ON_Bus_RadioButton, QStringLiteral("Card is ON bus A"), grpIPBus);
    NAMED(QRadioButton, rbIPTrans_OnBus_B, QStringLiteral("Card is ON bus B"), grpIPBus);
    for (QRadioButton* r : {IP_OFF_Bus_RadioButton, IP_ON_Bus_RadioButton, rbIPTrans_OnBus_B})
        sl->addWidget(r);
    c2->addWidget(grpIPDualBus);
    c2->addWidget(grpIPBus);
    connect(chkIP_Bus_A, &QCheckBox::stateChanged, this, &TKovaIPPanel::IP_Bus_Change);
    connect(chkIP_Bus_B, &QCheckBox::stateChanged, this, &TKovaIPPanel::IP_Bus_Change);
    connect(IP_ON_Bus_RadioButton, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            IP_ON_Bus_RadioButtonClick();
    });
    connect(rbIPTrans_OnBus_B, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            rbIPTrans_OnBus_BClick();
    });
    connect(IP_OFF_Bus_RadioButton, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            IP_OFF_Bus_RadioButtonClick();
    });

    auto* reboot = Group(page, "GroupBox43", QStringLiteral("&Reboot"));
    auto* rl = new QVBoxLayout(reboot);
    NAMED(QPushButton, BitBtn3, QStringLiteral("&Force Reboot"), reboot);
    rl->addWidget(BitBtn3);
    c2->addWidget(reboot);
    c2->addStretch();
    connect(BitBtn3, &QPushButton::clicked, this, &TKovaIPPanel::BitBtn3Click);

    gbxExternalClockAlarms = Group(page, "gbxExternalClockAlarms", QStringLiteral("Clocking Alarm Status"));
    auto* cg = new QGridLayout(gbxExternalClockAlarms);
    cg->setVerticalSpacing(0);
    Alarm_PLL_Lock = Lamp(cg, gbxExternalClockAlarms, "Alarm_PLL_Lock", QStringLiteral("External Clock Sync :"));
    Alarm_FallBack
        = Lamp(cg, gbxExternalClockAlarms, "Alarm_FallBack", QStringLiteral("Internal Fallback Clock Active :"));
    NetworkSlaveSyncAlarm
        = Lamp(cg, gbxExternalClockAlarms, "NetworkSlaveSyncAlarm", QStringLiteral("Loss Of Reference Stream :"));
    NetworkSlaveBackupSyncAlarm = Lamp(cg, gbxExternalClockAlarms, "NetworkSlaveBackupSyncAlarm",
        QStringLiteral("Loss Of Backup Reference Stream :"));
    c3->addWidget(gbxExternalClockAlarms);
    auto* reseq = Group(page, "gbxResequencerWarning", QStringLiteral("Resequencer"));
    auto* qg = new QGridLayout(reseq);
    ResequencerDisabledAlarm = Lamp(qg, reseq, "ResequencerDisabledAlarm", QStringLiteral("Resequencer Enabled:"));
    c3->addWidget(reseq);
    auto ethGroup = [&](const char* group, const QString& caption, const char* lamp, const char* label,
                        TStatusIndicator*& lampOut, QLabel*& labelOut) {
        auto* g = Group(page, group, caption);
        auto* gl = new QGridLayout(g);
        lampOut = Lamp(gl, g, lamp, QStringLiteral("Line Active :"));
        lampOut->SetStatus(siGray);
        labelOut = Named(new QLabel(QStringLiteral("Link Not Initialized"), g), label);
        // The link text sits beside the lamp.
        int row = 0, column = 0, rows = 0, columns = 0;
        gl->getItemPosition(gl->indexOf(lampOut), &row, &column, &rows, &columns);
        gl->addWidget(labelOut, row, 2);
        gl->setColumnStretch(2, 1);
        c3->addWidget(g);
    };
    ethGroup("gbxEth0Status", QStringLiteral("Ethernet Port 0 Status"), "Eth0Status", "lblEth0PortSpeed", Eth0Status,
        lblEth0PortSpeed);
    ethGroup("gbxEth1Status", QStringLiteral("Ethernet Port 1 Status"), "Eth1Status", "lblEth1PortSpeed", Eth1Status,
        lblEth1PortSpeed);
    auto* braidcast = Named(new QLabel(QStringLiteral("Braidcast"), page), "imgBraidcast");
    c2->insertWidget(c2->count() - 1, braidcast);
    c3->addStretch();
}

void TKovaIPPanel::BuildNetworkPage()
{
    TabSheet8 = Named(new QWidget, "TabSheet8");
    auto* row = new QHBoxLayout(TabSheet8);
    row->setContentsMargins(4, 4, 4, 4);
    static const char* const captions[5] = {"IP Address : ", "SubMask : ", "GateWay : ", "Preferred DNS:",
        "Alternate DNS:"};
    for (int port = 0; port < 2; ++port) {
        auto* g = Group(TabSheet8, PortGroupNames[port],
            port == 0 ? QStringLiteral("Network Settings Port 0") : QStringLiteral("Network Settings Port 1"));
        auto* form = new QFormLayout(g);
        form->setVerticalSpacing(1);
        for (int f = 0; f < 5; ++f) {
            auto* edit = Named(new QLineEdit(g), AddressEditNames[port][f]);
            edit->setMaxLength(255);
            AddressEdits[size_t(port)][size_t(f)] = edit;
            QLabel* label = new QLabel(QLatin1String(captions[f]), g);
            if (f >= 3)
                label->setObjectName(QLatin1String(DnsLabelNames[port][f - 3]));
            form->addRow(label, edit);
            connect(edit, &QLineEdit::textChanged, this, [this, port, f](const QString& text) {
                Edit([&](TKova_IP_Configuration& c) { AddressField(c.Ports[size_t(port)], f) = Bytes(text).left(255); });
            });
        }
        auto* macCaption = new QLabel(QStringLiteral("Mac Address:"), g);
        macCaption->setObjectName(port == 0 ? QStringLiteral("IP_Card_Port0_Mac_Address_label")
                                            : QStringLiteral("IP_Card_Port1_Mac_Address_label"));
        MacLabels[size_t(port)] = Named(new QLabel(QStringLiteral("Information not available"), g),
            port == 0 ? "lbl_IP_Card_Eth0_MAC" : "lbl_IP_Card_Eth1_MAC");
        form->addRow(macCaption, MacLabels[size_t(port)]);
        row->addWidget(g);
    }
    auto* right = new QVBoxLayout;
    auto* speed = Group(TabSheet8, "gbxPortSpeed", QStringLiteral("Port Speed Selection"));
    auto* sf = new QFormLayout(speed);
    for (int port = 0; port < 2; ++port) {
        auto* list = Named(new QComboBox(speed), port == 0 ? "cmbPortSpeed0" : "cmbPortSpeed1");
        for (const QByteArray& item : PortSpeedItems())
            list->addItem(Text(item));
        PortSpeedLists[size_t(port)] = list;
        connect(list, &QComboBox::activated, this, [this, port](int index) { PortSpeedChange(port, index); });
        if (port == 0) {
            sf->addRow(QStringLiteral("Port Speed:"), list);
        } else {
            // Filled and stored like port 0's, never shown.
            list->hide();
        }
    }
    right->addWidget(speed);
    auto* pings = new QHBoxLayout;
    for (int port = 0; port < 2; ++port) {
        auto* g = Group(TabSheet8, port == 0 ? "gbxPingPort0" : "gbxPingPort1",
            port == 0 ? QStringLiteral("Ping From Port 0") : QStringLiteral("Ping From Port 1"));
        auto* f = new QFormLayout(g);
        f->setVerticalSpacing(1);
        auto* size = Named(new QComboBox(g), port == 0 ? "cmbPingPacketSize0" : "cmbPingPacketSize1");
        size->setEditable(true);
        size->addItems({QStringLiteral("32"), QStringLiteral("64"), QStringLiteral("128"), QStringLiteral("256")});
        size->setCurrentText(QStringLiteral("32"));
        auto* address = Named(new TIPAddressEdit(g), port == 0 ? "edtPingIPAddress0" : "edtPingIPAddress1");
        auto* button = Named(new QPushButton(QStringLiteral("Ping"), g), port == 0 ? "btnPingPort0" : "btnPingPort1");
        f->addRow(QStringLiteral("Packet Size:"), size);
        f->addRow(QStringLiteral("IP Address:"), address);
        f->addRow(button);
        PingPacketSizes[size_t(port)] = size;
        PingAddresses[size_t(port)] = address;
        PingButtons[size_t(port)] = button;
        connect(button, &QPushButton::clicked, this, [this, port] { btnPingPortClick(port); });
        pings->addWidget(g);
    }
    right->addLayout(pings);
    auto* results = Group(TabSheet8, "gbxPingResults", QStringLiteral("Ping Statistics"));
    auto* rl = new QVBoxLayout(results);
    NAMED(QPlainTextEdit, edtPingResults, results);
    edtPingResults->setReadOnly(true);
    rl->addWidget(edtPingResults);
    right->addWidget(results);
    row->addLayout(right);
}

void TKovaIPPanel::BuildOperationalPage()
{
    TabSheet5 = Named(new QWidget, "TabSheet5");
    auto* row = new QHBoxLayout(TabSheet5);
    row->setContentsMargins(4, 4, 4, 4);

    auto* sync = Group(TabSheet5, "GroupBox24", QStringLiteral("Synchronisation"));
    auto* sv = new QVBoxLayout(sync);
    sv->setSpacing(2);
    auto* sourceRow = new QHBoxLayout;
    sourceRow->addWidget(new QLabel(QStringLiteral("Clock Source:"), sync));
    NAMED(QComboBox, cmbIPClockSource, sync);
    sourceRow->addWidget(cmbIPClockSource);
    NAMED(QPushButton, btnReLockIPClock, QStringLiteral("Re-Lock"), sync);
    sourceRow->addWidget(btnReLockIPClock);
    sv->addLayout(sourceRow);
    gbxClockSourceControl = Group(sync, "gbxClockSourceControl", QStringLiteral("Control"));
    auto* cl = new QHBoxLayout(gbxClockSourceControl);
    NAMED(QRadioButton, radADCControl, QStringLiteral("ADC"), gbxClockSourceControl);
    NAMED(QRadioButton, radPLLControl, QStringLiteral("PLL"), gbxClockSourceControl);
    cl->addWidget(radADCControl);
    cl->addWidget(radPLLControl);
    gbxClockSourceControl->hide();
    sv->addWidget(gbxClockSourceControl);
    auto* relock = Named(new QWidget(sync), "pnlAutoRelockClock");
    auto* rl = new QHBoxLayout(relock);
    rl->setContentsMargins(0, 0, 0, 0);
    NAMED(QCheckBox, chkAutoRelockClock, QStringLiteral("Auto re-lock to ext. source after"), relock);
    NAMED(QSpinBox, edtAutoRelockClockDelay, relock);
    edtAutoRelockClockDelay->setRange(0, 9);
    NAMED(QLabel, lblAutoRelockClockSeconds, QStringLiteral("sec. of clock stability"), relock);
    rl->addWidget(chkAutoRelockClock);
    rl->addWidget(edtAutoRelockClockDelay);
    rl->addWidget(lblAutoRelockClockSeconds);
    sv->addWidget(relock);

    NAMED(QGroupBox, gbxVCXOClockOptions, QStringLiteral("VCXO"), sync);
    auto* vl = new QVBoxLayout(gbxVCXOClockOptions);
    vl->setSpacing(1);
    NAMED(QRadioButton, IPTransport_Master_VCXO_RadioButton, QStringLiteral("&Network Master"), gbxVCXOClockOptions);
    NAMED(QRadioButton, IPTransport_Slave_VCXO_RadioButton, QStringLiteral("&Network Slave"), gbxVCXOClockOptions);
    auto* note = new QLabel(QStringLiteral("(only one master must exist)"), gbxVCXOClockOptions);
    note->setStyleSheet(QStringLiteral("color: maroon; font-style: italic"));
    vl->addWidget(IPTransport_Master_VCXO_RadioButton);
    vl->addWidget(IPTransport_Slave_VCXO_RadioButton);
    vl->addWidget(note);
    auto* slave = Group(gbxVCXOClockOptions, "gbxNetworkSlave", QString());
    auto* nf = new QFormLayout(slave);
    nf->setVerticalSpacing(1);
    NAMED(QComboBox, cmbSyncStream1, slave);
    NAMED(QComboBox, cmbSyncStream2, slave);
    NAMED(QSpinBox, edtVcxoFailTime, slave);
    NAMED(QSpinBox, edtVcxoRestoreTime, slave);
    edtVcxoFailTime->setRange(0, 9);
    edtVcxoRestoreTime->setRange(0, 9);
    edtVcxoFailTime->setSuffix(QStringLiteral(" seconds"));
    edtVcxoRestoreTime->setSuffix(QStringLiteral(" seconds"));
    nf->addRow(QStringLiteral("Synchronized on stream assigned"), cmbSyncStream1);
    nf->addRow(QStringLiteral("Backup: Sync on stream assigned"), cmbSyncStream2);
    nf->addRow(QStringLiteral("Fail Time"), edtVcxoFailTime);
    nf->addRow(QStringLiteral("Restore Time"), edtVcxoRestoreTime);
    vl->addWidget(slave);
    sv->addWidget(gbxVCXOClockOptions);
    sv->addStretch();
    row->addWidget(sync);

    connect(cmbIPClockSource, &QComboBox::activated, this, &TKovaIPPanel::cmbIPClockSourceChange);
    connect(radADCControl, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            Edit([](TKova_IP_Configuration& c) { ClockControlPLL(c) = false; });
    });
    connect(radPLLControl, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            Edit([](TKova_IP_Configuration& c) { ClockControlPLL(c) = true; });
    });
    connect(chkAutoRelockClock, &QCheckBox::stateChanged, this, [this] {
        if (!Loading())
            Edit([this](TKova_IP_Configuration& c) { AutoRelockClock(c) = chkAutoRelockClock->isChecked(); });
    });
    auto spinStore = [this](QSpinBox* spin, uint8_t& (*field)(TKova_IP_Configuration&)) {
        connect(spin, &QSpinBox::valueChanged, this, [this, field](int v) {
            if (!Loading())
                Edit([&](TKova_IP_Configuration& c) { field(c) = uint8_t(v); });
        });
    };
    spinStore(edtAutoRelockClockDelay, &AutoRelockClockDelay);
    spinStore(edtVcxoFailTime, &VcxoFailTime);
    spinStore(edtVcxoRestoreTime, &VcxoRestoreTime);
    connect(btnReLockIPClock, &QPushButton::clicked, this, &TKovaIPPanel::btnReLockIPClockClick);
    connect(IPTransport_Master_VCXO_RadioButton, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            IPTransport_Master_VCXO_RadioButtonClick();
    });
    connect(IPTransport_Slave_VCXO_RadioButton, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            IPTransport_Slave_VCXO_RadioButtonClick();
    });
    connect(cmbSyncStream1, &QComboBox::activated, this, &TKovaIPPanel::cmbSyncStream1Change);
    connect(cmbSyncStream2, &QComboBox::activated, this, &TKovaIPPanel::cmbSyncStream2Change);

    // Dual-port multicast back-up.
    auto* backup = Group(TabSheet5, "gbDualPortBackup", QStringLiteral("Dual-port multicast back-up"));
    auto* bv = new QVBoxLayout(backup);
    bv->setSpacing(1);
    NAMED(QCheckBox, cbxEnableDualPortBackUp, QStringLiteral("Enable dual-port multicast back-up"), backup);
    bv->addWidget(cbxEnableDualPortBackUp);
    auto* modes = new QHBoxLayout;
    auto* manual = Group(backup, "gbxManualRestore", QString());
    auto* ml = new QVBoxLayout(manual);
    NAMED(QRadioButton, rbManualRestore, QStringLiteral("Manual restore"), manual);
    NAMED(QPushButton, btnRestorePrimaryNow, QStringLiteral("&Restore to primary (if stable)"), manual);
    ml->addWidget(rbManualRestore);
    ml->addWidget(btnRestorePrimaryNow);
    auto* automatic = Group(backup, "gbxAutoRestore", QString());
    auto* al = new QVBoxLayout(automatic);
    NAMED(QRadioButton, rbAutoRestore, QStringLiteral("Automatic restore"), automatic);
    NAMED(QSpinBox, seAutoRestoreStableTime, automatic);
    seAutoRestoreStableTime->setRange(1, 255);
    NAMED(QLabel, Label6, QStringLiteral("Require stability for                seconds before restore"), automatic);
    al->addWidget(rbAutoRestore);
    auto* stable = new QHBoxLayout;
    stable->addWidget(Label6);
    stable->addWidget(seAutoRestoreStableTime);
    al->addLayout(stable);
    modes->addWidget(manual);
    modes->addWidget(automatic);
    bv->addLayout(modes);
    for (int which = 0; which < 2; ++which) {
        QGroupBox*& g = which == 0 ? gbxPrimaryConfiguration : gbxSecondaryConfiguration;
        g = Group(backup, which == 0 ? "gbxPrimaryConfiguration" : "gbxSecondaryConfiguration",
            which == 0 ? QStringLiteral("Primary (Port 0) multi-cast configuration")
                       : QStringLiteral("Secondary (Port 1) multi-cast configuration"));
        auto* f = new QFormLayout(g);
        f->setVerticalSpacing(1);
        const char* prefix = which == 0 ? "Primary" : "Secondary";
        auto name = [prefix](const char* kind, const char* field) {
            return QByteArray(kind) + prefix + field;
        };
        TKeepAliveControls& k = KeepAlive[size_t(which)];
        k.Address = new QLineEdit(g);
        k.Address->setObjectName(QString::fromLatin1(name("e", "MulticastAddress")));
        k.Port = new QLineEdit(g);
        k.Port->setObjectName(QString::fromLatin1(name("e", "MulticastPort")));
        k.Delay = new QSpinBox(g);
        k.Delay->setObjectName(QString::fromLatin1(name("se", "DelayBetweenPackets")));
        k.Delay->setRange(100, 1000);
        k.DropLimit = new QLineEdit(g);
        k.DropLimit->setObjectName(QString::fromLatin1(name("e", "DropLimit")));
        k.PacketSize = new QComboBox(g);
        k.PacketSize->setObjectName(QString::fromLatin1(name("cbx", "PacketSize")));
        k.PacketSize->setEditable(true);
        for (const QByteArray& s : KeepAlivePacketSizes())
            k.PacketSize->addItem(Text(s));
        k.TTL = new QSpinBox(g);
        k.TTL->setObjectName(QString::fromLatin1(name("se", "TTL")));
        k.TTL->setRange(1, 255);
        k.TTL->setValue(127);
        f->addRow(QStringLiteral("Multicast Address :"), k.Address);
        f->addRow(QStringLiteral("Port :"), k.Port);
        f->addRow(QStringLiteral("Delay between packets :"), k.Delay);
        f->addRow(QStringLiteral("Drop Packet Limit :"), k.DropLimit);
        f->addRow(QStringLiteral("Packet Size :"), k.PacketSize);
        f->addRow(QStringLiteral("TTL :"), k.TTL);
        if (which == 1) {
            // The secondary's pacing is kept but never shown.
            for (QWidget* w : {static_cast<QWidget*>(k.Delay), static_cast<QWidget*>(k.DropLimit),
                     static_cast<QWidget*>(k.PacketSize), static_cast<QWidget*>(k.TTL)}) {
                w->hide();
                if (QWidget* label = f->labelForField(w))
                    label->hide();
            }
        }
        bv->addWidget(g);
        connect(k.Address, &QLineEdit::textChanged, this, [this, which](const QString& text) {
            if (!Loading())
                Edit([&](TKova_IP_Configuration& c) { KeepAliveOf(c, which).Address = Bytes(text).left(255); });
        });
        connect(k.Port, &QLineEdit::textChanged, this, [this, which] { KeepAlivePortChange(which); });
        connect(k.DropLimit, &QLineEdit::textChanged, this, [this, which] { KeepAliveDropLimitChange(which); });
        connect(k.PacketSize, &QComboBox::editTextChanged, this, [this, which] { KeepAlivePacketSizeChange(which); });
        connect(k.Delay, &QSpinBox::valueChanged, this, [this, which](int v) {
            if (!Loading())
                Edit([&](TKova_IP_Configuration& c) { KeepAliveOf(c, which).Delay = uint16_t(v); });
        });
        connect(k.TTL, &QSpinBox::valueChanged, this, [this, which](int v) {
            if (!Loading())
                Edit([&](TKova_IP_Configuration& c) { KeepAliveOf(c, which).TTL = uint8_t(v); });
        });
    }
    gbxSecondaryConfiguration->setVisible(true);
    bv->addStretch();
    row->addWidget(backup);
    connect(cbxEnableDualPortBackUp, &QCheckBox::stateChanged, this, &TKovaIPPanel::cbxEnableDualPortBackUpClick);
    connect(rbAutoRestore, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            rbAutoRestoreClick();
    });
    connect(rbManualRestore, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            rbManualRestoreClick();
    });
    connect(seAutoRestoreStableTime, &QSpinBox::valueChanged, this, [this](int v) {
        if (!Loading())
            Edit([&](TKova_IP_Configuration& c) { c.RestoreStableTime = uint32_t(v); });
    });
    connect(btnRestorePrimaryNow, &QPushButton::clicked, this, &TKovaIPPanel::btnRestorePrimaryNowClick);
}

void TKovaIPPanel::BuildPerformancePages()
{
    IP_Performance_Monitoring_TabSheet = Named(new QWidget, "IP_Performance_Monitoring_TabSheet");
    auto* row = new QHBoxLayout(IP_Performance_Monitoring_TabSheet);
    row->setContentsMargins(4, 4, 4, 4);
    auto scope = [](QWidget* parent, const char* name) {
        auto* s = Named(new TScope_Widget(parent), name);
        s->SetUpdateInterval(75);
        s->SetTimeSteps(243);
        s->SetRange(0, 88);
        s->SetGrid(5, 5, QColor(0, 0x4F, 0));
        s->SetBackground(Qt::green);
        return s;
    };
    auto* sync = Group(IP_Performance_Monitoring_TabSheet, "gbxNetworkSync", QStringLiteral("Synchronization"));
    auto* sf = new QFormLayout(sync);
    NAMED(QLabel, lblClockSourceDetail, sync);
    sf->addRow(Named(new QLabel(QStringLiteral("Clock Source:"), sync), "lblClockSource"), lblClockSourceDetail);
    NAMED(QLabel, lblNetworkSyncSummary, sync);
    NAMED(QLabel, lblRefStreamStatus, sync);
    NAMED(QLabel, lblBackupStreamStatus, sync);
    for (QLabel* l : {lblNetworkSyncSummary, lblRefStreamStatus, lblBackupStreamStatus}) {
        l->setWordWrap(true);
        sf->addRow(l);
    }
    row->addWidget(sync);
    auto* clock = Group(IP_Performance_Monitoring_TabSheet, "gbxNetworkClock", QStringLiteral("Network Clock"));
    auto* cl = new QGridLayout(clock);
    IP_VCXO_SimScope = scope(clock, "IP_VCXO_SimScope");
    IP_VCXO_SimScope->AddLine(QStringLiteral("Value"), Qt::black);
    IP_VCXO_SimScope->AddLine(QStringLiteral("LoMark"), Qt::red, VcxoLowLine);
    IP_VCXO_SimScope->AddLine(QStringLiteral("HiMark"), Qt::red, VcxoHighLine);
    NAMED(QLabel, IP_HIMark_Label, QStringLiteral("HiMark"), clock);
    NAMED(QLabel, IP_LOMark_Label, QStringLiteral("LoMark"), clock);
    cl->addWidget(IP_VCXO_SimScope, 0, 0, 2, 1);
    cl->addWidget(IP_HIMark_Label, 0, 1, Qt::AlignTop);
    cl->addWidget(IP_LOMark_Label, 1, 1, Qt::AlignBottom);
    row->addWidget(clock, 1);
    auto* cpu = Group(IP_Performance_Monitoring_TabSheet, "gbxCpuUtilization", QStringLiteral("CPU Utilization"));
    auto* ul = new QGridLayout(cpu);
    scCpuUtilization = scope(cpu, "scCpuUtilization");
    scCpuUtilization->AddLine(QStringLiteral("Load"), Qt::black);
    m_scopes = {IP_VCXO_SimScope, scCpuUtilization};
    ul->addWidget(scCpuUtilization, 0, 0, 3, 1);
    ul->addWidget(new QLabel(QStringLiteral("100%"), cpu), 0, 1, Qt::AlignTop);
    ul->addWidget(new QLabel(QStringLiteral("50%"), cpu), 1, 1);
    ul->addWidget(new QLabel(QStringLiteral("0%"), cpu), 2, 1, Qt::AlignBottom);
    NAMED(QLabel, lblCpuUtilization, QStringLiteral("Current CPU Utilization: 0%"), cpu);
    ul->addWidget(lblCpuUtilization, 3, 0, 1, 2);
    row->addWidget(cpu, 1);

    IP_VCXO_SimScope->OnUpdate = [this](TScope_Widget& s) {
        const int slot = Slot();
        std::array<uint8_t, 7> bytes{};
        if ((slot != 7 && slot != 8) || !m_unit || !m_unit->Model().GetIPCardLoad(slot, bytes))
            return;
        const TQuick_Statistics q = QuickStatistics(bytes);
        const int p = VcxoPlotPosition(q.VcxoHighMark, q.VcxoLowMark, q.VcxoValue);
        s.Line(0).Position = p;
        IP_HIMark_Label->setStyleSheet(p > VcxoHighLine ? QStringLiteral("color: red") : QString());
        IP_LOMark_Label->setStyleSheet(p < VcxoLowLine ? QStringLiteral("color: red") : QString());
    };
    scCpuUtilization->OnUpdate = [this](TScope_Widget& s) {
        const int slot = Slot();
        std::array<uint8_t, 7> bytes{};
        if ((slot != 7 && slot != 8) || !m_unit || !m_unit->Model().GetIPCardLoad(slot, bytes))
            return;
        const TQuick_Statistics q = QuickStatistics(bytes);
        s.Line(0).Position = q.CpuLoad;
        lblCpuUtilization->setText(QStringLiteral("Current CPU Utilization %1%").arg(q.CpuLoad));
    };

}

void TKovaIPPanel::PlacePages()
{
    // The pages installed before this panel (the bridge page after the
    // operational parameters, the firmware page last) take their places
    // among this panel's own.
    tshFirmwareUpdate = m_form.IP_Upload_Progress_Label ? m_form.IP_Upload_Progress_Label->parentWidget() : nullptr;
    QWidget* bridges = KovaIPBridgePage(m_form);
    for (QWidget* page : {tshFirmwareUpdate, bridges})
        if (page)
            IP_PageControl->removeTab(IP_PageControl->indexOf(page));
    const std::pair<QWidget*, const char*> pages[] = {
        {TabSheet8, "Network Configuration"}, {TabSheet5, "Operational Parameters"},
        {bridges, "Bridge Configuration"}, {IP_Routing_TabSheet, "Stream Table"}, {IP_SipUsers_Tabsheet, "SIP"}, {tshSapSessions, "SAP Sessions"},
        {IP_Performance_Monitoring_TabSheet, "PM (General)"},
        {IP_Performance_Monitoring_Routes_TabSheet, "PM (Streams/SIP)"},
        {tshAutoCodecConfiguration, "SIP Auto Config Options"}};
    for (const auto& [page, caption] : pages)
        if (page)
            IP_PageControl->addTab(page, QLatin1String(caption));
    if (tshFirmwareUpdate)
        IP_PageControl->addTab(tshFirmwareUpdate, QStringLiteral("Firmware Update"));
}

// ---- Helpers ---------------------------------------------------------------------------------

// While a tile is being selected the front panel still names the previous
// one: the panel works on the slot being selected.
int TKovaIPPanel::Slot() const { return !m_unit ? 0 : m_selectingSlot ? m_selectingSlot : m_form.SelectedSlot(); }

bool TKovaIPPanel::IsIPSelected() const
{
    const int slot = Slot();
    return (slot == 7 || slot == 8) && m_unit && m_unit->Model().HasConfiguration(slot)
        && m_unit->GetCardType(slot) == 9;
}

bool TKovaIPPanel::Loading() const { return !m_unit || m_unit->Model().Configuration_Loading; }

bool TKovaIPPanel::Has(int feature) const { return m_unit && m_unit->HasFeature(Slot(), feature); }

QMessageBox::StandardButton TKovaIPPanel::Box(QMessageBox::Icon icon, const QString& text,
    QMessageBox::StandardButtons buttons)
{
    return m_form.ShowBox ? m_form.ShowBox(icon, text, buttons) : QMessageBox::No;
}

// ---- The panel fill -----------------------------------------------------------------------------

void TKovaIPPanel::TileSelected(int slot)
{
    struct TSelecting {
        int& Slot;
        TSelecting(int& s, int slot) : Slot(s) { Slot = slot; }
        ~TSelecting() { Slot = 0; }
    } selecting(m_selectingSlot, slot);
    // The editors belong to the application, not to the window.
    m_routeColumns = std::make_unique<TRouteColumnsConfig_Form>(slot, m_unit);
    m_statsColumns = std::make_unique<TIPStatsColumnsConfig_Form>(slot, m_unit);
    if (m_form.ShowBox) {
        for (TKova_IP_Columns_Form* f : {static_cast<TKova_IP_Columns_Form*>(m_routeColumns.get()),
                 static_cast<TKova_IP_Columns_Form*>(m_statsColumns.get())})
            f->Ask = [this](QMessageBox::Icon icon, const QString& text, QMessageBox::StandardButtons buttons) {
                return Box(icon, text, buttons);
            };
    }
    ApplyIPStatsColumns();
    ApplyRouteColumns();
    ShowIPTransportConfiguration();
    IP_PageControlChange();
}

void TKovaIPPanel::ShowIPTransportConfiguration()
{
    if (!m_unit)
        return;
    ++m_fillCount;
    // Step 1; step 27 (the guard's end) runs on every path.
    struct TFillGuard {
        TKova_Form& Form;
        TKova* Unit;
        bool WasLoading;
        bool WasUpdating;
        TFillGuard(TKova_Form& form, TKova* unit)
            : Form(form), Unit(unit), WasLoading(std::exchange(unit->Model().Configuration_Loading, true)),
              WasUpdating(form.updatesEnabled())
        {
            Form.setUpdatesEnabled(false);
            QApplication::setOverrideCursor(Qt::WaitCursor);
        }
        ~TFillGuard()
        {
            QApplication::restoreOverrideCursor();
            Unit->Model().Configuration_Loading = WasLoading;
            Form.setUpdatesEnabled(WasUpdating);
        }
    } guard(m_form, m_unit);
    tmrUpdateIPSheet.stop();
    m_refill.Cancel();

    const int slot = Slot();
    if (!IsIPSelected())
        return;
    const TKova_IP_Configuration c = *m_unit->Model().GetIPConfiguration(slot);
    // The bridge rows are written by their own page's fill; the PM
    // (General) groups close up by themselves when the synchronisation
    // group is hidden.
    const std::vector<TFill_Step> steps{
        {"status", [&] { ShowIPTransportStatus(slot); }},
        {"bus", [&] {
             FillBus(c);
             grpIPDualBus->setVisible(Has(2));
             grpIPBus->setVisible(!Has(2));
         }},
        {"board", [&] {
             IPTransport_Card_Firmware_Version_Label->setText(QStringLiteral("IP Firmware Version : ") + Text(FirmwareVersion(c)));
             IPTransport_Xil_Version_Label->setText(QStringLiteral("Xilinx Date : ") + Text(XilinxDate(c)));
         }},
        {"addresses", [&] { FillNetwork(c); }},
        {"network master", [&] {
             if (c.VcxoMaster)
                 IPTransport_Master_VCXO_RadioButton->setChecked(true);
             else
                 IPTransport_Slave_VCXO_RadioButton->setChecked(true);
             if (c.VcxoMaster)
                 IPTransport_Master_VCXO_RadioButtonClick();
             else
                 IPTransport_Slave_VCXO_RadioButtonClick();
         }},
        {"auto-configuration", [&] { FillAutoConfiguration(c); }},
        {"multicast back-up", [&] { FillBackup(c); }},
        {"bridges", [&] { LockBridgeRows(); }},
        {"SIP users", [&] { FillSipPage(); }},
        {"stream list", [&] {
             ShowStreamTable();
             lvStreams->clearSelection();
         }},
        {"bus enables", [&] { EnableBusControls(slot); }},
        {"port speeds", [&] {
             for (int port = 0; port < 2; ++port) {
                 const int index = PortSpeedIndex(PortSpeed(c, port));
                 if (index >= 0)
                     PortSpeedLists[size_t(port)]->setCurrentIndex(index);
             }
         }},
        {"visibility", [&] { ApplyVisibility(slot); }},
        {"clock sources", [&] {
             cmbIPClockSource->clear();
             for (const QByteArray& item : ClockSourceItems(Has(5), Has(59)))
                 cmbIPClockSource->addItem(Text(item));
             gbxExternalClockAlarms->setVisible(Has(5) || Has(59));
             // Without feature 18 only the first two lamp rows stay in view:
             // the reference-stream rows are hidden rather than squeezed.
             for (TStatusIndicator* lamp : {NetworkSlaveSyncAlarm, NetworkSlaveBackupSyncAlarm})
                 SetLampRowVisible(lamp, Has(18));
         }},
        {"DNS", [&] {
             for (int port = 0; port < 2; ++port)
                 for (int f = 3; f < 5; ++f) {
                     AddressEdits[size_t(port)][size_t(f)]->setVisible(Has(6));
                     if (QWidget* label = m_panel->findChild<QWidget*>(QLatin1String(DnsLabelNames[port][f - 3])))
                         label->setVisible(Has(6));
                 }
         }},
        {"clock", [&] { FillClock(c); }},
        {"firmware tab", [&] {
             if (tshFirmwareUpdate)
                 IP_PageControl->setTabVisible(IP_PageControl->indexOf(tshFirmwareUpdate),
                     FirmwareTabShown(EngineerMode, Has(28), m_unit->HasFeature(9, 15)));
         }},
        {"port options", [&] {
             if (auto* g = m_panel->findChild<QWidget*>(QStringLiteral("gbxAutoPortOptions")))
                 g->setVisible(Has(37));
             if (auto* b = m_panel->findChild<QWidget*>(QStringLiteral("imgBraidcast")))
                 b->setVisible(Has(68));
         }},
        {"sync streams", [&] { FillSyncStreams(c); }},
        {"resequencer", [&] {
             ShowResequencer(ResequencerEnabled(c));
             pnlResequencerEnabled->setVisible(Has(40));
         }},
        {"statistics intervals", [&] {
             if (!m_unit->HasFeature(9, 79))
                 return;
             int at = 0;
             for (const QString& item : {QStringLiteral("1 second"), QStringLiteral("3 seconds"), QStringLiteral("5 seconds")})
                 if (cmbIPStatsUpdateFrequency->findText(item) < 0)
                     cmbIPStatsUpdateFrequency->insertItem(at++, item);
             cmbIPStatsUpdateFrequency->setCurrentIndex(3);
         }},
        {"CPU graph", [&] {
             if (auto* g = m_panel->findChild<QWidget*>(QStringLiteral("gbxCpuUtilization")))
                 g->setVisible(Has(84));
         }},
        {"statistics, SIP states and SAP sessions", [&] {
             ShowIPStreamStatistics();
             ShowStreamSIPStatus();
             ShowSAPSessions();
         }},
    };
    RunFillSteps(steps, "Kova " + m_unit->IPAddress() + " IP card panel of slot " + QByteArray::number(slot));
}

void TKovaIPPanel::FillBus(const TKova_IP_Configuration& c)
{
    if (!c.Bus.OnBus) {
        chkIP_Bus_A->setChecked(false);
        chkIP_Bus_B->setChecked(false);
        IP_OFF_Bus_RadioButton->setChecked(true);
        return;
    }
    chkIP_Bus_A->setChecked(c.Bus.Bus == 0 || c.Bus.Bus == 2);
    chkIP_Bus_B->setChecked(c.Bus.Bus == 1 || c.Bus.Bus == 2);
    if (c.Bus.Bus == 0)
        IP_ON_Bus_RadioButton->setChecked(true);
    else if (c.Bus.Bus == 1)
        rbIPTrans_OnBus_B->setChecked(true);
}

void TKovaIPPanel::EnableBusControls(int slot)
{
    const int other = slot == 7 ? 8 : 7;
    const TKova_Card_Model& m = m_unit->Model();
    if (!m.IsCardPresent(other)) {
        for (QWidget* w : {static_cast<QWidget*>(chkIP_Bus_A), static_cast<QWidget*>(IP_ON_Bus_RadioButton),
                 static_cast<QWidget*>(chkIP_Bus_B), static_cast<QWidget*>(rbIPTrans_OnBus_B)})
            w->setEnabled(true);
        return;
    }
    const uint8_t type = m.GetCardType(other);
    if (type != 9 && type != 13 && type != 15)
        return;
    const bool aFree = !m.IsCardOnBus(other, 0), bFree = !m.IsCardOnBus(other, 1);
    chkIP_Bus_A->setEnabled(aFree);
    IP_ON_Bus_RadioButton->setEnabled(aFree);
    chkIP_Bus_B->setEnabled(bFree);
    rbIPTrans_OnBus_B->setEnabled(bFree);
}

void TKovaIPPanel::FillNetwork(const TKova_IP_Configuration& c)
{
    for (int port = 0; port < 2; ++port) {
        TKova_IP_Port p = c.Ports[size_t(port)];
        for (int f = 0; f < 5; ++f)
            AddressEdits[size_t(port)][size_t(f)]->setText(Text(AddressField(p, f)));
        MacLabels[size_t(port)]->setText(Text(p.MacText));
    }
}

void TKovaIPPanel::FillBackup(const TKova_IP_Configuration& c)
{
    if (c.AutomaticRestore)
        rbAutoRestore->setChecked(true);
    else
        rbManualRestore->setChecked(true);
    cbxEnableDualPortBackUp->setChecked(c.DualPortBackup);
    cbxEnableDualPortBackUpClick();
    seAutoRestoreStableTime->setValue(int(std::clamp<uint32_t>(c.RestoreStableTime, 1, 255)));
    for (int which = 0; which < 2; ++which) {
        const TKeepAlive& k = which == 0 ? c.KeepAlive1 : c.KeepAlive2;
        TKeepAliveControls& w = KeepAlive[size_t(which)];
        w.Address->setText(Text(k.Address));
        w.Port->setText(QString::number(k.Port));
        w.DropLimit->setText(QString::number(k.DropLimit));
        w.Delay->setValue(k.Delay);
        w.TTL->setValue(k.TTL);
        w.PacketSize->setEditText(QString::number(k.PacketSize));
    }
}

void TKovaIPPanel::FillClock(const TKova_IP_Configuration& c)
{
    const int index = ClockSource(c);
    if (index < cmbIPClockSource->count())
        cmbIPClockSource->setCurrentIndex(index);
    lblClockSourceDetail->setText(cmbIPClockSource->currentText());
    (ClockControlPLL(c) ? radPLLControl : radADCControl)->setChecked(true);
    cmbIPClockSourceChange();
    chkAutoRelockClock->setChecked(AutoRelockClock(c));
    edtAutoRelockClockDelay->setValue(AutoRelockClockDelay(c));
}

void TKovaIPPanel::FillSyncStreams(const TKova_IP_Configuration& c)
{
    const bool virtualCards = Has(70);
    cmbSyncStream1->clear();
    for (const QByteArray& item : SyncStreamItems(virtualCards))
        cmbSyncStream1->addItem(Text(item));
    cmbSyncStream2->clear();
    for (const QByteArray& item : BackupSyncStreamItems(virtualCards))
        cmbSyncStream2->addItem(Text(item));
    const int i1 = SyncStreamIndex(SyncStream(c));
    if (i1 >= 0 && i1 < cmbSyncStream1->count())
        cmbSyncStream1->setCurrentIndex(i1);
    const int i2 = BackupSyncStreamIndex(BackupSyncStream(c), virtualCards);
    if (i2 >= 0)
        cmbSyncStream2->setCurrentIndex(i2);
    cmbSyncStream1Change();
    edtVcxoFailTime->setValue(VcxoFailTime(c));
    edtVcxoRestoreTime->setValue(VcxoRestoreTime(c));
}

void TKovaIPPanel::ApplyVisibility(int slot)
{
    for (const TVisibility& v : FeatureVisibility([this, slot](int f) { return m_unit->HasFeature(slot, f); })) {
        const QString name = Text(v.Control);
        if (QWidget* page = name == QLatin1String("IP_SipUsers_Tabsheet") ? IP_SipUsers_Tabsheet
                : name == QLatin1String("tshAutoCodecConfiguration")       ? tshAutoCodecConfiguration
                                                                           : nullptr) {
            IP_PageControl->setTabVisible(IP_PageControl->indexOf(page), v.Visible);
            continue;
        }
        const auto found = m_panel->findChildren<QWidget*>(name);
        if (found.isEmpty())
            throw std::runtime_error("no control " + v.Control.toStdString());
        for (QWidget* w : found)
            w->setVisible(v.Visible);
    }
}

void TKovaIPPanel::LockBridgeRows()
{
    if (!IsIPSelected())
        return;
    if (TKovaIPBridgePage* bridge = KovaIPBridgePage(m_form))
        bridge->LockBridgeRows(LockedBridgeRows(m_unit->IPTables(Slot()).Streams));
}

// ---- Status --------------------------------------------------------------------------------------

void TKovaIPPanel::ShowIPTransportStatus(int slot)
{
    if (!m_unit || slot != Slot() || !m_unit->Model().HasConfiguration(slot))
        return;
    const TKova_IP_Configuration* ip = m_unit->Model().GetIPConfiguration(slot);
    if (!ip)
        return;
    const TKova_Card_Status& s = m_unit->CardStatus(slot);
    const std::pair<TStatusIndicator*, QLabel*> ports[2] = {{Eth0Status, lblEth0PortSpeed}, {Eth1Status, lblEth1PortSpeed}};
    for (int port = 0; port < 2; ++port) {
        const TPort_Display d = ShowPortLink(s.StatusWord, port, m_ports[size_t(port)]);
        if (d == m_ports[size_t(port)])
            continue;
        m_ports[size_t(port)] = d;
        ports[port].first->SetStatus(IndicationOf(d.Lamp));
        ports[port].second->setText(Text(d.Text));
    }
    const TStatus_Display d = StatusDisplay(s, *ip);
    const std::pair<TStatusIndicator*, TKova_Lamp> lamps[] = {
        {Alarm_IP_JET, d.JitterExceeding}, {Alarm_LSE, d.LargeSequenceError},
        {Alarm_Audio_Misconfigure, d.AudioMisconfiguration}, {Alarm_IP_TxInactive, d.TransmitInactive},
        {Alarm_IP_RxInactive, d.ReceiveInactive}, {Alarm_IP_PacketDrop, d.PacketDrop},
        {Alarm_PrimaryBackup, d.PrimaryBackup}, {Alarm_SecondaryBackup, d.SecondaryBackup},
        {Alarm_IP_LORC, d.LossOfRoutedConnection}, {Alarm_LOPHY, d.LossOfPhysicalConnection},
        {Alarm_PLL_Lock, d.PllLock}, {Alarm_FallBack, d.FallBack}, {NetworkSlaveSyncAlarm, d.ReferenceSync},
        {NetworkSlaveBackupSyncAlarm, d.BackupSync}};
    for (const auto& [lamp, state] : lamps)
        lamp->SetStatus(IndicationOf(state));
    btnReLockIPClock->setEnabled(d.RelockEnabled);
    if (d.SyncSummary)
        lblNetworkSyncSummary->setText(Text(*d.SyncSummary));
}

void TKovaIPPanel::ShowResequencerDisabledAlarm()
{
    if (!m_unit || !IsIPSelected())
        return;
    const int slot = Slot();
    TKova_IP_Configuration* ip = m_unit->Model().GetIPConfiguration(slot);
    const bool enabled = ip && ResequencerEnabled(*ip);
    ResequencerDisabledAlarm->SetStatus(IndicationOf(ResequencerLamp(enabled, m_unit->StreamAlarmStates(slot))));
}

void TKovaIPPanel::ShowSyncStreamSettings()
{
    if (!IsIPSelected())
        return;
    TKova_IP_Configuration c = *m_unit->Model().GetIPConfiguration(Slot());
    if (const auto t = ReferenceStreamText(SyncStream(c)))
        lblRefStreamStatus->setText(Text(*t));
    if (const auto t = BackupStreamText(BackupSyncStream(c)))
        lblBackupStreamStatus->setText(Text(*t));
    const bool shown = !c.VcxoMaster && ClockSource(c) == 0;
    lblRefStreamStatus->setVisible(shown);
    lblBackupStreamStatus->setVisible(shown);
}

// ---- Page changes -----------------------------------------------------------------------------

void TKovaIPPanel::PageChanged(int)
{
    m_previousPage = m_currentPage;
    m_currentPage = IP_PageControl->currentWidget();
    if (!m_pageChanging)
        IP_PageControlChange();
}

void TKovaIPPanel::IP_PageControlChange()
{
    if (!m_unit)
        return;
    auto refuse = [this](const char* text) {
        m_pageChanging = true;
        IP_PageControl->setCurrentWidget(m_previousPage ? m_previousPage : IP_Status_TabSheet);
        m_currentPage = IP_PageControl->currentWidget();
        m_pageChanging = false;
        Box(QMessageBox::Information, QLatin1String(text), QMessageBox::Ok);
    };
    if (IP_PageControl->currentWidget() == IP_Routing_TabSheet && !m_unit->Model().IsStreamTableRetrieved())
        refuse(StreamTableRefusal);
    if (IP_PageControl->currentWidget() == IP_SipUsers_Tabsheet && !m_unit->Model().IsSipAddressBookRetrieved())
        refuse(SipUsersRefusal);
    QWidget* page = IP_PageControl->currentWidget();
    const bool general = page == IP_Performance_Monitoring_TabSheet;
    const bool streams = page == IP_Performance_Monitoring_Routes_TabSheet;
    IP_VCXO_SimScope->SetActive(general);
    scCpuUtilization->SetActive(general);
    if (general) {
        IP_Quick_Stats_Timer.start();
        ShowSyncStreamSettings();
    } else {
        IP_Quick_Stats_Timer.stop();
    }
    const bool autoUpdate = platform::TRegistryKey::ReadBool(QStringLiteral("GUI"), QStringLiteral("AutoUpdateIPPM"), true);
    {
        TLoading loading(m_unit);
        IP_PM_AutoUpdate_CheckBox->setChecked(autoUpdate);
    }
    if (autoUpdate && streams) {
        IP_Stats_Timer.start();
        ReloadStatisticsCountdown();
        IP_PM_Update_Label->setText(QStringLiteral("Next Update Due : %1 seconds.").arg(StatisticsCountdown));
        if (IsIPSelected())
            m_unit->RequestStreamStatistics(Slot(), ForcedStatistics);
        ForcedStatistics = false;
    } else {
        IP_Stats_Timer.stop();
        if (autoUpdate) {
            ReloadStatisticsCountdown();
            IP_PM_Update_Label->setText(QStringLiteral("Next Update Due : (disabled)."));
        }
    }
    if (page == IP_Routing_TabSheet || page == tshSapSessions)
        tmrSapSessions.start();
    else
        tmrSapSessions.stop();
    if (streams || page == IP_Status_TabSheet) {
        tmrIPRouteAlarms.start();
        tmrIPRouteAlarmsTimer();
    } else {
        tmrIPRouteAlarms.stop();
    }
    UpdateSipStatsTimer();
    // Bridge rows: those of enabled streams locked, the others free.
    LockBridgeRows();
    IP_PageControl->update();
}

// ---- Timers ------------------------------------------------------------------------------------

void TKovaIPPanel::IP_Quick_Stats_TimerTimer()
{
    QWidget* page = IP_PageControl->currentWidget();
    if (m_panel->isHidden()
        || (page != IP_Performance_Monitoring_TabSheet && page != IP_Performance_Monitoring_Routes_TabSheet)
        || !IsIPSelected()) {
        IP_Quick_Stats_Timer.stop();
        return;
    }
    m_unit->RequestIPQuickStatistics(Slot());
}

void TKovaIPPanel::tmrPingDelayTimer()
{
    tmrPingDelay.stop();
    for (QPushButton* b : PingButtons)
        b->setEnabled(true);
}

void TKovaIPPanel::tmrUpdateIPSheetTimer()
{
    const quint64 now = platform::GetTickCount64();
    if (m_refill.TakeDue(now)) {
        tmrUpdateIPSheet.stop();
        ShowIPTransportConfiguration();
    } else if (m_refill.Pending()) {
        tmrUpdateIPSheet.start(int(std::max<quint64>(1, m_refill.Remaining(now))));
    } else {
        tmrUpdateIPSheet.stop();
    }
}

// ---- Unit events ---------------------------------------------------------------------------------

void TKovaIPPanel::IPCardEvent(TKova_IP_Event event, int slot)
{
    if (!m_unit || m_panel->isHidden() || slot != Slot())
        return;
    switch (event) {
    case TKova_IP_Event::StreamEntry:
        m_refill.Touch(platform::GetTickCount64());
        tmrUpdateIPSheet.start(int(TDelayed_Refill::DelayMs));
        break;
    case TKova_IP_Event::Statistics: ShowIPStreamStatistics(); break;
    case TKova_IP_Event::PingResult: ShowPingResult(); break;
    case TKova_IP_Event::PortRanges: ShowDynamicPortRanges(); break;
    case TKova_IP_Event::SapSessions: ShowSAPSessions(); break;
    case TKova_IP_Event::StreamAlarms: ShowResequencerDisabledAlarm(); break;
    case TKova_IP_Event::Configuration: ShowIPTransportConfiguration(); break;
    case TKova_IP_Event::SipStatistics: ShowStreamSIPStatus(); break;
    }
}

// ---- Stream list, statistics, ping, port ranges, SAP ---------------------------------------------

void TKovaIPPanel::ShowPingResult()
{
    if (!IsIPSelected() || !m_unit->IsCardPresent(Slot()))
        return;
    const int port = PingPort == 1 ? 1 : 0;
    const QByteArrayList lines = PingResultLines(m_unit->PingResult(Slot()),
        Bytes(PingAddresses[size_t(port)]->Address()), Bytes(PingPacketSizes[size_t(port)]->currentText()));
    edtPingResults->setUpdatesEnabled(false);
    edtPingResults->setPlainText(Text(lines.join('\n')));
    edtPingResults->setUpdatesEnabled(true);
}

// ---- Handlers -----------------------------------------------------------------------------------

void TKovaIPPanel::IP_Bus_Change()
{
    Edit([this](TKova_IP_Configuration& c) {
        const bool a = chkIP_Bus_A->isChecked(), b = chkIP_Bus_B->isChecked();
        c.Bus.OnBus = a || b;
        c.Bus.Bus = a && b ? 2 : b ? 1 : 0;
    });
}

void TKovaIPPanel::IP_ON_Bus_RadioButtonClick() { Edit([](TKova_IP_Configuration& c) { c.Bus = {true, 0}; }); }

void TKovaIPPanel::rbIPTrans_OnBus_BClick() { Edit([](TKova_IP_Configuration& c) { c.Bus = {true, 1}; }); }

void TKovaIPPanel::IP_OFF_Bus_RadioButtonClick() { Edit([](TKova_IP_Configuration& c) { c.Bus.OnBus = false; }); }

void TKovaIPPanel::BitBtn3Click()
{
    if (!m_unit || m_unit->RefuseReadOnly("Force reboot of the IP card"))
        return;
    if (Box(QMessageBox::Warning, QStringLiteral("Are you sure you wish to reboot the IP transport card?"),
            QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    if (Box(QMessageBox::Warning,
            QStringLiteral("This will drop all IP connections (audio and aux) - Are you very sure?? (Final warning)"),
            QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    m_unit->ResetCard(Slot());
}

void TKovaIPPanel::PortSpeedChange(int port, int index)
{
    Edit([&](TKova_IP_Configuration& c) { PortSpeed(c, port) = PortSpeedCode(index); });
}

void TKovaIPPanel::btnPingPortClick(int port)
{
    if (!IsIPSelected())
        return;
    PingPort = port;
    TKova_Ping_Request request;
    request.Port = uint8_t(port);
    QByteArray error;
    if (!ParsePingPacketSize(Bytes(PingPacketSizes[size_t(port)]->currentText()), request.PacketSize, error)) {
        Box(QMessageBox::Critical, Text(error), QMessageBox::Ok);
        return;
    }
    request.Address = Bytes(PingAddresses[size_t(port)]->Address());
    m_unit->PingFromIPCard(Slot(), request);
    // A ping from port 0 holds both buttons for the pause; one from port 1
    // leaves them as they are.
    if (port != 0)
        return;
    for (QPushButton* b : PingButtons)
        b->setEnabled(false);
    tmrPingDelay.start();
}

void TKovaIPPanel::cmbIPClockSourceChange()
{
    const int index = cmbIPClockSource->currentIndex();
    gbxVCXOClockOptions->setTitle(index > 0 ? QStringLiteral("VCXO (Fallback)") : QStringLiteral("VCXO"));
    for (QWidget* w : {static_cast<QWidget*>(btnReLockIPClock), static_cast<QWidget*>(chkAutoRelockClock),
             static_cast<QWidget*>(edtAutoRelockClockDelay), static_cast<QWidget*>(lblAutoRelockClockSeconds)})
        w->setVisible(index > 0);
    if (Loading())
        return;
    Edit([&](TKova_IP_Configuration& c) { ClockSource(c) = uint8_t(std::max(0, index)); });
    lblClockSourceDetail->setText(cmbIPClockSource->currentText());
}

void TKovaIPPanel::IPTransport_Master_VCXO_RadioButtonClick()
{
    for (QWidget* w : {static_cast<QWidget*>(cmbSyncStream1), static_cast<QWidget*>(cmbSyncStream2),
             static_cast<QWidget*>(edtVcxoFailTime), static_cast<QWidget*>(edtVcxoRestoreTime)})
        w->setEnabled(false);
    if (!Loading())
        Edit([](TKova_IP_Configuration& c) { c.VcxoMaster = true; });
}

void TKovaIPPanel::IPTransport_Slave_VCXO_RadioButtonClick()
{
    if (!IsIPSelected())
        return;
    TKova_IP_Configuration c = *m_unit->Model().GetIPConfiguration(Slot());
    cmbSyncStream1->setEnabled(true);
    edtVcxoFailTime->setEnabled(true);
    edtVcxoRestoreTime->setEnabled(true);
    cmbSyncStream2->setEnabled(SyncStream(c) != 255);
    if (!Loading())
        Edit([](TKova_IP_Configuration& r) { r.VcxoMaster = false; });
}

void TKovaIPPanel::cmbSyncStream1Change()
{
    const int index = cmbSyncStream1->currentIndex();
    const uint32_t value = SyncStreamValue(index);
    cmbSyncStream2->setEnabled(value != 255 && !IPTransport_Master_VCXO_RadioButton->isChecked());
    if (Loading())
        return;
    Edit([&](TKova_IP_Configuration& c) {
        SyncStream(c) = uint8_t(value);
        if (value == 255)
            BackupSyncStream(c) = 0;
    });
    const bool isVirtual = value >= 7 && value <= 13;
    if (value < 255
        && !IsSyncStreamAvailable(m_unit->IPTables(Slot()).Streams, isVirtual ? int(value) - 6 : int(value), isVirtual))
        Box(QMessageBox::Warning, QLatin1String(ReferenceWarning), QMessageBox::Ok);
}

void TKovaIPPanel::cmbSyncStream2Change()
{
    if (Loading())
        return;
    const uint32_t value = BackupSyncStreamValue(cmbSyncStream2->currentIndex(), Has(70));
    Edit([&](TKova_IP_Configuration& c) { BackupSyncStream(c) = uint8_t(value); });
    const bool isVirtual = value >= 7 && value <= 13;
    if (value >= 1 && value <= 254
        && !IsSyncStreamAvailable(m_unit->IPTables(Slot()).Streams, isVirtual ? int(value) - 6 : int(value), isVirtual))
        Box(QMessageBox::Warning, QLatin1String(BackupWarning), QMessageBox::Ok);
}

void TKovaIPPanel::btnReLockIPClockClick()
{
    if (IsIPSelected() && !m_unit->RefuseReadOnly("Clock re-lock"))
        m_unit->RelockClockSource(Slot());
}

void TKovaIPPanel::SetBackupEnables()
{
    const bool on = cbxEnableDualPortBackUp->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(Label6), static_cast<QWidget*>(rbAutoRestore),
             static_cast<QWidget*>(seAutoRestoreStableTime), static_cast<QWidget*>(rbManualRestore),
             static_cast<QWidget*>(btnRestorePrimaryNow), static_cast<QWidget*>(gbxPrimaryConfiguration),
             static_cast<QWidget*>(gbxSecondaryConfiguration)})
        w->setEnabled(on);
    if (on) {
        Label6->setEnabled(rbAutoRestore->isChecked());
        seAutoRestoreStableTime->setEnabled(rbAutoRestore->isChecked());
        btnRestorePrimaryNow->setEnabled(!rbAutoRestore->isChecked());
    }
}

void TKovaIPPanel::cbxEnableDualPortBackUpClick()
{
    if (!Loading() && m_unit) {
        const bool on = cbxEnableDualPortBackUp->isChecked();
        if (!on && IsIPSelected() && (m_unit->CardStatus(Slot()).StatusFlags & 16)
            && Box(QMessageBox::Warning, QLatin1String(DisableBackupQuestion), QMessageBox::Yes | QMessageBox::No)
                != QMessageBox::Yes) {
            TLoading loading(m_unit);
            cbxEnableDualPortBackUp->setChecked(true);
            SetBackupEnables();
            return;
        }
        Edit([on](TKova_IP_Configuration& c) {
            c.DualPortBackup = on;
            c.AutomaticRestore = false;
            c.Flag86 = false;
        });
    }
    SetBackupEnables();
}

void TKovaIPPanel::rbAutoRestoreClick()
{
    if (!Loading())
        Edit([this](TKova_IP_Configuration& c) {
            c.AutomaticRestore = true;
            c.RestoreStableTime = uint32_t(seAutoRestoreStableTime->value());
        });
    btnRestorePrimaryNow->setEnabled(false);
    Label6->setEnabled(true);
    seAutoRestoreStableTime->setEnabled(true);
}

void TKovaIPPanel::rbManualRestoreClick()
{
    if (!Loading())
        Edit([](TKova_IP_Configuration& c) { c.AutomaticRestore = false; });
    btnRestorePrimaryNow->setEnabled(cbxEnableDualPortBackUp->isChecked());
    Label6->setEnabled(false);
    seAutoRestoreStableTime->setEnabled(false);
}

void TKovaIPPanel::btnRestorePrimaryNowClick()
{
    Edit([](TKova_IP_Configuration& c) { c.Flag86 = true; });
}

void TKovaIPPanel::KeepAlivePortChange(int which)
{
    if (Loading())
        return;
    const std::optional<uint16_t> port = KeepAlivePort(Bytes(KeepAlive[size_t(which)].Port->text()));
    if (!port) {
        Box(QMessageBox::Critical, QLatin1String(PortValueWarning), QMessageBox::Ok);
        return;
    }
    Edit([&](TKova_IP_Configuration& c) { KeepAliveOf(c, which).Port = *port; });
}

void TKovaIPPanel::KeepAliveDropLimitChange(int which)
{
    if (Loading())
        return;
    const std::optional<uint8_t> limit = KeepAliveDropLimit(Bytes(KeepAlive[size_t(which)].DropLimit->text()));
    if (!limit) {
        Box(QMessageBox::Critical, QLatin1String(DropLimitWarning), QMessageBox::Ok);
        KeepAlive[size_t(which)].DropLimit->setText(QStringLiteral("100")); // its change stores 100
        return;
    }
    Edit([&](TKova_IP_Configuration& c) { KeepAliveOf(c, which).DropLimit = *limit; });
}

void TKovaIPPanel::KeepAlivePacketSizeChange(int which)
{
    if (Loading())
        return;
    bool ok = false;
    const QString text = KeepAlive[size_t(which)].PacketSize->currentText();
    const uint size = text.trimmed().toUInt(&ok);
    if (!ok || size > 65535) {
        Box(QMessageBox::Critical, QStringLiteral("'%1' is not a valid packet size.").arg(text), QMessageBox::Ok);
        return;
    }
    Edit([&](TKova_IP_Configuration& c) { KeepAliveOf(c, which).PacketSize = uint16_t(size); });
}

// ---- Installation ---------------------------------------------------------------------------------

void InstallKovaIPPages(TKova_Form& form)
{
    auto* panel = new TKovaIPPanel(form);
    form.AddFill(TKova_Status_Panel::IPTransport, [panel](int slot) { panel->TileSelected(slot); });
    form.SetStatusRefresher(TKova_Status_Panel::IPTransport, [panel](int slot) { panel->ShowIPTransportStatus(slot); });
    form.SetIPEventHandler([panel](TKova_IP_Event event, int slot) { panel->IPCardEvent(event, slot); });
    // The panel follows a configuration reply through the card's event
    // (above); only the bridge rows fill again from the new record.
    form.SetConfigurationRefresher(TKova_Status_Panel::IPTransport, [&form](int, bool) {
        if (TKovaIPBridgePage* bridge = KovaIPBridgePage(form))
            bridge->FillBridgeRows();
    });
}

TKovaIPPanel* KovaIPPanel(const TKova_Form& form) { return form.findChild<TKovaIPPanel*>(QStringLiteral("KovaIPPanel")); }
