// The Connection Wizard's page of every step. Each page is a table of what
// it does to the controls (show, hide, enable, disable, focus, bring to the
// front), followed by the few things entering the step does: the preset
// cost code, the manual IP profile and manual dial written to the unit, the
// running call duration taken back from the unit and the directory offer.
#include "cassedo_tallisar/CassedoTallisar_Wizard.h"
#include "cassedo_tallisar/CassedoTallisar_IP_Statistics.h"
#include "cassedo_tallisar_window/Speed_Connect_Form.h"

#include "settings/KCS_Global.h"
#include "stores/Record_File.h"
#include "ui/widgets/KCS_Global_Widget.h"
#include "ui/widgets/Status_Indicators.h"

#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>
#include <cmath>

namespace {

// A yellow frame around Target (or around Area of Parent), under it.
QFrame* Highlight(QWidget* parent, const char* name, const QRect& area, QWidget* under = nullptr)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QString::fromLatin1(name));
    // The frame reaches three pixels beyond the area on every side, exactly the width of its
    // border, so the border lies around the control and not over it. An area at 10, 10 of 100 x 20
    // gives a frame at 7, 7 of 106 x 26.
    frame->setGeometry(area.adjusted(-3, -3, 3, 3));
    frame->setStyleSheet(QStringLiteral("QFrame { border: 3px solid #ffd800; background: transparent; }"));
    // A frame may span several controls but is stacked under one of them at most, so it can lie
    // over the others. Letting the mouse through keeps those clickable.
    frame->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (under)
        frame->stackUnder(under);
    frame->hide();
    return frame;
}

// The frame becomes a sibling of the target, because geometry() is in the parent's coordinates and
// stackUnder() works only between siblings. The position is read once, so a control moved later
// leaves its frame behind.
QFrame* HighlightOf(QWidget* target, const char* name)
{
    return Highlight(target->parentWidget(), name, target->geometry(), target);
}

QLabel* Text(QWidget* parent, const QString& caption, const char* name, const QRect& at)
{
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(at);
    return label;
}

} // namespace

