// The per-stream statistics without a window: the record's fields from a
// record as the card sends it, the statistics list's texts by direction and
// feature, the buffer meter figures, the update intervals and countdown,
// and the Stream Monitor's per-second values and graph ranges.
#include "Kova_Test_Support.h"

#include "kova/Kova_Messages.h"
#include "kova/Kova_Stream_Fields.h"
#include "kova/Kova_Stream_Statistics.h"
#include "kova/Kova_Wire.h"
#include "util/uIPUtils.h"

#include <QString>
#include <climits>
#include <gtest/gtest.h>

using namespace KovaStreamStats;

namespace {

// Takes stream figures from card bytes to screen text without opening a window: a record built
// from named fields is decoded into a TStream_Statistics, which together with a route (direction,
// latency, name) yields cell texts and meter figures. The monitor tests feed plain numbers to the
// label, scale and countdown functions. The tests share no state, so their order does not matter.
// Expected texts are compared exactly, so commas, units and rounding are part of what the
// functions must keep.
QByteArray Record(std::initializer_list<std::pair<const char*, quint32>> values)
{
    return StreamStatisticsRecord(values);
}

// Builds the route through the KovaStream setters, so the tests do not depend on how it packs its
// fields. Direction is 0 for transmit, 1 for receive and 2 for both ways.
TKova_IP_Route Route(uint32_t direction, uint32_t latency = 0, const QByteArray& name = "Studio 1")
{
    TKova_IP_Route r;
    KovaStream::SetDirection(r, direction);
    KovaStream::SetRxLatency(r, latency);
    KovaStream::SetName(r, name);
    return r;
}

} // namespace

TEST(KovaStreamStatistics, FieldsOfARecordAsTheCardSendsIt)
{
    // The latency and the source address are written as the card sends
    // them: 0x0032 is 50 ms, 10.83.0.5 first octet first.
    const TStream_Statistics s = DecodeStreamStatistics(Record({{"ReceivedPackets", 4000000000u},
        {"TransmittedPackets", 500000000u}, {"BufferLevel", 300}, {"BufferMidPoint", 250}, {"LatencyRaw", 0x0032},
        {"SourceAddress", 0x0A530005}, {"SourcePort", 5004}, {"ReceiveRate", 125000}}));
    // 4,000,000,000 is above INT_MAX, so a signed 32-bit step on the way would show up here as a
    // negative or wrong count.
    EXPECT_EQ(s.ReceivedPackets, 4000000000u);
    EXPECT_EQ(s.TransmittedPackets, 500000000u);
    EXPECT_EQ(s.BufferLevel, 300);
    EXPECT_EQ(s.BufferMidPoint, 250);
    EXPECT_EQ(s.AutoLatency, 50);
    // The address is checked through column 17's text, because that is where the octet order
    // shows: 0x0A, 0x53, 0x00, 0x05 must read 10, 83, 0, 5.
    EXPECT_EQ(StatisticsCellText(17, Route(1), s, {}), "10.83.0.5");
    EXPECT_EQ(s.SourcePort, 5004);
    EXPECT_EQ(s.ReceiveByteRate, 125000u);
}

