/*
 * Checks the log store by filling a TLog, running one operation, and then reading log.dat back
 * through a second TLog or comparing its size. The fixture's flags fromDB, persistFull and
 * engineerMode steer what the store writes and shows, so a test sets them before the call they
 * affect. Store messages and requests for a profile save are collected in messages and
 * profileSaves. Handlers for database queries, code lookup and progress are global, so each test
 * that installs one clears it again at its end.
 */
#include "Store_Fixture.h"

#include <QDir>

#include <cmath>

using LogStoreTest = StoreTest;

namespace {

// Lists the codes in store order, with records marked deleted included, so a missing code means
// the record is really gone from that store.
QList<qint32> Codes(TLog& log)
{
    QList<qint32> codes;
    for (int i = 0; i < log.Count(); ++i)
        codes.append(log.Record(i).LogCode);
    return codes;
}

// Its code is -1, which makes it the sample for records that are written only when persistFull is
// set.
TLog_Record SignIn()
{
    return LocalMachineRecord(30, "Local GUI", 5, -1, "User logged into NMS", "User successfully logged into NMS.");
}

// Also a local machine record, but with a real code, 36, so the write rule treats it like a unit's
// record.
TLog_Record ConnectionLost()
{
    return LocalMachineRecord(32, "Kova 1", 1, 36, "Connection Lost", "lost");
}

} // namespace

TEST_F(LogStoreTest, LocalMachineRecordsAreFilledForTheProgramItself)
{
    const TLog_Record r = SignIn();
    EXPECT_EQ(r.IPAddress.Text(), "127.0.0.1");
    EXPECT_EQ(r.UnitName.Text(), "Local Machine");
    EXPECT_EQ(r.CardID, 9);
    EXPECT_TRUE(r.IsPCSide());
    // The tolerance is one hour, as a fraction of a day.
    EXPECT_NEAR(r.DateTime, DayNumberNow(), 1.0 / 24);
}

TEST_F(LogStoreTest, WriteRuleFollowsDatabaseModeAndTheLocalMachineOption)
{
    // The flags act separately: fromDB keeps records with a real code out of the file, and
    // persistFull lets those with -1 in. With both set, only the sign-in is written.
    const struct {
        bool fromDB;
        bool persistFull;
        QList<qint32> written;
    } rows[] = {
        {false, false, {7, 36}},
        {false, true, {-1, 7, 36}},
        {true, false, {}},
        {true, true, {-1}},
    };
    for (const auto& row : rows) {
        // Appending adds to what is there, so each row has to start without a file.
        QFile::remove(DataFile("log.dat"));
        fromDB = row.fromDB;
        persistFull = row.persistFull;
        {
            TLog log;
            log.Add(SignIn());
            log.Add(Event(March1, 7));
            log.Add(ConnectionLost());
            // A deleted record must not reach the file under any combination of flags.
            TLog_Record gone = Event(March1, 8);
            gone.Deleted = true;
            log.Add(gone);
            EXPECT_TRUE(log.AppendToFile(log.SavedCount()));
            // This is a position in the list, not a count of records in the file. It moves past
            // records the write rule left out, so they are not tried again.
            EXPECT_EQ(log.SavedCount(), 4);
        }
        TLog again;
        again.LoadFromFile();
        EXPECT_EQ(Codes(again), row.written) << row.fromDB << row.persistFull;
    }
}

TEST_F(LogStoreTest, TwoAppendsAfterOneAddWriteTheRecordOnce)
{
    TLog log;
    log.LoadFromFile();
    log.Add(Event(March1, 7));
    EXPECT_EQ(profileSaves, 1);
    // The first append moves SavedCount to 1, so the second starts behind the record and writes
    // nothing.
    log.AppendToFile(log.SavedCount());
    log.AppendToFile(log.SavedCount());
    EXPECT_EQ(DataFileSize("log.dat"), LogRecordSize);
}

TEST_F(LogStoreTest, RewriteLeavesOutDeletedRecordsEveryTime)
{
    WriteLogFile({Event(March1, 1), Event(March1, 2), Event(March1, 3)});
    TLog log;
    log.LoadFromFile();
    log.SetDeleted(1, true);
    log.SetEdited(true);
    ASSERT_TRUE(log.SaveToFile());
    log.Add(Event(March1, 4));
    ASSERT_TRUE(log.SaveToFile());
    // Memory still holds all four records, the deleted one included, while the file gets three.
    // The deleted one must be left out again at the second save.
    EXPECT_EQ(log.SavedCount(), 4);

    TLog again;
    again.LoadFromFile();
    EXPECT_EQ(Codes(again), (QList<qint32>{1, 3, 4}));
    // No temporary or backup file may remain after the rewrite.
    EXPECT_EQ(QDir(folders.DataFolder()).entryList(QDir::Files), QStringList{"log.dat"});
}

