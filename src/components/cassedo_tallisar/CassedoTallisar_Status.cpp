// The codec unit's status evaluations (MCU, connection and audio alarms of
// the last status reply), its front-panel and ISDN call state, the cost
// code and the fills of the unit window's pages from the held records.
#include "cassedo_tallisar/CassedoTallisar_Status.h"
#include "cassedo_tallisar/CassedoTallisar_Calls.h"
#include "cassedo_tallisar/CassedoTallisar_Notify.h"
#include "cassedo_tallisar/CassedoTallisar_Sip.h"

#include "cassedo_tallisar/CassedoTallisar_Utils.h"
#include "alarms/uCurrentAlarms.h"
#include "settings/KCS_Global.h"
#include "wire/Byte_Order.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <utility>

namespace {

// The code given with each alarm report: MajorCode goes with the power supply, fan and autosync
// alarms, MinorCode with the stream, silence and audio output alarms.
constexpr int MajorCode = 254;
constexpr int MinorCode = 253;
// The start value of the refresh countdowns set here. SetLinkState gives the codec countdown the
// shorter value 5.
constexpr int RefreshTicks = 10;

// Card-table bytes this file reads (slot, byte).
struct TStatusBytes {
    // Bits 0 (autosync failure), 1 (digital loss), 4 and 5 (silence left and right) feed the audio
    // alarms. Bits 0, 2 and 6 together are the X21 health mask 0x45, and bit 2 alone can raise the
    // IP tile to 2 when a backup is set.
    quint8 AudioA;       // slot 1 byte 4
    quint8 AudioB;       // slot 1 byte 5
    // Bit 0 is set while transmit is good and bit 1 while receive is good, so an alarm is a clear
    // bit on a stream that is in use.
    quint8 Streams;      // slot 8 byte 4
    quint8 PanicDial;    // slot 8 byte 9
    // Bit 0 is the link and bits 1-2 are an index into the speed names of UpdateConnectionStatus.
    quint8 Ethernet;     // slot 8 byte 10
    quint8 PsuFans;      // slot 9 byte 3
    quint8 Summary;      // slot 9 byte 4
    // The connection in use, numbered like PrimaryMode and BackupMode: 0 none, 1 X21, 2 IP, 3
    // ISDN, 4 SIP.
    quint8 Mode;         // slot 9 byte 5
    quint8 FrontPanel;   // slot 9 byte 6
    quint8 IsdnLine1;    // slot 9 byte 7
    quint8 IsdnLine2;    // slot 9 byte 8
    // Signed, so that frost reads correctly: byte 0xFB is -5 degrees, not 251.
    qint8 Temperature;   // slot 9 byte 9
    quint8 Fan1;         // slot 9 byte 10
    quint8 Fan2;         // slot 9 byte 11
};

// The values are matched to the fields by position alone. Nearly all are quint8, so a field moved
// in the struct without moving its value here still compiles and puts the wrong byte under a name.
TStatusBytes ReadStatusBytes(const TCassedoTallisar& unit)
{
    return { unit.CardTableByte(1, 4), unit.CardTableByte(1, 5), unit.CardTableByte(8, 4),
        unit.CardTableByte(8, 9), unit.CardTableByte(8, 10), unit.CardTableByte(9, 3),
        unit.CardTableByte(9, 4), unit.CardTableByte(9, 5), unit.CardTableByte(9, 6),
        unit.CardTableByte(9, 7), unit.CardTableByte(9, 8), qint8(unit.CardTableByte(9, 9)),
        unit.CardTableByte(9, 10), unit.CardTableByte(9, 11) };
}

bool Bit(quint8 byte, int bit) { return (byte >> bit) & 1u; }

bool IsPellaroOrMivane(TQelUnitType type) { return type == utPellaro || type == utMivane; }

// Sets Configuration_Loading while a fill runs and gives back the value it
// had, also when the fill fails.
class TLoadingScope {
public:
    // Remembers the flag before setting it, so that a fill started inside another fill gives back
    // true and the outer one still counts as loading.
    explicit TLoadingScope(TAbstractQelUnit& unit)
        : m_unit(unit)
        , m_was(unit.Configuration_Loading())
    {
        m_unit.SetConfiguration_Loading(true);
    }
    ~TLoadingScope() { m_unit.SetConfiguration_Loading(m_was); }
    // A copy would restore the flag a second time, at the end of its own life, so copying is ruled
    // out.
    TLoadingScope(const TLoadingScope&) = delete;
    TLoadingScope& operator=(const TLoadingScope&) = delete;

private:
    TAbstractQelUnit& m_unit;
    bool m_was;
};

// Runs a fill under Configuration_Loading; a failing receiver ends it.
template <class Fill>
void RunFill(TAbstractQelUnit& unit, Fill&& fill)
{
    // Declared outside the try block, so the flag is restored on leaving the function whether the
    // fill ended normally or threw. An exception goes no further than this: controls already
    // changed stay changed, and settings collected but not yet applied are dropped.
    TLoadingScope loading(unit);
    try {
        fill();
    } catch (...) {
    }
}

// Collects the control settings of one fill.
class TSettings {
public:
    using TList = ICassedoTallisar_View::TControlSettings;
    TSettings& Set(const char* control, const char* property, QVariant value)
    {
        // The list keeps the order of the calls. Fills depend on that order, for example adding
        // the SIP item before selecting it by its text, or giving a combo box its items before its
        // index.
        m_list.append({ control, property, std::move(value) });
        return *this;
    }
    TSettings& Visible(const char* control, bool on) { return Set(control, "visible", on); }
    TSettings& Checked(const char* control, bool on) { return Set(control, "checked", on); }
    TSettings& Text(const char* control, const QByteArray& text)
    {
        return Set(control, "text", QString::fromLatin1(text));
    }
    const TList& List() const { return m_list; }

private:
    TList m_list;
};

// A number shown as "Auto" when 0.
QByteArray AutoOr(int value) { return value == 0 ? QByteArray("Auto") : QByteArray::number(value); }

template <std::size_t N>
QStringList ChoiceNames(const std::array<TCassedoTallisar_Status::TIsdnChoice, N>& list)
{
    QStringList names;
    for (const TCassedoTallisar_Status::TIsdnChoice& choice : list)
        names.append(QString::fromLatin1(choice.Name));
    return names;
}

// The SIP error text of a line (codes past the table get their number).
QByteArray SipLineErrorText(int code)
{
    const QByteArray text = SipErrorText(code);
    return text.isEmpty() ? "Unknown SIP error " + QByteArray::number(code) : text;
}

} // namespace

