/*
 * Checks the alarm list: which records of a store it shows, in which order and with which texts,
 * and how it exports and deletes them. A test fills the store, sets filters, calls Rebuild and
 * compares the rows; a click sorts the rows already shown, so equal ones keep their former order.
 * The large histories are compared with a plain stable sort that uses the view's own comparison,
 * and their progress callbacks stop the work or start another run in its midst. The code lookup is
 * program-wide, so the fixture sets it before each test and clears it after.
 */
#include "Store_Fixture.h"

#include "settings/Unit_Types.h"
#include "stores/Alarm_View.h"

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>

namespace {
// 1 January 2024 as a day number since 1899-12-30.
constexpr double Jan1 = 45292.0;
// The family bit is part of the stored code: 0x4000 | 12 is 0x400C.
constexpr quint32 CassedoCode = 0x4000;

// The tests give the records different unit names, so the unit column alone tells which rows are
// shown and in which order.
QList<QByteArray> Column(const TAlarmView& view, int column)
{
    QList<QByteArray> texts;
    for (int row = 0; row < view.RowCount(); ++row)
        texts.append(view.Text(row, column));
    return texts;
}

// Every text of every row, row by row.
QList<QByteArray> Lines(const TAlarmView& view)
{
    QList<QByteArray> lines;
    for (int row = 0; row < view.RowCount(); ++row) {
        QByteArray line;
        // Each text is quoted as in the export, so a line here equals a line of CsvText without
        // its line end.
        for (int c = 0; c < AlarmColumnCount; ++c)
            line += CsvField(view.Text(row, c)) + (c + 1 < AlarmColumnCount ? "," : "");
        lines.append(line);
    }
    return lines;
}

// Where two lists of lines first differ (-1: nowhere), so a failure names one row.
qsizetype FirstDifference(const QList<QByteArray>& a, const QList<QByteArray>& b)
{
    // value() gives an empty text past the end of the shorter list. Since these lines always hold
    // commas, a missing row counts as a difference.
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i)
        if (a.value(i) != b.value(i))
            return i;
    return -1;
}

// Takes the texts straight from the records and not through a view, which makes it the reference
// for the overload above.
QList<QByteArray> Lines(const QList<TAlarm_Record>& records)
{
    QList<QByteArray> lines;
    for (const TAlarm_Record& r : records) {
        QByteArray line;
        for (int c = 0; c < AlarmColumnCount; ++c)
            line += CsvField(AlarmColumnText(r, c)) + (c + 1 < AlarmColumnCount ? "," : "");
        lines.append(line);
    }
    return lines;
}
} // namespace

// Gives every test a store loaded from the temporary folder and a view on it.
class AlarmViewTest : public StoreTest {
protected:
    static TAlarm_Record Rec(double date, quint32 code, TAlarm_Category category, qint32 slot,
                             const QByteArray& unit, bool cleared = false)
    {
        TAlarm_Record r = Alarm(date, code, slot, unit, cleared);
        r.Category = category;
        return r;
    }
    void SetUp() override
    {
        StoreTest::SetUp();
        // The lookup is asked with the plain code, without the family bit: a record with 0x400C
        // arrives as unit type utTallisar and code 12. For other codes it returns false, and the
        // built-in texts are used.
        SetLogCodeLookup([](int unitType, qint32 code, TLogCodeInfo& info) {
            if (unitType != utTallisar || code != 12)
                return false;
            info.Name = "Fan Failure";
            info.Severity = 0;
            return true;
        });
        // The store is built before SetUp runs, so it is loaded only here, once the base class has
        // prepared the folders.
        alarms.LoadFromFile();
    }
    void TearDown() override
    {
        SetLogCodeLookup({});
        StoreTest::TearDown();
    }
    // Four records of two days; the units name them A to D.
    void AddFour()
    {
        // Not added in time order: by date the units run A, d, b, C. The mixed case shows whether
        // names are sorted without regard to case.
        alarms.Add(Rec(Jan1 + 0.25, 1, cCritical, 3, "A"));
        alarms.Add(Rec(Jan1 + 0.75, 5, cNone, 0, "b", true));
        alarms.Add(Rec(Jan1 + 1.5, 200, cMinor, 9, "C"));
        alarms.Add(Rec(Jan1 + 0.5, CassedoCode | 12, cMajor, -1, "d"));
    }

