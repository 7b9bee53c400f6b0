// The record reads a write overtook (base/Record_Read_Stamps.h). The rule
// on its own, on the manual clock: late answers meet their own reads, a lost
// answer shifts the matching only until the next answer in time, the answer
// time is learned, also from a unit slower than its reads are apart. Then
// an hour of polling over a simulated link (Record_Read_Link.h) as a table
// of write rates, losses, stalls, bursts, answer times and read spacings:
// a unit of the test family sends and judges through the program's own road
// (its transport stamps the frames as they leave; TakeRecordAnswer judges
// each answer, writes the console line and reads again).
#include "Record_Read_Link.h"
#include "base/Record_Read_Stamps.h"
#include "util/Console.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <iostream>
#include <string>

namespace {

using record_reads::ReadSlot;
using record_reads::TReadsFigures;
using record_reads::TReadsRow;

// The bounds the rule keeps, whatever the loss and the writes.
// The record as last written is taken within TakenBeyondLossesMs of the
// oldest write not yet taken (with writes faster than the round trip
// throughout: of the last write), and a poll period later for each answer
// lost meanwhile, the unit's stalls later still.
constexpr quint64 TakenBeyondLossesMs = 2500;
// With reads further apart and answers slower, later by as much.
quint64 TakenBeyondLossesBound(const TReadsRow& row)
{
    return TakenBeyondLossesMs + row.ReadEveryMs - record_reads::PollMs + row.LongestAnswerMs();
}
// A write costs fewer refused answers than the re-reads allowed in
// AnswerLostMs, and the answers to the reads it overtook.
int RefusedPerWriteBound(const TReadsRow& row)
{
    return TRecordReadStamps::MaxReadsAgain + int(row.LongestAnswerMs() / row.ReadEveryMs);
}
// A connect's 1 s wait holds its read's answer and a read again.
bool WaitHoldsTwoAnswers(const TReadsRow& row)
{
    return 2 * std::max(row.AnswerMs, row.SlowAnswerMs) <= record_reads::FreshWaitMs;
}
// The reads the unit is sent in AnswerLostMs: the polls, the connects'
// reads (one a write at the most) and the re-reads.
int ReadsPerWindowBound(const TReadsRow& row)
{
    constexpr quint64 window = TRecordReadStamps::AnswerLostMs;
    const int waits = row.Throughout() ? 0 : int(window / row.WriteEveryMs) + 1;
    return int(window / row.ReadEveryMs) + 1 + waits + TRecordReadStamps::MaxReadsAgain;
}

QByteArray RecordFrame(quint8 type) { return Frame(type, QByteArray(1, char(ReadSlot)) + QByteArray(4, '\0')); }

void Leaves(TRecordReadStamps& stamps, quint8 type)
{
    const QByteArray frame = RecordFrame(type);
    stamps.FrameSent(frame.constData(), int(frame.size()));
}

// Reads once a second, each answered AnswerMs later.
void AnswerReads(TRecordReadStamps& stamps, platform::ScopedManualClock& clock, int reads, quint64 answerMs)
{
    for (int i = 0; i < reads; ++i) {
        Leaves(stamps, 3);
        clock.Advance(answerMs);
        ASSERT_TRUE(stamps.Answer(ReadSlot).Take);
        clock.Advance(1000 - answerMs);
    }
}

// A unit that falls silent (a stall) and then answers everything it owes:
// its first answer is the one to the read sent before the write, long
// after any timeout by the clock, and is refused; the ones after it are
// its later reads' own.
TEST(RecordReadRule, AStalledUnitsLateAnswersMeetTheirOwnReads)
{
    platform::ScopedManualClock clock { 100000 };
    TRecordReadStamps stamps;
    stamps.Track(ReadSlot);
    AnswerReads(stamps, clock, 10, 50);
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
    EXPECT_EQ(verdict.ReadsAgain, 1);
    clock.Advance(5);
    EXPECT_TRUE(stamps.Answer(ReadSlot).Take);

    // Stalled a second and a half, the unit answers the read before a
    // write just after the read that followed the write left: on time for
    // that read, but it is the older read's.
    TRecordReadStamps late;
    late.Track(ReadSlot);
    AnswerReads(late, clock, 10, 50);
    Leaves(late, 3);
    clock.Advance(600);
    Leaves(late, 5);
    clock.Advance(400);
    Leaves(late, 3);
    clock.Advance(80);
    EXPECT_FALSE(late.Answer(ReadSlot).Take) << "the late answer to the read before the write";
    clock.Advance(5);
    EXPECT_TRUE(late.Answer(ReadSlot).Take);
}

// A read a second answered in 50 ms; one answer lost. The next answer may
// be the lost read's, late: it is matched to it. When the one after comes
// in time for its own read, the read whose answer the earlier one may have
// been is forgotten: a write just before that read costs nothing. Kept
// until forgotten 15 s of answering later, the lost read made every later
// answer look one read older, and the answer after a write was refused.
TEST(RecordReadRule, ALostAnswerShiftsTheMatchingUntilTheNextAnswerInTime)
{
    platform::ScopedManualClock clock { 100000 };
    TRecordReadStamps stamps;
    stamps.Track(ReadSlot);
    AnswerReads(stamps, clock, 10, 50);
    Leaves(stamps, 3); // its answer is lost
    clock.Advance(1000);
    Leaves(stamps, 3);
    clock.Advance(50);
    EXPECT_TRUE(stamps.Answer(ReadSlot).Take);
    clock.Advance(450);
    Leaves(stamps, 5);
    clock.Advance(500);
    Leaves(stamps, 3);
    clock.Advance(50);
    EXPECT_TRUE(stamps.Answer(ReadSlot).Take) << "the answer to the read after the write";

    // Every other answer lost for 80 s, the last one before a write
    // answered: the write's record is taken at the first answer after it,
    // with no refused answer (15 before).
    TRecordReadStamps lossy;
    lossy.Track(ReadSlot);
    for (int second = 0; second <= 80; ++second) {
        Leaves(lossy, 3);
        clock.Advance(50);
        if (second % 2 == 0) {
            ASSERT_TRUE(lossy.Answer(ReadSlot).Take);
        }
        clock.Advance(950);
    }
    Leaves(lossy, 5);
    Leaves(lossy, 3);
    clock.Advance(50);
    EXPECT_TRUE(lossy.Answer(ReadSlot).Take);
}

// A unit answering 700 ms after each read: the timeout learned from its
// answers keeps its answers in time, so a lost answer is told from a late
// one as with a fast unit; a write between a read and its answer refuses
// that answer and no other.
TEST(RecordReadRule, TheAnswerTimeIsLearnedFromTheUnitsAnswers)
{
    platform::ScopedManualClock clock { 100000 };
    TRecordReadStamps stamps;
    stamps.Track(ReadSlot);
    AnswerReads(stamps, clock, 20, 700);
    for (int second = 0; second < 30; ++second) {
        Leaves(stamps, 3);
        clock.Advance(300);
        if (second % 10 == 4)
            Leaves(stamps, 5); // overtakes this read
        clock.Advance(380);
        if (second % 10 != 7) { // else the answer is lost
            const TRecordReadStamps::TVerdict verdict = stamps.Answer(ReadSlot);
            EXPECT_EQ(verdict.Take, second % 10 != 4) << "the answer to the read of second " << second;
        }
        clock.Advance(320);
    }
}

// A unit that answers nothing for ten minutes keeps 256 reads open at the
// most (the newest entry standing for the further reads); when it answers
// again, the answer to a read sent after a write is taken within a few
// answers, and no older one is.
TEST(RecordReadRule, AUnitSilentForLongIsCaughtUpWithInAFewAnswers)
{
    platform::ScopedManualClock clock { 100000 };
    TRecordReadStamps stamps;
    stamps.Track(ReadSlot);
    AnswerReads(stamps, clock, 10, 50);
    for (int second = 0; second < 600; ++second) {
        Leaves(stamps, 3);
        clock.Advance(1000);
    }
    Leaves(stamps, 5);
    int answers = 0;
    for (;;) {
        Leaves(stamps, 3);
        clock.Advance(50);
        ++answers;
        if (stamps.Answer(ReadSlot).Take)
            break;
        ASSERT_LT(answers, 10);
        clock.Advance(950);
    }
    EXPECT_LE(answers, 3);
}

// A unit whose answers take as long as its reads are apart, or longer, in
// order and none lost: the answer to the last read before a write is
// refused, and every other is taken. First: a read each second, every
// answer 1.1 s after its read, a write at 10.5 s; the answer at 11.1 s
// holds the record as it was before the write. The timeout was never
// learned (a later read was always open), so the first answer was late,
// the read after it forgotten, and every answer since met the read after
// its own: that answer was taken.
TEST(RecordReadRule, AUnitSlowerThanItsReadsHasTheAnswerBeforeAWriteRefused)
{
    struct TCase {
        quint64 ApartMs;
        quint64 AnswerMs;
    };
    for (const TCase& c : { TCase { 1000, 1100 }, TCase { 1000, 2500 }, TCase { 1000, 4500 }, TCase { 100, 1500 },
             TCase { 3000, 4500 } }) {
        SCOPED_TRACE(std::to_string(c.AnswerMs) + " ms answers, reads " + std::to_string(c.ApartMs) + " ms apart");
        platform::ScopedManualClock clock { 100000 };
        const quint64 start = clock.clock().Now();
        constexpr quint64 writeAt = 10500;
        TRecordReadStamps stamps;
        stamps.Track(ReadSlot);
        std::deque<quint64> reads; // sent, not yet answered
        bool written = false;
        for (quint64 at = 0; at <= 30000; at += 50) {
            clock.clock().Set(start + at);
            while (!reads.empty() && reads.front() + c.AnswerMs <= at) {
                const bool fresh = !written || reads.front() >= writeAt;
                reads.pop_front();
                EXPECT_EQ(stamps.Answer(ReadSlot).Take, fresh) << "the answer at " << at << " ms";
            }
            if (!written && at >= writeAt) {
                Leaves(stamps, 5);
                written = true;
            }
            if (at % c.ApartMs == 0) {
                Leaves(stamps, 3);
                reads.push_back(at);
            }
        }
    }
}

class RecordReads : public ::testing::TestWithParam<TReadsRow> {
protected:
    // The console's lines are counted, not shown.
    void SetUp() override { Console().SetMirrorToStderr(false); }
    void TearDown() override { Console().SetMirrorToStderr(true); }

