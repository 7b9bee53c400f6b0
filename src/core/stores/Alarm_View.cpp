/*
 * Turns alarms from the shared store or from a database query into the filtered, sorted rows of a
 * viewer, and exports, deletes and purges them. A rebuild reads records into columns, picks the
 * positions that pass the filter, sorts those positions and swaps them in as the shown rows; a
 * sort repeats just the last two steps. Progress calls may start another rebuild or sort, so a run
 * takes a new m_serial at its start and gives up once that number has moved on. The table model
 * hands in a callback around the swap, so that its signals go out in step with the change.
 */
#include "stores/Alarm_View.h"

#include "settings/Unit_Class_Table.h"
#include "platform/File_Replace.h"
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
    if (IsCassedoTallisarCode(record.LogCode)) {
        // The codes of the models whose log codes sit above the bit.
        const TUnitClass* row = FirstUnitClassWith(ucOffsetLogCodes);
        // Taking the bit off gives the code as the unit logged it: 0x400E is looked up as 14. With
        // no model of such codes registered the text is empty.
        return row ? LogCodeInfo(row->Type, qint32(record.LogCode & ~CassedoTallisarCodeBit)).Name : QByteArray();
    }
    if (!IsAlarmTypeCode(record.LogCode))
        return UnknownAlarmTypeText;
    return AlarmTypeName(record.LogCode);
}

