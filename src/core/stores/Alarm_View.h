#pragma once
// The alarm viewer without its window: the alarm history (or, in database
// mode, the alarm rows of the logged units) filtered by severity and by day,
// sorted by one of the seven columns, with the row texts, the CSV export,
// delete and purge. The window shows it through TAlarmViewModel.
#include "settings/KCS_Global.h"
#include "stores/Alarm_Object_Global.h"
#include "stores/Log_Object_Global.h"
#include "stores/Log_View_Query.h"
#include "util/Large_Buffer.h"

#include <QAbstractTableModel>
#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

enum TAlarmColumn : int { acDate, acTime, acAlarmType, acCategory, acUnitDescription, acSlot, acAlarmDescription,
                          AlarmColumnCount };

// Column headings in display order.
extern const char* const AlarmColumnTitles[AlarmColumnCount];
extern const char* const UnknownAlarmTypeText;   // "** UNKNOWN **"

// The texts of one row.
QByteArray AlarmTypeText(const TAlarm_Record& record);
QByteArray AlarmDescriptionText(const TAlarm_Record& record);
QByteArray AlarmCategoryText(TAlarm_Category category);
QByteArray AlarmColumnText(const TAlarm_Record& record, int column);

// The WHERE condition of the database read: the logged units' numbers and,
// with a day, that whole day number, each a "?" marker whose value
// AlarmConditionValues gives in the same order. Empty when there is no unit.
QByteArray AlarmConditionText(const QList<qint32>& unitIDs, bool byDate);
QList<QVariant> AlarmConditionValues(const QList<qint32>& unitIDs, bool byDate, qint32 day);
QByteArray AlarmQueryText(const QByteArray& condition);

// The alarms a view works on, column by column: one entry per record of the
// alarm history (file mode) or per database row, each unit description held
// once. Filters and sorts read only these arrays.
struct TAlarmColumns {
    TLargeVector<double> Date;
    TLargeVector<quint32> LogCode;
    TLargeVector<qint32> SlotID;
    TLargeVector<qint32> Unit;       // index into Units
    TLargeVector<quint8> Category;
    TLargeVector<quint8> Cleared;
    QList<QByteArray> Units;
    quint64 StoreChanges = 0;       // the store's change count when these were read

    TAlarmColumns() = default;
    TAlarmColumns(const TAlarmColumns&) = delete;
    TAlarmColumns& operator=(const TAlarmColumns&) = delete;

    int Size() const { return int(Date.size()); }
    void Reserve(int n);
    void Append(double date, TAlarm_Category category, QByteArrayView unit, qint32 slot, quint32 code,
                bool cleared);
    TAlarm_Record Record(int i) const;

private:
    // Each unit's place in Units, keyed by views of the texts held there.
    std::unordered_map<std::string_view, int> m_unitIndex;
};

// A row with the number it sorts by.
struct TAlarmKeyedRow {
    quint64 Key;
    qint32 Row;
};

class TAlarmView {
public:
    // alarms: the program's alarm history (file mode); not owned.
    explicit TAlarmView(TAlarm* alarms = nullptr);

    void SetAlarms(TAlarm* alarms) { m_alarms = alarms; }
    bool FromDB() const { return m_fromDB; }
    void SetFromDB(bool on) { m_fromDB = on; }
    // The database read: devices give UNIT_ID, description and unit type;
    // query runs one SELECT. Without a query nothing is read.
    void SetDevices(const QList<TDevice_Entry>& devices) { m_devices = devices; }
    void SetQuery(TLogsDatabaseQuery query) { m_query = std::move(query); }

    // Filters. Category 0 switches the severity filter off.
    void SetSeverityFilter(TAlarm_Category category) { m_severity = category; }
    TAlarm_Category SeverityFilter() const { return m_severity; }
    void SetDateFilter(bool on, double day) { m_byDate = on; m_day = day; }
    bool DateFilter() const { return m_byDate; }
    double FilterDay() const { return m_day; }
    bool CategoryCorrect(const TAlarm_Record& r) const { return r.Category == m_severity; }
    bool DateCorrect(const TAlarm_Record& r) const;

    // How the new rows replace the shown ones: apply is told how many rows
    // there will be and runs the swap it is given (the model wraps it in a
    // reset, or a repaint when the count stays). Empty: the swap runs as is.
    using TApply = std::function<void(int rows, const std::function<void()>& swap)>;

    // Rebuilds the rows from the current filters (in database mode after a
    // fresh query). Returns false when the database read failed. Long
    // histories are worked through in steps; progress is told between
    // them (at most every 65536 records) and may let events run. When it
    // answers false the rows of the records read so far are shown, sorted.
    // When another rebuild or sort starts from inside progress, this one's
    // rows are stale and are dropped.
    bool Rebuild(const TLoadProgress& progress = {}, const TApply& apply = {});