TEST_F(LogStoreTest, DatabaseModeRewriteOnlyAddsToAnExistingFile)
{
    WriteLogFile({Event(March1, 1), Event(March1, 2)});
    fromDB = true;
    persistFull = true;
    TLog log;
    log.LoadFromFile();
    log.SetDeleted(0, true);
    log.Add(SignIn());
    // The range covers both stored records, yet the file is not shortened in database mode. The
    // sign-in is dated now, so it lies outside the range and is added: 2 + 1 = 3 records.
    log.DeleteDateRange(March1, March1);
    EXPECT_EQ(DataFileSize("log.dat"), 3 * LogRecordSize);
}

TEST_F(LogStoreTest, DeleteDateRangeMarksTheDaysAndRewrites)
{
    TLog log;
    log.Add(Event(March1 - 0.5, 1));
    log.Add(Event(March1 + 0.5, 2));
    // Midnight at the end of the last day still falls in the deleted range, unlike in the date
    // filter, where March1 + 1 is already outside.
    log.Add(Event(March1 + 1, 3));
    log.Add(Event(March1 + 1.5, 4));
    log.DeleteDateRange(March1, March1);
    EXPECT_TRUE(log.Record(1).Deleted);
    EXPECT_TRUE(log.Record(2).Deleted);
    // The records were never saved by the test, so finding 1 and 4 here shows that DeleteDateRange
    // writes the file itself.
    TLog again;
    again.LoadFromFile();
    EXPECT_EQ(Codes(again), (QList<qint32>{1, 4}));
}

TEST_F(LogStoreTest, FilteredReadGoesNewestFirstAndCountsWhatItScans)
{
    TLog log;
    // The records differ in address, alarm type and category so that each filter picks its own
    // set. Types 153 and 154 show up only in engineer mode, and code 5 is deleted and so never
    // returned.
    log.Add(Event(March1 + 0.2, 1, "10.0.0.1", "A", 1, 0));
    log.Add(Event(March1 + 0.3, 2, "10.0.0.2", "B", 1, 5));
    log.Add(Event(March1 + 0.4, 3, "10.0.0.1", "A", 153, 5));
    log.Add(Event(March1 + 0.5, 4, "10.0.0.1", "A", 154, 5));
    log.Add(Event(March1 + 0.6, 5, "10.0.0.1", "A", 1, 5));
    log.SetDeleted(4, true);

    auto read = [&](quint8 flags) {
        QList<qint32> codes;
        log.BeginFilteredRead(flags);
        TLog_Record r;
        while (log.NextFiltered(r)) {
            codes.append(r.LogCode);
            EXPECT_EQ(log.CurrentEntry().LogCode, r.LogCode);
        }
        // After a full pass the count is one more than the records held, 6 for these five.
        EXPECT_EQ(log.ScannedCount(), log.Count() + 1);
        return codes;
    };

    EXPECT_TRUE(TLog::NewestFirst());
    EXPECT_EQ(read(0), (QList<qint32>{2, 1}));
    engineerMode = true;
    EXPECT_EQ(read(0), (QList<qint32>{4, 3, 2, 1}));
    // The filter values stay set between reads; the flags choose which of them apply, and two
    // flags together must both match.
    log.SetFilter("10.0.0.1", 5, 0, 0);
    EXPECT_EQ(read(lfByIPAddress), (QList<qint32>{4, 3, 1}));
    EXPECT_EQ(read(lfByLogCategory), (QList<qint32>{4, 3, 2}));
    EXPECT_EQ(read(lfByIPAddress | lfByLogCategory), (QList<qint32>{4, 3}));
    log.SetFilter("10.0.0.1 ", 5, 0, 0); // exact comparison
    EXPECT_EQ(read(lfByIPAddress), QList<qint32>{});

    // The scan stops at the first match and resumes below it.
    engineerMode = false;
    log.BeginFilteredRead(0);
    TLog_Record r;
    ASSERT_TRUE(log.NextFiltered(r));
    EXPECT_EQ(r.LogCode, 2);
    // Four records were examined (codes 5, 4, 3 and 2), and the count again stands one higher.
    EXPECT_EQ(log.ScannedCount(), 5); // the deleted record, 154 and 153 were scanned too
}

