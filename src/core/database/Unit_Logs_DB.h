#pragma once
// The logs in database mode: the event log's device list comes from
// UNITS_LOGGING and a unit's entries from UNIT_LOGS, read into the event log
// and the alarm history for the viewers. The unit's number and the dates go
// to the server as bound values.
#include "stores/Log_Object_Global.h"

#include <QByteArray>

class TAlarm;
class TLog;
class TdtmNMS_DB_Connect;
struct TDevice_Entry;

// The event log's database device list runs its query through this module
// (while it lives and is connected).
void AttachLogsToDatabase(TdtmNMS_DB_Connect* db);
void DetachLogsFromDatabase(TdtmNMS_DB_Connect* db);
// A SELECT on the module's connection, rows as column texts; false when it
// is not connected or the query failed.
TLogsDatabaseQuery LogsQueryOn(TdtmNMS_DB_Connect* db);

// The rows of one logged unit, newest first; with a date range only the days
// from StartDay to EndDay (whole day numbers, both included).
struct TUnitLogsQuery {
    qint32 UnitID = -1;
    bool ByDate = false;
    qint32 StartDay = 0;
    qint32 EndDay = 0;
};
QByteArray UnitLogsStatement(const TUnitLogsQuery& query);

// Adds the unit's rows to the event log (address, name and source from the
// device entry); -1 when the query failed, else the number added.
int ReadUnitLogsFromDB(TdtmNMS_DB_Connect& db, const TDevice_Entry& device, const TUnitLogsQuery& query, TLog& log);
// Adds the rows that the unit's family counts as alarms to the alarm
// history; -1 when the query failed, else the number added.
int ReadUnitAlarmsFromDB(TdtmNMS_DB_Connect& db, const TDevice_Entry& device, const TUnitLogsQuery& query,
                         TAlarm& alarms);
