/*
 * Builds the connection form and turns its clicks, keys and text edits into events for two state
 * machines, one for IP (type 2) and one for ISDN dialling (type 3). PostConnectEvent routes an
 * event to the machine of the current type, after OnConnectEvent has been told of it. The value
 * setters hold the text of record in members such as m_speedDialText and copy it into the widgets,
 * while the page methods show the step that belongs to a machine's state. Calls to the unit go
 * through Unit(), which falls back to a stub that refuses them when no unit is there. The widgets
 * must exist before anything else runs, and the machines are created once, by whichever of
 * binding, showing or choosing a type comes first.
 */
#include "cassedo_tallisar/CassedoTallisar_Wizard.h"
#include "cassedo_tallisar/CassedoTallisar_Calls.h"
#include "cassedo_tallisar_window/Speed_Connect_Form.h"

#include "cassedo_tallisar_window/CassedoTallisar_Render_Image.h"
#include "cassedo_tallisar_window/Speed_Dial_Dialogs.h"
#include "cassedo_tallisar_window/CassedoTallisar_Window_Text.h"
#include "platform/Wait_Helper.h"
#include "settings/KCS_Global.h"
#include "ui/widgets/KCS_Global_Widget.h"
#include "ui/widgets/Status_Indicators.h"
#include "ui/widgets/Text_Fit.h"

#include <QApplication>
#include <QCloseEvent>
#include <QRadioButton>
#include <QTabWidget>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>
#include <iterator>

namespace {

// Rows of the dial numbers, one pitch apart.
constexpr int DialRowPitch = 21;


// The unit calls before a unit is bound: every call is refused.
class TNoUnitCalls : public IConnectUnitCalls {
public:
    // With both maxima at 0 the highest permitted number is -1, so SetIPProfileText and
    // SetSpeedDialText turn down each number from 0 upwards while no unit is bound.
    int MaxIPProfiles() const override { return 0; }
    int MaxSpeedDials() const override { return 0; }
    void SetCostCode(const QByteArray&) override { }
    void SelectIPProfile(int) override { }
    void SelectIPAudioProfile(int) override { }
    QByteArray CheckIPAudioCombination(int, int) override { return NoUnit; }
    bool ConnectIP() override { return false; }
    void DropIP() override { }
    void SelectSpeedDial(int) override { }
    void SelectDialAudioProfile(int) override { }
    void SendIsdnCallAudioProfile(int) override { }
    bool DialIsdn() override { return false; }
    bool DropIsdn() override { return false; }
    bool IsDualLine1Up() const override { return false; }
    bool IsDualLine2Up() const override { return false; }
    bool DropDualDestinationLine2() override { return false; }
    // Gives SetConnectionType a reason to show as the hint after ChangeOperatingMode has returned
    // false.
    QByteArray CallRefusal() const override { return NoUnit; }
    bool ChangeOperatingMode(int) override { return false; }
    bool PauseMs(int) override { return false; }
    static constexpr const char* NoUnit = "The wizard is bound to no unit";
};

// One stub serves all forms; it holds no state, and the function-local static is made on first
// use.
TNoUnitCalls& NoUnitCalls()
{
    static TNoUnitCalls calls;
    return calls;
}

// The step names of the plain pages, by state.
const char* const IPPageNames[] = {"Select Type", "Cost Code", "IP Profile", "Audio Profile", "Call Duration",
    "Ready to Connect", "Connecting", "Connected", "Look-Up", "Manual IP"};
// ShowDialStatePage uses the state's number as the index, so the order here must follow
// TDialConnectState, as the table above must follow TIPConnectState. A name that occurs in both
// tables shares one page.
const char* const DialPageNames[] = {"Select Type", "Cost Code", "Speed Dial", "Audio Profile", "Manual Audio Profile",
    "Call Duration", "Ready to Dial", "Dialling", "Connected", "Look-Up", "Dial Number 1", "Dial Number 2",
    "Dial Number 3", "Dial Number 4", "Dial Number 5", "Dial Number 6", "Dial Number 7", "Dial Number 8",
    "Verify Dial Numbers"};

// A dynamic property holds a number whose meaning depends on the widget: channel 1 to 8 on dial
// edits and labels, a key code on keypad buttons, and the two group marks below.
constexpr const char* TagProperty = "Tag";
constexpr int DetailTag = 999;
constexpr int DurationTag = 1001;

// A widget without the property gives 0, the same as a null object, so 0 cannot serve as a tag.
int TagOf(const QObject* object) { return object ? object->property(TagProperty).toInt() : 0; }

using CassedoTallisarWindowText::Bytes;

QToolButton* KeyButton(QWidget* parent, const QString& caption, const char* name, QRect at)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(caption);
    button->setGeometry(at);
    return button;
}

QLabel* PlacedLabel(QWidget* parent, const QString& caption, QPoint at)
{
    auto* label = new QLabel(caption, parent);
    label->move(at);
    label->adjustSize();
    return label;
}

// A maxLength of 0 or less keeps the edit's default limit, and a null pattern means no validator.
// The validator is a child of the edit and is deleted with it.
QLineEdit* PlacedEdit(QWidget* parent, const char* name, QRect at, int maxLength, const char* pattern)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setGeometry(at);
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    if (pattern)
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QString::fromLatin1(pattern)), edit));
    return edit;
}

QComboBox* PlacedList(QWidget* parent, const char* name, QRect at)
{
    auto* list = new QComboBox(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setGeometry(at);
    return list;
}

} // namespace

// BuildControls has to come first: the timers' work and SetAutoDisconnect both reach for widgets
// it creates.
TfrmQVSpeedConnect::TfrmQVSpeedConnect(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmQVSpeedConnect"));
    setWindowTitle(QStringLiteral("Connection Wizard"));
    BuildControls();
    // Every timer but the call-duration countdown starts disabled.
    const struct {
        QTimer* Timer;
        int Interval;
        void (TfrmQVSpeedConnect::*Tick)();
    } timers[] = {
        {&tmrAutoDisc, 1000, &TfrmQVSpeedConnect::tmrAutoDiscTimer},
        {&tmrQueue, 1000, &TfrmQVSpeedConnect::tmrQueueTimer},
        {&tmrModeChangetimeOut, 500, &TfrmQVSpeedConnect::tmrModeChangetimeOutTimer},
        {&tmrSkipCostCode, 500, &TfrmQVSpeedConnect::tmrSkipCostCodeTimer},
        {&tmrSkipManualDials, 100, &TfrmQVSpeedConnect::tmrSkipManualDialsTimer},
        {&tmrRefreshCurrentAlgo, 2000, &TfrmQVSpeedConnect::tmrRefreshCurrentAlgoTimer},
        {&tmrRestoreQueue, 2500, &TfrmQVSpeedConnect::tmrRestoreQueueTimer},
        {&tmrUnitLockOut, 100, &TfrmQVSpeedConnect::tmrUnitLockOutTimer},
        {&ReadOnlyTimer, 100, &TfrmQVSpeedConnect::ReadOnlyTimerTimer},
    };
    // The table holds milliseconds and the slot for each timer. A timer added to it also belongs
    // in the destructor's list, which stops the same nine.
    for (const auto& t : timers) {
        t.Timer->setInterval(t.Interval);
        connect(t.Timer, &QTimer::timeout, this, t.Tick);
    }
    tmrAutoDisc.start();
    SetAutoDisconnect(ConnectTexts::NoAutoDisconnect);
    // The first type set by code is then not taken for a user's switch, so SetConnectionType
    // starts no countdown for it.
    TypeChosenByUser = false;
}

// The order matters: m_closing and Cancel end a wait that is still running, then the timers stop
// so that none fires on a half-destroyed form, then the dialogs go, and the unit is told last.
TfrmQVSpeedConnect::~TfrmQVSpeedConnect()
{
    m_closing = true;
    platform::TWaitHelper::Cancel(this);
    for (QTimer* timer : {&tmrAutoDisc, &tmrQueue, &tmrModeChangetimeOut, &tmrSkipCostCode, &tmrSkipManualDials,
             &tmrRefreshCurrentAlgo, &tmrRestoreQueue, &tmrUnitLockOut, &ReadOnlyTimer})
        timer->stop();
    // Both dialogs are children of window(), which may be another widget than this form, so they
    // would not always go with it. Deleting a null pointer does nothing.
    delete m_lookupDialog.data();
    delete m_addDialog.data();
    if (TCassedoTallisar* unit = m_unit.data())
        unit->Wizard().ConnectionWizardClosed(this);
}

void TfrmQVSpeedConnect::closeEvent(QCloseEvent* event)
{
    // A wait of the wizard ends now; the code after it sees Closing().
    m_closing = true;
    platform::TWaitHelper::Cancel(this);
    StatusWaitCursor.Set(false);
    QWidget::closeEvent(event);
}

// Lets pending events run and then pauses for the given steps. False means that the form is
// closing or gone, the unit has gone or waits were cancelled; the caller must then stop and leave
// the members alone.
bool TfrmQVSpeedConnect::PumpWait(int stepMs, int steps)
{
    if (m_closing)
        return false;
    // A wizard bound to a unit stops when the unit goes.
    const bool bound = m_unit;
    // Events handled below can delete the form, so its existence is tracked from outside. The
    // alive test asks self first, and the short circuit keeps it from reading members of a deleted
    // form.
    QPointer<TfrmQVSpeedConnect> self(this);
    auto alive = [&] { return self && !m_closing && (!bound || m_unit) && !platform::TWaitHelper::WaitsCancelled(); };
    // Events run once even with a step count of 0, and the result is checked before a pause is
    // begun.
    platform::TWaitHelper::ProcessMessages(this);
    if (!alive())
        return false;
    if (stepMs > 0 && steps > 0)
        platform::TWaitHelper::Pause(stepMs, steps, this);
    return alive();
}

// ---- Controls -------------------------------------------------------------------------------