// Needs the group boxes, buttons and edit fields of the form to exist and to have their final
// geometry, since new controls are parented to them and the highlight frames copy their positions.
// Call it once, before the first page is shown.
void TfrmQVSpeedConnect::BuildCallDisplays()
{
    labManualIP = Text(gbxIPSettings, QStringLiteral("Manual IP Connection"), "labManualIP", {10, 28, 200, 16});
    labManualIP->hide();
    sbtLookupInfo = new QToolButton(gbxIPSettings);
    sbtLookupInfo->setObjectName(QStringLiteral("sbtLookupInfo"));
    sbtLookupInfo->setText(QStringLiteral("Lookup &Info"));
    sbtLookupInfo->setGeometry(340, 56, 100, 26);
    // A click on the button leaves the keyboard focus where it was, so it does not interrupt an
    // entry.
    sbtLookupInfo->setFocusPolicy(Qt::NoFocus);
    sbtLookupInfo->hide();
    MarkShowsOnly(sbtLookupInfo);
    connect(sbtLookupInfo, &QToolButton::clicked, this, &TfrmQVSpeedConnect::sbtLookupInfoClick);
    panIPRxStatus = Text(gbxIPSettings, QStringLiteral("Receive"), "panIPRxStatus", {340, 100, 94, 22});
    panIPTxStatus = Text(gbxIPSettings, QStringLiteral("Transmit"), "panIPTxStatus", {440, 100, 94, 22});
    for (QWidget* panel : {panIPRxStatus, panIPTxStatus}) {
        static_cast<QLabel*>(panel)->setFrameShape(QFrame::Panel);
        // The indent leaves room for the LED inside the label: it starts at 3 and is 18 wide, so
        // it ends at 21 and the text begins clear of it.
        static_cast<QLabel*>(panel)->setIndent(24);
        panel->hide();
    }
    ledIPRxStatus = new TKWLed(panIPRxStatus);
    ledIPRxStatus->setObjectName(QStringLiteral("ledIPRxStatus"));
    ledIPTxStatus = new TKWLed(panIPTxStatus);
    ledIPTxStatus->setObjectName(QStringLiteral("ledIPTxStatus"));
    for (TKWLed* led : {ledIPRxStatus, ledIPTxStatus})
        led->setGeometry(3, 2, 18, 18);
    labPktsRx = Text(gbxIPSettings, QString(), "labPktsRx", {340, 124, 94, 16});
    labPktsTx = Text(gbxIPSettings, QString(), "labPktsTx", {440, 124, 94, 16});
    Text(gbxIPSettings, QStringLiteral("Rx Buffer:"), "labBufLevel", {446, 48, 90, 14});
    pbBufLevel = new QProgressBar(gbxIPSettings);
    pbBufLevel->setObjectName(QStringLiteral("pbBufLevel"));
    pbBufLevel->setGeometry(446, 64, 88, 12);
    pbBufLevel->setTextVisible(false);
    // The range must not be 0 to 0, which Qt draws as a moving busy bar. With 0 to 1 and the value
    // 0 the bar stands empty until a real level arrives.
    pbBufLevel->setRange(0, 1);
    pbBufLevel->setValue(0);
    labBufLevelLatency = Text(gbxIPSettings, QString(), "labBufLevelLatency", {446, 78, 90, 14});
    labFrameSyncLost = Text(gbxCurrentAudCodec, QStringLiteral("Frame Sync Lost"), "labFrameSyncLost", {420, 8, 120, 16});
    labFrameSyncLost->setStyleSheet(QStringLiteral("color: red"));
    labFrameSyncLost->hide();
    labIMux = Text(gpxAudCodec, QString(), "labIMux", {386, 80, 138, 16});
    labIMux->hide();
    BuildCodecTexts();
    btnSetAudioProfile = new QPushButton(QStringLiteral("Set this &Profile on the Unit"), gpxAudCodec);
    btnSetAudioProfile->setObjectName(QStringLiteral("btnSetAudioProfile"));
    btnSetAudioProfile->setGeometry(146, 52, 200, 24);
    btnSetAudioProfile->setEnabled(false);
    connect(btnSetAudioProfile, &QPushButton::clicked, this, &TfrmQVSpeedConnect::btnSetAudioProfileClick);
    // Two lines: "Channels Required = n" is wider than the room beside the numbers.
    labSDCnctLinesRqd = Text(gbxDial, QString(), "labSDCnctLinesRqd", {416, 44, 124, 34});
    labSDCnctLinesRqd->setWordWrap(true);

    panVU = new QFrame(panMain);
    panVU->setObjectName(QStringLiteral("panVU"));
    panVU->setGeometry(736, 400, 56, 64);
    // The bars are 12 wide and 13 apart, at 1, 14, 27 and 40. The last ends at 52, inside the 56
    // of the panel, and the names run from imgVUa to imgVUd.
    for (int bar = 0; bar < 4; ++bar) {
        // A canvas for one LED bar drawn from origin 2, 58.
        auto* meter = new QLabel(panVU);
        meter->setObjectName(QStringLiteral("imgVU") + QChar(u'a' + bar));
        meter->setGeometry(1 + bar * 13, 1, 12, 62);
        imgVU[std::size_t(bar)] = meter;
    }
    panVU->hide();

    // The right-hand column is stacked by hand: the steps end at 326, the ISDN group runs from 328
    // to 396 and the VU panel starts at 400. All of them end at 792 on the right, so a change to
    // one height means moving the ones below.
    pgcSteps->setGeometry(570, 302, 222, 24);
    gpxISDNLines = new QGroupBox(QStringLiteral("ISDN Lines"), panMain);
    gpxISDNLines->setObjectName(QStringLiteral("gpxISDNLines"));
    gpxISDNLines->setGeometry(570, 328, 222, 68);
    pnlIsdnLinesCassedo->setParent(gpxISDNLines);
    // Set after the change of parent, because the position now counts from the corner of the group
    // box.
    pnlIsdnLinesCassedo->setGeometry(110, 16, 108, 24);
    static_cast<QLabel*>(pnlIsdnLinesCassedo)->setText(QString());
    // The first four LEDs sit in the group box and the last four in the inner panel, yet they form
    // one row. The panel starts at 110, which is 6 + 4 * 26, the place a fifth LED would have, and
    // its top of 16 plus 2 matches the 18 of the others.
    for (int line = 0; line < 8; ++line) {
        QWidget* parent = line < 4 ? static_cast<QWidget*>(gpxISDNLines) : pnlIsdnLinesCassedo;
        const int left = line < 4 ? 6 + line * 26 : (line - 4) * 26;
        auto* led = new TKWLed(parent);
        led->setObjectName(QStringLiteral("ledB") + QString::number(line + 1));
        led->setGeometry(left, line < 4 ? 18 : 2, 18, 18);
        led->setToolTip(QStringLiteral("B") + QString::number(line + 1));
        ledB[std::size_t(line)] = led;
    }
    labISDNStatus = Text(gpxISDNLines, QString(), "labISDNStatus", {6, 44, 210, 16});
    gpxISDNLines->hide();

    pnlRestoreQueuedConnection = Text(panMain,
        QStringLiteral("Restoring a previously scheduled Queued Connection -  please wait a few seconds..."),
        "pnlRestoreQueuedConnection", {60, 150, 480, 60});
    pnlRestoreQueuedConnection->setFrameShape(QFrame::Panel);
    pnlRestoreQueuedConnection->setAlignment(Qt::AlignCenter);
    pnlRestoreQueuedConnection->setAutoFillBackground(true);
    pnlRestoreQueuedConnection->hide();
    pnlWaitingForStatus = Text(this, QStringLiteral("Waiting for Unit Status..."), "pnlWaitingForStatus",
        {250, 4, 300, 22});
    // It stays readable while the whole wizard is disabled.
    QPalette waiting = pnlWaitingForStatus->palette();
    // Qt paints a disabled widget from the Disabled colours, so the active text colour is copied
    // there. It is done on a copy of the palette, which has to be set again to take effect.
    waiting.setColor(QPalette::Disabled, QPalette::WindowText, waiting.color(QPalette::Active, QPalette::WindowText));
    pnlWaitingForStatus->setPalette(waiting);
    pnlWaitingForStatus->hide();

    // The highlight frames, each around the control it points at.
    shpCnctType = Highlight(panMain, "shpCnctType", sbtIPSel->geometry().united(sbtISDNSel->geometry()), sbtIPSel);
    shpCostCode = HighlightOf(edtCostCode, "shpCostCode");
    shpAudPresel = HighlightOf(cbxIPAudioProfile, "shpAudPresel");
    shpIPedit = HighlightOf(edtIPEdit, "shpIPedit");
    // The union of the two keys' rectangles also takes in whatever lies between them, so one frame
    // serves for the block of keys.
    shpKeypad = Highlight(panMain, "shpKeypad", sbtDigit[1]->geometry().united(sbtBS->geometry()), sbtDigit[1]);
    shpEnter = HighlightOf(sbtEnter, "shpEnter");
    shpIPpresel = HighlightOf(cbxIPConnectProfile, "shpIPpresel");
    shpManIP = HighlightOf(sbtManIP, "shpManIP");
    shpAutoDisconnect = Highlight(panMain, "shpAutoDisconnect",
        sbtAutoDis35->geometry().united(sedAutoDiscMin->geometry()), sbtAutoDis35);
    shpLookUp = HighlightOf(sbtLookup, "shpLookUp");
    shpConnect = Highlight(panMain, "shpConnect", sbtIpConnect->geometry().united(sbtIPQueue->geometry()),
        sbtIpConnect);
    shpSpeedDial = HighlightOf(cbxSpeedDialsSelection, "shpSpeedDial");
    shpManualDial = HighlightOf(sbtManualDial, "shpManualDial");
}

