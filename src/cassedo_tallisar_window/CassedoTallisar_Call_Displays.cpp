// The connection displays of the codec unit window: which interface is
// active and healthy, the B-channel lamps, the IP stream lamps and buffer,
// the IP connect settings, the SIP destinations, and the ISDN, dual-
// destination and X21 call state, the backup mode and clocks, the texts
// and audio profile refills of the connection lists, the stream panels and
// meters, and the SIP line lamp. They write controls only, all under
// Updating, so showing a record never reaches an edit handler. The
// controls are found once by name on the connection pages.
#include "cassedo_tallisar_window/CassedoTallisar_Call_Displays.h"

#include "cassedo_tallisar/CassedoTallisar_Presets.h"
#include "cassedo_tallisar/CassedoTallisar_Utils.h"
#include "cassedo_tallisar/CassedoTallisar_Calls.h"
#include "cassedo_tallisar/CassedoTallisar_Status.h"
#include "cassedo_tallisar_window/CassedoTallisar_Form.h"
#include "cassedo_tallisar_window/CassedoTallisar_Preset_Pages.h"
#include "cassedo_tallisar_window/CassedoTallisar_Radio_Group.h"
#include "cassedo_tallisar_window/CassedoTallisar_Window_Text.h"
#include "sip/Sip_Unit_Operations.h"
#include "ui/widgets/Status_Indicators.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateTime>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTabWidget>

// Puts the state of the unit's connections, handed in as codes, bit flags and records, onto the
// connection pages as texts, lamp colours, visibility and enabling. A display gets each control by
// object name from CallControl, which remembers it, and passes it to small helpers that skip a
// null control. Some displays build on others: ShowConnectionHealth rates a stream by the lamps
// ShowIPStreamLeds has set, and the audio profile lists are cleared first and then refilled entry
// by entry. The way back is cmbSipUserR1Change, which stores the operator's SIP destination in the
// unit. Colours are numbers with red in the lowest byte, so 0x0000FF gives pure red.
QColor WindowsColour(quint32 bgr) { return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF)); }

namespace CassedoTallisarCallDisplays {
// The three tables share one index, the connection mode: 1 X21, 2 IP, 3 ISDN, 4 SIP, 5 SD card.
// They differ in entry 0, which reads as nothing, "Standby" or "Disabled" depending on the label
// it is meant for. NameOf accepts arrays of exactly six, so a new mode means changing its bound
// and all three tables together.
const char* const InUseNames[6] = { "", "X21", "IP", "ISDN", "SIP", "SDCard" };
const char* const ModeNames[6] = { "Standby", "X21", "IP", "ISDN", "SIP", "SD Card" };
const char* const BackupNames[6] = { "Disabled", "X21", "IP", "ISDN", "SIP", "SD Card" };
} // namespace CassedoTallisarCallDisplays

using namespace CassedoTallisarCallDisplays;

namespace {

using CassedoTallisarWindowText::Latin1;

// The "Updating" mark while a display writes its controls.
class TUpdatingScope {
public:
    // Remembers the earlier mark instead of assuming false. When a display runs inside an outer
    // fill, the end of the inner scope then leaves Updating true, and the rest of the outer fill
    // stays hidden from the edit handlers.
    explicit TUpdatingScope(TCassedoTallisar_Form& form) : m_form(form), m_was(form.Updating) { form.Updating = true; }
    ~TUpdatingScope() { m_form.Updating = m_was; }

private:
    TCassedoTallisar_Form& m_form;
    bool m_was;
};

void SetLamp(TKWLed* led, quint32 colour, TTallyState state)
{
    if (!led)
        return;
    led->SetLedColor(WindowsColour(colour));
    led->SetTallyState(state);
}

// A list shows a text: typed into an editable list; else its item, which
// is added when the list lacks it (a manual number, a profile not listed).
void SetListText(QComboBox* box, const QString& text)
{
    if (box->isEditable()) {
        box->setEditText(text);
        return;
    }
    // The search is exact and case-sensitive, so a text that differs in a single character counts
    // as missing and is added as a new item.
    int index = box->findText(text);
    if (index < 0 && !text.isEmpty()) {
        box->addItem(text);
        index = box->count() - 1;
    }
    // An empty text is not added; unless the list holds an empty item, the index is -1 here and
    // the list shows no selection.
    box->setCurrentIndex(index);
}

// Picks the setter by the control's real class, so callers need not know whether a name belongs to
// a label, an edit, a list or a group box. A null pointer fails every cast and nothing happens, as
// with a widget of another class.
void SetText(QWidget* w, const QString& text)
{
    if (auto* label = qobject_cast<QLabel*>(w))
        label->setText(text);
    else if (auto* edit = qobject_cast<QLineEdit*>(w))
        edit->setText(text);
    else if (auto* box = qobject_cast<QComboBox*>(w))
        SetListText(box, text);
    else if (auto* group = qobject_cast<QGroupBox*>(w))
        group->setTitle(text);
}

void Show(QWidget* w, bool visible)
{
    if (w)
        w->setVisible(visible);
}

void Enable(QWidget* w, bool enabled)
{
    if (w)
        w->setEnabled(enabled);
}

using CassedoTallisarPresetPages::TCodecTexts;

// A code outside 0 to 5 gives an empty text instead of reading past the table: with ModeNames, 3
// gives "ISDN" and 6 gives nothing.
QString NameOf(const char* const (&names)[6], int code) { return code >= 0 && code < 6 ? QString::fromLatin1(names[code]) : QString(); }

// The audio profile lists are refilled one entry at a time: a clear keeps
// what each list shows. An editable list keeps its typed text; a plain one
// selects the entry with the kept text again once the refill brings it.
const char* const KeptTextProperty = "KeptListText";

void ClearKeepingText(QComboBox* box)
{
    if (!box)
        return;
    // Must be read before the clear, which also empties the text on show. For a plain list the
    // kept text lasts for one refill: a second clear while nothing is selected stores an empty
    // text in its place.
    const QString text = box->currentText();
    box->clear();
    if (box->isEditable())
        box->setEditText(text);
    else
        box->setProperty(KeptTextProperty, text);
}

void AddKeepingText(QComboBox* box, const QString& text)
{
    if (!box)
        return;
    if (box->isEditable()) {
        // Adding the first item to an empty list makes it the current one and overwrites the edit
        // field, so the typed text is taken out beforehand and put back afterwards.
        const QString shown = box->currentText();
        box->addItem(text);
        box->setEditText(shown);
        return;
    }
    box->addItem(text);
    // A plain list would take its first entry; it shows the kept one or none.
    const QString kept = box->property(KeptTextProperty).toString();
    // Until the kept entry arrives, findText gives -1 and nothing is selected. With "3. Voice"
    // kept, adding "1. Music" leaves the list blank, adding "3. Voice" selects it, and later
    // additions find it again and leave it selected.
    box->setCurrentIndex(kept.isEmpty() ? -1 : box->findText(kept));
}

} // namespace

