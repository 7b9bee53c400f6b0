// The record reads a write overtook (base/Record_Read_Stamps.h), on an hour
// of polling over a simulated link, on the manual clock: the unit's record
// is read once a second, written now and then or faster than the round
// trip, and the link loses answers or the unit stalls. A unit of the test
// family sends and judges through the program's own road (its transport
// stamps the frames as they leave; TakeRecordAnswer judges each answer,
// writes the console line and reads again); the simulated unit answers in
// order with the record as its writes left it.
#include "base/Record_Read_Stamps.h"
#include "util/Console.h"
#include "Unit_Test_Support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <iostream>
#include <random>

namespace {

constexpr int ReadSlot = 9;
constexpr quint64 PollMs = 1000; // a busy view reads the record each second
constexpr quint64 SimulatedMs = 3600 * 1000;
constexpr quint64 QuietEndMs = 5 * 60 * 1000; // no writes in the last minutes
// A point-to-point connect waits 1 s for a record read after it asks.
constexpr quint64 FreshWaitMs = 1000;

// The bounds the rule keeps, whatever the loss and the writes.
// Every write's record is taken within TakenWithinMs of the write (the last
// stale read is forgotten ForgetMs after it left; an answer comes in the
// next AnswerLostMs unless several are lost in a row) ...
constexpr quint64 TakenWithinMs = TRecordReadStamps::ForgetMs + TRecordReadStamps::AnswerLostMs;
// A unit that stalls answers nothing meanwhile: its stall adds to the time.
constexpr quint64 LongestStallMs = 12000;
// ... after at most as many refused answers as reads were open at the
// write: the polls and the re-reads of ForgetMs.
constexpr int RefusedPerWriteBound
    = int(TRecordReadStamps::ForgetMs / PollMs) + 3 * TRecordReadStamps::MaxReadsAgain;
// The reads the unit is sent in AnswerLostMs: the polls and the re-reads.
constexpr int ReadsPerWindowBound = int(TRecordReadStamps::AnswerLostMs / PollMs) + TRecordReadStamps::MaxReadsAgain + 2;

struct TReadsRow {
    const char* Name;
    int LossPercent; // answers the link loses
    quint64 WriteEveryMs; // a write, or a burst of writes, this often
    int BurstWrites; // writes in a burst: 0 writes all the time
    quint64 BurstStepMs; // between the writes of a burst
    int StallPerMille; // reads after which the unit stalls up to 12 s
};

struct TFigures {
    int Writes = 0;
    int Taken = 0;
    int StaleTaken = 0; // answers to reads sent before the last write, taken
    int MaxRefusedPerWrite = 0;
    int MaxLinesPerWrite = 0;
    int Lines = 0;
    int ReadsAgain = 0;
    int MaxReadsPerWindow = 0;
    quint64 MaxTakenAfterMs = 0; // from a write to the take of its record
    quint64 TakenAfterSumMs = 0;
    int TakenAfterCount = 0;
    int NotTakenInTime = 0;
    int FreshWaits = 0;
    int FreshWaitsGivenUp = 0;
};

std::ostream& operator<<(std::ostream& out, const TFigures& f)
{
    return out << f.Writes << " writes, " << f.Taken << " answers taken, " << f.StaleTaken << " stale taken; per write "
               << f.MaxRefusedPerWrite << " refused and " << f.MaxLinesPerWrite << " lines at the most (" << f.Lines
               << " lines); taken " << f.MaxTakenAfterMs << " ms after the write at the most, "
               << (f.TakenAfterCount ? f.TakenAfterSumMs / quint64(f.TakenAfterCount) : 0) << " ms on average; "
               << f.NotTakenInTime << " not taken in time; " << f.ReadsAgain << " reads again, " << f.MaxReadsPerWindow
               << " reads in 5 s at the most; " << f.FreshWaitsGivenUp << " of " << f.FreshWaits
               << " 1 s waits for a fresh record given up";
}

QByteArray RecordFrame(quint8 type) { return Frame(type, QByteArray(1, char(ReadSlot)) + QByteArray(4, '\0')); }

void Leaves(TRecordReadStamps& stamps, quint8 type)
{
    const QByteArray frame = RecordFrame(type);
    stamps.FrameSent(frame.constData(), int(frame.size()));
}

// A unit that falls silent (a stall) and then answers everything it owes:
// its first answer may be the one to the read sent before the write, long
// after ForgetMs by the clock, and is refused; the silence aged nothing.
// Reads unanswered for ForgetMs while the unit answered others are
// forgotten: a write then costs a refused answer only for the younger ones.
TEST(RecordReadRule, ASilentUnitsLateAnswersMeetTheirReadsAndLostOnesAreForgottenWhileItAnswers)
{
    platform::ScopedManualClock clock { 100000 };
    TRecordReadStamps stamps;
    stamps.Track(ReadSlot);
    Leaves(stamps, 3); // read before the write
    clock.Advance(100);
    Leaves(stamps, 5);
    for (int second = 0; second < 30; ++second) { // the unit says nothing
        clock.Advance(1000);
        Leaves(stamps, 3);
    }
    TRecordReadStamps::TVerdict verdict = stamps.Answer(ReadSlot);
    EXPECT_FALSE(verdict.Take) << "the answer to the read sent before the write";
    EXPECT_TRUE(verdict.Tell);
    EXPECT_EQ(verdict.ReadsAgain, 1); // the fresh reads still open bring the rest
    clock.Advance(20);
    EXPECT_TRUE(stamps.Answer(ReadSlot).Take);

    // A read a second, every other answer lost for 80 s: the 40 lost
    // reads are not all still open when the record is written (they were
    // kept until an answer came for each: 40 refused answers).
    TRecordReadStamps answering;
    answering.Track(ReadSlot);
    for (int second = 0; second < 80; ++second) {
        Leaves(answering, 3);
        clock.Advance(50);
        if (second % 2 == 0) {
            ASSERT_TRUE(answering.Answer(ReadSlot).Take);
        }
        clock.Advance(950);
    }
    Leaves(answering, 5);
    int refused = 0;
    for (;;) {
        Leaves(answering, 3);
        clock.Advance(50);
        if (answering.Answer(ReadSlot).Take)
            break;
        ASSERT_LT(++refused, 80);
        clock.Advance(950);
    }
    EXPECT_LE(refused, int(TRecordReadStamps::ForgetMs / 1000) + 1);
}

class TSimulatedLink {
public:
    TSimulatedLink(TTestUnit& unit, const TReadsRow& row, platform::ManualClock& clock)
        : m_unit(unit)
        , m_row(row)
        , m_clock(clock)
    {
        m_unit.RecordReads().Track(ReadSlot);
        QObject::connect(&Console(), &TConsole::lineAdded, &m_context, [this](const QByteArray& text) {
            if (text.contains("answered a read sent before the record was written"))
                ++m_linesSinceWrite;
        });
    }

