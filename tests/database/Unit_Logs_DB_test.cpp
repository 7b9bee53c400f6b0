// Database mode of the logs: the device list from UNITS_LOGGING and the rows
// of UNIT_LOGS into the event log and the alarm history.
#include "DB_Fixture.h"
#include "Test_Environment.h"
#include "database/Unit_Logs_DB.h"
#include "stores/Alarm_Object_Global.h"
#include "stores/Log_Object_Global.h"

// Checks the readers of device lists, unit logs and alarms against a real MariaDB server holding a
// few known rows. SetUp fills UNITS_LOGGING and UNIT_LOGS in the database that DatabaseTest
// prepares, then attaches the logs to the shared connection, and TearDown detaches them. The tests
// read the rows back with different units and dates, then disconnect the client to see what the
// device list and the log reader return without a server.
class UnitLogsTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so without this
        // check the inserts would still be tried.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(TMariaDB_Server::Shared().Sql("USE " + Database() + ";\n"
            "INSERT INTO UNITS_LOGGING VALUES (7, '127.0.0.7'), (8, '127.000.000.008'), (9, '127.0.0.99');\n"
            "INSERT INTO UNIT_LOGS (LOG_CODE, DATE_TIME, CARD_ID, SEVERITY, PARAM_1, PARAM_2, PARAM_3, LOG_TYPE, UNIT_ID)"
            " VALUES (5, 45000.25, 3, 2, 'p1''q', 'p\\\\2', 'p3', 'R', 7), (36, 45001.5, 9, 0, '', '', '', 'S', 7),"
            " (1, 45002.75, 1, 3, 'x', 'y', 'z', 'S', 8), (5, 44999.0, 2, 1, '', '', '', 'S', 7);\n"));
        AttachLogsToDatabase(db.get());
    }
    void TearDown() override { DetachLogsFromDatabase(db.get()); }
};

TEST_F(UnitLogsTest, DeviceListHoldsTheLoggedUnitsTheProgramKnows)
{
    TLog log(true);
    // Unit 9 is in UNITS_LOGGING but its address is not known here, so it drops out. The count of
    // 3 is the local entry with id -1 plus units 7 and 8.
    auto known = [](const QByteArray& address, QByteArray& name, quint8& type) {
        if (address == "127.0.0.7" || address == "127.000.000.008") {
            name = "unit " + address.right(1);
            type = address.endsWith('7') ? 0 : 2;
            return true;
        }
        return false;
    };
    ASSERT_EQ(log.BuildDBDeviceList(known), 3);
    TDevice_Entry e;
    log.GetDevice(0, e);
    EXPECT_EQ(e.IPAddress, "127.0.0.1");
    EXPECT_EQ(e.UnitID, -1);
    log.GetDevice(1, e);
    EXPECT_EQ(e.IPAddress, "127.0.0.7");
    EXPECT_EQ(e.UnitID, 7);
    EXPECT_EQ(e.Name, "unit 7");
    log.GetDevice(2, e);
    EXPECT_EQ(e.IPAddress, "127.000.000.008");
    EXPECT_EQ(e.UnitID, 8);
    EXPECT_EQ(e.UnitType, 2);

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
        TUnitLogsQuery query;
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
    ASSERT_EQ(ReadUnitLogsFromDB(*db, unit, {7, true, 45000, 45000}, log), 1);
    const TLog_Record r = log.Record(0);
    EXPECT_EQ(r.IPAddress.Text(), "127.0.0.7");
    EXPECT_EQ(r.UnitName.Text(), "Studio 'A'");
    EXPECT_EQ(r.Source.Text(), "Studio 'A'");
    EXPECT_DOUBLE_EQ(r.DateTime, 45000.25);
    EXPECT_EQ(r.CardID, 3);
    EXPECT_EQ(r.Severity, 2);
    EXPECT_TRUE(r.Cleared);
    EXPECT_EQ(r.Param1.Text(), "p1'q");
    // The four backslashes in the inserted literal reach the server as two and are stored as one.
    EXPECT_EQ(r.Param2.Text(), "p\\2");
    EXPECT_FALSE(r.Description.Text().isEmpty());

    TAlarm alarms;
    EXPECT_EQ(ReadUnitAlarmsFromDB(*db, unit, {7, false, 0, 0}, alarms), 3);
    ASSERT_EQ(alarms.Count(), 3);
    // Index 1 is the row dated 45000.25, the middle one in time.
    EXPECT_EQ(alarms.Record(1).Source_Description.Text(), "Studio 'A'");
    EXPECT_TRUE(alarms.Record(1).AlarmCleared);
    EXPECT_EQ(alarms.Record(1).SlotID, 3);

    // A lost connection gives -1, which differs from the 0 of a query that finds no rows.
    db->Client()->Disconnect();
    EXPECT_EQ(ReadUnitLogsFromDB(*db, unit, {7, false, 0, 0}, log), -1);
}
