#pragma once
// The alarm viewer without its window: the alarm history (or, in database
// mode, the alarm rows of the logged units) filtered by severity and by day,
// sorted by one of the seven columns, with the row texts, the CSV export,
// delete and purge. The window shows it through TAlarmViewModel.
#include "settings/KCS_Global.h"
#include "stores/Alarm_Object_Global.h"
#include "stores/Log_Object_Global.h"
#include "stores/Log_View_Query.h"

#include <QAbstractTableModel>
#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QVector>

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
// with a day, that whole day number. Empty when there is no unit.
QByteArray AlarmConditionText(const QList<qint32>& unitIDs, bool byDate, qint32 day);
QByteArray AlarmQueryText(const QByteArray& condition);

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

    // Rebuilds the rows from the current filters (in database mode after a
    // fresh query). Returns false when the database read failed. Progress
    // is told every 10000 records; when it answers false the rows kept so
    // far are shown, sorted.
    bool Rebuild(const TLoadProgress& progress = {});

    // Sorting: a click on column c.
    void ColumnClicked(int column);
    void ResetSort() { m_sortKind = acDate; m_reverse = false; m_lastColumn = acDate; Sort(); }
    int SortKind() const { return m_sortKind; }
    bool Reverse() const { return m_reverse; }
    // Negative when a goes first.
    int Compare(const TAlarm_Record& a, const TAlarm_Record& b) const;

    int RowCount() const { return int(m_rows.size()); }
    TAlarm_Record Row(int row) const;
    QByteArray Text(int row, int column) const { return AlarmColumnText(Row(row), column); }

    // The CSV text of the rows (heading first), lines ending CR LF.
    QByteArray CsvText() const;
    // Writes CsvText to path through a temporary file; false when it could
    // not be written.
    bool ExportCsv(const QString& path) const;

    // Delete: file mode marks the rows' records and rewrites Alarm.dat;
    // database mode hides them from this view (the database is not
    // changed). Refused for a read-only user.
    enum class TResult { Done, ReadOnly, NotInDatabaseMode, WriteFailed };
    TResult Delete(const QList<int>& rows, TUser_Type level);
    // Purge (file mode only): 0 all, 1 older than days, 2 the day range.
    enum class TPurge { All, OlderThan, DateRange };
    TResult Purge(TPurge kind, int days, double fromDay, double toDay, bool force, TUser_Type level);

private:
    // A shown row: the record's fields, its unit description as an index
    // into m_units, and the sort column's key (smallest first in the
    // column's natural order). Small, so large histories filter and sort
    // quickly.
    struct TRow {
        int Index = -1;   // store index in file mode
        double Date = 0;
        quint32 LogCode = 0;
        qint32 SlotID = 0;
        int Unit = 0;
        TAlarm_Category Category = cNone;
        bool Cleared = false;
        qint64 Key = 0;
    };
    void AddRow(int index, const TAlarm_Record& record);
    void Sort();
    void SetSortKeys();
    bool Keep(const TAlarm_Record& r) const;
    bool ReadFromDB();
    static QByteArray HiddenKey(const TAlarm_Record& r);

    TAlarm* m_alarms = nullptr;
    bool m_fromDB = false;
    QList<TDevice_Entry> m_devices;
    TLogsDatabaseQuery m_query;
    QVector<TAlarm_Record> m_dbRecords;
    QSet<QByteArray> m_hidden;

    TAlarm_Category m_severity = cNone;
    bool m_byDate = false;
    double m_day = 0;
    int m_sortKind = acDate;
    bool m_reverse = false;
    int m_lastColumn = acDate;
    QVector<TRow> m_rows;
    QList<QByteArray> m_units;
    QHash<QByteArray, int> m_unitIndex;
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

    // Rebuild and sort wrapped in a model reset.
    bool Rebuild(const TLoadProgress& progress = {});
    void ColumnClicked(int column);
    void Reset(const std::function<void()>& change);

private:
    TAlarmView& m_view;
};