// ---- Alarms and connection state -------------------------------------------------------

void TCassedoTallisar_Status::UpdateMcuAlarms()
{
    // The reports carry the addresses of these names and texts, not copies. Being static, the
    // strings stay valid after the function has returned.
    static const QByteArray slotName("MCU");
    static const QByteArray texts[4] = { "PSU 1 Fail", "PSU 2 Fail", "Fan 1 Stall", "Fan 2 Stall" };
    const TStatusBytes s = ReadStatusBytes(m_unit);
    const bool psu1 = Bit(s.PsuFans, 0);
    const bool psu2 = Bit(s.PsuFans, 1);
    const bool fan1 = Bit(s.PsuFans, 2);
    const bool fan2 = Bit(s.PsuFans, 3);
    // Only these two types report the power and fan alarms and colour the MCU button. The status
    // line in the window is filled for the other types too.
    const bool rackModel = IsPellaroOrMivane(m_unit.QelUnitType());
    if (rackModel) {
        // All four states are reported on every pass, raised or not, so a fault that has gone is
        // passed on as false.
        const bool raised[4] = { psu1, psu2, fan1, fan2 };
        TUnitAlarmReport reports[4];
        for (int i = 0; i < 4; ++i)
            reports[i] = { TCassedoTallisar::McuSlot, quint8(MajorCode), raised[i], &slotName, &texts[i] };
        m_unit.ReportUnitAlarms(reports, 4);
    }
    // The temperature and fan figures wait until the IP card record is held, although they come
    // from the card table and not from that record.
    if (m_unit.IsShownInWindow() && m_unit.HasIPCardConfiguration()) {
        // The literal is split before the C because a hex escape takes every hex digit that
        // follows, and C is one. The fan bytes count in steps of 50: byte 60 is shown as 3000.
        m_unit.FamilyView()->ShowUnitStatus("Frame Temp: " + QByteArray::number(s.Temperature) + "\xB0" "C",
            "Fan 1 Speed: " + QByteArray::number(s.Fan1 * 50), "Fan 2 Speed: " + QByteArray::number(s.Fan2 * 50),
            psu1, psu2, fan1, fan2);
    }
    if (m_unit.Tile && rackModel) {
        // Supply 1 and fan 1 count on every rack model, supply 2 and fan 2 only where the unit has
        // dual power and fans. With fan 2 alone stalled, the button state is 2 on a dual unit and
        // 0 on a single one.
        const bool major = psu1 || fan1 || ((psu2 || fan2) && m_unit.HasDualPowerAndFans());
        m_unit.Tile->SetMcuButtonState(major ? 2 : 0);
    }
}

