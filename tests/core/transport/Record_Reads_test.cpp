// The record reads a write overtook (base/Record_Read_Stamps.h). The rule
// on its own, on the manual clock: late answers meet their own reads, a
// read whose answer was lost stands and a write reads past it, a unit slower
// than its reads or becoming so has the answer before a write refused, and
// a record read only on demand is taken again after two lost answers. Then
// an hour over a simulated link (Record_Read_Link.h) as a table of write
// rates, losses, stalls, bursts, answer times, read spacings and records
// read on demand, and thousands of rows drawn at random as a property: a
// unit of the test family sends and judges through the program's own road
// (its transport stamps the frames as they leave and sends the reads the
// rule asks for; every answer, status replies too, comes in through its
// receive entry, where TakeRecordAnswer judges the record, writes the
// console line and reads again).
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

QByteArray RecordFrame(quint8 type) { return Frame(type, QByteArray(1, char(ReadSlot)) + QByteArray(4, '\0')); }

// The frame leaves; the reads the rule asks for behind it.
int Leaves(TRecordReadStamps& stamps, quint8 type)
{
    const QByteArray frame = RecordFrame(type);
    const auto asked = stamps.FrameSent(frame.constData(), int(frame.size()));
    return asked.empty() ? 0 : asked.front().Reads;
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
// after AnswerLostMs by the clock, and is refused; the ones after it are
// its later reads' own. A write while it is silent asks for the one read
// after it: the answers owed come by themselves.
TEST(RecordReadRule, AStalledUnitsLateAnswersMeetTheirOwnReads)
{
    platform::ScopedManualClock clock { 100000 };
    TRecordReadStamps stamps;
    stamps.Track(ReadSlot);
    AnswerReads(stamps, clock, 10, 50);
    Leaves(stamps, 3); // read before the write
    clock.Advance(100);
    EXPECT_GE(Leaves(stamps, 5), 2) << "the read open and one";
    for (int second = 0; second < 30; ++second) { // the unit says nothing
        clock.Advance(1000);
        Leaves(stamps, 3);
        if (second == 10) {
            EXPECT_EQ(Leaves(stamps, 5), 1) << "a write while the unit is silent: the read after it";
        }
    }
    TRecordReadStamps::TVerdict verdict = stamps.Answer(ReadSlot);
    EXPECT_FALSE(verdict.Take) << "the answer to the read sent before the write";
    EXPECT_TRUE(verdict.Tell);
    for (int owed = 0; owed < 11; ++owed) { // the reads up to the second write
        clock.Advance(5);
        EXPECT_FALSE(stamps.Answer(ReadSlot).Take) << "owed answer " << owed;
    }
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

// A read a second answered in 50 ms; one answer lost. Its read stands: no
// answer time tells it from a slower answer, so every later answer is
// given the read before its own (taken, with no write between). A write
// asks for as many reads as are open and one: the answer that closes the
// standing read is refused and asks for nothing more, and the next one,
// in the same round trip, is taken. Left to the polls, the first answer
// after the write would have been refused, and the next taken a second
// later.
TEST(RecordReadRule, ALostAnswersReadStandsAndAWriteReadsPastIt)
{
    platform::ScopedManualClock clock { 100000 };
    TRecordReadStamps stamps;
    stamps.Track(ReadSlot);
    AnswerReads(stamps, clock, 10, 50);
    Leaves(stamps, 3); // its answer is lost
    clock.Advance(1000);
    for (int second = 0; second < 20; ++second) {
        Leaves(stamps, 3);
        clock.Advance(50);
        ASSERT_TRUE(stamps.Answer(ReadSlot).Take) << "second " << second;
        clock.Advance(950);
    }
    clock.Advance(200);
    const int asked = Leaves(stamps, 5);
    EXPECT_GE(asked, 2);
    for (int i = 0; i < asked; ++i)
        Leaves(stamps, 3);
    clock.Advance(50);
    const TRecordReadStamps::TVerdict first = stamps.Answer(ReadSlot);
    EXPECT_FALSE(first.Take) << "given the read the lost answer left";
    EXPECT_TRUE(first.Tell);
    EXPECT_EQ(first.ReadsAgain, 0) << "the write asked already";
    EXPECT_TRUE(stamps.Answer(ReadSlot).Take);
}

// A message other than a record write that changes records on the unit (a
// restore of the factory defaults) is a write of each tracked record it
// names: the answers to the reads sent before it hold the records from
// before and are refused, and each record is read past them. A message not
// named, and a record not tracked, write nothing.
TEST(RecordReadRule, AMessageThatChangesRecordsIsAWriteOfEach)
{
    constexpr int Other = ReadSlot + 1;
    constexpr int Untracked = ReadSlot + 2;
    constexpr quint8 Restore = 39;
    platform::ScopedManualClock clock { 100000 };
    TRecordReadStamps stamps;
    stamps.Track(ReadSlot);
    stamps.Track(Other);
    stamps.ChangedBy(Restore, { ReadSlot, Other, Untracked });
    const auto leave = [&](quint8 type, int slot) {
        const QByteArray frame = Frame(type, QByteArray(1, char(slot)) + QByteArray(4, '\0'));
        return stamps.FrameSent(frame.constData(), int(frame.size()));
    };
    AnswerReads(stamps, clock, 3, 50);
    EXPECT_TRUE(leave(26, 0).empty()) << "a message not named writes nothing";
    EXPECT_EQ(stamps.Writes(ReadSlot), 0u);
    leave(3, ReadSlot);
    leave(3, Other);
    clock.Advance(10);
    const auto asked = leave(Restore, 0);
    EXPECT_EQ(stamps.Writes(ReadSlot), 1u);
    EXPECT_EQ(stamps.Writes(Other), 1u);
    EXPECT_EQ(stamps.Writes(Untracked), 0u);
    EXPECT_EQ(stamps.Changes(ReadSlot), 1u);
    leave(5, ReadSlot);
    EXPECT_EQ(stamps.Writes(ReadSlot), 2u);
    EXPECT_EQ(stamps.Changes(ReadSlot), 1u) << "a record write is not a change by another message";
    ASSERT_EQ(asked.size(), 2u) << "each record with a read in flight is read past it";
    for (const TRecordReadStamps::TReadsAsked& reads : asked) {
        EXPECT_GE(reads.Reads, 2) << "slot " << reads.Slot;
        for (int i = 0; i < reads.Reads; ++i)
            leave(3, reads.Slot);
    }
    clock.Advance(40);
    for (int slot : { ReadSlot, Other }) {
        EXPECT_FALSE(stamps.Answer(slot).Take) << "slot " << slot << ": the read before the restore";
        EXPECT_TRUE(stamps.Answer(slot).Take) << "slot " << slot << ": a read after it";
    }
}

// A unit that answers nothing for ten minutes keeps 256 reads open at the
// most (the newest entry standing for the further reads). Its silence
// counts SilenceCountedMs, so the reads it was sent may still be answered
// within AnswerLostMs of its answering again; then they run out, and the
// answer to a read sent after a write is taken; no older one is.
TEST(RecordReadRule, AUnitSilentForLongIsCaughtUpWithOnceItsReadsRunOut)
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
        ASSERT_LT(answers, 20);
        clock.Advance(950);
    }
    EXPECT_LE(answers, int(TRecordReadStamps::AnswerLostMs / 1000) + 2);
}

