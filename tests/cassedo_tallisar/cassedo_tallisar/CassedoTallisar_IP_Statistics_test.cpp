// The codec unit's IP statistics: bit rates and their four-sample averages
// on the manual clock, the running values of the base, the connect pages'
// packet counts, the Performance Monitoring figures, the statistics timer
// and the reset.
#include "cassedo_tallisar/CassedoTallisar.h"
#include "cassedo_tallisar/CassedoTallisar_IP_Statistics.h"

#include "Test_Environment.h"
#include "Unit_Test_Support.h"
#include "platform/Tick_Source.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using TCodec = TCapturing<TCassedoTallisar>;
using TBlock = std::array<quint8, TCassedoTallisar::IPStatisticsBlockBytes>;

// A statistics block in host order: every selector absent until a stream is
// placed.
class TStats {
public:
    TStats() { m_block.fill(0), std::memset(m_block.data(), 255, 8); }
    // Stream of header byte Selector in block N (0-9).
    TStats& Stream(int selector, int n)
    {
        m_block[size_t(selector)] = quint8(n);
        return *this;
    }
    TStats& Put(int n, int offset, quint32 value)
    {
        std::memcpy(m_block.data() + 8 + 88 * n + offset, &value, 4);
        return *this;
    }
    TStats& Put16(int n, int offset, quint16 value)
    {
        std::memcpy(m_block.data() + 8 + 88 * n + offset, &value, 2);
        return *this;
    }
    // Packets and bytes at the usual offsets.
    TStats& Counts(int n, quint32 packets, quint32 bytes) { return Put(n, 4, packets).Put(n, 8, bytes); }
    const TBlock& Block() const { return m_block; }

private:
    TBlock m_block;
};

class TStatisticsView : public ICassedoTallisar_View {
public:
    void ShowIPStatistics(TCassedoTallisar_Stream_Statistics_View a, TCassedoTallisar_Stream_Statistics_View x) override
    {
        Audio = a;
        Aux = x;
        ++Shown;
    }
    void ShowIPMeters(bool visible) override { Meters.push_back(visible); }
    TCassedoTallisar_Stream_Statistics_View Audio;
    TCassedoTallisar_Stream_Statistics_View Aux;
    int Shown = 0;
    std::vector<bool> Meters;
};

// The Connection Wizard's IP connect page: its counters and buffer bar.
class TBufferWizard : public ICassedoTallisar_Wizard_View {
public:
    void ShowIPBufferLevel(int received, int transmitted, int halfSize, int level) override
    {
        Values = { received, transmitted, halfSize, level };
    }
    std::array<int, 4> Values { -1, -1, -1, -1 };
};

class CodecIPStatistics : public ::testing::Test {
protected:
    void SetUp() override { unit.Open("10.1.1.1"); }
    // Announces SIP support (feature word 1 bit 5) and extended IP (bit 0).
    void Announce(bool sip, bool extended)
    {
        unit.StoreFeatures("430", (sip ? 1u << 5 : 0u) | (extended ? 1u : 0u), 0, 0, 0);
    }
    void SipCallBothWays()
    {
        TCassedoTallisar_MCU_Configuration mcu;
        mcu.PrimaryMode = 4;
        unit.StoreReceivedMcuConfiguration(mcu);
        TCassedoTallisar_IP_Card_Configuration ip;
        ip.RouteDirection = 2;
        unit.StoreReceivedIPCardConfiguration(ip);
    }
    ScopedUnitSinks sinks;
    platform::ScopedManualClock clock { 50000 };
    TStatisticsView view; // outlives the unit that may show on it
    TCodec unit { nullptr, utCassedo };
};

TEST_F(CodecIPStatistics, StartsWithNoSampleAndNoPreviousReply)
{
    EXPECT_EQ(unit.IPStatistics().PreviousSampleTime, -1);
    for (qint64 c : unit.IPStatistics().PreviousCounters)
        EXPECT_EQ(c, -1);
    for (int h = 0; h < TCassedoTallisar_IP_Statistics::RateHistories; ++h)
        EXPECT_TRUE(std::isnan(unit.IPStatistics().AverageRate(h))) << h;
}

