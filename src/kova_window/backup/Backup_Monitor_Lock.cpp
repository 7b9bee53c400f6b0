/*
 * Queries and checks go through LockRecord with Name as the serial number; an answer is the query
 * copied with its flag byte changed.
 */
#include "kova_window/backup/Backup_Monitor_Lock.h"

#include "base/Unit_SignIn_Records.h"

namespace BackupMonitorLock {

QByteArray BuildQuery()
{
    return LockRecord::BuildQuery(Name);
}

bool Accept(const char* data, int size, quint8& flag)
{
    // Flag stays untouched when the record is refused.
    const LockRecord::TParsed record = LockRecord::Parse(data, size);
    if (!record.Valid || record.Serial != Name)
        return false;
    flag = record.Flag;
    return true;
}

QByteArray MakeAnswer(const char* query)
{
    // Query must point to at least Size readable bytes.
    QByteArray answer(query, Size);
    answer[FlagOffset] = char(Answer);
    return answer;
}

} // namespace BackupMonitorLock