    // Declared before the view, which keeps a pointer to it; members are destroyed in reverse
    // order, so the store outlives the view.
    TAlarm alarms;
    TAlarmView view{&alarms};
};

TEST_F(AlarmViewTest, RowTextsFollowTheRecord)
{
    // Covers the blank cases too: category cNone, slots 0 and -4, and a description for the
    // unknown code 200. A cleared alarm gets ": Cleared" in its description but not in its type.
    // The day fraction gives the time, so 0.5 is 12:00:00.
    const struct {
        TAlarm_Record record;
        QList<QByteArray> texts;
    } rows[] = {
        {Rec(Jan1 + 0.5, 1, cCritical, 3, "Studio 1"),
         {"1 Jan 24", "12:00:00", "Auto Sync Alarm", "Critical", "Studio 1", "3", "Auto Sync Alarm"}},
        {Rec(Jan1, 5, cNone, 0, "Studio 2", true),
         {"1 Jan 24", "00:00:00", "E1T1 T+BER Failure Main Line", "", "Studio 2", "",
          "E1T1 T+BER Failure Main Line: Cleared"}},
        {Rec(Jan1 + 1, 200, cMinor, -4, "X"), {"2 Jan 24", "00:00:00", "** UNKNOWN **", "Minor", "X", "", ""}},
        {Rec(Jan1, CassedoCode | 12, cMajor, 9, "T", true),
         {"1 Jan 24", "00:00:00", "Fan Failure", "Major", "T", "9", "Fan Failure: Cleared"}},
    };
    for (const auto& row : rows) {
        QList<QByteArray> texts;
        for (int c = 0; c < AlarmColumnCount; ++c)
            texts.append(AlarmColumnText(row.record, c));
        EXPECT_EQ(texts, row.texts) << row.record.LogCode;
    }
}

TEST_F(AlarmViewTest, SeverityAndDayFiltersPickTheRows)
{
    AddFour();
    // As a filter cNone lets every category through. The day filter ignores the fraction: Jan1 +
    // 0.9 shows all three records of that day and not the one at Jan1 + 1.5.
    const struct {
        TAlarm_Category severity;
        bool byDate;
        double day;
        QList<QByteArray> units;   // newest first
    } rows[] = {
        {cNone, false, 0, {"C", "b", "d", "A"}},
        {cCritical, false, 0, {"A"}},
        {cMajor, false, 0, {"d"}},
        {cMinor, false, 0, {"C"}},
        {cNone, true, Jan1 + 0.9, {"b", "d", "A"}},
        {cNone, true, Jan1 + 1, {"C"}},
        {cMinor, true, Jan1, {}},
    };
    for (const auto& row : rows) {
        view.SetSeverityFilter(row.severity);
        view.SetDateFilter(row.byDate, row.day);
        view.Rebuild();
        EXPECT_EQ(Column(view, acUnitDescription), row.units) << int(row.severity) << row.byDate << row.day;
    }
}

TEST_F(AlarmViewTest, ClicksSortByTheColumnClicked)
{
    AddFour();
    view.Rebuild();
    // A second click on the same column turns the order round. The first click puts the larger
    // code and slot first, but names and descriptions in alphabetical order. The empty description
    // of unit C therefore comes first.
    const struct {
        QList<int> clicks;
        QList<QByteArray> units;
    } rows[] = {
        {{}, {"C", "b", "d", "A"}},
        {{acDate}, {"A", "d", "b", "C"}},            // "Date" counts as last clicked at the start
        {{acDate, acDate}, {"C", "b", "d", "A"}},
        {{acTime, acTime}, {"A", "d", "b", "C"}},    // time of day as a full date, oldest first
        {{acAlarmType}, {"d", "C", "b", "A"}},       // whole code, the family bit included
        {{acCategory}, {"A", "d", "C", "b"}},
        {{acUnitDescription}, {"A", "b", "C", "d"}},
        {{acUnitDescription, acUnitDescription}, {"d", "C", "b", "A"}},
        {{acSlot}, {"C", "A", "b", "d"}},
        {{acSlot, acCategory}, {"A", "d", "C", "b"}},
        {{acAlarmDescription}, {"C", "A", "b", "d"}},
    };
    for (const auto& row : rows) {
        // The four records differ in every sorted column, so the order left by the case before
        // cannot influence this one.
        view.ResetSort();
        for (int c : row.clicks)
            view.ColumnClicked(c);
        EXPECT_EQ(Column(view, acUnitDescription), row.units) << row.clicks.size();
    }
}

