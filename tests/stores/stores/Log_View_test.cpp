/*
 * Checks the log view from loading rows out of a log, through sorting, cell texts and CSV export,
 * to the delete and purge actions. LoadLogView turns a filter into rows plus a source: the rows
 * carry the fields the sorts compare and a store index, and the source decodes the full record
 * when asked. Rows and source are therefore passed around as a pair, and some tests change the log
 * between loading and reading to see what the pair still gives. Rows that hold their own record
 * work with an empty source.
 */
#include "Store_Fixture.h"

#include "stores/Log_View_Query.h"

#include <functional>

using LogViewTest = StoreTest;

namespace {

// The fraction matters: std::floor(kNow) is 46000, half a day before kNow, so a range counted from
// the start of the day differs from one counted back from the moment itself.
constexpr double kNow = 46000.5; // midday

// Unit name and source are both derived from the IP address, so entries of two units differ in all
// three fields. Fields without a parameter keep the values of a fresh TLog_Record.
TLog_Record Entry(const QByteArray& ip, double dateTime, quint8 category = lcInformation, qint32 cardID = 0,
    const QByteArray& description = "d")
{
    TLog_Record r;
    r.IPAddress = ip;
    r.UnitName = ip;
    r.Source = QByteArray("src ") + ip;
    r.DateTime = dateTime;
    r.LogCategory = category;
    r.CardID = cardID;
    r.Description = description;
    return r;
}

QList<double> Dates(const QList<TLogViewRow>& rows)
{
    QList<double> d;
    for (const TLogViewRow& r : rows)
        d.append(r.DateTime);
    return d;
}

// The texts of one column of the rows, read through their source; a row
// that names no record reads "-".
QByteArray ColumnTexts(const QList<TLogViewRow>& rows, const TLogRowSource& source, int column)
{
    QByteArray out;
    TLog_Record record;
    for (const TLogViewRow& r : rows)
        out += (source.Read(r, record) ? LogViewCell(record, column) : QByteArray("-")) + ' ';
    // The trim takes off the separator behind the last cell. An empty cell at either end would
    // vanish with it, so the columns read this way have a text in each row.
    return out.trimmed();
}

} // namespace

// Entries of each unit lie 0.01 day apart, from 45986.5 to 46000.49. The range starts at 45993,
// which leaves about 750 entries of this machine, so it is the limit of 500 that cuts the list and
// more must be reported. The 500th row is i = 900 at 45995.5, well inside the range.
TEST_F(LogViewTest, DefaultViewShowsTheLocalMachinesLastSevenDaysNewestFirstUpToFiveHundredRows)
{
    TLog log(true);
    // 1400 entries of this machine over the last 14 days, oldest first as the
    // log holds them, and entries of a unit on the same days.
    for (int i = 0; i < 1400; ++i) {
        const double when = kNow - 14.0 + i * (14.0 / 1400);
        log.Add(Entry("127.0.0.1", when));
        log.Add(Entry("10.0.0.7", when));
    }
    const TLogViewFilter filter = DefaultLogViewFilter(kNow);
    EXPECT_EQ(filter.RowLimit, 500);
    const TLogViewResult result = LoadLogView(log, filter);
    ASSERT_EQ(result.Rows.size(), 500);
    EXPECT_TRUE(result.MoreExist);
    const QList<double> dates = Dates(result.Rows);
    // Ascending when walked from the back means descending from the front; equal neighbours would
    // pass too.
    EXPECT_TRUE(std::is_sorted(dates.rbegin(), dates.rend())) << "newest first";
    // Spelled with the same arithmetic as the loop for i = 1399, so that both sides round alike.
    EXPECT_DOUBLE_EQ(dates.first(), kNow - 14.0 + 1399 * (14.0 / 1400));
    for (const TLogViewRow& r : result.Rows) {
        TLog_Record record;
        ASSERT_TRUE(result.Source.Read(r, record));
        EXPECT_EQ(record.IPAddress.Text(), "127.0.0.1");
        EXPECT_GE(record.DateTime, std::floor(kNow) - 7);
        // With the log unchanged since loading, the row's index leads straight to the record that
        // the source decodes.
        EXPECT_EQ(log.Record(r.StoreIndex).DateTime, record.DateTime);
        // The fields the sorts compare are the record's.
        EXPECT_EQ(r.DateTime, record.DateTime);
        EXPECT_EQ(r.LogCategory, record.LogCategory);
        EXPECT_EQ(r.CardID, record.CardID);
        EXPECT_FALSE(r.Held);
    }
}

