/*
 * Keeps the alarm history in memory and in its data file, adding to the general record store what
 * is particular to alarms. One walk over the field table serves both encoding and decoding, so the
 * two directions cannot drift apart. Rows of the unit logs in the database take the same record
 * form but are not added to the store here. Deleting pairs alarms with their later clearings,
 * drops records from memory and then saves.
 */
#include "stores/Alarm_Object_Global.h"

#include "util/Console.h"
#include "settings/KCS_Global.h"
#include "xml/XMLWorks2.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace {

TAlarm* g_alarmHistory = nullptr;

} // namespace

// ---- Record codec ---------------------------------------------------------------

namespace {
// The fields of a stored record, in table order.
enum { arDate, arCategory, arSource_Description, arSlotID, arLogCode, arAlarmCleared };
// The reference names six fields, so a field added to the table without an enumerator above stops
// the build here.
constexpr const TField (&AlarmField)[6] = AlarmRecordFields;
} // namespace

namespace {
// The record's fields and the members that hold them, for both directions.
template <class Codec, class Record> void WalkAlarmRecord(Codec& c, Record& r)
{
    c.Real(AlarmField[arDate], r.Date);
    c.Number(AlarmField[arCategory], r.Category);
    c.Short(AlarmField[arSource_Description], r.Source_Description);
    c.Number(AlarmField[arSlotID], r.SlotID);
    c.Number(AlarmField[arLogCode], r.LogCode);
    c.Number(AlarmField[arAlarmCleared], r.AlarmCleared);
}
} // namespace

void EncodeAlarmRecord(const TAlarm_Record& r, char* out)
{
    TRecordEncoder c(out, AlarmRecordSize);
    WalkAlarmRecord(c, r);
    Q_ASSERT(!c.Failed());
}

void DecodeAlarmRecord(const char* in, TAlarm_Record& r)
{
    TRecordDecoder c(in, AlarmRecordSize);
    WalkAlarmRecord(c, r);
    // The stored bytes carry no such flag, so a record used again would otherwise keep the one it
    // had.
    r.Deleted = false;
    Q_ASSERT(!c.Failed());
}

bool ReadAlarmFromDBRow(const QList<QByteArray>& Row, TAlarm_Record& Record, int UnitType)
{
    auto column = [&](int i) { return i < Row.size() ? Row.at(i) : QByteArray(); };
    const qint32 code = FieldTextAsInteger(column(0));
    // Severity 0 marks the alarm codes of the unit's model; for other codes Record is left as it
    // was.
    if (LogCodeInfo(UnitType, code).Severity != 0)
        return false;
    // The lookup above needs the code as the unit logged it, so the offset is added after it: code
    // 14 becomes 0x400E for models with offset codes.
    Record.LogCode = quint32(code) + (HasOffsetLogCodes(UnitType) ? 0x4000u : 0u);
    Record.Date = FieldTextAsFloat(column(1));
    Record.Category = TAlarm_Category(quint8(FieldTextAsInteger(column(3))));
    Record.SlotID = FieldTextAsInteger(column(2));
    Record.AlarmCleared = column(7) == "R";
    return true;
}

// ---- The alarm history --------------------------------------------------------------

namespace {

TRecordLayout AlarmLayout()
{
    return RecordLayoutOf(AlarmRecordFields);
}

} // namespace

TAlarm::TAlarm()
    : TTypedRecordStore(AlarmLayout(), {"Alarm.dat", "Alarm.xml", "Alarm_old.xml", "Alarm_purging.dat",
                                       "Reading the alarms from the file failed",
                                       "Writing the alarms to the file failed", "Purging the alarm file failed"})
{
}

TAlarm::~TAlarm()
{
    // Another instance may have been set since; destroying this one must not unset it.
    if (g_alarmHistory == this)
        g_alarmHistory = nullptr;
}

TAlarm_Fields TAlarm::Fields(int i) const
{
    TAlarm_Fields f;
    TRecordReader head(Field(i, arDate), 9);
    f.Date = head.Double();
    f.Category = TAlarm_Category(head.Byte());
    const char* name = Field(i, arSource_Description);
    // The first byte is the text's length; a length above 100 is cut to 100, so the view stays
    // inside the field.
    f.Source = QByteArrayView(name + 1, qMin(int(quint8(*name)), AlarmField[arSource_Description].Size() - 1));
    TRecordReader tail(name + 1 + f.Source.size(), 9);
    f.SlotID = tail.Int32();
    f.LogCode = tail.UInt32();
    f.AlarmCleared = tail.Bool();
    return f;
}