    TFigures Run()
    {
        const quint64 start = m_clock.Now();
        const quint64 end = start + SimulatedMs;
        const quint64 lastWrite = end - QuietEndMs;
        quint64 nextPoll = start + 500;
        quint64 nextBurst = start + m_row.WriteEveryMs;
        quint64 nextWrite = nextBurst;
        int burstLeft = m_row.BurstWrites;
        quint64 freshWaitAt = 0;
        for (;;) {
            quint64 now = std::min({ nextPoll, nextWrite, end });
            if (!m_toUnit.empty())
                now = std::min(now, m_toUnit.front().At);
            if (!m_toProgram.empty())
                now = std::min(now, m_toProgram.front().At);
            if (freshWaitAt)
                now = std::min(now, freshWaitAt);
            if (m_freshWaitFrom)
                now = std::min(now, m_freshWaitFrom + FreshWaitMs + 1);
            if (now >= end)
                break;
            m_clock.Set(now);
            CheckTakenInTime(now);
            if (m_freshWaitFrom && now > m_freshWaitFrom + FreshWaitMs) {
                ++m_figures.FreshWaitsGivenUp;
                m_freshWaitFrom = 0;
            }
            while (!m_toUnit.empty() && m_toUnit.front().At <= now) {
                UnitTakes(m_toUnit.front());
                m_toUnit.pop_front();
            }
            while (!m_toProgram.empty() && m_toProgram.front().At <= now) {
                Answer(m_toProgram.front().Version);
                m_toProgram.pop_front();
            }
            if (nextPoll <= now) {
                m_unit.RequestSlotConfiguration(ReadSlot);
                nextPoll += PollMs;
            }
            if (freshWaitAt && freshWaitAt <= now) {
                freshWaitAt = 0;
                m_freshWaitFrom = now;
                ++m_figures.FreshWaits;
                m_unit.RequestSlotConfiguration(ReadSlot);
            }
            if (nextWrite <= now && nextWrite < lastWrite) {
                Write(now);
                if (m_row.BurstWrites == 0) {
                    nextWrite += m_row.BurstStepMs;
                } else if (--burstLeft > 0) {
                    nextWrite += m_row.BurstStepMs;
                } else {
                    burstLeft = m_row.BurstWrites;
                    nextBurst += m_row.WriteEveryMs;
                    nextWrite = nextBurst;
                    // A connect asks for a fresh record some time after.
                    freshWaitAt = now + std::uniform_int_distribution<quint64>(0, std::min<quint64>(3000, m_row.WriteEveryMs / 3))(m_random);
                }
            } else if (nextWrite <= now) {
                nextWrite = end;
            }
            PutSentOnTheLink(now);
        }
        CheckTakenInTime(end);
        Settle(end);
        return m_figures;
    }

private:
    struct TOnTheLink {
        quint64 At = 0;
        bool Write = false;
        int Version = 0;
    };

