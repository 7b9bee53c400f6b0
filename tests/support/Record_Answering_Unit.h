#pragma once
// A unit of any class whose datagrams are captured (TCapturing) and whose
// card records a unit of the test answers, late: each read of a slot it
// holds a record of is answered with the record as the unit held it when
// the read reached it (the record the test gave it, or the last write of
// the slot, or the record a message that changes it left: ChangeOn), and
// the answers wait until the test lets them go
// (SetAnswering), then leave in the order of their reads from the event
// loop (a wait's step on the manual clock). So a road that runs right after
// a write of the record finds the answers to the reads after the write
// still on their way. A record write (type 5) names its slot and carries
// the record after it, and an answer is message 3 with the slot byte and the
// record; a family whose unit writes or answers otherwise says so
// (WrittenRecord, AnsweredSlot, Answer).
#include "Unit_Test_Support.h"

#include <QByteArray>
#include <QTimer>

#include <deque>
#include <map>

template <class Unit>
class TRecordAnswering : public TCapturing<Unit> {
public:
    using TCapturing<Unit>::TCapturing;
    TRecordAnswering() = default;

    // The record of Slot the unit holds: the bytes after the slot byte of
    // a read's answer.
    void Hold(int slot, const QByteArray& record) { m_records[slot] = record; }
    // A message of Type leaves the unit holding Record as Slot's record (a
    // restore of the factory defaults).
    void ChangeOn(quint8 type, int slot, const QByteArray& record) { m_changes.insert({ type, { slot, record } }); }
    // The answers leave (the waiting ones first) while on; off, they wait.
    void SetAnswering(bool on)
    {
        m_answering = on;
        Schedule();
    }
    int AnswersWaiting() const { return int(m_waiting.size()); }
    // The first answer waiting arrives now, answering on or off.
    void LetOneGo()
    {
        if (m_waiting.empty())
            return;
        const QByteArray answer = m_waiting.front();
        m_waiting.pop_front();
        Deliver(*this, answer);
    }

protected:
    qint64 TransmitDatagram(QUdpSocket* socket, const char* data, int length, const QHostAddress& host,
        quint16 port) override
    {
        const qint64 sent = TCapturing<Unit>::TransmitDatagram(socket, data, length, host, port);
        if (length > SlotByte) {
            const auto changed = m_changes.equal_range(quint8(data[5]));
            for (auto change = changed.first; change != changed.second; ++change)
                m_records[change->second.first] = change->second.second;
            QByteArray record;
            const auto written = m_records.find(WrittenRecord(data, length, record));
            if (written != m_records.end())
                written->second = record;
            const int slot = AnsweredSlot(quint8(data[SlotByte]));
            const auto held = m_records.find(slot);
            if (held != m_records.end() && quint8(data[5]) == 3) {
                m_waiting.push_back(Answer(slot, held->second));
                Schedule();
            }
        }
        return sent;
    }
    static constexpr int SlotByte = 8;
    // The slot whose record a frame to the unit writes, and the record;
    // -1 when it writes none.
    virtual int WrittenRecord(const char* data, int length, QByteArray& record) const
    {
        if (quint8(data[5]) != 5)
            return -1;
        record = QByteArray(data + SlotByte + 1, length - SlotByte - 1);
        return quint8(data[SlotByte]);
    }
    // The slot whose record answers a read naming Slot.
    virtual int AnsweredSlot(int slot) const { return slot; }
    // The unit's answer with Slot's record.
    virtual QByteArray Answer(int slot, const QByteArray& record) const
    {
        return Frame(3, QByteArray(1, char(slot)) + record);
    }

private:
    void Schedule()
    {
        if (m_answering && !m_waiting.empty())
            QTimer::singleShot(0, this, [this] { AnswerNext(); });
    }
    void AnswerNext()
    {
        if (!m_answering)
            return;
        LetOneGo();
        Schedule();
    }

    std::map<int, QByteArray> m_records;
    std::multimap<quint8, std::pair<int, QByteArray>> m_changes;
    std::deque<QByteArray> m_waiting;
    bool m_answering = false;
};
