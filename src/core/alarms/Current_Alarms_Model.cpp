/*
 * Presents the alarm collection as a Qt table. The model stores only entry ids, in row order in
 * m_rows and as a set in m_shown, and looks the entry up in the collection whenever a cell is read
 * or compared. Setting a filter changes no rows until Populate runs, and Populate appends
 * newcomers unsorted, so a caller that wants them in order calls SortRows afterwards. Both
 * containers must hold the same ids between calls.
 */
#include "alarms/Current_Alarms_Model.h"
#include "settings/Unit_Class_Table.h"

#include <QLocale>

#include <algorithm>

const char* const TCurrentAlarmsModel::ColumnTitles[ColumnCount] = { "Unit", "Type", "Slot", "Card Type", "Alarm",
    "Start Time", "Category", "Status" };
const int TCurrentAlarmsModel::ColumnWidths[ColumnCount] = { 180, 80, 34, 110, 166, 130, 100, 80 };
const QString TCurrentAlarmsModel::PreExistingText = QStringLiteral("Pre-existing");

namespace {

// Indexed directly by the severity byte, so the order must follow TAlarm_Category.
const char* const CategoryTexts[] = { "", "Minor", "Major", "Critical" };
const char* const StatusTexts[] = { "Active", "Acknowledged", "Cleared" };

// The locale's long time format without the time zone.
QString LongTimeFormat()
{
    QString format = QLocale().timeFormat(QLocale::LongFormat);
    // In Qt's time formats "t" is the time zone; "HH:mm:ss t" becomes "HH:mm:ss " and the trim
    // drops the space left over.
    format.remove(QLatin1Char('t'));
    return format.trimmed();
}

} // namespace

TCurrentAlarmsModel::TCurrentAlarmsModel(TAlarmCollection* alarms, QObject* parent)
    : QAbstractTableModel(parent), m_alarms(alarms)
{
}

int TCurrentAlarmsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TCurrentAlarmsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString TCurrentAlarmsModel::StartTimeText(double raisedTime)
{
    // RaiseAlarm stores 0 for alarms that were first reported during the lockout, so 0 is a mark
    // and not a date.
    if (raisedTime == 0)
        return PreExistingText;
    const QDateTime when = DayNumberToDateTime(raisedTime);
    return QLocale().toString(when.date(), QLocale::ShortFormat) + QLatin1Char(' ')
        + QLocale().toString(when.time(), LongTimeFormat());
}

QString TCurrentAlarmsModel::Text(const TAlarmCollectionItem& item, int column) const
{
    switch (column) {
    case colUnit:
        return item.Unit ? QString::fromLatin1(item.Unit->ShortDescription()) : QString();
    case colType:
        return item.Unit ? QString::fromLatin1(AlarmSourceModelName(*item.Unit)) : QString();
    case colSlot:
        // Unit types without card slots show a blank cell, not a slot number that means nothing
        // for them.
        return (item.Unit && UnitTypeHas(item.Unit->QelUnitType(), ucCardSlots)) ? QString::number(item.Slot) : QString();
    case colCardType:
        return QString::fromLatin1(item.SlotName);
    case colAlarm:
        return QString::fromLatin1(item.Text);
    case colStartTime:
        return StartTimeText(item.RaisedTime);
    case colCategory:
        // The bound keeps an unexpected severity from reading past the text table.
        return item.Severity <= cCritical ? QString::fromLatin1(CategoryTexts[item.Severity]) : QString();
    case colStatus:
        return item.State <= asCleared ? QString::fromLatin1(StatusTexts[item.State]) : QString();
    default:
        return {};
    }
}

QVariant TCurrentAlarmsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    // The collection may have erased the entry since the last Populate; its row then stays, blank,
    // until Populate drops it.
    const TAlarmCollectionItem* item = m_alarms->Item(m_rows[index.row()]);
    if (!item)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return Text(*item, index.column());
    case EntryIdRole:
        return QVariant::fromValue(item->Id);
    case StateRole:
        return int(item->State);
    case SeverityRole:
        return int(item->Severity);
    default:
        return {};
    }
}

QVariant TCurrentAlarmsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < ColumnCount)
        return QString::fromLatin1(ColumnTitles[section]);
    return {};
}

bool TCurrentAlarmsModel::PassesFilter(const TAlarmCollectionItem& item) const
{
    // The filter values equal the severities, so they compare directly. cfAll shares the value 0
    // with cNone, so ungraded entries appear only under "all".
    if (m_category != cfAll && item.Severity != quint8(m_category))
        return false;
    // With an empty unit set no entry passes.
    return m_units.contains(item.Unit);
}