TEST_F(CodecIPStatistics, RateOfTwoRepliesFollowsBytesPacketsAndTime)
{
    struct Case {
        const char* Name;
        bool Sip;
        int Selector;         // the stream that moves
        int History;          // its rate history
        int Ms;               // between the replies
        quint32 Bytes2, Packets2; // second reply (first: 100,000 bytes, 1,000 packets)
        double Rate;          // NaN: no sample
    };
    const double none = std::nan("");
    const Case cases[] = {
        { "audio receive", false, 0, 0, 500, 164000, 1100, 1084.375 },
        { "audio transmit", false, 1, 1, 500, 164000, 1100, 1084.375 },
        { "aux receive, 42-byte overhead", false, 2, 2, 500, 164000, 1100, (500 + 42.0 / 128 * 100) / 0.5 },
        { "SIP unit, 1-byte overhead", true, 0, 0, 500, 164000, 1100, (500 + 1.0 / 128 * 100) / 0.5 },
        { "receive counter went back", false, 0, 0, 500, 99999, 1100, none },
        { "packets went back (wrapped)", false, 0, 0, 500, 164000, 999, none },
        { "no time passed", false, 0, 0, 0, 164000, 1100, none },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TCodec u { nullptr, utCassedo };
        u.StoreFeatures("430", c.Sip ? 1u << 5 : 0u, 0, 0, 0);
        // A SIP unit's transmit streams count at offsets 72 and 68.
        const bool sipTx = c.Sip && c.Selector % 2 == 1;
        auto reply = [&](quint32 packets, quint32 bytes) {
            TStats s;
            s.Stream(c.Selector, 3);
            if (sipTx)
                s.Put(3, 72, packets).Put(3, 68, bytes);
            else
                s.Counts(3, packets, bytes);
            u.IPStatistics().ProcessIPStatistics(s.Block());
        };
        reply(1000, 100000);
        EXPECT_TRUE(std::isnan(u.IPStatistics().AverageRate(c.History))); // one reply: no rate yet
        clock.Advance(quint64(c.Ms));
        reply(c.Packets2, c.Bytes2);
        if (std::isnan(c.Rate))
            EXPECT_TRUE(std::isnan(u.IPStatistics().AverageRate(c.History))) << u.IPStatistics().AverageRate(c.History);
        else
            EXPECT_DOUBLE_EQ(u.IPStatistics().AverageRate(c.History), c.Rate);
    }
}

TEST_F(CodecIPStatistics, AverageFormsOverFourSamplesAndClearsOnAGap)
{
    quint32 bytes = 0;
    // Replies as the 1,000 ms timer brings them (a little late or early),
    // each 12,800 bytes more than the one before (no packets): samples of
    // 12,800 / 128 / 1.0 = 100 kbit/s, then twice that, ...
    auto replyAfter = [&](int ms, quint32 step) {
        clock.Advance(quint64(ms));
        bytes += step;
        unit.IPStatistics().ProcessIPStatistics(TStats().Stream(0, 0).Counts(0, 0, bytes).Block());
    };
    replyAfter(0, 0);
    replyAfter(1000, 12800); // 100
    replyAfter(1000, 25600); // 200
    replyAfter(1000, 38400); // 300
    replyAfter(1000, 51200); // 400
    EXPECT_DOUBLE_EQ(unit.IPStatistics().AverageRate(0), (100.0 + 200.0 + 300.0 + 400.0) / 4);
    replyAfter(1000, 64000); // 500 pushes 100 out
    EXPECT_DOUBLE_EQ(unit.IPStatistics().AverageRate(0), (200.0 + 300.0 + 400.0 + 500.0) / 4);
    // Deliberately wider than one timer period: replies measured 996 to
    // 1,050 ms apart must still add to the average, or it never forms.
    replyAfter(1050, 67200); // 67,200 / 128 / 1.05 = 500
    EXPECT_DOUBLE_EQ(unit.IPStatistics().AverageRate(0), (300.0 + 400.0 + 500.0 + 500.0) / 4);
    // A reply one and a half periods after the previous one (a reply lost)
    // starts afresh: the average is its own sample.
    replyAfter(1500, 19200); // 19,200 / 128 / 1.5 = 100
    EXPECT_DOUBLE_EQ(unit.IPStatistics().AverageRate(0), 100.0);
}