// The one list of all the frames. HideHighlights calls each entry without a null check, so all
// fourteen must exist before the first page, including shpDialNumbers, which BuildCallDisplays
// does not create. A new frame has to be added here, with the array size, or it stays on when the
// step changes.
std::array<QFrame*, 14> TfrmQVSpeedConnect::HighlightFrames() const
{
    return {shpCnctType, shpCostCode, shpAudPresel, shpIPedit, shpKeypad, shpEnter, shpIPpresel, shpManIP,
        shpAutoDisconnect, shpLookUp, shpConnect, shpSpeedDial, shpDialNumbers, shpManualDial};
}

// Also turns the duration text grey again, so a page that wants it blue must call ShowDurationBlue
// after this.
void TfrmQVSpeedConnect::HideHighlights()
{
    for (QFrame* frame : HighlightFrames())
        frame->hide();
    stxAutoDiscTime->setStyleSheet(QStringLiteral("color: gray"));
}

// Carries out the rows from first to last, so a later row wins when a control is named twice.
// Within a row hide comes after show and disable after enable. A null control is skipped.
void TfrmQVSpeedConnect::ApplyPage(std::initializer_list<TPageRow> rows)
{
    QWidget* focus = nullptr;
    for (const TPageRow& row : rows) {
        if (!row.Control)
            continue;
        if (row.Ops & poShow)
            row.Control->show();
        if (row.Ops & poHide)
            row.Control->hide();
        if (row.Ops & poEnable)
            row.Control->setEnabled(true);
        if (row.Ops & poDisable)
            row.Control->setEnabled(false);
        if (row.Ops & poFront)
            row.Control->raise();
        // The focus is only noted here and given after the last row, because a widget that is
        // still hidden or disabled cannot take it. With several focus rows the last one counts.
        if (row.Ops & poFocus)
            focus = row.Control;
    }
    if (focus)
        focus->setFocus();
}

// The common end of the pages: the queue panel and its timer do not outlive a change of step. It
// has to come after the page's own enabling, or the read-only pass would run too early and miss
// those controls.
void TfrmQVSpeedConnect::EndPage()
{
    pnlQueue->hide();
    tmrQueue.stop();
    // A read-only wizard takes back what the page enabled at once.
    if (ReadOnlyTimer.isActive())
        ReadOnlyTimerTimer();
}

// Puts the IP side back to having no call: status panels and VU meter gone, connect, queue and
// drop disabled, and the duration cleared so that it does not carry over to the next call. The
// buttons stay visible, as the next page decides which set is shown.
void TfrmQVSpeedConnect::LeaveIPCall()
{
    ApplyPage({{panIPRxStatus, poHide}, {panIPTxStatus, poHide}, {panVU, poHide}, {sbtIpConnect, poDisable},
        {sbtIPQueue, poDisable}, {sbtIPDrop, poDisable}});
    SetAutoDisconnect(ConnectTexts::NoAutoDisconnect);
    pnlQueue->hide();
    tmrQueue.stop();
}

// The ISDN counterpart of LeaveIPCall, with the line LEDs hidden in place of the IP status panels.
void TfrmQVSpeedConnect::LeaveIsdnCall()
{
    ApplyPage({{gpxISDNLines, poHide}, {panVU, poHide}, {sbtDialConnect, poDisable}, {sbtDialQueue, poDisable},
        {sbtDialDrop, poDisable}});
    SetAutoDisconnect(ConnectTexts::NoAutoDisconnect);
    pnlQueue->hide();
    tmrQueue.stop();
}

