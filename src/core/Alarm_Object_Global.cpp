/*
 * Keeps the alarm history in memory as packed fixed-size records and stores it in Alarm.dat.
 * Records come from that file, from the legacy XML file or through Add, and are decoded only when
 * Record asks for one. A save either appends the records from a given index or replaces the whole
 * file, and both run through WriteRecords and its write rule. m_savedCount is the index in memory
 * from which records still have to be appended, and m_loadIncomplete bars a rewrite after a
 * partial read. LoadFromFile sets both, so it belongs before the first save.
 */
#include "Alarm_Object_Global.h"

#include "Console.h"
#include "KCS_Global.h"
#include "XMLWorks2.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>


namespace {

// Not owned: SetAlarmHistory only stores the pointer, and the destructor of the registered object
// clears it so that AlarmHistory does not return a dead one.
TAlarm* g_alarmHistory = nullptr;

const QByteArray ReadFailedText = "Reading the alarms from the file failed";
const QByteArray WriteFailedText = "Writing the alarms to the file failed";
const QByteArray PurgeFailedText = "Purging the alarm file failed";

// The technical detail goes to the console and the general text to StoreMessage.
void ReportFileError(const QByteArray& text, const QString& detail)
{
    if (!detail.isEmpty())
        Console().AddLine(detail.toLocal8Bit());
    StoreMessage(text);
}

} // namespace

// ---- Record codec ---------------------------------------------------------------

void EncodeAlarmRecord(const TAlarm_Record& r, char* out)
{
    // The order and widths of these writes must match DecodeAlarmRecord and AlarmLayout, because
    // the fields are later read straight from the packed bytes. Deleted is not part of the record.
    TRecordWriter w(out, AlarmRecordSize);
    w.Double(r.Date);
    w.Byte(r.Category);
    w.Short(r.Source_Description);
    w.Int32(r.SlotID);
    w.UInt32(r.LogCode);
    w.Bool(r.AlarmCleared);
    Q_ASSERT(w.Position() == AlarmRecordSize);
}

void DecodeAlarmRecord(const char* in, TAlarm_Record& r)
{
    TRecordReader rd(in, AlarmRecordSize);
    r.Date = rd.Double();
    r.Category = TAlarm_Category(rd.Byte());
    rd.Short(r.Source_Description);
    r.SlotID = rd.Int32();
    r.LogCode = rd.UInt32();
    r.AlarmCleared = rd.Bool();
    // The bytes hold no deleted mark, so it is reset here; Record fills it in from the record
    // store afterwards.
    r.Deleted = false;
    Q_ASSERT(rd.Position() == AlarmRecordSize);
}

bool ReadAlarmFromDBRow(const QList<QByteArray>& Row, TAlarm_Record& Record, int UnitType)
{
    // A row with too few columns yields empty texts instead of an index out of range.
    auto column = [&](int i) { return i < Row.size() ? Row.at(i) : QByteArray(); };
    const qint32 code = FieldTextAsInteger(column(0));
    // Only codes of severity 0 are taken. The test precedes the first assignment, so a rejected
    // row leaves Record untouched.
    if (LogCodeInfo(UnitType, code).Severity != 0)
        return false;
    // Unit types that pass the test get their codes moved up by 0x4000, so code 5 becomes 0x4005.
    // Source_Description is not filled in here and keeps the caller's value.
    Record.LogCode = quint32(code) + (IsCassedoTallisarUnitType(UnitType) ? 0x4000u : 0u);
    Record.Date = FieldTextAsFloat(column(1));
    Record.Category = TAlarm_Category(quint8(FieldTextAsInteger(column(3))));
    Record.SlotID = FieldTextAsInteger(column(2));
    Record.AlarmCleared = column(7) == "R";
    return true;
}

// ---- The alarm history --------------------------------------------------------------

