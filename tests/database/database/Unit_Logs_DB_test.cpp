// Database mode of the logs: the device list from UNITS_LOGGING and the rows
// of UNIT_LOGS into the event log and the alarm history.
#include "DB_Fixture.h"
#include "Test_Environment.h"
#include "database/Unit_Logs_DB.h"
#include "stores/Alarm_Object_Global.h"
#include "stores/Alarm_View.h"
#include "stores/Log_Object_Global.h"

// Each test starts with three logged units and four log rows, three of unit 7 and one of unit 8,
// with the logs attached to the database.
class UnitLogsTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so without this check
        // the code below would go on with a database that may not be there.
        if (HasFatalFailure())
            return;
        // DATE_TIME is a day number with the time as a fraction: 45000.25 is six in the morning of
        // day 45000. The rows are deliberately not in time order, so reading them newest first
        // needs sorting. After C++ and SQL escapes the first row's texts are p1'q and p\2.
        ASSERT_TRUE(TMariaDB_Server::Shared().Sql("USE " + Database() + ";\n"
            "INSERT INTO UNITS_LOGGING VALUES (7, '127.0.0.7'), (8, '127.000.000.008'), (9, '127.0.0.99');\n"
            "INSERT INTO UNIT_LOGS (LOG_CODE, DATE_TIME, CARD_ID, SEVERITY, PARAM_1, PARAM_2, PARAM_3, LOG_TYPE, UNIT_ID)"
            " VALUES (5, 45000.25, 3, 2, 'p1''q', 'p\\\\2', 'p3', 'R', 7), (36, 45001.5, 9, 0, '', '', '', 'S', 7),"
            " (1, 45002.75, 1, 3, 'x', 'y', 'z', 'S', 8), (5, 44999.0, 2, 1, '', '', '', 'S', 7);\n"));
        AttachLogsToDatabase(db.get());
    }
    // Runs before the fixture's members are destroyed, so the module is still there to be
    // detached.
    void TearDown() override { DetachLogsFromDatabase(db.get()); }
};

TEST_F(UnitLogsTest, DeviceListHoldsTheLoggedUnitsTheProgramKnows)
{
    TLog log(true);
    // Stands in for the program's own unit list: it fills in name and type for units 7 and 8 and
    // returns false for the address of unit 9.
    auto known = [](const QByteArray& address, QByteArray& name, quint8& type) {
        if (address == "127.0.0.7" || address == "127.000.000.008") {
            name = "unit " + address.right(1);
            type = address.endsWith('7') ? 0 : 2;
            return true;
        }
        return false;
    };
    // The local machine plus units 7 and 8; unit 9 is logged but not known, so it is left out.
    ASSERT_EQ(log.BuildDBDeviceList(known), 3);
    TDevice_Entry e;
    log.GetDevice(0, e);
    EXPECT_EQ(e.IPAddress, "127.0.0.1");
    // The local machine comes first and has no row in UNITS_LOGGING, hence the -1.
    EXPECT_EQ(e.UnitID, -1);
    log.GetDevice(1, e);
    EXPECT_EQ(e.IPAddress, "127.0.0.7");
    EXPECT_EQ(e.UnitID, 7);
    EXPECT_EQ(e.Name, "unit 7");
    log.GetDevice(2, e);
    // The address keeps the zero-padded form it has in the table.
    EXPECT_EQ(e.IPAddress, "127.000.000.008");
    EXPECT_EQ(e.UnitID, 8);
    EXPECT_EQ(e.UnitType, 2);

    // Without a connection the list is built again with the local machine alone; the units found
    // before do not stay in it.
    db->Client()->Disconnect();
    EXPECT_EQ(log.BuildDBDeviceList(known), 1);
}

