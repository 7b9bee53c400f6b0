#pragma once
// An hour of a unit's card record read once a second (or at a row's own
// spacing, or only on demand: the reads a write asks for, a refresh some
// time after each write and a connect's read) and written now and then, on
// the manual clock, over a simulated link that loses answers, to a
// simulated unit that answers in order (in a row's own answer time, if it
// has one), answers its status polls each second and now and then stalls.
// The unit object is the program's own (a test unit): its transport stamps
// the frames as they leave and sends the reads the rule asks for; every
// answer reaches it as a datagram through its receive entry, where the
// slot's record is judged (TakeRecordAnswer: the console line, the reads
// again). Shared by the record-read table test and its benchmark
// (bench_record_reads), which runs the rows over many seeds.
#include "Unit_Test_Support.h"
#include "base/Record_Read_Stamps.h"

#include <QtGlobal>

#include <algorithm>
#include <cstddef>
#include <deque>
#include <iosfwd>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace record_reads {

constexpr int ReadSlot = 9;
constexpr quint64 PollMs = 1000; // a busy view reads the record each second
constexpr quint64 SimulatedMs = 3600 * 1000;
constexpr quint64 QuietEndMs = 5 * 60 * 1000; // no writes in the last minutes
// A point-to-point connect waits 1 s for a record read after it asks.
constexpr quint64 FreshWaitMs = 1000;
// A wait that gives up is put down to the answers lost among the reads sent
// from this long before it to its end.
constexpr quint64 LossesBeforeWaitMs = 3000;
// A unit back from a stall answers the reads it owes within this time of
// its first answer of any kind since (the record-read rule assumes a
// second), which comes a one-way time after the stall at the earliest.
constexpr quint64 OwedWithinMs = 900;
constexpr quint64 MinOneWayMs = 20;

// A change of the unit's answer time, AtMs into the run: from then on its
// answers take AnswerMs (within 10 % either way); Ramp: it gets there
// evenly from the step before (or from the row's AnswerMs).
struct TAnswerStep {
    quint64 AtMs = 0;
    quint64 AnswerMs = 0;
    bool Ramp = false;
};

