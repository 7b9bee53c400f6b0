#include "database/Unit_Logs_DB.h"

#include "database/Data_NMS_DB_Connect.h"
#include "stores/Alarm_Object_Global.h"
#include "stores/Log_Object_Global.h"

namespace {
TdtmNMS_DB_Connect* g_attached = nullptr;

TSqlValues Params(const TUnitLogsQuery& query)
{
    TSqlValues params {query.UnitID};
    if (query.ByDate)
        params << query.StartDay << query.EndDay + 1;
    return params;
}
} // namespace

TLogsDatabaseQuery LogsQueryOn(TdtmNMS_DB_Connect* db)
{
    return [db](const QByteArray& sql, QList<QList<QByteArray>>& rows) {
        rows.clear();
        if (!db || !db->IsConnected() || !db->GeneralQuery(sql))
            return false;
        rows = db->LastResult().Texts();
        db->CloseQuery();
        return true;
    };
}

void AttachLogsToDatabase(TdtmNMS_DB_Connect* db)
{
    g_attached = db;
    SetLogsDatabaseQuery(LogsQueryOn(db));
}

void DetachLogsFromDatabase(TdtmNMS_DB_Connect* db)
{
    if (g_attached != db || !db)
        return;
    g_attached = nullptr;
    SetLogsDatabaseQuery(nullptr);
}

QByteArray UnitLogsStatement(const TUnitLogsQuery& query)
{
    QByteArray where = " (UNIT_ID = ?) ";
    if (query.ByDate)
        where += " AND (DATE_TIME >= ?)  AND (DATE_TIME < ?) ";
    return "SELECT LOG_CODE, DATE_TIME, CARD_ID, SEVERITY, PARAM_1, PARAM_2, PARAM_3, LOG_TYPE, UNIT_ID FROM UNIT_LOGS "
           "WHERE" + where + "ORDER BY DATE_TIME DESC";
}

// The unit's rows of UNIT_LOGS, newest first; false when the query failed.
static bool QueryUnitLogRows(TdtmNMS_DB_Connect& db, const TUnitLogsQuery& query, QList<QList<QByteArray>>& rows)
{
    if (!db.GeneralQuery(UnitLogsStatement(query), Params(query)))
        return false;
    rows = db.LastResult().Texts();
    db.CloseQuery();
    return true;
}

int ReadUnitLogsFromDB(TdtmNMS_DB_Connect& db, const TDevice_Entry& device, const TUnitLogsQuery& query, TLog& log)
{
    QList<QList<QByteArray>> rows;
    if (!QueryUnitLogRows(db, query, rows))
        return -1;
    int added = 0;
    for (const QList<QByteArray>& row : rows) {
        TLog_Record record;
        record.IPAddress = device.IPAddress;
        record.UnitName = device.Name;
        record.Source = device.Name;
        ReadLogFromDBRow(row, record, device.UnitType);
        log.Add(record);
        ++added;
    }
    return added;
}

int ReadUnitAlarmsFromDB(TdtmNMS_DB_Connect& db, const TDevice_Entry& device, const TUnitLogsQuery& query,
                         TAlarm& alarms)
{
    QList<QList<QByteArray>> rows;
    if (!QueryUnitLogRows(db, query, rows))
        return -1;
    int added = 0;
    for (const QList<QByteArray>& row : rows) {
        TAlarm_Record record;
        if (!ReadAlarmFromDBRow(row, record, device.UnitType))
            continue;
        record.Source_Description = device.Name;
        alarms.Add(record);
        ++added;
    }
    return added;
}