QWidget* TCassedoTallisar_Form::CallControl(const char* name) const
{
    // The key is a copy of the characters. Callers often pass the buffer of a temporary such as
    // "ledB" plus a number, which is gone after the call, so the cache must not hold the bare
    // pointer.
    const QByteArray key(name);
    auto found = CallDisplayControls.constFind(key);
    // Only a control that was found is answered from the cache. A missing one is stored as null
    // but searched for again at each call, so a control created later is still picked up, at the
    // price of a search through the whole window until then.
    if (found != CallDisplayControls.constEnd() && found.value())
        return found.value();
    QWidget* w = findChild<QWidget*>(QString::fromLatin1(name));
    CallDisplayControls.insert(key, w);
    return w;
}

bool TCassedoTallisar_Form::IPDropWaitShown() const
{
    // The "Closing IP Session ..." panel of the IP Connect page.
    const QWidget* wait = CallControl("panIPCnWaitIPDrop");
    // isHidden tells whether the panel itself was hidden, not whether it can be seen now. The wait
    // therefore still counts while the operator looks at another tab, where isVisible would answer
    // false.
    return wait && !wait->isHidden();
}

// ---- Mode / Status ------------------------------------------------------------------------------------

bool TCassedoTallisar_Form::ShowActiveConnection(
    int active, int primaryMode, int backupMode, bool primaryInUse, bool backupInUse)
{
    TUpdatingScope updating(*this);
    auto* primaryLed = CallControlAs<TKWLed>("ledPrimaryActive");
    auto* backupLed = CallControlAs<TKWLed>("ledBackupActive");
    QWidget* primaryLabel = CallControl("labPrimaryActive");
    QWidget* backupLabel = CallControl("labBackupActive");
    // Turns true in the two branches that paint the primary red as failed: running on the backup,
    // or neither side in use. Standby and a working primary return false.
    bool result = false;
    if (active == 0) {
        SetLamp(primaryLed, Yellow, tsOn);
        SetText(primaryLabel, QStringLiteral("Standby"));
        if (backupLed)
            backupLed->SetTallyState(tsOff);
        SetText(backupLabel, QStringLiteral("Inactive"));
    } else if (active >= 1 && active <= 5) {
        // Names the side whose mode is the active one, and the primary wins when both have the
        // same mode. With primary IP, backup ISDN and active 3, the backup label reads "ISDN"; if
        // the backup is in use, the primary label then becomes "IP (Failed)".
        if (primaryMode == active)
            SetText(primaryLabel, NameOf(InUseNames, active));
        else if (backupMode == active)
            SetText(backupLabel, NameOf(InUseNames, active));
    }
    Show(CallControl("gpxISDNLines"), active == 3);
    Show(CallControl("gpxIPStatus"), active == 2 || active == 4 || active == 5);
    if (active != 0) {
        // The suffix is added only to a real mode; mode 0 stays plain "Standby", as nothing was
        // set up that could have failed.
        const QString failedPrimary = NameOf(ModeNames, primaryMode) + (primaryMode > 0 ? QStringLiteral(" (Failed)") : QString());
        if (primaryInUse) {
            // Only the tally is switched on here. The colour of a side that works is chosen by
            // ShowConnectionHealth, so setting one here would override its verdict until its next
            // call.
            if (primaryLed)
                primaryLed->SetTallyState(tsOn);
            if (backupLed)
                backupLed->SetTallyState(tsOff);
            SetText(backupLabel, QStringLiteral("Inactive"));
        } else if (backupInUse) {
            if (backupLed)
                backupLed->SetTallyState(tsOn);
            SetLamp(primaryLed, Red, tsOn);
            SetText(primaryLabel, failedPrimary);
            result = true;
        } else {
            SetLamp(primaryLed, Red, tsOn);
            SetLamp(backupLed, Red, tsOn);
            SetText(primaryLabel, failedPrimary);
            SetText(backupLabel,
                NameOf(BackupNames, backupMode) + (backupMode > 0 ? QStringLiteral(" (Failed)") : QString()));
            result = true;
        }
    }
    // Follows the configured primary mode, not the active connection, so the button stays
    // available while a failed primary is covered by the backup.
    Enable(CallControl("bbtSwitchToStandby"), primaryMode > 0);
    const TCassedoTallisar* unit = Unit();
    // Not the same test as for the IP status group above: the SD card (5) does not count here,
    // while a backup set to IP or SIP does, even when it is not the active connection.
    const bool ipSide = active == 2 || active == 4 || backupMode == 2 || backupMode == 4;
    if (unit) {
        Show(CallControl("gbxResequencerWarning"), unit->SupportsExtendedIP() && ipSide);
        Show(CallControl("gbxFec"), unit->SupportsFec() && ipSide);
        Show(CallControl("pnlFecStats"), unit->SupportsFec());
        const int type = unit->QelUnitType();
        Show(CallControl("pnlIsdnLinesCassedo"), type == utCassedo);
        Show(CallControl("gbxBackupRestoreTimes"),
            (type == utTallisar || type == utCassedo || type == utPellaro) && backupMode != 0);
    }
    return result;
}

