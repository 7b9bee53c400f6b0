#pragma once
// The logs in database mode: the event log's device list comes from
// UNITS_LOGGING and a unit's entries from UNIT_LOGS, read into the event log
// and the alarm history for the viewers. The unit's number and the dates go
// to the server as bound values.
#include "stores/Log_Object_Global.h"
#include "stores/Log_View_Query.h"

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

// The log viewer's filter as a query on one logged unit: the whole days of
// the date range when the date filter is on.
TUnitLogsQuery UnitLogsQueryOf(const TDevice_Entry& device, const TLogViewFilter& filter);

// The log viewer's list of one logged unit from UNIT_LOGS, newest first:
// rows of the filter's category (all with no category filter) up to the row
// limit; progress is told every 250 rows. Failed is set when the query failed or did not run.
TLogViewResult LoadUnitLogView(TdtmNMS_DB_Connect& db, const TDevice_Entry& device, const TLogViewFilter& filter,
                               const TLoadProgress& progress = {}, bool* failed = nullptr);

// IP statistics (table unit_ip_logs): available when the count answers.
bool IPStatsAvailable(TdtmNMS_DB_Connect& db);
QByteArray IPStatsStatement(const TUnitLogsQuery& query);
struct TIPStatsResult {
    QList<TIPStatsRow> Rows;   // newest first
    bool MoreExist = false;    // a further sample lies beyond the row limit
    bool Failed = false;
};
TIPStatsResult LoadUnitIPStats(TdtmNMS_DB_Connect& db, const TDevice_Entry& device, const TUnitLogsQuery& query,
                               int rowLimit, const TLoadProgress& progress = {});
