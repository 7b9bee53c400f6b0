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
    if (reads.Open.size() >= MaxOpenReads)
        reads.Open.pop_front();
    reads.Open.push_back({ reads.Writes, platform::GetTickCount64() });
}

bool TRecordReadStamps::AnswerIsCurrent(int slot)
{
    const auto found = m_slots.find(slot);
    if (found == m_slots.end())
        return true;
    TSlotReads& reads = found->second;
    if (reads.Open.empty())
        return true;
    // The oldest open read's answer, or, past the overdue reads, a later
    // read's: the first read still in time ends what it may answer.
    const quint64 now = platform::GetTickCount64();
    bool current = true;
    for (const TStamp& read : reads.Open) {
        current = current && read.Writes == reads.Writes;
        if (now - read.SentAt < AnswerLostMs)
            break;
    }
    reads.Open.pop_front();
    return current;
}