namespace {

// The fields of a stored record, in order.
enum { fDate, fCategory, fSource_Description, fSlotID, fLogCode, fAlarmCleared };

TRecordLayout AlarmLayout()
{
    // The widths follow the field enumeration above and add up to 119 bytes. The 101 are a length
    // byte and up to 100 characters.
    return {{8, false}, {1, false}, {101, true}, {4, false}, {4, false}, {1, false}};
}

} // namespace

TAlarm::TAlarm() : m_records(AlarmLayout())
{
    // When no setting function is installed, the history works in file mode.
    m_fromDB = StoreSettings().IsLogsFromDB ? StoreSettings().IsLogsFromDB() : false;
}

TAlarm::~TAlarm()
{
    if (g_alarmHistory == this)
        g_alarmHistory = nullptr;
}

QString TAlarm::FileName() const
{
    return GetDataFolder() + QStringLiteral("Alarm.dat");
}

TAlarm_Record TAlarm::Record(int i) const
{
    char bytes[AlarmRecordSize];
    m_records.Unpack(m_records.Checked(i), bytes);
    TAlarm_Record r;
    DecodeAlarmRecord(bytes, r);
    r.Deleted = m_records.Deleted(i);
    return r;
}

void TAlarm::SetRecord(int i, const TAlarm_Record& record)
{
    char bytes[AlarmRecordSize];
    EncodeAlarmRecord(record, bytes);
    m_records.Replace(m_records.Checked(i), bytes);
    m_records.SetDeleted(i, record.Deleted);
}

// Changes memory only; m_savedCount stays, so the new record still counts as unsaved.
void TAlarm::Add(const TAlarm_Record& record)
{
    char bytes[AlarmRecordSize];
    EncodeAlarmRecord(record, bytes);
    m_records.Append(bytes);
    m_records.SetDeleted(Count() - 1, record.Deleted);
    ScheduleProfileSave();
}

void TAlarm::LoadFromFile()
{
    const QString dat = FileName();
    const QString xml = GetDataFolder() + QStringLiteral("Alarm.xml");
    const QString oldXml = GetDataFolder() + QStringLiteral("Alarm_old.xml");
    // Must run before the existence test below, which then sees the file as the recovery left it.
    record_file::RecoverPurgeLeftover(dat, GetDataFolder() + QStringLiteral("Alarm_purging.dat"));

    if (QFileInfo::exists(dat)) {
        m_records.Clear();
        const record_file::TLoadResult r = record_file::Load(dat, AlarmRecordSize, [this](int, const char* bytes) {
            m_records.Append(bytes);
            return true;
        });
        // Records that could not be read stay as empty records.
        m_records.AppendZero(r.Count - m_records.Count());
        m_savedCount = r.Count;
        m_loadIncomplete = r.ReadCount < r.Count;
        if (!r.Error.isEmpty()) {
            ReportFileError(ReadFailedText, r.Error);
            if (m_loadIncomplete)
                Console().AddWarning("Alarm.dat is kept as it is: " + QByteArray::number(r.Count - r.ReadCount) +
                                     " records could not be read");
        }
        // An earlier Alarm_old.xml is not overwritten; the legacy file then stays where it is.
        if (QFileInfo::exists(xml) && !QFileInfo::exists(oldXml))
            QFile::rename(xml, oldXml);
        return;
    }
    if (QFileInfo::exists(xml) && ImportLegacyFile(xml)) {
        m_savedCount = 0;
        // The legacy file is set aside only once its records are safely in
        // Alarm.dat; otherwise it is imported again at the next start.
        const bool saved = SaveToFile();
        m_savedCount = Count();
        if (saved)
            QFile::rename(xml, oldXml);
    }
}

// Deleted records are never written. In database mode only those with the program's own alarm code
// are, and the code is read from the packed field without decoding the record.
bool TAlarm::PassesWriteRule(int i) const
{
    if (m_records.Deleted(i))
        return false;
    return !m_fromDB || TRecordReader(m_records.Field(i, fLogCode), 4).UInt32() == ProgramAlarmLogCode;
}

