// The unit's bounded waits for a reply, and the reads of a record a road
// needs as the program last wrote it (base/Received_Record.h).
#include "base/Abstract_Qel_Unit.h"

#include "platform/Wait_Helper.h"
#include "util/Console.h"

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

void TAbstractQelUnit::TellRecordsNotRead(const char* what, TRecordRead read, const char* record) const
{
    if (read == TRecordRead::Busy)
        Console().AddWarning(QByteArray(what) + " to " + m_ipAddress
            + " not sent: another operation of the unit is waiting for its records");
    else
        Console().AddError(QByteArray(what) + " to " + m_ipAddress
            + " not sent: the unit did not send " + record + " as the program last wrote it");
}

bool TAbstractQelUnit::ReadCurrentRecordsOrTell(
    const QList<int>& records, const std::function<bool()>& current, const char* what, const char* record)
{
    if (current())
        return true;
    const TRecordRead read = ReadCurrentRecords(records, current);
    if (read == TRecordRead::Current)
        return true;
    // The unit may well answer the other road's read: nothing told then.
    if (read == TRecordRead::Busy || !m_destroying)
        TellRecordsNotRead(what, read, record);
    if (read == TRecordRead::NoAnswer && !m_destroying)
        ShowMessage(NoCurrentRecordText);
    return false;
}
