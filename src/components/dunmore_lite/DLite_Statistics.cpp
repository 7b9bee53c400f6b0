// The Dunmore Lite unit's IP statistics: the three layouts of message 8,
// the last-known counters, the rate samples and the page's texts.
#include "dunmore_lite/DLite_Statistics.h"

#include "base/Unit_Reply_Table.h"
#include "platform/Tick_Source.h"
#include "util/Console.h"
#include "wire/Datagram_Stream.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace DLiteStatistics {

namespace {

using namespace FieldRow;

// The common 80-byte form into which the entries of all three layouts are read. Words28 is seven
// 4-byte words, bytes 28 to 55, which is why the next row starts at 56; the last row ends at 76 +
// 4 = 80.
constexpr TField EntryRows[] = {
    Num("EntryWord0", 0, 4),
    Num("Packets", 4, 4),
    Num("Bytes", 8, 4),
    Num("SequenceErrors", 12, 4),
    Num("Word16", 16, 4),
    Num("LossOfConnection", 20, 4),
    Num("BufferFill", 24, 2),
    Num("BufferSize", 26, 2),
    Num("Words28", 28, 4, TFieldOrder::BigEndian, 7),
    Num("Word56", 56, 4),
    Num("Misconfigured", 60, 4),
    Num("LocalPort", 64, 2),
    Num("ActualLatency", 66, 2),
    Num("TxBytes", 68, 4),
    Num("TxPackets", 72, 4),
    Num("FloodedBuffer", 76, 4),
};
// Stops the build when a row is moved or resized without its neighbours, or when the rows no
// longer add up to EntrySize.
static_assert(FieldsAreContiguous(EntryRows, EntrySize));

// The result is dereferenced unchecked, so name must match a name in EntryRows to the letter.
// Renaming a row means changing ReadEntry and WriteEntry too.
const TField& Row(const char* name) { return *FindField(EntryRows, name); }

// Where the entries of a layout lie in the payload.
struct TPlacement {
    int HeaderBytes;
    // Kept apart from Used because the unit may send longer entries than are read: Stride finds
    // the next entry, Used limits what is copied from this one.
    int Stride;     // bytes from one entry to the next
    int Used;       // bytes of each entry read into the common form
    int Entries;    // entries the unit sends
};

TPlacement PlacementOf(TReplyLayout layout, bool featureBit16, int payloadSize)
{
    switch (layout) {
    case rl568: return { 8, Layout568EntrySize, Layout568EntrySize, EntryCount };
    case rl902: return { 6, Layout902EntrySize, Layout902EntrySize, Layout902Entries };
    case rlVariable:
    default: {
        // The variable layout takes its stride from the payload itself: the bytes after the 8-byte
        // header, divided evenly among the entries. A payload shorter than the header gives a
        // stride of 0 instead of a negative one.
        const int stride = std::max(0, payloadSize - 8) / EntryCount;
        const int limit = featureBit16 ? EntrySize : EntrySizeWithoutBit16;
        // Reading stops at the entry size that feature bit 16 implies, or at the stride if that is
        // smaller. Fields beyond it are never copied and so read 0.
        return { 8, stride, std::min(stride, limit), EntryCount };
    }
    }
}

// bytes80 must point to EntrySize readable bytes, whatever the layout; DecodeReply pads shorter
// entries before the call.
TStream_Entry ReadEntry(const char* bytes80)
{
    TFieldReader r(bytes80, EntrySize);
    TStream_Entry e;
    e.EntryWord0 = r.Number(Row("EntryWord0"));
    e.Packets = r.Number(Row("Packets"));
    e.Bytes = r.Number(Row("Bytes"));
    e.SequenceErrors = r.Number(Row("SequenceErrors"));
    e.Word16 = r.Number(Row("Word16"));
    e.LossOfConnection = r.Number(Row("LossOfConnection"));
    e.BufferFill = quint16(r.Number(Row("BufferFill")));
    e.BufferSize = quint16(r.Number(Row("BufferSize")));
    // Words28 is a single row with seven values, so the second argument picks the word.
    for (int i = 0; i < int(e.Words28.size()); ++i)
        e.Words28[size_t(i)] = r.Number(Row("Words28"), i);
    e.Word56 = r.Number(Row("Word56"));
    e.Misconfigured = r.Number(Row("Misconfigured"));
    e.LocalPort = quint16(r.Number(Row("LocalPort")));
    e.ActualLatency = quint16(r.Number(Row("ActualLatency")));
    e.TxBytes = r.Number(Row("TxBytes"));
    e.TxPackets = r.Number(Row("TxPackets"));
    e.FloodedBuffer = r.Number(Row("FloodedBuffer"));
    return e;
}

// The inverse of ReadEntry. It fills the whole common form, and the caller decides how much of it
// goes into the payload.
void WriteEntry(const TStream_Entry& e, char* bytes80)
{
    TFieldWriter w(bytes80, EntrySize);
    w.Put(Row("EntryWord0"), e.EntryWord0);
    w.Put(Row("Packets"), e.Packets);
    w.Put(Row("Bytes"), e.Bytes);
    w.Put(Row("SequenceErrors"), e.SequenceErrors);
    w.Put(Row("Word16"), e.Word16);
    w.Put(Row("LossOfConnection"), e.LossOfConnection);
    w.Put(Row("BufferFill"), e.BufferFill);
    w.Put(Row("BufferSize"), e.BufferSize);
    for (int i = 0; i < int(e.Words28.size()); ++i)
        w.Put(Row("Words28"), e.Words28[size_t(i)], i);
    w.Put(Row("Word56"), e.Word56);
    w.Put(Row("Misconfigured"), e.Misconfigured);
    w.Put(Row("LocalPort"), e.LocalPort);
    w.Put(Row("ActualLatency"), e.ActualLatency);
    w.Put(Row("TxBytes"), e.TxBytes);
    w.Put(Row("TxPackets"), e.TxPackets);
    w.Put(Row("FloodedBuffer"), e.FloodedBuffer);
}

bool IsTransmit(TStreamRole role) { return role == srAudioTransmit || role == srAuxTransmit || role == srRelayTransmit; }

} // namespace