// Works through the last status reply in a fixed order: stream alarms, link state, LEDs, ISDN
// state, change of connection mode, then the level of the tile's IP button. Nothing is done until
// the IP card record is held. An exception ends the pass quietly, and what was done before it
// stands.
void TCassedoTallisar_Status::UpdateConnectionStatus()
{
    static const QByteArray slotName("Cnx");
    static const QByteArray transmitText("Transmit Active");
    static const QByteArray receiveText("Receive Active");
    // Holding the shared pointer keeps this record alive and the same throughout the pass, even if
    // the unit's held record is replaced meanwhile.
    const std::shared_ptr<const TCassedoTallisar_IP_Card_Configuration> ip = m_unit.m_ipCard.Shared();
    if (!ip)
        return;
    try {
        const std::shared_ptr<const TCassedoTallisar_MCU_Configuration> mcu = m_unit.m_mcu.Shared();
        // Without an MCU record both modes are 0. The IP and SIP branches are then skipped, while
        // the ISDN state and the mode change are still followed.
        const int primaryMode = mcu ? mcu->PrimaryMode : 0;
        const int backupMode = mcu ? mcu->BackupMode : 0;
        const TStatusBytes s = ReadStatusBytes(m_unit);
        const bool transmitOk = Bit(s.Streams, 0);
        const bool receiveOk = Bit(s.Streams, 1);
        const bool route1 = ip->TxRoutes[0].Enabled != 0;
        bool receiveAlarm = false;
        bool transmitAlarm = false;

        if (primaryMode == 2) {
            // A stream alarms only when it is enabled and not good. With receive enabled, the
            // first route off and Streams 0, receive alarms and transmit does not.
            receiveAlarm = ip->ReceiveEnabled && !receiveOk;
            transmitAlarm = route1 && !transmitOk;
            const TUnitAlarmReport reports[2] = {
                { TCassedoTallisar::IPCardSlot, quint8(MinorCode), transmitAlarm, &slotName, &transmitText },
                { TCassedoTallisar::IPCardSlot, quint8(MinorCode), receiveAlarm, &slotName, &receiveText },
            };
            m_unit.ReportUnitAlarms(reports, 2);
            // The front panel is followed only in IP mode; a change asks for
            // the IP card record again once.
            if (LinkState != s.FrontPanel) {
                SetLinkState(s.FrontPanel);
                m_unit.IPCardRefreshCountdown = RefreshTicks;
            }
            // In IP mode the pass ends here for a unit nobody listens to. The alarm reports and
            // the link state above are already done; the mode tracking and tile level below are
            // not reached.
            if (!m_unit.HasListeners())
                return;
            m_unit.Notify().NotifyIPStreamLeds(ip->ReceiveEnabled != 0, receiveOk, route1, transmitOk);
        }

        // Null when the unit is not the one shown in the window, so every later use of view is
        // guarded.
        ICassedoTallisar_View* view = m_unit.IsShownInWindow() ? m_unit.FamilyView() : nullptr;
        if (view) {
            static const char* const speeds[4] = { "10Mbps Half Duplex", "10Mbps Full Duplex", "100Mbps Half Duplex",
                "100Mbps Full Duplex" };
            // Bit 1 chooses full duplex and bit 2 chooses 100Mbps. Byte 0x07 gives Active and
            // index 3, 100Mbps Full Duplex; byte 0x03 gives Active and index 1, 10Mbps Full
            // Duplex. The mask keeps the index within the four names.
            view->ShowLinkStatus(Bit(s.Ethernet, 0) ? "Active" : "Inactive", speeds[(s.Ethernet >> 1) & 3]);
        }

        if (primaryMode == 4) {
            // In SIP mode the direction decides which streams are expected: 0 transmit only, 1
            // receive only, 2 both. Any other value expects neither and so raises nothing. These
            // flags drive the LEDs and the window; unlike in IP mode, no unit alarm is reported
            // from them.
            const int d = ip->RouteDirection;
            const bool receiving = d == 1 || d == 2;
            const bool transmitting = d == 0 || d == 2;
            receiveAlarm = receiving && !receiveOk;
            transmitAlarm = transmitting && !transmitOk;
            m_unit.Notify().NotifyIPStreamLeds(receiving, receiveOk, transmitting, transmitOk);
        }

        // Stays false for types other than Cassedo and Pellaro. Each line byte packs four channels
        // of two bits: 0x08 has its second channel in state 2 and counts as up, while 0x05 has two
        // channels in state 1 and does not.
        bool isdnUp = false;
        if (m_unit.QelUnitType() == utCassedo || m_unit.QelUnitType() == utPellaro) {
            m_unit.Notify().NotifyIsdnChannelStates(s.IsdnLine1, s.IsdnLine2);
            // A 2-bit channel state of 2 or 3 (connecting, active) has its
            // high bit set.
            isdnUp = ((s.IsdnLine1 | s.IsdnLine2) & 0xAA) != 0;
            SetIsdnCallUp(isdnUp);
        }

        const int m = s.Mode;
        // Everything in this block happens once per change of mode, not on each status reply.
        // ConnectionMode is the mode last dealt with, and UpdateAudioAlarms reads it too.
        if (m != ConnectionMode) {
            ConnectionMode = m;
            m_unit.CodecRefreshRequested = true;
            m_unit.CodecRefreshCountdown = RefreshTicks;
            // Primary is tested first. If primary and backup are both IP and the unit runs IP,
            // PrimaryInUse is set and BackupInUse is not. Mode 0 clears both, even when a reported
            // mode is 0 as well.
            const bool primary = m == m_unit.ReportedPrimaryMode;
            const bool backup = !primary && m == m_unit.ReportedBackupMode;
            PrimaryInUse = m != 0 && primary;
            BackupInUse = m != 0 && backup;
            if (view) {
                // The held IP card record is asked for again where it may not match the
                // connection: the unit runs IP although the record enables neither receive nor the
                // first route, or it runs SIP with a call state on the first line.
                if ((m == 2 && !ip->ReceiveEnabled && !route1) || (m == 4 && m_unit.SipCallState[0] != 0))
                    m_unit.IPCardRefreshRequested = true;
                // When the view answers true and the panic dial page is not showing, the stored
                // mode is set to -1. No reported mode has that value, so the next pass takes the
                // mode as changed and runs this block again.
                if (view->ShowActiveConnection(
                        m, m_unit.ReportedPrimaryMode, m_unit.ReportedBackupMode, PrimaryInUse, BackupInUse)
                    && !view->IsPanicDialPageShown())
                    ConnectionMode = -1;
                view->ShowBackupGroups(backupMode, true);
            }
        }

        // The level feeds only the IP button of the tile, and 0 means no alarm. It is judged by
        // the mode in use, not the configured primary mode, and SIP (4) sets none here.
        int level = 0;
        if (m == 1) {
            // The mask 0x45 picks bits 0, 2 and 6. AudioA 0x04 therefore raises the level, while
            // 0x30, silence on both channels, leaves it at 0.
            if (s.AudioA & 0x45)
                level = m_unit.GetAlarmClass(5);
        } else if (m == 2) {
            if (receiveAlarm)
                level = m_unit.GetAlarmClass(7);
            // When both streams fail, the higher of the two alarm classes wins, whichever stream
            // it belongs to.
            if (transmitAlarm)
                level = std::max(level, m_unit.GetAlarmClass(6));
        } else if (m == 3) {
            if (!isdnUp)
                level = m_unit.GetAlarmClass(4);
        }

        // The window is given the separate flags rather than the level, so the adjustments made to
        // the level below change only the tile.
        if (view)
            view->ShowConnectionHealth(m, m_unit.ReportedPrimaryMode, m_unit.ReportedBackupMode, s.AudioA, receiveAlarm,
                transmitAlarm, isdnUp, s.Streams, ip->ResequencerEnabled != 0);

        // With IP as primary and X21 or ISDN as backup, or X21 as primary and IP or ISDN as
        // backup, bit 2 of AudioA sets the level to 2, whatever class was found above.
        if (((primaryMode == 2 && (backupMode == 1 || backupMode == 3))
                || (primaryMode == 1 && (backupMode == 2 || backupMode == 3)))
            && Bit(s.AudioA, 2))
            level = 2;

        // The view is called on every pass, so the message goes away again once the panic dial
        // byte is back to 0.
        if (view)
            view->ShowPanicDialInOperation(
                QByteArray("Panic dial %1 is in operation").replace("%1", QByteArray::number(s.PanicDial)),
                s.PanicDial > 0);

        if (m_unit.Tile) {
            // The unit's own summary limits the result: 0 clears the level, 1 holds a level of 2
            // down to 1, and other values leave it alone. A class 2 transmit alarm with summary 1
            // shows as 1.
            const int summary = s.Summary & 0x07;
            if (summary == 0)
                level = 0;
            else if (summary == 1 && level == 2)
                level = 1;
            m_unit.Tile->SetIPButtonState(level);
        }
        if (view && m_unit.AutoTest) {
            // Receive counts 2 and transmit 1, so both failing gives 3. The flags are 0 outside IP
            // and SIP mode, and the audio byte is passed as 0 when there is no connection.
            const int streamFlags = (m == 2 || m == 4) ? (receiveAlarm ? 2 : 0) + (transmitAlarm ? 1 : 0) : 0;
            view->ShowAutoTestStatus(m, streamFlags, m == 0 ? 0 : s.AudioA);
        }
    } catch (...) {
    }
}