void TfrmQVSpeedConnect::BuildControls()
{
    resize(800, 540);
    labTitle = new QLabel(this);
    labTitle->setObjectName(QStringLiteral("labTitle"));
    labTitle->setGeometry(8, 4, 700, 22);
    sbtClose = KeyButton(this, QStringLiteral("X"), "sbtClose", {770, 4, 24, 22});
    sbtClose->setToolTip(QStringLiteral("Close this form and show unit"));
    connect(sbtClose, &QToolButton::clicked, this, &TfrmQVSpeedConnect::sbtCloseClick);

    // Holds the working controls, so StartCountdown can disable them together. The title, the
    // close button and the countdown panel belong to the form itself and stay usable.
    panMain = new QWidget(this);
    panMain->setObjectName(QStringLiteral("panMain"));
    panMain->setGeometry(0, 30, 800, 471);

    // Cost code.
    PlacedLabel(panMain, QStringLiteral("Cost Code :"), {8, 12});
    edtCostCode = PlacedEdit(panMain, "edtCostCode", {90, 8, 80, 22}, ConnectTexts::CostCodeLength, "[0-9]*");

    // IP settings.
    gbxIPSettings = new QGroupBox(QStringLiteral("IP Connection"), panMain);
    gbxIPSettings->setObjectName(QStringLiteral("gbxIPSettings"));
    gbxIPSettings->setGeometry(8, 36, 544, 146);
    PlacedLabel(gbxIPSettings, QStringLiteral("IP Preset :"), {10, 28});
    edtIpPreselNo = PlacedEdit(gbxIPSettings, "edtIpPreselNo", {90, 24, 40, 22}, 3, "[0-9]*");
    cbxIPConnectProfile = PlacedList(gbxIPSettings, "cbxIPConnectProfile", {136, 24, 300, 22});
    PlacedLabel(gbxIPSettings, QStringLiteral("IP Address :"), {10, 62});
    edtIPEdit = PlacedEdit(gbxIPSettings, "edtIPEdit", {90, 58, 140, 22}, 15, "[0-9.]*");
    sbtManIP = KeyButton(gbxIPSettings, QStringLiteral("&Enter IP"), "sbtManIP", {240, 56, 90, 26});
    // The chosen IP preset's details (shown with the detail option). A
    // value starts no further left than its caption ends (in the font in
    // use "Latency:" reached a pixel into its value).
    int captionEnd = 0;
    // Without a name it places a caption and notes where that ends; with a name it places the
    // value. If a caption ends at 62, a value planned at 60 with width 56 starts at 63 instead,
    // and as setLeft keeps the right edge its width shrinks to 53.
    auto detail = [this, &captionEnd](const QString& caption, const char* name, QRect at) {
        if (name)
            at.setLeft(qMax(at.left(), captionEnd + 1));
        QLabel* label = PlacedLabel(gbxIPSettings, caption, at.topLeft());
        label->setProperty(TagProperty, DetailTag);
        if (!name) {
            captionEnd = label->geometry().right();
            return label;
        }
        label->setObjectName(QString::fromLatin1(name));
        label->resize(at.size());
        return label;
    };
    // Each caption has to be created directly before its value, because captionEnd remembers only
    // the latest caption.
    detail(QStringLiteral("Latency:"), nullptr, {10, 100, 0, 0});
    staIPCnRxLatency = detail(QString(), "staIPCnRxLatency", {60, 100, 56, 16});
    detail(QStringLiteral("Pkt:"), nullptr, {118, 100, 0, 0});
    staIPCnPacketSize = detail(QString(), "staIPCnPacketSize", {146, 100, 40, 16});
    detail(QStringLiteral("Port:"), nullptr, {190, 100, 0, 0});
    staIPCnPort = detail(QString(), "staIPCnPort", {222, 100, 44, 16});
    detail(QStringLiteral("QoS:"), nullptr, {270, 100, 0, 0});
    staIPCnQos = detail(QString(), "staIPCnQos", {302, 100, 30, 16});
    detail(QStringLiteral("Routes:"), nullptr, {10, 124, 0, 0});
    staIPCnRoutes = detail(QString(), "staIPCnRoutes", {60, 124, 20, 16});
    const char* const flagNames[4] = {"imgIPRx", "imgIPTx", "imgIPMcRx", "imgIPMcTx"};
    const char* const flagCaptions[4] = {"Rx", "Tx", "McRx", "McTx"};
    // The four flags stand at x 84, 122, 160 and 198. They have names, so they count as values,
    // and captionEnd still refers to "Routes:".
    for (int flag = 0; flag < 4; ++flag) {
        QLabel* image = detail(QString::fromLatin1(flagCaptions[flag]), flagNames[flag], {84 + flag * 38, 123, 34, 18});
        image->setAlignment(Qt::AlignCenter);
        image->setFrameShape(QFrame::Panel);
        imgIPFlags[std::size_t(flag)] = image;
    }
    staIPCnMcRxAddress = detail(QString(), "staIPCnMcRxAddress", {238, 124, 100, 16});

    // Dial box.
    gbxDial = new QGroupBox(QStringLiteral("ISDN Dial"), panMain);
    gbxDial->setObjectName(QStringLiteral("gbxDial"));
    // Tall enough for four rows of dial numbers between the codec boxes
    // above it and the call duration row below.
    gbxDial->setGeometry(8, 270, 544, 130);
    edtDialPreselNo = PlacedEdit(gbxDial, "edtDialPreselNo", {10, 18, 40, 22}, 3, "[0-9]*");
    cbxSpeedDialsSelection = PlacedList(gbxDial, "cbxSpeedDialsSelection", {56, 18, 300, 22});
    labManualDial = PlacedLabel(gbxDial, QStringLiteral("Manual Dial"), {10, 22});
    labManualDial->hide();
    sbtManualDial = KeyButton(gbxDial, QStringLiteral("&Manual Dial"), "sbtManualDial", {440, 16, 96, 26});
    labNotEqualDialProfile = PlacedLabel(gbxDial, QStringLiteral("<> Dial Profile"), {362, 22});
    labNotEqualDialProfile->hide();
    panDialNumbers = new QWidget(gbxDial);
    panDialNumbers->setObjectName(QStringLiteral("panDialNumbers"));
    // Four rows at a pitch of 21 plus 3 pixels make 87, enough for eight numbers in two columns.
    panDialNumbers->setGeometry(8, 42, 404, DialRowPitch * 4 + 3);
    panDialNumbers->setFixedHeight(DialRowPitch * 4 + 3);
    shpDialNumbers = new QFrame(panDialNumbers);
    shpDialNumbers->setObjectName(QStringLiteral("shpDialNumbers"));
    shpDialNumbers->setFrameShape(QFrame::Box);
    shpDialNumbers->setGeometry(4, 2, 196, DialRowPitch + 1);
    shpDialNumbers->hide();
    for (int channel = 1; channel <= 8; ++channel) {
        // Odd channels go into the left column and even ones into the right. Channel 6 has (6 - 1)
        // / 2 = 2, the third row, so it lands at left 204, top 44. SelectDialChannel uses the same
        // sums for its frame.
        const int left = channel % 2 ? 4 : 204;
        const int top = (channel - 1) / 2 * DialRowPitch + 2;
        QLabel* label = PlacedLabel(panDialNumbers, QString::number(channel) + QLatin1Char('.'), {left + 4, top + 3});
        label->setProperty(TagProperty, channel);
        labDial[channel - 1] = label;
        const QByteArray name = "edtDial" + QByteArray::number(channel);
        QLineEdit* edit = PlacedEdit(panDialNumbers, name.constData(), {left + 24, top + 1, 168, 20}, 21, "[0-9 ]*");
        // The tag is what DialEditOfChannel and ShowDialNumberFields go by, so it must stay the
        // 1-based channel.
        edit->setProperty(TagProperty, channel);
        // Disabled until manual dialling reaches the channel. EditTextChanged ignores a disabled
        // edit, so numbers of a stored speed dial can be shown here without causing events.
        edit->setEnabled(false);
        edtDial[channel - 1] = edit;
    }

    // Audio codec boxes.
    gpxAudCodec = new QGroupBox(QStringLiteral("Audio Codec"), panMain);
    gpxAudCodec->setObjectName(QStringLiteral("gpxAudCodec"));
    gpxAudCodec->setGeometry(8, 188, 544, 104);
    PlacedLabel(gpxAudCodec, QStringLiteral("Audio Profile :"), {10, 28});
    edtAudProfileNo = PlacedEdit(gpxAudCodec, "edtAudProfileNo", {100, 24, 40, 22}, 2, "[0-9]*");
    cbxIPAudioProfile = PlacedList(gpxAudCodec, "cbxIPAudioProfile", {146, 24, 300, 22});
    // Shares its place with the IP list above; SetConnectionType shows one of the two and hides
    // the other.
    cbxDialAudioProfile = PlacedList(gpxAudCodec, "cbxDialAudioProfile", {146, 24, 300, 22});
    labAudioNotEqualIPProfile = PlacedLabel(gpxAudCodec, QStringLiteral("<> IP Profile"), {452, 28});
    labAudioNotEqualIPProfile->hide();
    gbxCurrentAudCodec = new QGroupBox(QStringLiteral("Current Audio Codec"), panMain);
    gbxCurrentAudCodec->setObjectName(QStringLiteral("gbxCurrentAudCodec"));
    gbxCurrentAudCodec->setGeometry(8, 296, 544, 90);
    PlacedLabel(gbxCurrentAudCodec, QStringLiteral("Current rate :"), {10, 28});

    // Call duration.
    auto duration = [this](const QString& caption, const char* name, int left) {
        auto* button = new QPushButton(caption, panMain);
        button->setObjectName(QString::fromLatin1(name));
        button->setGeometry(left, 400, 60, 26);
        // The tag lets eventFilter and sbtEnterClick recognise the whole group of duration
        // buttons.
        button->setProperty(TagProperty, DurationTag);
        return button;
    };
    sbtAutoDis35 = duration(QStringLiteral("&0:35"), "sbtAutoDis35", 8);
    sbtAutoDis110 = duration(QStringLiteral("&1:10"), "sbtAutoDis110", 72);
    sbtAutoDis315 = duration(QStringLiteral("&3:15"), "sbtAutoDis315", 136);
    sbtAutoDisNone = duration(QStringLiteral("&None"), "sbtAutoDisNone", 200);
    sbtAutoDiscMin = duration(QStringLiteral("&Minutes:"), "sbtAutoDiscMin", 264);
    sedAutoDiscMin = new QSpinBox(panMain);
    sedAutoDiscMin->setObjectName(QStringLiteral("sedAutoDiscMin"));
    sedAutoDiscMin->setGeometry(328, 400, 64, 26);
    // The lower limit of 2 is also the value DurationMinutes falls back on when the box is empty.
    sedAutoDiscMin->setRange(2, 1000);
    sedAutoDiscMin->setSingleStep(10);
    sedAutoDiscMin->setValue(60);
    stxAutoDiscTime = new QLabel(panMain);
    stxAutoDiscTime->setObjectName(QStringLiteral("stxAutoDiscTime"));
    stxAutoDiscTime->setGeometry(400, 400, 90, 26);
    // true also clears the unit's pending disconnect time. The keyboard path in eventFilter passes
    // false.
    connect(sbtAutoDis35, &QPushButton::clicked, this, [this] { DurationClicked(ceAutoDisc0h35, true); });
    connect(sbtAutoDis110, &QPushButton::clicked, this, [this] { DurationClicked(ceAutoDisc1h10, true); });
    connect(sbtAutoDis315, &QPushButton::clicked, this, [this] { DurationClicked(ceAutoDisc3h15, true); });
    connect(sbtAutoDisNone, &QPushButton::clicked, this, [this] { DurationClicked(ceAutoDiscNone, true); });
    connect(sbtAutoDiscMin, &QPushButton::clicked, this, [this] { DurationClicked(ceAutoDiscMinutes, true); });
    for (QPushButton* button : {sbtAutoDis35, sbtAutoDis110, sbtAutoDis315, sbtAutoDisNone, sbtAutoDiscMin})
        button->installEventFilter(this);

    // Keypad: the buttons type into the focused edit box and never take
    // the focus themselves.
    const char* const digitNames[] = {"sbt0", "sbt1", "sbt2", "sbt3", "sbt4", "sbt5", "sbt6", "sbt7", "sbt8", "sbt9"};
    for (int digit = 0; digit <= 9; ++digit) {
        // Digits 1 to 9 fill three rows, and 0 goes to index 10, the middle of the fourth. So 7
        // has index 6 and sits at (570, 96), and 0 sits at (624, 140).
        const int index = digit == 0 ? 10 : digit - 1;
        const QRect at(570 + index % 3 * 54, 8 + index / 3 * 44, 50, 40);
        sbtDigit[digit] = KeyButton(panMain, QString::number(digit), digitNames[digit], at);
        // 48 is the code of the character 0, so the tag gives KeypadButtonClick both the key and
        // the character to type.
        sbtDigit[digit]->setProperty(TagProperty, 48 + digit);
    }
    sbtDot = KeyButton(panMain, QStringLiteral("."), "sbtDot", {570, 140, 50, 40});
    sbtDot->setProperty(TagProperty, 190);
    sbtBS = KeyButton(panMain, QStringLiteral("Back Sp"), "sbtBS", {678, 140, 50, 40});
    // The key keeps the keypad's size; its caption is drawn smaller where
    // the font in use is too wide for it.
    FitCaptionFont(*sbtBS);
    sbtBS->setProperty(TagProperty, 8);
    QList<QToolButton*> keypad(sbtDigit.begin(), sbtDigit.end());
    keypad << sbtDot << sbtBS;
    for (QToolButton* key : keypad) {
        // Were a key to take the focus, focusWidget() in KeypadButtonClick would return the key
        // and not the edit box.
        key->setFocusPolicy(Qt::NoFocus);
        connect(key, &QToolButton::clicked, this, [this, key] { KeypadButtonClick(key); });
    }
    sbtEnter = KeyButton(panMain, QStringLiteral("Enter"), "sbtEnter", {732, 8, 60, 84});
    sbtClr = KeyButton(panMain, QStringLiteral("Clr"), "sbtClr", {732, 96, 60, 40});
    bbtBack = new QPushButton(QStringLiteral("&Back"), panMain);
    bbtBack->setObjectName(QStringLiteral("bbtBack"));
    bbtBack->setGeometry(732, 140, 60, 40);
    sbtLookup = KeyButton(panMain, QStringLiteral("&Look-Up"), "sbtLookup", {570, 188, 104, 30});
    // These keep out of the focus for the same reason; sbtEnterClick, for one, must still find a
    // focused duration button.
    for (QWidget* key : std::initializer_list<QWidget*> {sbtEnter, sbtClr, bbtBack, sbtLookup, sbtManIP, sbtManualDial})
        key->setFocusPolicy(Qt::NoFocus);
    connect(sbtEnter, &QToolButton::clicked, this, &TfrmQVSpeedConnect::sbtEnterClick);
    connect(sbtClr, &QToolButton::clicked, this, &TfrmQVSpeedConnect::sbtClrClick);
    connect(bbtBack, &QPushButton::clicked, this, [this] { PostConnectEvent(ceBack); });
    connect(sbtLookup, &QToolButton::clicked, this, [this] { PostConnectEvent(ceLookUp); });
    auto manual = [this] {
        // A destination that is about to be typed must not count as looked up, or
        // OfferDirectoryEntry could take it for a changed directory entry.
        LookUpEntry.Valid = 0;
        PostConnectEvent(ceManualEntry);
    };
    connect(sbtManIP, &QToolButton::clicked, this, manual);
    connect(sbtManualDial, &QToolButton::clicked, this, manual);
    // Closing, looking up and the manual entry page change nothing in the
    // unit: a read-only wizard keeps them.
    for (QToolButton* shows : {sbtClose, sbtLookup, sbtManIP, sbtManualDial})
        MarkShowsOnly(shows);

    // Type, connect, drop and queue buttons.
    sbtIPSel = KeyButton(panMain, QStringLiteral("I&P"), "sbtIPSel", {570, 226, 104, 30});
    sbtISDNSel = KeyButton(panMain, QStringLiteral("&ISDN"), "sbtISDNSel", {688, 226, 104, 30});
    for (QToolButton* type : {sbtIPSel, sbtISDNSel}) {
        // Checkable and auto-exclusive, so the two type buttons behave as a pair in which one is
        // down.
        type->setCheckable(true);
        type->setAutoExclusive(true);
    }
    connect(sbtIPSel, &QToolButton::clicked, this, &TfrmQVSpeedConnect::sbtIPSelClick);
    connect(sbtISDNSel, &QToolButton::clicked, this, &TfrmQVSpeedConnect::sbtISDNSelClick);
    sbtIpConnect = KeyButton(panMain, QStringLiteral("&Connect"), "sbtIpConnect", {570, 264, 70, 30});
    sbtIPDrop = KeyButton(panMain, QStringLiteral("&Drop"), "sbtIPDrop", {646, 264, 70, 30});
    sbtIPQueue = KeyButton(panMain, QStringLiteral("&Queue"), "sbtIPQueue", {722, 264, 70, 30});
    // The ISDN buttons lie exactly on top of the IP ones; SetConnectionType shows the set that
    // fits the type.
    sbtDialConnect = KeyButton(panMain, QStringLiteral("&Dial"), "sbtDialConnect", {570, 264, 70, 30});
    sbtDialDrop = KeyButton(panMain, QStringLiteral("&Drop"), "sbtDialDrop", {646, 264, 70, 30});
    sbtDialQueue = KeyButton(panMain, QStringLiteral("&Queue"), "sbtDialQueue", {722, 264, 70, 30});
    for (QToolButton* button : {sbtIpConnect, sbtIPDrop, sbtIPQueue, sbtDialConnect, sbtDialDrop, sbtDialQueue})
        button->setEnabled(false);
    sbtIPQueue->setVisible(IsJournalistQueueingEnabled());
    sbtDialQueue->setVisible(IsJournalistQueueingEnabled());
    connect(sbtIpConnect, &QToolButton::clicked, this, [this] {
        // Set before the event is posted, so the mark is already there when the machine reports
        // the call as up. A queued call is dropped from view and its timer stopped, since this
        // call is made now.
        CallPlaced = true;
        pnlQueue->hide();
        tmrQueue.stop();
        if (m_ipMachine) {
            // The handler names the IP machine outright and does not go through PostConnectEvent,
            // because the button belongs to that machine whatever the current type is.
            if (OnConnectEvent)
                OnConnectEvent(2, ceConnect, 0, {});
            m_ipMachine->PostEvent(ceConnect);
        }
        StartAlgoRefresh();
    });
    connect(sbtIPDrop, &QToolButton::clicked, this, [this] {
        if (m_ipMachine) {
            if (OnConnectEvent)
                OnConnectEvent(2, ceDrop, 0, {});
            m_ipMachine->PostEvent(ceDrop);
        }
        StartDropCountdown(QStringLiteral("Disconnecting an IP connection - wait 5 seconds!"));
    });
    connect(sbtIPQueue, &QToolButton::clicked, this, &TfrmQVSpeedConnect::sbtDialQueueClick);
    connect(sbtDialQueue, &QToolButton::clicked, this, &TfrmQVSpeedConnect::sbtDialQueueClick);
    connect(sbtDialConnect, &QToolButton::clicked, this, [this] {
        // Checked before anything changes: a refused call leaves the queue, CallPlaced and the
        // machine as they were.
        const QByteArray missing = CheckDialNumbers();
        if (!missing.isEmpty()) {
            Beep();
            ShowHint("Cannot make a call: " + missing);
            return;
        }
        CallPlaced = true;
        pnlQueue->hide();
        tmrQueue.stop();
        if (m_dialMachine) {
            if (OnConnectEvent)
                OnConnectEvent(3, ceConnect, 0, {});
            m_dialMachine->PostEvent(ceConnect);
        }
        StartAlgoRefresh();
    });
    connect(sbtDialDrop, &QToolButton::clicked, this, [this] { sbtDialDropClick(true); });

    // Step page and hint line.
    pgcSteps = new QStackedWidget(panMain);
    pgcSteps->setObjectName(QStringLiteral("pgcSteps"));
    pgcSteps->setGeometry(570, 302, 222, 90);
    // Adds a page for each name that has none yet. Because shared names are skipped, a page's
    // position in the stack differs from the state's number, and ShowPage therefore searches by
    // name.
    auto addPages = [this](const char* const* names, int count) {
        for (int i = 0; i < count; ++i) {
            const QString name = QString::fromLatin1(names[i]);
            bool present = false;
            for (int p = 0; p < pgcSteps->count(); ++p)
                present = present || pgcSteps->widget(p)->objectName() == name;
            if (present)
                continue;
            auto* page = new QLabel(name, pgcSteps);
            page->setObjectName(name);
            page->setAlignment(Qt::AlignCenter);
            pgcSteps->addWidget(page);
        }
    };
    addPages(IPPageNames, int(std::size(IPPageNames)));
    addPages(DialPageNames, int(std::size(DialPageNames)));
    staHint = new QLabel(panMain);
    staHint->setObjectName(QStringLiteral("staHint"));
    // The hint line leaves the corner of the level meters free.
    staHint->setGeometry(8, 440, 720, 24);

    // Panels.
    pnlISDNTimeOut = new QLabel(QStringLiteral("ISDN call failed. Please press the Drop button to try again..."), panMain);
    pnlISDNTimeOut->setObjectName(QStringLiteral("pnlISDNTimeOut"));
    pnlISDNTimeOut->setGeometry(8, 400, 544, 26);
    pnlISDNTimeOut->setStyleSheet(QStringLiteral("background: #ffd0d0; color: red"));
    pnlISDNTimeOut->hide();
    pnlQueue = new QFrame(panMain);
    pnlQueue->setObjectName(QStringLiteral("pnlQueue"));
    pnlQueue->setGeometry(200, 6, 350, 26);
    PlacedLabel(pnlQueue, QStringLiteral("Call connecting at:"), {4, 5});
    lblQueueDateTime = PlacedLabel(pnlQueue, QString(), {130, 5});
    lblQueueDateTime->setObjectName(QStringLiteral("lblQueueDateTime"));
    lblQueueDateTime->resize(210, 16);
    pnlQueue->hide();
    auto* frontPanel = new QLabel(QStringLiteral("The Unit Is being configured locally from the Front Panel\n\n"
                                                 "Its settings may change meanwhile: wait until the front panel is "
                                                 "left before making a call."),
        this);
    // A child of the form and not of panMain, so it can cover the controls and is not moved into
    // the tab by BuildDualDestination.
    frontPanel->setObjectName(QStringLiteral("pnlFrontPanelBusy"));
    frontPanel->setGeometry(160, 150, 480, 90);
    frontPanel->setFrameShape(QFrame::Panel);
    frontPanel->setWordWrap(true);
    frontPanel->setAlignment(Qt::AlignCenter);
    frontPanel->setAutoFillBackground(true);
    frontPanel->setStyleSheet(QStringLiteral("background: #ffffc0; color: red"));
    frontPanel->hide();
    pnlFrontPanelBusy = frontPanel;
    pnlIsdnLinesCassedo = new QLabel(QStringLiteral("B5 B6 B7 B8"), panMain);
    pnlIsdnLinesCassedo->setObjectName(QStringLiteral("pnlIsdnLinesCassedo"));
    pnlIsdnLinesCassedo->setGeometry(420, 340, 120, 22);
    pnlIsdnLinesCassedo->hide();
    // Also a child of the form: panMain is disabled during a countdown, and this panel has to show
    // above it.
    pnlChangingMode = new QFrame(this);
    pnlChangingMode->setObjectName(QStringLiteral("pnlChangingMode"));
    pnlChangingMode->setGeometry(200, 200, 400, 80);
    lblChangingMode = new QLabel(pnlChangingMode);
    lblChangingMode->setObjectName(QStringLiteral("lblChangingMode"));
    lblChangingMode->setGeometry(10, 10, 380, 24);
    // Needs lblChangingMode, which the lines above create.
    SetCountdownRed(true);
    pbrChangingMode = new QProgressBar(pnlChangingMode);
    pbrChangingMode->setObjectName(QStringLiteral("pbrChangingMode"));
    pbrChangingMode->setGeometry(10, 44, 380, 20);
    // ModeChangeTick supplies a percentage.
    pbrChangingMode->setRange(0, 100);
    pnlChangingMode->hide();

    // Edits and lists become connection events.
    QList<QLineEdit*> edits {edtCostCode, edtIPEdit};
    edits.append(QList<QLineEdit*>(edtDial.begin(), edtDial.end()));
    for (QLineEdit* edit : edits) {
        connect(edit, &QLineEdit::textChanged, this, [this, edit] { EditTextChanged(edit); });
        edit->installEventFilter(this);
    }
    for (QLineEdit* number : {edtIpPreselNo, edtDialPreselNo, edtAudProfileNo})
        number->installEventFilter(this);
    // A key released in a list goes through eventFilter to the machine, so a number can be typed
    // while a list has the focus.
    for (QComboBox* list : {cbxIPConnectProfile, cbxSpeedDialsSelection, cbxIPAudioProfile, cbxDialAudioProfile})
        list->installEventFilter(this);
    // activated fires for a user's choice and not for setCurrentIndex, so SelectNumbered can
    // update the list without sending the choice back to the machine.
    connect(cbxIPConnectProfile, &QComboBox::activated, this, [this] {
        if (!m_ipMachine)
            return;
        const int number = ListNumber(cbxIPConnectProfile);
        if (number < 0)
            return;
        if (OnConnectEvent)
            OnConnectEvent(2, ceIPProfileChosen, number, {});
        m_ipMachine->PostEvent(ceIPProfileChosen, number);
    });
    connect(cbxSpeedDialsSelection, &QComboBox::activated, this, [this] {
        if (!m_dialMachine)
            return;
        const int number = ListNumber(cbxSpeedDialsSelection);
        if (number < 0)
            return;
        if (OnConnectEvent)
            OnConnectEvent(3, ceSpeedDialChosen, number, {});
        m_dialMachine->PostEvent(ceSpeedDialChosen, number);
    });
    // A line that names no entry ("None defined for this mode") chooses nothing.
    for (QComboBox* list : {cbxIPAudioProfile, cbxDialAudioProfile})
        connect(list, &QComboBox::activated, this, [this, list] {
            if (const int number = ListNumber(list); number >= 0)
                PostConnectEvent(ceAudioProfileChosen, number);
        });
    // Starts with the IP arrangement; SetConnectionType changes it for ISDN.
    ArrangeCodecBoxes(false);
    BuildCallDisplays();
    // Has to stay the last step, since it moves the controls created so far into its own panel.
    BuildDualDestination();
}