TEST_F(CodecIPStatistics, RunningValuesOfTheBaseComeFromTheNamedBlocks)
{
    Announce(false, true);
    TStats s;
    s.Stream(0, 2).Counts(2, 10, 1000).Put(2, 12, 3).Put(2, 16, 4).Put(2, 20, 5).Put(2, 60, 6).Put(2, 80, 7).Put(2, 84, 8);
    s.Stream(1, 5).Counts(5, 20, 2000);
    s.Stream(2, 6).Counts(6, 30, 3000).Stream(4, 7).Counts(7, 1, 100); // aux receive: two blocks, summed
    s.Stream(5, 8).Counts(8, 40, 4000); // aux transmit from the second block alone
    unit.SetIPStatistic(TCassedoTallisar::ipsSpare, 77);
    unit.IPStatistics().ProcessIPStatistics(s.Block());
    using U = TCassedoTallisar;
    const std::pair<int, qint64> expected[] = {
        { U::ipsAudioRxPackets, 10 }, { U::ipsAudioRxBytes, 1000 }, { U::ipsSequenceErrors, 3 },
        { U::ipsResequencing, 4 }, { U::ipsLossOfConnection, 5 }, { U::ipsMisconfigured, 6 },
        { U::ipsFecPackets, 7 }, { U::ipsFecRecovered, 8 }, { U::ipsAudioTxPackets, 20 }, { U::ipsAudioTxBytes, 2000 },
        { U::ipsAuxRxPackets, 31 }, { U::ipsAuxRxBytes, 3100 }, { U::ipsAuxTxPackets, 40 }, { U::ipsAuxTxBytes, 4000 },
        { U::ipsSpare, 77 },
    };
    for (const auto& [index, value] : expected)
        EXPECT_EQ(unit.IPStatistic(index), value) << index;

    // Without extended IP the misconfigured packets are at offset 16.
    Announce(false, false);
    unit.IPStatistics().ProcessIPStatistics(s.Block());
    EXPECT_EQ(unit.IPStatistic(U::ipsMisconfigured), 4);

    // The reset forgets the thirteen running values and keeps the FEC two.
    unit.ResetIPStatistics();
    EXPECT_EQ(unit.IPStatistic(U::ipsAudioRxBytes), -1);
    EXPECT_EQ(unit.IPStatistic(U::ipsSpare), -1);
    EXPECT_EQ(unit.IPStatistic(U::ipsFecPackets), 7);
}

TEST_F(CodecIPStatistics, SipCallBothWaysTakesItsTransmitCountersFromTheReceiveBlocks)
{
    Announce(true, false);
    SipCallBothWays();
    unit.IPStatistics().ProcessIPStatistics(
        TStats().Stream(0, 0).Counts(0, 500, 50000).Put(0, 72, 600).Put(0, 68, 60000).Stream(2, 1).Put(1, 72, 7).Put(1, 68, 70).Block());
    EXPECT_EQ(unit.IPStatistic(TCassedoTallisar::ipsAudioTxPackets), 600);
    EXPECT_EQ(unit.IPStatistic(TCassedoTallisar::ipsAudioTxBytes), 60000);
    EXPECT_EQ(unit.IPStatistic(TCassedoTallisar::ipsAuxTxPackets), 7);
    EXPECT_EQ(unit.IPStatistic(TCassedoTallisar::ipsAuxTxBytes), 70);
}

