// The Connection Wizard's call displays, filled by its unit's news: the IP
// profile's details, the stream LEDs and panels, the receive buffer, the
// codec boxes (the chosen audio profile and the codec in use), the speed
// dial and the dial-number rows its profile needs; and the few inputs that
// go with them ("Set this &Profile on the Unit", Return, Clr).
#include "cassedo_tallisar_window/Speed_Connect_Form.h"

#include "cassedo_tallisar/CassedoTallisar_Presets.h"
#include "cassedo_tallisar/CassedoTallisar_Utils.h"
#include "cassedo_tallisar/CassedoTallisar_Calls.h"
#include "cassedo_tallisar_window/CassedoTallisar_Call_Displays.h"
#include "cassedo_tallisar_window/CassedoTallisar_Preset_Pages.h"
#include "settings/KCS_Global.h"
#include "ui/widgets/Status_Indicators.h"
#include "ui/widgets/Widget_Text.h"

#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>

namespace {

// The PrimaryMode for which ShowCurrentCodec shows the ISDN set-up's values while no call is
// active.
constexpr int ModeIsdn = 3;

// The colour is set only when the LED goes on, so callers may pass any colour for one that is off.
void SetLed(TKWLed* led, bool on, const QColor& colour)
{
    if (on)
        led->SetLedColor(colour);
    led->SetTallyState(on ? tsOn : tsOff);
}

// The four texts of a codec box: algorithm, rate, MPEG mode and MPEG rate.
std::array<QString, 4> CodecBoxTexts(const TCassedoTallisar_Codec_Settings& s, int mcuOperatingMode)
{
    const CassedoTallisarPresetPages::TCodecTexts t = CassedoTallisarPresetPages::CodecTextsOf(s, mcuOperatingMode);
    return {t.Algorithm, t.Rate, t.MpegMode, t.SampleRate};
}

// The box given as parent owns the label. The name is copied into a QString, so a temporary buffer
// will do.
QLabel* CodecLabel(QWidget* parent, const char* name, const QRect& at)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(at);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    return label;
}

} // namespace

namespace {

// Names, rectangles and the texts of CodecBoxTexts are matched by index: algorithm, rate, MPEG
// mode, MPEG rate. A change of order in one has to be made in all of them.
const char* const AudioCodecNames[4] = {"staAudAlgo", "staAudRate", "staAudMpegMode", "staAudMpegRate"};
// Inside the narrower boxes of the ISDN steps (532 wide) too.
const QRect AudioCodecAt[4] = {{10, 80, 170, 18}, {184, 80, 198, 18}, {352, 56, 90, 18}, {446, 56, 78, 18}};
const char* const CurrentCodecNames[4] = {"staCurAlgo", "staCurRate", "staCurMpegMode", "staCurMpegRate"};
const QRect CurrentCodecAt[4] = {{100, 26, 170, 18}, {274, 26, 250, 18}, {100, 50, 170, 18}, {274, 50, 120, 18}};
// Fits beside the MPEG rate, which ends at 274 + 120 = 394; both rows end at 524.
const QRect CurrentIMuxAt {398, 50, 126, 18};

// The four codec texts of a box, named Name + Suffix.
std::array<QLabel*, 4> CodecLabels(QWidget* box, const char* const (&names)[4], const QRect (&at)[4],
    const char* suffix)
{
    std::array<QLabel*, 4> labels {};
    // The suffix keeps object names apart where two boxes use the same table: staAudAlgo on the
    // steps, staAudAlgo_2 on the Dual Destination page.
    for (std::size_t i = 0; i < 4; ++i)
        labels[i] = CodecLabel(box, (QByteArray(names[i]) + suffix).constData(), at[i]);
    return labels;
}

} // namespace

// Both group boxes must exist by now, as they become the labels' parents. The IMUX label stays
// hidden until ShowCurrentCodec finds an ISDN wizard.
void TfrmQVSpeedConnect::BuildCodecTexts()
{
    staAudCodec = CodecLabels(gpxAudCodec, AudioCodecNames, AudioCodecAt, "");
    staCurCodec = CodecLabels(gbxCurrentAudCodec, CurrentCodecNames, CurrentCodecAt, "");
    staCurIMux = CodecLabel(gbxCurrentAudCodec, "staCurIMux", CurrentIMuxAt);
    staCurIMux->hide();
}