// Answers in order and none lost, reads AnswerMs apart with the answers
// taking AnswerMs (from SlowFromMs on, and FastMs before), a write at
// WriteAtMs: every answer is taken but those to the reads sent before the
// write.
struct TSlowCase {
    quint64 ApartMs;
    quint64 AnswerMs;
    quint64 WriteAtMs;
    quint64 SlowFromMs = 0;
    quint64 FastMs = 0;
};

void CheckSlowCase(const TSlowCase& c)
{
    SCOPED_TRACE(std::to_string(c.AnswerMs) + " ms answers (from " + std::to_string(c.SlowFromMs) + " ms on, "
        + std::to_string(c.FastMs) + " ms before), reads " + std::to_string(c.ApartMs) + " ms apart, a write at "
        + std::to_string(c.WriteAtMs) + " ms");
    platform::ScopedManualClock clock { 100000 };
    const quint64 start = clock.clock().Now();
    TRecordReadStamps stamps;
    stamps.Track(ReadSlot);
    std::deque<std::pair<quint64, quint64>> reads; // sent, answered
    bool written = false;
    for (quint64 at = 0; at <= c.WriteAtMs + 20000; at += 10) {
        clock.clock().Set(start + at);
        while (!reads.empty() && reads.front().second <= at) {
            const bool fresh = !written || reads.front().first >= c.WriteAtMs;
            reads.pop_front();
            EXPECT_EQ(stamps.Answer(ReadSlot).Take, fresh) << "the answer at " << at << " ms";
        }
        if (!written && at >= c.WriteAtMs) {
            Leaves(stamps, 5);
            written = true;
        }
        if (at % c.ApartMs == 0) {
            Leaves(stamps, 3);
            const quint64 answer = at >= c.SlowFromMs ? c.AnswerMs : c.FastMs;
            reads.emplace_back(at, std::max(at + answer, reads.empty() ? 0 : reads.back().second));
        }
    }
}