TEST_F(LogStoreTest, DateFilterTakesWholeCalendarDays)
{
    TLog log;
    log.Add(Event(March1 - 1.0 / 86400, 1));            // 29 February 23:59:59
    log.Add(Event(March1, 2));                          // 1 March 00:00:00
    log.Add(Event(March1 + 86399.0 / 86400, 3));        // 1 March 23:59:59
    log.Add(Event(March1 + 1, 4));                      // 2 March 00:00:00
    log.Add(Event(-0.5, 5));                            // negative dates never pass
    log.SetFilter({}, 0, March1 + 0.75, March1 + 0.25); // times of day do not matter
    // The range starts at 18:00 and ends at 06:00 of the same day. Compared as times it would be
    // empty; as days it covers all of 1 March.
    log.BeginFilteredRead(lfByDate);
    QList<qint32> codes;
    TLog_Record r;
    while (log.NextFiltered(r))
        codes.append(r.LogCode);
    EXPECT_EQ(codes, (QList<qint32>{3, 2}));
    TLog empty;
    empty.BeginFilteredRead(0);
    EXPECT_FALSE(empty.NextFiltered(r));
    // With no current record there is nothing to return, so the call throws instead of handing out
    // a default.
    EXPECT_THROW(empty.CurrentEntry(), std::out_of_range);
}

TEST_F(LogStoreTest, FileDeviceListNamesEachAddressAfterItsNewestRecord)
{
    TLog log;
    log.Add(Event(March1, 1, "10.0.0.1", "Old name"));
    log.Add(Event(March1, 2, "10.0.0.2", "B"));
    log.Add(Event(March1, 3, "10.0.0.1", "New name"));
    log.SetDeleted(2, true); // deleted records count too
    ASSERT_EQ(log.BuildDeviceList(), 2);
    TDevice_Entry e;
    log.GetDevice(0, e);
    EXPECT_EQ(e.IPAddress, "10.0.0.1");
    EXPECT_EQ(e.Name, "New name");
    // Log records carry no unit number, so entries built from them get -1.
    EXPECT_EQ(e.UnitID, -1);
    EXPECT_EQ(log.DeviceEntry(1).IPAddress, "10.0.0.2");
    EXPECT_THROW(log.DeviceEntry(2), std::out_of_range);
    EXPECT_THROW(log.GetDevice(-1, e), std::out_of_range);
}

TEST_F(LogStoreTest, DatabaseDeviceListStartsWithTheLocalMachineAndSkipsUnknownUnits)
{
    TLog log;
    // Stands in for the unit lookup: it knows one address and returns false for others, which
    // keeps those out of the list.
    const TUnitByAddress factory = [](const QByteArray& address, QByteArray& name, quint8& type) {
        if (address != "10.0.0.5")
            return false;
        name = "Kova 5";
        type = 0;
        return true;
    };
    // Without a query the list still holds its first entry, the local machine.
    EXPECT_EQ(log.BuildDBDeviceList(factory), 1); // no database
    QByteArray asked;
    SetLogsDatabaseQuery([&](const QByteArray& sql, const QList<QVariant>&, QList<QList<QByteArray>>& rows) {
        asked = sql;
        rows = {{"3", "10.0.0.4"}, {"17", "10.0.0.5"}};
        return true;
    });
    ASSERT_EQ(log.BuildDBDeviceList(factory), 2);
    EXPECT_EQ(asked, "SELECT UNIT_ID, IP_ADDRESS FROM UNITS_LOGGING ORDER BY IP_ADDRESS");
    EXPECT_EQ(log.DeviceEntry(0).Name, "Local Machine");
    EXPECT_EQ(log.DeviceEntry(0).IPAddress, "127.0.0.1");
    EXPECT_EQ(log.DeviceEntry(1).Name, "Kova 5");
    EXPECT_EQ(log.DeviceEntry(1).UnitID, 17);
    EXPECT_EQ(log.BuildDBDeviceList({}), 1); // no unit factory
    // The query refers to a local variable of this test, so it must not stay installed after the
    // test returns.
    SetLogsDatabaseQuery({});
}

TEST_F(LogStoreTest, AlarmTypeListHoldsTheAlarmCodesOfTheVocabulary)
{
    TLog log;
    const QList<TAlarmEntry>& types = log.AlarmTypes();
    // The codes have gaps, 32 entries between 1 and 53, so a position in this list is not an alarm
    // code.
    ASSERT_EQ(types.size(), 32);
    EXPECT_EQ(types.first().Code, 1);
    EXPECT_EQ(types.last().Code, 53);
    for (const TAlarmEntry& e : types) {
        EXPECT_EQ(e.IsAlarm, e.Code != 4) << e.Code;
        EXPECT_EQ(e.Category, cNone);
    }
    EXPECT_EQ(types.at(1).Name, "Alarm Cleared");
    EXPECT_EQ(types.at(27).Name, "Connection to Unit lost");
}