// The cost-code step of both machines: the queued connection is restored,
// or a preset cost code fills the box and is confirmed 500 ms later.
void TfrmQVSpeedConnect::CostCodeEntry()
{
    edtCostCode->setEnabled(false);
    // While a queued connection is restored no preset is loaded and tmrSkipCostCode is not
    // started, so the box shows the cost code already held in m_costCodeText.
    if (m_unit && m_unit->QueuedConnectionTime() > 0) {
        pnlRestoreQueuedConnection->show();
        pnlRestoreQueuedConnection->raise();
        tmrRestoreQueue.setInterval(2500);
        tmrRestoreQueue.start();
    } else {
        const QByteArray preset = GetJournalistPresetCostCode().toLatin1();
        // A preset shorter than a full cost code is not used at all: the box starts blank and no
        // timer confirms it, so the user has to type the code.
        if (preset.size() < ConnectTexts::CostCodeLength) {
            SetCostCodeText({});
        } else {
            SetCostCodeText(preset);
            tmrSkipCostCode.start();
        }
    }
    edtCostCode->setText(QString::fromLatin1(m_costCodeText));
    // Enabled before the focus is set, since a disabled box would not accept it.
    edtCostCode->setEnabled(true);
    edtCostCode->setFocus();
    // A new connection begins here, so an entry looked up for the previous one must not fill in
    // its destination.
    LookUpEntry.Valid = 0;
}

void TfrmQVSpeedConnect::ShowDurationBlue() { stxAutoDiscTime->setStyleSheet(QStringLiteral("color: blue")); }

// The connected steps: the running duration restored, and the duration
// buttons on while a duration is set.
void TfrmQVSpeedConnect::ConnectedDurations()
{
    // Comes first because it may set m_autoDisconnectSecs, which the lines below read.
    RestoreRunningDuration();
    // A negative number of seconds stands for no duration; 0 still counts as one that is set.
    const bool timed = m_autoDisconnectSecs >= 0;
    EnableDurationButtons(timed);
    shpAutoDisconnect->setVisible(timed);
    if (timed)
        ShowDurationBlue();
}

// A duration handed to the unit when the wizard last closed runs on here.
void TfrmQVSpeedConnect::RestoreRunningDuration()
{
    // A duration already held by the wizard has priority, and without a unit or a stored end time
    // there is nothing to restore.
    if (m_autoDisconnectSecs >= 0 || !m_unit || m_unit->AutoDisconnectTime() <= 0)
        return;
    // The unit keeps the moment of disconnection, counted in days, so the difference to now times
    // 86400 gives the seconds left. With 0.0125 days to go that is 1080 seconds. Rounding keeps a
    // tiny floating-point error from costing a whole second.
    const double seconds = (m_unit->AutoDisconnectTime() - TAbstractQelUnit::DateTimeNow()) * 86400.0;
    SetAutoDisconnect(int(std::lround(seconds)));
    // Cleared once taken over, so the same end time is not restored a second time.
    m_unit->SetAutoDisconnectTime(0);
}

// Stores the typed address in the unit's highest profile number, then makes sure the list offers
// it. Numbers count from 0, so a unit with 100 profiles uses 99. With no profiles, or when the
// write fails, the list is left alone.
void TfrmQVSpeedConnect::WriteManualIPProfile()
{
    const int number = Unit().MaxIPProfiles() - 1;
    if (number < 0 || !Unit().WriteManualIPProfile(m_manualIPAddress))
        return;
    // Events are handled during these waits, so the state of the form may change meanwhile. When
    // PumpWait returns false the method ends without touching the list.
    for (int step = 0; step < 10; ++step)
        if (!PumpWait(20, 1))
            return;
    // The entry is recognised by its number and not by its name, so repeated manual calls do not
    // add it twice.
    for (int i = 0; i < cbxIPConnectProfile->count(); ++i)
        if (ConnectTexts::ListEntryNumber(cbxIPConnectProfile->itemText(i).toLatin1()) == number)
            return;
    // The text must keep the form "number. name", because the search above reads the number back
    // from it.
    cbxIPConnectProfile->addItem(QString::number(number) + QStringLiteral(". ")
        + QString::fromLatin1(TCassedoTallisar_Wizard::ManualIPProfileName));
}

// Writes the manual numbers with the chosen audio profile to the highest speed dial, lists that
// entry if needed and then reports the numbers as done. A failed write skips only the list and the
// step still moves on, whereas a false from PumpWait leaves without any event.
void TfrmQVSpeedConnect::StoreManualDial()
{
    const int number = Unit().MaxSpeedDials() - 1;
    if (number >= 0 && Unit().WriteManualDial(m_manualDialNumbers, ConnectTexts::TextNumber(m_audioProfileText, 0))) {
        for (int step = 0; step < 10; ++step)
            if (!PumpWait(20, 1))
                return;
        bool listed = false;
        for (int i = 0; i < cbxSpeedDialsSelection->count(); ++i)
            listed = listed || ConnectTexts::ListEntryNumber(cbxSpeedDialsSelection->itemText(i).toLatin1()) == number;
        if (!listed)
            cbxSpeedDialsSelection->addItem(QString::number(number) + QStringLiteral(". ")
                + QString::fromLatin1(TCassedoTallisar_Wizard::ManualDialName));
    }
    // The optional handler hears of the event before the state machine gets it, so it runs ahead
    // of the page change that may follow.
    if (OnConnectEvent)
        OnConnectEvent(3, ceDialNumbersDone, 0, {});
    m_dialMachine->PostEvent(ceDialNumbersDone);
}