void TCassedoTallisar_Form::ShowConnectionHealth(int active, int primaryMode, int backupMode, quint8 generalAlarms,
    bool receiveAlarm, bool transmitAlarm, bool isdnUp, quint8 streamFlags, bool resequencerEnabled)
{
    // The health colour goes to the side whose mode is active, the primary first if both match. If
    // neither matches there is no lamp to colour, and for active 0 the switch below changes
    // nothing, so the yellow of standby remains.
    TKWLed* led = primaryMode == active ? CallControlAs<TKWLed>("ledPrimaryActive")
        : backupMode == active          ? CallControlAs<TKWLed>("ledBackupActive")
                                        : nullptr;
    // Ranks the stream's condition: a receive alarm gives red even if transmit has one too, a
    // transmit alarm alone gives yellow. Without alarms it is lime when either lamp is lit and
    // grey when both are off, so ShowIPStreamLeds has to have run before for the answer to be
    // current.
    auto streamColour = [&](const char* tx, const char* rx) {
        const auto* txLed = CallControlAs<TKWLed>(tx);
        const auto* rxLed = CallControlAs<TKWLed>(rx);
        if (receiveAlarm)
            return Red;
        if (transmitAlarm)
            return Yellow;
        return (txLed && txLed->TallyState() != tsOff) || (rxLed && rxLed->TallyState() != tsOff) ? Lime : Grey;
    };
    if (led) {
        switch (active) {
        // With X21 as the backup mode, bit 0x04 is left out of the test. General alarms of 0x04
        // alone then show lime, but red for any other backup mode; 0x01 and 0x40 give red in both
        // cases.
        case 1: led->SetLedColor(WindowsColour((generalAlarms & (backupMode == 1 ? 0x41 : 0x45)) ? Red : Lime)); break;
        case 2: led->SetLedColor(WindowsColour(streamColour("ledIPTxStatus", "ledIPRxStatus"))); break;
        case 3: led->SetLedColor(WindowsColour(isdnUp && !(generalAlarms & 0x08) ? Lime : Red)); break;
        case 4: led->SetLedColor(WindowsColour(streamColour("ledSipIPTxStatus", "ledSipIPRxStatus"))); break;
        case 5: led->SetLedColor(WindowsColour(Lime)); break;
        default: break;
        }
    }
    // A disabled resequencer shows grey whatever the stream flags say; bit 0x08 is looked at only
    // while it is enabled.
    if (auto* alarm = CallControlAs<TStatusIndicator>("ResequencerDisabledAlarm"))
        alarm->SetStatus(!resequencerEnabled ? siGray : (streamFlags & 0x08) ? siRed : siGreen);
}

// ---- ISDN channels --------------------------------------------------------------------------------------

void TCassedoTallisar_Form::ShowIsdnChannelStates(quint8 line1, quint8 line2)
{
    QByteArray line;
    QByteArray test;
    for (int channel = 1; channel <= 8; ++channel) {
        const quint8 bits = channel <= 4 ? line1 : line2;
        // Two bits per channel, lowest channel in the lowest bits, four channels to a byte. With
        // line2 at 0x24, channels 5 to 8 have the states 0, 1, 2 and 0.
        const int state = (bits >> (2 * ((channel - 1) % 4))) & 3;
        // The unit's channel states are indexed by channel number, 1 to 8, not from zero. Any bit
        // set in the low four marks the channel as in use.
        const bool inUse = m_unit && (m_unit->IsdnChannelStates[size_t(channel)] & 0x0F) != 0;
        quint32 colour = 0;
        TLedTally tally = TLedTally::Off;
        QByteArray text;
        ConnectionStateText(state, colour, tally, text, inUse);
        const QByteArray name = "ledB" + QByteArray::number(channel);
        if (auto* led = CallControlAs<TKWLed>(name.constData())) {
            SetLamp(led, colour, TTallyState(int(tally)));
            led->setToolTip(Latin1(text));
        }
        // Each channel with a text overwrites the one before, so the status line names the highest
        // such channel, while every lamp keeps its own text as a tooltip.
        if (!text.isEmpty())
            line = "B" + QByteArray::number(channel) + " = " + text;
        // Builds one character per channel: the state digit, or "r" for state 0 on a channel in
        // use. Channel 1 in state 2, channel 2 in use at state 0 and the rest idle give
        // "2r000000".
        test += state == 0 && inUse ? QByteArray("r") : QByteArray::number(state);
        const auto* led = CallControlAs<TKWLed>(name.constData());
        if (channel <= 2 && led && led->TallyState() == tsFlash)
            (channel == 1 ? Line1FlashTime : Line2FlashTime) = ConnectionClockNow();
    }
    SetText(CallControl("edtAutoTestBChannels"), Latin1(test));
    if (auto* status = qobject_cast<QLabel*>(CallControl("labISDNStatus"))) {
        // Tag 1 means that the text on the label came from here. When the channels have nothing to
        // say, such a text is cleared once and the tag dropped; later empty updates then leave
        // alone whatever ShowIsdnStatusText has written.
        if (status->property("Tag").toInt() == 1) {
            status->setText(Latin1(line));
            if (line.isEmpty())
                status->setProperty("Tag", 0);
        } else if (!line.isEmpty()) {
            status->setText(Latin1(line));
            status->setProperty("Tag", 1);
        }
    }
}

