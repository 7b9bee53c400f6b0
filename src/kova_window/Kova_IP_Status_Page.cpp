// The Status page of the IP card panel: the alarm lamps, board versions,
// bus assignment, the forced reboot, the clocking alarms, the resequencer
// lamp and the two Ethernet port links.
#include "kova_window/Kova_IP_Panel.h"

#include "kova_window/Kova_Card_Page_Support.h"
#include "kova_window/Kova_IP_Panel_Support.h"
#include "ui/widgets/Status_Indicators.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace KovaIP;
using KovaPages::IndicationOf;
using namespace KovaIPPanelSupport;

namespace {

// A lamp with its caption in a grid row.
TStatusIndicator* Lamp(QGridLayout* grid, QWidget* parent, const char* name, const QString& caption)
{
    // The row is read once, before either widget goes in: adding the caption raises rowCount, so a
    // second call would put the lamp one row below it. An empty QGridLayout already counts one
    // row, so the first lamp lands in row 1 and the next in row 2. Captions must stay in column 0,
    // where SetLampRowVisible looks for them.
    auto* lamp = Named(new TStatusIndicator(parent), name);
    const int row = grid->rowCount();
    grid->addWidget(new QLabel(caption, parent), row, 0);
    grid->addWidget(lamp, row, 1);
    return lamp;
}

// Shows or hides a lamp made by Lamp() together with its caption.
void SetLampRowVisible(TStatusIndicator* lamp, bool visible)
{
    // The lamp is switched before the layout is searched, so it follows the flag even when its
    // parent has no grid or the grid does not hold it; only the caption is then left alone.
    lamp->setVisible(visible);
    auto* grid = qobject_cast<QGridLayout*>(lamp->parentWidget()->layout());
    const int at = grid ? grid->indexOf(lamp) : -1;
    if (at < 0)
        return;
    int row = 0, column = 0, rows = 0, columns = 0;
    // No pointer to the caption is kept, so it is found by position: the lamp's own row, column 0.
    grid->getItemPosition(at, &row, &column, &rows, &columns);
    if (QLayoutItem* caption = grid->itemAtPosition(row, 0); caption && caption->widget())
        caption->widget()->setVisible(visible);
}

} // namespace

