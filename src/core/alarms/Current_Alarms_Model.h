#pragma once
// The rows of the Current Alarms window over the alarm list: which entries
// are shown (category and unit filters), in which order (rows added later are
// appended until the next sort), and the texts of their columns.
#include "alarms/uCurrentAlarms.h"

#include <QAbstractTableModel>
#include <QSet>

class TCurrentAlarmsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum TColumn { colUnit, colType, colSlot, colCardType, colAlarm, colStartTime, colCategory, colStatus, ColumnCount };
    // Roles beyond the texts.
    enum TRole { EntryIdRole = Qt::UserRole + 1, StateRole, SeverityRole };
    // Category filter: all, or only one severity.
    enum TCategoryFilter { cfAll = 0, cfMinor = cMinor, cfMajor = cMajor, cfCritical = cCritical };

    explicit TCurrentAlarmsModel(TAlarmCollection* alarms, QObject* parent = nullptr);

    static const char* const ColumnTitles[ColumnCount];
    static const int ColumnWidths[ColumnCount];
    static const QString PreExistingText;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void SetCategoryFilter(TCategoryFilter filter) { m_category = filter; }
    TCategoryFilter CategoryFilter() const { return m_category; }
    // The units whose entries are shown (the checked items of the unit menu).
    void SetShownUnits(const QSet<const IAlarmSource*>& units) { m_units = units; }
    bool PassesFilter(const TAlarmCollectionItem& item) const;

    // Brings the rows up to the list: drops rows of deleted or filtered-out
    // entries, appends rows for new entries that pass, grades every shown
    // entry again and refreshes its texts.
    void Populate();

    // Header click: the same column reverses the direction, another column
    // sorts ascending.
    void ColumnClick(int column);
    void SortRows(int column, bool descending);
    int SortColumn() const { return m_sortColumn; }
    bool SortDescending() const { return m_sortDescending; }
    // Row order of two entries on a column (negative, 0, positive), before
    // the direction is applied.
    int Compare(const TAlarmCollectionItem& a, const TAlarmCollectionItem& b, int column) const;

    quint64 EntryAt(int row) const { return (row >= 0 && row < m_rows.size()) ? m_rows[row] : 0; }
    QString Text(const TAlarmCollectionItem& item, int column) const;
    static QString StartTimeText(double raisedTime);

private:
    TAlarmCollection* m_alarms;
    QList<quint64> m_rows;
    QSet<quint64> m_shown;
    TCategoryFilter m_category = cfAll;
    QSet<const IAlarmSource*> m_units;
    int m_sortColumn = colUnit;
    bool m_sortDescending = false;
};