TEST(KovaStreamStatistics, ShortOrMissingRecordsReadAsZeros)
{
    const QByteArray full = Record({{"ReceivedPackets", 7}, {"SourcePort", 9}});
    // Three zero records in front put stream 3 at the very end of the block, so cutting one byte
    // shortens stream 3 alone and stream 4 starts exactly past the end.
    QByteArray block = QByteArray(3 * StreamStatisticsSize, '\0') + full;
    // Proves that the offset is found; without this, a function returning zeros for everything
    // would pass the cases below.
    EXPECT_EQ(StreamStatisticsOf(block, 3).ReceivedPackets, 7u);
    // Every case must give a default record. The last block holds 40 records of non-zero bytes, so
    // stream 32 has data there and still reads as zeros: the stream number is limited as well as
    // the block length.
    struct TCase {
        QByteArray Block;
        int Stream;
    } cases[] = {
        {full.left(StreamStatisticsSize - 1), 0}, // short record
        {block.left(block.size() - 1), 3},        // block ends inside the record
        {block, 4},                               // beyond the block
        {QByteArray(), 0},                        // no statistics yet
        {block, -1},
        {QByteArray(40 * StreamStatisticsSize, '\x7f'), 32},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(StreamStatisticsOf(c.Block, c.Stream), TStream_Statistics{}) << c.Stream << " " << c.Block.size();
    // A cut record is refused as a whole; the fields that would still fit in 20 bytes are not
    // decoded.
    EXPECT_EQ(DecodeStreamStatistics(full.left(20)), TStream_Statistics{});
}

TEST(KovaStreamStatistics, ColumnTextsByDirectionAndFeature)
{
    // ReceivedBytes is the largest 32-bit value, so adding 1,234 gives 4,294,968,529 only if the
    // sum is made in 64 bits.
    const TStream_Statistics s = DecodeStreamStatistics(Record({{"ReceivedPackets", 4000000000u},
        {"ReceivedBytes", 4294967295u}, {"TransmittedPackets", 500000000u}, {"TransmittedBytes", 1234},
        {"DroppedPackets", 1500}, {"Resequenced", 12}, {"LOC", 3}, {"Duplicates", 1000000}, {"Port", 5004},
        {"TxPacketSize", 1400}, {"RxPacketSize", 1200}, {"PhysicalPort", 1}}));
    TStats_Features with45;
    with45.Feature45 = true;
    // Counts are grouped with commas while ports and packet sizes are not: 1500 dropped reads
    // "1,500" but port 5004 stays "5004". In column 5, 12 of 4,000,000,000 packets is 0.0000003%,
    // which rounds to 0.0000%.
    struct TCase {
        uint32_t Direction;
        TStats_Features Features;
        int Column;
        const char* Text;
    } cases[] = {
        {2, {}, 2, "4,500,000,000"},   // bi-directional: both ways, past 32 bits
        {2, {}, 3, "4,294,968,529"},
        {1, {}, 2, "4,000,000,000"},   // receive
        {0, {}, 2, "4,000,000,000"},   // transmit without feature 45: the received field
        {0, with45, 2, "500,000,000"}, // with it: the transmitted field
        {0, with45, 3, "1,234"},
        {1, {}, 0, "Studio 1"},
        {1, {}, 1, "5004"},
        {1, {}, 4, "1,500"},
        {1, {}, 12, "1,500"},
        {1, {}, 13, "12"},
        {1, {}, 5, "12 (0.0000%)"},
        {1, {}, 6, "3"},
        {1, {}, 7, "1,000,000"},
        {1, {}, 14, "1400"},
        {1, {}, 15, "1200"},
        {1, {}, 16, "1"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(StatisticsCellText(c.Column, Route(c.Direction), s, c.Features), c.Text)
            << "direction " << c.Direction << " column " << c.Column;

    const TStream_Statistics few = DecodeStreamStatistics(Record({{"ReceivedPackets", 3}, {"Resequenced", 1}}));
    // The share is resequenced over received packets: 1 / 3 is 33.3333%.
    EXPECT_EQ(StatisticsCellText(5, Route(1), few, {}), "1 (33.3333%)");
    // With nothing received there is no divisor, so the percentage is left out; the space after
    // the count stays.
    EXPECT_EQ(StatisticsCellText(5, Route(1), TStream_Statistics{}, {}), "0 ");
    EXPECT_EQ(GroupedNumber(UINT64_MAX), "18,446,744,073,709,551,615");
    EXPECT_EQ(GroupedNumber(999), "999");
    for (int id : {8, 9, 10, 11})
        EXPECT_FALSE(IsStatisticsTextColumn(id));
}

TEST(KovaStreamStatistics, BufferMeterFigures)
{
    const TStream_Statistics s = DecodeStreamStatistics(
        Record({{"BufferLevel", 180}, {"BufferMidPoint", 100}, {"LatencyRaw", 0x0050}}));
    // A transmit stream shows no meter, even though the record carries a level and a midpoint.
    EXPECT_FALSE(BufferFigures(Route(0, 40), s, true).Shown);
    // The full scale is twice the midpoint, 2 * 100 = 200. The last argument picks the latency:
    // false takes the route's 40, true the record's 0x0050, which is 80.
    EXPECT_EQ(BufferFigures(Route(1, 40), s, false), (TBuffer_Figures{true, 180, 200, 40}));
    EXPECT_EQ(BufferFigures(Route(2, 40), s, true), (TBuffer_Figures{true, 180, 200, 80}));
}

TEST(KovaStreamStatistics, IntervalsAndCountdown)
{
    // "30 seconds" is well formed but not offered, and gives 0.
    const std::pair<const char*, int> items[] = {
        {"10 seconds", 10}, {"5 seconds", 5}, {"3 seconds", 3}, {"1 second", 1}, {"30 seconds", 0}, {"", 0}};
    for (const auto& [text, seconds] : items)
        EXPECT_EQ(GetIPStatsInterval(QString::fromLatin1(text)), seconds) << text;

    // "3 seconds": the label counts 2, 1, then 3 with a request each time.
    TStats_Countdown c{3};
    std::vector<std::pair<int, bool>> seen;
    for (int i = 0; i < 6; ++i) {
        // Tick lowers Value until it would reach 0, then reloads it with the interval passed in
        // and returns true, so the label never shows 0.
        const bool due = c.Tick(3);
        seen.emplace_back(c.Value, due);
    }
    EXPECT_EQ(seen, (std::vector<std::pair<int, bool>>{{2, false}, {1, false}, {3, true}, {2, false}, {1, false},
                        {3, true}}));
    TStats_Countdown one{1};
    EXPECT_TRUE(one.Tick(1));
    EXPECT_TRUE(one.Tick(1));
    TStats_Countdown unset{0}; // never stalls
    // A start of 0 is due at once and takes the new interval, instead of counting below zero.
    EXPECT_TRUE(unset.Tick(10));
    EXPECT_EQ(unset.Value, 10);
}

TEST(KovaStreamMonitor, BufferLabels)
{
    EXPECT_EQ(BufferHighLabel(50), "200% (100ms)");
    // Level over midpoint times latency: 150 / 100 * 50 ms = 75 ms. A zero level or midpoint gives
    // no text, and the midpoint is the divisor.
    EXPECT_EQ(BufferLevelText(150, 100, 50), QByteArray("75 ms"));
    EXPECT_EQ(BufferLevelText(0, 100, 50), std::nullopt);
    EXPECT_EQ(BufferLevelText(150, 0, 50), std::nullopt);
    EXPECT_EQ(MonitorStreamName(Route(1, 0, "Feed"), 7, 3, true), "Feed - Slot 7, Stream 3");
    EXPECT_EQ(MonitorStreamName(Route(1, 0, "Feed"), 8, 0, false), "Slot 8, Stream 0");
}

TEST(KovaStreamMonitor, BitRateScale)
{
    // 125,000 bytes a second is 1,000,000 bps; the graph reaches 1,300,000.
    EXPECT_EQ(BitRate(125000), 1000000);
    EXPECT_EQ(BitRateMaximum(BitRate(125000)), 1300000);
    EXPECT_EQ(FormatBitRate(BitRateMaximum(1000000)), "1,300.0 kbps");
    // Eight times UINT32_MAX is about 34 billion, so the rate stops at INT_MAX; the 30% headroom
    // below stops there too.
    EXPECT_EQ(BitRate(UINT32_MAX), INT_MAX);
    EXPECT_EQ(BitRateMaximum(double(INT_MAX)), INT_MAX);
    EXPECT_EQ(BitRateMaximum(0), 0);
}

TEST(KovaStreamMonitor, DroppedPacketsPerSecond)
{
    TDropped_Packets d(1000); // opened with 1000 dropped so far
    EXPECT_EQ(d.Step(1000), 0u);
    EXPECT_EQ(d.Step(1003), 3u);
    // A total below the last one gives 0 rather than a wrapped unsigned difference, and becomes
    // the new base: 9 - 5 = 4 next.
    EXPECT_EQ(d.Step(5), 0u); // the counters were cleared
    EXPECT_EQ(d.Step(9), 4u);
    // A quarter of headroom would make 3 only 3.75, yet the range is 8, so small peaks get a
    // taller scale; 20 gives 20 * 1.25 = 25.
    EXPECT_EQ(DroppedPacketsMaximum(3), 8);
    EXPECT_EQ(DroppedPacketsMaximum(10), 12); // 12.5 rounds to even
    EXPECT_EQ(DroppedPacketsMaximum(20), 25);
}

TEST(KovaStreamMonitor, GroupsHeightAndTimeScales)
{
    // The height grows by 141 for each visible group on top of a fixed 81 + 32. The buffer group
    // is always counted, so all three optional groups make 4 * 141 + 113 = 677. Being master or
    // having clock source 2 removes the clock group.
    struct TCase {
        bool Master;
        int ClockSource;
        bool F8, F81;
        TMonitor_Groups Groups;
        int Height;
    } cases[] = {
        {false, 0, true, true, {true, true, true}, 81 + 4 * 141 + 32},
        {true, 0, true, true, {false, true, true}, 81 + 3 * 141 + 32},
        {false, 2, true, true, {false, true, true}, 81 + 3 * 141 + 32},
        {false, 0, false, false, {true, false, false}, 81 + 2 * 141 + 32},
    };
    for (const TCase& c : cases) {
        const TMonitor_Groups g = MonitorGroups(c.Master, c.ClockSource, c.F8, c.F81);
        EXPECT_EQ(g.NetworkClock, c.Groups.NetworkClock);
        EXPECT_EQ(g.DroppedPackets, c.Groups.DroppedPackets);
        EXPECT_EQ(g.Bitrates, c.Groups.Bitrates);
        EXPECT_EQ(MonitorClientHeight(g), c.Height);
    }
    // Values are milliseconds between samples; a text outside the list, such as "1 hour", gives 0.
    const std::pair<const char*, int> scales[] = {
        {"5 minutes", 100}, {"60 minutes", 1200}, {"6 hours", 12000}, {"12 hours", 24000}, {"1 hour", 0}};
    for (const auto& [text, ms] : scales)
        EXPECT_EQ(MonitorSampleInterval(QString::fromLatin1(text)), ms) << text;
}