TEST_F(AlarmViewTest, ConditionNamesTheUnitsAndTheDay)
{
    // There is one placeholder for each unit and one for the day, and the values follow in the
    // same order. Without units both stay empty, even when a day is asked for.
    EXPECT_EQ(AlarmConditionText({3, 7}, true), " ( UNIT_ID IN (?,?)) AND (FLOOR(DATE_TIME)=?) ");
    EXPECT_EQ(AlarmConditionValues({3, 7}, true, 45292), (QList<QVariant>{3, 7, 45292}));
    EXPECT_EQ(AlarmConditionText({3}, false), " ( UNIT_ID IN (?)) ");
    EXPECT_EQ(AlarmConditionValues({3}, false, 45292), QList<QVariant>{3});
    EXPECT_EQ(AlarmConditionText({}, true), "");
    EXPECT_TRUE(AlarmConditionValues({}, true, 45292).isEmpty());
}

TEST_F(AlarmViewTest, DatabaseRowsNeverDiscardTheUnsavedHistory)
{
    alarms.Add(Rec(Jan1, 1, cMajor, 1, "Not yet saved"));
    ASSERT_EQ(alarms.SavedCount(), 0);
    QList<QByteArray> asked;
    view.SetFromDB(true);
    // The local machine has -1 as its unit ID and is left out of the query; only 3 and 7 are asked
    // for.
    view.SetDevices({{"127.0.0.1", "Local Machine", 0, -1, 0}, {"10.0.0.3", "Three", 0, 3, utKova},
                     {"10.0.0.7", "Seven", 0, 7, utKova}});
    QList<QVariant> values;
    // Answers in place of the database, and keeps the statement and its values for the checks
    // below.
    view.SetQuery([&](const QByteArray& sql, const QList<QVariant>& params, QList<QList<QByteArray>>& rows) {
        asked.append(sql);
        values = params;
        rows = {{"1", "45292.5", "2", "3", "", "", "", "R", "7"},
                {"2", "45292.4", "2", "3", "", "", "", "A", "3"},    // "Card Inserted" is no alarm
                {"5", "45292.25", "1", "2", "", "", "", "A", "3"},
                {"5", "45292.2", "1", "2", "", "", "", "A", "99"}};  // no such logged unit
        return true;
    });
    // The day is passed on as the whole number 45292, without the fraction.
    view.SetDateFilter(true, Jan1 + 0.3);
    ASSERT_TRUE(view.Rebuild());
    EXPECT_EQ(asked, QList<QByteArray>{"SELECT LOG_CODE, DATE_TIME, CARD_ID, SEVERITY, PARAM_1, PARAM_2, PARAM_3, "
                                       "LOG_TYPE, UNIT_ID FROM UNIT_LOGS WHERE ( UNIT_ID IN (?,?)) AND "
                                       "(FLOOR(DATE_TIME)=?) ORDER BY DATE_TIME DESC"});
    EXPECT_EQ(values, (QList<QVariant>{3, 7, 45292}));
    // Two of the four rows remain: one code is no alarm, and unit 99 belongs to no device set
    // above.
    EXPECT_EQ(Column(view, acUnitDescription), (QList<QByteArray>{"Seven", "Three"}));
    EXPECT_EQ(Column(view, acAlarmDescription),
              (QList<QByteArray>{"Auto Sync Alarm: Cleared", "E1T1 T+BER Failure Main Line"}));

    // Hiding a row leaves the database and the shared history alone, and
    // the row stays hidden after the next read.
    EXPECT_EQ(view.Delete({0}, utNormal), TAlarmView::TResult::Done);
    EXPECT_EQ(Column(view, acUnitDescription), QList<QByteArray>{"Three"});
    // Not even an administrator may purge in database mode, and the unsaved alarm in the shared
    // history has to be there afterwards.
    EXPECT_EQ(view.Purge(TAlarmView::TPurge::All, 0, 0, 0, true, utAdmin), TAlarmView::TResult::NotInDatabaseMode);
    ASSERT_EQ(alarms.Count(), 1);
    EXPECT_EQ(alarms.Record(0).Source_Description.Text(), "Not yet saved");

    // No logged unit: nothing is asked and nothing shown.
    asked.clear();
    view.SetDevices({{"127.0.0.1", "Local Machine", 0, -1, 0}});
    EXPECT_TRUE(view.Rebuild());
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(view.RowCount(), 0);
}

