/*
 * Runs the alarm store against a real Alarm.dat in a temporary data folder and checks what is
 * loaded, appended, rewritten and purged. Most tests write a file of whole records, let a TAlarm
 * work on it, and then look at the file's size or bytes or load it into a second TAlarm.
 * SavedCount links memory and file: it says how many leading records are already written, and an
 * append goes on from there. Failures show in the return values and in the collected messages, and
 * the old file has to survive them. The last tests turn database rows into alarms with a
 * program-wide code lookup, which they set themselves.
 */
#include "Store_Fixture.h"

#include <QDir>

#include <unistd.h>

using AlarmStoreTest = StoreTest;

TEST_F(AlarmStoreTest, LoadCountsWholeRecordsAndIgnoresAPartialOne)
{
    // A record takes 119 bytes. So 118 bytes hold none, and 240 are two records with 2 bytes left
    // over.
    const struct {
        int bytes;
        int records;
    } rows[] = {{0, 0}, {118, 0}, {119, 1}, {238, 2}, {240, 2}};
    for (const auto& row : rows) {
        QList<TAlarm_Record> recs;
        for (int i = 0; i < row.bytes / AlarmRecordSize; ++i)
            recs.append(Alarm(March1 + i, 10 + i, 1, "Unit", false));
        // The remainder is written as filler behind the whole records: for 118 bytes that is no
        // record and 118 filler bytes.
        WriteAlarmFile(recs, QByteArray(row.bytes % AlarmRecordSize, '\x7f'));
        TAlarm alarms;
        alarms.LoadFromFile();
        EXPECT_EQ(alarms.Count(), row.records) << row.bytes;
        EXPECT_EQ(alarms.SavedCount(), row.records) << row.bytes;
        if (row.records == 2) {
            EXPECT_EQ(alarms.Record(1).LogCode, 11u);
        }
    }
    // A partial record at the end is passed over without a message.
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(AlarmStoreTest, TwoSavesAfterOneAddWriteTheRecordOnce)
{
    TAlarm alarms;
    alarms.LoadFromFile();
    alarms.Add(Alarm(March1, 7, 2, "Unit", false));
    EXPECT_EQ(profileSaves, 1);
    EXPECT_TRUE(alarms.AppendToFile(alarms.SavedCount()));
    // The first append has moved SavedCount from 0 to 1, so this one has nothing left to write.
    // Had the count stayed at 0, the file would now hold the record twice.
    EXPECT_TRUE(alarms.AppendToFile(alarms.SavedCount()));
    EXPECT_EQ(DataFileSize("Alarm.dat"), AlarmRecordSize);

    TAlarm again;
    again.LoadFromFile();
    ASSERT_EQ(again.Count(), 1);
    EXPECT_EQ(again.Record(0).LogCode, 7u);
}

TEST_F(AlarmStoreTest, AppendAfterAPartialRecordKeepsRecordsAligned)
{
    // The file is 2 * 119 + 2 = 240 bytes long.
    WriteAlarmFile({Alarm(March1, 1, 1, "A", false), Alarm(March1, 2, 1, "A", false)}, "xy");
    TAlarm alarms;
    alarms.LoadFromFile();
    alarms.Add(Alarm(March1 + 1, 3, 4, "B", true));
    ASSERT_TRUE(alarms.AppendToFile(alarms.SavedCount()));
    // The new record must start at byte 238, over the leftover bytes. Written at 240 it would be
    // read shifted by two bytes, and the size would be 359 instead of 357.
    EXPECT_EQ(DataFileSize("Alarm.dat"), 3 * AlarmRecordSize);

    TAlarm again;
    again.LoadFromFile();
    ASSERT_EQ(again.Count(), 3);
    EXPECT_EQ(again.Record(2).LogCode, 3u);
    EXPECT_EQ(again.Record(2).Source_Description.Text(), "B");
    EXPECT_TRUE(again.Record(2).AlarmCleared);
}

// Without force a raised alarm goes only if a later record with the same code, slot and unit name
// clears it. Clearings themselves go as well.
TEST_F(AlarmStoreTest, DeleteOlderThanWithoutForceKeepsAlarmsStillRaised)
{
    TAlarm alarms;
    const double old = March1 - 100;
    alarms.Add(Alarm(old, 5, 1, "A", false));      // cleared later: goes
    alarms.Add(Alarm(old, 6, 1, "A", false));      // cleared later: goes
    alarms.Add(Alarm(old, 5, 2, "A", false));      // other slot, never cleared: stays
    alarms.Add(Alarm(old, 5, 1, "AB", false));     // other unit name, never cleared: stays
    alarms.Add(Alarm(old + 1, 5, 1, "A", true));   // a clearing: goes
    alarms.Add(Alarm(old + 2, 6, 1, "A", false));  // cleared later: goes
    alarms.Add(Alarm(old + 3, 6, 1, "A", true));   // a clearing: goes
    alarms.Add(Alarm(old + 4, 5, 1, "A", false));  // raised again after its clearing: stays
    // Marks the records as saved although no file was written, so that the check below shows the
    // count following the removal.
    alarms.SetSavedCount(alarms.Count());
    // With 0 all of these records are old enough, as the forced call further down confirms; here
    // only their raised or cleared state decides.
    alarms.DeleteOlderThan(0, false);

    ASSERT_EQ(alarms.Count(), 3);
    EXPECT_EQ(alarms.SavedCount(), 3);
    EXPECT_EQ(alarms.Record(0).SlotID, 2);
    EXPECT_EQ(alarms.Record(1).Source_Description.Text(), "AB");
    EXPECT_EQ(alarms.Record(2).Date, old + 4);
    // The delete has written the remaining records to the file by itself, without a separate save.
    EXPECT_EQ(DataFileSize("Alarm.dat"), 3 * AlarmRecordSize);

    alarms.Add(Alarm(old, 1, 1, "C", false));
    alarms.DeleteOlderThan(0, true);
    EXPECT_EQ(alarms.Count(), 0);
    EXPECT_EQ(DataFileSize("Alarm.dat"), 0);
}

// Whole day numbers are midnights, so the range March1 to March1 covers March1 up to and including
// March1 + 1. The neighbours at 0.0001 day, about 9 seconds, lie just outside.
TEST_F(AlarmStoreTest, DeleteDateRangeTakesTheWholeDayUpToTheFollowingMidnight)
{
    TAlarm alarms;
    alarms.Add(Alarm(March1 - 0.0001, 1, 1, "A", true));  // before: stays
    alarms.Add(Alarm(March1, 1, 1, "A", true));           // goes
    alarms.Add(Alarm(March1 + 0.5, 1, 1, "A", true));     // goes
    alarms.Add(Alarm(March1 + 1, 1, 1, "A", true));       // the following midnight: goes
    alarms.Add(Alarm(March1 + 1.0001, 1, 1, "A", true));  // after: stays
    alarms.Add(Alarm(March1 + 0.25, 9, 1, "A", false));   // raised, never cleared: stays without Force
    alarms.DeleteDateRange(false, March1, March1);
    ASSERT_EQ(alarms.Count(), 3);
    EXPECT_EQ(alarms.Record(0).Date, March1 - 0.0001);
    EXPECT_EQ(alarms.Record(1).Date, March1 + 1.0001);
    EXPECT_EQ(alarms.Record(2).LogCode, 9u);

    // With force the alarm that was never cleared goes too, and only the two records outside the
    // day remain.
    alarms.DeleteDateRange(true, March1, March1);
    EXPECT_EQ(alarms.Count(), 2);
}

TEST_F(AlarmStoreTest, PurgeKeepsRecordsFromTheCutoffOnAndLeavesNoTemporaryFile)
{
    // The dates are not in order: the last record is older than the cutoff although newer ones
    // stand before it, so each record has to be judged by itself. The one exactly at the cutoff
    // stays.
    WriteAlarmFile({Alarm(March1 - 2, 1, 1, "A", false), Alarm(March1, 2, 1, "A", false),
                    Alarm(March1 + 3, 3, 1, "A", false), Alarm(March1 - 0.5, 4, 1, "A", false)});
    TAlarm alarms;
    // The purge works on the file and needs no load before it; the records are loaded afterwards
    // to see what is left.
    EXPECT_TRUE(alarms.PurgeFile(March1));
    alarms.LoadFromFile();
    ASSERT_EQ(alarms.Count(), 2);
    EXPECT_EQ(alarms.Record(0).LogCode, 2u);
    EXPECT_EQ(alarms.Record(1).LogCode, 3u);
    EXPECT_EQ(QDir(folders.DataFolder()).entryList(QDir::Files), QStringList{"Alarm.dat"});
}

TEST_F(AlarmStoreTest, PurgeWithoutAFileSucceedsAndCreatesNothing)
{
    TAlarm alarms;
    EXPECT_TRUE(alarms.PurgeFile(March1));
    EXPECT_TRUE(QDir(folders.DataFolder()).entryList(QDir::Files).isEmpty());
}

TEST_F(AlarmStoreTest, LeftOverPurgeFileIsRestoredWhenItIsTheOnlyCopy)
{
    WriteAlarmFile({Alarm(March1, 1, 1, "A", false), Alarm(March1, 2, 1, "A", false)});
    // Leaves the folder as an interrupted purge would: the records exist only under the purge
    // name.
    QFile::rename(DataFile("Alarm.dat"), DataFile("Alarm_purging.dat"));

    TAlarm alarms;
    // The cutoff lies before both records, so the purge itself removes nothing and both must come
    // back from the leftover file.
    EXPECT_TRUE(alarms.PurgeFile(March1 - 10));
    alarms.LoadFromFile();
    EXPECT_EQ(alarms.Count(), 2);
    EXPECT_FALSE(DataFileExists("Alarm_purging.dat"));
}

TEST_F(AlarmStoreTest, LeftOverPurgeFileBesideTheRecordFileIsKept)
{
    WriteAlarmFile({Alarm(March1, 1, 1, "A", false)});
    // With both files there, Alarm.dat counts. The other is neither loaded nor deleted, which its
    // one record against three makes visible.
    folders.WriteDataFile("Alarm_purging.dat", QByteArray(3 * AlarmRecordSize, '\1'));

    TAlarm alarms;
    EXPECT_TRUE(alarms.PurgeFile(March1 - 10));
    alarms.LoadFromFile();
    EXPECT_EQ(alarms.Count(), 1);
    EXPECT_EQ(DataFileSize("Alarm_purging.dat"), 3 * AlarmRecordSize);
}

TEST_F(AlarmStoreTest, AFileThatCannotBeOpenedIsIncompleteOnAnyFileSystem)
{
    // A folder's entry gives 4096 bytes on a disk but a few dozen in
    // memory (tmpfs): not one record, and yet nothing of it was read.
    for (TTempPlace place : {TTempPlace::Disk, TTempPlace::Memory}) {
        SCOPED_TRACE(place == TTempPlace::Disk ? "disk" : "memory");
        TempProgramFolders here(place);
        // The place of the data folder is remembered between calls, so it has to be forgotten
        // whenever the folders change.
        ResetDataFolderCache();
        QDir(here.DataFolder()).mkpath("Alarm.dat");
        TAlarm alarms;
        alarms.LoadFromFile();
        EXPECT_TRUE(alarms.LoadIncomplete());
    }
    // From here on the fixture's own folder counts again.
    ResetDataFolderCache();
}

TEST_F(AlarmStoreTest, AReadErrorKeepsTheFileAndRefusesRewrites)
{
    // A record file that cannot be read: a folder of that name.
    QDir(folders.DataFolder()).mkpath("Alarm.dat");
    TAlarm alarms;
    alarms.LoadFromFile();
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_EQ(messages.first(), "Reading the alarms from the file failed");
    EXPECT_TRUE(alarms.LoadIncomplete());
    // After a failed load nothing counts as unsaved.
    EXPECT_EQ(alarms.SavedCount(), alarms.Count());

    messages.clear();
    // Even a forced delete must not put a new file in place of one that could not be read; it
    // reports a failed write instead.
    alarms.DeleteOlderThan(0, true);
    EXPECT_EQ(messages, QList<QByteArray>{"Writing the alarms to the file failed"});
    EXPECT_TRUE(QFileInfo(DataFile("Alarm.dat")).isDir());
}

TEST_F(AlarmStoreTest, AFailedRewriteLeavesTheOldFileIntact)
{
    QList<TAlarm_Record> recs;
    for (int i = 0; i < 5; ++i)
        recs.append(Alarm(March1, i, 1, "A", false));
    WriteAlarmFile(recs);
    const QByteArray before = ReadDataFile("Alarm.dat");

    TAlarm alarms;
    alarms.LoadFromFile();
    for (int i = 0; i < 10; ++i)
        alarms.Add(Alarm(March1, 100 + i, 1, "B", false));
    {
        // Both ways of saving need room for more than four records, so both fail. The limit ends
        // with this block, which lets the later append succeed.
        FileSizeLimit limit(4 * AlarmRecordSize);
        EXPECT_FALSE(alarms.SaveToFile());
        EXPECT_FALSE(alarms.AppendToFile(alarms.SavedCount()));
    }
    EXPECT_EQ(messages, (QList<QByteArray>{"Writing the alarms to the file failed", "Writing the alarms to the file failed"}));
    EXPECT_EQ(ReadDataFile("Alarm.dat"), before);
    EXPECT_EQ(QDir(folders.DataFolder()).entryList(QDir::Files), QStringList{"Alarm.dat"});
    // The records stay unsaved and are written by the next save.
    EXPECT_EQ(alarms.SavedCount(), 5);
    // Starts at record 5 and adds the ten unsaved ones: 5 + 10 = 15.
    EXPECT_TRUE(alarms.AppendToFile(alarms.SavedCount()));
    EXPECT_EQ(DataFileSize("Alarm.dat"), 15 * AlarmRecordSize);
}

TEST_F(AlarmStoreTest, AFailedPurgeLeavesTheOldFileIntact)
{
    QList<TAlarm_Record> recs;
    for (int i = 0; i < 10; ++i)
        recs.append(Alarm(March1 + i, i, 1, "A", false));
    WriteAlarmFile(recs);
    const QByteArray before = ReadDataFile("Alarm.dat");
    TAlarm alarms;
    {
        // The purge would keep nine of the ten records, but only two fit under the limit, so it
        // fails while writing.
        FileSizeLimit limit(2 * AlarmRecordSize);
        EXPECT_FALSE(alarms.PurgeFile(March1 + 1));
    }
    EXPECT_EQ(messages, QList<QByteArray>{"Purging the alarm file failed"});
    EXPECT_EQ(ReadDataFile("Alarm.dat"), before);
}

TEST_F(AlarmStoreTest, AReadOnlyFolderFailsTheRewriteAndKeepsTheFile)
{
    if (geteuid() == 0) {
        GTEST_SKIP() << "folder permissions do not stop root";
    }
    WriteAlarmFile({Alarm(March1, 1, 1, "A", false)});
    const QByteArray before = ReadDataFile("Alarm.dat");
    TAlarm alarms;
    alarms.LoadFromFile();
    // Without write permission on the folder no file can be created or renamed in it, though an
    // existing file could still be written in place.
    QFile::setPermissions(folders.DataFolder(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    EXPECT_FALSE(alarms.SaveToFile());
    // Given back before the checks, so that the folder can be removed at the end whatever they
    // find.
    QFile::setPermissions(folders.DataFolder(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(ReadDataFile("Alarm.dat"), before);
}

TEST_F(AlarmStoreTest, DatabaseModeNeverTruncatesTheFile)
{
    WriteAlarmFile({Alarm(March1, 1, 1, "A", false), Alarm(March1, 2, 1, "A", true)});
    // Set before the store is built, so that it is in database mode from the start. Append, delete
    // and save then succeed without touching the two records on disk.
    fromDB = true;
    TAlarm alarms;
    EXPECT_TRUE(alarms.FromDB());
    alarms.LoadFromFile();
    alarms.Add(Alarm(March1, 3, 1, "A", false));
    EXPECT_TRUE(alarms.AppendToFile(alarms.SavedCount()));
    alarms.DeleteOlderThan(0, true);
    EXPECT_TRUE(alarms.SaveToFile());
    EXPECT_EQ(DataFileSize("Alarm.dat"), 2 * AlarmRecordSize);
}

TEST_F(AlarmStoreTest, ProgramWideAccessorFollowsTheOwner)
{
    EXPECT_EQ(AlarmHistory(), nullptr);
    {
        TAlarm alarms;
        SetAlarmHistory(&alarms);
        EXPECT_EQ(AlarmHistory(), &alarms);
    }
    // The store withdraws itself when it is destroyed; otherwise the accessor would hand out a
    // dangling pointer.
    EXPECT_EQ(AlarmHistory(), nullptr);
}

TEST(AlarmDatabaseRow, ReadsAlarmsOfTheUnitsFamily)
{
    // Severity 0 makes a code an alarm here and 5 does not, so codes 1 and 7 pass and code 2 is
    // refused.
    SetLogCodeLookup([](int unitType, qint32 code, TLogCodeInfo& info) {
        info.Severity = (code == 1 || code == 7) ? 0 : 5;
        return unitType != 1; // the base class answers for type 1
    });
    // The fields stand in the order of the view's SELECT: code, date, card, severity, three
    // parameters, log type and unit ID. The type "R" gives a cleared alarm.
    const QList<QByteArray> row = {"7", "45352.25", "4", "258", "", "", "", "R", "12"};
    TAlarm_Record r;
    ASSERT_TRUE(ReadAlarmFromDBRow(row, r, 0));
    EXPECT_EQ(r.LogCode, 7u);
    EXPECT_EQ(r.Date, 45352.25);
    EXPECT_EQ(r.SlotID, 4);
    EXPECT_EQ(r.Category, TAlarm_Category(2)); // low byte of 258
    EXPECT_TRUE(r.AlarmCleared);

    ASSERT_TRUE(ReadAlarmFromDBRow(row, r, 3)); // Cassedo: code + 0x4000
    EXPECT_EQ(r.LogCode, 0x4007u);

    // A refused row must leave the record as it was, so its date is still 0 after both calls.
    TAlarm_Record untouched;
    EXPECT_FALSE(ReadAlarmFromDBRow({"2", "45352.25", "4", "1", "", "", "", "S"}, untouched, 0));
    EXPECT_FALSE(ReadAlarmFromDBRow(row, untouched, 1));
    EXPECT_EQ(untouched.Date, 0.0);
    // The lookup is shared by the whole program and would otherwise answer in later tests.
    SetLogCodeLookup({});
}

TEST(AlarmDatabaseRow, KovaCodesAreJudgedByTheVocabularyUntilTheUnitClassAnswers)
{
    // With no lookup set, unit type 0 is judged by the built-in list of codes. The rows have no
    // unit ID as ninth field, and the first is accepted all the same.
    SetLogCodeLookup({});
    TAlarm_Record r;
    EXPECT_TRUE(ReadAlarmFromDBRow({"1", "45352", "3", "1", "", "", "", "S"}, r, 0));   // Auto Sync Alarm
    EXPECT_FALSE(ReadAlarmFromDBRow({"0", "45352", "3", "1", "", "", "", "S"}, r, 0));  // System Start-Up
    EXPECT_FALSE(ReadAlarmFromDBRow({"178", "45352", "3", "1", "", "", "", "S"}, r, 0)); // beyond the vocabulary
    EXPECT_FALSE(ReadAlarmFromDBRow({"x", "45352", "3", "1", "", "", "", "S"}, r, 0));   // not a number
    EXPECT_FALSE(ReadAlarmFromDBRow({"1", "45352", "3", "1", "", "", "", "S"}, r, 1));  // base class: never
}