// A unit whose answers take as long as its reads are apart, or longer. A
// read a second, every answer 1.1 s after its read, a write at 10.5 s: the
// answer at 11.1 s holds the record as it was before the write.
TEST(RecordReadRule, AUnitSlowerThanItsReadsHasTheAnswerBeforeAWriteRefused)
{
    for (const TSlowCase& c : { TSlowCase { 1000, 1100, 10500 }, TSlowCase { 1000, 2500, 10500 },
             TSlowCase { 1000, 4500, 10500 }, TSlowCase { 100, 1500, 10500 }, TSlowCase { 3000, 4500, 10500 } })
        CheckSlowCase(c);
}

// A unit answering in 20 ms that becomes slower than its reads: from 20 s
// on its answers take 1.1 s, reads a second apart, a write at 30.5 s. The
// answer at 31.1 s holds the record as it was before the write. A rule that
// forgot a read on a guess of the unit's timing gave that answer a later
// read and took it, whenever the write came.
TEST(RecordReadRule, AUnitBecomingSlowerThanItsReadsHasTheAnswerBeforeAWriteRefused)
{
    for (const quint64 writeAt : { 25500, 30500, 60500, 119500 })
        CheckSlowCase({ 1000, 1100, writeAt, 20000, 20 });
}

// A record the program reads only on demand, the smallest case: a unit of
// the test family answering its status polls each second and its record
// reads in 60 ms, through its receive entry; a write every 10 s, a
// connect's read a second after it and a refresh 3 s after it. The answers
// to the two reads after the second write are lost. From the third write
// on, each write's record is taken at the connect's read: the lost reads
// were out of time 5 s after they left, the unit answering throughout. The
// rule before counted a silence on the slot's own answers, 2.5 s however
// long: the lost reads stood 5 s old at the second answer after them and
// took the answers after the third write, and a shift stayed for good.
TEST(RecordReadRule, ARecordReadOnDemandIsTakenAgainAfterTwoLostAnswers)
{
    SinkRecorder sinks;
    Console().SetMirrorToStderr(false);
    platform::ScopedManualClock clock { 100000 };
    const quint64 start = clock.clock().Now();
    TTestUnit unit;
    unit.Open("10.0.0.5");
    unit.RecordReads().Track(ReadSlot);
    const QByteArray record = Frame(3, QByteArray(1, char(ReadSlot)) + QByteArray(20, '\0'));
    const QByteArray write = Frame(5, QByteArray(1, char(ReadSlot)) + QByteArray(20, '\0'));
    std::deque<quint64> answers; // the reads' answers to come, in order
    int reads = 0;
    int takenBefore = 0;
    for (quint64 at = 0; at <= 120000; at += 10) {
        clock.clock().Set(start + at);
        while (!answers.empty() && answers.front() <= at) {
            answers.pop_front();
            Deliver(unit, record);
        }
        if (at % 1000 == 500)
            Deliver(unit, Frame(2)); // the status poll's answer
        const quint64 into = at % 10000;
        if (at >= 10000 && into == 0) {
            takenBefore = unit.RecordsTaken;
            unit.SendPacket(write.constData(), int(write.size()));
        }
        if (at >= 30000 && into == 1100) { // the writes after the one whose reads were lost
            EXPECT_GT(unit.RecordsTaken, takenBefore) << "the record of the write at " << at - into << " ms";
        }
        if (at >= 10000 && (into == 1000 || into == 3000))
            unit.RequestSlotConfiguration(ReadSlot);
        for (const SentDatagram& sent : unit.Sent)
            if (sent.Type() == 3 && ++reads != 3 && reads != 4)
                answers.push_back(at + 60);
        unit.Sent.clear();
    }
    EXPECT_EQ(reads, 22) << "the connects' reads and the refreshes, none asked";
    Console().SetMirrorToStderr(true);
}

