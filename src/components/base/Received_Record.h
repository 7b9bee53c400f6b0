#pragma once
// A copy of a card record as the unit sent it, kept for the roads that send
// the record back with a few bytes changed (the unit's own copy, not the
// operator's edits).
//
// Each copy remembers the writes of its slot's record the program had sent
// when it was taken (TAbstractQelUnit::RecordWrites): the answer it came in
// was taken then (TakeRecordAnswer), so it holds the record as the program
// last wrote it. A road that replaces the copy with the record it has just
// written remembers the writes after that write. While the slot's writes are
// still that many, the copy is current; once the program writes the record
// again, it holds the record from before that write, and sending it back
// would undo what the write changed. Such a road reads the record again
// first (TAbstractQelUnit::ReadCurrentRecords).
#include <QtGlobal>

#include <memory>
#include <utility>

// One record: none until it is first given, then replaced whole. A reader
// that keeps Shared() across a wait keeps the copy it read, whatever
// replaces it meanwhile.
template <class Record>
class TRecordHolder {
public:
    bool Held() const { return m_record != nullptr; }
    const Record* Get() const { return m_record.get(); }
    // The copy itself: a later copy replaces it, it is never changed.
    std::shared_ptr<const Record> Shared() const { return m_record; }
    void Replace(Record record) { m_record = std::make_shared<const Record>(std::move(record)); }
    void Clear() { m_record.reset(); }

private:
    std::shared_ptr<const Record> m_record;
};

template <class Record>
class TReceivedRecord : public TRecordHolder<Record> {
public:
    // The writes of the slot's record sent when this copy was taken.
    quint64 Writes() const { return m_writes; }
    // Held, and the writes of the slot's record are still those it was
    // taken with (Writes is the slot's count now).
    bool Current(quint64 writes) const { return this->Held() && m_writes == writes; }
    // A copy taken when the slot's writes were Writes.
    void Replace(Record record, quint64 writes)
    {
        TRecordHolder<Record>::Replace(std::move(record));
        m_writes = writes;
    }
    void Clear()
    {
        TRecordHolder<Record>::Clear();
        m_writes = 0;
    }

private:
    quint64 m_writes = 0;
};