// Makes the Dual Destination page's copies of the two codec boxes. Sizes and positions are read
// from the originals, so those must be built and placed first.
void TfrmQVSpeedConnect::BuildDualCodecBoxes(QWidget* page)
{
    auto* audio = new QGroupBox(QStringLiteral("Audio Codec"), page);
    audio->setObjectName(QStringLiteral("gpxAudCodec_2"));
    audio->setGeometry(8, 250, gpxAudCodec->width(), gpxAudCodec->height());
    auto* caption = new QLabel(QStringLiteral("Audio Profile :"), audio);
    caption->move(10, 28);
    // A copy of the ISDN audio list's text: nothing is chosen here.
    cbxDialAudioProfile_2 = new QComboBox(audio);
    cbxDialAudioProfile_2->setObjectName(QStringLiteral("cbxDialAudioProfile_2"));
    cbxDialAudioProfile_2->setGeometry(cbxDialAudioProfile->geometry());
    cbxDialAudioProfile_2->setEnabled(false);
    labNotEqualDialProfile_2 = new QLabel(QStringLiteral("<> Dial Profile"), audio);
    labNotEqualDialProfile_2->setObjectName(QStringLiteral("labNotEqualDialProfile_2"));
    labNotEqualDialProfile_2->move(452, 28);
    labNotEqualDialProfile_2->hide();
    staAudCodec_2 = CodecLabels(audio, AudioCodecNames, AudioCodecAt, "_2");
    labIMux_2 = new QLabel(audio);
    labIMux_2->setObjectName(QStringLiteral("labIMux_2"));
    labIMux_2->setGeometry(labIMux->geometry());

    auto* current = new QGroupBox(QStringLiteral("Current Audio Codec"), page);
    current->setObjectName(QStringLiteral("gbxCurrentAudCodec_2"));
    // bottom() is the last row inside the box: with a height of 100 it is 349, so this box starts
    // at 355 and leaves five rows free.
    current->setGeometry(8, audio->geometry().bottom() + 6, gbxCurrentAudCodec->width(), gbxCurrentAudCodec->height());
    auto* rate = new QLabel(QStringLiteral("Current rate :"), current);
    rate->move(10, 28);
    staCurCodec_2 = CodecLabels(current, CurrentCodecNames, CurrentCodecAt, "_2");
    staCurIMux_2 = CodecLabel(current, "staCurIMux_2", CurrentIMuxAt);
    staCurIMux_2->hide();
}

void TfrmQVSpeedConnect::ShowListText(QComboBox* list, const QString& text)
{
    // The entry of that text, else the entry of its number; a text the list
    // lacks ("Custom IP configuration", "Manual Settings") shows with no
    // entry chosen.
    int index = list->findText(text);
    if (index < 0 && !text.isEmpty() && text.at(0).isDigit()) {
        // Comparing numbers finds an entry whose name has changed: a text numbered 12 selects the
        // entry numbered 12 even if their names differ. The first match wins. A text that starts
        // with no digit skips this search.
        const int number = ConnectTexts::ListEntryNumber(text.toLatin1());
        for (int i = 0; i < list->count() && index < 0; ++i)
            if (ConnectTexts::ListEntryNumber(list->itemText(i).toLatin1()) == number)
                index = i;
    }
    // Qt shows the placeholder only while no entry is chosen. It is emptied on a match so that an
    // earlier text cannot come back.
    list->setPlaceholderText(index < 0 ? text : QString());
    // A change of index emits currentIndexChanged just as the operator's choice does, so slots on
    // that signal also run for the unit's news.
    list->setCurrentIndex(index);
}

// ---- IP call ----------------------------------------------------------------------------------

void TfrmQVSpeedConnect::ShowIPProfileText(const QByteArray& text) { ShowListText(cbxIPConnectProfile, WidgetText::Latin1(text)); }

void TfrmQVSpeedConnect::ShowIPStreamPanels(bool receive, bool transmit)
{
    panIPRxStatus->setVisible(receive);
    panIPTxStatus->setVisible(transmit);
}

void TfrmQVSpeedConnect::ShowIPBufferLevel(int received, int transmitted, int halfBufferSize, int level)
{
    ShowIPBufferBar(*pbBufLevel, halfBufferSize, level);
    // The cast reads the counter as unsigned: past 2147483647 it goes on upwards instead of
    // turning negative, and -1 becomes 4294967295.
    labPktsRx->setText(WidgetText::Latin1(UnsignedText(quint32(received))) + QStringLiteral(" pkts"));
    labPktsTx->setText(WidgetText::Latin1(UnsignedText(quint32(transmitted))) + QStringLiteral(" pkts"));
}

