#include "base/Record_Read_Stamps.h"

#include "platform/Tick_Source.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Every unit frame: "KOVA", 0, the type, a word, then the payload, whose
// first byte is the slot in a record read and a record write.
constexpr int TypeByte = 5;
constexpr int SlotByte = 8;
constexpr quint8 RecordRead = 3;
constexpr quint8 RecordWrite = 5;
// Each read sent weighs the reads and answers before it down by this.
constexpr double BackWeight = 1.0 / 64;
// The reads asked are a third over at the most for answers lost: a time in
// which the link lost every answer (a link down) says little of the losses
// once it is back.
constexpr double MinAnswersBack = 0.75;

// The time from Then to Now, at most Most (a clock set back gives none).
quint64 Since(quint64 now, quint64 then, quint64 most = ~quint64(0))
{
    return now > then ? std::min(now - then, most) : 0;
}

} // namespace

void TRecordReadStamps::Track(int slot) { m_slots.try_emplace(slot); }

quint64 TRecordReadStamps::Writes(int slot) const
{
    const auto found = m_slots.find(slot);
    return found == m_slots.end() ? 0 : found->second.Writes;
}

quint64 TRecordReadStamps::Answering(quint64 now) const
{
    if (!m_answered)
        return 0;
    return m_answering + Since(now, m_lastAnswerAt, SilenceCountedMs);
}

void TRecordReadStamps::NoteAnswer(quint64 now)
{
    m_answering = Answering(now);
    m_answered = true;
    m_lastAnswerAt = now;
}

void TRecordReadStamps::Forget(TSlotReads& reads, quint64 now) const
{
    // The reads are stamped in the order they left, so their times run
    // out from the oldest on.
    const quint64 answering = Answering(now);
    while (!reads.Open.empty() && Since(answering, reads.Open.front().SentAnswering) > AnswerLostMs)
        reads.Open.pop_front();
    while (!reads.Asked.empty() && Since(now, reads.Asked.front(), AnswerLostMs) >= AnswerLostMs)
        reads.Asked.pop_front();
    while (!reads.SentReads.empty() && Since(now, reads.SentReads.front(), AnswerLostMs) >= AnswerLostMs)
        reads.SentReads.pop_front();
}

void TRecordReadStamps::SetUntaken(TSlotReads& reads, bool untaken)
{
    if (reads.Untaken != untaken)
        m_untaken += untaken ? 1 : -1;
    reads.Untaken = untaken;
}

int TRecordReadStamps::AskReads(TSlotReads& reads, quint64 now, TAsking when)
{
    if (!reads.Untaken || now < reads.QuietUntil)
        return 0;
    // Writes close together: nothing after them until the last is old.
    if (when != TAsking::Write && reads.Burst && Since(now, reads.LastWriteAt) < WritesApartMs)
        return 0;
    if (when == TAsking::UnitAnswer && reads.Seeks >= MaxSeeks)
        return 0;
    // Every read open from before the last write takes one answer (its own,
    // or a later read's when its own was lost), and the answer after them is
    // taken. The reads sent since bring as many answers; once none from
    // before is open, less the answers refused since (each may have been one
    // of theirs, its read standing open). The reads asked bring as many as
    // the share of answers that lately came back, less two deviations of the
    // losses among them.
    int before = 0;
    int since = 0;
    for (const TStamp& read : reads.Open)
        (read.Writes == reads.Writes ? since : before) += read.Count;
    // Nothing refused and nothing open from before: the program's own next
    // read brings the record.
    if (before == 0 && reads.Refused == 0)
        return 0;
    // A unit silent for long has stalled: the reads it owes come back by
    // themselves, and one read after the write brings the answer taken.
    const bool silent = m_answered && Since(now, m_lastAnswerAt) >= SilenceCountedMs;
    const int coming = before > 0 ? since : std::max(0, since - reads.Refused);
    int missing = (silent ? 1 : before + 1) - coming;
    if (missing <= 0)
        return 0;
    if (!silent && reads.SentWeight > 0) {
        const double back = std::clamp(reads.AnsweredWeight / reads.SentWeight, MinAnswersBack, 1.0);
        // And two deviations of the answers lost among them over.
        missing = int(std::ceil(missing / back + 2 * std::sqrt(missing * (1 - back))));
    }
    const int asked = int(reads.Asked.size());
    const int own = int(reads.SentReads.size()) - asked;
    if (asked + missing > std::max(MaxReadsAgain, 2 * own)) {
        // More than allowed: none; after a write, none until AnswerLostMs
        // after the last read asked, so that the reads thin out to the
        // program's own and those the lost answers left standing run out.
        if (when == TAsking::Write)
            reads.QuietUntil = (reads.Asked.empty() ? now : reads.Asked.back()) + AnswerLostMs;
        return 0;
    }
    if (when == TAsking::UnitAnswer)
        ++reads.Seeks;
    reads.Asked.insert(reads.Asked.end(), std::size_t(missing), now);
    return missing;
}