void TfrmQVSpeedConnect::ShowIPPage(TIPConnectState state)
{
    // The old frames go first, as the table of the new page then shows its own. Clearing them
    // later would remove those too.
    HideHighlights();
    const bool manualEnabled = IsJournalistManualEnabled();
    const bool queueing = IsJournalistQueueingEnabled();
    // On the step where the profile is picked only entries of the list can be chosen; on the other
    // steps the box can also hold a text that is not in the list.
    cbxIPConnectProfile->setEditable(state != ipsIPProfile);
    switch (state) {
    case ipsSelectType:
        ApplyPage({{gbxIPSettings, poHide}, {gpxAudCodec, poHide}, {shpCnctType, poShow}, {sbtIPSel, poEnable},
            {sbtISDNSel, poEnable}, {sbtLookup, poDisable}, {bbtBack, poDisable}});
        EnableDurationButtons(false);
        break;
    case ipsCostCode:
        ApplyPage({{shpKeypad, poShow}, {shpEnter, poShow}, {labIMux, poHide}, {gbxDial, poHide},
            {gbxIPSettings, poShow}, {gpxAudCodec, poShow}, {sbtDialConnect, poHide}, {sbtDialQueue, poHide},
            {sbtDialDrop, poHide}, {sbtIpConnect, poShow | poDisable}, {sbtIPQueue, poDisable},
            {sbtIPDrop, poShow | poDisable}, {edtIpPreselNo, poShow | poDisable},
            {cbxIPConnectProfile, poShow | poDisable}, {labManualIP, poHide}, {sbtManIP, poHide},
            {edtAudProfileNo, poDisable}, {cbxDialAudioProfile, poHide}, {cbxIPAudioProfile, poShow | poDisable},
            {btnSetAudioProfile, poDisable}, {sbtIPSel, poEnable}, {sbtISDNSel, poEnable}, {bbtBack, poDisable},
            {sbtLookup, poDisable}, {shpCostCode, poShow}, {sbtLookupInfo, poHide}});
        // The table only disables the queue button; whether it is seen at all depends on the
        // queueing setting.
        sbtIPQueue->setVisible(queueing);
        EnableDurationButtons(false);
        SetManualIPMode(false);
        // Called after the table, because it enables the cost code box and gives it the focus
        // itself.
        CostCodeEntry();
        break;
    case ipsIPProfile:
        ApplyPage({{gbxIPSettings, poShow}, {gpxAudCodec, poShow}, {edtIpPreselNo, poShow | poDisable},
            {cbxIPConnectProfile, poShow | poEnable | poFocus}, {labManualIP, poHide}, {bbtBack, poEnable},
            {sbtLookup, poEnable}, {edtCostCode, poDisable}, {edtAudProfileNo, poDisable},
            {cbxIPAudioProfile, poDisable}, {btnSetAudioProfile, poDisable}, {shpIPpresel, poShow},
            {shpLookUp, poShow}, {sbtLookupInfo, poHide}});
        // The manual button and its frame appear together, and only where manual entry is allowed.
        sbtManIP->setVisible(manualEnabled);
        sbtManIP->setEnabled(manualEnabled);
        shpManIP->setVisible(manualEnabled);
        EnableDurationButtons(false);
        SetManualIPMode(false);
        // Coming back to this step starts the choice of destination afresh, so neither an earlier
        // look-up nor an earlier manual address counts any longer.
        LookUpEntry.Valid = 0;
        DestinationEntered = false;
        break;
    case ipsAudioProfile:
        // Leaving the address entry leads here, so this is where the typed address is complete and
        // can be stored. A failed write does not hold up the page.
        if (m_manualIPMode)
            WriteManualIPProfile();
        ApplyPage({{edtIpPreselNo, poDisable}, {cbxIPConnectProfile, poDisable}, {edtAudProfileNo, poDisable},
            {cbxIPAudioProfile, poEnable | poFocus}, {btnSetAudioProfile, poEnable}, {sbtLookup, poDisable},
            {sbtManIP, poHide}, {edtIPEdit, poDisable}, {edtCostCode, poDisable}, {shpAudPresel, poShow}});
        EnableDurationButtons(false);
        break;
    case ipsAutoDisconnect:
        ApplyPage({{edtAudProfileNo, poDisable}, {cbxIPAudioProfile, poDisable}, {btnSetAudioProfile, poDisable},
            {cbxIPConnectProfile, poDisable}, {shpAutoDisconnect, poShow}, {sbtIpConnect, poDisable},
            {sbtIPQueue, poDisable}, {edtCostCode, poDisable}});
        EnableDurationButtons(true);
        ShowDurationBlue();
        // Works only after EnableDurationButtons(true), since a disabled button cannot take the
        // focus.
        sbtAutoDis35->setFocus();
        // Entering the step, also by going back to it, drops the duration chosen before.
        SetAutoDisconnect(ConnectTexts::NoAutoDisconnect);
        break;
    case ipsReadyToConnect:
        ApplyPage({{sbtDialConnect, poHide}, {sbtDialQueue, poHide}, {sbtDialDrop, poHide},
            {sbtIpConnect, poShow | poEnable}, {cbxIPConnectProfile, poDisable}, {cbxIPAudioProfile, poDisable},
            {btnSetAudioProfile, poDisable}, {edtCostCode, poDisable}, {shpConnect, poShow}});
        sbtIPQueue->setEnabled(queueing);
        EnableDurationButtons(false);
        ShowDurationBlue();
        // The cost code reaches the unit before the connect button can be used, so the call is
        // made under the code entered for it.
        Unit().SetCostCode(m_costCodeText);
        break;
    case ipsConnecting:
        // While a call is being set up only the drop button is left on; the type buttons and Back
        // are locked, so the wizard cannot walk away from a running call.
        ApplyPage({{shpConnect, poShow}, {shpAutoDisconnect, poShow}, {sbtIpConnect, poDisable},
            {sbtIPQueue, poDisable}, {sbtIPDrop, poEnable}, {sbtIPSel, poDisable}, {sbtISDNSel, poDisable},
            {bbtBack, poDisable}, {edtCostCode, poDisable}, {cbxIPConnectProfile, poDisable},
            {panIPRxStatus, poShow}, {panIPTxStatus, poShow}, {panVU, poShow}});
        ShowDurationBlue();
        break;
    case ipsConnected:
        ApplyPage({{gbxIPSettings, poShow}, {edtIpPreselNo, poDisable}, {cbxIPConnectProfile, poDisable},
            {edtAudProfileNo, poDisable}, {cbxIPAudioProfile, poDisable}, {btnSetAudioProfile, poDisable},
            {edtIPEdit, poDisable}, {edtCostCode, poDisable}, {sbtManIP, poHide}, {panIPRxStatus, poShow},
            {panIPTxStatus, poShow}, {panVU, poShow}, {sbtIpConnect, poDisable}, {sbtIPQueue, poDisable},
            {sbtIPDrop, poEnable}, {shpConnect, poShow}, {sbtIPSel, poDisable}, {sbtISDNSel, poDisable},
            {bbtBack, poDisable}});
        // Has to precede the hint, whose wording depends on whether a duration is running, and
        // that may only now have been restored.
        ConnectedDurations();
        if (m_unit)
            m_unit->IPStatistics().SetIPStatsPolling(true);
        ShowHint(TIPConnectStateM::IPStateHint(state, m_autoDisconnectSecs > 0));
        // Handling the waiting events may close the wizard. In that case the directory offer and
        // EndPage are skipped; a false without closing does not stop the page.
        if (!PumpWait(0, 0) && m_closing)
            return;
        OfferDirectoryEntry(0);
        break;
    case ipsLookUp: SetManualIPMode(false); break;
    case ipsManualIP:
        ApplyPage({{shpKeypad, poShow}, {shpEnter, poShow}, {sbtManIP, poHide}, {labManualIP, poShow},
            {edtIpPreselNo, poHide}, {cbxIPConnectProfile, poHide}, {shpIPedit, poShow}, {sbtLookup, poDisable}});
        // The text of the box is taken over first, and a valid look-up entry then replaces it. The
        // other way round the old text would win over the looked-up address.
        SetManualIPText(edtIPEdit->text().toLatin1());
        SetManualIPMode(true);
        if (LookUpEntry.Valid)
            SetManualIPText(LookUpEntry.IP_ADDR.trimmed());
        edtIPEdit->setFocus();
        DestinationEntered = true;
        break;
    }
    EndPage();
}