// Empty if the stack has no current page.
QString TfrmQVSpeedConnect::CurrentPageName() const
{
    QWidget* page = pgcSteps->currentWidget();
    return page ? page->objectName() : QString();
}

// ---- Creation and binding -------------------------------------------------------------------

QWidget* TfrmQVSpeedConnect::OwnWindow()
{
    // Inside an MDI area the frame around the form is what has to be moved, so SetViewArea works
    // on the parent there and on the form itself elsewhere. The class name is compared, which
    // avoids including the MDI header.
    return parentWidget() && parentWidget()->inherits("QMdiSubWindow") ? parentWidget() : this;
}

void TfrmQVSpeedConnect::SetViewArea(int left, int top, int width, int height)
{
    // A width or height of 0 or less is raised to 1.
    OwnWindow()->setGeometry(left, top, qMax(width, 1), qMax(height, 1));
}

void TfrmQVSpeedConnect::SetTitle(const QString& text) { labTitle->setText(text); }

// Binds the unit and makes the unit's own call object only if none is set, so calls given earlier
// through SetUnitCalls stay in force. The unit is stored before the machines are created because
// their first event may already ask for it.
void TfrmQVSpeedConnect::SetUnit(TCassedoTallisar* unit)
{
    m_unit = unit;
    if (unit && !m_calls) {
        m_ownCalls = std::make_unique<TCassedoTallisarConnectCalls>(*unit);
        m_calls = m_ownCalls.get();
    }
    CreateMachines();
    // A read-only user or view, or another copy of the program holding the
    // unit: read-only from the start.
    if (unit && !unit->Wizard().WizardCallRefusal().isEmpty()) {
        ReadOnlyTimer.start();
        // Run once by hand, so the form is read-only at once and not after the timer's first 100
        // ms.
        ReadOnlyTimerTimer();
        if (unit->RemoteLock())
            tmrUnitLockOut.start();
    }
}