void TCassedoTallisar_Form::ShowIsdnStatusText(const QByteArray& text)
{
    SetText(CallControl("labISDNStatus"), Latin1(text));
}

void TCassedoTallisar_Form::FlashIsdnLeds()
{
    if (!Connection_Panel->isVisible())
        return;
    for (int channel = 1; channel <= 8; ++channel)
        if (auto* led = CallControlAs<TKWLed>(("ledB" + QByteArray::number(channel)).constData()))
            led->FlashTick();
}

// ---- IP streams -----------------------------------------------------------------------------------------

void TCassedoTallisar_Form::ShowIPStreamLeds(int receiveActive, int receiveOk, int transmitActive, int transmitOk)
{
    for (const char* name : { "ledIPRxStatus", "ledSipIPRxStatus" }) {
        auto* led = CallControlAs<TKWLed>(name);
        // An inactive stream only loses its tally and keeps its last colour. A bad receive stream
        // turns red and a bad transmit stream yellow, the same ranking that ShowConnectionHealth
        // uses for its alarms.
        if (receiveActive)
            SetLamp(led, receiveOk ? Lime : Red, tsOn);
        else if (led)
            led->SetTallyState(tsOff);
    }
    for (const char* name : { "ledIPTxStatus", "ledSipIPTxStatus" }) {
        auto* led = CallControlAs<TKWLed>(name);
        if (transmitActive)
            SetLamp(led, transmitOk ? Lime : Yellow, tsOn);
        else if (led)
            led->SetTallyState(tsOff);
    }
    // Must follow both loops, as these lamps mirror the ones just set. Run earlier, they would
    // show the state of the previous call.
    for (auto [copy, from] : { std::pair { "ledIPRxActive", "ledIPRxStatus" }, { "ledIPTxActive", "ledIPTxStatus" } }) {
        auto* target = CallControlAs<TKWLed>(copy);
        const auto* source = CallControlAs<TKWLed>(from);
        if (target && source) {
            target->SetLedColor(source->LedColor());
            target->SetTallyState(source->TallyState());
        }
    }
}

void ShowIPBufferBar(QProgressBar& bar, int halfBufferSize, int level)
{
    const int maximum = 2 * qMax(0, halfBufferSize);
    // The bar spans two half buffers: a half size of 50 and a level of 120 give a range of 0 to
    // 100 and a value of 100. The range is at least 0 to 1, because a progress bar with a range of
    // 0 to 0 turns into a busy indicator.
    bar.setRange(0, qMax(1, maximum));
    bar.setValue(qBound(0, level, maximum));
}

void TCassedoTallisar_Form::ShowIPBufferLevel(int received, int sent, int halfBufferSize, int level)
{
    for (const char* name : { "jvctIPRxStatus", "jvctSipIPRxStatus" })
        if (auto* bar = qobject_cast<QProgressBar*>(CallControl(name)))
            ShowIPBufferBar(*bar, halfBufferSize, level);
    // The counters come in as signed numbers; the cast keeps one above 2147483647 from being shown
    // as negative.
    const QString rx = Latin1(UnsignedText(quint32(received))) + QStringLiteral(" pkts");
    const QString tx = Latin1(UnsignedText(quint32(sent))) + QStringLiteral(" pkts");
    SetText(CallControl("labPktsRx"), rx);
    SetText(CallControl("labSipPktsRx"), rx);
    SetText(CallControl("labPktsTx"), tx);
    SetText(CallControl("labSipPktsTx"), tx);
}

void TCassedoTallisar_Form::ShowIPConnectSettings(TIPProfile p, int routes, bool ipMode, bool connected)
{
    TUpdatingScope updating(*this);
    auto pair = [this](const char* on, const char* off, bool value) {
        Show(CallControl(on), value);
        Show(CallControl(off), !value);
    };
    pair("imgIPCnRxEnabled", "imgIPCnRxDisabled", p.ReceiveEnabled != 0);
    pair("imgIPCnTxEnabled", "imgIPCnTxDisabled", p.TxRoutes[0].Enabled != 0);
    pair("imgIPCnMCastRxEnabled", "imgIPCnMCastRxDisabled", p.MulticastReceive != 0);
    pair("imgIPCnMCastTxEnabled", "imgIPCnMCastTxDisabled", p.MulticastTransmit != 0);
    // The address and the transmit picture describe the first route only; how many routes there
    // are is told by the separate count below.
    SetText(CallControl("staIPCnIPAddr"), Latin1(p.TxRoutes[0].Address));
    SetText(CallControl("staIPCnMCastRxIP"), Latin1(p.MulticastReceiveAddress));
    Show(CallControl("staIPCnMCastRxIP"), p.MulticastReceive != 0);
    Show(CallControl("labIPCnMCastRxIP"), p.MulticastReceive != 0);
    const QString latency = QString::number(p.RxLatency) + QStringLiteral(" ms ");
    for (const char* name : { "staIPCnRxLatency", "labBufLevelLatency", "labSipBufLevelLatency", "lblAudioBuffMs" })
        SetText(CallControl(name), latency);
    SetText(CallControl("staIPCnPktSz"), p.PacketSize == 0 ? QStringLiteral("Auto") : QString::number(p.PacketSize));
    SetText(CallControl("staIPCnIPPort"), QString::number(p.UdpPort));
    SetText(CallControl("staIPCnQos"), QString::number(p.Qos));
    SetText(CallControl("staIPCnTxRouteCount"), QString::number(routes));
    // A new call has to wait until the old session has finished closing, so the closing panel
    // blocks Connect even when the call is already reported as down. Drop depends on the
    // connection alone and stays usable outside IP mode.
    const bool canConnect = ipMode && !connected && !IPDropWaitShown();
    Enable(CallControl("sbtIPConnect"), canConnect);
    // Needs more than Connect does: the unit itself must also be in IP mode, not just the mode
    // passed in by the caller.
    Show(CallControl("btnSetProfilesOnUnit"), canConnect && m_unit && m_unit->IsIPMode());
    Enable(CallControl("sbtIPDrop"), connected);
    for (const char* name : { "cbxIPConnectProfile", "cbxIPAudioProfile", "edtIPCnCostCode" })
        Enable(CallControl(name), !connected);
}