    void Write(quint64 now)
    {
        Settle(now);
        ++m_figures.Writes;
        ++m_writes;
        m_freshWaitFrom = 0; // a wait a write overtook is not counted
        m_writtenAt = now;
        m_waitingForTake = true;
        QByteArray frame = Frame(5, QByteArray(1, char(ReadSlot)) + QByteArray(20, '\0'));
        m_unit.SendPacket(frame.constData(), int(frame.size()));
    }

    // The figures of the last write are complete.
    void Settle(quint64)
    {
        m_figures.MaxRefusedPerWrite = std::max(m_figures.MaxRefusedPerWrite, m_refusedSinceWrite);
        m_figures.MaxLinesPerWrite = std::max(m_figures.MaxLinesPerWrite, m_linesSinceWrite);
        m_figures.Lines += m_linesSinceWrite;
        m_refusedSinceWrite = 0;
        m_linesSinceWrite = 0;
    }

    void CheckTakenInTime(quint64 now)
    {
        const quint64 within = TakenWithinMs + (m_row.StallPerMille > 0 ? LongestStallMs : 0);
        if (m_waitingForTake && now - m_writtenAt > within && !m_lateCounted) {
            ++m_figures.NotTakenInTime;
            m_lateCounted = true;
        }
    }

    quint64 OneWay() { return std::uniform_int_distribution<quint64>(20, 100)(m_random); }

    // The frames the program sent leave in order, each after a one-way
    // delay, never before the one sent ahead of it.
    void PutSentOnTheLink(quint64 now)
    {
        for (; m_sentSeen < m_unit.Sent.size(); ++m_sentSeen) {
            const QByteArray& frame = m_unit.Sent[m_sentSeen].Bytes;
            if (frame.size() <= 8 || quint8(frame[8]) != ReadSlot)
                continue;
            const quint8 type = quint8(frame[5]);
            if (type != 3 && type != 5)
                continue;
            m_upAt = std::max(m_upAt, now + OneWay());
            m_toUnit.push_back({ m_upAt, type == 5, 0 });
            if (type == 3)
                m_readTimes.push_back(now);
        }
        while (!m_readTimes.empty() && now - m_readTimes.front() >= TRecordReadStamps::AnswerLostMs)
            m_readTimes.pop_front();
        m_figures.MaxReadsPerWindow = std::max(m_figures.MaxReadsPerWindow, int(m_readTimes.size()));
    }

    // The unit takes frames in order: a write changes its record, a read is
    // answered with the record as it is then (after a stall, now and then).
    void UnitTakes(const TOnTheLink& frame)
    {
        m_unitFreeAt = std::max(m_unitFreeAt, frame.At);
        if (frame.Write) {
            ++m_unitVersion;
            return;
        }
        std::uniform_int_distribution<int> perMille(0, 999);
        if (perMille(m_random) < m_row.StallPerMille)
            m_unitFreeAt += std::uniform_int_distribution<quint64>(1000, LongestStallMs)(m_random);
        if (perMille(m_random) < m_row.LossPercent * 10)
            return;
        m_downAt = std::max(m_downAt, m_unitFreeAt + OneWay());
        m_toProgram.push_back({ m_downAt, false, m_unitVersion });
    }

    void Answer(int version)
    {
        const std::size_t sent = m_unit.Sent.size();
        if (!m_unit.TakeRecordAnswer(ReadSlot)) {
            ++m_refusedSinceWrite;
            for (std::size_t i = sent; i < m_unit.Sent.size(); ++i)
                m_figures.ReadsAgain += m_unit.Sent[i].Type() == 3 ? 1 : 0;
            return;
        }
        ++m_figures.Taken;
        if (version < m_writes) {
            ++m_figures.StaleTaken;
            return;
        }
        if (m_freshWaitFrom)
            m_freshWaitFrom = 0;
        if (m_waitingForTake) {
            const quint64 after = m_clock.Now() - m_writtenAt;
            m_figures.MaxTakenAfterMs = std::max(m_figures.MaxTakenAfterMs, after);
            m_figures.TakenAfterSumMs += after;
            ++m_figures.TakenAfterCount;
            m_waitingForTake = false;
            m_lateCounted = false;
        }
    }