// The pointer is stored without ownership, so the caller has to keep the object alive as long as
// the form uses it.
void TfrmQVSpeedConnect::SetUnitCalls(IConnectUnitCalls* calls) { m_calls = calls; }

// The single way to the unit's calls. The own call object was built on a reference to the unit and
// is of no use once m_unit is null; calls set from outside are used even with no unit bound.
IConnectUnitCalls& TfrmQVSpeedConnect::Unit()
{
    // The unit's own calls end with the unit.
    if (!m_calls || (m_calls == m_ownCalls.get() && !m_unit))
        return NoUnitCalls();
    return *m_calls;
}

// Called from SetUnit, showEvent and SetConnectionType, and only the first call does the work. The
// flag is set before anything else, so a nested call during the first events returns at once.
void TfrmQVSpeedConnect::CreateMachines()
{
    if (m_machinesCreated)
        return;
    m_machinesCreated = true;
    m_ipMachine = std::make_unique<TIPConnectStateM>();
    // Init gives the machine its form, so it has to come before the first event.
    m_ipMachine->Init(this);
    if (OnConnectEvent)
        OnConnectEvent(2, ceReset, 0, {});
    m_ipMachine->PostEvent(ceReset);
    m_dialMachine = std::make_unique<TDialConnectStateM>();
    m_dialMachine->Init(this);
    if (OnConnectEvent)
        OnConnectEvent(3, ceReset, 0, {});
    m_dialMachine->PostEvent(ceReset);
    m_connectionType = 2;
    GreenBar = LoadCodecGraphic("Level bar - green - 7x3.bmp");
    RedBar = LoadCodecGraphic("Level bar - red - 7x3.bmp");
}