const TFieldTable EntryFields { EntryRows };

// Bit 8 outranks bit 1: a unit with both gets the variable layout, and bit 1 only chooses between
// the two fixed ones.
TReplyLayout LayoutFor(bool featureBit1, bool featureBit8)
{
    if (featureBit8)
        return rlVariable;
    return featureBit1 ? rl568 : rl902;
}

// For the variable layout this is the size that feature bit 16 implies. A received payload may
// differ, and DecodeReply then goes by the real size.
int LayoutPayloadSize(TReplyLayout layout, bool featureBit16)
{
    switch (layout) {
    case rl568: return Layout568Size;
    case rl902: return Layout902Size;
    case rlVariable:
    default: return 8 + EntryCount * (featureBit16 ? EntrySize : EntrySizeWithoutBit16);
    }
}

// Header holds one byte per role, the number of the entry that carries that stream. A number of
// EntryCount or more means the role has no stream, and null is returned. The pointer leads into
// this reply and is valid only as long as the reply is.
const TStream_Entry* TIP_Statistics_Reply::Stream(TStreamRole role) const
{
    if (role < 0 || role >= StreamRoleCount)
        return nullptr;
    const quint8 entry = Header[size_t(role)];
    return entry < EntryCount ? &Entries[entry] : nullptr;
}

