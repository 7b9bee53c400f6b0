#pragma once
// The reads of a unit's card records that a write of the same record may
// overtake. A unit answers a slot's record reads in order; an answer to a
// read sent before the program last wrote the record holds the record as it
// was before that write: such an answer is not taken, and the record is
// read again.
//
// The transport notes every frame as it leaves (FrameSent): a slot record
// read (type 3) is stamped with the count of the slot's record writes
// (type 5) sent so far, and with the time. Only the slots a family tracks
// are stamped; every other answer, and an answer no read is open for (a
// record the unit sends of its own accord), is taken as it comes.
//
// An answer names no read, and answers may be lost: it answers the oldest
// open read, or a later one when the answers of those before it were lost.
// The rule gives each answer the oldest read it may answer and closes that
// one; the answer is stale when that read was sent before the last write
// (every later read was stamped with as many writes or more). A read is
// forgotten only once its answer came or was lost, so no answer is given a
// read later than its own and no stale answer is taken, as long as
// - the reads reach the unit, are answered and their answers arrive in the
//   order the reads left;
// - every record of a tracked slot that arrives while reads are open
//   answers one of them (none twice, none of the unit's own accord);
// - an answer comes within the answer timeout of its read or not at all
//   (a steady answer time, whatever it is up to AnswerLostMs, and however
//   far apart the reads are), unless the unit stalls: a unit that falls
//   silent and answers again answers, within CatchUpMs of its
//   first answer since, every read it was sent before that answer, and
//   does not stall again within AnswerLostMs.
//
// The answer timeout is learned from the unit's own answers, as a
// retransmission timeout is: the smoothed answer time and four deviations
// (a quarter over the smoothed time at the least), within
// MinAnswerTimeoutMs and AnswerLostMs, and no more than twice the least
// answer time lately (or that and MinAnswerTimeoutMs). Every answer
// teaches it as matched (an answer later than the timeout counts as twice
// the timeout at the most); the first in full, and before it nothing is in
// doubt (no loss is assumed). An answer is never matched to a read later
// than its own, so its time as matched is never less than its own: a unit
// whose answers take as long as its reads are apart, or longer, teaches
// its own answer time from its first answer on. The least answer time is
// learned from the first answer and from those no other read may have had
// (no later read open that left 7/8 of the least answer time ago or
// more): at once downwards, a quarter of the way upwards. Answers matched
// one read too old while a lost read is open look slower by a read's
// spacing; the bound keeps them from teaching a timeout that would keep
// them in time, and lets a timeout grown in a slow period come down with
// the unit's first fast answers.
//
// An answer later than the timeout for the read it is given may be a later
// read's, the answers before it lost, or the unit stalled. The oldest read
// it may answer in time (that waited no longer than the timeout) and every
// read before it are put in doubt, and forgotten once they waited longer
// than the timeout as learned by then, and CatchUpMs after the
// doubt at the least: had the unit only been slow, it would have answered
// them by then; a stalled unit answers the reads it owes at once. So a
// lost answer makes the next answer look one read older, and the first
// answer after the timeout of the next read meets its own read again, with
// the unit slower than its reads are apart too. The last resort, whatever
// the answer times: a read open while the unit answers others for ForgetMs
// of answering time (Answering: the clock's time less every silence beyond
// AnswerLostMs) is forgotten.
//
// The trade: a lost answer can be told from a slower one only where the
// reads are further apart than the answer times vary. With reads closer
// (0.1 s apart, answers of 1 s or more varying by a tenth), a lost read
// stays open until its answer would be later than the timeout, which is up
// to twice the unit's least answer time: every answer meanwhile is matched
// one read older, and refused after a write, so a write's record is taken
// that much later (at most the timeout after its own read's answer), and a
// refused answer reads the record again. No stale answer is taken for it.
// With 5 % of the answers lost and reads 0.1 s apart, a write's record is
// taken up to 1.7 s beyond lost answers with answers of 1 s, 4.5 s with
// answers of 3 s (1.2 and 3.4 s with none lost), at 0.85 to 2.9 re-reads a
// second. The tighter timeout also puts more reads in doubt with a fast
// unit: with a write every second and 20 % lost, 0.91 re-reads a second
// where 0.34 were, and a write's record taken up to 7.7 s after the write
// where it was 6.2 s (bench_record_reads, 20 hours a row).
//
// A refused answer reads the record again once (ReadsAgain), at most
// MaxReadsAgain times within AnswerLostMs, so that writes faster than the
// round trip cannot grow them. Only the first refused answer after a write
// is told on the console (Tell).
#include <QtGlobal>

