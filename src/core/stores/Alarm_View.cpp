#include "stores/Alarm_View.h"

#include "base/Unit_Types.h"
#include "stores/Record_File.h"

#include <QDateTime>
#include <QSaveFile>

#include <algorithm>
#include <numeric>
#include <cmath>

const char* const AlarmColumnTitles[AlarmColumnCount] = {
    "Date", "Time", "Alarm Type", "Category", "Unit Description", "Slot", "Alarm Description"};
const char* const UnknownAlarmTypeText = "** UNKNOWN **";

namespace {
constexpr quint32 CassedoTallisarCodeBit = 0x4000;

bool IsCassedoTallisarCode(quint32 code) { return (code & CassedoTallisarCodeBit) != 0; }

int Sign(double d) { return d < 0 ? -1 : (d > 0 ? 1 : 0); }
} // namespace

// ---- Row texts --------------------------------------------------------------------

QByteArray AlarmTypeText(const TAlarm_Record& record)
{
    if (IsCassedoTallisarCode(record.LogCode))
        return LogCodeInfo(utTallisar, qint32(record.LogCode & ~CassedoTallisarCodeBit)).Name;
    if (!IsAlarmTypeCode(record.LogCode))
        return UnknownAlarmTypeText;
    return AlarmTypeName(record.LogCode);
}

QByteArray AlarmDescriptionText(const TAlarm_Record& record)
{
    if (!IsCassedoTallisarCode(record.LogCode) && !IsAlarmTypeCode(record.LogCode))
        return {};
    QByteArray text = AlarmTypeText(record);
    if (record.AlarmCleared)
        text += ": Cleared";
    return text;
}

QByteArray AlarmCategoryText(TAlarm_Category category)
{
    switch (category) {
    case cMinor: return "Minor";
    case cMajor: return "Major";
    case cCritical: return "Critical";
    default: return {};
    }
}

QByteArray AlarmColumnText(const TAlarm_Record& record, int column)
{
    switch (column) {
    case acDate: return LogViewDateText(record.Date);
    case acTime: return LogViewTimeText(record.Date);
    case acAlarmType: return AlarmTypeText(record);
    case acCategory: return AlarmCategoryText(record.Category);
    case acUnitDescription: return record.Source_Description.Text();
    case acSlot: return record.SlotID > 0 ? QByteArray::number(record.SlotID) : QByteArray();
    case acAlarmDescription: return AlarmDescriptionText(record);
    default: return {};
    }
}

// ---- Database read ------------------------------------------------------------------

QByteArray AlarmConditionText(const QList<qint32>& unitIDs, bool byDate, qint32 day)
{
    if (unitIDs.isEmpty())
        return {};
    QByteArray ids;
    for (qint32 id : unitIDs) {
        if (!ids.isEmpty())
            ids += ',';
        ids += QByteArray::number(id);
    }
    QByteArray condition = " ( UNIT_ID IN (" + ids + ")) ";
    if (byDate)
        condition += "AND (FLOOR(DATE_TIME)=" + QByteArray::number(day) + ") ";
    return condition;
}

QByteArray AlarmQueryText(const QByteArray& condition)
{
    return "SELECT LOG_CODE, DATE_TIME, CARD_ID, SEVERITY, PARAM_1, PARAM_2, PARAM_3, LOG_TYPE, UNIT_ID FROM UNIT_LOGS "
           "WHERE" + condition + "ORDER BY DATE_TIME DESC";
}

// ---- The view ---------------------------------------------------------------------

TAlarmView::TAlarmView(TAlarm* alarms) : m_alarms(alarms) {}

bool TAlarmView::DateCorrect(const TAlarm_Record& r) const
{
    return std::trunc(r.Date) == std::trunc(m_day);
}

