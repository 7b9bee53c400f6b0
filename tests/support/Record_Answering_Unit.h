#pragma once
// A unit of any class whose datagrams are captured (TCapturing) and whose
// card records a unit of the test answers, late: each read of a slot it
// holds a record of is answered with the record as the unit held it when
// the read reached it (TRecordsAsWritten: the record the test gave it, the
// last write of the slot, or the record a message that changes it left),
// and the answers wait until the test lets them go (SetAnswering), then
// leave in the order of their reads from the event loop (a wait's step on
// the manual clock). So a road that runs right after a write of the record
// finds the answers to the reads after the write still on their way. A
// family whose unit writes or answers its records otherwise says so through
// Records().
#include "Unit_Test_Support.h"

#include <QByteArray>
#include <QTimer>

#include <deque>

template <class Unit>
class TRecordAnswering : public TCapturing<Unit> {
public:
    using TCapturing<Unit>::TCapturing;
    TRecordAnswering() = default;

    // The record of Slot the unit holds: the bytes after the slot byte of
    // a read's answer.
    void Hold(int slot, const QByteArray& record) { m_records.Hold(slot, record); }
    // A message of Type leaves the unit holding Record as Slot's record (a
    // restore of the factory defaults).
    void ChangeOn(quint8 type, int slot, const QByteArray& record) { m_records.ChangeOn(type, slot, record); }
    TRecordsAsWritten& Records() { return m_records; }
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
        const QByteArray answer = m_records.Take(QByteArray(data, length));
        if (!answer.isEmpty()) {
            m_waiting.push_back(answer);
            Schedule();
        }
        return sent;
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

    TRecordsAsWritten m_records;
    std::deque<QByteArray> m_waiting;
    bool m_answering = false;
};