// Reports the five audio alarms, then updates the audio page and the tile button. The button
// depends on the ConnectionMode stored by UpdateConnectionStatus, so it follows the mode of that
// method's latest pass.
void TCassedoTallisar_Status::UpdateAudioAlarms()
{
    static const QByteArray slotName("Audio");
    static const QByteArray texts[5] = { "Silence Detect (Left Channel)", "Silence Detect (Right Channel)",
        "Audio Alarm (Left Output)", "Audio Alarm (RIght Output)", "Autosync Failure" };
    try {
        const TStatusBytes s = ReadStatusBytes(m_unit);
        const bool a4 = Bit(s.AudioA, 4);
        const bool a5 = Bit(s.AudioA, 5);
        const bool b0 = Bit(s.AudioB, 0);
        const bool b1 = Bit(s.AudioB, 1);
        const bool autoSync = Bit(s.AudioA, 0);
        // Digital loss is not among the reported alarms. It reaches the audio page, and the tile
        // only on units with ISDN settings.
        const bool digitalLoss = Bit(s.AudioA, 1);
        const TUnitAlarmReport reports[5] = {
            { TCassedoTallisar::IPCardSlot, quint8(MinorCode), a4, &slotName, &texts[0] },
            { TCassedoTallisar::IPCardSlot, quint8(MinorCode), a5, &slotName, &texts[1] },
            { TCassedoTallisar::IPCardSlot, quint8(MinorCode), b0, &slotName, &texts[2] },
            { TCassedoTallisar::IPCardSlot, quint8(MinorCode), b1, &slotName, &texts[3] },
            { TCassedoTallisar::IPCardSlot, quint8(MajorCode), autoSync, &slotName, &texts[4] },
        };
        m_unit.ReportUnitAlarms(reports, 5);

        const std::shared_ptr<const TCassedoTallisar_CODEC_Configuration> codec = m_unit.m_codec.Shared();
        if (codec && m_unit.IsShownInWindow())
            m_unit.FamilyView()->ShowAudioAlarms(*codec, a4, a5, autoSync, b0, b1, digitalLoss);
        if (m_unit.Tile) {
            int level = 0;
            // Silence, output and digital loss alarms colour the button only while a connection is
            // in use, and output alarms only on units with performance monitoring.
            if (ConnectionMode != 0
                && (a4 || a5 || ((b0 || b1) && m_unit.SupportsPerformanceMonitoring())
                    || (digitalLoss && m_unit.SupportsIsdnSettings())))
                level = m_unit.GetAlarmClass(8);
            // An autosync failure counts with no connection as well, and the higher class is kept.
            if (autoSync)
                level = std::max(level, m_unit.GetAlarmClass(1));
            m_unit.Tile->SetAudioButtonState(level);
        }
    } catch (...) {
    }
}

void TCassedoTallisar_Status::ShowSipLineStates()
{
    if (!m_unit.IsShownInWindow())
        return;
    ICassedoTallisar_View* view = m_unit.FamilyView();
    for (int i = 0; i < TCassedoTallisar::SipLineCount; ++i) {
        const TCassedoTallisar::SipLineState& line = m_unit.SipLineStates[size_t(i)];
        // Call states 1-4 are the ones with an indication of their own. Any other value is shown
        // as 0, with the user list offered.
        const bool calling = line.CallState >= 1 && line.CallState <= 4;
        int indication = calling ? line.CallState : 0;
        QByteArray hint = SipCallStateText(indication);
        bool userList = !calling;
        // An error outranks the call state. A line in state 3 with an error code is shown as
        // indication 5 with the error text, and the user list comes back.
        if (line.ErrorCode != 0) {
            indication = 5;
            hint = SipLineErrorText(line.ErrorCode);
            userList = true;
        }
        // Lines are numbered from 1 in the window and from 0 in the array.
        view->ShowSipLineState(i + 1, indication, hint, userList);
    }
    if (!view->IsSipDialDropDelayRunning()) {
        const bool line1Busy = m_unit.SipLineStates[0].CallState >= 1 && m_unit.SipLineStates[0].CallState <= 4;
        view->SetSipDialDropEnabled(!line1Busy && !m_unit.IPCardModified, line1Busy);
    }
}

// Callers see states 2 and 3 as 0, not busy; any other value is passed on unchanged. The raw value
// stays in LinkState, because SetLinkState treats 2 and 3 differently.
int TCassedoTallisar_Status::GetLinkState() const
{
    return LinkState == 2 || LinkState == 3 ? 0 : LinkState;
}