struct TReadsRow {
    std::string Key; // a name of letters and digits
    std::string Name;
    int LossPercent; // answers the link loses
    quint64 WriteEveryMs; // a write, or a burst of writes, this often; 0: writes throughout
    int BurstWrites; // writes in a burst (1: single writes)
    quint64 BurstStepMs; // between the writes of a burst, or of writes throughout
    int StallPerMille = 0; // reads at which the unit stalls
    quint64 StallMinMs = 1000;
    quint64 StallMaxMs = 12000;
    // A unit that answers again after a stall does not stall again so soon
    // (0: it may stall at any read, even while it is stalled).
    quint64 StallsApartMs = TRecordReadStamps::AnswerLostMs;
    quint64 ReadEveryMs = PollMs; // the polls this far apart (0: none, read on demand)
    // The unit's status polls this far apart (0: none), answered in the
    // link's own times, lost as the record's answers are, held by a stall.
    quint64 StatusEveryMs = PollMs;
    // A read of the record this long after each write, drawn between the
    // two (a commit's refresh; a later write puts it off; 0: none).
    quint64 RefreshMinMs = 0;
    quint64 RefreshMaxMs = 0;
    // The answers to these reads are lost (the n-th record read sent,
    // counted from 1).
    std::vector<int> LostReads {};
    // An answer arrives this long after its read left, within 10 % either
    // way (0: the link's one-way times, 20 to 100 ms each way), changed
    // over the run by AnswerSteps; every other read answered in AlternateMs
    // instead (0: none).
    quint64 AnswerMs = 0;
    std::vector<TAnswerStep> AnswerSteps {};
    quint64 AlternateMs = 0;
    // Each answer later by up to this, the answers kept in order.
    quint64 JitterMs = 0;
    unsigned Seed = 0; // the table test's chances drawn from this (0: its own)
    quint64 RunMs = SimulatedMs;
    quint64 QuietEndMs = record_reads::QuietEndMs;
    // Writes (or bursts) WriteEveryMs to this far apart, at random (0: every
    // WriteEveryMs).
    quint64 WriteGapMaxMs = 0;
    // The unit also stalls at the first read after each StallEveryMs (for
    // StallMinMs to StallMaxMs), and once StallAtMs into the run for
    // StallAtForMs (0: not).
    quint64 StallEveryMs = 0;
    quint64 StallAtMs = 0;
    quint64 StallAtForMs = 0;
    // A stalled unit answers the reads it owes OwedApartMinMs to
    // OwedApartMaxMs apart (0: as the link brings them back), all within
    // OwedWithinMs of the unit's first answer after the stall.
    quint64 OwedApartMinMs = 0;
    quint64 OwedApartMaxMs = 0;
    // Every answer is lost for LossForMs from LossFromMs into the run.
    quint64 LossFromMs = 0;
    quint64 LossForMs = 0;
    // Judged from each write for as long as it stood as the last one, not
    // from the oldest write not yet taken.
    bool FromLastWrite = false;
    bool Throughout() const { return WriteEveryMs == 0; }
    bool OnDemand() const { return ReadEveryMs == 0; }
    bool Lossless() const { return LossPercent == 0 && !LossForMs && LostReads.empty(); }
    bool Stalls() const { return StallPerMille || StallEveryMs || StallAtForMs; }
    // The longest the program takes to read the record again once an
    // answer is known lost: the next poll, or the read the rule asks at the
    // unit's next answer once the read is out of time.
    quint64 ReadAgainMs() const
    {
        const quint64 rule = TRecordReadStamps::AnswerLostMs + StatusEveryMs;
        return OnDemand() ? rule : std::min(ReadEveryMs, rule);
    }
    bool OwnAnswerTimes() const { return AnswerMs || !AnswerSteps.empty() || AlternateMs; }
    // The longest of the answer times the row sets (0: the link's own).
    quint64 LongestSetAnswerMs() const
    {
        quint64 longest = std::max(AnswerMs, AlternateMs);
        for (const TAnswerStep& step : AnswerSteps)
            longest = std::max(longest, step.AnswerMs);
        return longest;
    }
    // The longest an answer takes (0: the link's own times without jitter).
    quint64 LongestAnswerMs() const { return LongestSetAnswerMs() * 11 / 10 + JitterMs; }
};

struct TReadsFigures {
    int Writes = 0;
    int Taken = 0;
    int StaleTaken = 0; // answers to reads sent before the last write, taken
    int Refused = 0;
    int MaxRefusedPerWrite = 0;
    int MaxLinesPerWrite = 0;
    int Lines = 0;
    int Reads = 0; // every record read sent: polls, waits and reads again
    int ReadsAgain = 0;
    int MaxReadsPerWindow = 0; // in AnswerLostMs
    int AnswersLost = 0;
    int LongestLossRun = 0; // answers lost in a row
    int Stalls = 0;
    // From the oldest write whose record was not yet taken (with writes
    // throughout: from the last write) to the take of an answer holding it.
    quint64 LongestUntakenMs = 0;
    // The same, less the time the unit stalled and the poll period after
    // each answer lost meanwhile.
    quint64 LongestUntakenBeyondLossesMs = 0;
    quint64 UntakenSumMs = 0;
    int UntakenCount = 0;
    // Of writes in a row with no answer lost and no stall, each apart from
    // the one before and standing until taken, with reads in flight when
    // made: the longest from the write to the take.
    quint64 LongestFastUntakenMs = 0;
    int FastWrites = 0;
    int NeverTaken = 0; // writes whose record was not taken before the next write or the end
    // The second half of the rule, judged on the unit's answering time as
    // the rule assumes it (the clock, each time without any answer counted
    // SilenceCountedMs at the most): answers to reads sent after the last
    // write refused once every read sent before it was out of time; and
    // records of the last write not taken within ReReadMs once answers were
    // refused after it, no read was in flight and every read was out of
    // time (the rule reads again at the unit's next answer).
    int MissedTakes = 0;
    int MissedReReads = 0;
    int FreshWaits = 0;
    int FreshWaitsGivenUp = 0;
    // Given up: the answer to the wait's own read was lost; two answers or
    // more were lost (LossesBeforeWaitMs before it to its end); the unit
    // stalled meanwhile; none of these.
    int GivenUpOwnAnswerLost = 0;
    int GivenUpAnswersLost = 0;
    int GivenUpStalled = 0;
    int GivenUpOtherwise = 0;
    quint64 RunMs = SimulatedMs;
    double ReadsAgainPerSecond() const { return ReadsAgain / (RunMs / 1000.0); }
    quint64 AverageUntakenMs() const { return UntakenCount ? UntakenSumMs / quint64(UntakenCount) : 0; }
};