TEST_F(AlarmViewTest, CsvQuotesEveryFieldAndDoublesQuotes)
{
    // The name holds both a quote and a comma: the quote is doubled and the comma stays inside the
    // field. The heading line is not quoted.
    alarms.Add(Rec(Jan1 + 0.5, 1, cCritical, 3, "Studio \"B\", 2"));
    view.Rebuild();
    const QByteArray expected = "Date,Time,Alarm Type,Category,Unit Description,Slot,Alarm Description\r\n"
                                "\"1 Jan 24\",\"12:00:00\",\"Auto Sync Alarm\",\"Critical\",\"Studio \"\"B\"\", 2\","
                                "\"3\",\"Auto Sync Alarm\"\r\n";
    EXPECT_EQ(view.CsvText(), expected);
    QTemporaryDir dir;
    EXPECT_TRUE(view.ExportCsv(dir.filePath("a.csv")));
    QFile f(dir.filePath("a.csv"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), expected);
    // The export does not create missing folders; it returns false.
    EXPECT_FALSE(view.ExportCsv(dir.filePath("missing/a.csv")));
}

TEST_F(AlarmViewTest, CsvKeepsAUnitNameFromBeingReadAsAFormula)
{
    alarms.Add(Rec(Jan1 + 0.5, 1, cCritical, 3, "=HYPERLINK(\"http://x\")"));
    // 0.4 day is 9.6 hours, shown as 09:36:00. The leading minus gets an apostrophe in the export
    // just as the equals sign does.
    alarms.Add(Rec(Jan1 + 0.4, 1, cMajor, 0, "-Studio"));
    view.Rebuild();
    EXPECT_EQ(view.CsvText(), "Date,Time,Alarm Type,Category,Unit Description,Slot,Alarm Description\r\n"
                              "\"1 Jan 24\",\"12:00:00\",\"Auto Sync Alarm\",\"Critical\","
                              "\"'=HYPERLINK(\"\"http://x\"\")\",\"3\",\"Auto Sync Alarm\"\r\n"
                              "\"1 Jan 24\",\"09:36:00\",\"Auto Sync Alarm\",\"Major\",\"'-Studio\",\"\","
                              "\"Auto Sync Alarm\"\r\n");
    // The list itself shows the name as the unit gave it.
    EXPECT_EQ(view.Text(0, acUnitDescription), "=HYPERLINK(\"http://x\")");
}