TEST_F(LogViewTest, MoreEntriesAreClaimedOnlyWhenAMatchLiesBeyondTheLimit)
{
    struct Case { int matches; int limit; int rows; bool more; };
    // Five matches at limit 5 fill the view exactly and must not claim more; it takes the sixth
    // match to set the flag.
    const Case cases[] = { { 5, 5, 5, false }, { 6, 5, 5, true }, { 4, 5, 4, false }, { 0, 1, 0, false } };
    for (const Case& c : cases) {
        TLog log(true);
        for (int i = 0; i < c.matches; ++i)
            log.Add(Entry("127.0.0.1", kNow - 0.01 * i));
        // This entry never matches, yet it counts as a record of the log. With 5 matches the log
        // holds 6 records, so a flag derived from the record count rather than from the matches
        // would be wrong.
        log.Add(Entry("127.0.0.1", kNow - 30)); // outside the date range
        TLogViewFilter filter = DefaultLogViewFilter(kNow);
        filter.RowLimit = c.limit;
        const TLogViewResult result = LoadLogView(log, filter);
        EXPECT_EQ(result.Rows.size(), c.rows) << c.matches << "/" << c.limit;
        EXPECT_EQ(result.MoreExist, c.more) << c.matches << "/" << c.limit;
    }
}

TEST_F(LogViewTest, CategoryAndDateFiltersSelectTheirRecords)
{
    TLog log(true);
    log.Add(Entry("127.0.0.1", kNow - 20, lcAlarm));
    log.Add(Entry("127.0.0.1", kNow - 1, lcAlarm));
    log.Add(Entry("127.0.0.1", kNow - 1, lcSecurity));
    log.Add(Entry("10.0.0.7", kNow - 1, lcAlarm));
    struct Case { QByteArray ip; int category; bool byDate; int rows; };
    // In the first case the 20-day-old alarm falls out of the date range and one row is left; with
    // the range off it comes back and makes two. Without a category the recent alarm and the
    // security entry of the local machine both count. The last case asks for a category that the
    // unit has no entry of.
    const Case cases[] = { { "127.0.0.1", lcAlarm, true, 1 }, { "127.0.0.1", lcAlarm, false, 2 },
        { "127.0.0.1", kNoCategoryFilter, true, 2 }, { "", lcAlarm, true, 2 }, { "10.0.0.7", lcSecurity, true, 0 } };
    for (const Case& c : cases) {
        TLogViewFilter filter = DefaultLogViewFilter(kNow);
        filter.IPAddress = c.ip;
        filter.Category = c.category;
        filter.ByDate = c.byDate;
        EXPECT_EQ(LoadLogView(log, filter).Rows.size(), c.rows) << c.ip.constData() << " " << c.category;
    }
}