    platform::ScopedManualClock clock { 100000 };
    SinkRecorder sinks;
};

// No answer to a read sent before the last write is taken. Each write's
// record is taken within TakenBeyondLossesMs of the oldest write not yet
// taken, and a poll period later for each answer lost meanwhile (the time
// the unit stalled later still), at every write rate: timed from the write
// itself, a write before the last one was taken restarted the clock, and
// the rule that kept lost reads 15 s left writes 5 s apart untaken for
// nearly the whole hour. A connect's 1 s wait for a fresh record gives up
// only when answers are lost: its own read's, or two around it, or the
// unit stalls. One console line a write at the most, a bounded number of
// refused answers a write, and the re-reads within their cap. A unit as
// slow as its reads are apart or slower (answers of 0.5 to 4.5 s, reads 0.1
// to 3 s apart) had the answer to the read before a write taken at every
// write (never learned, the timeout stayed 250 ms and the matching one read
// too new); after a minute of slow answers with 5 % lost, the timeout it
// had learned stayed up and the matching a read behind.
TEST_P(RecordReads, AnHourOfPollingTakesNoStaleRecordAndEachWritesRecordSoon)
{
    const TReadsRow& row = GetParam();
    TTestUnit unit;
    unit.Open("10.0.0.5");
    record_reads::TRecordReadLink link(unit, row, clock.clock(), row.Seed ? row.Seed : 20261217);
    const TReadsFigures f = link.Run();
    std::cout << row.Name << ": " << f << "\n";
    EXPECT_EQ(f.StaleTaken, 0) << f;
    EXPECT_LE(f.LongestUntakenBeyondLossesMs, TakenBeyondLossesBound(row)) << f;
    // A 1 s wait cannot hold an answer that takes longer; with reads 3 s
    // apart, a poll whose answer was lost just before the wait is told
    // from a stall only by the wait's own answer.
    if (row.LossPercent == 0 && row.StallPerMille == 0 && row.LongestAnswerMs() < record_reads::FreshWaitMs) {
        EXPECT_EQ(f.FreshWaitsGivenUp, 0) << f;
    }
    if (WaitHoldsTwoAnswers(row) && row.ReadEveryMs <= record_reads::PollMs) {
        EXPECT_EQ(f.GivenUpOtherwise, 0) << f;
    }
    EXPECT_LE(f.MaxLinesPerWrite, 1) << f;
    EXPECT_LE(f.MaxRefusedPerWrite, RefusedPerWriteBound(row)) << f;
    EXPECT_LE(f.MaxReadsPerWindow, ReadsPerWindowBound(row)) << f;
}

INSTANTIATE_TEST_SUITE_P(LossAndWrites, RecordReads, ::testing::ValuesIn(record_reads::ReadsRows()),
    [](const ::testing::TestParamInfo<TReadsRow>& info) { return info.param.Key; });

} // namespace