// A receive stream in trouble shows red, a transmit stream in trouble yellow. The health of a
// stream that is off has no effect, as SetLed then ignores the colour.
void TfrmQVSpeedConnect::ShowIPStreamLeds(int receiveOn, int receiveHealthy, int transmitOn, int transmitHealthy)
{
    SetLed(ledIPRxStatus, receiveOn != 0, receiveHealthy ? QColor(0, 255, 0) : QColor(255, 0, 0));
    SetLed(ledIPTxStatus, transmitOn != 0, transmitHealthy ? QColor(0, 255, 0) : QColor(255, 255, 0));
}

void TfrmQVSpeedConnect::ShowIPProfileDetails(const TIPProfile& profile, int enabledRoutes)
{
    const bool detail = IsJournalistDetailEnabled();
    // In the order of imgIPFlags, which the loop below walks with the same index.
    const quint8 flags[4] = {profile.ReceiveEnabled, profile.TransmitEnabled, profile.MulticastReceive,
        profile.MulticastTransmit};
    for (std::size_t i = 0; i < 4; ++i) {
        imgIPFlags[i]->setVisible(detail);
        // Property names are case-sensitive in Qt, so this is a dynamic property of its own and
        // leaves the widget's enabled state untouched.
        imgIPFlags[i]->setProperty("Enabled", flags[i] != 0);
        imgIPFlags[i]->setStyleSheet(flags[i] ? QStringLiteral("background: #80ff80; color: black")
                                              : QStringLiteral("background: #d0d0d0; color: gray"));
    }
    // Needs both the journalist detail and a profile that receives multicast; the figures below
    // are filled in without either condition.
    staIPCnMcRxAddress->setVisible(detail && profile.MulticastReceive != 0);
    staIPCnMcRxAddress->setText(WidgetText::Latin1(profile.MulticastReceiveAddress));
    const QString latency = QString::number(profile.RxLatency) + QStringLiteral(" ms ");
    staIPCnRxLatency->setText(latency);
    labBufLevelLatency->setText(latency);
    staIPCnPacketSize->setText(QString::number(profile.PacketSize));
    staIPCnPort->setText(QString::number(profile.UdpPort));
    staIPCnQos->setText(QString::number(profile.Qos));
    staIPCnRoutes->setText(QString::number(enabledRoutes));
}

// ---- Codec boxes ------------------------------------------------------------------------------

void TfrmQVSpeedConnect::ShowCodecBoxTexts(const TCassedoTallisar_Codec_Settings& settings)
{
    // Without a unit, or before it has an MCU configuration, the texts are made for mode 0.
    const TCassedoTallisar_MCU_Configuration* mcu = m_unit ? m_unit->McuConfiguration() : nullptr;
    const std::array<QString, 4> texts = CodecBoxTexts(settings, mcu ? mcu->PrimaryMode : 0);
    for (std::size_t i = 0; i < 4; ++i)
        staAudCodec[i]->setText(texts[i]);
}

namespace {

// The audio profile number of a shown profile text; "Manual Settings" (no
// profile of the unit matches) counts as profile 0.
QByteArray ShownProfileNumber(const QByteArray& text)
{
    return QByteArray::number(std::max(0, ConnectTexts::ListEntryNumber(text)));
}

} // namespace

void TfrmQVSpeedConnect::ShowIPCodecSettings(const QByteArray& text, TCassedoTallisar_Codec_Settings settings)
{
    ShowListText(cbxIPAudioProfile, WidgetText::Latin1(text));
    // Only an IP wizard takes its audio profile from here; for an ISDN wizard
    // ShowDialCodecSettings sets the same text.
    if (m_connectionType == 2)
        SetAudioProfileText(ShownProfileNumber(text));
    ShowCodecBoxTexts(settings);
    labIMux->hide();
    // Hidden on each call, so a caller that wants the mark has to show it afterwards.
    labAudioNotEqualIPProfile->hide();
}

void TfrmQVSpeedConnect::ShowIPAudioProfileRecord(TAudioProfile profile, bool differsFromProfile)
{
    // IP and ISDN records fill the same staAudCodec labels, so a record for the other connection
    // type is dropped before it can overwrite them.
    if (m_connectionType != 2)
        return;
    ShowIPCodecSettings(NumberedText(profile.Number, profile.Name), TCassedoTallisar_Presets::CodecSettingsOf(profile));
    // Must follow ShowIPCodecSettings, which hides the mark. In manual IP mode it stays hidden
    // even if the profile differs.
    labAudioNotEqualIPProfile->setVisible(!m_manualIPMode && differsFromProfile);
}