void TCassedoTallisar_Status::SetLinkState(quint8 state)
{
    if (state == LinkState)
        return;
    // Stored before anything is shown, because the wizard call below asks GetLinkState and must
    // get the new state.
    LinkState = state;
    if (m_unit.IsShownInWindow()) {
        if (state == 0)
            m_unit.UnitStatusCountdown = RefreshTicks;
        // The panels are closed only when none of the four records has unsent edits, so an
        // operator in the middle of a change keeps the page.
        if (state != 0 && state != 2 && state != 3 && !m_unit.McuModified && !m_unit.IPCardModified
            && !m_unit.CodecModified && !m_unit.AuxModified)
            m_unit.FamilyView()->HideAllPanels();
        m_unit.Tile->Redraw();
    } else if (m_unit.ConnectionWizard) {
        m_unit.ConnectionWizard->ShowFrontPanelBusy(GetLinkState() != 0);
    }
    // State 3 starts the same rereading as state 0, and this also happens for a unit that is not
    // shown.
    if (state == 0 || state == 3) {
        m_unit.UnitStatusCountdown = RefreshTicks;
        m_unit.CodecRefreshCountdown = 5;
    }
}

void TCassedoTallisar_Status::SetIsdnCallUp(bool up)
{
    if (up == IsdnCallUp)
        return;
    // The state is stored whatever the connection state; only the notification needs csConnected.
    // Repeated reports of the same state stop at the test above and notify nobody.
    IsdnCallUp = up;
    if (m_unit.ConnectionState() == TCassedoTallisar::csConnected)
        m_unit.Notify().NotifyIsdnCallState(up);
}

const std::array<TCassedoTallisar_Status::TIsdnChoice, 5>& TCassedoTallisar_Status::IsdnSwitchTypes()
{
    // The number is the value held in the codec record, not the row in the combo box: Japan NTT is
    // value 9 but row 3, counted from 0. IsdnChoiceIndex finds the row for a value.
    static const std::array<TIsdnChoice, 5> list = { {
        { "Nortel DMS100", 8 },
        { "National ISDN 1", 13 },
        { "AT&T 5ESS5", 6 },
        { "Japan NTT", 9 },
        { "EuroISDN ETSI", 11 },
    } };
    return list;
}

const std::array<TCassedoTallisar_Status::TIsdnChoice, 24>& TCassedoTallisar_Status::IsdnCountries()
{
    // Here the value is the row plus 1: United Kingdom is row 22 and value 23. The array size must
    // match the number of entries, since a place left without one would have a null Name.
    static const std::array<TIsdnChoice, 24> list = { {
        { "Australia", 1 }, { "Austria", 2 }, { "Belgium", 3 }, { "Canada", 4 }, { "Denmark", 5 },
        { "Europe", 6 }, { "Finland", 7 }, { "France", 8 }, { "Germany", 9 }, { "Hong Kong", 10 },
        { "Ireland", 11 }, { "Italy", 12 }, { "Japan", 13 }, { "Luxembourg", 14 }, { "Netherlands", 15 },
        { "New Zealand", 16 }, { "Norway", 17 }, { "Portugal", 18 }, { "South Africa", 19 }, { "Spain", 20 },
        { "Sweden", 21 }, { "Switzerland", 22 }, { "United Kingdom", 23 }, { "USA", 24 },
    } };
    return list;
}

// ---- Page fills ------------------------------------------------------------------------------

void TCassedoTallisar_Status::ShowSystemSettings()
{
    if (!m_unit.IsShownInWindow())
        return;
    ICassedoTallisar_View* view = m_unit.FamilyView();
    RunFill(m_unit, [&] {
        // Each record is optional. The page is filled from those that are held, and the controls
        // of a missing record are not touched.
        if (const auto mcu = m_unit.m_mcu.Shared())
            view->ShowMcuConfiguration(*mcu);
        if (const auto ip = m_unit.m_ipCard.Shared(); ip && !ip->FpgaRevision.isEmpty())
            view->ShowFpgaRevision(ip->FpgaRevision);
        TSettings s;
        if (const auto codec = m_unit.m_codec.Shared())
            s.Checked("chkLogsEnabled", codec->LogsEnabled != 0);
        // The alarm suppression group is visible when at least one of its two panels is, so its
        // condition is the two panel conditions joined by "or". A change to one panel's condition
        // has to be made in the group's as well.
        s.Visible("grpFirmwareUpdatePkg", !EngineerMode)
            .Visible("pnlDnsSettings", m_unit.SupportsSipFeature())
            .Visible("gbxLogSettings", m_unit.SupportsIsdnSettings())
            .Visible("gbxNtpSettings", m_unit.SupportsNtp())
            .Visible("gbxPortSpeed", m_unit.SupportsPortSpeed())
            .Visible("gbxCommunityStrings", m_unit.SupportsSnmpCommunities())
            .Visible("pnlUnitPassword", m_unit.SupportsUnitPassword())
            .Visible("tshLogSettings",
                m_unit.SupportsIsdnSettings() || m_unit.SupportsUnitSettings() || m_unit.SupportsUnitPassword())
            .Visible("rgpBackupMasterSlaveMode", m_unit.SupportsBackupClock())
            .Visible("gbxAlarmSurpression",
                m_unit.SupportsFanAlarmSuppression() || (m_unit.SupportsUnitSettings() && m_unit.HasDualPowerAndFans()))
            .Visible("pnlPsu2AlarmSuppression", m_unit.SupportsUnitSettings() && m_unit.HasDualPowerAndFans())
            .Visible("pnlFanAlarmSuppression", m_unit.SupportsFanAlarmSuppression());
        view->ApplyControlSettings(s.List());
    });
}