// The bounds the rule keeps, whatever the loss and the writes.
// With no answer lost and no stall, the record as last written is taken
// within TakenBeyondLossesMs of the oldest write not yet taken (with
// writes faster than the round trip throughout: of the last write); with
// reads further apart and answers slower, later by as much.
constexpr quint64 TakenBeyondLossesMs = 2500;
// Otherwise a read's spacing later for each answer lost and the time the
// unit stalled, and up to twice AnswerLostMs beyond them: the reads the
// lost answers left standing keep the answers after a write refused, and
// while more reads than allowed would be needed to read past them, none
// are asked for AnswerLostMs, then the stale reads run out within
// AnswerLostMs of answering time. With stalls AnswerLostMs later still:
// the reads sent while the unit was silent run out AnswerLostMs of
// answering after it answers again.
bool Stalls(const TReadsRow& row) { return row.StallPerMille || row.StallEveryMs || row.StallAtForMs; }
bool Clean(const TReadsRow& row) { return row.LossPercent == 0 && !row.LossForMs && !Stalls(row); }
quint64 TakenBeyondLossesBound(const TReadsRow& row)
{
    const quint64 slower = row.ReadEveryMs - record_reads::PollMs + row.LongestAnswerMs();
    if (Clean(row))
        return TakenBeyondLossesMs + slower;
    return (Stalls(row) ? 3 : 2) * TRecordReadStamps::AnswerLostMs + slower;
}
// The reads the unit is sent in AnswerLostMs: the polls and the connects'
// reads (one a write at the most), and the reads asked: MaxReadsAgain, or
// twice those.
int ReadsPerWindowBound(const TReadsRow& row)
{
    constexpr quint64 window = TRecordReadStamps::AnswerLostMs;
    const int waits = row.Throughout() ? 0 : int(window / row.WriteEveryMs) + 1;
    const int refreshes = row.RefreshMaxMs ? waits : 0;
    const int own = (row.OnDemand() ? 0 : int(window / row.ReadEveryMs) + 1) + waits + refreshes;
    return own + std::max(TRecordReadStamps::MaxReadsAgain, 2 * own);
}
// A write costs a refused answer for each read open before it: at the most
// the reads sent within AnswerLostMs, and those a stall kept open.
int RefusedPerWriteBound(const TReadsRow& row)
{
    const quint64 stall = std::max(Stalls(row) ? row.StallMaxMs : 0, row.StallAtForMs);
    return ReadsPerWindowBound(row) + int(stall / row.ReadEveryMs);
}

class RecordReads : public ::testing::TestWithParam<TReadsRow> {
protected:
    // The console's lines are counted, not shown.
    void SetUp() override { Console().SetMirrorToStderr(false); }
    void TearDown() override { Console().SetMirrorToStderr(true); }
};