std::ostream& operator<<(std::ostream& out, const TReadsFigures& f);
void PrintTo(const TReadsRow& row, std::ostream* out);

// The rows of the table: a write every 1, 3, 5, 10 and 30 s at 0, 1, 5 and
// 20 % of the answers lost; the unit stalling or late now and then; bursts
// of writes; writes faster than the round trip throughout; answers that
// take 0.5 to 4.5 s, with reads 0.1, 1 and 3 s apart; a minute of slow
// answers between fast ones; answer times that change: a unit that becomes
// slower than its reads, answers rising, jittering and alternating; stalls
// with the answers owed after them.
const std::vector<TReadsRow>& ReadsRows();

// A row drawn at random from Seed, judged from each write while it stood as
// the last one: ten minutes of a path of answer times (steady, rising,
// falling, jumping above or below the reads' spacing for a while or for
// good, jittering in order up to a read's spacing, alternating), 0 to 20 %
// of the answers lost, stalls with the answers they owe (for units that
// answer within 1.5 s), writes at random, reads 0.1 to 3 s apart. Every
// row keeps within what the record-read rule assumes.
TReadsRow RandomReadsRow(unsigned seed);
// The longest a write's record may stand untaken as the last write, beyond
// lost answers and stalls: AnswerLostMs, the row's longest answer time and
// twice the time to read again (ReadAgainMs).
quint64 LastWriteTakenBound(const TReadsRow& row);
// The longest answer the link brings: the row's, or the link's own times.
quint64 AnswerBoundMs(const TReadsRow& row);
// What a row drawn at random breaks of the rule's two halves (empty: none):
// a stale answer taken; an answer to a read after the last write refused
// once every read before it was out of time; a record not read again when
// nothing else could bring it; on a record polled at least every 3 s, a
// write's record untaken beyond LastWriteTakenBound; with nothing lost, a
// write that overtook reads in flight not taken within AnswerBoundMs.
std::string PropertyFault(const TReadsRow& row, const TReadsFigures& figures);
// The time the rule takes to read a record again once nothing else can
// bring it: the wait after writes close together, the unit's next status
// answer and the answer's round trip.
quint64 ReReadMs(const TReadsRow& row);

// Runs an hour of Row on Unit (open, its slot tracked here) while the
// manual clock Clock is installed, the link's and the unit's chances drawn
// from Seed.
class TRecordReadLink {
public:
    TRecordReadLink(TTestUnit& unit, const TReadsRow& row, platform::ManualClock& clock, unsigned seed);
    TRecordReadLink(const TRecordReadLink&) = delete;
    TRecordReadLink& operator=(const TRecordReadLink&) = delete;
    TReadsFigures Run();

private:
    struct TToUnit {
        quint64 At = 0;
        bool Write = false;
        int Read = -1; // its index in m_reads; -1 with Write false: a status poll
    };
    struct TToProgram {
        quint64 At = 0;
        int Version = 0;
        bool Status = false;
        int Read = -1; // its index in m_reads
    };
    struct TReadOnTheLink {
        quint64 SentAt = 0;
        bool Lost = false;
        quint64 DownMs = 0; // its answer's way back (rows with answer times)
        bool Answered = false; // its answer arrived
        quint64 Answering = 0; // the unit's answering time when it left
    };