QByteArray AlarmDescriptionText(const TAlarm_Record& record)
{
    // A code outside both vocabularies shows the unknown text as its type but leaves the
    // description blank.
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

QByteArray AlarmConditionText(const QList<qint32>& unitIDs, bool byDate)
{
    if (unitIDs.isEmpty())
        return {};
    // Three units give ?,?,? here, and AlarmConditionValues must supply its values in the same
    // order: the units first, then the day.
    QByteArray marks;
    for (qsizetype i = 0; i < unitIDs.size(); ++i)
        marks += i ? ",?" : "?";
    // The spaces at both ends matter: AlarmQueryText joins this text directly to WHERE and ORDER
    // BY.
    QByteArray condition = " ( UNIT_ID IN (" + marks + ")) ";
    // DATE_TIME holds the time of day as its fraction, so FLOOR makes 45000.75 match day 45000.
    if (byDate)
        condition += "AND (FLOOR(DATE_TIME)=?) ";
    return condition;
}

QList<QVariant> AlarmConditionValues(const QList<qint32>& unitIDs, bool byDate, qint32 day)
{
    QList<QVariant> values;
    if (unitIDs.isEmpty())
        return values;
    for (qint32 id : unitIDs)
        values.append(id);
    if (byDate)
        values.append(day);
    return values;
}

QByteArray AlarmQueryText(const QByteArray& condition)
{
    // ReadAlarmFromDBRow and ReadFromDB take these columns by position, so a change of their order
    // must be made there too.
    return "SELECT LOG_CODE, DATE_TIME, CARD_ID, SEVERITY, PARAM_1, PARAM_2, PARAM_3, LOG_TYPE, UNIT_ID FROM UNIT_LOGS "
           "WHERE" + condition + "ORDER BY DATE_TIME DESC";
}

// ---- Columns -------------------------------------------------------------------------

void TAlarmColumns::Append(double date, TAlarm_Category category, QByteArrayView unit, qint32 slot, quint32 code,
                           bool cleared)
{
    // Histories name few units, mostly one after another: the last one is
    // tried before the index.
    int u = Units.isEmpty() ? -1 : Unit.empty() ? 0 : Unit.back();
    if (u < 0 || Units.at(u) != unit) {
        const std::string_view key(unit.data(), size_t(unit.size()));
        const auto found = m_unitIndex.find(key);
        if (found != m_unitIndex.end()) {
            u = found->second;
        } else {
            // The view keys into the text's own storage, which never moves:
            // the list holds the array and is only appended to.
            u = int(Units.size());
            // The copy comes first and the index keys into it; the caller's bytes may point into
            // the store and go stale when it changes.
            Units.append(unit.toByteArray());
            const QByteArray& held = Units.back();
            m_unitIndex.emplace(std::string_view(held.constData(), size_t(held.size())), u);
        }
    }
    // The six columns grow together: one position in all of them is one alarm, with its unit held
    // as a position in Units.
    Date.push_back(date);
    LogCode.push_back(code);
    SlotID.push_back(slot);
    Unit.push_back(u);
    Category.push_back(quint8(category));
    Cleared.push_back(cleared ? 1 : 0);
}

void TAlarmColumns::Reserve(int n)
{
    // A few alarms more than read before must not copy every column again.
    if (Date.capacity() >= size_t(n))
        return;
    // Growing by at least half spreads the copying: with room for 100000 and 100010 wanted, it
    // becomes 150000. The capacity of Date stands for the other columns, which are reserved here
    // with it.
    const size_t k = std::max(size_t(n), Date.capacity() + Date.capacity() / 2);
    Date.reserve(k);
    LogCode.reserve(k);
    SlotID.reserve(k);
    Unit.reserve(k);
    Category.reserve(k);
    Cleared.reserve(k);
}

TAlarm_Record TAlarmColumns::Record(int i) const
{
    // i is a position in the columns, not a row of the view. Deleted keeps its default, as the
    // columns do not hold it.
    TAlarm_Record record;
    const size_t k = size_t(i);
    record.Date = Date[k];
    record.LogCode = LogCode[k];
    record.SlotID = SlotID[k];
    record.Category = TAlarm_Category(Category[k]);
    record.AlarmCleared = Cleared[k] != 0;
    record.Source_Description = Units.at(Unit[k]);
    return record;
}

// ---- The view ---------------------------------------------------------------------

namespace {
// Records read, filtered or exported between two progress calls.
constexpr int kStepRecords = 65536;
constexpr int kFilterStep = 4 * kStepRecords;
// Rows exported between two progress calls (about 1.5 MB of text).
constexpr int kExportStep = 16384;

// Stable least-significant-digit radix sort of rows by unsigned keys, one
// pass per 11 bits of the keys' range. between runs after each pass and
// answers false to give up.
using TKeyedRow = TAlarmKeyedRow;

bool RadixSort(TLargeVector<TKeyedRow>& items, TLargeVector<TKeyedRow>& spare, const std::function<bool()>& between)
{
    // The result ends up in items, because the buffers are swapped after a pass; spare is work
    // space whose contents do not matter. Keys that differ come back reduced by the lowest one.
    if (items.size() < 2)
        return true;
    quint64 low = items.front().Key, high = low;
    for (const TKeyedRow& item : items) {
        low = std::min(low, item.Key);
        high = std::max(high, item.Key);
    }
    const quint64 range = high - low;
    if (range == 0)
        return true;
    // Measured from the lowest key, the high digits are zero and need no pass: keys from 1000000
    // to 1000300 span 300 and take two passes instead of three.
    for (TKeyedRow& item : items)
        item.Key -= low;
    // Few buckets keep the scattered writes within the caches.
    constexpr int kBits = 8;
    constexpr size_t kBuckets = size_t(1) << kBits;
    spare.resize(items.size());
    // shift is tested first, since shifting a 64-bit number by 64 is undefined.
    for (int shift = 0; shift < 64 && (range >> shift) != 0; shift += kBits) {
        size_t start[kBuckets + 1] = {};
        for (const TKeyedRow& item : items)
            ++start[((item.Key >> shift) & (kBuckets - 1)) + 1];
        if (std::find(start + 1, start + kBuckets + 1, items.size()) != start + kBuckets + 1)
            continue;   // every key has the same digit here
        // The count of digit d lies at d + 1, so the running sum leaves at start[d] the first
        // place for d. Digits 0, 2, 0 give starts 0, 2, 2: both zeros go to places 0 and 1 and the
        // 2 to place 2.
        for (size_t b = 1; b <= kBuckets; ++b)
            start[b] += start[b - 1];
        TKeyedRow* out = spare.data();
        // Walking the rows in order keeps rows of equal digit in order; the later passes depend on
        // it to preserve what the earlier ones sorted.
        for (const TKeyedRow& item : items)
            out[start[(item.Key >> shift) & (kBuckets - 1)]++] = item;
        items.swap(spare);
        if (between && !between())
            return false;
    }
    return true;
}

// Ranks texts case-insensitively: equal ranks for texts that compare equal.
QList<quint64> TextRanks(const QList<QByteArray>& texts)
{
    QList<QString> wide;
    wide.reserve(texts.size());
    for (const QByteArray& t : texts)
        wide.append(QString::fromLatin1(t));
    QList<int> order(texts.size());
    std::iota(order.begin(), order.end(), 0);
    auto compare = [&wide](int a, int b) { return QString::compare(wide.at(a), wide.at(b), Qt::CaseInsensitive); };
    std::sort(order.begin(), order.end(), [&compare](int a, int b) { return compare(a, b) < 0; });
    QList<quint64> rank(texts.size());
    quint64 next = 0;
    for (int i = 0; i < order.size(); ++i) {
        // The rank rises where the text differs from the one before: alpha, Beta, ALPHA get 0, 1,
        // 0.
        if (i > 0 && compare(order.at(i - 1), order.at(i)) != 0)
            ++next;
        rank[order.at(i)] = next;
    }
    return rank;
}

// Signed numbers in unsigned order.
quint64 Ordered(qint64 v) { return quint64(v) ^ (quint64(1) << 63); }
} // namespace

TAlarmView::TAlarmView(TAlarm* alarms) : m_alarms(alarms) {}

bool TAlarmView::DateCorrect(const TAlarm_Record& r) const
{
    return std::trunc(r.Date) == std::trunc(m_day);
}

// The database rows go into columns of the view's own, never into the
// shared alarm history, whose records not yet saved to Alarm.dat must survive.
bool TAlarmView::ReadFromDB(TAlarmColumns& columns)
{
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
    const QByteArray condition = AlarmConditionText(ids, m_byDate);
    QList<QList<QByteArray>> rows;
    if (!m_query(AlarmQueryText(condition), AlarmConditionValues(ids, m_byDate, qint32(std::trunc(m_day))), rows))
        return false;
    for (const QList<QByteArray>& row : rows) {
        if (row.size() < 9)
            continue;
        const auto device = byID.constFind(FieldTextAsInteger(row.at(8)));
        if (device == byID.constEnd())
            continue;
        TAlarm_Record record;
        // The unit's model decides whether a log code is an alarm, so the device has to be found
        // first.
        if (!ReadAlarmFromDBRow(row, record, device->UnitType))
            continue;
        if (m_severity != cNone && record.Category != m_severity)
            continue;
        // The name is part of the hidden key, so it is set before the test below, which drops the
        // rows deleted earlier in this view.
        record.Source_Description = device->Name;
        if (m_hidden.contains(HiddenKey(record)) || record.Source_Description.Text() == "Local Machine")
            continue;
        columns.Append(record.Date, record.Category, device->Name, record.SlotID, record.LogCode,
                       record.AlarmCleared);
    }
    return true;
}

bool TAlarmView::ReadStore(const TLoadProgress& progress, quint64 serial, bool& stale)
{
    stale = false;
    // The shared columns are fetched anew in each round, because the progress call below may let
    // another view replace or extend them.
    for (;;) {
        // Shared by every view of the store (another may be reading it too).
        TColumnsPtr& held = m_alarms->ViewColumns();
        if (!held || held->StoreChanges != m_alarms->Changes() || held->Size() > m_alarms->Count()) {
            // Records already read changed: read them all again, into new
            // columns (the shown rows keep the old ones).
            held = std::make_shared<TAlarmColumns>();
            held->StoreChanges = m_alarms->Changes();
        }
        TAlarmColumns& c = *held;
        const int n = m_alarms->Count();
        if (c.Size() >= n)
            return true;
        c.Reserve(n);
        // 150000 new records are read as 65536, 65536 and 18928, with a progress call after the
        // first two. What has been read stays in the shared columns, so a read that was stopped
        // continues from there.
        const int end = std::min(n, c.Size() + kStepRecords);
        for (int i = c.Size(); i < end; ++i) {
            const TAlarm_Fields f = m_alarms->Fields(i);
            c.Append(f.Date, f.Category, f.Source, f.SlotID, f.LogCode, f.AlarmCleared);
        }
        if (progress && end < n) {
            const bool go = progress(end, n);
            // Tested before the answer of progress: a newer run has taken over, and this one must
            // leave its work alone.
            if (m_serial != serial) {
                stale = true;
                return false;
            }
            if (!go)
                return false;
        }
    }
}

bool TAlarmView::Keep(const TAlarmColumns& c, int i) const
{
    const size_t k = size_t(i);
    if (m_severity != cNone && c.Category[k] != quint8(m_severity))
        return false;
    if (m_byDate && std::trunc(c.Date[k]) != std::trunc(m_day))
        return false;
    // In store mode i is also the record's position in the store; database columns have no such
    // match and have already left out the hidden rows.
    return m_fromDB || !m_alarms->IsDeleted(i);
}

bool TAlarmView::Rebuild(const TLoadProgress& progress, const TApply& apply)
{
    // Makes the runs still waiting inside a progress call out of date. The value returned is false
    // for a failed database query; being stopped or overtaken does not make it false.
    const quint64 serial = ++m_serial;
    bool ok = true;
    TColumnsPtr columns;
    int readable = 0;
    if (m_fromDB) {
        columns = std::make_shared<TAlarmColumns>();
        // A failed query leaves the columns empty and the run goes on, so the viewer shows no rows
        // instead of the old ones.
        ok = ReadFromDB(*columns);
        readable = columns->Size();
    } else if (m_alarms) {
        bool stale = false;
        // The answer is not used: a read that progress stopped shows what it got so far.
        ReadStore(progress, serial, stale);
        if (stale)
            return ok;
        columns = m_alarms->ViewColumns();
        // Records added since the columns were read wait for the next rebuild.
        readable = std::min(columns->Size(), m_alarms->Count());
    } else {
        columns = std::make_shared<TAlarmColumns>();
    }
    // The filter's rows go into kept memory (a rebuild started from
    // progress makes this one stale before it would read them again).
    TLargeVector<qint32>& rows = m_filtered;
    rows.clear();
    rows.reserve(size_t(readable));
    for (int from = 0; from < readable; from += kFilterStep) {
        const int end = std::min(readable, from + kFilterStep);
        for (int i = from; i < end; ++i)
            if (Keep(*columns, i))
                rows.push_back(i);
        if (progress && end < readable) {
            const bool go = progress(end, readable);
            // The newer run may have filled m_filtered with its own rows, so nothing here may be
            // used after this.
            if (m_serial != serial)
                return ok;
            // The history changed under the filter (a purge): start again.
            if (!m_fromDB && m_alarms && columns->StoreChanges != m_alarms->Changes())
                return Rebuild(progress, apply);
            if (!go)
                break;
        }
    }
    TLargeVector<qint32> sorted = std::move(m_spareRows);
    // A sort that gave up leaves the shown rows and columns as they were.
    if (SortedRows(*columns, rows, sorted, progress, serial))
        Show(std::move(columns), std::move(sorted), apply);
    return ok;
}

// Fresh memory costs most the first time it is touched: the sort's work
// space grows in steps, with progress told between them.
bool TAlarmView::GrowWorkSpace(size_t n, TLargeVector<qint32>& sorted, const TLoadProgress& progress,
                               quint64 serial)
{
    auto grow = [&](auto& buffer) {
        if (buffer.capacity() >= n)
            return true;
        // Emptied first, so that reserve has no old contents to carry over into the new memory.
        buffer.clear();
        buffer.reserve(n);
        while (buffer.size() < n) {
            buffer.resize(std::min(n, buffer.size() + size_t(kStepRecords)));
            if (progress && buffer.size() < n) {
                // The answer of progress is ignored; the sort ends early just for a newer run.
                progress(int(buffer.size()), int(n));
                if (m_serial != serial)
                    return false;
            }
        }
        return true;
    };
    return grow(m_sortItems) && grow(m_sortSpare) && grow(sorted);
}

// Writes rows to sorted in the order of m_sortKind and m_reverse, keeping rows with equal keys in
// the order they came. False means that a newer run took over, and sorted is then not to be shown.
bool TAlarmView::SortedRows(const TAlarmColumns& c, const TLargeVector<qint32>& rows, TLargeVector<qint32>& sorted,
                            const TLoadProgress& progress, quint64 serial)
{
    // Each row gets one number that orders it as Compare does; texts are
    // ranked once per distinct text.
    QList<quint64> unitRank;
    if (m_sortKind == acUnitDescription)
        unitRank = TextRanks(c.Units);
    QHash<quint64, quint64> descriptionRank;
    if (m_sortKind == acAlarmDescription) {
        QList<quint64> codes;
        QList<QByteArray> texts;
        QSet<quint64> seen;
        for (qint32 row : rows) {
            // A description depends on the code and the clearing flag alone, so the two make one
            // number, the flag in the lowest bit: 0x400E cleared gives 0x801D.
            const quint64 code = (quint64(c.LogCode[size_t(row)]) << 1) | c.Cleared[size_t(row)];
            if (seen.contains(code))
                continue;
            seen.insert(code);
            TAlarm_Record record;
            record.LogCode = c.LogCode[size_t(row)];
            record.AlarmCleared = c.Cleared[size_t(row)] != 0;
            codes.append(code);
            texts.append(AlarmDescriptionText(record));
        }
        const QList<quint64> rank = TextRanks(texts);
        for (int i = 0; i < codes.size(); ++i)
            descriptionRank.insert(codes.at(i), rank.at(i));
    }
    // No real value is all ones, since code and flag fill 33 bits, so the first row looks its rank
    // up; runs of one code then skip the lookup.
    quint64 lastCode = ~quint64(0), lastRank = 0;
    auto keyOf = [&](size_t k) {
        quint64 key = 0;
        switch (m_sortKind) {
        // The complement turns the order round, so that high codes come first, as they do in
        // Compare. Categories, slots and dates do the same.
        case acAlarmType: key = ~quint64(c.LogCode[k]); break;
        case acCategory: key = ~quint64(c.Category[k]); break;
        case acSlot: key = ~Ordered(c.SlotID[k]); break;
        case acUnitDescription: key = unitRank.at(c.Unit[k]); break;
        case acAlarmDescription: {
            const quint64 code = (quint64(c.LogCode[k]) << 1) | c.Cleared[k];
            if (code != lastCode) {
                lastCode = code;
                lastRank = descriptionRank.value(code);
            }
            key = lastRank;
            break;
        }
        default: key = ~Ordered(DayNumberSortKey(c.Date[k])); break; // newest first
        }
        // Complementing keeps equal keys equal, so a reversed sort still leaves ties in their
        // incoming order.
        return m_reverse ? ~key : key;
    };
    // The history is kept in time order, so a date sort mostly finds the
    // rows in order already, or in exactly the opposite order: one pass
    // over the keys tells, before any sort memory is touched. Both passes
    // run in steps with progress told between them.
    const size_t n = rows.size();
    auto between = [&](size_t done) {
        if (!progress || done >= n)
            return true;
        progress(int(done), int(n));
        return m_serial == serial;
    };
    bool ascending = true, descending = true;
    quint64 before = n > 0 ? keyOf(size_t(rows[0])) : 0;
    for (size_t from = 1; from < n && (ascending || descending); from += kStepRecords) {
        const size_t end = std::min(n, from + kStepRecords);
        for (size_t i = from; i < end; ++i) {
            const quint64 key = keyOf(size_t(rows[i]));
            ascending = ascending && before <= key;
            descending = descending && before >= key;
            before = key;
        }
        if (!between(end))
            return false;
    }
    if (ascending || descending) {
        sorted.resize(n);
        if (ascending) {
            for (size_t from = 0; from < n; from += kStepRecords) {
                const size_t end = std::min(n, from + kStepRecords);
                std::copy(rows.begin() + qptrdiff(from), rows.begin() + qptrdiff(end), sorted.begin() + qptrdiff(from));
                if (!between(end))
                    return false;
            }
            return true;
        }
        // Runs of equal keys go last to first, each keeping its order.
        size_t out = 0, told = 0;
        // Keys 9, 9, 4 of rows a, b, c come out as c, a, b. Writing the rows simply backwards
        // would give c, b, a and turn the ties round.
        for (size_t end = n; end > 0;) {
            size_t start = end - 1;
            const quint64 key = keyOf(size_t(rows[start]));
            while (start > 0 && keyOf(size_t(rows[start - 1])) == key)
                --start;
            for (size_t i = start; i < end; ++i)
                sorted[out++] = rows[i];
            end = start;
            if (out - told >= size_t(kStepRecords)) {
                told = out;
                if (!between(out))
                    return false;
            }
        }
        return true;
    }
    if (!GrowWorkSpace(n, sorted, progress, serial))
        return false;
    TLargeVector<TAlarmKeyedRow>& items = m_sortItems;
    items.resize(n);
    for (size_t i = 0; i < n; ++i)
        items[i] = {keyOf(size_t(rows[i])), rows[i]};
    const bool done = RadixSort(items, m_sortSpare, [&] {
        if (progress)
            progress(int(n), int(n));
        return m_serial == serial;
    });
    // The work space belongs to the view, and a run started from progress uses the same buffers,
    // so this one stops without touching them again.
    if (!done)
        return false;
    sorted.resize(items.size());
    for (size_t i = 0; i < items.size(); ++i)
        sorted[i] = items[i].Row;
    return true;
}

void TAlarmView::Show(TColumnsPtr columns, TLargeVector<qint32>&& rows, const TApply& apply)
{
    // Meant to be called once: the call moves the columns and rows away, and a second would show
    // emptied ones. The row count is given to apply before it, so the model can choose between
    // reset and repaint.
    auto swap = [&] {
        m_shown = std::move(columns);
        m_rows.swap(rows);
        // The old rows' memory serves the next sort.
        m_spareRows = std::move(rows);
    };
    if (apply)
        apply(int(rows.size()), swap);
    else
        swap();
}

TAlarm_Record TAlarmView::Row(int row) const
{
    return m_shown->Record(m_rows.at(size_t(row)));
}

int TAlarmView::Compare(const TAlarm_Record& a, const TAlarm_Record& b) const
{
    // SortedRows builds keys for the same orders, so a change here has to be made there as well.
    // Negative means that a comes first.
    int result = 0;
    switch (m_sortKind) {
    case acDate:
    case acTime:
        result = Sign(double(DayNumberSortKey(b.Date)) - double(DayNumberSortKey(a.Date)));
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

void TAlarmView::Sort(const TLoadProgress& progress, const TApply& apply)
{
    const quint64 serial = ++m_serial;
    if (!m_shown)
        return;
    // The rows enter in their shown order, so earlier sorts decide the ties: by category and then
    // by slot leaves each slot in category order. A rebuild starts from the order of the columns
    // instead.
    TLargeVector<qint32> sorted = std::move(m_spareRows);
    if (SortedRows(*m_shown, m_rows, sorted, progress, serial))
        Show(m_shown, std::move(sorted), apply);
}

void TAlarmView::ColumnClicked(int column, const TLoadProgress& progress, const TApply& apply)
{
    if (column < 0 || column >= AlarmColumnCount)
        return;
    m_sortKind = column;
    // The second click on a column turns its order round, and another column starts unreversed.
    // The last column has to be compared before the next line sets it.
    m_reverse = column == m_lastColumn ? !m_reverse : false;
    m_lastColumn = column;
    Sort(progress, apply);
}

// ---- Export -------------------------------------------------------------------------

namespace {
// Writes the CSV lines of the rows to sink in pieces. The texts repeat a
// lot (a day, a code, a unit), so each distinct field is quoted once.
class TAlarmCsvWriter {
public:
    // Keeps a reference to the columns, which must outlive the writer. The unit texts start empty
    // and are made when a unit first turns up.
    explicit TAlarmCsvWriter(const TAlarmColumns& c) : m_c(c), m_units(c.Units.size()) {}

    void Line(int i, QByteArray& out)
    {
        const size_t k = size_t(i);
        const double date = m_c.Date[k];
        const double day = std::trunc(date);
        // The test for an empty text covers the first line, whose day could equal the starting 0
        // with nothing made yet.
        if (!(day == m_day) || m_dayText.isEmpty()) {
            m_day = day;
            m_dayText = Quoted(LogViewDateText(date));
        }
        out += m_dayText;
        out += ",\"";
        out += LogViewTimeText(date);
        out += "\",";
        const quint64 code = (quint64(m_c.LogCode[k]) << 1) | m_c.Cleared[k];
        if (code != m_code || m_codeText.isEmpty()) {
            m_code = code;
            auto found = m_codeTexts.constFind(code);
            if (found == m_codeTexts.constEnd()) {
                TAlarm_Record r;
                r.LogCode = m_c.LogCode[k];
                r.AlarmCleared = m_c.Cleared[k] != 0;
                found = m_codeTexts.insert(code, {CsvField(AlarmTypeText(r)), CsvField(AlarmDescriptionText(r))});
            }
            m_codeText = found->first;
            m_descriptionText = found->second;
        }
        out += m_codeText;
        out += ',';
        out += CsvField(AlarmCategoryText(TAlarm_Category(m_c.Category[k])));
        out += ',';
        QByteArray& unit = m_units[m_c.Unit[k]];
        if (unit.isEmpty())
            unit = CsvUnitField(m_c.Units.at(m_c.Unit[k]));
        out += unit;
        out += ",\"";
        if (m_c.SlotID[k] > 0)
            out += QByteArray::number(m_c.SlotID[k]);
        out += "\",";
        out += m_descriptionText;
        out += "\r\n";
    }

private:
    static QByteArray Quoted(const QByteArray& text) { return CsvField(text); }

    const TAlarmColumns& m_c;
    QList<QByteArray> m_units;
    double m_day = 0;
    QByteArray m_dayText;
    quint64 m_code = 0;
    QByteArray m_codeText, m_descriptionText;
    QHash<quint64, std::pair<QByteArray, QByteArray>> m_codeTexts;
};

const char* const kAlarmCsvHeading = "Date,Time,Alarm Type,Category,Unit Description,Slot,Alarm Description\r\n";
} // namespace

QByteArray TAlarmView::CsvText() const
{
    QByteArray csv = kAlarmCsvHeading;
    if (!m_shown)
        return csv;
    TAlarmCsvWriter writer(*m_shown);
    for (qint32 i : m_rows)
        writer.Line(i, csv);
    return csv;
}

bool TAlarmView::ExportCsv(const QString& path, const TLoadProgress& progress) const
{
    // QSaveFile writes to a temporary file and replaces the target at commit, so the early returns
    // below leave an existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray piece = kAlarmCsvHeading;
    const int n = m_shown ? int(m_rows.size()) : 0;
    if (m_shown) {
        // The rows as they are now: a sort or rebuild started meanwhile
        // does not change what is written.
        const TColumnsPtr columns = m_shown;
        const TLargeVector<qint32> rows = m_rows;
        TAlarmCsvWriter writer(*columns);
        for (int row = 0; row < n; ++row) {
            writer.Line(rows[size_t(row)], piece);
            if ((row + 1) % kExportStep == 0) {
                if (file.write(piece) != piece.size())
                    return false;
                piece.truncate(0);   // keeps its memory for the next piece
                if (progress && !progress(row + 1, n))
                    return false;
            }
        }
    }
    // The flush hands Qt's buffer to the system; the sync below works on the file handle and would
    // miss bytes still held there.
    if (file.write(piece) != piece.size() || !file.flush())
        return false;
    // A large export's data reaches the disk while the window goes on;
    // the commit then has only the rename left.
    const bool synced = platform::SyncDataWhileWaiting(int(file.handle()), progress ? std::function<void()>([&] {
        progress(n, n);
    }) : std::function<void()>());
    if (!synced) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// ---- Delete and purge ---------------------------------------------------------------

QByteArray TAlarmView::HiddenKey(const TAlarm_Record& r)
{
    // 17 significant digits tell any two different doubles apart, so alarms close in time keep
    // separate keys. Alarms alike in all five fields share one key and are hidden together.
    return QByteArray::number(r.Date, 'g', 17) + '|' + QByteArray::number(r.LogCode) + '|' +
           QByteArray::number(r.SlotID) + '|' + (r.AlarmCleared ? "1" : "0") + '|' + r.Source_Description.Text();
}

TAlarmView::TResult TAlarmView::Delete(const QList<int>& rows, TUser_Type level)
{
    if (level == utReadOnly)
        return TResult::ReadOnly;
    // The shown rows name store records only while the store has not
    // changed under them.
    const bool storeRows = !m_fromDB && m_alarms && m_shown && m_shown == m_alarms->ViewColumns()
        && m_shown->StoreChanges == m_alarms->Changes();
    // Database rows are hidden in this view alone and remain in the database; store records are
    // marked and left out when the file is written.
    for (int row : rows) {
        if (row < 0 || row >= RowCount())
            continue;
        if (m_fromDB)
            m_hidden.insert(HiddenKey(Row(row)));
        else if (storeRows && m_rows[size_t(row)] < m_alarms->Count())
            m_alarms->SetDeleted(m_rows[size_t(row)], true);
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
    // All means everything dated before now: a cutoff of 0 days. Without force, alarms not yet
    // cleared stay even so.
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
    // The given order is ignored, since a repeated click turns the order round by itself.
    ColumnClicked(column);
}

void TAlarmViewModel::Reset(const std::function<void()>& change, int rows)
{
    // A table of millions of rows lays every row out again after a reset:
    // rows replaced by as many (a sort, a refresh that found nothing new)
    // are only repainted.
    const int before = rowCount();
    // With no rows before, there would be no last cell for dataChanged below to name, so the model
    // is reset.
    if (rows < 0 || rows != before || before == 0) {
        beginResetModel();
        // Qt requires the data to change between the two calls, so that views do not read rows of
        // the old count from the new data.
        change();
        endResetModel();
        return;
    }
    change();
    // The count is the same but a row may now hold another alarm; this tells whoever keeps
    // something by row number, ahead of the repaint.
    emit RowsReplaced();
    emit dataChanged(index(0, 0), index(before - 1, AlarmColumnCount - 1));
}

bool TAlarmViewModel::Rebuild(const TLoadProgress& progress)
{
    // Reading, filtering and sorting finish before Reset runs, so the table goes on showing the
    // old rows during progress calls.
    return m_view.Rebuild(progress, [this](int rows, const std::function<void()>& swap) { Reset(swap, rows); });
}

void TAlarmViewModel::ColumnClicked(int column, const TLoadProgress& progress)
{
    m_view.ColumnClicked(column, progress, [this](int rows, const std::function<void()>& swap) { Reset(swap, rows); });
}
