// The one-time import of the legacy Alarm.xml and log.xml files.
#include "Store_Fixture.h"

#include "util/Console.h"

namespace {

// One item as the serializer writes it: elements in name order, CR LF after each.
QByteArray Item(const char* name, const QList<QPair<QByteArray, QByteArray>>& fields)
{
    // Values go in as they are, so callers must pass text already encoded as character references;
    // a raw ampersand or angle bracket would break the document.
    QByteArray xml = QByteArray("<") + name + ">";
    for (const auto& f : fields)
        xml += "<" + f.first + ">" + f.second + "</" + f.first + ">\r\n";
    return xml + "</" + name + ">\r\n";
}

QByteArray Document(const char* root, const char* list, const QByteArray& items)
{
    return QByteArray("<") + root + "><" + list + ">" + items + "</" + list + ">\r\n</" + root + ">";
}

// Only the date, code and source vary. The cleared flag, category and slot are fixed, and the
// first test checks these same values after the import.
QByteArray AlarmItem(const QByteArray& date, const QByteArray& logCode, const QByteArray& source)
{
    return Item("Alarm_", {{"AlarmCleared", "True"},
                           {"Category", "cMajor"},
                           {"Date", date},
                           {"LogCode", logCode},
                           {"SlotID", "9"},
                           {"Source_Description", source}});
}

} // namespace

using LegacyImportTest = StoreTest;

TEST_F(LegacyImportTest, AlarmXmlIsImportedOnceAndSetAside)
{
    // The three items cover a full date with a time, a date that cannot be read, and a date alone
    // with a negative code and a text longer than its field.
    folders.WriteDataFile("Alarm.xml",
                          Document("Alarm_XML_Object", "Alarm_Entries",
                                   AlarmItem("01/03/2024 12:00:00", "5", "Studio&#x20;&#x26;&#x20;Co") +
                                       AlarmItem("not a date", "6", "Broken") +
                                       AlarmItem("02/03/2024", "-1", QByteArray(120, 'x'))));
    // Taking the line count before the load lets the later check look only at the lines the import
    // adds.
    const int consoleLines = int(Console().Lines().size());
    TAlarm alarms;
    alarms.LoadFromFile();
    // The item with the unreadable date is dropped, so the third item becomes record 1. Both
    // records already count as saved because the import writes them to Alarm.dat itself.
    ASSERT_EQ(alarms.Count(), 2);
    EXPECT_EQ(alarms.SavedCount(), 2);
    const TAlarm_Record a = alarms.Record(0);
    // Dates are read day first and held as day numbers, so 01/03/2024 12:00:00 is 1 March plus
    // half a day.
    EXPECT_EQ(a.Date, March1 + 0.5);
    EXPECT_EQ(a.Category, cMajor);
    EXPECT_EQ(a.Source_Description.Text(), "Studio & Co");
    EXPECT_EQ(a.SlotID, 9);
    EXPECT_EQ(a.LogCode, 5u);
    EXPECT_TRUE(a.AlarmCleared);
    const TAlarm_Record b = alarms.Record(1);
    EXPECT_EQ(b.Date, March1 + 1);
    // The code is unsigned here, so -1 wraps to the largest 32-bit value.
    EXPECT_EQ(b.LogCode, 0xFFFFFFFFu);
    // The 120 characters are cut to the 100 that the field holds.
    EXPECT_EQ(b.Source_Description.Text(), QByteArray(100, 'x'));
    // The number in the message is that of the items left out, one here, not of the two imported.
    EXPECT_TRUE(Console().Lines().mid(consoleLines).join('\n').contains("1 entries of the legacy file"));

    EXPECT_EQ(DataFileSize("Alarm.dat"), 2 * AlarmRecordSize);
    EXPECT_FALSE(DataFileExists("Alarm.xml"));
    EXPECT_TRUE(DataFileExists("Alarm_old.xml"));

    // A second store finds 2 records and not 4: it reads Alarm.dat, and the XML no longer has the
    // name the import looks for.
    TAlarm again;
    again.LoadFromFile();
    EXPECT_EQ(again.Count(), 2);
}

