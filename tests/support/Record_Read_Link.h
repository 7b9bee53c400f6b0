#pragma once
// An hour of a unit's card record read once a second (or at a row's own
// spacing) and written now and then, on the manual clock, over a simulated
// link that loses answers, to a simulated unit that answers in order (in a
// row's own answer time, if it has one) and now and then stalls. The unit
// object is the program's own (a test unit): its transport stamps the
// frames as they leave, TakeRecordAnswer judges each answer, writes the
// console line and reads again. Shared by the record-read table test and
// its benchmark (bench_record_reads), which runs the rows over many seeds.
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
    quint64 ReadEveryMs = PollMs; // the polls this far apart
    // An answer arrives this long after its read left, within 10 % either
    // way (0: the link's one-way times, 20 to 100 ms each way); SlowAnswerMs
    // instead for SlowForMs from SlowFromMs into the run.
    quint64 AnswerMs = 0;
    quint64 SlowFromMs = 0;
    quint64 SlowForMs = 0;
    quint64 SlowAnswerMs = 0;
    unsigned Seed = 0; // the table test's chances drawn from this (0: its own)
    bool Throughout() const { return WriteEveryMs == 0; }
    // The longest an answer takes (0: the link's own times).
    quint64 LongestAnswerMs() const { return std::max(AnswerMs, SlowAnswerMs) * 11 / 10; }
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
    int FreshWaits = 0;
    int FreshWaitsGivenUp = 0;
    // Given up: the answer to the wait's own read was lost; two answers or
    // more were lost (LossesBeforeWaitMs before it to its end); the unit
    // stalled meanwhile; none of these.
    int GivenUpOwnAnswerLost = 0;
    int GivenUpAnswersLost = 0;
    int GivenUpStalled = 0;
    int GivenUpOtherwise = 0;
    double ReadsAgainPerSecond() const { return ReadsAgain / (SimulatedMs / 1000.0); }
    quint64 AverageUntakenMs() const { return UntakenCount ? UntakenSumMs / quint64(UntakenCount) : 0; }
};

std::ostream& operator<<(std::ostream& out, const TReadsFigures& f);
void PrintTo(const TReadsRow& row, std::ostream* out);

// The rows of the table: a write every 1, 3, 5, 10 and 30 s at 0, 1, 5 and
// 20 % of the answers lost; the unit stalling or late now and then; bursts
// of writes; writes faster than the round trip throughout; answers that
// take 0.5 to 4.5 s, with reads 0.1, 1 and 3 s apart; a minute of slow
// answers between fast ones.
const std::vector<TReadsRow>& ReadsRows();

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
        int Read = -1; // its index in m_reads
    };
    struct TToProgram {
        quint64 At = 0;
        int Version = 0;
    };
    struct TReadOnTheLink {
        quint64 SentAt = 0;
        bool Lost = false;
        quint64 DownMs = 0; // its answer's way back (rows with answer times)
    };

    void Write(quint64 now);
    void Settle();
    void StartFreshWait(quint64 now);
    void GiveUpFreshWait(quint64 now);
    quint64 OneWay();
    quint64 AnswerTime(quint64 now);
    void Excuse(quint64 from, quint64 to);
    void PutSentOnTheLink(quint64 now);
    void UnitTakes(const TToUnit& frame);
    void Answer(int version);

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
    std::deque<quint64> m_readTimes;
    std::vector<TReadOnTheLink> m_reads;
    std::vector<std::pair<quint64, quint64>> m_stalls; // from, to
    quint64 m_upAt = 0;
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
};

} // namespace record_reads