// No answer to a read sent before the last write is taken. Each write's
// record is taken within its bound (above) at every write rate: timed from
// the write itself, a write before the last one was taken restarted the
// clock, and the rule that kept lost reads 15 s left writes 5 s apart
// untaken for nearly the whole hour. A connect's 1 s wait for a fresh
// record gives up, with no answer lost and no stall, only where it cannot
// hold the answer. One console line a write at the most, a bounded number
// of refused answers a write, and the reads within their bound. Rules that
// forgot a read on a guess of the unit's timing took stale answers from a
// unit as slow as its reads are apart or slower, becoming so, jittering,
// alternating fast and slow answers, or back from a stall with the answers
// it owed.
TEST_P(RecordReads, AnHourOfPollingTakesNoStaleRecordAndEachWritesRecordSoon)
{
    const TReadsRow& row = GetParam();
    const TReadsFigures f = record_reads::RunReadsRow(row, row.Seed ? row.Seed : 20261217);
    std::cout << row.Name << ": " << f << "\n";
    EXPECT_EQ(f.StaleTaken, 0) << f;
    if (row.OnDemand() || row.ReadEveryMs > 3000) {
        // Read on demand or slowly: judged as the property judges its rows.
        EXPECT_EQ(record_reads::PropertyFault(row, f), "") << f;
        EXPECT_LE(f.MaxLinesPerWrite, 1) << f;
        EXPECT_LE(f.MaxReadsPerWindow, ReadsPerWindowBound(row)) << f;
        return;
    }
    EXPECT_LE(f.LongestUntakenBeyondLossesMs, TakenBeyondLossesBound(row)) << f;
    // A 1 s wait cannot hold an answer that takes longer.
    if (Clean(row) && row.LongestAnswerMs() < record_reads::FreshWaitMs) {
        EXPECT_EQ(f.FreshWaitsGivenUp, 0) << f;
    }
    EXPECT_LE(f.MaxLinesPerWrite, 1) << f;
    EXPECT_LE(f.MaxRefusedPerWrite, RefusedPerWriteBound(row)) << f;
    EXPECT_LE(f.MaxReadsPerWindow, ReadsPerWindowBound(row)) << f;
}

INSTANTIATE_TEST_SUITE_P(LossAndWrites, RecordReads, ::testing::ValuesIn(record_reads::ReadsRows()),
    [](const ::testing::TestParamInfo<TReadsRow>& info) { return info.param.Key; });

// The rule's two halves as a property: rows drawn at random
// (RandomReadsRow: paths of answer times, losses at random and at chosen
// reads, stalls with their owed answers, writes, records polled 0.1 to 3 s
// apart, polled up to minutes apart or read only on demand with a refresh
// after each write, all within what the rule assumes), ten minutes each,
// judged from each write while it stands as the last one (PropertyFault).
// No stale answer is taken in any; once every read before the write is out
// of time an answer to a read after it is taken, and once answers came and
// were refused and nothing else can bring the record, it is read again and
// taken within a round trip of the unit's next answer; with nothing lost, a
// write that overtook reads in flight has its record within a round trip
// (the reads it asks for behind it); and a record polled at least every 3 s
// is taken within AnswerLostMs, the longest answer time and twice the time
// to read again beyond lost answers and stalls. The rule before, which
// counted a silence on each slot's own answers, refused the records read
// on demand or slowly after lost answers in 644 of the 2,000 rows (seeds 1,
// 4, 14 and 20 the first); with no reads asked at a write, 165 rows take a
// record late with nothing lost (seed 11 the first). A row that fails names
// its seed (bench_record_reads 0 "" <seed> 1 runs it again).
TEST(RecordReadProperty, NoStaleAnswerWhateverTheAnswerTimesDoAndEachWritesRecordInTime)
{
    Console().SetMirrorToStderr(false);
    constexpr unsigned Seeds = 2000;
    int failed = 0;
    for (unsigned seed = 1; seed <= Seeds && failed < 5; ++seed) {
        const TReadsRow row = record_reads::RandomReadsRow(seed);
        const TReadsFigures f = record_reads::RunReadsRow(row, row.Seed);
        const std::string fault = record_reads::PropertyFault(row, f);
        EXPECT_EQ(fault, "") << row.Name << ": " << f;
        failed += fault.empty() ? 0 : 1;
    }
    Console().SetMirrorToStderr(true);
}

} // namespace