TEST_F(LegacyImportTest, AlarmXmlBesideAlarmDatIsSetAsideUnread)
{
    // An existing Alarm.dat wins: its one record is all that gets loaded, and the XML is renamed
    // with its bytes unchanged.
    WriteAlarmFile({Alarm(March1, 1, 1, "A", false)});
    const QByteArray legacy = Document("Alarm_XML_Object", "Alarm_Entries", AlarmItem("01/03/2024", "5", "B"));
    folders.WriteDataFile("Alarm.xml", legacy);
    TAlarm alarms;
    alarms.LoadFromFile();
    EXPECT_EQ(alarms.Count(), 1);
    EXPECT_EQ(ReadDataFile("Alarm_old.xml"), legacy);

    // With an Alarm_old.xml already there, Alarm.xml stays where it is.
    folders.WriteDataFile("Alarm.xml", legacy);
    alarms.LoadFromFile();
    EXPECT_TRUE(DataFileExists("Alarm.xml"));
}

TEST_F(LegacyImportTest, AlarmXmlStaysWhenItsRecordsCannotBeWritten)
{
    folders.WriteDataFile("Alarm.xml", Document("Alarm_XML_Object", "Alarm_Entries",
                                                AlarmItem("01/03/2024", "5", "B") + AlarmItem("01/03/2024", "6", "B")));
    TAlarm alarms;
    {
        // The limit leaves room for one of the two records, so the write fails part way. The block
        // ends the limit's lifetime before the checks run.
        FileSizeLimit limit(AlarmRecordSize);
        alarms.LoadFromFile();
    }
    // Both records stay usable in memory although the write failed. The XML must keep its name in
    // this case, since it is still the complete copy on disk.
    EXPECT_EQ(alarms.Count(), 2);
    EXPECT_EQ(messages, QList<QByteArray>{"Writing the alarms to the file failed"});
    EXPECT_TRUE(DataFileExists("Alarm.xml"));
    EXPECT_FALSE(DataFileExists("Alarm_old.xml"));
}

TEST_F(LegacyImportTest, LogXmlIsImportedWithOneTextForSourceAndDetails)
{
    const QByteArray item = Item("Log_", {{"AlarmType", "32"},
                                          {"CardID", "9"},
                                          {"Cleared", "T"},
                                          {"DateTime", "01/03/2024 06:00:00"},
                                          {"Description", "Connection&#x20;Lost"},
                                          {"Details", "Lost&#x20;the&#x20;unit"},
                                          {"IPAddress", QByteArray(70, '1')},
                                          {"LogCategory", "1"},
                                          {"LogCode", "-1"},
                                          {"Param1", QByteArray(60, 'p')},
                                          {"Param2", "two"},
                                          {"Param3", "not imported"},
                                          {"Severity", "2"},
                                          {"UnitName", "Local&#x20;Machine"}});
    // The same item twice gives two records; the import does not merge duplicates.
    folders.WriteDataFile("log.xml", Document("Log_XML_Object", "Log_Entries", item + item));
    // Records with the code -1 reach log.dat only with this flag set; without it the size check
    // below would not find two records.
    persistFull = true;
    TLog log;
    log.LoadFromFile();
    ASSERT_EQ(log.Count(), 2);
    const TLog_Record r = log.Record(1);
    EXPECT_EQ(r.AlarmType, 32);
    EXPECT_EQ(r.CardID, 9);
    EXPECT_TRUE(r.Cleared);
    EXPECT_EQ(r.DateTime, March1 + 0.25);
    EXPECT_EQ(r.Description.Text(), "Connection Lost");
    EXPECT_EQ(r.Details.Text(), "Lost the unit");
    // The XML has no Source element, so the Details text fills both fields.
    EXPECT_EQ(r.Source.Text(), "Lost the unit");
    // Overlong texts are cut to the field: 70 characters to 64 here, and 60 to 50 for Param1.
    EXPECT_EQ(r.IPAddress.Text(), QByteArray(64, '1'));
    EXPECT_EQ(r.LogCategory, 1);
    EXPECT_EQ(r.LogCode, -1);
    EXPECT_EQ(r.Param1.Text(), QByteArray(50, 'p'));
    EXPECT_EQ(r.Param2.Text(), "two");
    EXPECT_EQ(r.Param3.Text(), "");
    EXPECT_EQ(r.Severity, 2);
    EXPECT_EQ(r.UnitName.Text(), "Local Machine");
    EXPECT_EQ(DataFileSize("log.dat"), 2 * LogRecordSize);
    EXPECT_TRUE(DataFileExists("log_old.xml"));
    EXPECT_FALSE(DataFileExists("log.xml"));
}