TEST_F(UnitLogsTest, UnitRowsGoIntoTheEventLogNewestFirstWithinTheDates)
{
    TDevice_Entry unit;
    unit.IPAddress = "127.0.0.7";
    unit.Name = "Studio 'A'";
    unit.UnitID = 7;
    unit.UnitType = 0;
    struct Case {
        // In order: unit, whether the dates count, first day and last day. Both days are included
        // whole, so 45000 to 45000 finds the row at 45000.25.
        TUnitLogsQuery query;
        // Newest first: for unit 7 code 36 at 45001.5, then code 5 at 45000.25 and at 44999.0.
        QList<qint32> codes;
    } cases[] = {
        {{7, false, 0, 0}, {36, 5, 5}},
        {{7, true, 45000, 45000}, {5}},
        {{7, true, 45000, 45001}, {36, 5}},
        {{8, true, 1, 2}, {}},
    };
    for (const Case& c : cases) {
        TLog log(true);
        ASSERT_EQ(ReadUnitLogsFromDB(*db, unit, c.query, log), c.codes.size());
        QList<qint32> codes;
        for (int i = 0; i < log.Count(); ++i)
            codes << log.Record(i).LogCode;
        EXPECT_EQ(codes, c.codes);
    }
    TLog log(true);
    // This one day holds a single row, so record 0 is the one with card 3 and severity 2.
    ASSERT_EQ(ReadUnitLogsFromDB(*db, unit, {7, true, 45000, 45000}, log), 1);
    const TLog_Record r = log.Record(0);
    EXPECT_EQ(r.IPAddress.Text(), "127.0.0.7");
    // The name is in none of the inserted rows; it comes from the device entry, and its quotes
    // must survive.
    EXPECT_EQ(r.UnitName.Text(), "Studio 'A'");
    EXPECT_EQ(r.Source.Text(), "Studio 'A'");
    EXPECT_DOUBLE_EQ(r.DateTime, 45000.25);
    EXPECT_EQ(r.CardID, 3);
    EXPECT_EQ(r.Severity, 2);
    // This row was stored with LOG_TYPE 'R'.
    EXPECT_TRUE(r.Cleared);
    EXPECT_EQ(r.Param1.Text(), "p1'q");
    EXPECT_EQ(r.Param2.Text(), "p\\2");
    // The inserted row has no description, so the text is filled in while reading.
    EXPECT_FALSE(r.Description.Text().isEmpty());

    TAlarm alarms;
    EXPECT_EQ(ReadUnitAlarmsFromDB(*db, unit, {7, false, 0, 0}, alarms), 3);
    ASSERT_EQ(alarms.Count(), 3);
    // By time, record 1 is the middle one of the three, the row at 45000.25, whichever end the
    // history starts from.
    EXPECT_EQ(alarms.Record(1).Source_Description.Text(), "Studio 'A'");
    EXPECT_TRUE(alarms.Record(1).AlarmCleared);
    EXPECT_EQ(alarms.Record(1).SlotID, 3);

    db->Client()->Disconnect();
    // A failed reading gives -1, which keeps it apart from the 0 of a unit without matching rows.
    EXPECT_EQ(ReadUnitLogsFromDB(*db, unit, {7, false, 0, 0}, log), -1);
}