void TfrmQVSpeedConnect::ShowDialPage(TDialConnectState state, TDialConnectState previous)
{
    // The type step leaves the frames alone, because ShowIPPage puts shpCnctType up for its own
    // type step and clearing here could take it away again.
    if (state != dcsSelectType)
        HideHighlights();
    const bool manualEnabled = IsJournalistManualEnabled();
    const bool queueing = IsJournalistQueueingEnabled();
    cbxSpeedDialsSelection->setEditable(state != dcsSpeedDial);
    switch (state) {
    case dcsSelectType:
        ApplyPage({{sbtLookup, poDisable}, {bbtBack, poDisable}});
        EnableDurationButtons(false);
        break;
    case dcsCostCode:
        ApplyPage({{edtIPEdit, poDisable}, {shpKeypad, poShow}, {shpEnter, poShow}, {gbxDial, poShow},
            {gpxAudCodec, poShow}, {panVU, poHide}, {gpxISDNLines, poHide}, {sbtManualDial, poHide},
            {sbtDialConnect, poShow | poDisable}, {sbtDialQueue, poDisable}, {sbtDialDrop, poShow | poDisable},
            {sbtIpConnect, poHide}, {sbtIPDrop, poHide}, {sbtIPQueue, poHide | poDisable},
            {edtDialPreselNo, poDisable}, {cbxSpeedDialsSelection, poDisable}, {edtAudProfileNo, poDisable},
            {cbxIPAudioProfile, poHide}, {cbxDialAudioProfile, poShow | poDisable}, {btnSetAudioProfile, poDisable},
            {sbtIPSel, poEnable}, {sbtISDNSel, poEnable}, {bbtBack, poDisable}, {sbtLookup, poDisable},
            {shpCostCode, poShow}, {sbtLookupInfo, poHide}});
        sbtDialQueue->setVisible(queueing);
        labIMux->setVisible(IsJournalistDetailEnabled());
        EnableDurationButtons(false);
        SetManualDialMode(false);
        CostCodeEntry();
        break;
    case dcsSpeedDial:
        ApplyPage({{gbxDial, poShow}, {gpxAudCodec, poShow}, {shpSpeedDial, poShow}, {panVU, poHide},
            {gpxISDNLines, poHide}, {cbxIPAudioProfile, poHide}, {cbxDialAudioProfile, poShow | poDisable},
            {btnSetAudioProfile, poDisable}, {shpLookUp, poShow}, {edtCostCode, poDisable},
            {edtAudProfileNo, poDisable}, {edtDialPreselNo, poDisable}, {sbtLookup, poEnable}, {bbtBack, poEnable},
            {sbtLookupInfo, poHide}});
        labIMux->setVisible(IsJournalistDetailEnabled());
        sbtManualDial->setVisible(manualEnabled);
        sbtManualDial->setEnabled(manualEnabled);
        shpManualDial->setVisible(manualEnabled);
        SetManualDialMode(false);
        for (QLineEdit* edit : edtDial)
            edit->setEnabled(false);
        EnableDurationButtons(false);
        // Kept until the end, after the manual mode is off and the number fields are disabled, so
        // that nothing above takes back the visible state or the focus of the list.
        ApplyPage({{cbxSpeedDialsSelection, poShow | poEnable | poFocus}});
        LookUpEntry.Valid = 0;
        DestinationEntered = false;
        break;
    // Both steps choose an audio profile with the same page. In the manual one the profile comes
    // before the numbers, so manual mode is switched on here and the destination counts as
    // entered.
    case dcsAudioProfile:
    case dcsManualAudioProfile:
        if (state == dcsManualAudioProfile)
            SetManualDialMode(true);
        ApplyPage({{sbtManualDial, poHide}, {sbtLookup, poDisable}, {edtDialPreselNo, poDisable},
            {cbxSpeedDialsSelection, poDisable}, {edtAudProfileNo, poDisable}, {cbxDialAudioProfile, poEnable},
            {btnSetAudioProfile, poEnable}, {shpAudPresel, poShow}});
        for (QLineEdit* edit : edtDial)
            edit->setEnabled(false);
        EnableDurationButtons(false);
        cbxDialAudioProfile->setFocus();
        DestinationEntered = state == dcsManualAudioProfile;
        break;
    case dcsAutoDisconnect:
        ApplyPage({{cbxSpeedDialsSelection, poDisable}, {edtDialPreselNo, poDisable}, {edtAudProfileNo, poDisable},
            {cbxDialAudioProfile, poDisable}, {btnSetAudioProfile, poDisable}, {sbtDialConnect, poDisable},
            {sbtDialQueue, poDisable}, {shpAutoDisconnect, poShow}});
        for (QLineEdit* edit : edtDial)
            edit->setEnabled(false);
        EnableDurationButtons(true);
        ShowDurationBlue();
        sbtAutoDis35->setFocus();
        SetAutoDisconnect(ConnectTexts::NoAutoDisconnect);
        break;
    case dcsReadyToDial:
        ApplyPage({{shpConnect, poShow}, {cbxDialAudioProfile, poDisable}, {btnSetAudioProfile, poDisable},
            {sbtDialConnect, poEnable | poFront}, {sbtDialQueue, poFront}});
        sbtDialQueue->setEnabled(queueing);
        EnableDurationButtons(false);
        ShowDurationBlue();
        Unit().SetCostCode(m_costCodeText);
        break;
    case dcsDialling:
        ApplyPage({{shpAutoDisconnect, poShow}, {sbtIPSel, poDisable}, {sbtISDNSel, poDisable},
            {bbtBack, poDisable}, {panVU, poShow}, {gpxISDNLines, poShow}, {sbtDialConnect, poDisable},
            {sbtDialQueue, poDisable}, {sbtDialDrop, poEnable}});
        ShowDurationBlue();
        break;
    case dcsConnected:
        ApplyPage({{gbxDial, poShow}, {panVU, poShow}, {gpxISDNLines, poShow}, {edtCostCode, poDisable},
            {edtDialPreselNo, poDisable}, {cbxSpeedDialsSelection, poDisable}, {edtAudProfileNo, poDisable},
            {sbtDialConnect, poShow | poDisable}, {sbtDialQueue, poDisable}, {sbtDialDrop, poShow | poEnable},
            {sbtIPSel, poDisable}, {sbtISDNSel, poDisable}, {bbtBack, poDisable}, {sbtLookupInfo, poHide}});
        ConnectedDurations();
        // Follows ConnectedDurations for the same reason as on the IP page: the hint must see a
        // restored duration.
        ShowHint(TDialConnectStateM::DialStateHint(state, m_autoDisconnectSecs > 0));
        OfferDirectoryEntry(0);
        break;
    case dcsLookUp: break;
    case dcsDialNumber1: {
        ApplyPage({{shpKeypad, poShow}, {shpEnter, poShow}, {edtAudProfileNo, poDisable},
            {cbxDialAudioProfile, poDisable}, {btnSetAudioProfile, poDisable}});
        // The same highest number that StoreManualDial writes to, so both must keep the same
        // calculation.
        const int manual = Unit().MaxSpeedDials() - 1;
        bool listed = false;
        for (int i = 0; i < cbxSpeedDialsSelection->count(); ++i)
            listed = listed || ConnectTexts::ListEntryNumber(cbxSpeedDialsSelection->itemText(i).toLatin1()) == manual;
        if (!listed && manual >= 0)
            AddSpeedDial(QByteArray::number(manual) + ". " + TCassedoTallisar_Wizard::ManualDialName);
        SetSpeedDialText(QByteArray::number(manual));
        // Looked-up numbers are filled in only when arriving from the manual profile step. Coming
        // back from a later number keeps what the user has typed.
        if (previous == dcsManualAudioProfile && LookUpEntry.Valid) {
            // All eight places are written, not just those in use. With two channels used, places
            // 0 and 1 get the entry's numbers and 2 to 7 are emptied, so nothing is left of an
            // earlier call.
            for (int channel = 1; channel <= 8; ++channel)
                m_manualDialNumbers[std::size_t(channel - 1)]
                    = channel <= DialChannelsUsed() ? LookUpEntry.Dial(channel).trimmed() : QByteArray();
            for (int channel = 1; channel <= 8; ++channel)
                DialEditOfChannel(channel)->setText(QString::fromLatin1(m_manualDialNumbers[std::size_t(channel - 1)]));
            tmrSkipManualDials.start();
        }
        SetManualDialMode(true);
        // A profile without a rate shows all eight numbers.
        ShowDialNumberFields(m_channelsRequired > 0 ? m_channelsRequired : 8);
        // ShowDialNumberPage moves by one channel at a time, so the count has to start from the
        // first.
        SelectDialChannel(1);
        break;
    }
    default: break;
    }
    EndPage();
}