// Fills the interface page in two batches with direct view calls between them. The MCU, IP card
// and codec records are each optional; the SIP server and user fields are filled in any case. The
// choices offered are adjusted to the unit's features first, so that the selections made
// afterwards find their items.
void TCassedoTallisar_Status::ShowInterfaceSettings()
{
    if (!m_unit.IsShownInWindow())
        return;
    ICassedoTallisar_View* view = m_unit.FamilyView();
    RunFill(m_unit, [&] {
        view->TakeFocus();
        const int type = m_unit.QelUnitType();
        const bool ipOnly = m_unit.IsIPOnly();
        TSettings s;
        if (m_unit.SupportsSipFeature())
            s.Set("rgpPrimarySel", "addItem", QStringLiteral("SIP")).Set("rgpPrimarySel", "height", 125);
        if (m_unit.SupportsSdCardBackup()) {
            s.Visible("rbtBackupSDCard", true);
            if (!ipOnly)
                s.Set("gpxBackup", "height", 125);
        }
        // A unit with IP only loses the X21 and ISDN choices, both as primary and as backup,
        // together with the pages and panic dial items that belong to them.
        if (ipOnly) {
            s.Set("rgpPrimarySel", "removeItem", QStringLiteral("X21"))
                .Set("rgpPrimarySel", "removeItem", QStringLiteral("ISDN"))
                .Visible("rbtBackupX21", false)
                .Visible("rbtBackupISDN", false)
                .Visible("rbtBackupIP", false)
                .Set("rbtBackupSDCard", "top", 45);
            for (const char* tab : { "tshX21", "tshISDNDirect", "tshISDNDirect2", "tshSpeedDials" })
                s.Visible(tab, false);
            for (int i = 1; i <= 8; ++i)
                s.Set(("cmbPanicDialIF" + std::to_string(i)).c_str(), "removeItem", QStringLiteral("ISDN"));
        }
        s.Visible(
             "tshIsdnSettings", (type == utCassedo || type == utPellaro) && m_unit.SupportsIsdnSettings() && !ipOnly)
            .Visible("chkIsdnDiagnosticsEnabled", type == utPellaro && !ipOnly)
            .Visible("pnlSetupLinesCassedo", type != utPellaro)
            .Visible("pnlSetupSpidsCassedo", type != utPellaro)
            .Visible("pnlIsdnSettingsSDRedial", m_unit.SupportsSpeedDialRedial())
            .Visible("tbshtSIP", m_unit.SupportsSipFeature())
            .Visible("tshSIPAddressBook", m_unit.SupportsSipFeature())
            .Visible("pnlSipreregTime", m_unit.SupportsSipReregTime())
            .Visible("tshPanicDial", m_unit.SupportsPanicDial());
        if (m_unit.SupportsPanicDial())
            s.Set("pnlIsdnSettingsTop", "height", 78);

        const auto mcu = m_unit.m_mcu.Shared();
        if (mcu) {
            static const char* const modes[5] = { "", "X21", "IP", "ISDN", "SIP" };
            // Modes are selected by their text because the rows differ between units: X21 and ISDN
            // may have been removed and SIP added. Mode 0 and modes above 4 have no text to select
            // and take the first row.
            if (mcu->PrimaryMode == 0 || mcu->PrimaryMode > 4)
                s.Set("rgpPrimarySel", "currentIndex", 0);
            else
                s.Set("rgpPrimarySel", "currentText", QString::fromLatin1(modes[mcu->PrimaryMode]));
            s.Visible("tshSIPConnect", mcu->PrimaryMode == 4).Visible("tshIPConnect", mcu->PrimaryMode != 4);
        }
        const auto ip = m_unit.m_ipCard.Shared();
        s.Text("edtSipServerAddress", m_unit.m_sipServer.ServerAddress)
            .Checked("chkPeerToPeer", m_unit.m_sipServer.PeerToPeer != 0)
            .Text("edtLocalSipUserName", m_unit.m_localSipUsers.UserAddress)
            // A password edit (shown masked); the settings table is never logged.
            .Text("edtLocalSipPassword", m_unit.m_localSipUsers.Password);
        // A latency, port or packet size of 0 is shown as Auto, while the QoS and registration
        // time are shown as numbers even when 0. The FEC boxes exclude each other: mode 1 ticks
        // Standard and any other value ticks Compat.
        if (ip) {
            s.Text("edtSipReregTime", QByteArray::number(ip->SipReregTime))
                .Set("cmbSipQosComboBox", "currentText", QString::number(ip->SipQos))
                .Set("cmbRouteDirection", "currentIndex", int(ip->RouteDirection))
                .Set("cmbSipLatencyCombobox", "currentText", QString::fromLatin1(AutoOr(ip->SipLatency)))
                .Set("cmbSipIpPort", "currentText", QString::fromLatin1(AutoOr(ip->SipIPPort)))
                .Set("cmbSipPacketSize", "currentText", QString::fromLatin1(AutoOr(ip->SipPacketSize)))
                .Checked("chkResequencerEnabled", ip->ResequencerEnabled != 0)
                .Checked("chkFecEnabled", ip->FecEnabled != 0)
                .Checked("cbFecModeStandard", ip->FecStandardMode == 1)
                .Checked("cbFecModeCompat", ip->FecStandardMode != 1);
        }
        const auto codec = m_unit.m_codec.Shared();
        if (codec) {
            // A restore time of 255 stands for no automatic restore: the edit is emptied and
            // disabled and the box unticked. A time of 30 shows "30" in an enabled edit with the
            // box ticked.
            const bool autoRestore = codec->NetworkRestoreTime < 255;
            s.Text("edtNetworkFailTime", QByteArray::number(codec->NetworkFailTime))
                .Text("edtNetworkRestoreTime", autoRestore ? QByteArray::number(codec->NetworkRestoreTime) : "")
                .Set("edtNetworkRestoreTime", "enabled", autoRestore)
                .Checked("chkNetworkAutoRestore", autoRestore);
        }
        // The first batch is applied before the calls below, so its settings stand even if one of
        // those calls throws and ends the fill.
        view->ApplyControlSettings(s.List());
        m_unit.Sip().RefreshAlgorithmPreferenceList();
        view->ShowSipAddressBookEntry();

        if (mcu)
            view->ShowBackupMode(mcu->BackupMode);
        if (ip)
            view->ShowPrimaryClock(ip->MasterRxMode != 0);
        if (codec) {
            view->ShowBackupClock(codec->BackupClockMaster != 0);
            TSettings isdn;
            // The redial combo holds 2 attempts in row 0, so 4 attempts select row 2, and the
            // value 255 selects row 5. The Layer1TeiDrop box works in reverse and is ticked when
            // the record holds 0. The one panic dial flag is shown in two boxes.
            isdn.Set("cmbIsdnCountry", "items", ChoiceNames(IsdnCountries()))
                .Set("cmbIsdnCountry", "currentIndex", IsdnChoiceIndex(IsdnCountries(), codec->IsdnCountry))
                .Set("cmbIsdnNetwork", "items", ChoiceNames(IsdnSwitchTypes()))
                .Set("cmbIsdnNetwork", "currentIndex", IsdnChoiceIndex(IsdnSwitchTypes(), codec->IsdnNetwork))
                .Text("edtDialTimeOut", QByteArray::number(codec->DialTimeout))
                .Checked("chkIsdnPanicDial", codec->PanicDialEnabled != 0)
                .Checked("chkPanicDialEnabled", codec->PanicDialEnabled != 0)
                .Set("cmbPanicDialNumber", "currentIndex", int(codec->PanicDialNumber))
                .Checked("chkIsdnSdRedial", codec->SpeedDialRedial != 0)
                .Set("cmbIsdnRedialAttempts", "currentIndex",
                    codec->RedialAttempts == 255 ? 5 : int(codec->RedialAttempts) - 2)
                .Checked("chkIsdnLayer1TeiDrop", codec->Layer1TeiDrop == 0)
                .Checked("chkIsdnDov", codec->DataOverVoice != 0)
                .Checked("chkIsdnCallingOn", codec->CallingOn != 0)
                .Checked("chkIsdnFixedIsdn", codec->FixedIsdn != 0);
            for (int i = 0; i < 8; ++i) {
                isdn.Text(("edtIsdnB" + std::to_string(i + 1)).c_str(), codec->IsdnNumbers[size_t(i)])
                    .Text(("edtIsdnSpidB" + std::to_string(i + 1)).c_str(), codec->IsdnSpids[size_t(i)]);
            }
            view->ApplyControlSettings(isdn.List());
        }
    });
}