TEST_F(LogStoreTest, PurgeKeepsRecentUnitRecordsAndTheUnsavedOnes)
{
    const double now = DayNumberNow();
    TLog_Record recentSignIn = SignIn();
    // The sign-in is recent but has the code -1. With persistFull off the purge drops it too,
    // because it applies the write rule along with the age limit.
    WriteLogFile({Event(now - 10, 1), Event(now - 1, 2), recentSignIn, Event(now - 0.5, 3)});
    TLog log;
    log.LoadFromFile();
    log.Add(Event(now - 20, 4)); // unsaved and too old: dropped
    log.Add(Event(now, 5));      // unsaved and recent: kept, still unsaved
    log.PurgeOlderThan(2);
    EXPECT_EQ(Codes(log), (QList<qint32>{2, 3, 5}));
    // Codes 2 and 3 came from the file and stay saved. Code 5 is kept in memory behind them, so
    // the next append still writes it.
    EXPECT_EQ(log.SavedCount(), 2);
    EXPECT_EQ(DataFileSize("log.dat"), 2 * LogRecordSize);
    EXPECT_EQ(QDir(folders.DataFolder()).entryList(QDir::Files), QStringList{"log.dat"});

    persistFull = true;
    WriteLogFile({recentSignIn});
    // PurgeFile takes the limit as a day number, while PurgeOlderThan takes an age in days. With
    // persistFull on, the same sign-in now survives.
    EXPECT_TRUE(log.PurgeFile(now - 1));
    EXPECT_EQ(DataFileSize("log.dat"), LogRecordSize);
}

TEST_F(LogStoreTest, WritesDuringAPurgeWaitForItsEnd)
{
    QList<TLog_Record> recs;
    // Enough records for the purge to report progress twice, which gives the handler two chances
    // to append in the middle of it.
    for (int i = 0; i < 2100; ++i)
        recs.append(Event(March1, i));
    WriteLogFile(recs);
    TLog purger;
    TLog running;
    running.Add(Event(March1 + 1, 9999));
    // Adding the record already asked for a save, so the counter is reset to see only what the
    // purge causes.
    profileSaves = 0;
    int progress = 0;
    bool appended = true;
    SetStoreProgressHandler([&] {
        ++progress;
        appended = running.AppendToFile(running.SavedCount());
    });
    // Records dated exactly at the limit are kept, so all 2100 remain and the final size is 2101
    // with the late one.
    EXPECT_TRUE(purger.PurgeFile(March1));
    EXPECT_EQ(progress, 2);
    // A refused append is no error: it returns false without a message and leaves SavedCount
    // alone, so the record can be written later. The two refusals lead to a single new save
    // request.
    EXPECT_FALSE(appended);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(running.SavedCount(), 0);
    EXPECT_EQ(profileSaves, 1); // the deferred save is asked for again
    SetStoreProgressHandler({});
    EXPECT_TRUE(running.AppendToFile(running.SavedCount()));
    EXPECT_EQ(DataFileSize("log.dat"), 2101 * LogRecordSize);
}

TEST_F(LogStoreTest, AReadErrorKeepsTheFileAndRefusesRewrites)
{
    // A folder with the file's name exists but cannot be read as a file, which forces a read
    // error.
    QDir(folders.DataFolder()).mkpath("log.dat");
    TLog log;
    log.LoadFromFile();
    EXPECT_EQ(messages, QList<QByteArray>{"Reading the logs from the file failed"});
    EXPECT_TRUE(log.LoadIncomplete());
    messages.clear();
    log.SetEdited(true);
    // After an incomplete load, memory may lack records that are on disk, so a rewrite would lose
    // them and is refused.
    EXPECT_FALSE(log.SaveToFile());
    EXPECT_EQ(messages, QList<QByteArray>{"Writing the logs to the file failed"});
    EXPECT_TRUE(QFileInfo(DataFile("log.dat")).isDir());
}

