#pragma once
// The reads of a unit's card records that a write of the same record may
// overtake. A unit answers a slot's record reads in order; an answer to a
// read sent before the program last wrote the record holds the record as it
// was before that write: such an answer is not taken, and the record is
// read again.
//
// The transport notes every frame as it leaves (FrameSent): a slot record
// read (type 3) is stamped with the count of the slot's record writes sent
// so far, and with the unit's answering time (below); and every frame that
// arrives from the unit (UnitAnswered). A write of a slot's record is a
// record write (type 5) naming the slot, or any message a family names as
// changing the record on the unit (ChangedBy: a restore of the factory
// defaults, a block written with a message of its own); such a message is
// a write of each record it changes. Only the slots a family tracks are
// stamped; every other answer, and an answer no read is open for (a record
// the unit sends of its own accord), is taken as it comes. A unit whose
// record answers name no slot may answer reads naming other slots with a
// tracked slot's record: such reads are stamped as that slot's
// (SameRecord), so that every read its answers may answer is open.
//
// What is assumed of the unit and the link, and nothing of its answer times
// besides:
// - the reads reach the unit, are answered and their answers arrive in the
//   order the reads left, each read once at the most;
// - every record of a tracked slot that arrives while reads are open
//   answers one of them (none of the unit's own accord);
// - an answer arrives within AnswerLostMs of its read, or never, counted in
//   the unit's answering time: the clock's time with each silence of the
//   unit (a time in which nothing at all arrives from it: no status reply,
//   no record, no answer of any kind) counted SilenceCountedMs at the most.
//   A slot the program reads only now and then is not silent while the unit
//   answers its status polls (every second by default). No silence counts
//   more than it lasted, so a unit that answers a record read within
//   AnswerLostMs by the clock keeps to it whatever its answer times do
//   (steady, rising, falling, jumping, jittering). A unit that stalls (falls
//   silent as a whole) keeps to it when it answers the reads it owes within
//   CatchUpMs of its first answer after the stall, does not stall again
//   before, and the reads it owes had waited no longer than AnswerLostMs -
//   SilenceCountedMs - CatchUpMs (1.5 s) when its answers stopped: the
//   stall counts SilenceCountedMs. A card whose record reads stall while
//   the unit goes on answering is not assumed.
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
// The record as last written is taken, the second half: after a write, once
// the reads lost before it are out of time, the first answer to a read sent
// after the write is taken; and when every such answer came before that
// and was refused, the answer to the read the rule asks at the unit's next
// answer is. Every read open from before the write takes one answer before
// the record can be taken: its own, or a later read's when its own was
// lost, and that later read then stands open although its answer came. No
// answer time tells such a read from one still to be answered, so once no
// read from before the write is open and the record is still not taken,
// every answer refused since may have been one of the reads sent since:
// they count as answers to come less those refused. While reads from
// before the write are open, the reads sent since count as answers to come.
// The reads asked (ReadsAgain, or TReadsAsked behind a write and at the
// unit's answers) are what is missing for the record to be taken in a
// round trip: the reads open from before the write, and one, less the
// answers to come.
// - A write (the first of writes closer than WritesApartMs) asks them at
//   once, more by the share of answers that lately did not come back (a
//   third more at the most) and two deviations of the losses among them.
//   A write that finds no read open asks none: the first answer to the
//   program's own next read is taken. While the unit is silent (stalled)
//   the reads it owes come back by themselves: a write asks only for one
//   read after it.
// - A refused answer asks what is still missing, and so does every answer
//   of the unit while the last write's record is not taken and answers were
//   refused since it or reads from before it are open (AnswerLostMs after a
//   lost answer its read is out of time, and the record is read past it);
//   at the unit's answers MaxSeeks times a write at the most. While writes
//   come closer together than WritesApartMs, nothing is asked after them
//   until the last is WritesApartMs old.
// - The reads asked within AnswerLostMs are MaxReadsAgain, or twice the
//   reads the program sent of its own in that time, at the most: a write
//   that needs more is asked none, and nothing is asked until AnswerLostMs
//   after the last read asked, so that the reads thin out to the program's
//   own and the reads lost answers left standing beyond those run out.
// So with no answer lost the record is taken in a round trip from the write
// (reads in flight, answered and refused, and the reads asked behind them),
// or with the program's own next read when none was in flight. With answers
// lost, the reads they left standing are out of time within AnswerLostMs of
// answering time; a read's answer lost after the write delays the record to
// the program's next read, or to AnswerLostMs and the unit's next answer.
// No read is asked while the unit says nothing.
//
// Only the first refused answer after a write is told on the console
// (Tell).
#include <QtGlobal>