void TfrmQVSpeedConnect::ShowDialAudioProfileRecord(TAudioProfile profile, bool differsFromProfile)
{
    if (m_connectionType != 3)
        return;
    ShowDialCodecSettings(NumberedText(profile.Number, profile.Name), TCassedoTallisar_Presets::CodecSettingsOf(profile));
    // ShowDialCodecSettings does not touch this mark on the steps' box, so it is both shown and
    // hidden here.
    labNotEqualDialProfile->setVisible(!m_manualDialMode && differsFromProfile);
}

// Fills the steps' audio box first, then copies it to the Dual Destination page, and last derives
// the channels and dial-number rows from the rate.
void TfrmQVSpeedConnect::ShowDialCodecSettings(const QByteArray& text, TCassedoTallisar_Codec_Settings settings)
{
    ShowListText(cbxDialAudioProfile, WidgetText::Latin1(text));
    SetAudioProfileText(ShownProfileNumber(text));
    ShowCodecBoxTexts(settings);
    labIMux->setText(CassedoTallisarPresetPages::CodecText(ImuxModeText(settings.Imux)));
    labIMux->show();
    labAudioNotEqualIPProfile->hide();
    // The Dual Destination page's box shows the same.
    cbxDialAudioProfile_2->clear();
    // With no entry chosen currentText is empty, so the text itself is used, for instance "Manual
    // Settings". The first item added to an emptied list becomes the current one and so is shown.
    cbxDialAudioProfile_2->addItem(cbxDialAudioProfile->currentIndex() >= 0 ? cbxDialAudioProfile->currentText()
                                                                           : WidgetText::Latin1(text));
    // Copied from the labels, so this has to come after ShowCodecBoxTexts has filled them.
    for (std::size_t i = 0; i < 4; ++i)
        staAudCodec_2[i]->setText(staAudCodec[i]->text());
    labIMux_2->setText(labIMux->text());
    labNotEqualDialProfile_2->hide();
    int channels = 0;
    // Rate 0 gives no channel count: all eight number rows are offered, while the number of
    // channels required stays 0.
    if (settings.Rate != 0) {
        channels = IsdnChannelCount(settings.Rate);
        ShowDialNumberFields(channels);
    } else {
        ShowDialNumberFields(8);
    }
    SetChannelsRequired(channels);
    labSDCnctLinesRqd->setText(QStringLiteral("Channels Required = ") + QString::number(channels));
}

void TfrmQVSpeedConnect::ShowCurrentCodec(TCassedoTallisar_Codec_Settings settings)
{
    using CassedoTallisarPresetPages::CodecText;
    const TCassedoTallisar_MCU_Configuration* mcu = m_unit ? m_unit->McuConfiguration() : nullptr;
    const int mode = mcu ? mcu->PrimaryMode : 0;
    std::array<QString, 4> texts = CodecBoxTexts(settings, mode);
    // An idle ISDN unit reports its channel mode and the MPEG values of its
    // ISDN set-up instead of the running call's.
    if (mode == ModeIsdn && !(m_unit && m_unit->Calls().HasActiveConnectionFlag())) {
        // The algorithm text at index 0 stays as it is; only the rate and the two MPEG texts are
        // replaced.
        QByteArray channelMode;
        ChannelModeText(settings.Algorithm, settings.IsdnRate, channelMode);
        // A copy with just the MPEG fields exchanged, so CodecBoxTexts can format the set-up
        // values the same way. Only its texts 2 and 3 are used, as the rate comes from the channel
        // mode.
        TCassedoTallisar_Codec_Settings isdn = settings;
        isdn.MpegMode = settings.IsdnMpegMode;
        isdn.MpegRate = settings.IsdnMpegRate;
        const std::array<QString, 4> idle = CodecBoxTexts(isdn, mode);
        texts[1] = CodecText(channelMode);
        texts[2] = idle[2];
        texts[3] = idle[3];
    }
    // Both current codec boxes: the steps' and the Dual Destination page's.
    for (std::size_t i = 0; i < 4; ++i) {
        staCurCodec[i]->setText(texts[i]);
        staCurCodec_2[i]->setText(texts[i]);
    }
    for (QLabel* imux : {staCurIMux, staCurIMux_2}) {
        imux->setText(CodecText(ImuxModeText(settings.Imux)));
        // IMUX is shown for an ISDN wizard only, though the text is kept up to date for both
        // types.
        imux->setVisible(m_connectionType == 3);
    }
}

// Only the first flag drives the label; the other two are ignored.
void TfrmQVSpeedConnect::ShowFrameSyncLost(bool bit0, bool, bool) { labFrameSyncLost->setVisible(bit0); }

// ---- Speed dials ------------------------------------------------------------------------------