// The ISDN button needs a model with ISDN and a unit that is not limited to IP. Without a unit
// bound, the model alone decides.
void TfrmQVSpeedConnect::SetUnitModel(int model)
{
    UnitModel = model;
    const bool isdnModel = model == utCassedo || model == utPellaro;
    const bool ipOnly = m_unit && m_unit->IsIPOnly();
    sbtISDNSel->setVisible(isdnModel && !ipOnly);
    pnlIsdnLinesCassedo->setVisible(model == utCassedo);
}

void TfrmQVSpeedConnect::ShowFrontPanelBusy(bool busy)
{
    pnlFrontPanelBusy->setVisible(busy);
    if (busy)
        pnlFrontPanelBusy->raise();
}

// CreateMachines covers a form that is shown without a unit. The call marks are cleared so that a
// call placed before the form was hidden brings no directory offer now.
void TfrmQVSpeedConnect::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    CreateMachines();
    ShowDetailControls(IsJournalistDetailEnabled());
    CallPlaced = false;
    DestinationEntered = false;
}

// The dialogs are not children of this form and would stay open. Rejecting the look-up dialog
// makes LookUpFinished run, so the waiting machine is told that nothing was chosen.
void TfrmQVSpeedConnect::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (m_lookupDialog && m_lookupDialog->isVisible())
        m_lookupDialog->reject();
    if (m_addDialog && m_addDialog->isVisible())
        m_addDialog->close();
}

// ---- Routing and input ----------------------------------------------------------------------

void TfrmQVSpeedConnect::PostConnectEvent(TConnectEvent event, int value, const QByteArray& text)
{
    // A type other than 2 or 3, or machines not yet created, means the event is dropped without
    // notice. OnConnectEvent hears of an event before the machine acts on it, so an observer sees
    // events in the order they were posted, ahead of those the machine causes.
    TConnectStateMBase* machine = nullptr;
    if (m_connectionType == 2)
        machine = m_ipMachine.get();
    else if (m_connectionType == 3)
        machine = m_dialMachine.get();
    if (!machine)
        return;
    if (OnConnectEvent)
        OnConnectEvent(m_connectionType, event, value, text);
    machine->PostEvent(event, value, text);
}

// Works on virtual key codes: 48 to 57 are the digits of the top row and 96 to 105 those of the
// number pad, so 55 and 103 both give digit 7. Tab (9) counts as Enter, like Return (13). Other
// codes are ignored.
void TfrmQVSpeedConnect::KeyToConnectEvent(int key)
{
    if (key >= 48 && key <= 57)
        PostConnectEvent(ceDigit, key - 48);
    else if (key >= 96 && key <= 105)
        PostConnectEvent(ceDigit, key - 96);
    else if (key == 8)
        PostConnectEvent(ceBackspace);
    else if (key == 9 || key == 13)
        PostConnectEvent(ceEnter);
}

// Translates Qt keys into the virtual key codes used by KeyToConnectEvent and EditKeyUp. A 7 on
// the number pad gives 96 + 7 = 103, on the top row 48 + 7 = 55. Keys outside the table give 0,
// which both ignore.
int TfrmQVSpeedConnect::VirtualKeyOf(const QKeyEvent& event)
{
    const int key = event.key();
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return (event.modifiers() & Qt::KeypadModifier ? 96 : 48) + key - Qt::Key_0;
    switch (key) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Space: return 32;
    case Qt::Key_End: return 35;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Period: return 190;
    default: return 0;
    }
}

// Takes a text change as input only if the user could have typed it. A program's setText on an
// enabled edit does pass, which is why the setters write only when the text differs; otherwise
// event and setter would call each other.
void TfrmQVSpeedConnect::EditTextChanged(QLineEdit* sender)
{
    if (!sender || !sender->isEnabled() || sender->isReadOnly())
        return;
    PostConnectEvent(ceTextEdited, 0, Bytes(sender->text()));
}

// Digits need nothing here, since textChanged has reported them already; only Tab and Return move
// the step on.
void TfrmQVSpeedConnect::EditKeyUp(int key, QLineEdit*)
{
    if (key == 9 || key == 13)
        PostConnectEvent(ceEnter);
}

