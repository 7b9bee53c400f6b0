#include "base/Record_Read_Stamps.h"

#include "platform/Tick_Source.h"

namespace {

// Every unit frame: "KOVA", 0, the type, a word, then the payload, whose
// first byte is the slot in a record read and a record write.
constexpr int TypeByte = 5;
constexpr int SlotByte = 8;
constexpr quint8 RecordRead = 3;
constexpr quint8 RecordWrite = 5;

} // namespace

void TRecordReadStamps::Track(int slot) { m_slots.try_emplace(slot); }

void TRecordReadStamps::DropLost(TSlotReads& reads, quint64 now)
{
    while (!reads.Open.empty() && now - reads.Open.front().SentAt >= AnswerLostMs)
        reads.Open.pop_front();
}

void TRecordReadStamps::FrameSent(const char* frame, int length)
{
    if (m_slots.empty() || length <= SlotByte)
        return;
    const quint8 type = quint8(frame[TypeByte]);
    if (type != RecordRead && type != RecordWrite)
        return;
    const auto found = m_slots.find(quint8(frame[SlotByte]));
    if (found == m_slots.end())
        return;
    TSlotReads& reads = found->second;
    if (type == RecordWrite) {
        ++reads.Writes;
        return;
    }
    const quint64 now = platform::GetTickCount64();
    DropLost(reads, now);
    reads.Open.push_back({ reads.Writes, now });
}

bool TRecordReadStamps::AnswerIsCurrent(int slot)
{
    const auto found = m_slots.find(slot);
    if (found == m_slots.end())
        return true;
    TSlotReads& reads = found->second;
    DropLost(reads, platform::GetTickCount64());
    if (reads.Open.empty())
        return true;
    const TStamp answered = reads.Open.front();
    reads.Open.pop_front();
    return answered.Writes == reads.Writes;
}
