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

struct TLogViewRow {
    TLog_Record Record;
    int StoreIndex = -1;   // index in the store, -1 when the row has no store record
    int Order = 0;         // load order, 0 = newest
};

struct TLogViewResult {
    QList<TLogViewRow> Rows;  // newest first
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
void SortLogView(QList<TLogViewRow>& rows, const TLogViewSort& sort);

// One CSV field: quoted, embedded quotes doubled (RFC 4180).
QByteArray CsvField(const QByteArray& text);
// CSV export: the heading and one line per row, every field quoted with
// embedded quotes doubled, lines ended by CR LF.
QByteArray LogViewCsv(const QList<TLogViewRow>& rows);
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
// address and the eight values of every row, each field quoted.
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
// refresh while it is not paused.
class TAutoRefresh {
public:
    void Restart(int period) { m_countdown = period; }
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
