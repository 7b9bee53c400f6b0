// The log viewer's filter, load, sort, texts and export.
#include "stores/Log_View_Query.h"

#include "stores/Record_File.h"
#include "util/Csv_Text.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

// Turns an event log into the viewer's list, and the list into cell texts, CSV and detail texts.
// LoadLogView walks the log from the newest record and keeps an index and the sort fields for each
// match; the full record is decoded later, when a text column is sorted or rows are exported.
// Those readers go through TLogRecordCache, which asks a TLogRowSource whether the row's index
// still names its record, so rows of a log changed since the load give no record instead of a
// wrong one. Rows that hold their own record skip the store altogether. The functions that delete
// or purge check MayChangeLogs before they touch the log.
const QList<QString>& LogViewColumnCaptions()
{
    static const QList<QString> captions = { QString(), QStringLiteral("Date"), QStringLiteral("Time"),
        QStringLiteral("Category"), QStringLiteral("Log Item Summary"), QStringLiteral("Description"),
        QStringLiteral("Slot"), QStringLiteral("Info 1"), QStringLiteral("Info 2") };
    return captions;
}

TLogViewFilter DefaultLogViewFilter(double now)
{
    TLogViewFilter f;
    f.IPAddress = QByteArrayLiteral("127.0.0.1");
    f.StartDate = DayNumberDayOf(now) - kDefaultLogDays;
    f.EndDate = now;
    return f;
}

TLogViewRow HeldLogViewRow(TLog_Record record, int order)
{
    // StoreIndex keeps its default of -1, so the row is never looked up in a store. The sort
    // fields are copied before the record is moved into Held.
    TLogViewRow row;
    row.Order = order;
    row.DateTime = record.DateTime;
    row.CardID = record.CardID;
    row.LogCategory = record.LogCategory;
    row.Held = std::make_shared<const TLog_Record>(std::move(record));
    return row;
}

int TLogRowSource::StoreIndex(const TLogViewRow& row) const
{
    // Current() is also true for a source without a store, so m_store is tested on its own before
    // Count() is called on it. The range check also catches the -1 of rows that have no store
    // record.
    if (!m_store || !Current() || row.StoreIndex < 0 || row.StoreIndex >= m_store->Count())
        return -1;
    return row.StoreIndex;
}

bool TLogRowSource::Read(const TLogViewRow& row, TLog_Record& out) const
{
    // A held record comes first: it stays readable whatever has happened to the store, and with a
    // source that has none.
    if (row.Held) {
        out = *row.Held;
        return true;
    }
    const int i = StoreIndex(row);
    if (i < 0)
        return false;
    out = m_store->Record(i);
    return true;
}

// Tries the entry used last, then all entries, then decodes into the next slot in turn. For a
// store row the pointer leads into an entry that a later miss overwrites; with the default
// capacity of 1 that is the next different row.
const TLog_Record* TLogRecordCache::Record(const TLogRowSource& source, const TLogViewRow& row)
{
    if (row.Held)
        return row.Held.get();
    // Entries are keyed by index alone. Index 5 of another log, or of the same log loaded again
    // after a change, may be a different record, so a different source empties the cache first.
    if (!source.SameAs(m_source)) {
        Clear();
        m_source = source;
    }
    // This must come before the search. When the log changes after the load, the source still
    // equals m_source and the entries still match by index; only the -1 from here keeps an
    // outdated record from being returned.
    const int i = source.StoreIndex(row);
    if (i < 0)
        return nullptr;
    if (m_entries[m_last].StoreIndex == i)
        return &m_entries[m_last].Record;
    for (size_t k = 0; k < m_entries.size(); ++k) {
        if (m_entries[k].StoreIndex == i) {
            m_last = k;
            return &m_entries[k].Record;
        }
    }
    TEntry& e = m_entries[m_next];
    // The slot names no index while it is being overwritten, so a failed read can't leave the old
    // index on it.
    e.StoreIndex = -1;
    if (!source.Read(row, e.Record))
        return nullptr;
    e.StoreIndex = i;
    m_last = m_next;
    // Slots are reused in the order they were filled, not by last use: with three entries 0, 1, 2,
    // then 0 again.
    m_next = (m_next + 1) % m_entries.size();
    return &e.Record;
}

