#pragma once
// The reads of a unit's card records that a write of the same record may
// overtake. A unit answers a slot's record reads in order; an answer to a
// read sent before the program last wrote the record holds the record as it
// was before that write: such an answer is not taken, and the record is
// read again.
//
// The transport notes every frame as it leaves (FrameSent): a slot record
// read (type 3) is stamped with the count of the slot's record writes
// (type 5) sent so far, and with the slot's answering time (below). Only
// the slots a family tracks are stamped; every other answer, and an answer
// no read is open for (a record the unit sends of its own accord), is
// taken as it comes.
//
// What is assumed of the unit and the link, and nothing of its answer times
// besides:
// - the reads reach the unit, are answered and their answers arrive in the
//   order the reads left, each read once at the most;
// - every record of a tracked slot that arrives while reads are open
//   answers one of them (none of the unit's own accord);
// - an answer arrives within AnswerLostMs of its read, or never, counted in
//   the slot's answering time: the clock's time with each silence (a time
//   with none of the slot's answers) counted SilenceCountedMs at the most.
//   No silence counts more than it lasted, so a unit that answers within
//   AnswerLostMs by the clock keeps to it whatever its answer times do
//   (steady, rising, falling, jumping, jittering). A unit that stalls keeps
//   to it when it answers the reads it owes within CatchUpMs of its first
//   answer after the stall, does not stall again before, and the reads it
//   owes had waited no longer than AnswerLostMs - SilenceCountedMs -
//   CatchUpMs (1.5 s) when its answers stopped: the stall counts
//   SilenceCountedMs.
//
// The invariant, held by construction: a read is forgotten only once its
// answer can no longer come (its age in answering time, which never goes
// back, is over AnswerLostMs), and an answer is given the oldest read still
// open, which it closes. So when the answer to a read arrives, that read is
// still open (no earlier answer was given a read later than its own, by the
// same argument one answer earlier, and its time is not out), and the read
// the answer is given is that one or an older one, stamped with as many
// writes or fewer. The answer is taken only when that read was sent after
// the last write: then so was its own read, and the answer holds the
// record as last written. No stale answer is taken, whatever the answer
// times do within the bound.
//
// Reading again. A lost answer leaves its read open: every later answer is
// given the read before its own until the oldest open read's time is out,
// and while reads keep leaving such reads stand (no answer time tells a
// lost answer from a slower one): as many as leave within AnswerLostMs
// less the answer time (every silence counting SilenceCountedMs, two of
// them at the least). After a write each read open costs one refused
// answer, so the write (the last of writes closer than WritesApartMs) asks
// at once for as many reads as are open, and one: a round trip brings the
// answers that close the open reads and one that is taken. It asks more by
// the share of answers that lately did not come back (a third more at the
// most) and two deviations of the losses among them. A refused answer asks
// only for what is still missing (the reads open from before the last
// write and one, less those sent since), so refused answers do not feed
// more reads; nothing is asked at refused answers while writes come closer
// than WritesApartMs. While the unit is silent (stalled) the reads it owes
// come back by themselves: a write asks only for one read after it. The
// reads asked within AnswerLostMs are MaxReadsAgain, or twice the reads the
// program sent of its own in that time, at the most: a write that needs
// more is asked none, and nothing is asked until AnswerLostMs after the
// last read asked, so that the reads thin out to the program's own and the
// reads lost answers left standing beyond those run out (a refused answer
// that needs more asks none and leaves it to the next write). Without any
// read asked, a write's record is taken once the reads before it are out
// of time: within AnswerLostMs of answering time, a read's spacing and an
// answer time, a read's spacing later for each answer lost.
//
// Only the first refused answer after a write is told on the console
// (Tell).
#include <QtGlobal>

#include <cstddef>
#include <deque>
#include <map>

class TRecordReadStamps {
public:
    static constexpr quint64 AnswerLostMs = 5000;
    // A silence counts this much of the answering time at the most.
    static constexpr quint64 SilenceCountedMs = AnswerLostMs / 2;
    // A unit back from a stall answers the reads it owes within this time
    // of its first answer since (assumed, not timed).
    static constexpr quint64 CatchUpMs = 1000;
    // Writes closer together than this are one change: the reads are asked
    // after the last of them.
    static constexpr quint64 WritesApartMs = 250;
    // The reads asked within AnswerLostMs (or twice the program's own).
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
    struct TReadsAsked {
        int Slot = -1;
        int Reads = 0; // read Slot's record this many times
    };

    // The reads and writes of Slot's record are stamped from now on.
    void Track(int slot);
    // A frame (header included) left for the unit; after a record write the
    // record is to be read again as asked.
    TReadsAsked FrameSent(const char* frame, int length);
    // An answer with Slot's record arrived: Take is false when it may answer
    // a read sent before the record's last write.
    TVerdict Answer(int slot);
    // The writes of Slot's record sent so far (0 for a slot not tracked). A
    // copy of the record the unit sent, taken when this was N, holds the
    // record as the program last wrote it while this is still N.
    quint64 Writes(int slot) const;

private:
    struct TStamp {
        quint64 Writes = 0; // the record's writes when the read was sent
        quint64 SentAnswering = 0; // the slot's answering time then
        int Count = 1; // reads it stands for
    };
    struct TSlotReads {
        quint64 Writes = 0;
        quint64 ToldWrites = 0; // the writes the console last told of
        bool Answered = false; // an answer came
        quint64 Answering = 0; // as of the last answer
        quint64 LastAnswerAt = 0;
        quint64 LastWriteAt = 0; // of the last write (Writes above 0)
        std::deque<TStamp> Open;
        // The reads left and the reads asked within AnswerLostMs, by time.
        std::deque<quint64> SentReads;
        std::deque<quint64> Asked;
        quint64 QuietUntil = 0; // no read asked before
        // The reads sent and the answers come, each weighed down by every
        // later read: the share of answers that come back.
        double SentWeight = 0;
        double AnsweredWeight = 0;
    };
    // The time the unit has been answering the slot's reads: the clock's
    // time, with each silence counted SilenceCountedMs at the most (none
    // before the first answer).
    static quint64 Answering(const TSlotReads& reads, quint64 now);
    static void Forget(TSlotReads& reads, quint64 now);
    // The reads missing for the last write's record to be taken in a round
    // trip, asked when the reads asked lately allow them all; at a Write,
    // nothing is asked for a while when they do not.
    static int AskReads(TSlotReads& reads, quint64 now, bool write);
    std::map<int, TSlotReads> m_slots;
};