TEST_F(CodecIPStatistics, ConnectPagesCountPacketsSinceTheFirstReply)
{
    TBufferWizard wizard;
    unit.ConnectionWizard = &wizard;
    auto reply = [&](quint32 rx, quint32 tx) {
        unit.IPStatistics().ProcessIPStatistics(
            TStats().Stream(0, 0).Counts(0, rx, 0).Put16(0, 24, 300).Put16(0, 26, 200).Stream(1, 1).Counts(1, tx, 0).Block());
    };
    reply(1000, 50);
    EXPECT_EQ(wizard.Values, (std::array<int, 4> { 0, 0, 200, 300 }));
    reply(1250, 80);
    EXPECT_EQ(wizard.Values, (std::array<int, 4> { 250, 30, 200, 300 }));
    // The unit restarted its counters: the count falls to 0 and starts again.
    reply(10, 90);
    EXPECT_EQ(wizard.Values[0], 0);
    reply(40, 90);
    EXPECT_EQ(wizard.Values[0], 0);
    reply(70, 90);
    EXPECT_EQ(wizard.Values[0], 30);
    // No receive block: no buffer figures.
    unit.IPStatistics().ProcessIPStatistics(TStats().Block());
    EXPECT_EQ(wizard.Values, (std::array<int, 4> { 0, 0, 0, 0 }));
    unit.ConnectionWizard = nullptr;
}

TEST_F(CodecIPStatistics, PerformancePageFiguresOfTheWindowShowingTheUnit)
{
    // No window: nothing is shown.
    unit.IPStatistics().ProcessIPStatistics(TStats().Block());
    unit.AttachView(&view);
    // Header byte 0 = 255: the receive side from the running values with no
    // bit rate. Aux receive sums the blocks of header bytes 2 and 4.
    unit.SetIPStatistic(TCassedoTallisar::ipsAudioRxPackets, 12);
    unit.SetIPStatistic(TCassedoTallisar::ipsAudioRxBytes, 2048);
    TStats s;
    s.Stream(2, 0).Counts(0, 10, 1024).Put16(0, 26, 100).Put16(0, 24, 500).Stream(4, 9).Counts(9, 5, 1024);
    unit.IPStatistics().ProcessIPStatistics(s.Block());
    ASSERT_EQ(view.Shown, 1);
    EXPECT_FALSE(view.Audio.ReceivePresent);
    EXPECT_TRUE(view.Audio.ReceiveKnown);
    EXPECT_EQ(view.Audio.ReceivedPackets, 12);
    EXPECT_DOUBLE_EQ(view.Audio.ReceivedKilobytes, 2.0);
    EXPECT_EQ(view.Audio.ReceiveBitRate, -1);
    EXPECT_EQ(view.Audio.TransmittedPackets, -1);
    EXPECT_DOUBLE_EQ(view.Audio.TransmittedKilobytes, -1);
    EXPECT_TRUE(view.Aux.ReceivePresent);
    EXPECT_EQ(view.Aux.ReceivedPackets, 15);
    EXPECT_DOUBLE_EQ(view.Aux.ReceivedKilobytes, 2.0);
    EXPECT_EQ(view.Aux.ReceiveBitRate, -1); // one reply: no rate yet
    // The buffer level is kept within the buffer's size (2 x 100 bytes).
    EXPECT_EQ(view.Aux.ReceiveBufferSize, 200u);
    EXPECT_EQ(view.Aux.ReceiveBufferLevel, 200);

    // A present receive block: its figures and the averaged rate.
    auto audio = [&](quint32 bytes) {
        return TStats().Stream(0, 4).Counts(4, 0, bytes).Put(4, 12, 9).Put(4, 56, 56).Put16(4, 66, 40).Block();
    };
    unit.IPStatistics().ProcessIPStatistics(audio(0));
    clock.Advance(500);
    unit.IPStatistics().ProcessIPStatistics(audio(6400));
    EXPECT_TRUE(view.Audio.ReceivePresent);
    EXPECT_EQ(view.Audio.SequenceErrors, 9);
    EXPECT_EQ(view.Audio.BlockCounter56, 56);
    EXPECT_EQ(view.Audio.AudioBufferLatency, 40);
    EXPECT_DOUBLE_EQ(view.Audio.ReceiveBitRate, 100.0);
    // A counter going back gives no sample: the rate shows as unknown.
    clock.Advance(500);
    unit.IPStatistics().ProcessIPStatistics(audio(100));
    EXPECT_EQ(view.Audio.ReceiveBitRate, -1);
}