// Builds the page in three columns: alarms on the left, board, bus and reboot in the middle,
// clocking, resequencer and Ethernet on the right. The fill and show methods use the member
// pointers set here without testing them, so a control they touch has to be created in this
// constructor.
TKovaIPStatusPage::TKovaIPStatusPage(TKovaIPPanel& owner) : TKovaIPPage(owner, "pnlIPStatus")
{
    auto* columns = new QHBoxLayout(this);
    columns->setContentsMargins(4, 4, 4, 4);
    auto* c1 = new QVBoxLayout;
    auto* c2 = new QVBoxLayout;
    auto* c3 = new QVBoxLayout;
    columns->addLayout(c1);
    columns->addLayout(c2);
    columns->addLayout(c3);

    auto* alarms = KovaIPPanelSupport::Group(this, "GroupBox21", QStringLiteral("Alarm Status"));
    auto* ag = new QGridLayout(alarms);
    ag->setVerticalSpacing(0);
    Alarm_PrimaryBackup = Lamp(ag, alarms, "Alarm_PrimaryBackup", QStringLiteral("(M/C Backup) Primary OK :"));
    Alarm_SecondaryBackup
        = Lamp(ag, alarms, "Alarm_SecondaryBackup", QStringLiteral("(M/C Backup) Secondary Active :"));
    Alarm_Audio_Misconfigure = Lamp(ag, alarms, "Alarm_Audio_Misconfigure", QStringLiteral("Audio Misconfiguration :"));
    // Makes a nested grid across both columns of the alarm grid and returns the widget with its
    // layout. As each set of lamps has a widget of its own, one call on that widget hides lamps
    // and captions together. The zero margins keep the nested rows from being indented against the
    // lamps above.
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
    // The connection alarms start out of view. ShowStatus sets their two lamps all the same, so
    // they hold the current state whenever the panel is shown.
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

    auto* board = KovaIPPanelSupport::Group(this, "GroupBox23", QStringLiteral("Board Status"));
    auto* bl = new QVBoxLayout(board);
    NAMED(QLabel, IPTransport_Card_Firmware_Version_Label, board);
    NAMED(QLabel, IPTransport_Xil_Version_Label, board);
    bl->addWidget(IPTransport_Card_Firmware_Version_Label);
    bl->addWidget(IPTransport_Xil_Version_Label);
    c2->addWidget(board);

    // Two views of the same bus setting follow. The check boxes can express both buses at once,
    // the radio buttons only one or none. FillBus fills both groups, and both write to the same
    // Bus field through Edit.
    grpIPDualBus = KovaIPPanelSupport::Group(this, "grpIPDualBus", QStringLiteral("Bus Status"));
    auto* dl = new QHBoxLayout(grpIPDualBus);
    NAMED(QCheckBox, chkIP_Bus_A, QStringLiteral("On Bus A"), grpIPDualBus);
    NAMED(QCheckBox, chkIP_Bus_B, QStringLiteral("On Bus B"), grpIPDualBus);
    dl->addWidget(chkIP_Bus_A);
    dl->addWidget(chkIP_Bus_B);
    grpIPBus = KovaIPPanelSupport::Group(this, "grpIPBus", QStringLiteral("Bus Status"));
    auto* sl = new QVBoxLayout(grpIPBus);
    sl->setSpacing(0);
    NAMED(QRadioButton, IP_OFF_Bus_RadioButton, QStringLiteral("Card is OFF bus"), grpIPBus);
    NAMED(QRadioButton, IP_ON_Bus_RadioButton, QStringLiteral("Card is ON bus A"), grpIPBus);
    NAMED(QRadioButton, rbIPTrans_OnBus_B, QStringLiteral("Card is ON bus B"), grpIPBus);
    // Radio buttons with the same parent exclude one another, so these three need no button group.
    for (QRadioButton* r : {IP_OFF_Bus_RadioButton, IP_ON_Bus_RadioButton, rbIPTrans_OnBus_B})
        sl->addWidget(r);
    c2->addWidget(grpIPDualBus);
    c2->addWidget(grpIPBus);
    connect(chkIP_Bus_A, &QCheckBox::stateChanged, this, &TKovaIPStatusPage::IP_Bus_Change);
    connect(chkIP_Bus_B, &QCheckBox::stateChanged, this, &TKovaIPStatusPage::IP_Bus_Change);
    // A switch between radio buttons emits toggled twice, once for the button going off and once
    // for the one going on. Only the latter is acted on, so one switch makes one edit. The signal
    // also fires when code changes the button, not just on a click.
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

    auto* reboot = KovaIPPanelSupport::Group(this, "GroupBox43", QStringLiteral("&Reboot"));
    auto* rl = new QVBoxLayout(reboot);
    NAMED(QPushButton, BitBtn3, QStringLiteral("&Force Reboot"), reboot);
    rl->addWidget(BitBtn3);
    c2->addWidget(reboot);
    c2->addStretch();
    connect(BitBtn3, &QPushButton::clicked, this, &TKovaIPStatusPage::BitBtn3Click);

    gbxExternalClockAlarms = KovaIPPanelSupport::Group(this, "gbxExternalClockAlarms", QStringLiteral("Clocking Alarm Status"));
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
    auto* reseq = KovaIPPanelSupport::Group(this, "gbxResequencerWarning", QStringLiteral("Resequencer"));
    auto* qg = new QGridLayout(reseq);
    ResequencerDisabledAlarm = Lamp(qg, reseq, "ResequencerDisabledAlarm", QStringLiteral("Resequencer Enabled:"));
    c3->addWidget(reseq);
    // Builds one port group and hands the lamp and label back through the reference parameters.
    // The gray lamp and the starting text stay until ShowStatus gets a port display that differs
    // from the one stored in m_ports.
    auto ethGroup = [&](const char* group, const QString& caption, const char* lamp, const char* label,
                        TStatusIndicator*& lampOut, QLabel*& labelOut) {
        auto* g = KovaIPPanelSupport::Group(this, group, caption);
        auto* gl = new QGridLayout(g);
        lampOut = Lamp(gl, g, lamp, QStringLiteral("Line Active :"));
        lampOut->SetStatus(siGray);
        labelOut = Named(new QLabel(QStringLiteral("Link Not Initialized"), g), label);
        // The link text sits beside the lamp.
        int row = 0, column = 0, rows = 0, columns = 0;
        // Lamp() picks the row itself, so it is asked for here instead of being assumed. Column 2
        // takes the spare width, which leaves caption and lamp at their natural size.
        gl->getItemPosition(gl->indexOf(lampOut), &row, &column, &rows, &columns);
        gl->addWidget(labelOut, row, 2);
        gl->setColumnStretch(2, 1);
        c3->addWidget(g);
    };
    ethGroup("gbxEth0Status", QStringLiteral("Ethernet Port 0 Status"), "Eth0Status", "lblEth0PortSpeed", Eth0Status,
        lblEth0PortSpeed);
    ethGroup("gbxEth1Status", QStringLiteral("Ethernet Port 1 Status"), "Eth1Status", "lblEth1PortSpeed", Eth1Status,
        lblEth1PortSpeed);
    auto* braidcast = Named(new QLabel(QStringLiteral("Braidcast"), this), "imgBraidcast");
    // The last item of this column is the stretch added after the reboot group. With five items
    // the label goes in at index 4 and pushes the stretch to index 5, so it sits right under the
    // reboot group and not at the bottom of the page.
    c2->insertWidget(c2->count() - 1, braidcast);
    c3->addStretch();
}