TEST_F(LogViewTest, ClicksSortTheColumnClickedAndASecondClickReverses)
{
    // The same entries as rows that hold their records and as rows of a
    // store (loaded newest first), which read theirs when asked.
    const struct { double when; qint32 slot; quint8 category; const char* p1; const char* p2; } data[] = {
        { kNow - 2, 3, lcAlarm, "b", "z" }, { kNow, 11, lcInformation, "c", "x" }, { kNow - 1, 2, lcStop, "a", "y" } };
    QList<TLogViewRow> held;
    TLog log(true);
    for (const auto& d : data) {
        TLog_Record r = Entry("127.0.0.1", d.when, d.category, d.slot);
        r.Param1 = QByteArray(d.p1);
        r.Param2 = QByteArray(d.p2);
        // The second argument is the row's place in the list: 0, 1 and 2 in turn.
        held.append(HeldLogViewRow(r, int(held.size())));
        // The log is filled in the order of slots 3, 11, 2, which is neither date nor slot order
        // in either direction, so a sort that moved nothing would show.
        log.Add(r);
    }
    TLogViewFilter all = DefaultLogViewFilter(kNow);
    all.ByDate = false;
    const TLogViewResult stored = LoadLogView(log, all);
    ASSERT_EQ(stored.Rows.size(), 3);
    const struct { const char* name; QList<TLogViewRow> rows; TLogRowSource source; } lists[] = {
        { "held", held, {} }, { "stored", stored.Rows, stored.Source } };

    struct Case { QList<int> clicks; int shown; QByteArray expected; };
    // Each case lists the clicks in order, the column read afterwards and its texts from top to
    // bottom. Slots sorted as text would give "11 2 3" where numbers give "2 3 11". The category
    // case orders by the displayed text, so "Alarm State" (z) comes before "Failure" (y), whatever
    // the category numbers are.
    const Case cases[] = {
        { { lvcDate }, lvcSlot, "11 2 3" },           // newest first
        { { lvcDate, lvcDate }, lvcSlot, "3 2 11" },  // oldest first
        { { lvcSlot }, lvcSlot, "2 3 11" },           // slots as numbers
        { { lvcDate, lvcIcon }, lvcSlot, "11 2 3" },  // highest category first
        { { lvcCategory }, lvcInfo2, "z y x" },      // category texts
        { { lvcInfo1 }, lvcInfo1, "a b c" },
        { { lvcInfo2 }, lvcInfo2, "x y z" },
        { { lvcInfo2, lvcInfo2 }, lvcInfo2, "z y x" },
        { { lvcDate, lvcInfo1 }, lvcInfo1, "a b c" }, // another column clears the reverse
    };
    for (const auto& list : lists) {
        for (const Case& c : cases) {
            // The sort state remembers the column of the previous click, so each case needs a
            // fresh one; otherwise its first click could count as a second click and reverse the
            // order.
            TLogViewSort sort;
            for (int click : c.clicks)
                sort.Click(click);
            // SortLogView reorders the list it is given, so it works on a copy and the next case
            // starts from the same order.
            QList<TLogViewRow> sorted = list.rows;
            SortLogView(sorted, list.source, sort);
            EXPECT_EQ(ColumnTexts(sorted, list.source, c.shown), c.expected)
                << list.name << ": " << c.clicks.size() << " clicks on " << c.clicks.last();
        }
    }
    // Rows in the sorted order already do not move.
    QList<TLogViewRow> rows = stored.Rows;
    // The result tells whether any row moved. The loaded rows are not yet in date order, so the
    // first call returns true; the second finds them in place and returns false. A default sort is
    // by date, newest first.
    EXPECT_TRUE(SortLogView(rows, stored.Source, TLogViewSort()));
    EXPECT_FALSE(SortLogView(rows, stored.Source, TLogViewSort()));
    EXPECT_EQ(ColumnTexts(rows, stored.Source, lvcSlot), "11 2 3");
}