void TCassedoTallisar_Status::ShowAudioSettings()
{
    if (!m_unit.IsShownInWindow())
        return;
    ICassedoTallisar_View* view = m_unit.FamilyView();
    RunFill(m_unit, [&] {
        view->TakeFocus();
        if (const auto codec = m_unit.m_codec.Shared())
            view->ShowCodecConfiguration(*codec);
        if (const auto mcu = m_unit.m_mcu.Shared())
            view->ShowMcuConfiguration(*mcu);
        // Either the combined impedance group is shown or the two separate ones with their link
        // box, never both.
        const bool separate = m_unit.SupportsSeparateImpedances();
        TSettings s;
        s.Visible("gpxSwitchover", m_unit.SupportsSwitchover())
            .Visible("rgpIOImpedance", !separate)
            .Visible("rgpInputImpedance", separate)
            .Visible("rgpOutputImpedance", separate)
            .Visible("cbxImpLinkOutputInput", separate);
        view->ApplyControlSettings(s.List());
    });
}

void TCassedoTallisar_Status::ShowAuxSettings()
{
    if (!m_unit.IsShownInWindow())
        return;
    const auto aux = m_unit.m_aux.Shared();
    if (!aux)
        return;
    ICassedoTallisar_View* view = m_unit.FamilyView();
    RunFill(m_unit, [&] {
        view->TakeFocus();
        const auto codec = m_unit.m_codec.Shared();
        // Without a codec record the aux page is still filled, as for a rate that is not stereo.
        const bool stereo = codec && IsRurA16StereoRate(codec->CodecSettings.Algorithm, codec->CodecSettings.Rate);
        view->ShowAuxConfiguration(*aux, stereo);
    });
}

void TCassedoTallisar_Status::ShowInputSelect()
{
    if (!m_unit.IsShownInWindow())
        return;
    const auto codec = m_unit.m_codec.Shared();
    ICassedoTallisar_View* view = m_unit.FamilyView();
    RunFill(m_unit, [&] { view->SetAudioActivityUnits(codec && codec->InputSelect != 0); });
}

// ---- The decoded records reach the window ------------------------------------------------------

int TCassedoTallisar_Status::ShownTileSlot() const
{
    // 0 when the unit is not shown, so callers need no window test of their own before comparing
    // slots. A shown unit must have a tile, since it is used here without a test.
    return m_unit.IsShownInWindow() ? m_unit.Tile->SelectedButton() : 0;
}

void TCassedoTallisar_Status::McuRecordArrived()
{
    // The pages are filled on the next fast-poll tick (one fill for a burst
    // of records); the aux controls at once.
    switch (ShownTileSlot()) {
    case TCassedoTallisar::McuSlot: m_unit.McuDisplayPending = true; break;
    // The interface page is marked as well, because it shows the primary and backup mode from the
    // MCU record.
    case TCassedoTallisar::IPCardSlot: m_unit.IPCardDisplayPending = true; break;
    case TCassedoTallisar::AuxSlot: m_unit.FamilyView()->UpdateAuxControls(); break;
    default: break;
    }
}