// Never fails: a short or even empty payload gives a reply whose missing entries are 0, and the
// shortfall is reported through note, which may be null. featureBit16 matters only to the variable
// layout.
TIP_Statistics_Reply DecodeReply(QByteArrayView payload, TReplyLayout layout, bool featureBit16, QByteArray* note)
{
    const int size = int(payload.size());
    const TPlacement at = PlacementOf(layout, featureBit16, size);
    TIP_Statistics_Reply reply;
    for (int i = 0; i < at.HeaderBytes && i < size; ++i)
        reply.Header[size_t(i)] = quint8(payload[i]);
    for (int i = 0; i < EntryCount; ++i) {
        // Missing parts of an entry read 0.
        char bytes[EntrySize] = {};
        const int start = at.HeaderBytes + i * at.Stride;
        // start may lie beyond the end, which makes the difference negative, hence the clamp to 0.
        // With 100 bytes received, start 90 and 80 bytes used, 10 bytes are copied and the other
        // 70 stay 0.
        const int count = std::clamp(size - start, 0, at.Used);
        if (count > 0)
            std::memcpy(bytes, payload.data() + start, size_t(count));
        reply.Entries[size_t(i)] = ReadEntry(bytes);
    }
    if (note) {
        note->clear();
        const int expected = layout == rlVariable ? LayoutPayloadSize(layout, featureBit16)
                                                  : at.HeaderBytes + at.Entries * at.Stride;
        // A variable reply may be longer than expected, since its entries can grow and the surplus
        // is skipped. A fixed layout has to match to the byte.
        if (size < expected || (layout != rlVariable && size != expected))
            *note = "statistics reply of " + QByteArray::number(size) + " bytes where its layout has "
                + QByteArray::number(expected) + "; the missing part reads 0";
    }
    return reply;
}

QByteArray EncodeReply(const TIP_Statistics_Reply& reply, TReplyLayout layout, bool featureBit16)
{
    const int size = LayoutPayloadSize(layout, featureBit16);
    // Feeding the computed size back into PlacementOf makes the variable stride come out as
    // exactly the entry size used to compute it, so encoding and decoding share one placement
    // rule.
    const TPlacement at = PlacementOf(layout, featureBit16, size);
    QByteArray payload(size, '\0');
    for (int i = 0; i < at.HeaderBytes; ++i)
        payload[i] = char(reply.Header[size_t(i)]);
    for (int i = 0; i < EntryCount; ++i) {
        char bytes[EntrySize] = {};
        WriteEntry(reply.Entries[size_t(i)], bytes);
        std::memcpy(payload.data() + at.HeaderBytes + i * at.Stride, bytes, size_t(at.Used));
    }
    return payload;
}

// Gives the byte and packet totals of one role, or empty counts when it has no stream; callers
// test those with Active().
TStreamCounts RoleCounts(const TIP_Statistics_Reply& reply, TStreamRole role, int routeDirection)
{
    const TStream_Entry* e = reply.Stream(role);
    if (!e) {
        // With route direction 2 and no transmit stream of its own, audio transmit is counted in
        // the Tx fields of the audio receive entry.
        const TStream_Entry* receive = reply.Stream(srAudioReceive);
        if (role == srAudioTransmit && routeDirection == 2 && receive)
            return { receive->TxBytes, receive->TxPackets };
        return {};
    }
    // A transmit stream is read from its Tx fields only when they hold something. Where they are
    // 0, as in an entry too short to contain them, the general Bytes and Packets are used.
    if (IsTransmit(role) && e->TxBytes != 0)
        return { e->TxBytes, e->TxPackets };
    return { e->Bytes, e->Packets };
}

// Dividing bytes by 128 is the same as times 8 over 1024, giving kilobits. 16000 bytes in 100
// packets with 54 bytes of overhead each make 21400 bytes, or 167.19 Kb; over 0.5 seconds that is
// about 334 Kb/s.
double RateSample(qint64 deltaBytes, qint64 deltaPackets, int overheadBytes, double elapsedSeconds)
{
    // Guards the division below against a zero or negative interval.
    if (elapsedSeconds <= 0)
        return 0;
    return (double(deltaBytes) / 128.0 + double(overheadBytes) * double(deltaPackets) / 128.0) / elapsedSeconds;
}

QByteArray KilobytesText(qint64 bytes) { return QByteArray::number(double(bytes) / 1024.0, 'f', 2) + " KB"; }

QByteArray BitRateText(double kbitPerSecond)
{
    // NaN stands for no rate, and it is caught here because it cannot be rounded to a whole
    // number.
    if (std::isnan(kbitPerSecond))
        return {};
    return QByteArray::number(std::llround(kbitPerSecond)) + " Kb/s";
}

} // namespace DLiteStatistics