void TLogRecordCache::Clear()
{
    // Only the indexes are reset. -1 never matches a search, since Record looks only for indexes
    // of 0 and up.
    for (TEntry& e : m_entries)
        e.StoreIndex = -1;
}

TLogViewResult LoadLogView(TLog& log, const TLogViewFilter& filter, const TLoadProgress& progress)
{
    constexpr int kProgressStep = 4096;
    TLogViewResult result;
    result.Source = TLogRowSource(log);
    quint8 flags = 0;
    if (!filter.IPAddress.isEmpty())
        flags |= lfByIPAddress;
    // Any category outside 0 to 5, negative ones included, leaves the category flag off, so all
    // categories are read.
    const bool byCategory = filter.Category >= 0 && filter.Category < kNoCategoryFilter;
    if (byCategory)
        flags |= lfByLogCategory;
    if (filter.ByDate)
        flags |= lfByDate;
    log.SetFilter(filter.IPAddress, quint8(byCategory ? filter.Category : kNoCategoryFilter), filter.StartDate,
        filter.EndDate);
    log.BeginFilteredRead(flags);
    // A row limit of 0 or less still loads one row.
    const int limit = qMax(1, filter.RowLimit);
    int told = 0;
    // Rows keep the record's index and sort fields; records are decoded
    // only when they are shown.
    for (int i = log.NextFilteredIndex(); i >= 0; i = log.NextFilteredIndex()) {
        // Progress counts records scanned, not rows found. The test runs once per match, so with
        // few matches more than 4096 records can pass between two calls.
        if (progress && log.ScannedCount() - told >= kProgressStep) {
            told = log.ScannedCount();
            // A stopped load returns the rows gathered so far, without the match in hand, and
            // MoreExist stays false.
            if (!progress(told, log.Count()))
                break;
            // A log changed while events ran names other records at the
            // indexes read so far; the source tells the caller.
            if (!result.Source.Current())
                break;
        }
        // The test comes after a further match is found: with a limit of 500, exactly 500 matches
        // end the loop normally, and the 501st sets MoreExist.
        if (result.Rows.size() >= limit) {
            // Only a further match means more entries exist than are shown.
            result.MoreExist = true;
            break;
        }
        TLogViewRow row;
        row.StoreIndex = i;
        row.Order = int(result.Rows.size());
        row.DateTime = log.DateTimeAt(i);
        row.CardID = log.CardIDAt(i);
        row.LogCategory = log.LogCategoryAt(i);
        result.Rows.append(std::move(row));
    }
    log.EndFilteredRead();
    return result;
}

QByteArray LogCategoryText(int category)
{
    static const char* const texts[] = { "Alarm State", "Connectivity Issue", "Security Alert", "Failure", "Warning",
        "Information" };
    return category >= 0 && category < 6 ? QByteArray(texts[category]) : QByteArray();
}

// The texts are built by hand: lists of millions of rows format them on
// every export, and going through a local date-time costs a time-zone
// lookup each.
static void AppendTwoDigits(QByteArray& text, int value)
{
    text += char('0' + value / 10 % 10);
    text += char('0' + value % 10);
}

QByteArray LogViewDateText(double dayNumber)
{
    static const char* const months[] = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct",
        "Nov", "Dec" };
    static const QDate epoch(1899, 12, 30); // day number 0
    // Tested before the cast below, because converting a double outside the range of qint64 is
    // undefined.
    if (!DayNumberInCalendar(dayNumber))
        return {};
    // Truncation goes toward zero, and LogViewTimeText takes the fraction without its sign to
    // match: 2.75 is 1 Jan 1900 at 18:00:00, and -1.25 is 29 Dec 1899 at 06:00:00.
    const QDate date = epoch.addDays(qint64(std::trunc(dayNumber)));
    QByteArray text = QByteArray::number(date.day()) + ' ' + months[date.month() - 1] + ' ';
    // The remainder takes the sign of the year, so 100 is added to keep it within 0 to 99: 2024
    // gives 24, and -5 gives 95.
    AppendTwoDigits(text, (date.year() % 100 + 100) % 100);
    return text;
}

