#pragma once
// The log viewer's headless side: the filter and its default, the filtered
// load of an event log with the row limit, the row texts, the column sort,
// the CSV export, the detail window's texts and the access check for the
// operations that change the log.
#include "settings/KCS_Global.h"
#include "stores/Log_Object_Global.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

// Columns of the entry list; column 0 holds the category image.
enum TLogViewColumn : int {
    lvcIcon = 0, lvcDate, lvcTime, lvcCategory, lvcSummary, lvcDescription, lvcSlot, lvcInfo1, lvcInfo2,
    lvcColumnCount
};
const QList<QString>& LogViewColumnCaptions();

constexpr int kNoCategoryFilter = 6;
constexpr int kDefaultLogRowLimit = 500;
constexpr int kDefaultLogDays = 7;

struct TLogViewFilter {
    QByteArray IPAddress;           // empty: every device
    int Category = kNoCategoryFilter; // 0..5, or kNoCategoryFilter
    bool ByDate = true;
    double StartDate = 0;           // day numbers
    double EndDate = 0;
    int RowLimit = kDefaultLogRowLimit;
};
// The view on opening: the program's own machine, the last seven days up to
// now, at most 500 rows.
TLogViewFilter DefaultLogViewFilter(double now);

// One row of the list. A row of a store names its record by index and keeps
// the fields the column sorts compare; the record itself is read from the
// store when it is shown (TLogRowSource). A row without a store record (a
// database row) holds its record, shared, so copies of rows stay cheap.
struct TLogViewRow {
    int StoreIndex = -1;   // index in the store, -1 when the row has no store record
    int Order = 0;         // load order, 0 = newest
    double DateTime = 0;   // the record's fields the sorts compare
    qint32 CardID = 0;
    quint8 LogCategory = 0;
    std::shared_ptr<const TLog_Record> Held; // the record of a row without a store record
};
// A row that holds its record.
TLogViewRow HeldLogViewRow(TLog_Record record, int order);

// Where the rows of one load read their records: the store they came from
// and its count of changes at the load. Once the store has changed (purged,
// cleared, a record replaced) its indexes may name other records, so its
// rows read as no record until they are loaded again; appends and deleted
// marks leave them good.
// A source without a store serves the rows that hold their record. The
// store must outlive the source.
class TLogRowSource {
public:
    TLogRowSource() = default;
    explicit TLogRowSource(const TLog& store) : m_store(&store), m_changes(store.Changes()) {}
    // Whether rows of the store still name their records.
    bool Current() const { return !m_store || m_store->Changes() == m_changes; }
    // The row's record into out; false (out untouched) when the row names no
    // record any more.
    bool Read(const TLogViewRow& row, TLog_Record& out) const;
    // The row's index in the store while it names its record; -1 otherwise.
    int StoreIndex(const TLogViewRow& row) const;
    bool SameAs(const TLogRowSource& other) const
    {
        return m_store == other.m_store && m_changes == other.m_changes;
    }

private:
    const TLog* m_store = nullptr;
    quint64 m_changes = 0;
};

// Rows' records as they are shown: each decoded once while it stays among
// the last few decoded (a table asks for every cell and role of a row many
// times per paint).
class TLogRecordCache {
public:
    explicit TLogRecordCache(int capacity = 1) : m_entries(size_t(qMax(1, capacity))) {}
    // The row's record, null when the row names no record any more; good
    // until the next call.
    const TLog_Record* Record(const TLogRowSource& source, const TLogViewRow& row);
    void Clear();

private:
    struct TEntry {
        int StoreIndex = -1;
        TLog_Record Record;
    };
    std::vector<TEntry> m_entries;
    size_t m_next = 0;
    size_t m_last = 0;
    TLogRowSource m_source;
};

struct TLogViewResult {
    QList<TLogViewRow> Rows;  // newest first
    TLogRowSource Source;     // where the rows read their records
    bool MoreExist = false;   // a further match lies beyond the row limit
};
// Told how far a long load has come (records or rows done, and in all);
// answers false to stop the load there.
using TLoadProgress = std::function<bool(int done, int total)>;
// Reads the matching records of the log, newest first, up to the row limit;
// progress is told every few thousand records scanned.
TLogViewResult LoadLogView(TLog& log, const TLogViewFilter& filter, const TLoadProgress& progress = {});