TEST_F(AlarmViewTest, DeleteAndPurgeAreRefusedForReadOnlyAndOtherwiseRewriteTheFile)
{
    AddFour();
    // Starting at 0 writes all four records, so the size checks below have a file to look at.
    ASSERT_TRUE(alarms.AppendToFile(0));
    view.Rebuild();
    EXPECT_EQ(view.Delete({0, 1}, utReadOnly), TAlarmView::TResult::ReadOnly);
    EXPECT_EQ(view.Purge(TAlarmView::TPurge::All, 0, 0, 0, true, utReadOnly), TAlarmView::TResult::ReadOnly);
    EXPECT_EQ(view.RowCount(), 4);
    EXPECT_EQ(DataFileSize("Alarm.dat"), 4 * AlarmRecordSize);

    // The numbers are rows as shown, not places in the store. Rows 0 and 1 are C and b, while the
    // store holds A and b there.
    EXPECT_EQ(view.Delete({0, 1}, utNormal), TAlarmView::TResult::Done);   // C and b
    EXPECT_EQ(Column(view, acUnitDescription), (QList<QByteArray>{"d", "A"}));
    EXPECT_EQ(DataFileSize("Alarm.dat"), 2 * AlarmRecordSize);
}

// The raised alarm "resolved" goes even without force, because a later record with the same code,
// slot and unit clears it. "open" has no such record and goes only with force.
TEST_F(AlarmViewTest, PurgeAllKeepsOpenAlarmsUnlessCurrentEntriesAreIncluded)
{
    for (bool force : {false, true}) {
        TAlarm store;
        store.Add(Rec(Jan1, 1, cMajor, 1, "open"));
        store.Add(Rec(Jan1, 5, cMajor, 1, "cleared", true));
        store.Add(Rec(Jan1, 7, cMajor, 2, "resolved"));
        store.Add(Rec(Jan1 + 0.1, 7, cMajor, 2, "resolved", true));
        TAlarmView v(&store);
        // The view was never rebuilt here; Purge brings the rows up to date itself.
        EXPECT_EQ(v.Purge(TAlarmView::TPurge::All, 0, 0, 0, force, utNormal), TAlarmView::TResult::Done);
        EXPECT_EQ(Column(v, acUnitDescription), force ? QList<QByteArray>{} : QList<QByteArray>{"open"}) << force;
    }
}

// A history with many ties and the edges of every field: equal instants,
// units equal but for case, negative and large slots and codes.
class AlarmViewOrderTest : public AlarmViewTest {
protected:
    static TAlarm_Record Varied(int i)
    {
        // The fields repeat at different intervals, so equal values in one column meet different
        // values in the others.
        static const QByteArray units[] = {"Rack", "rack", "Studio \"B\"", "alpha", "Zulu", ""};
        static const quint32 codes[] = {1, 5, 200, CassedoCode | 12, 0xFFFFFFFFu, 0x1000000u, 7};
        // The smallest 32-bit number is written as a difference because 2147483648 does not fit an
        // int before the minus is applied.
        static const qint32 slotIDs[] = {0, 9, -1, 3, 2147483647, -2147483647 - 1};
        // There are 37 quarter-day steps, so thousands of records share their instants. Every
        // fifth is later by 1e-9 day, under a tenth of a millisecond: its shown time is the same,
        // but its date compares as different.
        TAlarm_Record r = Rec(Jan1 + (i % 37) * 0.25 + (i % 5 == 0 ? 1e-9 : 0.0), codes[i % 7],
                              TAlarm_Category(i % 4), slotIDs[i % 6], units[i % 11 % 6], i % 3 == 0);
        // Gives negative dates, such as -0.5 for record 0 and -10.5 for record 101.
        if (i % 101 == 0)
            r.Date = -(i % 13) - 0.5;   // before the day-number epoch
        return r;
    }
    void AddVaried(int count)
    {
        for (int i = 0; i < count; ++i)
            alarms.Add(Varied(i));
    }
    // The rows the filters keep, in store order, sorted after each click
    // by the view's own comparison with ties in their order.
    QList<TAlarm_Record> Expected(const QList<int>& clicks)
    {
        // Reads the filters the view has at the time of the call, so it has to be called after
        // they are set.
        QList<TAlarm_Record> rows;
        for (int i = 0; i < alarms.Count(); ++i) {
            const TAlarm_Record r = alarms.Record(i);
            if (!r.Deleted && (view.SeverityFilter() == cNone || view.CategoryCorrect(r))
                && (!view.DateFilter() || view.DateCorrect(r)))
                rows.append(r);
        }
        // A second view without a store; it only keeps the state of the clicks and does the
        // comparing.
        TAlarmView order;
        auto sort = [&] {
            std::stable_sort(rows.begin(), rows.end(),
                             [&](const TAlarm_Record& a, const TAlarm_Record& b) { return order.Compare(a, b) < 0; });
        };
        order.ResetSort();
        // Sorted once in the starting order and again after each click, because the ties of one
        // sort keep the order of the sort before. Sorting just once by the last click would lose
        // that.
        sort();
        for (int c : clicks) {
            order.ColumnClicked(c);
            sort();
        }
        return rows;
    }
};