// ---- SIP destinations -----------------------------------------------------------------------------------

void TCassedoTallisar_Form::FillSipUserList()
{
    auto* list = qobject_cast<QComboBox*>(CallControl("cmbSipUserR1"));
    if (!list || !m_unit)
        return;
    // The list can be filled many times but must be wired once, or one choice would run the
    // handler several times. The activated signal comes only from the operator, so selecting an
    // entry during the fill does not raise it.
    if (!SipUserListWired) {
        SipUserListWired = true;
        connect(list, &QComboBox::activated, this, &TCassedoTallisar_Form::cmbSipUserR1Change);
    }
    TUpdatingScope updating(*this);
    TCassedoTallisar_IP_Card_Configuration ip;
    // When the IP card record is not held, the list is still filled, but no entry is picked as the
    // unit's destination.
    const bool held = m_unit->GetIPCardConfiguration(ip);
    list->clear();
    SipUserIndexes.clear();
    for (int entry = 0; entry < TCassedoTallisar::SipAddressBookSize; ++entry) {
        TCassedoTallisar_SIP_Address_Book_Entry e;
        if (!m_unit->GetSipAddressBookEntry(entry, e))
            continue;
        // The stored address may be padded, so it ends at the first NUL and at 64 bytes at the
        // latest. This has to come before the tests below, which compare the bare text with the
        // placeholders.
        const qsizetype nul = e.Address.indexOf('\0');
        const QByteArray address = e.Address.left(qMin<qsizetype>(nul < 0 ? e.Address.size() : nul, 64));
        // Empty entries and the placeholders of what nobody has set are left out.
        if (address.isEmpty() || address == SipPlaceholder::LocalUserAddress
            || address == SipPlaceholder::AddressBookAddress)
            continue;
        list->addItem(Latin1(QByteArray::number(entry) + ". " + address));
        // Keeps the address book number for each row, since skipped entries make the two differ.
        // If entries 0 and 1 are left out, row 0 stands for entry 2. Both lists must be cleared
        // and extended together.
        SipUserIndexes.append(entry);
        if (held && entry == ip.SipDestinations[0])
            list->setCurrentIndex(list->count() - 1);
    }
}

void TCassedoTallisar_Form::cmbSipUserR1Change()
{
    const auto* list = qobject_cast<QComboBox*>(CallControl("cmbSipUserR1"));
    TCassedoTallisar_IP_Card_Configuration ip;
    // The record read here serves only as a test that the unit holds one; its contents are not
    // used, and the change is made on the record that ChangeIPCard hands to the function below.
    if (!list || !m_unit || m_unit->Configuration_Loading() || !m_unit->GetIPCardConfiguration(ip))
        return;
    const int position = list->currentIndex();
    // Covers an empty selection (-1) and a row without a stored number, which would otherwise read
    // outside the index list.
    if (position < 0 || position >= SipUserIndexes.size())
        return;
    const quint8 entry = quint8(SipUserIndexes[position]);
    // The setter refuses a read-only view and a remote lock-out.
    m_unit->Presets().ChangeIPCard([entry](TCassedoTallisar_IP_Card_Configuration& r) { r.SipDestinations[0] = entry; });
}

// ---- ISDN Connect, ISDN Call 2 -----------------------------------------------------------------------

void TCassedoTallisar_Form::ShowIsdnConnectCodecSettings(const QByteArray& text, TCassedoTallisar_Codec_Settings s)
{
    TUpdatingScope updating(*this);
    const TCodecTexts codec = CassedoTallisarPresetPages::CodecTextsOf(s, m_unit.data());
    const QString texts[5] = { codec.Algorithm, codec.Rate, codec.Imux, codec.MpegMode, codec.SampleRate };
    static const char* const names[5] = { "staICAlgo", "staICRate", "staICIMux", "staICMpegMode", "staICMpegRate" };
    // Both call pages show the same settings; the controls of the second carry the names of the
    // first with "_2" appended.
    for (const char* suffix : { "", "_2" }) {
        SetText(CallControl((QByteArray("cbxICAudioProfile") + suffix).constData()), Latin1(text));
        for (int i = 0; i < 5; ++i)
            SetText(CallControl((QByteArray(names[i]) + suffix).constData()), texts[i]);
        Show(CallControl((QByteArray("labNotEqualISDNProfile") + suffix).constData()), false);
    }
    int channels = 0;
    if (s.Rate != 0) {
        channels = IsdnChannelCount(s.Rate);
        ShowDialNumberRows(channels, CallControl("panPreSelDialNumbers"));
    } else {
        // A rate of 0 means that no channel count can be worked out, so all eight number rows are
        // offered while the text below states 0 channels.
        ShowDialNumberRows(8, CallControl("panPreSelDialNumbers"));
    }
    SetText(CallControl("labSDCnctLinesRqd"), QString::number(channels) + QStringLiteral(" Channel(s) Required"));
}