QByteArray LogViewTimeText(double dayNumber)
{
    if (!DayNumberInCalendar(dayNumber))
        return {};
    const double fraction = std::fabs(dayNumber - std::trunc(dayNumber));
    // Rounds to milliseconds first, so a fraction stored a hair below a whole second doesn't show
    // the second before; then drops the milliseconds. 0.5 gives 43200000 ms, 43200 s, 12:00:00.
    // The upper bound keeps the last instant of a day at 23:59:59, since the date text doesn't
    // carry over to the next day.
    const int seconds = qBound(0, int(std::llround(fraction * 86400000.0)), 86399999) / 1000;
    QByteArray text;
    text.reserve(8);
    AppendTwoDigits(text, seconds / 3600);
    text += ':';
    AppendTwoDigits(text, seconds / 60 % 60);
    text += ':';
    AppendTwoDigits(text, seconds % 60);
    return text;
}

static QByteArray ParamText(const QByteArray& p)
{
    return p == "(null)" ? QByteArray() : p;
}

static QByteArray WithCleared(const QByteArray& text, bool cleared)
{
    return cleared ? text + ": Cleared" : text;
}

QByteArray LogViewCell(const TLog_Record& r, int column)
{
    switch (column) {
    case lvcDate: return LogViewDateText(r.DateTime);
    case lvcTime: return LogViewTimeText(r.DateTime);
    case lvcCategory: return LogCategoryText(r.LogCategory);
    case lvcSummary: return r.Source.Text();
    case lvcDescription: return WithCleared(r.Description.Text(), r.Cleared);
    // Slot 0 shows as blank here, while LogDetailTexts prints it as 0.
    case lvcSlot: return r.CardID == 0 ? QByteArray() : QByteArray::number(r.CardID);
    case lvcInfo1: return ParamText(r.Param1.Text());
    case lvcInfo2: return ParamText(r.Param2.Text());
    default: return QByteArray();
    }
}

void TLogViewSort::Click(int column)
{
    if (column < 0 || column >= lvcColumnCount)
        return;
    // Clicks on Date, Date, Slot give Reverse false, true, false.
    Reverse = column == LastClicked ? !Reverse : false;
    LastClicked = column;
    Column = column;
}

// Negative when a sorts before b in the column's natural direction, for
// the columns compared by the fields the rows keep.
static int CompareRows(const TLogViewRow& a, const TLogViewRow& b, int column)
{
    auto three = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    switch (column) {
    // The operands are swapped to put the highest category first.
    case lvcIcon: return three(int(b.LogCategory), int(a.LogCategory));
    case lvcSlot: return three(a.CardID, b.CardID);
    default: {
        // Newest first; rows of the same instant keep their load order, and
        // so do the rows dated outside the calendar, together at the top.
        const int c = three(DayNumberSortKey(b.DateTime), DayNumberSortKey(a.DateTime));
        return c != 0 ? c : three(a.Order, b.Order);
    }
    }
}

bool SortLogView(QList<TLogViewRow>& rows, const TLogRowSource& source, const TLogViewSort& sort)
{
    // An order of indexes is sorted, with each row's text of a text column
    // made once; the rows move only when that order differs from theirs.
    const bool byText = sort.Column != lvcDate && sort.Column != lvcTime && sort.Column != lvcIcon
        && sort.Column != lvcSlot;
    std::vector<QByteArray> texts;
    if (byText) {
        texts.reserve(size_t(rows.size()));
        TLogRecordCache reader;
        // Texts are made in the rows' present order and looked up by that position, so the rows
        // must not move before the sort is done. A row without a record gets an empty text and
        // sorts ahead of the others in the natural direction.
        for (const TLogViewRow& row : std::as_const(rows)) {
            const TLog_Record* record = reader.Record(source, row);
            texts.push_back(record ? LogViewCell(*record, sort.Column) : QByteArray());
        }
    }
    auto three = [](const QByteArray& x, const QByteArray& y) { return x < y ? -1 : (y < x ? 1 : 0); };
    const auto before = [&](int a, int b) {
        const TLogViewRow& x = rows.at(a);
        const TLogViewRow& y = rows.at(b);
        int c = byText ? three(texts[size_t(a)], texts[size_t(b)]) : CompareRows(x, y, sort.Column);
        // Equal cells fall back to newest first, then load order. Reverse turns this round as
        // well: two rows of slot 3 dated day 10 and day 12 show 12 first, and 10 first when
        // reversed.
        if (c == 0 && sort.Column != lvcDate && sort.Column != lvcTime)
            c = CompareRows(x, y, lvcDate);
        // Equal rows must answer false in both directions, as the standard sorts require a strict
        // order; negating the result for Reverse would break that.
        return sort.Reverse ? c > 0 : c < 0;
    };
    std::vector<int> order(size_t(rows.size()));
    std::iota(order.begin(), order.end(), 0);
    if (std::is_sorted(order.begin(), order.end(), before))
        return false;
    std::stable_sort(order.begin(), order.end(), before);
    QList<TLogViewRow> sorted;
    sorted.reserve(rows.size());
    // Each index occurs once in order, so no row is read after it was moved from.
    for (int i : order)
        sorted.append(std::move(rows[i]));
    rows = std::move(sorted);
    return true;
}