bool TAlarmView::Keep(const TAlarm_Record& r) const
{
    if (r.Deleted)
        return false;
    if (m_severity != cNone && !CategoryCorrect(r))
        return false;
    if (m_byDate && !DateCorrect(r))
        return false;
    if (m_fromDB && r.Source_Description.Text() == "Local Machine")
        return false;
    return true;
}

// The database rows go into a list of the view's own, never into the shared
// alarm history, whose records not yet saved to Alarm.dat must survive.
bool TAlarmView::ReadFromDB()
{
    m_dbRecords.clear();
    QList<qint32> ids;
    QHash<qint32, TDevice_Entry> byID;
    for (const TDevice_Entry& d : m_devices) {
        if (d.UnitID < 0)
            continue;
        ids.append(d.UnitID);
        byID.insert(d.UnitID, d);
    }
    // With no logged unit there is nothing to ask for (and no empty IN ()).
    if (ids.isEmpty())
        return true;
    if (!m_query)
        return false;
    const QByteArray condition = AlarmConditionText(ids, m_byDate, qint32(std::trunc(m_day)));
    QList<QList<QByteArray>> rows;
    if (!m_query(AlarmQueryText(condition), rows))
        return false;
    for (const QList<QByteArray>& row : rows) {
        if (row.size() < 9)
            continue;
        const auto device = byID.constFind(FieldTextAsInteger(row.at(8)));
        if (device == byID.constEnd())
            continue;
        TAlarm_Record record;
        if (!ReadAlarmFromDBRow(row, record, device->UnitType))
            continue;
        if (m_severity != cNone && record.Category != m_severity)
            continue;
        record.Source_Description = device->Name;
        record.Deleted = m_hidden.contains(HiddenKey(record));
        m_dbRecords.append(record);
    }
    return true;
}

void TAlarmView::AddRow(int index, const TAlarm_Record& record)
{
    TRow row;
    row.Index = index;
    row.Date = record.Date;
    row.LogCode = record.LogCode;
    row.SlotID = record.SlotID;
    row.Category = record.Category;
    row.Cleared = record.AlarmCleared;
    const QByteArray unit = record.Source_Description.Text();
    auto found = m_unitIndex.constFind(unit);
    if (found == m_unitIndex.constEnd()) {
        found = m_unitIndex.insert(unit, int(m_units.size()));
        m_units.append(unit);
    }
    row.Unit = *found;
    m_rows.append(row);
}

TAlarm_Record TAlarmView::Row(int row) const
{
    const TRow& r = m_rows.at(row);
    TAlarm_Record record;
    record.Date = r.Date;
    record.LogCode = r.LogCode;
    record.SlotID = r.SlotID;
    record.Category = r.Category;
    record.AlarmCleared = r.Cleared;
    record.Source_Description = m_units.at(r.Unit);
    return record;
}

bool TAlarmView::Rebuild(const TLoadProgress& progress)
{
    constexpr int kProgressStep = 10000;
    m_rows.clear();
    m_units.clear();
    m_unitIndex.clear();
    bool ok = true;
    if (m_fromDB) {
        ok = ReadFromDB();
        for (int i = 0; i < m_dbRecords.size(); ++i)
            if (Keep(m_dbRecords.at(i)))
                AddRow(-1, m_dbRecords.at(i));
    } else if (m_alarms) {
        const int n = m_alarms->Count();
        for (int k = 0; k < n; ++k) {
            if (progress && k > 0 && k % kProgressStep == 0 && !progress(k, n))
                break;
            const TAlarm_Record r = m_alarms->Record(k);
            if (Keep(r))
                AddRow(k, r);
        }
    }
    Sort();
    return ok;
}