void TRecordReadStamps::ChangedBy(quint8 type, std::vector<int> records) { m_changedBy[type] = std::move(records); }

void TRecordReadStamps::SameRecord(int slot, int record) { m_sameRecord[slot] = record; }

quint64 TRecordReadStamps::Changes(int slot) const
{
    const auto found = m_slots.find(slot);
    return found == m_slots.end() ? 0 : found->second.Changes;
}

TRecordReadStamps::TReadsAsked TRecordReadStamps::Written(std::map<int, TSlotReads>::iterator found, quint64 now)
{
    TReadsAsked asked;
    TSlotReads& reads = found->second;
    Forget(reads, now);
    const bool apart = reads.Writes == 0 || Since(now, reads.LastWriteAt) >= WritesApartMs;
    ++reads.Writes;
    reads.LastWriteAt = now;
    reads.Burst = !apart;
    reads.Refused = 0;
    reads.Seeks = 0;
    SetUntaken(reads, true);
    if (apart) {
        asked.Slot = found->first;
        asked.Reads = AskReads(reads, now, TAsking::Write);
    }
    return asked;
}

std::vector<TRecordReadStamps::TReadsAsked> TRecordReadStamps::FrameSent(const char* frame, int length)
{
    std::vector<TReadsAsked> asked;
    if (m_slots.empty() || length <= TypeByte)
        return asked;
    const quint8 type = quint8(frame[TypeByte]);
    const quint64 now = platform::GetTickCount64();
    // A message that changes records: a write of each one tracked.
    if (const auto changes = m_changedBy.find(type); changes != m_changedBy.end()) {
        for (int slot : changes->second) {
            const auto found = m_slots.find(slot);
            if (found == m_slots.end())
                continue;
            ++found->second.Changes;
            if (const TReadsAsked reads = Written(found, now); reads.Reads > 0)
                asked.push_back(reads);
        }
        return asked;
    }
    if ((type != RecordRead && type != RecordWrite) || length <= SlotByte)
        return asked;
    int slot = quint8(frame[SlotByte]);
    if (const auto same = m_sameRecord.find(slot); same != m_sameRecord.end())
        slot = same->second;
    const auto found = m_slots.find(slot);
    if (found == m_slots.end())
        return asked;
    if (type == RecordWrite) {
        if (const TReadsAsked reads = Written(found, now); reads.Reads > 0)
            asked.push_back(reads);
        return asked;
    }
    TSlotReads& reads = found->second;
    Forget(reads, now);
    const quint64 answering = Answering(now);
    reads.SentReads.push_back(now);
    reads.SentWeight = reads.SentWeight * (1 - BackWeight) + 1;
    reads.AnsweredWeight *= 1 - BackWeight;
    if (reads.Open.size() < MaxOpenReads) {
        reads.Open.push_back({ reads.Writes, answering, 1 });
        return asked;
    }
    // Full: the newest entry stands for this read too. It keeps its own
    // (older, so no higher) write count and takes this read's time, so that
    // it is judged and forgotten as strictly as either read.
    TStamp& newest = reads.Open.back();
    ++newest.Count;
    newest.SentAnswering = answering;
    return asked;
}

TRecordReadStamps::TVerdict TRecordReadStamps::Answer(int slot)
{
    TVerdict verdict;
    const auto found = m_slots.find(slot);
    if (found == m_slots.end())
        return verdict;
    TSlotReads& reads = found->second;
    const quint64 now = platform::GetTickCount64();
    NoteAnswer(now);
    Forget(reads, now);
    reads.AnsweredWeight += 1;
    if (!reads.Open.empty()) {
        // The oldest read this answer may answer; the reads are stamped in
        // the order they left, so no later read was sent before fewer writes.
        TStamp& oldest = reads.Open.front();
        verdict.Take = oldest.Writes == reads.Writes;
        if (--oldest.Count == 0)
            reads.Open.pop_front();
    }
    if (verdict.Take) {
        SetUntaken(reads, false);
        return verdict;
    }
    ++reads.Refused;
    // The first refused answer after a write is told, and what is still
    // missing is asked.
    verdict.Tell = reads.ToldWrites != reads.Writes;
    reads.ToldWrites = reads.Writes;
    verdict.ReadsAgain = AskReads(reads, now, TAsking::Refused);
    return verdict;
}

std::vector<TRecordReadStamps::TReadsAsked> TRecordReadStamps::UnitAnswered()
{
    std::vector<TReadsAsked> asked;
    const quint64 now = platform::GetTickCount64();
    NoteAnswer(now);
    if (m_untaken == 0)
        return asked;
    for (auto& [slot, reads] : m_slots) {
        if (!reads.Untaken)
            continue;
        Forget(reads, now);
        if (const int n = AskReads(reads, now, TAsking::UnitAnswer))
            asked.push_back({ slot, n });
    }
    return asked;
}
