// The Dunmore Lite unit's status reply (one record per card slot), the
// feature word, and the alarms they raise in Current Alarms.
#include "dunmore_lite/DLite.h"

#include "util/Console.h"

#include <algorithm>
#include <cstring>

namespace {

// Bits count from 0 at the low end: for 0x24, bits 2 and 5 are set and every other bit is clear.
bool Bit(quint8 byte, int bit) { return ((byte >> bit) & 1u) != 0; }

// Alarm entries of a status evaluation: text and code; the evaluation
// gives each its condition.
struct TAlarmRow {
    QByteArray Text;
    quint8 Code;
};

// The order is tied to the condition list in UpdateConnectionAlarms: condition i belongs to row i.
// A row's position is not its status bit, since the fifth row takes bit 5, so rows and conditions
// must be moved together.
const TAlarmRow ConnectionAlarmRows[] = {
    { "Transmit Active", TDLite::MinorAlarmCode },
    { "Receive Active", TDLite::MinorAlarmCode },
    { "Jitter Alarm", TDLite::MinorAlarmCode },
    { "Audio Mismatch", TDLite::MajorAlarmCode },
    { "Large Sequence Error", TDLite::MajorAlarmCode },
};

// Paired by position with the conditions in UpdateAudioAlarms, which take status bits 4, 5, 6, 7,
// 2, 1 and 0 in this order.
const TAlarmRow AudioAlarmRows[] = {
    { "Silence Detect (Left Channel)", TDLite::MinorAlarmCode },
    { "Silence Detect (Right Channel)", TDLite::MinorAlarmCode },
    { "Audio Alarm (Left Output)", TDLite::MinorAlarmCode },
    { "Audio Alarm (Right Output)", TDLite::MinorAlarmCode },
    { "Reference Clock Failed", TDLite::MajorAlarmCode },
    { "Loss Of Digital Input", TDLite::MajorAlarmCode },
    { "Autosync Failure", TDLite::MajorAlarmCode },
};

// The reports of a table of rows for one slot, raised where Raised says.
template <size_t N>
std::array<TUnitAlarmReport, N> AlarmReports(
    int slot, const QByteArray& slotName, const TAlarmRow (&rows)[N], const std::array<bool, N>& raised)
{
    // Each report holds the addresses of the slot name and the row text, not copies, so both must
    // outlive the reports; the callers therefore pass static names and the tables above. N comes
    // from the row table: a surplus condition does not compile, but a forgotten one silently reads
    // false.
    std::array<TUnitAlarmReport, N> reports {};
    for (size_t i = 0; i < N; ++i)
        reports[i] = { slot, rows[i].Code, raised[i], &slotName, &rows[i].Text };
    return reports;
}

} // namespace

quint8 TDLite::CardStatusByte(int slot, int byte) const
{
    // An index outside the table reads as 0, so callers see clear flags and need no range check of
    // their own.
    if (slot < 0 || slot >= CardSlots || byte < 0 || byte >= CardStatusSize)
        return 0;
    return CardStatus[size_t(slot)][size_t(byte)];
}

quint8 TDLite::SlotPresence(int slot) const { return CardStatusByte(slot, 1); }

quint8 TDLite::UnitStatusFlags() const { return CardStatusByte(McuSlot, 4); }

TDLite::TRenderBtnAlarmType TDLite::TileSeverity(int index)
{
    // The index numbers the conditions of both evaluations: 0, 1, 9, 10 and 11 come from the
    // connection, 2 to 8 from the audio card. The tile's severity is chosen here alone and does
    // not follow the code in the alarm rows.
    switch (index) {
    case 0:
    case 6:
    case 7:
    case 8:
        return raAlarm;
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 9:
    case 10:
    case 11:
        return raWarning;
    default:
        return raOK;
    }
}

