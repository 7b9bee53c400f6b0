#pragma once
// The reads of a unit's card records that a write of the same record may
// overtake. A unit answers a slot's record reads in order, so each answer
// belongs to the oldest read still open. A read sent before the program
// last wrote the record is answered with the record as it was before that
// write: such an answer is not taken, and the record is read again.
//
// The transport notes every frame as it leaves (FrameSent): a slot record
// read (type 3) is stamped with the count of the slot's record writes
// (type 5) sent so far. Only the slots a family tracks are stamped; every
// other answer, an answer no read is open for (a record the unit sends of
// its own accord) and an answer to a read sent after the last write are
// taken as they come. A read unanswered for AnswerLostMs may have lost its
// answer, or the answer may only be late: an answer then may be that read's
// or a later one's, and it is stale when any read it may answer was sent
// before the last write. Each answer closes one read, the oldest.
#include <QtGlobal>

#include <cstddef>
#include <deque>
#include <map>

class TRecordReadStamps {
public:
    static constexpr quint64 AnswerLostMs = 5000;
    // Open reads kept at the most (a unit that answers nothing).
    static constexpr std::size_t MaxOpenReads = 64;

    // The reads and writes of Slot's record are stamped from now on.
    void Track(int slot);
    // A frame (header included) left for the unit.
    void FrameSent(const char* frame, int length);
    // An answer with Slot's record arrived: false when it answers a read
    // sent before the record's last write (the caller drops it and reads
    // the record again).
    bool AnswerIsCurrent(int slot);

private:
    struct TStamp {
        quint64 Writes = 0; // the record's writes when the read was sent
        quint64 SentAt = 0;
    };
    struct TSlotReads {
        quint64 Writes = 0;
        std::deque<TStamp> Open;
    };
    std::map<int, TSlotReads> m_slots;
};