// Rows name their records by index: once the log is purged or cleared
// under them, those indexes name other records, so the rows read as no
// record (never as another record's text) until they are loaded again.
TEST_F(LogViewTest, RowsOfALogChangedUnderThemReadNoRecordWhileAppendsKeepThem)
{
    // PurgeOlderThan is given an age and no reference date, so the entries are dated back from the
    // clock instead of from kNow.
    const double now = DayNumberNow();
    const struct {
        const char* name;
        std::function<void(TLog&)> change;
        // True when the change leaves the indexes of existing records alone, so that rows loaded
        // earlier must stay readable.
        bool kept;
    } cases[] = {
        { "append", [&](TLog& log) { log.Add(Entry("127.0.0.1", now, lcAlarm, 0, "new")); }, true },
        { "delete mark", [](TLog& log) { log.SetDeleted(0, true); }, true },
        { "purge older than 5 days", [](TLog& log) { log.PurgeOlderThan(5); }, false },
        { "purge all", [](TLog& log) { PurgeAllLogs(log, utAdmin); }, false },
        { "record replaced", [&](TLog& log) { log.SetRecord(2, Entry("127.0.0.1", now, lcAlarm, 0, "new")); }, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TLog log;
        // The purge after 5 days drops d20 and d10. What was index 2 then becomes index 0, so an
        // old row with index 0 would show d2 in place of d20 if the source did not notice the
        // change.
        for (int age : { 20, 10, 2, 1 }) // oldest first, as the log holds them
            log.Add(Entry("127.0.0.1", now - age, lcInformation, 0, "d" + QByteArray::number(age)));
        ASSERT_TRUE(log.SaveToFile());
        TLogViewFilter all = DefaultLogViewFilter(now);
        all.ByDate = false;
        const TLogViewResult result = LoadLogView(log, all);
        ASSERT_EQ(ColumnTexts(result.Rows, result.Source, lvcDescription), "d1 d2 d10 d20");
        // Room for more than the four rows, so each record is already decoded when the log
        // changes. The cache must then refuse records it still has, not merely fail to fetch new
        // ones.
        TLogRecordCache shown(8);
        for (const TLogViewRow& r : result.Rows)
            ASSERT_NE(shown.Record(result.Source, r), nullptr);

        c.change(log);
        EXPECT_EQ(result.Source.Current(), c.kept);
        EXPECT_EQ(ColumnTexts(result.Rows, result.Source, lvcDescription), c.kept ? "d1 d2 d10 d20" : "- - - -");
        for (const TLogViewRow& r : result.Rows) {
            const TLog_Record* cached = shown.Record(result.Source, r);
            EXPECT_EQ(cached != nullptr, c.kept);
            // A stale row gives -1 instead of its old index, which keeps a caller from acting on
            // whichever record has that index now.
            EXPECT_EQ(result.Source.StoreIndex(r), c.kept ? r.StoreIndex : -1);
        }
        const QByteArray csv = LogViewCsv(result.Rows, result.Source);
        // The header and four rows make five line ends in either case: stale rows are still
        // written, but without their texts.
        EXPECT_EQ(csv.count("\r\n"), 5);
        // A quote followed by d can only come from a description here; the header is not quoted,
        // and the dates begin with a digit.
        EXPECT_EQ(csv.contains("\"d"), c.kept) << csv.constData();
        EXPECT_FALSE(csv.contains("new"));
    }
}

// Both logs hold records at the same indexes with the same dates, so the index alone cannot
// identify a decoded record. The cache has to tell the stores apart, and also one store before and
// after it is cleared.
TEST_F(LogViewTest, DecodedRecordsAreNeverServedForAnotherStoreOrLoad)
{
    TLog first(true);
    TLog second(true);
    for (int i = 0; i < 3; ++i) {
        first.Add(Entry("127.0.0.1", kNow - 3 + i, lcInformation, 0, "first " + QByteArray::number(i)));
        second.Add(Entry("127.0.0.1", kNow - 3 + i, lcInformation, 0, "second " + QByteArray::number(i)));
    }
    TLogViewFilter all = DefaultLogViewFilter(kNow);
    all.ByDate = false;
    TLogRecordCache cache(2); // fewer than the rows: entries are reused
    auto read = [&](TLog& log) {
        const TLogViewResult result = LoadLogView(log, all);
        QByteArray texts;
        // Three rows share two cache entries, so the second pass meets entries that were
        // overwritten during the first and must still return the right texts.
        for (int pass = 0; pass < 2; ++pass)
            for (const TLogViewRow& r : result.Rows)
                texts += cache.Record(result.Source, r)->Description.Text() + ',';
        return texts;
    };
    EXPECT_EQ(read(first), "first 2,first 1,first 0,first 2,first 1,first 0,");
    EXPECT_EQ(read(second), "second 2,second 1,second 0,second 2,second 1,second 0,");
    // Clearing and adding puts a different record at index 0, where the cache may still hold the
    // decoded "first 0".
    first.Clear();
    first.Add(Entry("127.0.0.1", kNow, lcInformation, 0, "again"));
    EXPECT_EQ(read(first), "again,again,");
}

TEST_F(LogViewTest, RowTextsFollowTheRecord)
{
    // Day 45292 is 1 January 2024, and the fraction 0.25 of 24 hours is 06:00.
    TLog_Record r = Entry("127.0.0.1", 45292.25, lcSecurity, 0, "Door open");
    r.Cleared = true;
    // The literal text "(null)" counts as no value and shows as an empty cell, as does card number
    // 0 in the slot column.
    r.Param1 = QByteArray("(null)");
    r.Param2 = QByteArray("p2");
    EXPECT_EQ(LogViewCell(r, lvcDate), "1 Jan 24");
    EXPECT_EQ(LogViewCell(r, lvcTime), "06:00:00");
    EXPECT_EQ(LogViewCell(r, lvcCategory), "Security Alert");
    EXPECT_EQ(LogViewCell(r, lvcDescription), "Door open: Cleared");
    EXPECT_EQ(LogViewCell(r, lvcSlot), "");
    EXPECT_EQ(LogViewCell(r, lvcInfo1), "");
    EXPECT_EQ(LogViewCell(r, lvcInfo2), "p2");
    // A category number without a text gives an empty cell in the list, while the detail texts say
    // "Unknown" for such numbers.
    r.LogCategory = 9;
    EXPECT_EQ(LogViewCell(r, lvcCategory), "");
}

TEST_F(LogViewTest, CsvQuotesEveryFieldAndDoublesEmbeddedQuotes)
{
    TLog_Record record = Entry("127.0.0.1", 45292.5, lcAlarm, 4, "Said \"hi\", left");
    record.Source = QByteArray("Kova, 1");
    // The header stands unquoted, while every field of a row is quoted, numbers included. Inside
    // the quotes a comma is plain text, and a quote is written twice.
    EXPECT_EQ(LogViewCsv({ HeldLogViewRow(record, 0) }, {}),
        "Date,Time,Category,Summary,Description,Slot,Info1,Info2\r\n"
        "\"1 Jan 24\",\"12:00:00\",\"Alarm State\",\"Kova, 1\",\"Said \"\"hi\"\", left\",\"4\",\"\",\"\"\r\n");
    EXPECT_EQ(LogExportCompletedText(1), "Export Completed. 1 lines were exported to the CSV File.");
}

// A leading equals sign, plus, at sign, tab or carriage return gets an apostrophe in front, inside
// the quotes, so that a spreadsheet takes the field as text. A leading minus depends on the rest:
// "-5" is a number and stays, "-2+3" and a lone "-" are not and get the apostrophe. The same
// characters later in the text change nothing.
TEST_F(LogViewTest, CsvUnitTextsNeverStartAFormula)
{
    const struct {
        const char* Text;
        const char* Field;
    } cases[] = {
        { "=1+2", "\"'=1+2\"" },
        { "+44 20", "\"'+44 20\"" },
        { "@SUM(A1)", "\"'@SUM(A1)\"" },
        { "=\"a\"", "\"'=\"\"a\"\"\"" }, // quotes still doubled
        { "-5", "\"-5\"" }, // a negative figure stays a number
        { "-0.25", "\"-0.25\"" },
        { "-2+3", "\"'-2+3\"" },
        { "-cmd|' /c calc'!A0", "\"'-cmd|' /c calc'!A0\"" },
        { "-", "\"'-\"" },
        { "\t=1", "\"'\t=1\"" },
        { "\r=1", "\"'\r=1\"" },
        { " =1", "\" =1\"" },
        { "a=b", "\"a=b\"" },
        { "", "\"\"" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(CsvUnitField(c.Text), c.Field) << c.Text;

    // Summary, description and both infos come from the unit; the program's
    // own texts are written as they stand.
    TLog_Record record = Entry("127.0.0.1", 45292.5, lcAlarm, 4, "=cmd|'/c calc'!A0");
    record.Source = QByteArray("@Rack");
    record.Param1 = QByteArray("+1");
    record.Param2 = QByteArray("-1");
    EXPECT_EQ(LogViewCsv({ HeldLogViewRow(record, 0) }, {}),
        "Date,Time,Category,Summary,Description,Slot,Info1,Info2\r\n"
        "\"1 Jan 24\",\"12:00:00\",\"Alarm State\",\"'@Rack\",\"'=cmd|'/c calc'!A0\",\"4\",\"'+1\",\"-1\"\r\n");

    TIPStatsRow stats;
    stats.Unit = "10.0.0.7";
    stats.DateTime = 45292.5;
    stats.Counters = { "12", "=2+3", "@x", "+7", "0", "-1" };
    EXPECT_EQ(IPStatsCsv({ stats }).split('\n').value(1),
        "\"10.0.0.7\",\"1 Jan 24\",\"12:00:00\",\"12\",\"'=2+3\",\"'@x\",\"'+7\",\"0\",\"-1\"\r");
}

TEST_F(LogViewTest, DetailTextsShowUnknownCategoriesAsUnknown)
{
    TLog_Record r = Entry("127.0.0.1", 45292.5, lcStop, 9, "Short");
    r.Details = QByteArray("Long");
    r.LogCode = -1;
    r.Cleared = true;
    // The short text comes from Description and the long one from Details, and the cleared mark is
    // appended to both. Unlike the list, the detail date is all digits.
    TLogDetailTexts t = LogDetailTexts(r);
    EXPECT_EQ(t.Date, "Date : 01-01-24 12:00:00");
    EXPECT_EQ(t.SourceUnit, "Source Unit IP : 127.0.0.1");
    EXPECT_EQ(t.Category, "Category : Failure");
    EXPECT_EQ(t.Slot, "Slot ID : 9");
    EXPECT_EQ(t.ErrorCode, "HW Error Code : -1");
    EXPECT_EQ(t.ShortDescription, "Short: Cleared");
    EXPECT_EQ(t.Description, "Long: Cleared");
    r.LogCategory = 200;
    EXPECT_EQ(LogDetailTexts(r).Category, "Category : Unknown");
}

TEST_F(LogViewTest, PrevAndNextStepThroughTheSelectedRows)
{
    // The selection is deliberately out of order: steps follow the row numbers 2, 5, 9 and not the
    // order of the list. From 5 a step forward gives 9, and a step past either end gives -1.
    const QList<int> selected = { 9, 2, 5 };
    struct Case { int current; int step; int expected; };
    const Case cases[] = { { 2, -1, -1 }, { 2, 1, 5 }, { 5, 1, 9 }, { 9, 1, -1 }, { 9, -1, 5 } };
    for (const Case& c : cases)
        EXPECT_EQ(NextSelectedRow(selected, c.current, c.step), c.expected) << c.current << " " << c.step;
}

TEST_F(LogViewTest, ReadOnlyUsersCannotDeleteEraseOrPurge)
{
    TLog log(true);
    log.Add(Entry("127.0.0.1", kNow));
    log.Add(Entry("10.0.0.7", kNow));
    log.Add(Entry("10.0.0.7", kNow));
    EXPECT_FALSE(DeleteLogRecords(log, { 0 }, utReadOnly));
    EXPECT_FALSE(EraseDeviceLogs(log, "10.0.0.7", utReadOnly));
    EXPECT_FALSE(PurgeAllLogs(log, utReadOnly));
    EXPECT_EQ(log.Count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(log.IsDeleted(i));
    // A refused call must not mark the log as edited either, or it would look as if there were
    // changes to save.
    EXPECT_FALSE(log.Edited());

    EXPECT_TRUE(EraseDeviceLogs(log, "10.0.0.7", utNormal));
    EXPECT_FALSE(log.IsDeleted(0));
    // Erasing a unit's logs only sets delete marks, so the records keep their indexes and can
    // still be asked about.
    EXPECT_TRUE(log.IsDeleted(1) && log.IsDeleted(2));
    EXPECT_TRUE(log.Edited());

    EXPECT_TRUE(PurgeAllLogs(log, utAdmin));
    // A full purge does not leave an empty log: one new record remains that tells of the purge.
    ASSERT_EQ(log.Count(), 1);
    const TLog_Record only = log.Record(0);
    EXPECT_EQ(only.Description.Text(), "Logs Erased");
    EXPECT_EQ(only.Source.Text(), "Local GUI");
    EXPECT_EQ(only.Details.Text(), "User erased all stored Logs");
    EXPECT_EQ(only.CardID, 9);
}

// The list's dates and times read as the day number's local date and time
// ("d MMM yy", "hh:mm:ss"), seconds cut, the time of day taken from the
// fraction as it stands, also before 1899.
TEST(LogViewTexts, DatesAndTimesOfDayNumbers)
{
    // The values sit just below a boundary to catch rounding: 45000.999999 is less than a tenth of
    // a second before midnight and must stay on 15 March at 23:59:59. For -1.25 the whole part
    // gives the day before 30 December 1899, and the fraction counts forward as 0.25, hence 06:00
    // and not 18:00.
    const struct {
        double day;
        const char* date;
        const char* time;
    } cases[] = {
        { 0.0, "30 Dec 99", "00:00:00" },
        { 46000.5, "9 Dec 25", "12:00:00" },
        { 45000.999999, "15 Mar 23", "23:59:59" },
        { 36526.0416666, "1 Jan 00", "00:59:59" },
        { -1.25, "29 Dec 99", "06:00:00" },
        { 2958465.99999999, "31 Dec 99", "23:59:59" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.day);
        EXPECT_EQ(LogViewDateText(c.day), c.date);
        EXPECT_EQ(LogViewTimeText(c.day), c.time);
        // The hand-written texts are also compared with Qt's formatting of the converted date, so
        // the list texts and DayNumberToDateTime cannot drift apart.
        const QDateTime expected = DayNumberToDateTime(c.day);
        EXPECT_EQ(LogViewDateText(c.day), expected.toString(QStringLiteral("d MMM yy")).toLatin1());
        EXPECT_EQ(LogViewTimeText(c.day), expected.toString(QStringLiteral("hh:mm:ss")).toLatin1());
    }
}