// The page of a further dial number: it either moves to the neighbouring number field or, when no
// more numbers are needed, stores them all. It does not go through EndPage and so repeats the
// read-only pass itself.
void TfrmQVSpeedConnect::ShowDialNumberPage(TDialConnectState state)
{
    // The channel comes from the numeric value of the state: 11 gives channel 2, 12 gives channel
    // 3. The number states must therefore stay consecutive and keep their values.
    const int channel = int(state) - 9;
    // With two channels required, the state for channel 3 means that the last number is in, so the
    // numbers are stored and no field is selected.
    if (m_channelsRequired < channel || channel > 8) {
        StoreManualDial();
        return;
    }
    // One step back or forward from the current channel: for channel 2 the selection moves down
    // from 3 or up from 1. It lands on the right field only when the two are neighbours.
    SelectDialChannel(channel < m_dialChannel ? m_dialChannel - 1 : m_dialChannel + 1);
    ShowHint(TDialConnectStateM::DialStateHint(state, m_autoDisconnectSecs > 0));
    if (ReadOnlyTimer.isActive())
        ReadOnlyTimerTimer();
}

QString TfrmQVSpeedConnect::LookupInfoText(const TLookUpEntry& entry)
{
    // Trimmed before the test, so a location of nothing but spaces also counts as undefined.
    const QByteArray location = entry.LOCATION.trimmed().isEmpty() ? QByteArray("Undefined Location")
                                                                   : entry.LOCATION.trimmed();
    // Both 0 and MaxAudioProfile are valid; a number outside that range is shown as unknown.
    const QByteArray profile = entry.AUDIO_PROFILE >= 0 && entry.AUDIO_PROFILE <= ConnectTexts::MaxAudioProfile
        ? QByteArray::number(entry.AUDIO_PROFILE)
        : QByteArray("Unknown");
    // The parts are joined as bytes and converted once as Latin-1, so accented letters in the
    // entry's fields are read by that code page and not as UTF-8.
    return QString::fromLatin1("Info for Look-Up entry " + entry.NAME + " (" + location + "):\r\n\r\n"
        + "Contact Name       : " + entry.CONTACT_NAME + "\r\n" + "Contact Phone      : " + entry.CONTACT_PHONE
        + "\r\n" + "Last Audio Profile : " + profile);
}

void TfrmQVSpeedConnect::sbtLookupInfoClick()
{
    // Without a valid entry the click does nothing. Otherwise the text goes to ShowBox if one is
    // set, and to the normal message box if not.
    if (!LookUpEntry.Valid)
        return;
    (ShowBox ? ShowBox : MessageBoxFunction(this))(QMessageBox::Information, LookupInfoText(LookUpEntry),
        QMessageBox::Ok);
}