// Types into the edit that has the focus. Nothing happens without one, with a disabled one or for
// a button without a tag.
void TfrmQVSpeedConnect::KeypadButtonClick(QAbstractButton* sender)
{
    auto* edit = qobject_cast<QLineEdit*>(focusWidget());
    const int tag = TagOf(sender);
    if (!edit || !edit->isEnabled() || tag <= 0)
        return;
    int key = 0;
    QString text;
    if (tag >= 48 && tag <= 57) {
        // Tag 55 becomes Qt::Key_0 + 7 with the text "7". The edit inserts the text and not the
        // key, so both are needed.
        key = Qt::Key_0 + tag - 48;
        text = QChar(char16_t(tag));
    } else if (tag == 190) {
        key = Qt::Key_Period;
        text = QStringLiteral(".");
    } else if (tag == 8) {
        // Backspace carries no text; the edit acts on the key itself.
        key = Qt::Key_Backspace;
    } else {
        return;
    }
    // One key press and one release, as if typed on the keyboard.
    QCoreApplication::postEvent(edit, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
    // The event queue owns posted events and deletes them after delivery, so neither is deleted
    // here.
    QCoreApplication::postEvent(edit, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
}

// Sees the keys of the edits, lists and duration buttons. Releases in a list become digit,
// backspace or Enter events; releases in an edit count only if it has the focus and accepts input,
// and there only for Enter.
bool TfrmQVSpeedConnect::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyRelease) {
        const auto& key = static_cast<const QKeyEvent&>(*event);
        if (qobject_cast<QComboBox*>(watched)) {
            KeyToConnectEvent(VirtualKeyOf(key));
        } else if (auto* edit = qobject_cast<QLineEdit*>(watched)) {
            // The three number boxes are of another kind and never qualify.
            const bool numberBox = edit == edtIpPreselNo || edit == edtDialPreselNo || edit == edtAudProfileNo;
            if (!numberBox && edit == focusWidget() && edit->isEnabled() && !edit->isReadOnly())
                EditKeyUp(VirtualKeyOf(key), edit);
        }
    } else if (event->type() == QEvent::KeyPress && TagOf(watched) == DurationTag) {
        // Space or Return on a duration button: its event, leaving the
        // unit's pending auto-disconnect time alone.
        const auto& key = static_cast<const QKeyEvent&>(*event);
        if (key.key() == Qt::Key_Space || key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) {
            const TConnectEvent events[] = {ceAutoDisc0h35, ceAutoDisc1h10, ceAutoDisc3h15, ceAutoDiscNone,
                ceAutoDiscMinutes};
            const QPushButton* buttons[] = {sbtAutoDis35, sbtAutoDis110, sbtAutoDis315, sbtAutoDisNone,
                sbtAutoDiscMin};
            for (int i = 0; i < 5; ++i)
                if (watched == buttons[i])
                    DurationClicked(events[i], false);
            // Swallows the key press. If the button got it too, it would click by itself and the
            // clicked handler would post a second event and clear the unit's time.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// An empty box is tested by its text, because the spin box's value() can still return the last
// number while the text is deleted.
int TfrmQVSpeedConnect::DurationMinutes() const
{
    if (sedAutoDiscMin->text().trimmed().isEmpty())
        return sedAutoDiscMin->minimum();
    return qMax(sedAutoDiscMin->value(), sedAutoDiscMin->minimum());
}

// The minutes travel with ceAutoDiscMinutes only; the other durations are told apart by the event
// and carry 0.
void TfrmQVSpeedConnect::DurationClicked(TConnectEvent event, bool clearUnitTime)
{
    PostConnectEvent(event, event == ceAutoDiscMinutes ? DurationMinutes() : 0);
    if (clearUnitTime && m_unit)
        m_unit->SetAutoDisconnectTime(0);
}

// Enter does the most specific thing on offer: it clicks a focused duration button, else Dial,
// else Connect, and otherwise moves the step on. With queueing enabled it places no call.
// isVisibleTo looks at the buttons' own state, so the choice does not depend on the window being
// on screen.
void TfrmQVSpeedConnect::sbtEnterClick()
{
    auto* focused = qobject_cast<QPushButton*>(focusWidget());
    if (focused && TagOf(focused) == DurationTag && focused->isEnabled()) {
        focused->click();
        return;
    }
    const bool queueing = IsJournalistQueueingEnabled();
    if (sbtDialConnect->isVisibleTo(this) && sbtDialConnect->isEnabled() && !queueing) {
        sbtDialConnect->click();
        return;
    }
    if (sbtIpConnect->isVisibleTo(this) && sbtIpConnect->isEnabled() && !queueing) {
        sbtIpConnect->click();
        return;
    }
    PostConnectEvent(ceEnter);
}

// ---- Value setters --------------------------------------------------------------------------

void TfrmQVSpeedConnect::ShowHint(const QByteArray& text)
{
    // The comparison uses the remembered text and not the label, which has a blank in front.
    if (text == m_lastHint)
        return;
    m_lastHint = text;
    staHint->setText(QLatin1Char(' ') + QString::fromLatin1(text));
}

void TfrmQVSpeedConnect::Beep() { QApplication::beep(); }

QByteArray TfrmQVSpeedConnect::IPProfileListText() const { return Bytes(cbxIPConnectProfile->currentText()); }

QByteArray TfrmQVSpeedConnect::SpeedDialListText() const { return Bytes(cbxSpeedDialsSelection->currentText()); }

// Stores the text first and then writes the edit if it differs. If the write causes a textChanged
// event, the member already holds the new value and the setter called again finds nothing to do.
void TfrmQVSpeedConnect::SetCostCodeText(const QByteArray& text)
{
    m_costCodeText = text;
    if (Bytes(edtCostCode->text()) != m_costCodeText)
        edtCostCode->setText(QString::fromLatin1(m_costCodeText));
}

void TfrmQVSpeedConnect::SetManualIPText(const QByteArray& text)
{
    m_manualIPAddress = text;
    if (Bytes(edtIPEdit->text()) != m_manualIPAddress)
        edtIPEdit->setText(QString::fromLatin1(m_manualIPAddress));
}

// Takes the number of an IP preset as text, stores it and selects the matching list entry. The
// highest permitted number is one below the maximum: with 100 presets, 100 brings a beep and the
// hint "Max IP Preset value is 99", and the number box goes back to the stored text.
void TfrmQVSpeedConnect::SetIPProfileText(const QByteArray& text)
{
    if (text == m_ipProfileText)
        return;
    const int number = ConnectTexts::TextNumber(text, 0);
    const int max = Unit().MaxIPProfiles();
    if (number > max - 1) {
        Beep();
        ShowHint("Max IP Preset value is " + QByteArray::number(max - 1));
    } else {
        // Stored as a plain decimal number, not as the text that came in.
        m_ipProfileText = QByteArray::number(number);
    }
    edtIpPreselNo->setText(QString::fromLatin1(m_ipProfileText));
    SelectNumbered(cbxIPConnectProfile, number);
    if (edtIpPreselNo->isEnabled())
        MoveCaretToEnd(edtIpPreselNo);
}

// Works like SetIPProfileText, with one step more: while no speed dial has been stored yet, the
// unit is asked for the chosen one. This has to happen before the member is filled, since its
// being empty is the test.
void TfrmQVSpeedConnect::SetSpeedDialText(const QByteArray& text)
{
    if (text == m_speedDialText)
        return;
    const int number = ConnectTexts::TextNumber(text, 0);
    const int max = Unit().MaxSpeedDials();
    if (number > max - 1) {
        Beep();
        ShowHint("Max Speed Dial value is " + QByteArray::number(max - 1));
    } else {
        // The first choice asks the unit for that speed dial.
        if (m_speedDialText.isEmpty() && number >= 0 && m_unit)
            (void)m_unit->Messages().RequestSpeedDial(number);
        m_speedDialText = QByteArray::number(number);
    }
    edtDialPreselNo->setText(QString::fromLatin1(m_speedDialText));
    SelectNumbered(cbxSpeedDialsSelection, number);
    if (edtDialPreselNo->isEnabled())
        MoveCaretToEnd(edtDialPreselNo);
}

// MaxAudioProfile is itself permitted, unlike the maxima of the other two setters, which are
// counts. The list that follows the number depends on the connection type.
void TfrmQVSpeedConnect::SetAudioProfileText(const QByteArray& text)
{
    if (text == m_audioProfileText)
        return;
    const int number = ConnectTexts::TextNumber(text, 0);
    if (number <= ConnectTexts::MaxAudioProfile) {
        m_audioProfileText = QByteArray::number(number);
    } else {
        Beep();
        ShowHint("Max Audio Profile value is " + QByteArray::number(ConnectTexts::MaxAudioProfile));
    }
    edtAudProfileNo->setText(QString::fromLatin1(m_audioProfileText));
    SelectNumbered(m_connectionType == 2 ? cbxIPAudioProfile : cbxDialAudioProfile, number);
    if (edtAudProfileNo->isEnabled())
        MoveCaretToEnd(edtAudProfileNo);
}

// A negative number means no timed disconnect and shows as N/A. The early return keeps the label
// untouched when nothing changes.
void TfrmQVSpeedConnect::SetAutoDisconnect(int seconds)
{
    if (seconds == m_autoDisconnectSecs)
        return;
    m_autoDisconnectSecs = seconds;
    if (seconds < 0) {
        stxAutoDiscTime->setText(QStringLiteral("N/A    "));
        return;
    }
    // 3725 seconds give "01:02:05": 3725 / 3600 = 1 hour, 62 minutes modulo 60 = 2, and 5 seconds
    // left over.
    stxAutoDiscTime->setText(QString::asprintf("%2.2d:%2.2d:%2.2d", seconds / 3600, seconds / 60 % 60, seconds % 60));
}

// Channels count from 1. Outside 1 to 8 the result is empty, so callers need no check of their
// own.
QByteArray TfrmQVSpeedConnect::GetDialNumber(int channel) const
{
    return channel >= 1 && channel <= 8 ? m_manualDialNumbers[std::size_t(channel - 1)] : QByteArray();
}

// Keeps the typed number apart from what the edit shows, because the edits also display the
// numbers of a stored speed dial. An unchanged text is not written, which avoids another
// textChanged event.
void TfrmQVSpeedConnect::SetDialNumber(int channel, const QByteArray& text)
{
    if (channel < 1 || channel > 8)
        return;
    m_manualDialNumbers[std::size_t(channel - 1)] = text;
    QLineEdit* edit = DialEditOfChannel(channel);
    if (edit && Bytes(edit->text()) != text)
        edit->setText(QString::fromLatin1(text));
}

// Each call sets the count back to 5 and restarts the two-second timer, so a second call soon
// after the first gets its full number of refreshes.
void TfrmQVSpeedConnect::StartAlgoRefresh()
{
    AlgoRefreshCount = 5;
    tmrRefreshCurrentAlgo.start();
}

void TfrmQVSpeedConnect::ApplySpeedDialChoice()
{
    Unit().SelectSpeedDial(ConnectTexts::TextNumber(m_speedDialText, 0));
    ShowSpeedDialChoice();
}

// Shows the stored numbers and the audio profile of the chosen speed dial. It returns without
// changes if there is no unit or the unit does not return that speed dial.
void TfrmQVSpeedConnect::ShowSpeedDialChoice()
{
    if (!m_unit)
        return;
    const TISDN_SpeedDial* dial = m_unit->GetSpeedDial(ConnectTexts::TextNumber(m_speedDialText, -1));
    if (!dial)
        return;
    // In manual mode the edits hold typed numbers, which must not be overwritten.
    if (!m_manualDialMode)
        for (int channel = 1; channel <= 8; ++channel)
            if (QLineEdit* edit = DialEditOfChannel(channel))
                edit->setText(QString::fromLatin1(dial->DialNumbers[std::size_t(channel - 1)]));
    // The old index is kept for the comparison below. SelectNumbered emits no activated signal, so
    // the machine has to be told by hand, and only if another entry was really selected.
    const int before = cbxDialAudioProfile->currentIndex();
    SelectNumbered(cbxDialAudioProfile, dial->AudioProfile);
    // The list's change is the ISDN machine's choice; an IP wizard only
    // shows it (the IP machine's audio profile is its own).
    if (m_connectionType == 3 && ListNumber(cbxDialAudioProfile) >= 0
        && cbxDialAudioProfile->currentIndex() != before)
        PostConnectEvent(ceAudioProfileChosen, ListNumber(cbxDialAudioProfile));
}

void TfrmQVSpeedConnect::HideIsdnTimeOut() { pnlISDNTimeOut->hide(); }

// ---- Pages ----------------------------------------------------------------------------------

void TfrmQVSpeedConnect::ShowPage(const QString& name, const QByteArray& hint)
{
    // A name without a page leaves the current page in place; the hint is shown in either case.
    for (int p = 0; p < pgcSteps->count(); ++p)
        if (pgcSteps->widget(p)->objectName() == name)
            pgcSteps->setCurrentIndex(p);
    ShowHint(hint);
}

// Ignores the call while ISDN is the current type. This matters in SetConnectionType, where the
// machine being left is reset after the type has changed and must not draw over the other one's
// page.
void TfrmQVSpeedConnect::ShowIPStatePage(TIPConnectState state)
{
    if (m_connectionType != 2)
        return;
    const int index = int(state);
    if (index < 0 || index >= int(std::size(IPPageNames)))
        return;
    // The hint depends on whether a timed disconnect is set, which the second argument tells.
    ShowPage(QString::fromLatin1(IPPageNames[index]), TIPConnectStateM::IPStateHint(state, m_autoDisconnectSecs > 0));
    ShowIPPage(state);
}

// Mirror of ShowIPStatePage for type 3. The previous state is passed on to ShowDialPage.
void TfrmQVSpeedConnect::ShowDialStatePage(TDialConnectState state, TDialConnectState previous)
{
    if (m_connectionType != 3)
        return;
    const int index = int(state);
    if (index < 0 || index >= int(std::size(DialPageNames)))
        return;
    // The states from the second dial number to the verification have their own page method; the
    // first dial number takes the common way below.
    if (state >= dcsDialNumber2 && state <= dcsVerifyDialNumbers) {
        ShowDialNumberPage(state);
        return;
    }
    ShowPage(QString::fromLatin1(DialPageNames[index]),
        TDialConnectStateM::DialStateHint(state, m_autoDisconnectSecs > 0));
    ShowDialPage(state, previous);
}

// ---- Look-up --------------------------------------------------------------------------------

TdlgSpeedDialLookup* TfrmQVSpeedConnect::LookupDialog()
{
    // Created on first use and again if it has been deleted with its parent window. The finished
    // signal is connected here, at creation, and DualLookUp relies on that when it takes the
    // connection off and puts it back.
    if (!m_lookupDialog) {
        m_lookupDialog = new TdlgSpeedDialLookup(window());
        m_lookupDialog->Host.ShowBox = DialogBoxes(m_lookupDialog.data());
        connect(m_lookupDialog.data(), &QDialog::finished, this, &TfrmQVSpeedConnect::LookUpFinished);
    }
    return m_lookupDialog.data();
}

TdlgSpeedDialAdd* TfrmQVSpeedConnect::AddDialog()
{
    if (!m_addDialog) {
        m_addDialog = new TdlgSpeedDialAdd(window());
        m_addDialog->Host.ShowBox = DialogBoxes(m_addDialog.data());
    }
    return m_addDialog.data();
}

TMessageBoxFunction TfrmQVSpeedConnect::DialogBoxes(QDialog* dialog)
{
    // The directory dialogs ask and tell through the wizard's own boxes.
    QPointer<QDialog> owner(dialog);
    // The function holds this, so the dialog must not outlive the form; the destructor deletes
    // both dialogs. If the dialog has gone, the form becomes the parent of the message box.
    return [this, owner](QMessageBox::Icon icon, const QString& text, QMessageBox::StandardButtons buttons) {
        QWidget* parent = owner ? static_cast<QWidget*>(owner.data()) : this;
        return (ShowBox ? ShowBox : MessageBoxFunction(parent))(icon, text, buttons);
    };
}

void TfrmQVSpeedConnect::RequestLookUp(int connectionType)
{
    // Remembered because the finished signal carries only the result, and LookUpFinished has to
    // know which machine asked.
    m_lookUpType = connectionType;
    TdlgSpeedDialLookup* dialog = LookupDialog();
    dialog->Reset();
    dialog->LoadRecentDials();
    dialog->setWindowTitle(dialog->windowTitle() + (connectionType == 2 ? QStringLiteral(" (IP)") : QStringLiteral(" (ISDN)")));
    // Window-modal without a loop of its own: the machine resumes when the
    // dialog finishes.
    dialog->open();
}

// Takes the answer of the look-up dialog, puts the chosen destination into the fields of the type
// that asked and then wakes its machine. The type is cleared at once, so an answer nobody asked
// for reaches neither machine.
void TfrmQVSpeedConnect::LookUpFinished(int result)
{
    const int type = m_lookUpType;
    m_lookUpType = 0;
    TLookUpObj* chosen = result == QDialog::Accepted && m_lookupDialog ? m_lookupDialog->GetSelectedEntry() : nullptr;
    if (chosen) {
        LookUpEntry = chosen->Entry;
        LookUpEntry.Valid = 1;
        // "Lookup &Info" inside the box of the looked-up destination.
        sbtLookupInfo->setParent(type == 2 ? static_cast<QWidget*>(gbxIPSettings) : gbxDial);
        sbtLookupInfo->move(type == 2 ? QPoint(340, 56) : QPoint(416, 70));
        // setParent hides the button, so it has to be shown again in its new box.
        sbtLookupInfo->show();
        if (type == 2) {
            SetManualIPText(LookUpEntry.IP_ADDR.trimmed());
        } else {
            // All eight channels are written, blanks included, so that no number of an earlier
            // destination remains.
            for (int channel = 1; channel <= 8; ++channel)
                SetDialNumber(channel, LookUpEntry.Dial(channel).trimmed());
        }
    } else if (type == 2) {
        LookUpEntry.Valid = 0;
        sbtLookupInfo->hide();
    }
    // Comes last: the machine goes on from here and may read the fields filled above. It learns of
    // a cancelled look-up as well, since it would wait otherwise.
    if (type == 2 && m_ipMachine)
        m_ipMachine->LookUpAnswered(chosen != nullptr);
    else if (type == 3 && m_dialMachine)
        m_dialMachine->LookUpAnswered(chosen != nullptr);
}

// ---- Dial box -------------------------------------------------------------------------------

QLineEdit* TfrmQVSpeedConnect::DialEditOfChannel(int channel) const
{
    // Finds the edit by its tag. The channels 1 to 8 are tagged in BuildControls and give an edit;
    // other numbers give null.
    for (QLineEdit* edit : edtDial)
        if (TagOf(edit) == channel)
            return edit;
    return nullptr;
}

// A count of 4 shows channels 1 to 4 and hides 5 to 8. CheckDialNumbers later goes by what is
// hidden here.
void TfrmQVSpeedConnect::ShowDialNumberFields(int count)
{
    for (QLineEdit* edit : edtDial)
        edit->setVisible(count >= TagOf(edit));
    for (QLabel* label : labDial)
        label->setVisible(count >= TagOf(label));
}

// Swaps the speed-dial box and list for the manual caption. Switching on brings the typed numbers
// back into the edits, which may be showing those of a speed dial; switching off locks them all.
void TfrmQVSpeedConnect::SetManualDialMode(bool on)
{
    m_manualDialMode = on;
    edtDialPreselNo->setVisible(!on);
    cbxSpeedDialsSelection->setVisible(!on);
    labManualDial->setVisible(on);
    if (on) {
        for (int channel = 1; channel <= 8; ++channel)
            DialEditOfChannel(channel)->setText(QString::fromLatin1(m_manualDialNumbers[std::size_t(channel - 1)]));
        // Enabled before setFocus, because a disabled widget cannot take the focus.
        edtDial[0]->setEnabled(true);
        edtDial[0]->setFocus();
    } else {
        for (QLineEdit* edit : edtDial)
            edit->setEnabled(false);
        labNotEqualDialProfile->hide();
    }
}

// Makes one channel the place of entry. All edits are disabled before the chosen one is enabled,
// so input goes to a single number. Channel 6 puts the frame at (204, 44).
void TfrmQVSpeedConnect::SelectDialChannel(int channel)
{
    if (channel < 1 || channel > 8)
        return;
    m_dialChannel = channel;
    // The frame marks the chosen number's row.
    shpDialNumbers->move(channel % 2 ? 4 : 204, (channel - 1) / 2 * DialRowPitch + 2);
    shpDialNumbers->show();
    for (QLineEdit* edit : edtDial)
        edit->setEnabled(false);
    QLineEdit* edit = DialEditOfChannel(channel);
    edit->setEnabled(true);
    edit->setFocus();
}

// Returns an empty text if the call can be made, otherwise the reason. Edits hidden by
// ShowDialNumberFields are not needed and are skipped; isHidden reads that flag even while the box
// itself is not on screen.
QByteArray TfrmQVSpeedConnect::CheckDialNumbers() const
{
    // A profile without a rate shows all eight numbers but needs only the
    // first, the one its manual dial asks for.
    for (QLineEdit* edit : edtDial)
        if (!edit->isHidden() && (m_channelsRequired > 0 || TagOf(edit) == 1) && edit->text().trimmed().isEmpty())
            return "One or more of the dial numbers required for an ISDN call with the selected Audio Profile is not "
                   "provided";
    return {};
}

void TfrmQVSpeedConnect::SetManualIPMode(bool on)
{
    m_manualIPMode = on;
    edtIPEdit->setFrame(on);
    edtIPEdit->setEnabled(on);
    // EditTextChanged ignores a read-only or disabled edit, so an address shown outside manual
    // mode posts no event.
    edtIPEdit->setReadOnly(!on);
}

// findChildren goes through all levels, so it finds the tagged labels inside gbxIPSettings
// wherever that box has been moved.
void TfrmQVSpeedConnect::ShowDetailControls(bool on)
{
    for (QWidget* child : findChildren<QWidget*>())
        if (TagOf(child) == DetailTag)
            child->setVisible(on);
}

bool TfrmQVSpeedConnect::IsCostCodeFocused() const
{
    return m_connectionType == 3 && edtCostCode->isEnabled() && focusWidget() == edtCostCode;
}

bool TfrmQVSpeedConnect::IsSpeedDialListFocused() const
{
    return m_connectionType == 3 && cbxSpeedDialsSelection->isEnabled() && focusWidget() == cbxSpeedDialsSelection;
}

// ---- Connection type ------------------------------------------------------------------------

void TfrmQVSpeedConnect::SetConnectionType(int type)
{
    // Other values are refused before anything changes. A valid one shows the controls of the
    // type, resets the machine being left, starts the other and then asks the unit to change its
    // mode.
    if (type != 2 && type != 3)
        return;
    const int old = m_connectionType;
    m_connectionType = type;
    CreateMachines();
    const bool ip = type == 2;
    // PostConnectEvent reaches only the machine of the current type. Here both need an event, so
    // each is addressed directly.
    auto post = [this](int machine, TConnectStateMBase* to, TConnectEvent event) {
        if (OnConnectEvent)
            OnConnectEvent(machine, event, 0, {});
        to->PostEvent(event);
    };
    // The boxes of the chosen type show before its machine draws its page.
    gbxIPSettings->setVisible(ip);
    gbxDial->setVisible(!ip);
    cbxIPAudioProfile->setVisible(ip);
    cbxDialAudioProfile->setVisible(!ip);
    for (QToolButton* button : {sbtIpConnect, sbtIPDrop})
        button->setVisible(ip);
    for (QToolButton* button : {sbtDialConnect, sbtDialDrop})
        button->setVisible(!ip);
    sbtIPQueue->setVisible(ip && IsJournalistQueueingEnabled());
    sbtDialQueue->setVisible(!ip && IsJournalistQueueingEnabled());
    if (ip) {
        // The reset comes first, so the machine being left is idle before the new one starts.
        post(3, m_dialMachine.get(), ceReset);
        post(2, m_ipMachine.get(), ceStart);
    } else {
        post(2, m_ipMachine.get(), ceReset);
        post(3, m_dialMachine.get(), ceStart);
    }
    // The unit refuses the mode change for a read-only user or view and
    // under a remote lock-out; the wizard stays open and says why.
    if (!Unit().ChangeOperatingMode(type)) {
        const QByteArray refusal = Unit().CallRefusal();
        if (!refusal.isEmpty())
            ShowHint(refusal);
    }
    (ip ? sbtIPSel : sbtISDNSel)->setChecked(true);
    ArrangeCodecBoxes(!ip);
    pnlISDNTimeOut->hide();
    // Only a real change made by a user locks the form for seven seconds; the type set at opening,
    // or the same type chosen again, does not.
    if (type != old && TypeChosenByUser)
        StartCountdown(QStringLiteral("Changing Mode - wait 7 seconds!"), 7);
}

// Locks the controls while the unit changes over. The start time, the length and the timer work
// together: ModeChangeTick measures from LastModeChange and lifts the lock, so nothing else needs
// to undo it.
void TfrmQVSpeedConnect::StartCountdown(const QString& text, int seconds)
{
    LastModeChange = Now();
    panMain->setEnabled(false);
    lblChangingMode->setText(text);
    // Every countdown starts in red, however the last one ended.
    SetCountdownRed(true);
    CountdownSecs = seconds;
    pbrChangingMode->setValue(0);
    pnlChangingMode->show();
    pnlChangingMode->raise();
    tmrModeChangetimeOut.start();
}

void TfrmQVSpeedConnect::SetCountdownRed(bool red)
{
    // Kept as a property next to the style sheet, so that CountdownRed can read the colour back
    // without parsing the style.
    lblChangingMode->setProperty("Red", red);
    lblChangingMode->setStyleSheet(red ? QStringLiteral("color: red") : QStringLiteral("color: black"));
}

bool TfrmQVSpeedConnect::CountdownRed() const { return lblChangingMode->property("Red").toBool(); }

// Run with the current time while the countdown lasts. For 7 seconds, an elapsed time of 3500 ms
// gives 3500 * 100 / 7000 = 50 percent, and at 7000 ms the form is released.
void TfrmQVSpeedConnect::ModeChangeTick(const QDateTime& now)
{
    const qint64 elapsed = LastModeChange.msecsTo(now);
    // A length of 0 or less ends the countdown at once and also keeps the division below from
    // having a zero divisor.
    if (CountdownSecs <= 0 || elapsed >= qint64(CountdownSecs) * 1000) {
        tmrModeChangetimeOut.stop();
        if (m_unit)
            m_unit->Calls().RefreshIsdnAudioDisplay();
        panMain->setEnabled(true);
        pnlChangingMode->hide();
        // Comes after panMain is enabled again, since an edit inside a disabled panel counts as
        // disabled.
        if (edtCostCode->isEnabled())
            edtCostCode->setFocus();
        return;
    }
    // A clock set back gives a negative time, which is shown as 0.
    pbrChangingMode->setValue(int(qMax<qint64>(0, elapsed) * 100 / (qint64(CountdownSecs) * 1000)));
}

// The codec boxes are shared by both types. For ISDN they move up to 68 and 177 and get narrower,
// so they sit inside the left edge of the dial box; the heights are kept.
void TfrmQVSpeedConnect::ArrangeCodecBoxes(bool isdn)
{
    if (isdn) {
        const int left = gbxDial->x() + 6;
        gpxAudCodec->setGeometry(left, 68, 532, gpxAudCodec->height());
        gbxCurrentAudCodec->setGeometry(left, 177, 532, gbxCurrentAudCodec->height());
    } else {
        const int left = gbxIPSettings->x();
        gpxAudCodec->setGeometry(left, 188, 544, gpxAudCodec->height());
        gbxCurrentAudCodec->setGeometry(left, 296, 544, gbxCurrentAudCodec->height());
    }
}

// The mark is set first because SetConnectionType reads it when deciding on the countdown. The
// preset is sent afterwards, when the unit has been asked to change to IP.
void TfrmQVSpeedConnect::sbtIPSelClick()
{
    TypeChosenByUser = true;
    SetConnectionType(2);
    Unit().SelectIPProfile(ConnectTexts::TextNumber(m_ipProfileText, 0));
    labNotEqualDialProfile->hide();
}

void TfrmQVSpeedConnect::sbtISDNSelClick()
{
    TypeChosenByUser = true;
    SetConnectionType(3);
    labAudioNotEqualIPProfile->hide();
    // Has to follow SetConnectionType: ShowSpeedDialChoice posts the audio profile only while the
    // type is 3.
    ApplySpeedDialChoice();
}

void TfrmQVSpeedConnect::sbtCloseClick()
{
    // With a unit, closing means going back to the unit's window; without one the form just
    // closes.
    if (!CanClose())
        return;
    if (TCassedoTallisar* unit = m_unit.data())
        unit->ReopenUnitWindow();
    else
        close();
}

void TfrmQVSpeedConnect::EnableDurationButtons(bool on)
{
    for (QWidget* control :
        std::initializer_list<QWidget*> {sbtAutoDis35, sbtAutoDis110, sbtAutoDis315, sbtAutoDisNone, sbtAutoDiscMin,
            sedAutoDiscMin})
        control->setEnabled(on);
}

// ---- Lists ----------------------------------------------------------------------------------

int TfrmQVSpeedConnect::ListNumber(const QComboBox* list) const
{
    return ConnectTexts::ListEntryNumber(Bytes(list->currentText()));
}

// Goes by the number in an entry's text and not by its row, as the lists may leave numbers out. A
// negative number or one not in the list clears the selection.
void TfrmQVSpeedConnect::SelectNumbered(QComboBox* list, int number)
{
    for (int i = 0; number >= 0 && i < list->count(); ++i)
        if (ConnectTexts::ListEntryNumber(Bytes(list->itemText(i))) == number) {
            list->setCurrentIndex(i);
            return;
        }
    list->setCurrentIndex(-1);
}

void TfrmQVSpeedConnect::MoveCaretToEnd(QLineEdit* edit) { edit->end(false); }

namespace {

// Adds an entry to a list that is being refilled; while the list has no
// selection, the entry numbered Wanted becomes it. True when it did.
bool AddListEntry(QComboBox* list, const QByteArray& text, int wanted)
{
    const int before = list->currentIndex();
    list->addItem(QString::fromLatin1(text));
    const int number = ConnectTexts::ListEntryNumber(text);
    // The first match wins: once the list has a selection, later entries with the same number
    // change nothing.
    const bool chosen = before < 0 && number >= 0 && number == wanted;
    if (chosen)
        list->setCurrentIndex(list->count() - 1);
    else if (before < 0)
        list->setCurrentIndex(-1); // a list takes its first entry by itself
    return chosen;
}

} // namespace

void TfrmQVSpeedConnect::ClearIPAudioProfiles() { cbxIPAudioProfile->clear(); }
void TfrmQVSpeedConnect::AddIPAudioProfile(const QByteArray& text)
{
    AddListEntry(cbxIPAudioProfile, text, ConnectTexts::TextNumber(m_audioProfileText, -1));
}
void TfrmQVSpeedConnect::ClearDialAudioProfiles() { cbxDialAudioProfile->clear(); }
void TfrmQVSpeedConnect::AddDialAudioProfile(const QByteArray& text)
{
    // No choice of its own while a dual-destination line is up.
    const bool dualUp = m_unit && m_unit->Calls().IsDualDestinationActive();
    // -2 matches no entry, because AddListEntry accepts numbers from 0 up, so the list is filled
    // without a selection.
    AddListEntry(cbxDialAudioProfile, text, dualUp ? -2 : ConnectTexts::TextNumber(m_audioProfileText, -1));
}
void TfrmQVSpeedConnect::ClearIPProfiles() { cbxIPConnectProfile->clear(); }
// Selecting by code emits no activated signal. When the refill brings back the wanted preset, the
// event is therefore posted by hand, so that the IP machine learns of it.
void TfrmQVSpeedConnect::AddIPProfile(const QByteArray& text)
{
    if (AddListEntry(cbxIPConnectProfile, text, ConnectTexts::TextNumber(m_ipProfileText, -1)) && m_ipMachine) {
        const int number = ListNumber(cbxIPConnectProfile);
        if (OnConnectEvent)
            OnConnectEvent(2, ceIPProfileChosen, number, {});
        m_ipMachine->PostEvent(ceIPProfileChosen, number);
    }
}
// The two dual-destination lists show the same speed dials and must be emptied together with the
// main one, or AddSpeedDial would fill them twice.
void TfrmQVSpeedConnect::ClearSpeedDials()
{
    cbxSpeedDialsSelection->clear();
    for (TDualLineControls& line : DualLine)
        line.cbxSpeedDial->clear();
}
void TfrmQVSpeedConnect::AddSpeedDial(const QByteArray& text)
{
    const int number = ConnectTexts::ListEntryNumber(text);
    const int before = cbxSpeedDialsSelection->currentIndex();
    cbxSpeedDialsSelection->addItem(QString::fromLatin1(text));
    if (number >= 0 && number == ConnectTexts::TextNumber(m_speedDialText, -1))
        cbxSpeedDialsSelection->setCurrentIndex(cbxSpeedDialsSelection->count() - 1);
    else if (before < 0)
        cbxSpeedDialsSelection->setCurrentIndex(-1);
    for (int line = 1; line <= 2; ++line) {
        QComboBox* list = DualLine[std::size_t(line - 1)].cbxSpeedDial;
        const int lineBefore = list->currentIndex();
        list->addItem(QString::fromLatin1(text));
        const int wanted = !m_unit ? -1
            : line == 1            ? m_unit->Calls().DualLine1SpeedDial
                                   : m_unit->Calls().DualLine2SpeedDial;
        if (number >= 0 && number == wanted) {
            list->setCurrentIndex(list->count() - 1);
            // setCurrentIndex does not call the handler, so the phone number beside the list is
            // refreshed here.
            DualSpeedDialChange(line);
        } else if (lineBefore < 0) {
            // Undoes the combo box's habit of selecting the first entry it is given.
            list->setCurrentIndex(-1);
        }
    }
}

// Reports the usable buttons as letters in a fixed order. D stands for Dial and for either Drop
// button, so it appears once: with Look-Up, Back and a Drop button usable the result is "LBD".
QByteArray TfrmQVSpeedConnect::GetAvailableButtons() const
{
    auto usable = [this](const QWidget* control) { return control->isVisibleTo(this) && control->isEnabled(); };
    QByteArray letters;
    if (usable(sbtLookup))
        letters += 'L';
    if (usable(bbtBack))
        letters += 'B';
    if (usable(sbtAutoDisNone))
        letters += 'N';
    if (usable(sbtAutoDiscMin))
        letters += 'M';
    if (usable(sbtIpConnect))
        letters += 'C';
    if (usable(sbtDialConnect) || usable(sbtDialDrop) || usable(sbtIPDrop))
        letters += 'D';
    return letters;
}