    void Write(quint64 now);
    void Settle();
    void StartFreshWait(quint64 now);
    void GiveUpFreshWait(quint64 now);
    quint64 OneWay();
    quint64 AnswerTime(quint64 now);
    quint64 PathAnswerMs(quint64 into) const;
    void Stall(quint64 length);
    void FoldUntaken(quint64 now);
    void CountReadsAgain(std::size_t from);
    void Excuse(quint64 from, quint64 to);
    void PutSentOnTheLink(quint64 now);
    void ToUnit(const TToUnit& frame);
    void UnitTakes(const TToUnit& frame);
    void StatusTaken(const TToUnit& frame, bool lost);
    bool LinkLoses(quint64 into);
    void Answer(const TToProgram& answer);
    void Taken(quint64 now);
    quint64 Answering(quint64 now) const;
    void CheckReRead(quint64 now);

    TTestUnit& m_unit;
    const TReadsRow& m_row;
    platform::ManualClock& m_clock;
    QObject m_context;
    std::mt19937 m_random;
    quint64 m_start = 0;
    TReadsFigures m_figures;
    std::size_t m_sentSeen = 0;
    std::deque<TToUnit> m_toUnit;
    std::deque<TToProgram> m_toProgram;
    std::deque<TToProgram> m_statusToProgram; // in their own order
    std::deque<quint64> m_readTimes;
    std::vector<TReadOnTheLink> m_reads;
    std::vector<std::pair<quint64, quint64>> m_stalls; // from, to
    quint64 m_upAt = 0;
    quint64 m_statusUpAt = 0;
    quint64 m_statusDownAt = 0;
    quint64 m_downAt = 0;
    quint64 m_unitFreeAt = 0;
    int m_unitVersion = 0;
    int m_lossRun = 0;
    int m_writes = 0;
    quint64 m_untakenSince = 0; // 0: every write's record was taken
    quint64 m_untakenExcused = 0; // stalled or within PollMs of a lost answer, since
    quint64 m_excusedUntil = 0;
    int m_refusedSinceWrite = 0;
    int m_linesSinceWrite = 0;
    quint64 m_freshWaitFrom = 0; // 0: no wait
    int m_freshWaitRead = -1;
    quint64 m_nextStallAt = 0; // the row's stalls every StallEveryMs
    bool m_stalledAt = false; // the row's one stall, once
    quint64 m_stallEndAt = 0; // the reads arriving before it are owed
    quint64 m_owedFirstAt = 0; // the earliest first answer after the last stall
    quint64 m_lastWriteAt = 0;
    bool m_fast = false; // the last write is judged as fast (TReadsFigures)
    // The unit's answering time, as of its last answer.
    bool m_answered = false;
    quint64 m_answering = 0;
    quint64 m_lastArrivalAt = 0;
    int m_inFlight = 0; // reads neither answered nor lost
    // Of the last write: its record not taken yet, its first read after it
    // (in m_reads), the answers that came after it, and the time by which a
    // read again must have brought its record (0: none owed).
    bool m_lastUntaken = false;
    std::size_t m_firstAfterWrite = 0;
    int m_answersAfterWrite = 0;
    quint64 m_reReadBy = 0;
    bool m_reReadMissed = false;
};

// Row run on a unit of the test family, opened for it, on a manual clock of
// its own, the chances drawn from Seed.
TReadsFigures RunReadsRow(const TReadsRow& row, unsigned seed);

} // namespace record_reads