void TCassedoTallisar_Form::ShowIsdnConnectAudioProfile(TAudioProfile profile, bool alternative)
{
    AddAudioDebugLine("Upd Prof: " + QByteArray::number(profile.Number));
    ShowIsdnConnectCodecSettings(NumberedText(profile.Number, profile.Name), TCassedoTallisar_Presets::CodecSettingsOf(profile));
    // Has to come after the settings, which hide this note on both pages; in the reverse order an
    // alternative profile would never be marked.
    Show(CallControl("labNotEqualISDNProfile"), alternative);
}

void TCassedoTallisar_Form::ShowIsdnConnectSpeedDial(TISDN_SpeedDial dial, bool canDial)
{
    TUpdatingScope updating(*this);
    SetText(CallControl("cbxSpeedDialsSelection"), Latin1(NumberedText(dial.Number, dial.Name)));
    for (int i = 1; i <= 8; ++i)
        SetText(CallControl(("edtDial" + QByteArray::number(i)).constData()), Latin1(dial.DialNumbers[size_t(i - 1)]));
    const bool dual = m_unit && m_unit->Calls().IsDualDestinationActive();
    const bool line1Up = m_unit && m_unit->Calls().IsDualLine1Up();
    Enable(CallControl("spdDoDial"), dual ? canDial && !line1Up : canDial);
    Enable(CallControl("spdDoDisconnect"), dual ? canDial && line1Up : canDial);
}

void TCassedoTallisar_Form::ShowIsdnCallState(int callUp)
{
    TUpdatingScope updating(*this);
    const bool up = callUp != 0;
    Enable(CallControl("cbxICAudioProfile"), !up);
    Enable(CallControl("edtSpeedDialCostCode"), !up);
    const bool dual = m_unit && m_unit->Calls().IsDualDestinationActive();
    if (!dual || (m_unit && m_unit->Calls().IsDualLine1Up())) {
        Enable(CallControl("spdDoDial"), !up);
        Enable(CallControl("spdDoDisconnect"), up);
        Enable(CallControl("cbxSpeedDialsSelection"), !up);
    } else {
        // Only line 2 is up: line 1 may still be dialled.
        Enable(CallControl("spdDoDial"), true);
        Enable(CallControl("cbxSpeedDialsSelection"), true);
        Enable(CallControl("spdDoDisconnect"), false);
    }
}

void TCassedoTallisar_Form::UpdateIsdnDialButtons()
{
    if (!m_unit)
        return;
    const bool line1 = m_unit->Calls().IsDualLine1Up();
    const bool line2 = m_unit->Calls().IsDualLine2Up();
    if (!m_unit->Status().IsdnCallUp || (line2 && !line1)) {
        Enable(CallControl("cbxSpeedDialsSelection"), true);
        Enable(CallControl("spdDoDial"), true);
        Enable(CallControl("spdDoDisconnect"), false);
    } else if (line1) {
        Enable(CallControl("cbxSpeedDialsSelection"), false);
        Enable(CallControl("spdDoDial"), false);
        Enable(CallControl("spdDoDisconnect"), true);
    }
}

void TCassedoTallisar_Form::ShowDualDestination(bool on)
{
    // Leaves the second call page before its tab is hidden, so that the page shown next is chosen
    // here: ISDN Connect if its tab is visible, else Mode / Status.
    if (!on && pgcConnectionSetup->currentWidget() == tshISDNDirect2) {
        const int direct = pgcConnectionSetup->indexOf(tshISDNDirect);
        pgcConnectionSetup->setCurrentWidget(
            direct >= 0 && pgcConnectionSetup->isTabVisible(direct) ? tshISDNDirect : tshModeStatus);
    }
    const int second = pgcConnectionSetup->indexOf(tshISDNDirect2);
    // A second tab that is still visible shows that dual destination was on until now. The test
    // must therefore come before the tab is hidden below; repeated calls with false find it hidden
    // and do not select the speed dial again.
    if (!on && second >= 0 && pgcConnectionSetup->isTabVisible(second) && m_unit) {
        const auto* audio = qobject_cast<QComboBox*>(CallControl("cbxICAudioProfile"));
        // The speed dial's own audio profile comes back.
        if (audio && audio->isEnabled() && audio->currentText() == QLatin1String("Manual Settings")
            && m_unit->Calls().CallSpeedDial >= 0)
            m_unit->Calls().SelectSpeedDial(m_unit->Calls().CallSpeedDial);
    }
    if (second >= 0)
        pgcConnectionSetup->setTabVisible(second, on);
    const int first = pgcConnectionSetup->indexOf(tshISDNDirect);
    if (first >= 0)
        pgcConnectionSetup->setTabText(first, on ? QStringLiteral("ISDN Call 1") : QStringLiteral("ISDN Connect"));
    if (!on) {
        Show(CallControl("edtDuallDestSpeedDial1"), false);
        Show(CallControl("edtDualDestDial1"), false);
        if (memDDInfoDebug->isVisible())
            memDDInfoDebug->clear();
    }
}