TEST_F(LogStoreTest, TheInBandLogNeverTouchesTheFile)
{
    TLog inBand(true);
    inBand.Add(Event(March1, 1));
    // Both calls report success though nothing is written, so callers need no special case for
    // this log.
    EXPECT_TRUE(inBand.AppendToFile(0));
    EXPECT_TRUE(inBand.SaveToFile());
    EXPECT_FALSE(DataFileExists("log.dat"));
    SetInBandLog(&inBand);
    EXPECT_EQ(InBandLog(), &inBand);
    // The global pointer must be cleared before the local object goes out of scope.
    SetInBandLog(nullptr);
}

TEST(LogDatabaseRow, FillsTheRecordFromColumnsAndTheFamilyVocabulary)
{
    // Unit type 1 gets no entry from this lookup, which lets the last case show a row whose code
    // has no description.
    SetLogCodeLookup([](int unitType, qint32 code, TLogCodeInfo& info) {
        if (unitType == 1)
            return false;
        info.Name = QByteArray(130, 'n');
        info.Description = "Description " + QByteArray::number(code);
        info.Severity = 0;
        return true;
    });
    const QList<QByteArray> row = {"15", "45352.5", "2", "3", "4", QByteArray(60, 'b'), "c", "R", "12"};
    TLog_Record r;
    ASSERT_TRUE(ReadLogFromDBRow(row, r, 0));
    EXPECT_EQ(r.AlarmType, 15);
    EXPECT_EQ(r.LogCode, 15);
    EXPECT_EQ(r.DateTime, 45352.5);
    EXPECT_EQ(r.CardID, 2);
    // The severity comes from the row, not from the lookup, which offers 0. Likewise the R in the
    // eighth column sets Cleared.
    EXPECT_EQ(r.Severity, 3);
    EXPECT_TRUE(r.Cleared);
    EXPECT_EQ(r.Param1.Text(), "4");
    EXPECT_EQ(r.Param2.Text(), QByteArray(50, 'b'));
    EXPECT_EQ(r.Param3.Text(), "c");
    EXPECT_EQ(r.Description.Text(), QByteArray(120, 'n'));
    EXPECT_EQ(r.Details.Text(), "Description 15");
    EXPECT_EQ(r.LogCategory, 0);

    ASSERT_TRUE(ReadLogFromDBRow(row, r, 2)); // Tallisar: mode 4 is SIP
    EXPECT_EQ(r.Param1.Text(), "SIP");
    QList<QByteArray> row14 = row;
    row14[0] = "14";
    ASSERT_TRUE(ReadLogFromDBRow(row14, r, 5));
    EXPECT_EQ(r.Param1.Text(), "");

    // A row with missing columns is still accepted. The code 300 does not fit the 8-bit type and
    // becomes 300 - 256 = 44, and the unreadable date becomes NaN.
    ASSERT_TRUE(ReadLogFromDBRow({"300", "x"}, r, 1)); // base class, text that is no number
    EXPECT_EQ(r.AlarmType, quint8(300));
    EXPECT_TRUE(std::isnan(r.DateTime));
    EXPECT_EQ(r.LogCategory, 6);
    // The record still held the texts of the earlier rows, so an empty description shows that
    // reading a row replaces them.
    EXPECT_EQ(r.Description.Text(), "");
    SetLogCodeLookup({});
}

TEST_F(LogStoreTest, RandomBytesLoadAndSurviveARewrite)
{
    // Any bytes make records: damaged length bytes read as full texts, and a
    // rewrite keeps every field (only bytes behind the texts become zero).
    std::srand(12345);
    // The 77 extra bytes are less than one record and are ignored, so exactly 40 records load. The
    // fixed seed makes each run use the same sequence.
    QByteArray bytes(40 * LogRecordSize + 77, '\0');
    for (char& c : bytes)
        c = char(std::rand());
    folders.WriteDataFile("log.dat", bytes);
    TLog log;
    log.LoadFromFile();
    ASSERT_EQ(log.Count(), 40);
    EXPECT_TRUE(messages.isEmpty());
    QList<QByteArray> before;
    char b[LogRecordSize];
    for (int i = 0; i < log.Count(); ++i) {
        // Records are compared in encoded form. Random bytes can give a NaN date, which would
        // never compare equal as a number.
        EncodeLogRecord(log.Record(i), b);
        before.append(QByteArray(b, LogRecordSize));
    }
    persistFull = true; // random codes may be -1
    log.SetEdited(true);
    ASSERT_TRUE(log.SaveToFile());
    TLog again;
    again.LoadFromFile();
    ASSERT_EQ(again.Count(), 40);
    for (int i = 0; i < again.Count(); ++i) {
        EncodeLogRecord(again.Record(i), b);
        EXPECT_EQ(QByteArray(b, LogRecordSize), before.at(i)) << i;
    }
}