QByteArray CsvField(const QByteArray& text)
{
    QByteArray out = text;
    // Doubling comes before the outer quotes are added, or those would be doubled too: say "hi"
    // becomes "say ""hi""".
    out.replace('"', "\"\"");
    return '"' + out + '"';
}

QByteArray CsvUnitField(const QByteArray& text)
{
    // The guard sees the raw text; once quoted, every field would begin with a quote mark.
    return CsvField(FormulaGuarded(text));
}

QByteArray LogViewCsv(const QList<TLogViewRow>& rows, const TLogRowSource& source)
{
    QByteArray out = "Date,Time,Category,Summary,Description,Slot,Info1,Info2\r\n";
    TLogRecordCache reader;
    for (const TLogViewRow& row : rows) {
        const TLog_Record* record = reader.Record(source, row);
        // Starts past the icon column, which has no text. The columns from lvcDate on must stay in
        // step with the heading above. A row without a record still writes all eight fields, so
        // the columns line up.
        for (int c = lvcDate; c < lvcColumnCount; ++c) {
            if (c != lvcDate)
                out += ',';
            const QByteArray cell = record ? LogViewCell(*record, c) : QByteArray();
            const bool fromUnit = c == lvcSummary || c == lvcDescription || c == lvcInfo1 || c == lvcInfo2;
            out += fromUnit ? CsvUnitField(cell) : CsvField(cell);
        }
        out += "\r\n";
    }
    return out;
}

QString LogExportCompletedText(int lines)
{
    return QStringLiteral("Export Completed. %1 lines were exported to the CSV File.").arg(lines);
}

const QList<QString>& IPStatsColumnCaptions()
{
    static const QList<QString> captions = { QStringLiteral("Unit"), QStringLiteral("Date"), QStringLiteral("Time"),
        QStringLiteral("Transmitted Pkts"), QStringLiteral("Received Pkts"), QStringLiteral("LoC Errors"),
        QStringLiteral("Dropped Pkts"), QStringLiteral("Misconfigured Pkts"), QStringLiteral("Reseq Activity Count") };
    return captions;
}

QByteArray IPStatsCell(const TIPStatsRow& row, int column)
{
    switch (column) {
    case ipcUnit: return row.Unit;
    case ipcDate: return LogViewDateText(row.DateTime);
    case ipcTime: return LogViewTimeText(row.DateTime);
    // value() gives an empty text for an index outside the list, so a sample with too few counters
    // shows blanks.
    default: return row.Counters.value(column - ipcTxPkts);
    }
}

QByteArray IPStatsCsv(const QList<TIPStatsRow>& rows)
{
    QByteArray out;
    for (int c = 0; c < ipcColumnCount; ++c)
        out += (c ? "," : "") + CsvField(IPStatsColumnCaptions().at(c).toLatin1());
    out += "\r\n";
    for (const TIPStatsRow& row : rows) {
        // Every cell but the date and time is the database's text.
        for (int c = 0; c < ipcColumnCount; ++c)
            out += (c ? "," : "")
                + (c == ipcDate || c == ipcTime ? CsvField(IPStatsCell(row, c)) : CsvUnitField(IPStatsCell(row, c)));
        out += "\r\n";
    }
    return out;
}