void TCassedoTallisar_Form::ShowDualDestinationStatus()
{
    if (!m_unit)
        return;
    TUpdatingScope updating(*this);
    const TCassedoTallisar::TDualDestinationState& s = m_unit->DualDestinationState;
    const bool line1 = m_unit->Calls().IsDualLine1Up();
    const bool line2 = m_unit->Calls().IsDualLine2Up();
    Enable(CallControl("spdDoDisconnect_2"), line2);
    Enable(CallControl("spdDoDial_2"), !line2);
    Enable(CallControl("cbxSpeedDialsSelection_2"), !line2);
    auto dialText = [this](int number) {
        // A number the unit has no speed dial for yields two empty texts, which blank the fields
        // instead of leaving the previous call's data there.
        const TISDN_SpeedDial* dial = m_unit->GetSpeedDial(number);
        return dial ? std::pair { NumberedText(number, dial->Name), dial->DialNumbers[0] }
                    : std::pair { QByteArray(), QByteArray() };
    };
    auto showLine = [&](const char* list, const char* number, bool up, const QByteArray& manual, int speedDial) {
        // A manually dialled number is shown only while its line is up. After that the fields go
        // back to the speed dial, even if the state still holds the old number.
        if (up && !manual.isEmpty()) {
            SetText(CallControl(list), QStringLiteral("Manual dial"));
            SetText(CallControl(number), Latin1(manual));
        } else {
            const auto [text, first] = dialText(speedDial);
            SetText(CallControl(list), Latin1(text));
            SetText(CallControl(number), Latin1(first));
        }
    };
    showLine("cbxSpeedDialsSelection_2", "edtDial1_2", line2, s.Line2Number,
        line2 ? s.Line2SpeedDial : m_unit->Calls().DualLine2SpeedDial);
    Show(CallControl("edtDuallDestSpeedDial1"), line1);
    Show(CallControl("edtDualDestDial1"), line1);
    if (line1)
        showLine("edtDuallDestSpeedDial1", "edtDualDestDial1", true, s.Line1Number, s.Line1SpeedDial);
    if (memDDInfoDebug->isVisible()) {
        auto cut = [](const QByteArray& line) { return Latin1(line.left(DebugLineLength)); };
        memDDInfoDebug->clear();
        memDDInfoDebug->appendPlainText(
            QStringLiteral("DD Status: ") + (line1 ? QLatin1Char('X') : QLatin1Char('_')) + (line2 ? QLatin1Char('X') : QLatin1Char('_')));
        memDDInfoDebug->appendPlainText(QStringLiteral("SD 1: ") + QString::number(s.Line1SpeedDial));
        memDDInfoDebug->appendPlainText(cut("Phone 1: " + s.Line1Number));
        memDDInfoDebug->appendPlainText(QStringLiteral("SD 2: ") + QString::number(s.Line2SpeedDial));
        memDDInfoDebug->appendPlainText(cut("Phone 2: " + s.Line2Number));
    }
}

// ---- X21 ----------------------------------------------------------------------------------------------

void TCassedoTallisar_Form::ShowX21CodecSettings(TCassedoTallisar_Codec_Settings s)
{
    TUpdatingScope updating(*this);
    const TCodecTexts codec = CassedoTallisarPresetPages::CodecTextsOf(s, m_unit.data());
    SetText(CallControl("staSelAlgorithm"), codec.Algorithm);
    SetText(CallControl("staSelRate"), codec.Rate);
    SetText(CallControl("staSelMpegMode"), codec.MpegMode);
    SetText(CallControl("staSelMpegRate"), codec.SampleRate);
    SetText(CallControl("staSelIMux"), QStringLiteral(" N/A "));
}

// ---- Mode / Status: backup mode and clocks ---------------------------------------------------------

void TCassedoTallisar_Form::ShowBackupMode(int backupMode)
{
    TUpdatingScope updating(*this);
    // No button for SIP (4) or an unknown mode.
    static const char* const buttons[6] = { "rbtBackupDisable", "rbtBackupX21", "rbtBackupIP", "rbtBackupISDN",
        nullptr, "rbtBackupSDCard" };
    // For a mode without a button nothing is checked and the earlier choice stays on show; the
    // backup groups below are still updated for it.
    if (backupMode >= 0 && backupMode < 6 && buttons[backupMode])
        if (auto* button = CallControlAs<QAbstractButton>(buttons[backupMode]))
            button->setChecked(true);
    ShowBackupGroups(backupMode, true);
    // The primary's X21 audio profile cannot be changed while X21 is the backup mode.
    Enable(CallControl("cbxX21AudioProfile"), backupMode != 1);
}

void TCassedoTallisar_Form::ShowPrimaryClock(bool master)
{
    TUpdatingScope updating(*this);
    // The first item of the group stands for master and the second for slave; the group on the
    // backup side uses the same order.
    if (auto* group = CallControlAs<TCassedoTallisar_Radio_Group>("rgpMasterSlaveMode"))
        group->SetItemIndex(master ? 0 : 1);
    Show(CallControl("imgIPCnIPMasterRxModeEnabled"), master);
    Show(CallControl("imgIPCnIPMasterRxModeDisabled"), !master);
}

void TCassedoTallisar_Form::ShowBackupClock(bool master)
{
    TUpdatingScope updating(*this);
    if (auto* group = CallControlAs<TCassedoTallisar_Radio_Group>("rgpBackupMasterSlaveMode"))
        group->SetItemIndex(master ? 0 : 1);
}

// ---- The texts of the connection and backup lists ------------------------------------------------------

void TCassedoTallisar_Form::ShowListText(const char* list, const QByteArray& text)
{
    // The one-line displays below all pass through here, so the mark covers them too. A plain list
    // that lacks the text gets it as a new item.
    TUpdatingScope updating(*this);
    SetText(CallControl(list), Latin1(text));
}

void TCassedoTallisar_Form::ShowIPConnectProfileText(const QByteArray& text) { ShowListText("cbxIPConnectProfile", text); }

void TCassedoTallisar_Form::ShowIPBackupProfile(const QByteArray& text) { ShowListText("cbxIPProfileBackup", text); }

void TCassedoTallisar_Form::ShowX21AudioProfile(const QByteArray& text) { ShowListText("cbxX21AudioProfile", text); }

void TCassedoTallisar_Form::ShowX21BackupAudioProfile(const QByteArray& text)
{
    ShowListText("cbxX21BackupAudProfile", text);
}

void TCassedoTallisar_Form::ShowIsdnBackupSpeedDial(const QByteArray& text) { ShowListText("cbxSpeedDialBackup", text); }

// ---- Audio profile lists -------------------------------------------------------------------------------

