/*
 * Reads a unit's log rows and IP statistics from the database and turns them into records for the
 * log, the alarm history and the viewers. A statement builder and Params() work from the same
 * TUnitLogsQuery, so placeholders and bound values must stay in step. The rows are copied out as
 * texts and the query is closed before they are converted. g_attached remembers which connection
 * the log store's query currently uses.
 */
#include "database/Unit_Logs_DB.h"

#include "database/Data_NMS_DB_Connect.h"
#include "stores/Alarm_Object_Global.h"
#include "stores/Log_Object_Global.h"
#include "stores/Record_File.h"

#include <cmath>

namespace {
TdtmNMS_DB_Connect* g_attached = nullptr;

// The order must match the question marks in UnitLogsStatement() and IPStatsStatement(): unit,
// start, end. The end is bound as the following day and compared with "<", so the whole last day
// counts: days 100 to 102 bind 100 and 103, and an entry at 102.99 is still found.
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
    // The pointer is captured, not the object, so the connection must outlive the function or be
    // detached first. rows is emptied before the checks, so a failure leaves no old rows behind.
    return [db](const QByteArray& sql, const QList<QVariant>& params, QList<QList<QByteArray>>& rows) {
        rows.clear();
        if (!db || !db->IsConnected() || !db->GeneralQuery(sql, params))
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
    // A connection that is no longer the attached one must not remove the query of its successor.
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

// The event-log record of one row of a unit's UNIT_LOGS.
static TLog_Record UnitLogRecord(const TDevice_Entry& device, const QList<QByteArray>& row)
{
    TLog_Record record;
    record.IPAddress = device.IPAddress;
    record.UnitName = device.Name;
    record.Source = device.Name;
    ReadLogFromDBRow(row, record, device.UnitType);
    return record;
}

int ReadUnitLogsFromDB(TdtmNMS_DB_Connect& db, const TDevice_Entry& device, const TUnitLogsQuery& query, TLog& log)
{
    QList<QList<QByteArray>> rows;
    if (!QueryUnitLogRows(db, query, rows))
        return -1;
    for (const QList<QByteArray>& row : rows)
        log.Add(UnitLogRecord(device, row));
    return int(rows.size());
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
        // Rows refused here are skipped and not counted, so the result can be smaller than the
        // number of rows read.
        if (!ReadAlarmFromDBRow(row, record, device.UnitType))
            continue;
        record.Source_Description = device.Name;
        alarms.Add(record);
        ++added;
    }
    return added;
}

TUnitLogsQuery UnitLogsQueryOf(const TDevice_Entry& device, const TLogViewFilter& filter)
{
    TUnitLogsQuery query;
    query.UnitID = device.UnitID;
    query.ByDate = filter.ByDate;
    query.StartDay = qint32(DayNumberDayOf(filter.StartDate));
    query.EndDay = qint32(DayNumberDayOf(filter.EndDate));
    return query;
}

namespace {
constexpr int kProgressRows = 250;

// Reports at multiples of 250 and goes on in between: 600 rows give calls with 250 and 500. A
// false answer from progress ends the caller's loop, which keeps the rows gathered so far.
bool Continue(const TLoadProgress& progress, int done, int total)
{
    return !progress || done == 0 || done % kProgressRows != 0 || progress(done, total);
}
} // namespace

TLogViewResult LoadUnitLogView(TdtmNMS_DB_Connect& db, const TDevice_Entry& device, const TLogViewFilter& filter,
                               const TLoadProgress& progress, bool* failed)
{
    TLogViewResult result;
    if (failed)
        *failed = false;
    // An entry without a unit number gives an empty list, not a failure.
    if (device.UnitID < 0)
        return result;
    QList<QList<QByteArray>> rows;
    if (!db.IsConnected() || !QueryUnitLogRows(db, UnitLogsQueryOf(device, filter), rows)) {
        if (failed)
            *failed = true;
        return result;
    }
    // A category outside this range means no category filter.
    const bool byCategory = filter.Category >= 0 && filter.Category < kNoCategoryFilter;
    const int limit = qMax(1, filter.RowLimit);
    for (int i = 0; i < rows.size(); ++i) {
        if (!Continue(progress, i, int(rows.size())))
            break;
        TLog_Record record = UnitLogRecord(device, rows.at(i));
        if (byCategory && record.LogCategory != filter.Category)
            continue;
        // Checked after the category filter and before adding, so MoreExist needs a further
        // matching row: with a limit of 2, the third match sets it, while exactly two leave it
        // false.
        if (result.Rows.size() >= limit) {
            result.MoreExist = true;
            break;
        }
        result.Rows.append(HeldLogViewRow(std::move(record), int(result.Rows.size())));
    }
    return result;
}

bool IPStatsAvailable(TdtmNMS_DB_Connect& db)
{
    // An empty table counts 0, which is a number, so it is still available.
    return db.IsConnected()
        && db.IntScalarQuery("SELECT COUNT(UNIT_IP_LOG_ID) FROM unit_ip_logs") != TdtmNMS_DB_Connect::NoInteger;
}

QByteArray IPStatsStatement(const TUnitLogsQuery& query)
{
    QByteArray where = " (UNIT_ID = ?) ";
    if (query.ByDate)
        where += " AND (Date_time >= ?)  AND (Date_time < ?) ";
    return "SELECT Date_time, Tx_Packets, Rx_Packets, Loss_Conn, Drop_Pckt, Misconf_Pckt, Reseq_Act FROM unit_ip_logs "
           "WHERE" + where + "ORDER BY Date_time DESC";
}

TIPStatsResult LoadUnitIPStats(TdtmNMS_DB_Connect& db, const TDevice_Entry& device, const TUnitLogsQuery& query,
                               int rowLimit, const TLoadProgress& progress)
{
    TIPStatsResult result;
    if (device.UnitID < 0)
        return result;
    if (!db.IsConnected() || !db.GeneralQuery(IPStatsStatement(query), Params(query))) {
        result.Failed = true;
        return result;
    }
    const QList<QList<QByteArray>> rows = db.LastResult().Texts();
    db.CloseQuery();
    const int limit = qMax(1, rowLimit);
    for (int i = 0; i < rows.size(); ++i) {
        if (!Continue(progress, i, int(rows.size())))
            break;
        if (result.Rows.size() >= limit) {
            result.MoreExist = true;
            break;
        }
        const QList<QByteArray>& row = rows.at(i);
        TIPStatsRow stats;
        stats.Unit = device.IPAddress;
        const double when = FieldTextAsFloat(row.value(0));
        // A date that does not read as a finite number becomes 0, and the row is kept.
        stats.DateTime = std::isfinite(when) ? when : 0;
        // The six counters follow the date in the order of the SELECT, so a change to its column
        // list must be matched here.
        stats.Counters = row.mid(1, 6);
        result.Rows.append(stats);
    }
    return result;
}