TLogDetailTexts LogDetailTexts(const TLog_Record& r)
{
    // Indexed by the same category as LogCategoryText but worded differently, and an unknown
    // category reads "Unknown" here instead of blank.
    static const char* const categories[] = { "Alarm", "Connectivity", "Security", "Failure", "Warning",
        "Information" };
    TLogDetailTexts t;
    t.Date = QStringLiteral("Date : ") + DayNumberToDateTime(r.DateTime).toString(QStringLiteral("dd-MM-yy hh:mm:ss"));
    t.SourceUnit = QStringLiteral("Source Unit IP : ") + QString::fromLatin1(r.IPAddress.Text());
    t.Destination = QStringLiteral("Destination Description : ") + QString::fromLatin1(r.Source.Text());
    t.Category = QStringLiteral("Category : ")
        + (r.LogCategory < 6 ? QString::fromLatin1(categories[r.LogCategory]) : QStringLiteral("Unknown"));
    t.Slot = QStringLiteral("Slot ID : ") + QString::number(r.CardID);
    t.ErrorCode = QStringLiteral("HW Error Code : ") + QString::number(r.LogCode);
    t.ShortDescription = QString::fromLatin1(WithCleared(r.Description.Text(), r.Cleared));
    t.Description = QString::fromLatin1(WithCleared(r.Details.Text(), r.Cleared));
    return t;
}

int NextSelectedRow(const QList<int>& selected, int current, int step)
{
    // Only the sign of step counts, and current itself is never returned: with 7, 2, 5 selected
    // and current 5, step -1 gives 2 and step 1 gives 7. A step of 0 gives -1.
    int best = -1;
    for (int s : selected) {
        if (step < 0 && s < current && (best < 0 || s > best))
            best = s;
        if (step > 0 && s > current && (best < 0 || s < best))
            best = s;
    }
    return best;
}

int TAutoRefresh::Period(int seconds)
{
    return std::clamp(seconds, MinPeriod, MaxPeriod);
}

QString TAutoRefresh::Tick(bool paused, int period, bool& due)
{
    due = false;
    // Pausing leaves the countdown where it was, so it goes on from the same second.
    if (paused)
        return QStringLiteral("Auto Update Paused");
    --m_countdown;
    // The text is made before the countdown restarts, so the tick that is due shows 0. After
    // Restart(10) the labels run from 9 down to 0, and the tenth tick is due.
    const QString text = QStringLiteral("Auto Update In %1 secs").arg(m_countdown);
    if (m_countdown <= 0) {
        m_countdown = Period(period);
        due = true;
    }
    return text;
}

const char* const kLogsReadOnlyRefusal = "Read-only users may not delete or purge logs.";

bool MayChangeLogs(TUser_Type level)
{
    return level != utReadOnly;
}

bool DeleteLogRecords(TLog& log, const QList<int>& storeIndexes, TUser_Type level)
{
    if (!MayChangeLogs(level))
        return false;
    for (int i : storeIndexes) {
        // Indexes outside the log are skipped, but one in range is taken as it stands; rows of an
        // older load must first be resolved through TLogRowSource::StoreIndex.
        if (i >= 0 && i < log.Count())
            log.SetDeleted(i, true);
    }
    // The deleted marks live in memory only, so the edited flag is what gets them to the file at
    // the next save. It is set even when the list was empty.
    log.SetEdited(true);
    return true;
}

bool EraseDeviceLogs(TLog& log, const QByteArray& ipAddress, TUser_Type level)
{
    if (!MayChangeLogs(level))
        return false;
    QList<int> matches;
    for (int i = 0; i < log.Count(); ++i) {
        // Compares the address in place, without decoding the record, and leaves out records
        // already marked.
        if (!log.IsDeleted(i) && log.IPAddressIs(i, ipAddress))
            matches.append(i);
    }
    return DeleteLogRecords(log, matches, level);
}

bool PurgeAllLogs(TLog& log, TUser_Type level)
{
    if (!MayChangeLogs(level))
        return false;
    // The log is emptied first; in the other order the record of the purge would be erased with
    // the rest. Its log code of -1 marks it as the program's own.
    log.Clear();
    log.Add(LocalMachineRecord(30, QByteArrayLiteral("Local GUI"), lcInformation, -1, QByteArrayLiteral("Logs Erased"),
        QByteArrayLiteral("User erased all stored Logs")));
    return true;
}
