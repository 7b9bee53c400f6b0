#include "base/Record_Read_Stamps.h"

#include "platform/Tick_Source.h"

#include <algorithm>

namespace {

// Every unit frame: "KOVA", 0, the type, a word, then the payload, whose
// first byte is the slot in a record read and a record write.
constexpr int TypeByte = 5;
constexpr int SlotByte = 8;
constexpr quint8 RecordRead = 3;
constexpr quint8 RecordWrite = 5;

// The time from Then to Now, at most Most (a clock set back gives none).
quint64 Since(quint64 now, quint64 then, quint64 most) { return now > then ? std::min(now - then, most) : 0; }

} // namespace

void TRecordReadStamps::Track(int slot) { m_slots.try_emplace(slot); }

quint64 TRecordReadStamps::Answering(const TSlotReads& reads, quint64 now)
{
    return reads.Answering + Since(now, reads.LastAnswerAt, AnswerLostMs);
}

void TRecordReadStamps::Forget(TSlotReads& reads, quint64 now)
{
    const quint64 answering = Answering(reads, now);
    while (!reads.Open.empty() && Since(answering, reads.Open.front().SentAt, ForgetMs) >= ForgetMs)
        reads.Open.pop_front();
    while (!reads.ReadsAgain.empty() && Since(now, reads.ReadsAgain.front(), AnswerLostMs) >= AnswerLostMs)
        reads.ReadsAgain.pop_front();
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
    Forget(reads, now);
    const quint64 sentAt = Answering(reads, now);
    if (reads.Open.size() < MaxOpenReads) {
        reads.Open.push_back({ reads.Writes, sentAt, 1 });
        return;
    }
    // Full: the newest entry stands for this read too. It keeps its own
    // (older, so no higher) write count and takes this read's time, so
    // that it is judged and forgotten as strictly as either read.
    TStamp& newest = reads.Open.back();
    ++newest.Count;
    newest.SentAt = sentAt;
}

TRecordReadStamps::TVerdict TRecordReadStamps::Answer(int slot)
{
    TVerdict verdict;
    const auto found = m_slots.find(slot);
    if (found == m_slots.end())
        return verdict;
    TSlotReads& reads = found->second;
    const quint64 now = platform::GetTickCount64();
    Forget(reads, now);
    reads.Answering = Answering(reads, now);
    reads.LastAnswerAt = now;
    if (reads.Open.empty())
        return verdict;
    // The oldest read this answer may answer; the reads are stamped in the
    // order they left, so no later read was sent before fewer writes.
    TStamp& oldest = reads.Open.front();
    verdict.Take = oldest.Writes == reads.Writes;
    if (--oldest.Count == 0)
        reads.Open.pop_front();
    if (verdict.Take)
        return verdict;
    // The first refused answer after a write: as many reads as the stale
    // ones still open, and one, bring the answers that close them and one
    // that is taken; every later refused answer is read again once, so that
    // lost answers do not stop them.
    verdict.Tell = reads.ToldWrites != reads.Writes;
    reads.ToldWrites = reads.Writes;
    int wanted = 1;
    if (verdict.Tell)
        for (const TStamp& read : reads.Open) {
            if (read.Writes == reads.Writes || wanted >= MaxReadsAgain)
                break;
            wanted += read.Count;
        }
    verdict.ReadsAgain = std::max(0, std::min(wanted, MaxReadsAgain - int(reads.ReadsAgain.size())));
    for (int i = 0; i < verdict.ReadsAgain; ++i)
        reads.ReadsAgain.push_back(now);
    return verdict;
}