TEST_F(AlarmViewOrderTest, SortsAsTheComparisonDoesWithTiesInTheShownOrder)
{
    AddVaried(3000);
    // A record marked as deleted may appear neither in the rows nor in the export.
    alarms.SetDeleted(4, true);
    const QList<QList<int>> clickRuns = {
        {},
        {acDate},
        {acTime, acTime},
        {acAlarmType},
        {acAlarmType, acAlarmType},
        {acCategory, acSlot},
        {acSlot, acSlot},
        {acUnitDescription},
        {acAlarmType, acUnitDescription, acUnitDescription},
        {acCategory, acAlarmDescription},
        {acAlarmDescription, acAlarmDescription},
    };
    for (bool byDate : {false, true}) {
        // The second round combines both filters, one day and one category, so a smaller selection
        // is sorted as well.
        view.SetDateFilter(byDate, Jan1 + 2.5);
        view.SetSeverityFilter(byDate ? cMajor : cNone);
        for (const QList<int>& clicks : clickRuns) {
            // Put back before Rebuild, so that the rows are in the starting order when the first
            // click comes.
            view.ResetSort();
            view.Rebuild();
            for (int c : clicks)
                view.ColumnClicked(c);
            const QList<QByteArray> expected = Lines(Expected(clicks));
            const QList<QByteArray> shown = Lines(view);
            const qsizetype at = FirstDifference(shown, expected);
            // Stops at the first wrong row and prints both lines; comparing whole lists would
            // print thousands of them.
            ASSERT_EQ(at, -1) << byDate << " clicks " << clicks.size() << " first " << clicks.value(0, -1) << ": "
                              << shown.value(at).constData() << " / " << expected.value(at).constData();
            // The export writes the same texts.
            EXPECT_EQ(view.CsvText(),
                      "Date,Time,Alarm Type,Category,Unit Description,Slot,Alarm Description\r\n"
                          + (expected.isEmpty() ? QByteArray() : expected.join("\r\n") + "\r\n"));
        }
    }
}

// Histories are kept in time order: sorts that find the rows already in
// order, or in exactly the opposite order with runs of equal instants,
// give what a full sort gives.
TEST_F(AlarmViewOrderTest, HistoriesInTimeOrderSortAsTheComparisonDoes)
{
    for (int i = 0; i < 3000; ++i) {
        TAlarm_Record r = Varied(i);
        // The integer division gives records 0 to 2 the first instant, 3 to 5 the next, and so on
        // for 1000 instants.
        r.Date = Jan1 + (i / 3) * 0.001;   // three alarms at each instant
        // With one slot for all, a sort by slot finds nothing but ties and must leave the shown
        // order alone, also when it is turned round.
        r.SlotID = 4;
        alarms.Add(r);
    }
    const QList<QList<int>> clickRuns = {{}, {acDate}, {acTime, acTime, acTime}, {acSlot}, {acSlot, acSlot}};
    for (const QList<int>& clicks : clickRuns) {
        view.ResetSort();
        view.Rebuild();
        for (int c : clicks)
            view.ColumnClicked(c);
        EXPECT_EQ(FirstDifference(Lines(view), Lines(Expected(clicks))), -1) << clicks.size();
    }
}

