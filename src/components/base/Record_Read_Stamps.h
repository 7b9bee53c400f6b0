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
// The rule therefore gives each answer the oldest read it may answer and
// closes that one; the answer is stale when that read was sent before the
// last write (every later read was stamped with as many writes or more).
// An answer that takes a later read's place only makes a later answer look
// older, never a stale one fresh.
//
// A read unanswered for AnswerLostMs may have lost its answer, or the
// answer may only be late. A unit that answers at all answers a read within
// ForgetMs of the time it spends answering the slot (Answering: the clock's
// time less every silence beyond AnswerLostMs): an open read older than
// that is forgotten, since no answer arriving now can be its own, and the
// answer is matched among the younger reads. A unit that stalls or is gone
// ages nothing while it is silent, so the answers it sends when it comes
// back, however late, still meet their own reads. Without forgetting, every
// answer lost since the start stayed open, and one write cost a refused
// answer for each.
//
// A refused answer is read again (ReadsAgain): the first after a write as
// many times as stale reads are still open, and once more, which brings the
// answers that close them and one that is taken; every later one once, so
// that lost answers do not stop them. At most MaxReadsAgain go out within
// AnswerLostMs, so that writes faster than the round trip cannot grow them.
// Only the first refused answer after a write is told on the console
// (Tell).
#include <QtGlobal>

#include <cstddef>
#include <deque>
#include <map>

class TRecordReadStamps {
public:
    static constexpr quint64 AnswerLostMs = 5000;
    static constexpr quint64 ForgetMs = 3 * AnswerLostMs;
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
        quint64 SentAt = 0; // the slot's answering time then (Answering)
        int Count = 1; // reads it stands for
    };
    struct TSlotReads {
        quint64 Writes = 0;
        quint64 ToldWrites = 0; // the writes the console last told of
        quint64 Answering = 0; // as of the last answer
        quint64 LastAnswerAt = 0;
        std::deque<TStamp> Open;
        std::deque<quint64> ReadsAgain; // when the recent re-reads were asked
    };
    // The time the unit has been answering the slot's reads: the clock's
    // time, less every silence beyond AnswerLostMs.
    static quint64 Answering(const TSlotReads& reads, quint64 now);
    static void Forget(TSlotReads& reads, quint64 now);
    std::map<int, TSlotReads> m_slots;
};