void TfrmQVSpeedConnect::ShowSpeedDial(TISDN_SpeedDial speedDial, bool)
{
    // A manual dial the operator types stays his: its numbers and the
    // manual-dial entry it is dialled with (the unit learns that choice when
    // the numbers are done).
    if (m_manualDialMode)
        return;
    ShowListText(cbxSpeedDialsSelection, WidgetText::Latin1(NumberedText(speedDial.Number, speedDial.Name)));
    // Channels count from 1 and the numbers from 0: channel 1 shows DialNumbers[0], channel 8
    // DialNumbers[7]. A channel without an edit is skipped.
    for (int channel = 1; channel <= 8; ++channel)
        if (QLineEdit* edit = DialEditOfChannel(channel))
            edit->setText(WidgetText::Latin1(speedDial.DialNumbers[std::size_t(channel - 1)]));
    SetSpeedDialText(QByteArray::number(speedDial.Number));
}

void TfrmQVSpeedConnect::SpeedDialReceived(int number)
{
    // An IP wizard keeps its ISDN side up to date for a switch, but the
    // unit's speed-dial choice stays the operator's: only the display
    // follows. An ISDN wizard takes the speed dial it shows and awaits.
    if (m_connectionType == 2)
        ShowSpeedDialChoice();
    else if (m_connectionType == 3 && m_dialMachine && m_dialMachine->State == dcsSpeedDial
        && number == ConnectTexts::TextNumber(m_speedDialText, -1))
        ApplySpeedDialChoice();
    // The display above is served without a unit, but the numbers for the dual lines have to be
    // looked up in it.
    if (!m_unit)
        return;
    const TISDN_SpeedDial* dial = m_unit->GetSpeedDial(number);
    // Each dual line whose list has this speed dial chosen takes its first number only. If the
    // unit does not know the speed dial, the lines keep what they have.
    for (TDualLineControls& line : DualLine)
        if (dial && ListNumber(line.cbxSpeedDial) == number)
            line.edtSDPhone->setText(WidgetText::Latin1(dial->DialNumbers[0]));
}

bool TfrmQVSpeedConnect::PrefersSpeedDialAudioProfile() const
{
    // The form's own focusWidget still names the field when another window is active, so the
    // answer does not change when the operator switches windows.
    const QWidget* focused = focusWidget();
    // isVisibleTo asks whether the panel would show with the form, so a hidden form does not
    // change the result.
    return (m_connectionType == 3 && (focused == edtCostCode || focused == cbxSpeedDialsSelection))
        || pnlChangingMode->isVisibleTo(this);
}

// ---- Inputs -----------------------------------------------------------------------------------

void TfrmQVSpeedConnect::btnSetAudioProfileClick()
{
    if (!m_unit)
        return;
    // The wizard has one audio list per connection type; the one that belongs to the current type
    // counts.
    const int number = ListNumber(m_connectionType == 2 ? cbxIPAudioProfile : cbxDialAudioProfile);
    // A choice that is no profile of the unit gives null, and nothing is sent.
    const TAudioProfile* profile = m_unit->GetAudioProfile(number);
    if (!profile)
        return;
    m_unit->Calls().ApplyAudioProfile(number, profile->Algorithm);
}

void TfrmQVSpeedConnect::FormKeyDown(int key)
{
    // 13 is the virtual key code of Return.
    if (key != 13)
        return;
    const bool queueing = IsJournalistQueueingEnabled();
    // A button on a hidden page or one that is disabled does not count, so Return presses only
    // what the operator could click. The dial button goes first, and the IP button has its turn
    // only when that one is not usable. With queueing enabled Return presses neither.
    auto usable = [this](const QWidget* button) { return button->isVisibleTo(this) && button->isEnabled(); };
    if (usable(sbtDialConnect) && !queueing)
        sbtDialConnect->click();
    else if (usable(sbtIpConnect) && !queueing)
        sbtIpConnect->click();
}

void TfrmQVSpeedConnect::keyPressEvent(QKeyEvent* event)
{
    // Only keys that the focused child leaves unhandled arrive here. The base class then ignores
    // the event, so it still travels on to the parent.
    FormKeyDown(VirtualKeyOf(*event));
    QWidget::keyPressEvent(event);
}

void TfrmQVSpeedConnect::sbtClrClick()
{
    if (pgcDualDest->isVisibleTo(this) && DualDestinationMode) {
        // The button behind this must not take the focus itself, or no line would match and no
        // number would be cleared.
        QWidget* focused = focusWidget();
        for (const TDualLineControls& line : DualLine)
            if (focused == line.edtPhone)
                line.edtPhone->clear();
    }
    // Posted in each case, also after a dual line's number was cleared above.
    PostConnectEvent(ceClear);
}