#include <cstddef>
#include <deque>
#include <map>

class TRecordReadStamps {
public:
    static constexpr quint64 AnswerLostMs = 5000;
    static constexpr quint64 ForgetMs = 3 * AnswerLostMs;
    // The least answer timeout, whatever the unit's answer times, and the
    // timeout before any answer was learned from.
    static constexpr quint64 MinAnswerTimeoutMs = 250;
    // A unit back from a stall answers the reads it owes within this time
    // of its first answer since: a read in doubt is kept that long at the
    // least. Longer keeps the reads a lost answer put in doubt open beside
    // reads sent close together (a write a second: a fresh read and the
    // re-reads), so that their answers are matched one read older and
    // refused; at 62 ms the late answers of a stalled unit were given
    // later reads.
    static constexpr quint64 CatchUpMs = 125;
    static constexpr int MaxReadsAgain = 32;
    // Open reads kept apart (a unit long silent); past them the newest
    // entry stands for the further reads too, with its own (no higher)
    // write count and their time, which judges and forgets as strictly.
    static constexpr std::size_t MaxOpenReads = 256;

    struct TVerdict {
        bool Take = true; // the answer holds the record as last written
        int ReadsAgain = 0; // read the record again this many times
        bool Tell = false; // say so on the console
    };

    // The reads and writes of Slot's record are stamped from now on.
    void Track(int slot);
    // A frame (header included) left for the unit.
    void FrameSent(const char* frame, int length);
    // An answer with Slot's record arrived: Take is false when it may answer
    // a read sent before the record's last write.
    TVerdict Answer(int slot);

private:
    struct TStamp {
        quint64 Writes = 0; // the record's writes when the read was sent
        quint64 SentAt = 0; // the clock's time then
        quint64 SentAnswering = 0; // the slot's answering time then (Answering)
        int Count = 1; // reads it stands for
        // A late answer may have been a later read's, this one's lost, or
        // the unit stalled: the time of that answer (0: in no doubt).
        quint64 DoubtAt = 0;
    };
    struct TSlotReads {
        quint64 Writes = 0;
        quint64 ToldWrites = 0; // the writes the console last told of
        quint64 Answering = 0; // as of the last answer
        quint64 LastAnswerAt = 0;
        // The unit's answer times, learned from its answers as matched;
        // the least of them from the answers no other read may have had.
        bool Learned = false;
        quint64 SmoothedMs = 0;
        quint64 DeviationMs = 0;
        quint64 LeastMs = 0;
        std::deque<TStamp> Open;
        std::deque<quint64> ReadsAgain; // when the recent re-reads were asked
    };
    // The time the unit has been answering the slot's reads: the clock's
    // time, less every silence beyond AnswerLostMs.
    static quint64 Answering(const TSlotReads& reads, quint64 now);
    // The smoothed answer time and four deviations, within
    // MinAnswerTimeoutMs and AnswerLostMs and no more than twice the least
    // answer time (MinAnswerTimeoutMs before any answer was learned from).
    static quint64 AnswerTimeout(const TSlotReads& reads);
    static void Learn(TSlotReads& reads, quint64 answerMs);
    static void Forget(TSlotReads& reads, quint64 now);
    std::map<int, TSlotReads> m_slots;
};