TEST_F(AlarmViewOrderTest, LongHistoriesAreWorkedThroughInStepsThatLetEventsRun)
{
    AddVaried(150000);
    // Stopped while reading: the rows of the records read so far, sorted.
    {
        TAlarmView stopped(&alarms);
        // Returning false stops the reading, here once 65536 or more records are reported as done.
        // The exact number of rows depends on the step size, so only the bounds are checked.
        stopped.Rebuild([](int done, int) { return done < 65536; });
        EXPECT_GT(stopped.RowCount(), 0);
        EXPECT_LT(stopped.RowCount(), 150000);
    }
    // The next view goes on from there: the copy read lives with the store.
    int told = 0;
    // Counts its calls and always returns true, so nothing is stopped.
    const TLoadProgress progress = [&](int, int) { return ++told > 0; };
    view.Rebuild(progress);
    EXPECT_GT(told, 1);
    EXPECT_EQ(FirstDifference(Lines(view), Lines(Expected({}))), -1);
    // The address of the copy is kept to see that another view on the unchanged store uses the
    // same one and does not read the history again.
    const TAlarmColumns* read = alarms.ViewColumns().get();
    TAlarmView(&alarms).Rebuild();
    EXPECT_EQ(alarms.ViewColumns().get(), read);
    told = 0;
    view.ColumnClicked(acUnitDescription, progress);
    EXPECT_GT(told, 0);
    EXPECT_EQ(FirstDifference(Lines(view), Lines(Expected({acUnitDescription}))), -1);

    // The export, written in pieces, holds every row.
    QTemporaryDir dir;
    told = 0;
    ASSERT_TRUE(view.ExportCsv(dir.filePath("a.csv"), progress));
    EXPECT_GT(told, 1);
    QFile f(dir.filePath("a.csv"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file written in steps must match the text built in one go, byte for byte.
    EXPECT_EQ(f.readAll(), view.CsvText());
}

TEST_F(AlarmViewOrderTest, ARebuildOrSortStartedWhileAnotherRunsWinsAndTheStaleOneIsDropped)
{
    AddVaried(150000);
    bool nested = false;
    // The callback sets a filter and rebuilds while the outer run is still reading without one. It
    // then lets the outer run go on, whose result must not replace the newer rows.
    view.Rebuild([&](int, int) {
        if (!nested) {
            nested = true;
            view.SetSeverityFilter(cCritical);
            view.Rebuild();
        }
        return true;
    });
    // Expected sees the critical filter set in the callback, so rows of the outer, unfiltered run
    // would show up as a difference.
    EXPECT_EQ(FirstDifference(Lines(view), Lines(Expected({}))), -1);

    view.SetSeverityFilter(cNone);
    view.Rebuild();
    // Armed again, so that the next callback also acts just once.
    nested = false;
    view.ColumnClicked(acSlot, [&](int, int) {
        if (!nested) {
            nested = true;
            view.ColumnClicked(acCategory);
        }
        return true;
    });
    // The category sort ran on the rows as they were shown before the slot click.
    EXPECT_EQ(FirstDifference(Lines(view), Lines(Expected({acCategory}))), -1);
}

TEST_F(AlarmViewTest, RowsFollowTheHistoryAsItChanges)
{
    AddFour();
    view.Rebuild();
    alarms.Add(Rec(Jan1 + 3, 1, cMinor, 2, "E"));
    // A copy; the store learns of the change only through SetRecord.
    TAlarm_Record changed = alarms.Record(0);
    changed.Source_Description = "A2";
    alarms.SetRecord(0, changed);
    view.Rebuild();
    // The view must pick up both the record added at the end and the one changed in place,
    // although it has read this history before.
    EXPECT_EQ(Column(view, acUnitDescription), (QList<QByteArray>{"E", "C", "b", "d", "A2"}));
    EXPECT_EQ(view.Purge(TAlarmView::TPurge::All, 0, 0, 0, true, utAdmin), TAlarmView::TResult::Done);
    EXPECT_EQ(view.RowCount(), 0);
    // The store has been emptied and filled again; nothing read before the purge may show up
    // beside the new record.
    alarms.Add(Rec(Jan1, 1, cMinor, 2, "F"));
    view.Rebuild();
    EXPECT_EQ(Column(view, acUnitDescription), QList<QByteArray>{"F"});
}