#include <cstddef>
#include <deque>
#include <map>
#include <vector>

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
    // The times a write's record is read again at the unit's answers.
    static constexpr int MaxSeeks = 3;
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
    // Every frame of message Type that leaves changes the Records (slots)
    // on the unit: it counts as a write of each of them that is tracked.
    void ChangedBy(quint8 type, std::vector<int> records);
    // A read or a write naming Slot is one of Record's record (a tracked
    // slot): the unit answers a read of either with that record.
    void SameRecord(int slot, int record);
    // A frame (header included) left for the unit; after a write of a record
    // (a record write, or a message that changes records) each record
    // written is to be read again as asked.
    std::vector<TReadsAsked> FrameSent(const char* frame, int length);
    // An answer with Slot's record arrived: Take is false when it may answer
    // a read sent before the record's last write.
    TVerdict Answer(int slot);
    // A frame of any kind arrived from the unit (after its handler ran): the
    // records to read again, of the slots whose last write's record nothing
    // may bring any more.
    std::vector<TReadsAsked> UnitAnswered();
    // The writes of Slot's record sent so far (0 for a slot not tracked). A
    // copy of the record the unit sent, taken when this was N, holds the
    // record as the program last wrote it while this is still N.
    quint64 Writes(int slot) const;
    // Of those, the ones by a message other than a record write (ChangedBy):
    // a record the program holds as it last wrote it, or as the unit sent
    // it since, is from before such a change once this has moved.
    quint64 Changes(int slot) const;

private:
    struct TStamp {
        quint64 Writes = 0; // the record's writes when the read was sent
        quint64 SentAnswering = 0; // the unit's answering time then
        int Count = 1; // reads it stands for
    };
    struct TSlotReads {
        quint64 Writes = 0;
        quint64 Changes = 0; // of the writes, those by other messages
        quint64 ToldWrites = 0; // the writes the console last told of
        quint64 LastWriteAt = 0; // of the last write (Writes above 0)
        // The last write came within WritesApartMs of the one before.
        bool Burst = false;
        // Since the last write: no answer taken, the answers refused and
        // the reads asked at the unit's answers.
        bool Untaken = false;
        int Refused = 0;
        int Seeks = 0;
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
    enum class TAsking { Write, Refused, UnitAnswer };
    // The time the unit has been answering: the clock's time, with each
    // silence counted SilenceCountedMs at the most (none before the first
    // answer).
    quint64 Answering(quint64 now) const;
    void NoteAnswer(quint64 now);
    void Forget(TSlotReads& reads, quint64 now) const;
    // The reads missing for the last write's record to be taken in a round
    // trip, asked when the reads asked lately allow them all; at a Write,
    // nothing is asked for a while when they do not.
    int AskReads(TSlotReads& reads, quint64 now, TAsking when);
    void SetUntaken(TSlotReads& reads, bool untaken);
    // A write of the record of the slot Found leaves now.
    TReadsAsked Written(std::map<int, TSlotReads>::iterator found, quint64 now);
    std::map<int, TSlotReads> m_slots;
    // The messages besides record writes that change records, and which.
    std::map<quint8, std::vector<int>> m_changedBy;
    // The slots that name another slot's record, and whose.
    std::map<int, int> m_sameRecord;
    bool m_answered = false; // the unit answered
    quint64 m_answering = 0; // as of its last answer
    quint64 m_lastAnswerAt = 0;
    int m_untaken = 0; // slots whose last write's record is not taken
};