    TTestUnit& m_unit;
    const TReadsRow& m_row;
    platform::ManualClock& m_clock;
    QObject m_context;
    std::mt19937 m_random { 20261217 };
    TFigures m_figures;
    std::size_t m_sentSeen = 0;
    std::deque<TOnTheLink> m_toUnit;
    std::deque<TOnTheLink> m_toProgram;
    std::deque<quint64> m_readTimes;
    quint64 m_upAt = 0;
    quint64 m_downAt = 0;
    quint64 m_unitFreeAt = 0;
    int m_unitVersion = 0;
    int m_writes = 0;
    quint64 m_writtenAt = 0;
    bool m_waitingForTake = false;
    bool m_lateCounted = false;
    int m_refusedSinceWrite = 0;
    int m_linesSinceWrite = 0;
    quint64 m_freshWaitFrom = 0;
};

const TReadsRow ReadsRows[] = {
    { "no loss, a write every 30 s", 0, 30000, 1, 0, 0 },
    { "1 % lost, a write every 30 s", 1, 30000, 1, 0, 0 },
    { "5 % lost, a write every 30 s", 5, 30000, 1, 0, 0 },
    { "20 % lost, a write every 30 s", 20, 30000, 1, 0, 0 },
    { "5 % lost, a write every 3 s", 5, 3000, 1, 0, 0 },
    { "5 % lost, stalls, a write every 30 s", 5, 30000, 1, 0, 5 },
    { "no loss, bursts of 10 writes 30 ms apart", 0, 20000, 10, 30, 0 },
    { "1 % lost, bursts of 10 writes 30 ms apart", 1, 20000, 10, 30, 0 },
    { "20 % lost, bursts of 10 writes 30 ms apart", 20, 20000, 10, 30, 0 },
    { "no loss, writes 50 ms apart throughout", 0, 0, 0, 50, 0 },
    { "1 % lost, writes 50 ms apart throughout", 1, 0, 0, 50, 0 },
    { "20 % lost, stalls, writes 50 ms apart throughout", 20, 0, 0, 50, 5 },
};

void PrintTo(const TReadsRow& row, std::ostream* out) { *out << row.Name; }

class RecordReads : public ::testing::TestWithParam<TReadsRow> {
protected:
    // The console's lines are counted, not shown.
    void SetUp() override { Console().SetMirrorToStderr(false); }
    void TearDown() override { Console().SetMirrorToStderr(true); }

    platform::ScopedManualClock clock { 100000 };
    SinkRecorder sinks;
};

// No answer to a read sent before the last write is taken; each write's
// record is taken within a bounded time, after a bounded number of refused
// answers and one console line at the most; the re-reads stay bounded
// when writes come faster than the round trip. Before reads were forgotten,
// every answer lost since the start stayed open (up to 64): one write cost
// 43 to 64 refused answers and as many console lines, its record was taken
// up to 20 s after it, most 1 s waits gave up, and with writes faster than
// the round trip the re-reads grew to thousands in 5 s and 3,241 stale
// answers were taken.
TEST_P(RecordReads, AnHourOfPollingTakesNoStaleRecordAndEachWritesRecordSoon)
{
    const TReadsRow& row = GetParam();
    TTestUnit unit;
    unit.Open("10.0.0.5");
    TSimulatedLink link(unit, row, clock.clock());
    const TFigures f = link.Run();
    std::cout << row.Name << ": " << f << "\n";
    EXPECT_EQ(f.StaleTaken, 0) << f;
    EXPECT_EQ(f.NotTakenInTime, 0) << f;
    EXPECT_LE(f.MaxRefusedPerWrite, RefusedPerWriteBound) << f;
    EXPECT_LE(f.MaxLinesPerWrite, 1) << f;
    EXPECT_LE(f.MaxReadsPerWindow, ReadsPerWindowBound) << f;
    // A wait for a fresh record some seconds after a write gives up only
    // when the answers to its read and the next poll are both lost.
    if (row.WriteEveryMs >= 20000 && row.StallPerMille == 0) {
        EXPECT_LE(f.FreshWaitsGivenUp * 20, f.FreshWaits) << f;
    }
}

INSTANTIATE_TEST_SUITE_P(LossAndWrites, RecordReads, ::testing::ValuesIn(ReadsRows),
    [](const ::testing::TestParamInfo<TReadsRow>& info) { return "Row" + std::to_string(info.index); });

} // namespace