// Copies the bus setting into both control groups. Bus holds 0 for A, 1 for B and 2 for both, and
// is looked at only while OnBus is set.
void TKovaIPStatusPage::FillBus(const TKova_IP_Configuration& c)
{
    if (!c.Bus.OnBus) {
        chkIP_Bus_A->setChecked(false);
        chkIP_Bus_B->setChecked(false);
        IP_OFF_Bus_RadioButton->setChecked(true);
        return;
    }
    chkIP_Bus_A->setChecked(c.Bus.Bus == 0 || c.Bus.Bus == 2);
    chkIP_Bus_B->setChecked(c.Bus.Bus == 1 || c.Bus.Bus == 2);
    // No radio button stands for both buses, so a value of 2 leaves the radio group as it was;
    // only the check boxes show it.
    if (c.Bus.Bus == 0)
        IP_ON_Bus_RadioButton->setChecked(true);
    else if (c.Bus.Bus == 1)
        rbIPTrans_OnBus_B->setChecked(true);
}

// Slots 7 and 8 are treated as a pair, and a bus held by the card in the other slot cannot be
// chosen here. With slot 7 selected and a type 13 card in slot 8 on bus 0 only, the bus A controls
// are disabled and the bus B controls enabled. The off-bus button is never disabled, so the card
// can be taken off the bus in either case. Needs m_unit to be set.
void TKovaIPStatusPage::EnableBusControls(int slot)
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
    // For other card types the controls keep the enabled state they had; they are not reset to
    // enabled.
    if (type != 9 && type != 13 && type != 15)
        return;
    const bool aFree = !m.IsCardOnBus(other, 0), bFree = !m.IsCardOnBus(other, 1);
    chkIP_Bus_A->setEnabled(aFree);
    IP_ON_Bus_RadioButton->setEnabled(aFree);
    chkIP_Bus_B->setEnabled(bFree);
    rbIPTrans_OnBus_B->setEnabled(bFree);
}