namespace S = DLiteStatistics;

namespace {

// A counter as the page shows it: the number, or "Not Active" once reset.
QByteArray CounterText(qint64 value) { return value < 0 ? QByteArray(S::NotActiveText) : QByteArray::number(value); }
// Only a negative value means reset; a count of 0 is a real one and shows as "0.00 KB".
QByteArray KilobytesOrNotActive(qint64 value)
{
    return value < 0 ? QByteArray(S::NotActiveText) : S::KilobytesText(value);
}

// Two streams of one aux direction (data and relay) as one.
S::TStreamCounts Summed(const S::TStreamCounts& a, const S::TStreamCounts& b)
{
    // An inactive side is left out instead of added, so its values cannot distort the sum. The
    // result is inactive only when both sides are.
    if (!a.Active())
        return b;
    if (!b.Active())
        return a;
    return { a.Bytes + b.Bytes, a.Packets + b.Packets };
}

// The texts of the Performance Monitoring page for a reply.
void FillPage(TDLite& unit, TDLite::TIPStatisticsPage& page, const S::TStreamCounts (&counts)[S::StreamRoleCount])
{
    // FillPage relies on page.Reply being set and on the unit's last-known counters and rate
    // histories being up to date, so it has to run after those steps of HandleIPStatistics.
    const S::TIP_Statistics_Reply& reply = page.Reply;
    const TDLite_IP_Configuration* ip = unit.IPConfiguration();
    const S::TStream_Entry* rx = reply.Stream(S::srAudioReceive);
    const bool extended = unit.FeatureBit(8);

    const int latency = ip ? ip->ReceiveLatency : 0;
    // A configured latency is shown as it is. Only when it is 0 and audio is being received does
    // the unit's measured value take its place.
    page.lblAudioBuffMs = QByteArray::number(latency == 0 && rx ? rx->ActualLatency : latency) + " ms";
    // Feature bit 8 changes the caption only; the number beside it comes from SequenceErrors in
    // both cases.
    page.lblSequenceErrors = extended ? "Dropped Packet Count :" : "Sequence Errors :";
    page.ResequencingVisible = extended;
    page.FloodedBufferVisible = unit.HasStatisticsFields16();

    // Audio transmit.
    S::TStreamCounts tx = counts[S::srAudioTransmit];
    // Here the receive entry's Tx counters win even if a transmit stream exists, whereas
    // RoleCounts falls back to them only without one. The change is made to a local copy, so it
    // affects these texts but not the stored counters or rates.
    if (ip && ip->IPMode == 1 && ip->RouteDirection == 2 && rx)
        tx = { rx->TxBytes, rx->TxPackets };
    if (tx.Active()) {
        page.Transmitted_Packet_Count_Label = QByteArray::number(tx.Packets);
        page.Transmit_Byte_Count_Label = S::KilobytesText(tx.Bytes);
        page.Transmit_Bitrate_Label = S::BitRateText(unit.AverageRate(1));
    } else {
        // With no active stream the last-known counts stay on show, and only the rate turns to
        // "Not Active".
        page.Transmitted_Packet_Count_Label = CounterText(unit.IPStatistic(TDLite::ipsAudioTxPackets));
        page.Transmit_Byte_Count_Label = KilobytesOrNotActive(unit.IPStatistic(TDLite::ipsAudioTxBytes));
        page.Transmit_Bitrate_Label = S::NotActiveText;
    }

    // Audio receive.
    if (rx) {
        page.Receive_Packet_Count_Label = QByteArray::number(rx->Packets);
        page.Receive_Byte_Count_Label = S::KilobytesText(rx->Bytes);
        page.Receive_Bitrate_Label = S::BitRateText(unit.AverageRate(0));
        page.Sequence_Errors_Label = QByteArray::number(rx->SequenceErrors);
        page.Loss_Of_Connection_Error_Count_Label = QByteArray::number(rx->LossOfConnection);
        // Word16 changes its meaning with feature bit 8: with it the word counts resequencing and
        // Misconfigured has a field of its own, without it Word16 is the misconfigured count.
        // HandleIPStatistics makes the same split and must stay in step.
        if (extended) {
            page.Misconfigured_Packet_Count_Label = QByteArray::number(rx->Misconfigured);
            page.Resequencing_Activity_Count_Label = QByteArray::number(rx->Word16);
            page.lblFloodedBufferCount = QByteArray::number(rx->FloodedBuffer);
        } else {
            page.Misconfigured_Packet_Count_Label = QByteArray::number(rx->Word16);
        }
    } else {
        page.Receive_Packet_Count_Label = CounterText(unit.IPStatistic(TDLite::ipsAudioRxPackets));
        page.Receive_Byte_Count_Label = KilobytesOrNotActive(unit.IPStatistic(TDLite::ipsAudioRxBytes));
        page.Receive_Bitrate_Label = S::NotActiveText;
        page.Sequence_Errors_Label = CounterText(unit.IPStatistic(TDLite::ipsSequenceErrors));
        page.Loss_Of_Connection_Error_Count_Label = CounterText(unit.IPStatistic(TDLite::ipsLossOfConnection));
        page.Misconfigured_Packet_Count_Label = CounterText(unit.IPStatistic(TDLite::ipsMisconfigured));
        page.Resequencing_Activity_Count_Label = CounterText(unit.IPStatistic(TDLite::ipsResequencing));
        // ipsSpare is where HandleIPStatistics keeps the flooded-buffer count.
        page.lblFloodedBufferCount = CounterText(unit.IPStatistic(TDLite::ipsSpare));
    }

    // Aux data and relays, each direction as one; an inactive direction
    // shows its last counts as plain numbers.
    const auto showAux = [&](const S::TStreamCounts& c, int history, TDLite::EIPStatistic lastPackets,
                             TDLite::EIPStatistic lastBytes, QByteArray& packets, QByteArray& bytes, QByteArray& rate) {
        if (c.Active()) {
            packets = QByteArray::number(c.Packets);
            bytes = S::KilobytesText(c.Bytes);
            rate = S::BitRateText(unit.AverageRate(history));
        } else {
            packets = CounterText(unit.IPStatistic(lastPackets));
            bytes = CounterText(unit.IPStatistic(lastBytes));
            rate = S::NotActiveText;
        }
    };
    // The history numbers must match the push calls in HandleIPStatistics: 0 audio receive, 1
    // audio transmit, 2 aux receive, 3 aux transmit.
    showAux(Summed(counts[S::srAuxTransmit], counts[S::srRelayTransmit]), 3, TDLite::ipsAuxTxPackets,
        TDLite::ipsAuxTxBytes, page.Aux_Transmitted_Packet_Count_Label, page.Aux_Transmit_Byte_Count_Label,
        page.Aux_Transmit_Bitrate_Label);
    showAux(Summed(counts[S::srAuxReceive], counts[S::srRelayReceive]), 2, TDLite::ipsAuxRxPackets,
        TDLite::ipsAuxRxBytes, page.Aux_Receive_Packet_Count_Label, page.Aux_Receive_Byte_Count_Label,
        page.Aux_Receive_Bitrate_Label);

    // Buffer bars.
    page.AudioBufferActive = rx != nullptr;
    if (rx) {
        // The doubled size is stored in the unit, not just on the page, so the bar keeps its last
        // scale while no audio is received. A BufferSize of 500 gives 1000.
        unit.AudioBufferSize = int(rx->BufferSize) * 2;
        page.AudioBufferFill = rx->BufferFill;
    }
    page.AudioBufferSize = unit.AudioBufferSize;
    // The aux bar follows the aux data stream alone; a relay stream by itself leaves it inactive.
    const S::TStream_Entry* auxData = reply.Stream(S::srAuxReceive);
    page.AuxBufferActive = auxData != nullptr;
    page.AuxBufferFill = auxData ? auxData->BufferFill : 0;
    page.AuxBufferSize = unit.AuxBufferSize;

    // Ports.
    if (unit.SupportsSip()) {
        // The other two ports are derived from entry 0's port: 5000 gives 5002 for aux data and
        // 5004 for relays. A port of 0, also what a missing field reads as, hides the line.
        const int p = reply.Entries[0].LocalPort;
        page.lbPorts = "(IP Port: " + QByteArray::number(p) + ", Aux Data Port: " + QByteArray::number(p + 2)
            + ", Relay Port: " + QByteArray::number(p + 4) + ")";
        page.PortsVisible = p > 0;
    } else {
        const int q = ip ? ip->IPPort : 0;
        page.lbPorts = "( Aux Data Port : " + QByteArray::number(q + 2) + ", Relay Port : " + QByteArray::number(q + 4)
            + ")";
        page.PortsVisible = true;
    }
}

} // namespace

