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
quint64 Since(quint64 now, quint64 then, quint64 most = ~quint64(0))
{
    return now > then ? std::min(now - then, most) : 0;
}

} // namespace

void TRecordReadStamps::Track(int slot) { m_slots.try_emplace(slot); }

quint64 TRecordReadStamps::Answering(const TSlotReads& reads, quint64 now)
{
    return reads.Answering + Since(now, reads.LastAnswerAt, AnswerLostMs);
}

quint64 TRecordReadStamps::AnswerTimeout(const TSlotReads& reads)
{
    if (!reads.Learned)
        return MinAnswerTimeoutMs;
    // No more than twice the least answer time lately (or that and
    // MinAnswerTimeoutMs): answers matched one read too old while an
    // answer was lost look slower by a read's spacing, and would otherwise
    // teach a timeout that keeps them in time.
    const quint64 most = std::max(2 * reads.LeastMs, reads.LeastMs + MinAnswerTimeoutMs);
    // And no less than a quarter over the smoothed answer time: answers
    // that vary little for long teach few deviations.
    const quint64 learned = std::max(reads.SmoothedMs + 4 * reads.DeviationMs, reads.SmoothedMs * 5 / 4);
    return std::clamp(std::min(learned, most), MinAnswerTimeoutMs, AnswerLostMs);
}

void TRecordReadStamps::Learn(TSlotReads& reads, quint64 answerMs)
{
    if (!reads.Learned) {
        reads.Learned = true;
        reads.SmoothedMs = answerMs;
        reads.DeviationMs = answerMs / 2;
        return;
    }
    const quint64 deviation = answerMs > reads.SmoothedMs ? answerMs - reads.SmoothedMs : reads.SmoothedMs - answerMs;
    reads.DeviationMs = (3 * reads.DeviationMs + deviation) / 4;
    reads.SmoothedMs = (7 * reads.SmoothedMs + answerMs) / 8;
}

void TRecordReadStamps::Forget(TSlotReads& reads, quint64 now)
{
    // The reads in doubt whose time is out, by the timeout as learned now
    // from their own sending (and CatchUpMs after the doubt at the least):
    // their answers came or were lost.
    const quint64 timeout = AnswerTimeout(reads);
    reads.Open.erase(std::remove_if(reads.Open.begin(), reads.Open.end(),
                         [&](const TStamp& read) {
                             return read.DoubtAt && now > read.SentAt + timeout
                                 && now > read.DoubtAt + CatchUpMs;
                         }),
        reads.Open.end());
    // The last resort, whatever the answer times.
    const quint64 answering = Answering(reads, now);
    while (!reads.Open.empty() && Since(answering, reads.Open.front().SentAnswering, ForgetMs) >= ForgetMs)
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
    const quint64 answering = Answering(reads, now);
    if (reads.Open.size() < MaxOpenReads) {
        reads.Open.push_back({ reads.Writes, now, answering, 1, 0 });
        return;
    }
    // Full: the newest entry stands for this read too. It keeps its own
    // (older, so no higher) write count and takes this read's times, so
    // that it is judged and forgotten as strictly as either read; no answer
    // came since this read left, so it is in no doubt.
    TStamp& newest = reads.Open.back();
    ++newest.Count;
    newest.SentAt = now;
    newest.SentAnswering = answering;
    newest.DoubtAt = 0;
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
    const quint64 timeout = AnswerTimeout(reads);
    TStamp& oldest = reads.Open.front();
    const quint64 sentAt = oldest.SentAt;
    const quint64 waited = Since(now, sentAt);
    verdict.Take = oldest.Writes == reads.Writes;
    if (--oldest.Count == 0)
        reads.Open.pop_front();
    // Every answer teaches the answer time as matched (the first in full,
    // before which no answer is late and no read in doubt): it is never
    // matched to a read later than its own, so its time is never less
    // than its own. The least answer time is learned from the first
    // answer and from those no other read may have had: no later read
    // open that left at least 7/8 of the least answer time ago.
    const bool learned = reads.Learned;
    const quint64 counted = learned ? std::min(waited, 2 * timeout) : waited;
    const quint64 least = reads.LeastMs * 7 / 8;
    const bool alone = std::all_of(reads.Open.begin(), reads.Open.end(),
        [&](const TStamp& read) { return read.SentAt == sentAt || Since(now, read.SentAt) < least; });
    if (!learned || (alone && counted < reads.LeastMs))
        reads.LeastMs = counted;
    else if (alone)
        reads.LeastMs += (counted - reads.LeastMs) / 4;
    Learn(reads, counted);
    if (learned && waited > timeout) {
        // Late for its read: the answer may be a later read's, the answers
        // before it lost, or the unit stalled. The oldest read it may
        // answer in time and the reads before it are put in doubt: a unit
        // that answers again after a stall answers them within the
        // timeout, so if they are still open then, their answers came or
        // were lost.
        const auto later = std::find_if(reads.Open.begin(), reads.Open.end(),
            [&](const TStamp& read) { return Since(now, read.SentAt) <= timeout; });
        if (later != reads.Open.end())
            for (auto read = reads.Open.begin(); read <= later; ++read)
                if (!read->DoubtAt)
                    read->DoubtAt = now;
    }
    if (verdict.Take)
        return verdict;
    // A refused answer reads the record again once (at most MaxReadsAgain
    // within AnswerLostMs); the first after a write is told.
    verdict.Tell = reads.ToldWrites != reads.Writes;
    reads.ToldWrites = reads.Writes;
    verdict.ReadsAgain = int(reads.ReadsAgain.size()) < MaxReadsAgain ? 1 : 0;
    if (verdict.ReadsAgain)
        reads.ReadsAgain.push_back(now);
    return verdict;
}
