/*
 * Checks the logic behind the log view: which records a filter selects, how rows are ordered, how
 * a record reads in the list, the CSV and the detail texts, and which users may erase logs. The
 * filter and erase tests fill a TLog with Entry() records and look at what comes back; the others
 * pass hand-made records, rows or plain day numbers straight to the sorting and formatting
 * functions. Dates are day numbers whose fraction is the time of day. The filters get a fixed
 * "now" instead of the clock, so the date ranges come out the same on any day.
 */
#include "Store_Fixture.h"

#include "stores/Log_View_Query.h"

using LogViewTest = StoreTest;

namespace {

// Day 46000 is 9 Dec 25. Midday leaves half a day on either side, so the small offsets used below
// do not slip into the next day.
constexpr double kNow = 46000.5; // midday

// The address doubles as the unit name and goes into the source text, so a record can be traced to
// its machine by any of the three. Fields not set here keep the defaults of TLog_Record.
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

// Keeps the order of the rows, so the caller can check the sorting as well as the values.
QList<double> Dates(const QList<TLogViewRow>& rows)
{
    QList<double> d;
    for (const TLogViewRow& r : rows)
        d.append(r.Record.DateTime);
    return d;
}

} // namespace

TEST_F(LogViewTest, DefaultViewShowsTheLocalMachinesLastSevenDaysNewestFirstUpToFiveHundredRows)
{
    TLog log(true);
    // 1400 entries of this machine over the last 14 days, oldest first as the
    // log holds them, and entries of a unit on the same days.
    for (int i = 0; i < 1400; ++i) {
        // Entries are 0.01 day apart, 100 a day for each address. At least 700 of this machine's
        // fall in the last seven days, more than the 500 rows allowed, so both the limit and
        // MoreExist come into play.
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
    // Walking the list backwards must give ascending dates, which means descending from the front;
    // equal neighbours would pass.
    EXPECT_TRUE(std::is_sorted(dates.rbegin(), dates.rend())) << "newest first";
    EXPECT_DOUBLE_EQ(dates.first(), kNow - 14.0 + 1399 * (14.0 / 1400));
    for (const TLogViewRow& r : result.Rows) {
        EXPECT_EQ(r.Record.IPAddress.Text(), "127.0.0.1");
        EXPECT_GE(r.Record.DateTime, std::floor(kNow) - 7);
        // StoreIndex has to lead back to the record in the log. It cannot equal the row number,
        // because the log runs oldest first with the two addresses interleaved.
        EXPECT_EQ(log.Record(r.StoreIndex).DateTime, r.Record.DateTime);
    }
}

TEST_F(LogViewTest, MoreEntriesAreClaimedOnlyWhenAMatchLiesBeyondTheLimit)
{
    struct Case { int matches; int limit; int rows; bool more; };
    // Five matches at a limit of five fill the view exactly and still claim nothing more; the
    // sixth match tips it over. The 30-day-old entry is present in each case, so counting it as a
    // match would turn the 5/5 case to true.
    const Case cases[] = { { 5, 5, 5, false }, { 6, 5, 5, true }, { 4, 5, 4, false }, { 0, 1, 0, false } };
    for (const Case& c : cases) {
        TLog log(true);
        for (int i = 0; i < c.matches; ++i)
            log.Add(Entry("127.0.0.1", kNow - 0.01 * i));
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
    // The first two cases differ only in ByDate: the alarm from 20 days ago is left out by the
    // date range and returns without it, giving 1 and then 2. The third drops the category, so
    // yesterday's alarm and security entries both count. The last finds nothing because that unit
    // has only an alarm.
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
    QList<TLogViewRow> rows;
    const struct { double when; qint32 slot; const char* p1; const char* p2; } data[] = {
        { kNow - 2, 3, "b", "z" }, { kNow, 11, "c", "x" }, { kNow - 1, 2, "a", "y" } };
    for (const auto& d : data) {
        TLogViewRow r;
        r.Record = Entry("127.0.0.1", d.when, lcInformation, d.slot);
        r.Record.Param1 = QByteArray(d.p1);
        r.Record.Param2 = QByteArray(d.p2);
        r.Order = int(rows.size());
        rows.append(r);
    }
    // Joins one column's cells in row order, so a single string shows the whole sequence. The date
    // cases are read through the slot column, whose three values are distinct.
    auto column = [](const QList<TLogViewRow>& rs, int c) {
        QByteArray out;
        for (const TLogViewRow& r : rs)
            out += LogViewCell(r.Record, c) + ' ';
        return out.trimmed();
    };
    struct Case { QList<int> clicks; int shown; QByteArray expected; };
    // Sorted as text, slot 11 would come before 2 and 3. The first click on the date column
    // already gives newest first, unlike the other columns, which start ascending; the second
    // click turns either round.
    const Case cases[] = {
        { { lvcDate }, lvcSlot, "11 2 3" },           // newest first
        { { lvcDate, lvcDate }, lvcSlot, "3 2 11" },  // oldest first
        { { lvcSlot }, lvcSlot, "2 3 11" },           // slots as numbers
        { { lvcInfo1 }, lvcInfo1, "a b c" },
        { { lvcInfo2 }, lvcInfo2, "x y z" },
        { { lvcInfo2, lvcInfo2 }, lvcInfo2, "z y x" },
        { { lvcDate, lvcInfo1 }, lvcInfo1, "a b c" }, // another column clears the reverse
    };
    for (const Case& c : cases) {
        TLogViewSort sort;
        for (int click : c.clicks)
            sort.Click(click);
        // Rows and sort state start afresh for each case, so neither clicks nor an earlier order
        // carry over.
        QList<TLogViewRow> sorted = rows;
        SortLogView(sorted, sort);
        EXPECT_EQ(column(sorted, c.shown), c.expected) << c.clicks.size() << " clicks on " << c.clicks.last();
    }
}

TEST_F(LogViewTest, RowTextsFollowTheRecord)
{
    // 45292 is 1 Jan 24, and a quarter of a day is 06:00.
    TLog_Record r = Entry("127.0.0.1", 45292.25, lcSecurity, 0, "Door open");
    r.Cleared = true;
    r.Param1 = QByteArray("(null)");
    r.Param2 = QByteArray("p2");
    EXPECT_EQ(LogViewCell(r, lvcDate), "1 Jan 24");
    EXPECT_EQ(LogViewCell(r, lvcTime), "06:00:00");
    EXPECT_EQ(LogViewCell(r, lvcCategory), "Security Alert");
    // A cleared record gets the suffix when the text is built; the stored description stays "Door
    // open".
    EXPECT_EQ(LogViewCell(r, lvcDescription), "Door open: Cleared");
    EXPECT_EQ(LogViewCell(r, lvcSlot), "");
    EXPECT_EQ(LogViewCell(r, lvcInfo1), "");
    EXPECT_EQ(LogViewCell(r, lvcInfo2), "p2");
    r.LogCategory = 9;
    EXPECT_EQ(LogViewCell(r, lvcCategory), "");
}

TEST_F(LogViewTest, CsvQuotesEveryFieldAndDoublesEmbeddedQuotes)
{
    TLogViewRow row;
    row.Record = Entry("127.0.0.1", 45292.5, lcAlarm, 4, "Said \"hi\", left");
    row.Record.Source = QByteArray("Kova, 1");
    // The header line stays unquoted, while the fields of a record are quoted, so the comma in
    // "Kova, 1" does not split the Summary column, which carries Source. Lines end in CR LF, the
    // last one too.
    EXPECT_EQ(LogViewCsv({ row }),
        "Date,Time,Category,Summary,Description,Slot,Info1,Info2\r\n"
        "\"1 Jan 24\",\"12:00:00\",\"Alarm State\",\"Kova, 1\",\"Said \"\"hi\"\", left\",\"4\",\"\",\"\"\r\n");
    EXPECT_EQ(LogExportCompletedText(1), "Export Completed. 1 lines were exported to the CSV File.");
}

TEST_F(LogViewTest, DetailTextsShowUnknownCategoriesAsUnknown)
{
    TLog_Record r = Entry("127.0.0.1", 45292.5, lcStop, 9, "Short");
    r.Details = QByteArray("Long");
    r.LogCode = -1;
    r.Cleared = true;
    // The detail texts carry their own labels and a numeric date, unlike the list cells. Cleared
    // is added to both the short and the long description, and the code must print as signed.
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
    // Deliberately out of order: stepping follows ascending row numbers (2, 5, 9), not the order
    // of selection. Past either end the result is -1, with no wrap to the other side.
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
    // The refused calls run first on the same log that later accepts an erase and a purge, so the
    // refusals come from the user type and not from the data.
    EXPECT_FALSE(DeleteLogRecords(log, { 0 }, utReadOnly));
    EXPECT_FALSE(EraseDeviceLogs(log, "10.0.0.7", utReadOnly));
    EXPECT_FALSE(PurgeAllLogs(log, utReadOnly));
    EXPECT_EQ(log.Count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(log.IsDeleted(i));
    // Still false after three Add calls, so adding alone does not count as an edit; the erase
    // below does.
    EXPECT_FALSE(log.Edited());

    EXPECT_TRUE(EraseDeviceLogs(log, "10.0.0.7", utNormal));
    // Erasing one device marks its records as deleted and leaves the entry of the other address
    // alone.
    EXPECT_FALSE(log.IsDeleted(0));
    EXPECT_TRUE(log.IsDeleted(1) && log.IsDeleted(2));
    EXPECT_TRUE(log.Edited());

    EXPECT_TRUE(PurgeAllLogs(log, utAdmin));
    // A purge leaves one new record saying that the logs were erased. The assertion stops the test
    // before Record(0) is read from a log of another size.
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
    // 45000.999999 lies under a tenth of a second before midnight and must not round up to the
    // next day. For -1.25 the whole part gives 29 Dec and the fraction counts forward from its
    // midnight, so the time is 06:00, not 18:00 of the day before.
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
        // The same day number also goes through DayNumberToDateTime, so the list texts and the
        // general conversion cannot drift apart unnoticed.
        const QDateTime expected = DayNumberToDateTime(c.day);
        EXPECT_EQ(LogViewDateText(c.day), expected.toString(QStringLiteral("d MMM yy")).toLatin1());
        EXPECT_EQ(LogViewTimeText(c.day), expected.toString(QStringLiteral("hh:mm:ss")).toLatin1());
    }
}