    // Sorting: a click on column c. Ties keep the order shown before the
    // click. Progress is told between the steps of a long sort.
    void ColumnClicked(int column, const TLoadProgress& progress = {}, const TApply& apply = {});
    void ResetSort() { m_sortKind = acDate; m_reverse = false; m_lastColumn = acDate; Sort({}, {}); }
    int SortKind() const { return m_sortKind; }
    bool Reverse() const { return m_reverse; }
    // Negative when a goes first.
    int Compare(const TAlarm_Record& a, const TAlarm_Record& b) const;

    int RowCount() const { return int(m_rows.size()); }
    TAlarm_Record Row(int row) const;
    QByteArray Text(int row, int column) const { return AlarmColumnText(Row(row), column); }

    // The CSV text of the rows (heading first), lines ending CR LF.
    QByteArray CsvText() const;
    // Writes the CSV text to path through a temporary file, in pieces with
    // progress told between them; false when it could not be written (or
    // progress answered false).
    bool ExportCsv(const QString& path, const TLoadProgress& progress = {}) const;

    // Delete: file mode marks the rows' records and rewrites Alarm.dat;
    // database mode hides them from this view (the database is not
    // changed). Refused for a read-only user.
    enum class TResult { Done, ReadOnly, NotInDatabaseMode, WriteFailed };
    TResult Delete(const QList<int>& rows, TUser_Type level);
    // Purge (file mode only): 0 all, 1 older than days, 2 the day range.
    enum class TPurge { All, OlderThan, DateRange };
    TResult Purge(TPurge kind, int days, double fromDay, double toDay, bool force, TUser_Type level);

private:
    using TColumnsPtr = std::shared_ptr<TAlarmColumns>;
    // Brings the copy of the alarm history up to date; false when progress
    // said stop (the copy then holds the records read so far).
    bool ReadStore(const TLoadProgress& progress, quint64 serial, bool& stale);
    bool ReadFromDB(TAlarmColumns& columns);
    bool Keep(const TAlarmColumns& c, int i) const;
    // The order of rows sorted by the current column, ties in their order.
    bool SortedRows(const TAlarmColumns& columns, const TLargeVector<qint32>& rows, TLargeVector<qint32>& sorted,
                    const TLoadProgress& progress, quint64 serial);
    // Grows the sort's work space and sorted to n rows in steps (fresh
    // memory costs most the first time it is touched).
    bool GrowWorkSpace(size_t n, TLargeVector<qint32>& sorted, const TLoadProgress& progress, quint64 serial);
    void Sort(const TLoadProgress& progress, const TApply& apply);
    void Show(TColumnsPtr columns, TLargeVector<qint32>&& rows, const TApply& apply);
    static QByteArray HiddenKey(const TAlarm_Record& r);

    TAlarm* m_alarms = nullptr;
    bool m_fromDB = false;
    QList<TDevice_Entry> m_devices;
    TLogsDatabaseQuery m_query;
    QSet<QByteArray> m_hidden;

    TAlarm_Category m_severity = cNone;
    bool m_byDate = false;
    double m_day = 0;
    int m_sortKind = acDate;
    bool m_reverse = false;
    int m_lastColumn = acDate;
    // The shown rows: indexes into m_shown.
    TColumnsPtr m_shown;
    TLargeVector<qint32> m_rows;
    // Counts rebuilds and sorts started; one that sees it move on while it
    // lets events run is stale.
    quint64 m_serial = 0;
    // Work space of the sorts, kept between them: a large history's sort
    // then reuses memory it has already touched.
    TLargeVector<TAlarmKeyedRow> m_sortItems, m_sortSpare;
    TLargeVector<qint32> m_spareRows, m_filtered;
};

// The rows as a table; DisplayRole gives the texts (Latin-1), DecorationRole
// index of the category image (3 -> 0 ... 0 -> 3) under Qt::UserRole.
class TAlarmViewModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TAlarmViewModel(TAlarmView& view, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order) override;

    // Rebuild and sort; the new rows go in under a model reset.
    bool Rebuild(const TLoadProgress& progress = {});
    void ColumnClicked(int column, const TLoadProgress& progress = {});
    // Runs change, which leaves rows rows: under a reset, or, when the
    // count stays, followed by a repaint of every row and RowsReplaced.
    void Reset(const std::function<void()>& change, int rows = -1);

signals:
    // The rows were replaced by as many others: a selection no longer
    // names the alarms it was made on.
    void RowsReplaced();

private:
    TAlarmView& m_view;
};