TEST_F(CodecIPStatistics, ARepliedBlockReachesTheRunningValues)
{
    // An old-format reply (568 bytes, big-endian) through the receive path.
    QByteArray payload(568, '\0');
    payload[0] = 0;                                     // audio receive in block 0
    for (int i = 1; i < 8; ++i)
        payload[i] = char(255);
    payload[8 + 7] = 42;                                // packets (offset 4), low byte
    payload[8 + 10] = 0x01, payload[8 + 11] = 0x00;     // bytes (offset 8) = 256
    Deliver(unit, Frame(8, payload));
    EXPECT_EQ(unit.IPStatistic(TCassedoTallisar::ipsAudioRxPackets), 42);
    EXPECT_EQ(unit.IPStatistic(TCassedoTallisar::ipsAudioRxBytes), 256);
}

TEST_F(CodecIPStatistics, TimerAsksOncePerSecondWhileTheDisplayIsOnOrASipCallIsUp)
{
    unit.AttachView(&view);
    auto requestsIn = [&](int ms) {
        unit.Sent.clear();
        for (int t = 0; t < ms; t += 100) {
            clock.Advance(100);
            unit.FastPoll();
        }
        return unit.Count(8);
    };
    EXPECT_EQ(requestsIn(3000), 0);
    unit.IPStatistics().SetIPStatsPolling(true);
    EXPECT_EQ(view.Meters, std::vector<bool> { true });
    EXPECT_EQ(requestsIn(10000), 10);
    unit.IPStatistics().SetIPStatsPolling(false);
    EXPECT_EQ(view.Meters, (std::vector<bool> { true, false }));
    EXPECT_EQ(requestsIn(3000), 0);
    // A SIP call keeps the statistics coming with the display off.
    unit.SipCallState[0] = 1;
    unit.IPStatistics().SetIPStatsPolling(false);
    EXPECT_EQ(view.Meters.size(), 2u);
    EXPECT_EQ(requestsIn(2000), 2);
}

TEST_F(CodecIPStatistics, ResetStatisticsSendsABareType19ThenAsksOnce)
{
    TManualSteps steps;
    unit.SetIPStatistic(TCassedoTallisar::ipsAudioRxBytes, 5);
    unit.SetIPStatistic(TCassedoTallisar::ipsFecPackets, 6);
    EXPECT_EQ(unit.IPStatistics().ResetStatistics(), TCassedoTallisar_Send::Sent);
    ASSERT_EQ(unit.Sent.size(), 2u);
    EXPECT_EQ(unit.Sent[0].Bytes, QByteArray("KOVA\x00\x13\x00\x00", 8));
    EXPECT_EQ(unit.Sent[1].Type(), 8);
    EXPECT_GE(unit.Sent[1].At - unit.Sent[0].At, 100u);
    EXPECT_EQ(unit.IPStatistic(TCassedoTallisar::ipsAudioRxBytes), -1);
    EXPECT_EQ(unit.IPStatistic(TCassedoTallisar::ipsFecPackets), 6);

    // With the timer running the next period asks; no extra request.
    unit.Sent.clear();
    unit.IPStatistics().SetIPStatsPolling(true);
    EXPECT_EQ(unit.IPStatistics().ResetStatistics(), TCassedoTallisar_Send::Sent);
    EXPECT_EQ(unit.Types(), std::vector<quint8> { 19 });

    // A read-only view refuses it.
    unit.Sent.clear();
    unit.SetReadOnlyView(true);
    EXPECT_EQ(unit.IPStatistics().ResetStatistics(), TCassedoTallisar_Send::ReadOnly);
    EXPECT_TRUE(unit.Sent.empty());

    // Without an open client nothing is sent and nothing forgotten.
    TCodec closed { nullptr, utCassedo };
    closed.SetIPStatistic(TCassedoTallisar::ipsAudioRxBytes, 5);
    EXPECT_EQ(closed.IPStatistics().ResetStatistics(), TCassedoTallisar_Send::NoClient);
    EXPECT_TRUE(closed.Sent.empty());
    EXPECT_EQ(closed.IPStatistic(TCassedoTallisar::ipsAudioRxBytes), 5);
}

} // namespace