// Hands the records to the sink in blocks, so 20000 passing records arrive as 8192, 8192 and 3616.
// A sink that returns false stops the run.
bool TAlarm::WriteRecords(int from, const std::function<bool(const char* bytes, int size)>& sink) const
{
    constexpr int BlockRecords = 8192;
    QByteArray block(qsizetype(BlockRecords) * AlarmRecordSize, Qt::Uninitialized);
    int inBlock = 0;
    for (int i = qMax(0, from); i < Count(); ++i) {
        if (!PassesWriteRule(i))
            continue;
        m_records.Unpack(i, block.data() + qsizetype(inBlock) * AlarmRecordSize);
        if (++inBlock == BlockRecords) {
            if (!sink(block.constData(), inBlock * AlarmRecordSize))
                return false;
            inBlock = 0;
        }
    }
    // With nothing left over the sink is not called, so an empty selection counts as success.
    return inBlock == 0 || sink(block.constData(), inBlock * AlarmRecordSize);
}

bool TAlarm::AppendToFile(int StartIndex)
{
    QByteArray bytes;
    WriteRecords(StartIndex, [&](const char* data, int size) {
        bytes.append(data, size);
        return true;
    });
    const QString error = record_file::Append(FileName(), AlarmRecordSize, bytes);
    // A busy file is not reported as an error. m_savedCount is unchanged, so the repeated save can
    // start at the same record.
    if (record_file::IsBusyError(error))
        return false; // a purge holds the file; the save is repeated when it ends
    if (!error.isEmpty()) {
        ReportFileError(WriteFailedText, error);
        return false;
    }
    // This is an index into memory, not the number of records in the file: records the write rule
    // skipped are counted as dealt with.
    m_savedCount = Count();
    return true;
}

bool TAlarm::SaveToFile()
{
    if (m_fromDB && QFileInfo::exists(FileName())) {
        // In database mode the file only ever grows: what it held before
        // the switch to the database is kept.
        const int saved = m_savedCount;
        const bool ok = AppendToFile(saved);
        m_savedCount = saved;
        return ok;
    }
    // Stands after the database branch because appending keeps the unread part of the file, while
    // a rewrite would drop it.
    if (m_loadIncomplete) {
        ReportFileError(WriteFailedText,
                        QStringLiteral("Alarm.dat is not rewritten: part of it could not be read and would be lost"));
        return false;
    }
    const QString error = record_file::Replace(
        FileName(), [&](const record_file::TRecordSink& sink) { return WriteRecords(0, sink); });
    if (record_file::IsBusyError(error))
        return false;
    if (!error.isEmpty()) {
        ReportFileError(WriteFailedText, error);
        return false;
    }
    return true;
}

// Works on the file alone and leaves the records in memory as they are. A record dated exactly at
// the cutoff is kept.
bool TAlarm::PurgeFile(double Cutoff)
{
    const QString error = record_file::Purge(
        FileName(), GetDataFolder() + QStringLiteral("Alarm_purging.dat"), AlarmRecordSize,
        [&](const char* bytes) { return TRecordReader(bytes + AlarmDateOffset, 8).Double() >= Cutoff; });
    if (!error.isEmpty()) {
        ReportFileError(PurgeFailedText, error);
        return false;
    }
    return true;
}

