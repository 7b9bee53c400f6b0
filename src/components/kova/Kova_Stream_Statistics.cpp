/*
 * Turns the raw statistics block of an IP card into the texts and figures its displays need.
 * StreamStatisticsOf cuts one stream's record out of the block, and DecodeStreamStatistics reads
 * its fields by name into a plain struct. The count, cell text and buffer functions then combine
 * that struct with the stream's route, whose direction decides which counters matter, and with the
 * card's feature flags. The remaining functions compute labels, sizes, intervals and graph ranges
 * from plain values. Only the countdown and the dropped-packet counter keep state between calls,
 * so each needs its own instance per sequence of ticks.
 */
#include "kova/Kova_Stream_Statistics.h"

#include "base/Abstract_Qel_Unit.h"
#include "kova/Kova_Messages.h"
#include "kova/Kova_Stream_Fields.h"
#include "kova/Kova_Wire.h"

#include <QString>
#include <algorithm>
#include <climits>
#include <cmath>

namespace KovaStreamStats {

namespace {

// A field of the converted record by its name in the statistics table.
uint32_t Value(const QByteArray& record, const char* name)
{
    // A name that is not in the field table reads as 0 without any error, so the strings passed in
    // must match the table exactly.
    const TWire_Field* f = FindField(Kova_Message_Fields::StreamStatistics, name);
    return f ? StreamStatisticsValue(record, f->Offset, f->Size()) : 0;
}

// Rounds halves to the even neighbour, as the figures always have.
long long RoundEven(double v) { return std::isfinite(v) ? static_cast<long long>(std::nearbyint(v)) : 0; }

// Receive streams count what came in, bi-directional ones both ways (in 64
// bits), transmit streams what went out when the card counts that.
quint64 Counted(const TKova_IP_Route& route, const TStats_Features& f, uint32_t received, uint32_t transmitted)
{
    // Widening one operand first keeps the sum from wrapping: 4,000,000,000 + 500,000,000 gives
    // 4,500,000,000, where 32 bits would leave 205,032,704.
    switch (KovaStream::Direction(route)) {
    case KovaStream::BiDirectional: return quint64(received) + transmitted;
    case KovaStream::Transmit: return f.Feature45 ? transmitted : received;
    default: return received;
    }
}

// The value of a drop-down list item by its text, 0 for any other text.
struct TItem_Value {
    const char* Text;
    int Value;
};
template <size_t N> int ValueOfItem(const TItem_Value (&items)[N], const QString& text)
{
    // The match is exact and case-sensitive, so a changed list caption must be changed here too or
    // its value becomes 0.
    for (const TItem_Value& item : items)
        if (text == QLatin1String(item.Text))
            return item.Value;
    return 0;
}

} // namespace

TStream_Statistics DecodeStreamStatistics(const QByteArray& record)
{
    TStream_Statistics s;
    if (record.size() < StreamStatisticsSize)
        return s;
    s.ReceivedPackets = Value(record, "ReceivedPackets");
    s.ReceivedBytes = Value(record, "ReceivedBytes");
    s.DroppedPackets = Value(record, "DroppedPackets");
    s.Resequenced = Value(record, "Resequenced");
    s.LossOfConnection = Value(record, "LOC");
    s.BufferLevel = uint16_t(Value(record, "BufferLevel"));
    s.BufferMidPoint = uint16_t(Value(record, "BufferMidPoint"));
    s.Duplicates = Value(record, "Duplicates");
    s.Port = uint16_t(Value(record, "Port"));
    // Kept as received: high byte first.
    const uint32_t latency = Value(record, "LatencyRaw");
    // Swaps the two bytes: a latency of 20 ms arrives as 00 14, reads as 0x1400, and becomes
    // 0x0014 = 20.
    s.AutoLatency = uint16_t(((latency & 0xFF) << 8) | (latency >> 8));
    s.TransmittedBytes = Value(record, "TransmittedBytes");
    s.TransmittedPackets = Value(record, "TransmittedPackets");
    s.ReceiveByteRate = Value(record, "ReceiveRate");
    s.TransmitByteRate = Value(record, "TransmitRate");
    s.TxPacketSize = uint16_t(Value(record, "TxPacketSize"));
    s.RxPacketSize = uint16_t(Value(record, "RxPacketSize"));
    s.PhysicalPort = uint16_t(Value(record, "PhysicalPort"));
    s.SourceAddress = Value(record, "SourceAddress");
    s.SourcePort = uint16_t(Value(record, "SourcePort"));
    return s;
}

TStream_Statistics StreamStatisticsOf(const QByteArray& block, int stream)
{
    // The block only has to reach the end of the requested record: stream 2 occupies bytes 224 to
    // 335, so 336 bytes are enough for it.
    if (stream < 0 || stream > 31 || block.size() < qsizetype(stream + 1) * StreamStatisticsSize)
        return {};
    return DecodeStreamStatistics(block.mid(qsizetype(stream) * StreamStatisticsSize, StreamStatisticsSize));
}

QByteArray GroupedNumber(quint64 value)
{
    const QByteArray digits = QByteArray::number(value);
    QByteArray out;
    out.reserve(digits.size() + digits.size() / 3);
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A comma goes in when the digits still to come form whole groups of three: for 4500000
        // that is before positions 1 and 4, giving "4,500,000". The test on i prevents a leading
        // comma.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return out;
}

quint64 PacketCount(const TKova_IP_Route& route, const TStream_Statistics& s, const TStats_Features& f)
{
    return Counted(route, f, s.ReceivedPackets, s.TransmittedPackets);
}

quint64 ByteCount(const TKova_IP_Route& route, const TStream_Statistics& s, const TStats_Features& f)
{
    return Counted(route, f, s.ReceivedBytes, s.TransmittedBytes);
}

// Must stay in step with the cases of StatisticsCellText, which returns an empty text for an id it
// doesn't handle.
bool IsStatisticsTextColumn(int id) { return (id >= 0 && id <= 7) || (id >= 12 && id <= 18); }

QByteArray StatisticsCellText(int id, const TKova_IP_Route& route, const TStream_Statistics& s,
    const TStats_Features& f)
{
    switch (id) {
    case 0: return KovaStream::Name(route);
    case 1: return QByteArray::number(s.Port);
    case 2: return GroupedNumber(PacketCount(route, s, f));
    case 3: return GroupedNumber(ByteCount(route, s, f));
    case 4: return GroupedNumber(s.DroppedPackets);
    case 5: {
        QByteArray text = GroupedNumber(s.Resequenced) + ' ';
        // Guards the division. 5 resequenced out of 2000 received gives "5 (0.2500%)".
        if (s.ReceivedPackets != 0)
            text += "(" + QByteArray::number(double(s.Resequenced) / s.ReceivedPackets * 100.0, 'f', 4) + "%)";
        return text;
    }
    case 6: return GroupedNumber(s.LossOfConnection);
    case 7: return GroupedNumber(s.Duplicates);
    case 12: return GroupedNumber(s.DroppedPackets);
    case 13: return GroupedNumber(s.Resequenced);
    case 14: return QByteArray::number(s.TxPacketSize);
    case 15: return QByteArray::number(s.RxPacketSize);
    case 16: return QByteArray::number(s.PhysicalPort);
    case 17: return TAbstractQelUnit::IPAddressToText(s.SourceAddress);
    case 18: return QByteArray::number(s.SourcePort);
    default: return {};
    }
}

int ReceiveLatency(const TKova_IP_Route& route, const TStream_Statistics& s, bool feature39)
{
    // The cap keeps a large stored latency from turning negative when it is narrowed to int.
    return feature39 ? int(s.AutoLatency) : int(std::min<uint32_t>(KovaStream::RxLatency(route), INT_MAX));
}

TBuffer_Figures BufferFigures(const TKova_IP_Route& route, const TStream_Statistics& s, bool feature39)
{
    const uint32_t d = KovaStream::Direction(route);
    TBuffer_Figures b;
    b.Shown = d == KovaStream::Receive || d == KovaStream::BiDirectional;
    b.Level = s.BufferLevel;
    b.Threshold = 2 * int(s.BufferMidPoint);
    b.Latency = ReceiveLatency(route, s, feature39);
    return b;
}

int GetIPStatsInterval(const QString& text)
{
    static const TItem_Value items[] = {{"10 seconds", 10}, {"5 seconds", 5}, {"3 seconds", 3}, {"1 second", 1}};
    return ValueOfItem(items, text);
}

bool TStats_Countdown::Tick(int interval)
{
    // A countdown that never started (0) is due at once rather than never.
    const bool due = Value <= 1;
    // With an interval of 5 the value runs 5, 4, 3, 2, 1 and every fifth call is due. An interval
    // of 0 or 1 makes each call due.
    --Value;
    if (due)
        Value = interval;
    return due;
}

QByteArray MonitorStreamName(const TKova_IP_Route& route, int slot, int stream, bool feature80)
{
    QByteArray text;
    if (feature80)
        text = KovaStream::Name(route) + " - ";
    return text + "Slot " + QByteArray::number(slot) + ", Stream " + QByteArray::number(stream);
}

QByteArray BufferHighLabel(int latency) { return "200% (" + QByteArray::number(2LL * latency) + "ms)"; }

std::optional<QByteArray> BufferLevelText(int level, int midPoint, int latency)
{
    // A zero mid point would divide by zero; a zero level gives no text rather than "0 ms".
    if (level == 0 || midPoint == 0)
        return std::nullopt;
    // Dividing as double keeps the fraction: level 30, mid point 20 and latency 50 give "75 ms".
    return QByteArray::number(RoundEven(double(level) / midPoint * latency)) + " ms";
}

TMonitor_Groups MonitorGroups(bool networkMaster, int clockSource, bool feature8, bool feature81)
{
    TMonitor_Groups g;
    // The clock graph needs both conditions: the unit is not network master and its clock source
    // is 0.
    g.NetworkClock = !networkMaster && clockSource == 0;
    g.DroppedPackets = feature8;
    g.Bitrates = feature81;
    return g;
}

int MonitorClientHeight(const TMonitor_Groups& g)
{
    // One group is counted unconditionally, the other three by flag: all set gives 81 + 4 x 141 +
    // 32 = 677, none gives 254.
    const int groups = 1 + int(g.NetworkClock) + int(g.DroppedPackets) + int(g.Bitrates);
    return MonitorTopHeight + groups * MonitorGroupHeight + MonitorBottomHeight;
}

uint32_t TDropped_Packets::Step(uint32_t counter)
{
    // Without this the unsigned subtraction would wrap to a huge rise. Starting at 100, the
    // counters 130, 5, 12 give 30, 0, 7.
    if (counter < m_last)
        m_last = counter;
    const uint32_t delta = counter - m_last;
    m_last = counter;
    return delta;
}

int DroppedPacketsMaximum(double highest)
{
    // Halves go to the even neighbour, so 10 gives 12.5 and then 12; 5 gives 6, raised to 8.
    // Clamping happens before the narrowing to int.
    return int(std::clamp<long long>(RoundEven(highest * 1.25), 8, INT_MAX));
}

int BitRateMaximum(double highest) { return int(std::clamp<long long>(RoundEven(highest * 1.3), 0, INT_MAX)); }

// Multiplied in 64 bits before the cap: 300,000,000 bytes per second would be 2,400,000,000 bits
// and is returned as INT_MAX.
int BitRate(uint32_t bytesPerSecond) { return int(std::min<quint64>(quint64(bytesPerSecond) * 8, INT_MAX)); }

int MonitorSampleInterval(const QString& text)
{
    // The intervals divide the time span into a fixed number of samples: 3000 for 5 and 60
    // minutes, 1800 for 6 and 12 hours.
    static const TItem_Value items[] = {{"5 minutes", 100}, {"60 minutes", 1200}, {"6 hours", 12000}, {"12 hours", 24000}};
    return ValueOfItem(items, text);
}

} // namespace KovaStreamStats