void TDLite::HandleStatusReply(TDatagramStream& stream)
{
    const int payload = stream.Remaining();
    // Zero needs its own test because 0 % CardSlots is 0: an empty reply would otherwise pass and
    // overwrite the table with zeros.
    if (payload == 0 || payload % CardSlots != 0) {
        // Not ten records of one size: the reply is dropped and the last good
        // table kept. The first is named on the console, the repeats counted.
        if (CardStructBoundaryErrors++ == 0)
            Console().AddError("Card Struct Boundary Error: status reply of " + QByteArray::number(payload)
                + " bytes from " + IPAddress() + " dropped");
        stream.Seek(stream.Size());
        return;
    }
    const int n = payload / CardSlots;
    // The record size is the unit's own. With ten slots, 200 bytes give n = 20; bytes beyond
    // CardStatusSize are cut off, and a shorter record leaves the rest of its row 0.
    const int kept = std::min(n, CardStatusSize);
    std::array<TDLite_Card_Status, CardSlots> table {};
    for (int slot = 0; slot < CardSlots; ++slot) {
        std::memcpy(table[size_t(slot)].data(), stream.Current(), size_t(kept));
        // Steps by the size sent, not the size kept, so the next slot starts on its own record
        // even when this one was cut.
        stream.Skip(n);
    }
    CardStatus = table;

    // Asks again with each good status reply until the word has arrived or the count reaches 3, so
    // a unit that does not answer is not asked forever.
    if (!FeatureWordReceived && FeatureWordRequests < 3) {
        RequestAlarmBits(0);
        ++FeatureWordRequests;
    }
    // The loop has read the stream to its end, so the base handler finds no bytes left in it. The
    // new table is already stored for whatever reads CardStatusByte from here on.
    TUnitModelBase::HandleStatusReply(stream);
    UpdateConnectionAlarms();
    UpdateAudioAlarms();
    UpdateRelayStatus(CardStatusByte(AuxSlot, 8), CardStatusByte(AuxSlot, 9), RelayModeRemoteFlag());
    // Counts 5, 4, 3, 2, 1, 0 and back to 5, so the alarm rows are reported with one status reply
    // in six. It must stay behind both evaluations, so that they see the same count.
    if (--AlarmCountdown < 0)
        AlarmCountdown = 5;
    ShowStatusInWindow();
}

void TDLite::HandleAlarmBits(TDatagramStream& stream)
{
    // A short reply leaves the last feature word and FeatureWordReceived as they were.
    if (stream.Remaining() < 4) {
        Console().AddError("Feature word of " + QByteArray::number(stream.Remaining()) + " bytes from " + IPAddress()
            + " dropped");
        stream.Seek(stream.Size());
        return;
    }
    FeatureWordReceived = true;
    FeatureWord = stream.ReadU32BE();
    FeatureWordArrived();
}

void TDLite::AddStatusReplies(TUnit_Reply_Table& table)
{
    table.Add(44, "FeatureWord", [](TAbstractQelUnit& u, quint8, quint16, TDatagramStream& s) {
        static_cast<TDLite&>(u).HandleAlarmBits(s);
    });
}

void TDLite::UpdateConnectionAlarms()
{
    bool receive = false;
    bool transmit = false;
    // Without an IP record nobody can tell which streams should run: nothing is reported and the
    // tile keeps its last severity.
    if (!IPStreamEnables(receive, transmit))
        return;
    const quint8 f = CardStatusByte(IPSlot, 4);
    if (AlarmCountdown == 0) {
        // Static because the reports keep its address.
        static const QByteArray slotName = "Cnx";
        // Bits 0 and 1 raise their rows when clear, and only for an enabled stream; the other bits
        // raise when set. With both streams enabled and f = 0x01, only "Receive Active" is raised.
        // Rows that are not raised are passed on too, with a false condition.
        const auto reports = AlarmReports(IPSlot, slotName, ConnectionAlarmRows,
            { transmit && !Bit(f, 0), receive && !Bit(f, 1), Bit(f, 2), Bit(f, 3), Bit(f, 5) });
        ReportUnitAlarms(reports.data(), int(reports.size()));
    }
    // Worked out afresh with each reply, unlike the reports. std::max picks the worse one only as
    // long as the enumerators rise from raOK over raWarning to raAlarm.
    TRenderBtnAlarmType severity = raOK;
    const auto worse = [&severity](bool on, int index) {
        if (on)
            severity = std::max(severity, TileSeverity(index));
    };
    worse(receive && !Bit(f, 1), 0);
    worse(transmit && !Bit(f, 0), 1);
    worse(Bit(f, 2), 9);
    worse(Bit(f, 3), 10);
    worse(Bit(f, 5), 11);
    ConnectionSeverity = severity;
}