void TAlarm::DeleteCandidates(bool Force, const std::function<bool(double date)>& inRange)
{
    // One pass from the newest record back: a candidate goes when it is a
    // clearing, when forced, or when a later record clears the same alarm
    // (same code, slot and unit).
    auto key = [this](int i) {
        // The key is code, slot and the used part of the name, so bytes behind the name's end
        // cannot make equal alarms differ. The name "Unit 3" gives 4 + 4 + 6 = 14 bytes. The limit
        // of 100 keeps a damaged length byte from reading past the field.
        QByteArray k(m_records.Field(i, fLogCode), 4);
        k.append(m_records.Field(i, fSlotID), 4);
        const char* name = m_records.Field(i, fSource_Description);
        k.append(name + 1, qMin(int(quint8(*name)), 100));
        return k;
    };
    QSet<QByteArray> clearedLater;
    // Records are only marked during the pass and removed together afterwards, so the indexes stay
    // valid while it runs.
    std::vector<bool> remove(size_t(Count()), false);
    for (int i = Count() - 1; i >= 0; --i) {
        const bool cleared = *m_records.Field(i, fAlarmCleared) != 0;
        const double date = TRecordReader(m_records.Field(i, fDate), 8).Double();
        if (inRange(date))
            remove[size_t(i)] = cleared || Force || clearedLater.contains(key(i));
        // Clearings outside the date range are noted as well: an alarm inside the range goes even
        // if it was cleared a day after the range ended. An alarm not yet cleared stays unless
        // forced.
        if (cleared)
            clearedLater.insert(key(i));
    }
    m_records.Compact([&](int i) { return !remove[size_t(i)]; });
    // The remaining records count as saved, so in database mode SaveToFile appends nothing and the
    // file keeps the removed ones; in file mode it is rewritten without them.
    m_savedCount = Count();
    SaveToFile();
}

void TAlarm::DeleteDateRange(bool Force, double FromDate, double ToDate)
{
    // Dates count in days, so adding 1 takes in the whole last day: a ToDate of 45000 reaches up
    // to and including 45001.0.
    DeleteCandidates(Force, [&](double date) { return FromDate <= date && date <= ToDate + 1; });
}

void TAlarm::DeleteOlderThan(int Days, bool Force)
{
    // A number of days outside 0 to 14999 deletes nothing, even with Force.
    if (Days < 0 || Days > 14999)
        return;
    // The time of day counts: with 1 day at 14:00, records from before 14:00 yesterday are
    // candidates.
    const double cutoff = DelphiNow() - Days;
    DeleteCandidates(Force, [&](double date) { return date < cutoff; });
}

// ---- Legacy file ------------------------------------------------------------------

bool TAlarm::ImportLegacyFile(const QString& xmlPath)
{
    QList<TXMLFields> items;
    try {
        // A file that cannot be loaded as a whole returns false before a record is added, and
        // LoadFromFile then leaves it in place.
        items = LoadXMLItems(xmlPath, "Alarm_XML_Object", "Alarm_Entries", "Alarm_");
    } catch (const std::exception& e) {
        Console().AddError("The legacy alarm history " + QFile::encodeName(xmlPath) + " could not be read: " + e.what());
        return false;
    }
    int failed = 0;
    for (const TXMLFields& item : items) {
        // Each entry has its own try block and is appended as its last step, so a bad one is
        // counted and adds nothing while the others still come in.
        try {
            TAlarm_Record r;
            r.Date = item.DateTime("Date");
            r.Category = TAlarm_Category(item.Enumeration("Category", AlarmCategoryIdentifiers()));
            r.Source_Description = item.Text("Source_Description");
            r.SlotID = item.Integer("SlotID");
            // The file holds the code as a signed number; its bits are the
            // record's code (a negative value is a code of 2^31 or more).
            r.LogCode = quint32(item.Integer("LogCode"));
            r.AlarmCleared = item.Boolean("AlarmCleared");
            char bytes[AlarmRecordSize];
            EncodeAlarmRecord(r, bytes);
            m_records.Append(bytes);
        } catch (const std::exception&) {
            ++failed;
        }
    }
    if (failed)
        Console().AddWarning(QByteArray::number(failed) + " entries of the legacy alarm history " +
                             QFile::encodeName(xmlPath) + " could not be read and were left out");
    // Skipped entries do not make the import fail; the result is true even if none could be read.
    return true;
}

// ---- Program-wide instance ------------------------------------------------------------

TAlarm* AlarmHistory()
{
    return g_alarmHistory;
}

// The previous history is neither deleted nor saved here; its owner remains responsible for it.
void SetAlarmHistory(TAlarm* alarms)
{
    g_alarmHistory = alarms;
}