void TCurrentAlarmsModel::Populate()
{
    const auto keep = [this](int row) {
        const TAlarmCollectionItem* item = m_alarms->Item(m_rows[row]);
        return item && PassesFilter(*item);
    };
    // From the last row to the first, a run of dropped rows at a time.
    for (int last = int(m_rows.size()) - 1; last >= 0; --last) {
        if (keep(last))
            continue;
        // Works from the end so that the row numbers still to be visited stay valid. If rows 2 and
        // 3 of six must go, last is 3 and first becomes 2, both leave in one removal, and the loop
        // goes on at row 1.
        int first = last;
        while (first > 0 && !keep(first - 1))
            --first;
        beginRemoveRows({}, first, last);
        // Must come before the ids leave m_rows, as they are read from there; an id left in
        // m_shown would keep its entry from being added again.
        for (int row = first; row <= last; ++row)
            m_shown.remove(m_rows[row]);
        m_rows.remove(first, last - first + 1);
        endRemoveRows();
        last = first;
    }
    // New ids are collected first because beginInsertRows needs the final range: 4 rows plus 2 new
    // ones announces rows 4 to 5.
    QList<quint64> added;
    for (const TAlarmCollectionItem& item : m_alarms->Items()) {
        if (m_shown.contains(item.Id)) {
            m_alarms->LookupSeverity(item.Id);
        } else if (PassesFilter(item)) {
            added.append(item.Id);
        }
    }
    if (!added.isEmpty()) {
        beginInsertRows({}, int(m_rows.size()), int(m_rows.size() + added.size()) - 1);
        for (quint64 id : added) {
            m_alarms->LookupSeverity(id);
            m_rows.append(id);
            m_shown.insert(id);
        }
        endInsertRows();
    }
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, 0), index(int(m_rows.size()) - 1, ColumnCount - 1));
}

int TCurrentAlarmsModel::Compare(const TAlarmCollectionItem& a, const TAlarmCollectionItem& b, int column) const
{
    // Times are compared as numbers because their locale texts do not sort by date. The other
    // columns sort by displayed text, so Category ascends as blank, Critical, Major, Minor.
    if (column == colStartTime) {
        // "Pre-existing" (0) first, then by the time itself.
        if (a.RaisedTime == b.RaisedTime)
            return 0;
        if (a.RaisedTime == 0)
            return -1;
        if (b.RaisedTime == 0)
            return 1;
        return a.RaisedTime < b.RaisedTime ? -1 : 1;
    }
    return Text(a, column).compare(Text(b, column), Qt::CaseSensitive);
}

void TCurrentAlarmsModel::ColumnClick(int column)
{
    if (column == m_sortColumn)
        SortRows(column, !m_sortDescending);
    else
        SortRows(column, false);
}

void TCurrentAlarmsModel::SortRows(int column, bool descending)
{
    m_sortColumn = column;
    m_sortDescending = descending;
    emit layoutAboutToBeChanged();
    // Views keep selection and current cell as persistent indexes, which know only row numbers.
    // Their ids are noted before the sort so that each can be moved to the new row of the same
    // entry.
    const QModelIndexList before = persistentIndexList();
    QList<quint64> beforeIds;
    for (const QModelIndex& i : before)
        beforeIds.append(EntryAt(i.row()));
    // Stable, so rows that tie keep their earlier order: sorting by Alarm and then by Unit leaves
    // each unit's rows ordered by alarm. Descending swaps the comparison and does not reverse the
    // result, so ties keep their order there too.
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](quint64 x, quint64 y) {
        const TAlarmCollectionItem* a = m_alarms->Item(x);
        const TAlarmCollectionItem* b = m_alarms->Item(y);
        if (!a || !b)
            return false;
        const int order = Compare(*a, *b, column);
        return descending ? order > 0 : order < 0;
    });
    QHash<quint64, int> rowOf;
    if (!before.isEmpty())
        for (int row = 0; row < m_rows.size(); ++row)
            rowOf.insert(m_rows[row], row);
    QModelIndexList after;
    // An id without a row gives row -1, for which index() returns an invalid index.
    for (int i = 0; i < before.size(); ++i)
        after.append(index(rowOf.value(beforeIds[i], -1), before[i].column()));
    changePersistentIndexList(before, after);
    emit layoutChanged();
}