// The log viewer's database load: the category filter and the row limit act
// on the unit's rows, newest first; only a further match counts as more.
TEST_F(UnitLogsTest, LogViewerLoadFiltersByCategoryUpToTheRowLimit)
{
    TDevice_Entry unit;
    unit.IPAddress = "127.0.0.7";
    unit.Name = "Studio";
    unit.UnitID = 7;
    // One more row, of a code of another category.
    const quint8 category5 = LogCodeInfo(0, 5).Severity;
    // Finds the lowest code whose category differs from that of code 5. The bound is tested first,
    // so LogCodeInfo is not asked for a code past the end.
    int other = 0;
    while (other < kAlarmTypeCount && LogCodeInfo(0, other).Severity == category5)
        ++other;
    ASSERT_LT(other, kAlarmTypeCount);
    // The time 45001.2 puts this row between code 36 (45001.5) and the newer code 5 (45000.25).
    ASSERT_TRUE(TMariaDB_Server::Shared().Sql("USE " + Database() + "; INSERT INTO UNIT_LOGS (LOG_CODE, DATE_TIME,"
        " UNIT_ID) VALUES (" + QByteArray::number(other) + ", 45001.2, 7);\n"));
    struct Case {
        int category;
        int limit;
        QList<qint32> codes;
        // With four matches, a limit of 4 leaves nothing over, but a limit of 2 does. With the
        // category filter, the row of the other category does not count as more.
        bool more;
    } cases[] = {
        { kNoCategoryFilter, 500, { 36, other, 5, 5 }, false },
        { kNoCategoryFilter, 4, { 36, other, 5, 5 }, false },
        { kNoCategoryFilter, 2, { 36, other }, true },
        { category5, 500, { 36, 5, 5 }, false },
        { category5, 1, { 36 }, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        TLogViewFilter filter;
        // The filter goes by date unless told otherwise: the one further down sets just its two
        // days and is still limited by them.
        filter.ByDate = false;
        filter.Category = c.category;
        filter.RowLimit = c.limit;
        // Starts as true, so the call itself has to clear it; the check without a connection
        // starts from false for the same reason.
        bool failed = true;
        const TLogViewResult result = LoadUnitLogView(*db, unit, filter, {}, &failed);
        EXPECT_FALSE(failed);
        QList<qint32> codes;
        for (const TLogViewRow& row : result.Rows) {
            TLog_Record record;
            ASSERT_TRUE(result.Source.Read(row, record));
            codes << record.LogCode;
            // A row from the database has no place in the log store. Its record is read through
            // the Source that came with the result.
            EXPECT_EQ(row.StoreIndex, -1);
            EXPECT_EQ(record.IPAddress.Text(), "127.0.0.7");
            EXPECT_EQ(row.DateTime, record.DateTime);
        }
        EXPECT_EQ(codes, c.codes);
        EXPECT_EQ(result.MoreExist, c.more);
    }
    // The date range goes to the server as whole days, both ends included.
    TLogViewFilter days;
    // The start is cut to 45000 and the end becomes "before 45002". So 45000.25 and 45001.5 count
    // although they lie outside the exact times, and with 45001.2 that makes three rows.
    days.StartDate = 45000.9;
    days.EndDate = 45001.1;
    // Taken before the load, so that only statements sent after it are searched.
    const qint64 mark = TMariaDB_Server::Shared().LogMark();
    EXPECT_EQ(LoadUnitLogView(*db, unit, days).Rows.size(), 3);
    EXPECT_TRUE(TMariaDB_Server::Shared().LoggedStatements(mark, "Execute").contains(
        "SELECT LOG_CODE, DATE_TIME, CARD_ID, SEVERITY, PARAM_1, PARAM_2, PARAM_3, LOG_TYPE, UNIT_ID FROM UNIT_LOGS "
        "WHERE (UNIT_ID = 7)  AND (DATE_TIME >= 45000)  AND (DATE_TIME < 45002) ORDER BY DATE_TIME DESC"));

    db->Client()->Disconnect();
    bool failed = false;
    EXPECT_TRUE(LoadUnitLogView(*db, unit, TLogViewFilter(), {}, &failed).Rows.isEmpty());
    EXPECT_TRUE(failed);
}

TEST_F(UnitLogsTest, IPStatisticsComeFromOneTableNameUpToTheRowLimit)
{
    // Two rows for unit 7 and one for unit 8, which must not turn up in the results below.
    ASSERT_TRUE(TMariaDB_Server::Shared().Sql("USE " + Database() + ";\n"
        "INSERT INTO unit_ip_logs (Date_time, Tx_Packets, Rx_Packets, Loss_Conn, Drop_Pckt, Misconf_Pckt, Reseq_Act,"
        " UNIT_ID) VALUES (45000.5, 1, 2, 3, 4, 5, 6, 7), (45001.5, 10, 20, 30, 40, 50, 60, 7),"
        " (45001.75, 9, 9, 9, 9, 9, 9, 8);\n"));
    EXPECT_TRUE(IPStatsAvailable(*db));
    TDevice_Entry unit;
    unit.IPAddress = "127.0.0.7";
    unit.UnitID = 7;
    TIPStatsResult all = LoadUnitIPStats(*db, unit, { 7, false, 0, 0 }, 500);
    ASSERT_EQ(all.Rows.size(), 2);
    EXPECT_FALSE(all.MoreExist);
    // Newest first, so row 0 is the one at 45001.5; its counters are texts in the order of the
    // table's columns.
    EXPECT_EQ(all.Rows.at(0).Counters, (QList<QByteArray>{ "10", "20", "30", "40", "50", "60" }));
    EXPECT_EQ(IPStatsCell(all.Rows.at(0), ipcUnit), "127.0.0.7");
    // Row 1 was stored at 45000.5, and half a day is noon.
    EXPECT_EQ(IPStatsCell(all.Rows.at(1), ipcTime), "12:00:00");
    // Both rows lie within the two days, so a limit of 1 leaves one over.
    TIPStatsResult limited = LoadUnitIPStats(*db, unit, { 7, true, 45000, 45001 }, 1);
    ASSERT_EQ(limited.Rows.size(), 1);
    EXPECT_TRUE(limited.MoreExist);
    // Splitting at the line feed leaves the carriage return on the heading, which shows that the
    // lines end in CR LF.
    EXPECT_EQ(IPStatsCsv(all.Rows).split('\n').first(),
        "\"Unit\",\"Date\",\"Time\",\"Transmitted Pkts\",\"Received Pkts\",\"LoC Errors\",\"Dropped Pkts\","
        "\"Misconfigured Pkts\",\"Reseq Activity Count\"\r");

    // Without the table (or the connection) there is no IP statistics page.
    ASSERT_TRUE(TMariaDB_Server::Shared().Sql("USE " + Database() + "; DROP TABLE unit_ip_logs;\n"));
    EXPECT_FALSE(IPStatsAvailable(*db));
    // Failed tells a missing table from a unit that merely has no rows.
    EXPECT_TRUE(LoadUnitIPStats(*db, unit, { 7, false, 0, 0 }, 500).Failed);
}

// The alarm viewer in database mode against the server: one query for the
// logged units of the chosen day, and none at all without a logged unit.
TEST_F(UnitLogsTest, AlarmViewerAsksForTheLoggedUnitsOfTheDay)
{
    TAlarmView view;
    view.SetFromDB(true);
    view.SetQuery(LogsQueryOn(db.get()));
    TDevice_Entry local;
    local.IPAddress = "127.0.0.1";
    local.Name = "Local Machine";
    TDevice_Entry seven;
    seven.IPAddress = "127.0.0.7";
    seven.Name = "Studio";
    seven.UnitID = 7;
    // The copy keeps the address of unit 7, so only the unit ID can lead a row to the name
    // "Tower".
    TDevice_Entry eight = seven;
    eight.Name = "Tower";
    eight.UnitID = 8;
    view.SetDevices({ local, seven, eight });
    // The time of day is dropped: 45002.2 means day 45002, where the one row is that of unit 8 at
    // 45002.75.
    view.SetDateFilter(true, 45002.2);
    qint64 mark = TMariaDB_Server::Shared().LogMark();
    ASSERT_TRUE(view.Rebuild());
    ASSERT_EQ(view.RowCount(), 1);
    EXPECT_EQ(view.Text(0, acUnitDescription), "Tower");
    // The numbers go as bound values: the statement is prepared with markers.
    EXPECT_EQ(TMariaDB_Server::Shared().LoggedStatements(mark, "Prepare"),
        QList<QByteArray>{ "SELECT LOG_CODE, DATE_TIME, CARD_ID, SEVERITY, PARAM_1, PARAM_2, PARAM_3, LOG_TYPE, UNIT_ID "
                           "FROM UNIT_LOGS WHERE ( UNIT_ID IN (?,?)) AND (FLOOR(DATE_TIME)=?) ORDER BY DATE_TIME DESC" });
    // The server logs the same statement again when it runs, now with the values in place of the
    // markers.
    EXPECT_EQ(TMariaDB_Server::Shared().LoggedStatements(mark, "Execute"),
        QList<QByteArray>{ "SELECT LOG_CODE, DATE_TIME, CARD_ID, SEVERITY, PARAM_1, PARAM_2, PARAM_3, LOG_TYPE, UNIT_ID "
                           "FROM UNIT_LOGS WHERE ( UNIT_ID IN (7,8)) AND (FLOOR(DATE_TIME)=45002) ORDER BY DATE_TIME DESC" });
    EXPECT_TRUE(TMariaDB_Server::Shared().LoggedStatements(mark, "Query").isEmpty());

    view.SetDateFilter(false, 0);
    // Without the date filter: three rows of unit 7 and one of unit 8.
    ASSERT_TRUE(view.Rebuild());
    EXPECT_EQ(view.RowCount(), 4);
    ASSERT_TRUE(view.Rebuild()); // a second refresh shows each row once
    EXPECT_EQ(view.RowCount(), 4);

    // An empty IN () would be a syntax error, so with no logged unit the view sends nothing, yet
    // still succeeds and drops its old rows.
    view.SetDevices({ local });
    // A new mark, as the earlier refreshes did send statements.
    mark = TMariaDB_Server::Shared().LogMark();
    EXPECT_TRUE(view.Rebuild());
    EXPECT_EQ(view.RowCount(), 0);
    EXPECT_TRUE(TMariaDB_Server::Shared().LoggedStatements(mark).isEmpty());
}