// Sets the one alarm lamp that ShowStatus leaves out, so it has to be called separately when the
// configuration or the stream alarms change. Does nothing without a unit or while no IP card is
// selected.
void TKovaIPStatusPage::ShowResequencerDisabledAlarm()
{
    if (!m_unit || !IsIPSelected())
        return;
    const int slot = Slot();
    TKova_IP_Configuration* ip = m_unit->Model().GetIPConfiguration(slot);
    // A slot without an IP configuration counts as not enabled, which also keeps the null pointer
    // from being dereferenced.
    const bool enabled = ip && ResequencerEnabled(*ip);
    ResequencerDisabledAlarm->SetStatus(IndicationOf(ResequencerLamp(enabled, m_unit->StreamAlarmStates(slot))));
}

// Either check box rebuilds the whole setting from both boxes, so the order of clicks does not
// matter. A and B give 2, B alone 1, A alone 0; with neither, OnBus is false and Bus falls back to
// 0.
void TKovaIPStatusPage::IP_Bus_Change()
{
    Edit([this](TKova_IP_Configuration& c) {
        const bool a = chkIP_Bus_A->isChecked(), b = chkIP_Bus_B->isChecked();
        c.Bus.OnBus = a || b;
        c.Bus.Bus = a && b ? 2 : b ? 1 : 0;
    });
}

void TKovaIPStatusPage::IP_ON_Bus_RadioButtonClick() { Edit([](TKova_IP_Configuration& c) { c.Bus = {true, 0}; }); }

void TKovaIPStatusPage::rbIPTrans_OnBus_BClick() { Edit([](TKova_IP_Configuration& c) { c.Bus = {true, 1}; }); }

// Clears only the flag and keeps the bus number, unlike the two handlers above, which replace both
// fields. FillBus ignores the number while the flag is off.
void TKovaIPStatusPage::IP_OFF_Bus_RadioButtonClick() { Edit([](TKova_IP_Configuration& c) { c.Bus.OnBus = false; }); }

// The read-only refusal comes before the questions, so nobody confirms a reboot that would then be
// refused. Any answer but Yes to either question ends the method before ResetCard is reached.
void TKovaIPStatusPage::BitBtn3Click()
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

void TKovaIPStatusPage::ShowBoard(const TKova_IP_Configuration& c)
{
    IPTransport_Card_Firmware_Version_Label->setText(QStringLiteral("IP Firmware Version : ") + Text(FirmwareVersion(c)));
    IPTransport_Xil_Version_Label->setText(QStringLiteral("Xilinx Date : ") + Text(XilinxDate(c)));
}

// The two flags are independent. The reference rows are set even while the whole group is hidden,
// so the right rows appear once it is shown again.
void TKovaIPStatusPage::ShowClockAlarms(bool shown, bool referenceRows)
{
    gbxExternalClockAlarms->setVisible(shown);
    // Without the reference streams only the first two lamp rows stay in
    // view: the reference-stream rows are hidden rather than squeezed.
    for (TStatusIndicator* lamp : {NetworkSlaveSyncAlarm, NetworkSlaveBackupSyncAlarm})
        SetLampRowVisible(lamp, referenceRows);
}

// Brings the port links and alarm lamps up to date from one card status. The ports are redrawn
// only on a change, the alarm lamps on each call.
void TKovaIPStatusPage::ShowStatus(const TKova_Card_Status& s, const TStatus_Display& d)
{
    const std::pair<TStatusIndicator*, QLabel*> ports[2] = {{Eth0Status, lblEth0PortSpeed}, {Eth1Status, lblEth1PortSpeed}};
    for (int port = 0; port < 2; ++port) {
        // The display now in view is passed in along with the status word, so the result can
        // depend on it. m_ports must therefore match what the lamp and label show; changing either
        // widget elsewhere would leave it stale until the display next differs.
        const TPort_Display p = ShowPortLink(s.StatusWord, port, m_ports[size_t(port)]);
        if (p == m_ports[size_t(port)])
            continue;
        m_ports[size_t(port)] = p;
        ports[port].first->SetStatus(IndicationOf(p.Lamp));
        ports[port].second->setText(Text(p.Text));
    }
    // Pairs each alarm lamp with its field in the display. A new lamp needs a row here, or it
    // keeps the state it was created with.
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
}
