// The unit's bounded waits for a reply, and the reads of a record a road
// needs as the program last wrote it (base/Received_Record.h).
#include "base/Abstract_Qel_Unit.h"

#include "platform/Wait_Helper.h"

#include <map>

bool TAbstractQelUnit::WaitForReply(const char* operation, const std::function<bool()>& done)
{
    if (m_destroying)
        return false;
    platform::TWaitOptions options;
    options.TimeoutMs = 0; // bounded by its steps
    options.StepMs = ReplyWaitStepMs;
    options.MaxSteps = ReplyWaitSteps;
    options.Owner = this;
    options.Operation = operation;
    return platform::TWaitHelper::Until(done, options) == platform::TWaitResult::Done && !m_destroying;
}

namespace {
constexpr const char* ReadCurrentRecordsOperation = "ReadCurrentRecords";
}

bool TAbstractQelUnit::ReadingCurrentRecords() const
{
    return platform::TWaitHelper::IsWaiting(this, ReadCurrentRecordsOperation);
}

TAbstractQelUnit::TRecordRead TAbstractQelUnit::ReadCurrentRecords(
    const QList<int>& records, const std::function<bool()>& current)
{
    if (ReadingCurrentRecords())
        return TRecordRead::Busy;
    // The writes of each record when it was last asked for: a write that
    // leaves during the wait (another road, a commit) makes the answers to
    // the reads before it stale, so the record is asked for again.
    std::map<int, quint64> asked;
    for (int slot : records) {
        asked[slot] = RecordWrites(slot);
        RequestSlotConfiguration(slot);
    }
    const bool arrived = WaitForReply(ReadCurrentRecordsOperation, [&] {
        for (auto& [slot, writes] : asked) {
            if (RecordWrites(slot) != writes) {
                writes = RecordWrites(slot);
                RequestSlotConfiguration(slot);
            }
        }
        return current();
    });
    return arrived ? TRecordRead::Current : TRecordRead::NoAnswer;
}