// Texts of the rows.
QByteArray LogCategoryText(int category);       // empty for an unknown category
QByteArray LogViewCell(const TLog_Record& record, int column);
// "d MMM yy" and "hh:mm:ss" of a day number.
QByteArray LogViewDateText(double dayNumber);
QByteArray LogViewTimeText(double dayNumber);

// Column sort. A click on the column sorted last toggles the direction,
// another column sorts that column in its natural direction (dates and
// categories newest/highest first, texts and slots ascending).
struct TLogViewSort {
    int Column = lvcDate;
    bool Reverse = false;
    int LastClicked = lvcIcon;
    void Click(int column);
};
// Sorts the rows (read through source for the text columns); false when
// their order was already the sorted one and nothing moved.
bool SortLogView(QList<TLogViewRow>& rows, const TLogRowSource& source, const TLogViewSort& sort);

// One CSV field: quoted, embedded quotes doubled (RFC 4180).
QByteArray CsvField(const QByteArray& text);
// One CSV field of a text that came from a unit (or from the database the
// units log to): CsvField of the text with the spreadsheet-formula guard
// (FormulaGuarded, util/Csv_Text.h). Every export uses it for such texts.
QByteArray CsvUnitField(const QByteArray& text);
// CSV export: the heading and one line per row, every field quoted with
// embedded quotes doubled, lines ended by CR LF; the unit's texts (summary,
// description, info 1 and 2) as CsvUnitField. A row that names no record
// any more gives empty fields.
QByteArray LogViewCsv(const QList<TLogViewRow>& rows, const TLogRowSource& source);
QString LogExportCompletedText(int lines);

// One row of the IP statistics page: a sample of one unit as the database
// returns it (Date_time, then the six counters as texts).
enum TIPStatsColumn : int {
    ipcUnit = 0, ipcDate, ipcTime, ipcTxPkts, ipcRxPkts, ipcLoC, ipcDropped, ipcMisconf, ipcReseq, ipcColumnCount
};
const QList<QString>& IPStatsColumnCaptions();
struct TIPStatsRow {
    QByteArray Unit;                // the device address
    double DateTime = 0;            // day number
    QList<QByteArray> Counters;     // Tx, Rx, LoC, dropped, misconfigured, resequencing
};
QByteArray IPStatsCell(const TIPStatsRow& row, int column);
// CSV export of the IP statistics: the nine captions, then the device
// address and the eight values of every row, each field quoted; the
// database's texts (all but date and time) as CsvUnitField.
QByteArray IPStatsCsv(const QList<TIPStatsRow>& rows);

// Texts of the detail window.
struct TLogDetailTexts {
    QString Date, SourceUnit, Destination, Category, Slot, ErrorCode, ShortDescription, Description;
};
TLogDetailTexts LogDetailTexts(const TLog_Record& record);
// The nearest selected row before (step -1) or after (step +1) current in
// display order; -1 when there is none. selected need not be sorted.
int NextSelectedRow(const QList<int>& selected, int current, int step);

// The viewers' automatic refresh: whole seconds counted down to the next
// refresh while it is not paused. The period is the "Log Update Time"
// setting kept within the settings dialog's range, so a stored 5 or 0
// still means 10 seconds.
class TAutoRefresh {
public:
    static constexpr int MinPeriod = 10;
    static constexpr int MaxPeriod = 9999;
    static int Period(int seconds);
    void Restart(int period) { m_countdown = Period(period); }
    // One second has passed: answers the countdown label's text, and sets
    // due (restarting the countdown at period) when the refresh is due.
    QString Tick(bool paused, int period, bool& due);

private:
    int m_countdown = 0;
};

// Delete, erase and purge change the stored log: refused for read-only users.
bool MayChangeLogs(TUser_Type level);
extern const char* const kLogsReadOnlyRefusal;

// The operations below refuse (false, nothing changed) for a read-only level.
// Marks the records at the store indexes deleted and the log edited.
bool DeleteLogRecords(TLog& log, const QList<int>& storeIndexes, TUser_Type level);
// Marks every record of the device's address deleted.
bool EraseDeviceLogs(TLog& log, const QByteArray& ipAddress, TUser_Type level);
// "Purge ALL": the log emptied and one "Logs Erased" record added.
bool PurgeAllLogs(TLog& log, TUser_Type level);