void TDLite::UpdateAudioAlarms()
{
    bool digitalInputAlarm = false;
    bool referenceAlarm = false;
    if (!AudioAlarmSwitches(digitalInputAlarm, referenceAlarm))
        return;
    const quint8 a = CardStatusByte(AudioSlot, 4);
    if (AlarmCountdown == 0) {
        static const QByteArray slotName = "Audio";
        // The rows take the bits as they arrive; the two switches count only for the tile below.
        // With a = 0x02 and the digital input switch off, "Loss Of Digital Input" is reported and
        // the tile stays raOK.
        const auto reports = AlarmReports(AudioSlot, slotName, AudioAlarmRows,
            { Bit(a, 4), Bit(a, 5), Bit(a, 6), Bit(a, 7), Bit(a, 2), Bit(a, 1), Bit(a, 0) });
        ReportUnitAlarms(reports.data(), int(reports.size()));
    }
    TRenderBtnAlarmType severity = raOK;
    const auto worse = [&severity](bool on, int index) {
        if (on)
            severity = std::max(severity, TileSeverity(index));
    };
    worse(Bit(a, 4), 2);
    worse(Bit(a, 5), 3);
    worse(Bit(a, 6), 4);
    worse(Bit(a, 7), 5);
    worse(Bit(a, 0), 8);
    worse(Bit(a, 1) && digitalInputAlarm, 7);
    worse(Bit(a, 2) && referenceAlarm, 6);
    AudioSeverity = severity;
}

void TDLite::UpdateRelayStatus(quint8 opto, quint8 relay, bool remote)
{
    // The opto and relay lamps are the unit window's; the unit keeps what it
    // last showed so that the window draws the relays again only on a change.
    Q_UNUSED(opto);
    Q_UNUSED(remote);
    if (!Viewing())
        return;
    RelayStatusCache = relay;
}


// ---- What the evaluations read of the pending records -------------------------------------

bool TDLite::IPStreamEnables(bool& receive, bool& transmit) const
{
    const TDLite_IP_Configuration* ip = IPConfiguration();
    receive = ip && ip->ReceiveEnabled;
    // Only the first route decides whether transmit counts as enabled.
    transmit = ip && ip->Routes[0].Enabled;
    return ip != nullptr;
}

bool TDLite::AudioAlarmSwitches(bool& lossOfDigitalInput, bool& referenceClock) const
{
    const TDLite_Audio_Configuration* audio = GetAudioCardRecord();
    lossOfDigitalInput = audio && audio->LossOfDigitalInputAlarm;
    // The reference clock counts for the tile only with its alarm switched on and sample rate code
    // 6.
    referenceClock = audio && audio->LossOfReferenceAlarm && audio->OutputSampleRate == 6;
    return audio != nullptr;
}

bool TDLite::RelayModeRemoteFlag() const
{
    // Until the feature word is known the relays count as remote, the same rule AuxAsShown applies
    // to the record on show.
    if (FeatureWordMissing())
        return true;
    const TDLite_Aux_Configuration* aux = AuxConfiguration();
    return aux && aux->RelayModeRemote;
}