void TCassedoTallisar_Status::CodecRecordArrived()
{
    switch (ShownTileSlot()) {
    case TCassedoTallisar::CodecSlot:
        ShowInputSelect();
        ShowAudioSettings();
        break;
    case TCassedoTallisar::AuxSlot:
        ShowAuxSettings();
        if (m_unit.IsShownInWindow())
            m_unit.FamilyView()->UpdateAuxControls();
        break;
    // Only the panic dial part of the interface page is renewed for a codec record, not the whole
    // page.
    case TCassedoTallisar::IPCardSlot: m_unit.Calls().ShowPanicDialSettingsQuietly(); break;
    default: break;
    }
    if (m_unit.AutoTest && m_unit.IsShownInWindow())
        if (const auto codec = m_unit.m_codec.Shared())
            m_unit.FamilyView()->ShowAudioStatusCodecSettings(codec->CodecSettings);
}

void TCassedoTallisar_Status::IPCardRecordArrived()
{
    switch (ShownTileSlot()) {
    case TCassedoTallisar::IPCardSlot: ShowInterfaceSettings(); break;
    case TCassedoTallisar::McuSlot:
        // The system page takes the FPGA revision from the IP card record, but is filled again
        // only once the MCU record is held.
        if (m_unit.HasMcuConfiguration())
            ShowSystemSettings();
        break;
    case TCassedoTallisar::AuxSlot: m_unit.FamilyView()->UpdateAuxControls(); break;
    default: break;
    }
    // These two run whichever page is open, including when the unit is not shown.
    m_unit.Calls().RefreshIPConnectionDisplay();
    m_unit.Calls().RefreshSipConnectPage();
}

void TCassedoTallisar_Status::SipSettingsArrived()
{
    if (ShownTileSlot() == TCassedoTallisar::IPCardSlot)
        ShowInterfaceSettings();
}

void TCassedoTallisar_Status::ShowPortRanges()
{
    if (!m_unit.IsShownInWindow())
        return;
    ICassedoTallisar_View* view = m_unit.FamilyView();
    RunFill(m_unit, [&] {
        // The order must match m_portRanges: from and to for RTP, then aux, then FEC. Index 3, for
        // example, is the upper end of the aux range.
        static const char* const edits[6] = {"edtFromRtp", "edtToRtp", "edtFromAux", "edtToAux", "edtFromFec",
            "edtToFec"};
        TSettings s;
        for (size_t i = 0; i < 6; ++i)
            s.Text(edits[i], QByteArray::number(m_unit.m_portRanges[i]));
        view->ApplyControlSettings(s.List());
    });
}

// Passes on the presets that have arrived since the last call. Each index or flag is reset as it
// is taken, before it is used, so an arrival is handled once.
void TCassedoTallisar_Status::ShowArrivedPresets()
{
    // The speed dial number is taken even when the unit is not shown, because the call display, a
    // waiting dial and the wizard need it too. -1 means nothing has arrived.
    if (const int n = std::exchange(m_unit.ReceivedSpeedDial, -1); n >= 0) {
        if (m_unit.IsShownInWindow()
            && m_unit.FamilyView()->ActiveConnectionPage() == ICassedoTallisar_View::cpSpeedDials)
            m_unit.Calls().ShowEditedSpeedDial(n);
        if (n == m_unit.Calls().CallSpeedDial)
            m_unit.Calls().RefreshIsdnAudioDisplay();
        m_unit.Calls().DialAudioSpeedDialArrived(n);
        if (m_unit.ConnectionWizard)
            m_unit.ConnectionWizard->SpeedDialReceived(n);
    }
    // Unlike the speed dial, the profile index is taken only while the unit is shown. A reply that
    // comes earlier keeps its index until then.
    if (m_unit.IsShownInWindow() && m_unit.IPProfileReplyIndex >= 0)
        m_unit.Calls().ShowReceivedIPProfile(std::exchange(m_unit.IPProfileReplyIndex, -1));
    // After a reload the list is filled first and the entry being shown is then displayed again
    // from the new data; a negative ShownSpeedDial means none is shown.
    if (std::exchange(m_unit.SpeedDialsReloaded, false)) {
        m_unit.Calls().FillSpeedDialList();
        if (m_unit.Calls().ShownSpeedDial >= 0)
            m_unit.Calls().ShowEditedSpeedDial(m_unit.Calls().ShownSpeedDial);
    }
    if (std::exchange(m_unit.IPProfilesReloaded, false)) {
        m_unit.Calls().FillIPProfileList();
        if (m_unit.Calls().ShownIPProfile >= 0)
            m_unit.Calls().ShowReceivedIPProfile(m_unit.Calls().ShownIPProfile);
    }
}

void TCassedoTallisar_Status::ShowCardStatus()
{
    if (!m_unit.IsShownInWindow())
        return;
    ICassedoTallisar_View* view = m_unit.FamilyView();
    // Reduced bandwidth of the IP card: the warning of the audio alarm page.
    if (m_unit.CardTable[TCassedoTallisar::IPCardSlot][4] & 0x04)
        view->ApplyControlSettings({{"lblReducedBandwidthWarning", "visible", true}});
    // A page whose card went absent is left.
    const int slot = m_unit.Tile->SelectedButton();
    // The range test comes before the table is indexed and also leaves out 0, no page selected.
    // The aux page is exempt and stays open whatever its card byte says.
    if (slot > 0 && slot < TCassedoTallisar::CardSlots && slot != TCassedoTallisar::AuxSlot
        && m_unit.CardTable[size_t(slot)][1] == 0) {
        m_unit.Tile->LeaveSlotPage();
        view->HideAllPanels();
    }
}