int TAlarmView::Compare(const TAlarm_Record& a, const TAlarm_Record& b) const
{
    int result = 0;
    switch (m_sortKind) {
    case acDate:
    case acTime:
        result = Sign(std::round(b.Date * 1e6) - std::round(a.Date * 1e6));
        break;
    case acAlarmType: result = a.LogCode == b.LogCode ? 0 : (a.LogCode > b.LogCode ? -1 : 1); break;
    case acCategory: result = int(b.Category) - int(a.Category); break;
    case acUnitDescription:
        result = QString::compare(QString::fromLatin1(a.Source_Description.Text()),
                                  QString::fromLatin1(b.Source_Description.Text()), Qt::CaseInsensitive);
        break;
    case acSlot: result = a.SlotID == b.SlotID ? 0 : (a.SlotID > b.SlotID ? -1 : 1); break;
    case acAlarmDescription:
        result = QString::compare(QString::fromLatin1(AlarmDescriptionText(a)),
                                  QString::fromLatin1(AlarmDescriptionText(b)), Qt::CaseInsensitive);
        break;
    default: break;
    }
    return m_reverse ? -result : result;
}

// Every row gets one number that orders it as Compare does: large histories
// sort on numbers, and each distinct text is compared once.
void TAlarmView::SetSortKeys()
{
    // Texts: each distinct one ranked once, case-insensitively.
    auto ranks = [](const QList<QByteArray>& texts) {
        QList<int> order(texts.size());
        std::iota(order.begin(), order.end(), 0);
        auto compare = [&texts](int a, int b) {
            return QString::compare(QString::fromLatin1(texts.at(a)), QString::fromLatin1(texts.at(b)),
                                    Qt::CaseInsensitive);
        };
        std::sort(order.begin(), order.end(), [&compare](int a, int b) { return compare(a, b) < 0; });
        QList<qint64> rank(texts.size());
        qint64 next = 0;
        for (int i = 0; i < order.size(); ++i) {
            if (i > 0 && compare(order.at(i - 1), order.at(i)) != 0)
                ++next;
            rank[order.at(i)] = next;
        }
        return rank;
    };
    if (m_sortKind == acUnitDescription) {
        const QList<qint64> rank = ranks(m_units);
        for (TRow& row : m_rows)
            row.Key = rank.at(row.Unit);
        return;
    }
    if (m_sortKind == acAlarmDescription) {
        // The text depends on the code and the cleared flag only.
        QHash<quint64, int> index;
        QList<QByteArray> texts;
        QList<int> textOf(m_rows.size());
        for (int i = 0; i < m_rows.size(); ++i) {
            const TRow& row = m_rows.at(i);
            const quint64 code = (quint64(row.LogCode) << 1) | (row.Cleared ? 1 : 0);
            auto found = index.constFind(code);
            if (found == index.constEnd()) {
                TAlarm_Record record;
                record.LogCode = row.LogCode;
                record.AlarmCleared = row.Cleared;
                found = index.insert(code, int(texts.size()));
                texts.append(AlarmDescriptionText(record));
            }
            textOf[i] = *found;
        }
        const QList<qint64> rank = ranks(texts);
        for (int i = 0; i < m_rows.size(); ++i)
            m_rows[i].Key = rank.at(textOf.at(i));
        return;
    }
    for (TRow& row : m_rows) {
        switch (m_sortKind) {
        case acAlarmType: row.Key = -qint64(row.LogCode); break;
        case acCategory: row.Key = -qint64(row.Category); break;
        case acSlot: row.Key = -qint64(row.SlotID); break;
        default: row.Key = -std::llround(row.Date * 1e6); break;
        }
    }
}

void TAlarmView::Sort()
{
    SetSortKeys();
    if (m_reverse)
        std::stable_sort(m_rows.begin(), m_rows.end(), [](const TRow& a, const TRow& b) { return a.Key > b.Key; });
    else
        std::stable_sort(m_rows.begin(), m_rows.end(), [](const TRow& a, const TRow& b) { return a.Key < b.Key; });
}

void TAlarmView::ColumnClicked(int column)
{
    if (column < 0 || column >= AlarmColumnCount)
        return;
    m_sortKind = column;
    m_reverse = column == m_lastColumn ? !m_reverse : false;
    m_lastColumn = column;
    Sort();
}