namespace {
// Each pair of lists is cleared and refilled together and so receives the same entries in the same
// order. The refill functions take arrays of exactly two names.
const char* const IPAudioLists[2] = { "cbxIPProfileAudioProfile", "cbxIPAudioProfile" };
const char* const X21AudioLists[2] = { "cbxX21AudioProfile", "cbxX21BackupAudProfile" };
const char* const IsdnAudioLists[2] = { "cbxSpeedDialsAudio", "cbxICAudioProfile" };
} // namespace

void TCassedoTallisar_Form::ClearAudioProfileLists(const char* const (&lists)[2])
{
    TUpdatingScope updating(*this);
    for (const char* name : lists)
        ClearKeepingText(CallControlAs<QComboBox>(name));
}

// Expects ClearAudioProfileLists first, then one call per profile. It only appends, so a refill
// without the clear would list every profile twice.
void TCassedoTallisar_Form::AddAudioProfile(const char* const (&lists)[2], const QByteArray& text)
{
    TUpdatingScope updating(*this);
    for (const char* name : lists)
        AddKeepingText(CallControlAs<QComboBox>(name), Latin1(text));
}

void TCassedoTallisar_Form::ClearIPAudioProfileLists() { ClearAudioProfileLists(IPAudioLists); }

void TCassedoTallisar_Form::AddIPAudioProfile(const QByteArray& text) { AddAudioProfile(IPAudioLists, text); }

void TCassedoTallisar_Form::ClearX21AudioProfileLists() { ClearAudioProfileLists(X21AudioLists); }

void TCassedoTallisar_Form::AddX21AudioProfile(const QByteArray& text) { AddAudioProfile(X21AudioLists, text); }

void TCassedoTallisar_Form::ClearIsdnAudioProfileLists() { ClearAudioProfileLists(IsdnAudioLists); }

void TCassedoTallisar_Form::AddIsdnAudioProfile(const QByteArray& text) { AddAudioProfile(IsdnAudioLists, text); }

// ---- IP Connect: profile codec settings and meters -----------------------------------------------------

void TCassedoTallisar_Form::ShowIPConnectCodecSettings(const QByteArray& text, TCassedoTallisar_Codec_Settings s)
{
    TUpdatingScope updating(*this);
    const TCodecTexts codec = CassedoTallisarPresetPages::CodecTextsOf(s, m_unit.data());
    SetText(CallControl("cbxIPAudioProfile"), Latin1(text));
    SetText(CallControl("staIPConnectAlgo"), codec.Algorithm);
    SetText(CallControl("staIPConnectRate"), codec.Rate);
    SetText(CallControl("staIPConnectMPegMode"), codec.MpegMode);
    SetText(CallControl("staIPConnectMpegRate"), codec.SampleRate);
    Show(CallControl("labAudioNotEqualIPProfile"), false);
}

void TCassedoTallisar_Form::ShowIPConnectAudioProfile(TAudioProfile profile, bool alternative)
{
    // The settings hide the note about a differing profile, so the line after this one must set it
    // last.
    ShowIPConnectCodecSettings(NumberedText(profile.Number, profile.Name), TCassedoTallisar_Presets::CodecSettingsOf(profile));
    Show(CallControl("labAudioNotEqualIPProfile"), alternative);
}

void TCassedoTallisar_Form::ShowIPStreamPanels(bool receive, bool transmit)
{
    Show(CallControl("panIPRxStatus"), receive);
    Show(CallControl("panSipIPRxStatus"), receive);
    Show(CallControl("panIPTxStatus"), transmit);
    Show(CallControl("panSipIPTxStatus"), transmit);
}

void TCassedoTallisar_Form::ShowIPMeters(bool visible) { Show(CallControl("panIPCnIPMeters"), visible); }

void TCassedoTallisar_Form::ShowProfileInvalidButton() { Show(CallControl("btnIPProfileInvalid"), true); }

// ---- SIP Connect ---------------------------------------------------------------------------------------

void TCassedoTallisar_Form::ShowSipMeters(bool panel, bool transmit, bool receive)
{
    // Transmit comes before receive here, the reverse of ShowIPStreamPanels. Both functions set
    // the same two SIP panels, so the later call decides, and swapped arguments would still
    // compile.
    Show(CallControl("panSIPCnIPMeters"), panel);
    Show(CallControl("panSipIPTxStatus"), transmit);
    Show(CallControl("panSipIPRxStatus"), receive);
}

void TCassedoTallisar_Form::ShowSipLineState(int line, int indication, const QByteArray& hint, bool userListEnabled)
{
    // The window has the lamp and list of line 1 only.
    auto* lamp = CallControlAs<TSipStatusIndicator>(("ssiSipStatusR" + QByteArray::number(line)).constData());
    // Without a lamp for the line nothing is written at all, not even the enabling of its user
    // list.
    if (!lamp)
        return;
    TUpdatingScope updating(*this);
    // A code outside the known indications leaves the lamp at its last state, while the hint and
    // the list are still brought up to date.
    if (indication >= ssiDisconnected && indication <= ssiError)
        lamp->SetSipStatus(TSipStatusIndication(indication));
    lamp->setToolTip(Latin1(hint));
    Enable(CallControl(("cmbSipUserR" + QByteArray::number(line)).constData()), userListEnabled);
}

// The running timer is itself the mark of the delay, so no separate flag has to be kept in step
// with it.
bool TCassedoTallisar_Form::IsSipDialDropDelayRunning() const { return tmrDialDropDelay.isActive(); }

void TCassedoTallisar_Form::SetSipDialDropEnabled(bool dial, bool drop)
{
    Enable(CallControl("btnSipDial"), dial);
    Enable(CallControl("btnSipDrop"), drop);
}