bool TAlarm::PassesWriteRule(int i) const
{
    if (m_records.Deleted(i))
        return false;
    return !m_fromDB || TRecordReader(Field(i, arLogCode), 4).UInt32() == ProgramAlarmLogCode;
}

bool TAlarm::SaveToFile()
{
    if (m_fromDB && QFileInfo::exists(FileName())) {
        // In database mode the file only ever grows: what it held before
        // the switch to the database is kept.
        const int saved = m_savedCount;
        const bool ok = Append(saved);
        // The count is put back, so it does not move past records the write rule held back.
        m_savedCount = saved;
        return ok;
    }
    return Rewrite(false);
}

bool TAlarm::PurgeFile(double Cutoff)
{
    return Purge([&](const char* bytes) { return TRecordReader(bytes + AlarmDateOffset, 8).Double() >= Cutoff; });
}

void TAlarm::DeleteCandidates(bool Force, const std::function<bool(double date)>& inRange)
{
    // One pass from the newest record back: a candidate goes when it is a
    // clearing, when forced, or when a later record clears the same alarm
    // (same code, slot and unit).
    auto key = [this](int i) {
        QByteArray k(Field(i, arLogCode), 4);
        k.append(Field(i, arSlotID), 4);
        const char* name = Field(i, arSource_Description);
        k.append(name + 1, qMin(int(quint8(*name)), 100));
        return k;
    };
    QSet<QByteArray> clearedLater;
    std::vector<bool> remove(size_t(Count()), false);
    for (int i = Count() - 1; i >= 0; --i) {
        const bool cleared = *Field(i, arAlarmCleared) != 0;
        const double date = TRecordReader(Field(i, arDate), 8).Double();
        if (inRange(date))
            remove[size_t(i)] = cleared || Force || clearedLater.contains(key(i));
        // Clearings outside the range count too: with a cutoff of 103, an alarm of day 100 cleared
        // on day 105 goes while its clearing stays. An alarm raised again after its last clearing
        // is met first on the way back and stays unless forced.
        if (cleared)
            clearedLater.insert(key(i));
    }
    m_records.Compact([&](int i) { return !remove[size_t(i)]; });
    // Positions have shifted, so the saved count becomes the new total before SaveToFile reads it.
    m_savedCount = Count();
    SaveToFile();
}

void TAlarm::DeleteDateRange(bool Force, double FromDate, double ToDate)
{
    // Adding 1 takes in the times of the last day: with ToDate 45000 an alarm at 45000.75 still
    // counts.
    DeleteCandidates(Force, [&](double date) { return FromDate <= date && date <= ToDate + 1; });
}

void TAlarm::DeleteOlderThan(int Days, bool Force)
{
    // Days outside 0 to 14999 delete nothing. With 0 the cutoff is DayNumberNow() itself.
    if (Days < 0 || Days > 14999)
        return;
    const double cutoff = DayNumberNow() - Days;
    DeleteCandidates(Force, [&](double date) { return date < cutoff; });
}

// ---- Legacy file ------------------------------------------------------------------

bool TAlarm::ImportLegacyFile(const QString& xmlPath)
{
    return ImportItems(xmlPath, "Alarm_XML_Object", "Alarm_Entries", "Alarm_", [this](const TXMLFields& item) {
        TAlarm_Record r;
        r.Date = item.DateTime("Date");
        r.Category = TAlarm_Category(item.Enumeration("Category", AlarmCategoryIdentifiers()));
        r.Source_Description = item.Text("Source_Description");
        r.SlotID = item.Integer("SlotID");
        // The file holds the code as a signed number; its bits are the
        // record's code (a negative value is a code of 2^31 or more).
        r.LogCode = quint32(item.Integer("LogCode"));
        r.AlarmCleared = item.Boolean("AlarmCleared");
        AddRecord(r);
    });
}

// ---- Program-wide instance ------------------------------------------------------------

TAlarm* AlarmHistory()
{
    return g_alarmHistory;
}

void SetAlarmHistory(TAlarm* alarms)
{
    // Ownership stays with the caller, and a store set before is not deleted.
    g_alarmHistory = alarms;
}