// ---- Export -------------------------------------------------------------------------

QByteArray TAlarmView::CsvText() const
{
    QByteArray csv = "Date,Time,Alarm Type,Category,Unit Description,Slot,Alarm Description\r\n";
    csv.reserve(csv.size() + qsizetype(RowCount()) * 96);
    for (int row = 0; row < RowCount(); ++row) {
        const TAlarm_Record record = Row(row);
        for (int c = 0; c < AlarmColumnCount; ++c) {
            if (c)
                csv += ',';
            csv += CsvField(AlarmColumnText(record, c));
        }
        csv += "\r\n";
    }
    return csv;
}

bool TAlarmView::ExportCsv(const QString& path) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(CsvText());
    return file.commit();
}

// ---- Delete and purge ---------------------------------------------------------------

QByteArray TAlarmView::HiddenKey(const TAlarm_Record& r)
{
    return QByteArray::number(r.Date, 'g', 17) + '|' + QByteArray::number(r.LogCode) + '|' +
           QByteArray::number(r.SlotID) + '|' + (r.AlarmCleared ? "1" : "0") + '|' + r.Source_Description.Text();
}

TAlarmView::TResult TAlarmView::Delete(const QList<int>& rows, TUser_Type level)
{
    if (level == utReadOnly)
        return TResult::ReadOnly;
    for (int row : rows) {
        if (row < 0 || row >= RowCount())
            continue;
        if (m_fromDB)
            m_hidden.insert(HiddenKey(Row(row)));
        else if (m_alarms)
            m_alarms->SetDeleted(m_rows.at(row).Index, true);
    }
    const bool written = m_fromDB || !m_alarms || m_alarms->SaveToFile();
    Rebuild();
    return written ? TResult::Done : TResult::WriteFailed;
}

TAlarmView::TResult TAlarmView::Purge(TPurge kind, int days, double fromDay, double toDay, bool force,
                                      TUser_Type level)
{
    if (level == utReadOnly)
        return TResult::ReadOnly;
    if (m_fromDB || !m_alarms)
        return TResult::NotInDatabaseMode;
    switch (kind) {
    case TPurge::All: m_alarms->DeleteOlderThan(0, force); break;
    case TPurge::OlderThan: m_alarms->DeleteOlderThan(days, force); break;
    case TPurge::DateRange: m_alarms->DeleteDateRange(force, fromDay, toDay); break;
    }
    Rebuild();
    return TResult::Done;
}

// ---- The model ------------------------------------------------------------------------

TAlarmViewModel::TAlarmViewModel(TAlarmView& view, QObject* parent) : QAbstractTableModel(parent), m_view(view) {}

int TAlarmViewModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_view.RowCount();
}

int TAlarmViewModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : AlarmColumnCount;
}

QVariant TAlarmViewModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_view.RowCount())
        return {};
    if (role == Qt::DisplayRole)
        return QString::fromLatin1(m_view.Text(index.row(), index.column()));
    if (role == Qt::UserRole && index.column() == 0)
        return 3 - int(m_view.Row(index.row()).Category);
    return {};
}

QVariant TAlarmViewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < AlarmColumnCount)
        return QString::fromLatin1(AlarmColumnTitles[section]);
    return QAbstractTableModel::headerData(section, orientation, role);
}

void TAlarmViewModel::sort(int column, Qt::SortOrder)
{
    ColumnClicked(column);
}

void TAlarmViewModel::Reset(const std::function<void()>& change)
{
    beginResetModel();
    change();
    endResetModel();
}

bool TAlarmViewModel::Rebuild(const TLoadProgress& progress)
{
    bool ok = true;
    Reset([&] { ok = m_view.Rebuild(progress); });
    return ok;
}

void TAlarmViewModel::ColumnClicked(int column)
{
    Reset([&] { m_view.ColumnClicked(column); });
}