void TDLite::AddStatisticsReplies(TUnit_Reply_Table& table)
{
    table.Add(8, "IPStatistics", [](TAbstractQelUnit& u, quint8, quint16, TDatagramStream& s) {
        // The cast is unchecked, so this table may serve only units that really are TDLite
        // objects.
        static_cast<TDLite&>(u).HandleIPStatistics(s);
    });
}

// Takes one reply through decoding, last-known counters, rate samples and page texts. The order
// matters: the rates need the previous reply's counters before they are overwritten, and the page
// needs the new rates.
void TDLite::HandleIPStatistics(TDatagramStream& stream)
{
    const S::TReplyLayout layout = S::LayoutFor(FeatureBit(1), FeatureBit(8));
    QByteArray note;
    const S::TIP_Statistics_Reply reply = S::DecodeReply(
        QByteArrayView(stream.Current(), stream.Remaining()), layout, HasStatisticsFields16(), &note);
    // A unit that keeps sending the same wrong size is reported once, not with every reply. A
    // reply of the right size empties the stored note, so a later relapse is reported again.
    if (note != m_statisticsNote && !note.isEmpty())
        Console().AddWarning(IPAddress() + ": " + note);
    m_statisticsNote = note;

    const TDLite_IP_Configuration* ip = IPConfiguration();
    const int routeDirection = ip ? ip->RouteDirection : 0;
    S::TStreamCounts counts[S::StreamRoleCount];
    for (int role = 0; role < S::StreamRoleCount; ++role)
        counts[role] = S::RoleCounts(reply, S::TStreamRole(role), routeDirection);

    // Last-known counters; a direction with no active stream keeps them and
    // forgets its rates.
    const bool extended = FeatureBit(8);
    if (const S::TStream_Entry* rx = reply.Stream(S::srAudioReceive)) {
        SetIPStatistic(ipsAudioRxPackets, rx->Packets);
        SetIPStatistic(ipsAudioRxBytes, rx->Bytes);
        SetIPStatistic(ipsLossOfConnection, rx->LossOfConnection);
        SetIPStatistic(ipsSequenceErrors, rx->SequenceErrors);
        if (extended) {
            SetIPStatistic(ipsMisconfigured, rx->Misconfigured);
            SetIPStatistic(ipsResequencing, rx->Word16);
            SetIPStatistic(ipsSpare, rx->FloodedBuffer);
        } else {
            SetIPStatistic(ipsMisconfigured, rx->Word16);
        }
    } else {
        ClearRateHistory(0);
    }
    if (const S::TStreamCounts& tx = counts[S::srAudioTransmit]; tx.Active()) {
        SetIPStatistic(ipsAudioTxPackets, tx.Packets);
        SetIPStatistic(ipsAudioTxBytes, tx.Bytes);
    } else {
        ClearRateHistory(1);
    }
    // Aux data and relay of one direction share their last-known counters and their rate history,
    // so they are added before being stored.
    const S::TStreamCounts auxRx = Summed(counts[S::srAuxReceive], counts[S::srRelayReceive]);
    const S::TStreamCounts auxTx = Summed(counts[S::srAuxTransmit], counts[S::srRelayTransmit]);
    if (auxRx.Active()) {
        SetIPStatistic(ipsAuxRxPackets, auxRx.Packets);
        SetIPStatistic(ipsAuxRxBytes, auxRx.Bytes);
    } else {
        ClearRateHistory(2);
    }
    if (auxTx.Active()) {
        SetIPStatistic(ipsAuxTxPackets, auxTx.Packets);
        SetIPStatistic(ipsAuxTxBytes, auxTx.Bytes);
    } else {
        ClearRateHistory(3);
    }

    // Rate samples from the difference to the previous reply.
    const double now = double(platform::GetTickCount64());
    // The first reply has nothing to be compared with and only leaves its counters behind for the
    // next.
    const bool hasPrevious = PreviousSampleTime > 0;
    const double elapsed = hasPrevious ? (now - PreviousSampleTime) / 1000.0 : 0.0;
    // After a gap of a second or more the old samples are dropped, so that they are not averaged
    // with the new one. Ticks of 10000 and 11500 give 1.5 seconds and clear all kinds; 10000 and
    // 10250 give 0.25 and keep them. The sample for the gap itself is still pushed below.
    if (hasPrevious && elapsed >= 1.0)
        for (int kind = 0; kind < RateKinds; ++kind)
            ClearRateHistory(kind);
    // Two replies within the same tick give an elapsed time of 0 and therefore no sample.
    if (hasPrevious && elapsed > 0) {
        const bool lightOverhead = HasStatisticsFields15();
        double samples[S::StreamRoleCount];
        for (int role = 0; role < S::StreamRoleCount; ++role) {
            samples[role] = NoRate;
            // PreviousCounters holds pairs, bytes then packets, so role 3 uses slots 6 and 7. A
            // negative byte count means there is no earlier value to subtract from.
            const qint64 previousBytes = PreviousCounters[size_t(2 * role)];
            const qint64 previousPackets = PreviousCounters[size_t(2 * role + 1)];
            const S::TStreamCounts& c = counts[role];
            // A counter that went down (the unit restarted) gives no sample.
            if (!c.Active() || previousBytes < 0 || c.Bytes < previousBytes)
                continue;
            const bool audio = role == S::srAudioReceive || role == S::srAudioTransmit;
            // Bytes added per packet when the rate is worked out: for 100 audio packets 5400
            // without the light overhead, but only 100 with it.
            const int overhead = lightOverhead ? 1 : audio ? 54 : 42;
            samples[role] = S::RateSample(c.Bytes - previousBytes, c.Packets - previousPackets, overhead, elapsed);
        }
        // Adding NaN would turn the whole sum into NaN, so a missing half counts as 0. A pair with
        // both halves missing pushes nothing, which keeps false zero rates out of the average.
        const auto push = [&](int kind, double a, double b) {
            if (std::isnan(a) && std::isnan(b))
                return;
            PushRate(kind, (std::isnan(a) ? 0.0 : a) + (std::isnan(b) ? 0.0 : b));
        };
        push(0, samples[S::srAudioReceive], NoRate);
        push(1, samples[S::srAudioTransmit], NoRate);
        push(2, samples[S::srAuxReceive], samples[S::srRelayReceive]);
        push(3, samples[S::srAuxTransmit], samples[S::srRelayTransmit]);
    }
    // Inactive roles are stored as well, so a stream that comes back is not measured against
    // counts from before its pause. This has to follow the sampling above, which still reads the
    // old values.
    for (int role = 0; role < S::StreamRoleCount; ++role) {
        PreviousCounters[size_t(2 * role)] = counts[role].Bytes;
        PreviousCounters[size_t(2 * role + 1)] = counts[role].Packets;
    }
    PreviousSampleTime = now;

    // Each reply gets a page of its own, filled completely before it replaces the stored one. The
    // signal comes last, so its receivers find the finished page.
    auto page = std::make_shared<TIPStatisticsPage>();
    page->Reply = reply;
    FillPage(*this, *page, counts);
    m_ipStatisticsPage = std::move(page);
    emit IPStatisticsReceived();
}

