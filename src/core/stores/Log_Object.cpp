// The event log: log.dat records, the filtered read, the device lists and the
// conversion of database rows.
#include "stores/Log_Object_Global.h"
#include "settings/Unit_Class_Table.h"

#include "util/Console.h"
#include "settings/KCS_Global.h"
#include "xml/XMLWorks2.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>
#include <unordered_set>

namespace {


TLogCodeLookup& CodeLookup()
{
    // A function-local static is built on the first call, so the lookup exists even when another
    // file's static initialiser registers one before this file's globals are set up.
    static TLogCodeLookup lookup;
    return lookup;
}

TLogsDatabaseQuery& DatabaseQuery()
{
    static TLogsDatabaseQuery query;
    return query;
}

// These pointers own nothing: the setters only store them, and ~TLog clears whichever still points
// at the log being destroyed, leaving a replacement registered since then alone.
TLog* g_eventLog = nullptr;
TLog* g_inBandLog = nullptr;

} // namespace

// ---- Record codec ---------------------------------------------------------------

namespace {
// The fields of a stored record, in table order.
enum {
    fAlarmType, fIPAddress, fUnitName, fSource, fDateTime, fLogCategory, fCardID, fLogCode,
    fCleared, fSeverity, fDescription, fDetails, fParam1, fParam2, fParam3, fParam4
};
// The reference binds only to an array of exactly 16 fields, so a table that grows or shrinks
// stops the build here.
constexpr const TField (&LogField)[16] = LogRecordFields;
} // namespace

namespace {
// The record's fields and the members that hold them, for both directions.
template <class Codec, class Record> void WalkLogRecord(Codec& c, Record& r)
{
    c.Number(LogField[fAlarmType], r.AlarmType);
    c.Short(LogField[fIPAddress], r.IPAddress);
    c.Short(LogField[fUnitName], r.UnitName);
    c.Short(LogField[fSource], r.Source);
    c.Real(LogField[fDateTime], r.DateTime);
    c.Number(LogField[fLogCategory], r.LogCategory);
    c.Number(LogField[fCardID], r.CardID);
    c.Number(LogField[fLogCode], r.LogCode);
    c.Number(LogField[fCleared], r.Cleared);
    c.Number(LogField[fSeverity], r.Severity);
    c.Short(LogField[fDescription], r.Description);
    c.Short(LogField[fDetails], r.Details);
    c.Short(LogField[fParam1], r.Param1);
    c.Short(LogField[fParam2], r.Param2);
    c.Short(LogField[fParam3], r.Param3);
    c.Short(LogField[fParam4], r.Param4);
}
} // namespace

void EncodeLogRecord(const TLog_Record& r, char* out)
{
    TRecordEncoder c(out, LogRecordSize);
    WalkLogRecord(c, r);
    Q_ASSERT(!c.Failed());
}

void DecodeLogRecord(const char* in, TLog_Record& r)
{
    TRecordDecoder c(in, LogRecordSize);
    WalkLogRecord(c, r);
    // Deleted is not among the walked fields, so it is reset here; a reused record would otherwise
    // keep its old mark.
    r.Deleted = false;
    Q_ASSERT(!c.Failed());
}

// The address and name match the first entry of BuildDBDeviceList, so a filter on that entry's
// address finds these records. A logCode of -1 puts the record under the local-machine rule of
// PassesWriteRule and PurgeFile.
TLog_Record LocalMachineRecord(quint8 alarmType, const QByteArray& source, quint8 logCategory, qint32 logCode,
                               const QByteArray& description, const QByteArray& details)
{
    TLog_Record r;
    r.AlarmType = alarmType;
    r.IPAddress = QByteArray("127.0.0.1");
    r.UnitName = QByteArray("Local Machine");
    r.Source = source;
    r.DateTime = DayNumberNow();
    r.LogCategory = logCategory;
    r.CardID = 9;
    r.LogCode = logCode;
    r.Description = description;
    r.Details = details;
    return r;
}

// ---- Unit classes and database seams ----------------------------------------------

void SetLogCodeLookup(TLogCodeLookup lookup)
{
    CodeLookup() = std::move(lookup);
}

// A registered lookup answers first, and its answer is final when it returns true. Otherwise only
// unit classes with ucAlarmTypeLogCodes get texts from the alarm table; any other unit gets a
// default TLogCodeInfo.
TLogCodeInfo LogCodeInfo(int unitType, qint32 code)
{
    TLogCodeInfo info;
    if (CodeLookup() && CodeLookup()(unitType, code, info))
        return info;
    info = TLogCodeInfo();
    // The range test has to come before the three table functions, which throw for a code outside
    // the table.
    if (UnitTypeHas(unitType, ucAlarmTypeLogCodes) && IsAlarmTypeCode(code)) {
        // The Kova class answers from the log-code vocabulary.
        info.Name = AlarmTypeName(code);
        info.Description = AlarmTypeDescription(code);
        // Severity carries the log category here; ReadLogFromDBRow copies it into LogCategory,
        // while Record.Severity comes from the row.
        info.Severity = AlarmTypeLogCategory(code);
    }
    return info;
}

bool HasOffsetLogCodes(int unitType)
{
    return UnitTypeHas(unitType, ucOffsetLogCodes);
}

void SetLogsDatabaseQuery(TLogsDatabaseQuery query)
{
    DatabaseQuery() = std::move(query);
}

// Empty, non-numeric or overflowing text gives the smallest qint32 rather than 0, so a failed read
// stays distinct from a real zero.
qint32 FieldTextAsInteger(const QByteArray& text)
{
    bool ok = false;
    const int v = text.toInt(&ok, 10);
    return ok ? qint32(v) : std::numeric_limits<qint32>::min();
}

// Unreadable text becomes NaN, which the date filter in NextFilteredIndex rejects.
double FieldTextAsFloat(const QByteArray& text)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    return ok ? v : std::numeric_limits<double>::quiet_NaN();
}

static QByteArray Column(const QList<QByteArray>& row, int i)
{
    return i < row.size() ? row.at(i) : QByteArray();
}

// Columns in order: code, date, card, severity, three parameters, cleared flag. IPAddress,
// UnitName, Source and Deleted are not touched, so they keep what the caller put there. Unreadable
// fields do not fail the call: the result is true in every case.
bool ReadLogFromDBRow(const QList<QByteArray>& Row, TLog_Record& Record, int UnitType)
{
    const qint32 code = FieldTextAsInteger(Column(Row, 0));
    Record.AlarmType = quint8(code);
    Record.DateTime = FieldTextAsFloat(Column(Row, 1));
    Record.CardID = FieldTextAsInteger(Column(Row, 2));
    Record.LogCode = code;
    Record.Cleared = Column(Row, 7) == "R";
    Record.Severity = quint8(FieldTextAsInteger(Column(Row, 3)));
    Record.Param1 = Column(Row, 4);
    Record.Param2 = Column(Row, 5);
    Record.Param3 = Column(Row, 6);
    Record.Param4 = QByteArray();

    const TLogCodeInfo info = LogCodeInfo(UnitType, code);
    Record.Description = info.Name;
    Record.Details = info.Description;
    Record.LogCategory = info.Severity;

    // This must follow the loading of Param1, which it rewrites. For code 15 the text "3" becomes
    // "ISDN"; "7" or a non-number stays as it was read.
    if (HasOffsetLogCodes(UnitType)) {
        if (code == 14) {
            Record.Param1 = QByteArray();
        } else if (code == 15) {
            static const char* const Modes[] = {"STANDBY", "X21", "IP", "ISDN", "SIP"};
            bool ok = false;
            const int mode = Record.Param1.Text().toInt(&ok);
            if (ok && mode >= 0 && mode <= 4)
                Record.Param1 = QByteArray(Modes[mode]);
        }
    }
    return true;
}

// ---- The event log ----------------------------------------------------------------

namespace {

TRecordLayout LogLayout()
{
    return RecordLayoutOf(LogRecordFields);
}

double PeekDouble(const char* p)
{
    return TRecordReader(p, 8).Double();
}

qint32 PeekInt32(const char* p)
{
    return TRecordReader(p, 4).Int32();
}

// The first byte is the length. Capping it at the capacity keeps a damaged length, say 200 in a
// 64-byte text, from reading into the next field.
QByteArray PeekShort(const char* p, int capacity)
{
    return QByteArray(p + 1, qMin(int(quint8(*p)), capacity));
}

} // namespace

TLog::TLog(bool memoryOnly)
    : TTypedRecordStore(LogLayout(), {"log.dat", "log.xml", "log_old.xml", "log_purging.dat",
                                     "Reading the logs from the file failed", "Writing the logs to the file failed",
                                     "Purging the log file failed"}),
      m_memoryOnly(memoryOnly)
{
    m_alarmTypes = BuildAlarmTypeList();
}

TLog::~TLog()
{
    if (g_eventLog == this)
        g_eventLog = nullptr;
    if (g_inBandLog == this)
        g_inBandLog = nullptr;
}

void TLog::Clear()
{
    m_records.Clear();
    m_savedCount = 0;
    m_cursor = -1;
}

void TLog::LoadFromFile()
{
    if (!m_memoryOnly)
        Load();
}

bool TLog::PassesWriteRule(int i) const
{
    if (m_records.Deleted(i))
        return false;
    // Code -1 marks the program's own records. They are written only if the setting callback
    // exists and says yes, even in database mode; other records are written only outside it.
    if (PeekInt32(Field(i, fLogCode)) == -1)
        return StoreSettings().PersistFullLocalMachineLogs && StoreSettings().PersistFullLocalMachineLogs();
    return !m_fromDB;
}

bool TLog::AppendToFile(int StartIndex)
{
    return m_memoryOnly || Append(StartIndex);
}

bool TLog::SaveToFile()
{
    if (m_memoryOnly)
        return true;
    if (m_fromDB && QFileInfo::exists(FileName())) {
        // In database mode the file only ever grows: the unit records it
        // held before are kept, new records of the program are added.
        return Append(m_savedCount);
    }
    if (!Rewrite(true))
        return false;
    m_savedCount = Count();
    return true;
}

// Works on the raw records in the file, not on the list in memory. The predicate returns true for
// records to keep: a date equal to Cutoff stays, a NaN date goes, and code -1 needs the setting as
// well.
bool TLog::PurgeFile(double Cutoff)
{
    if (m_memoryOnly)
        return true;
    const bool persistFull = StoreSettings().PersistFullLocalMachineLogs && StoreSettings().PersistFullLocalMachineLogs();
    return Purge([&](const char* bytes) {
        const double date = PeekDouble(bytes + LogDateTimeOffset);
        const bool pcSide = PeekInt32(bytes + LogCodeOffset) == -1;
        return date >= Cutoff && (!pcSide || persistFull);
    });
}

// Days outside 0 to 14999 are ignored. The file is purged first and the list is then rebuilt from
// it, so a failed purge leaves memory unchanged.
void TLog::PurgeOlderThan(int Days)
{
    if (Days < 0 || Days > 14999)
        return;
    const double cutoff = DayNumberNow() - Days;
    if (!PurgeFile(cutoff))
        return;
    // Records past m_savedCount are not in the file yet, so reloading would lose them; they are
    // copied before Clear and added again afterwards.
    QList<TLog_Record> unsaved;
    for (int i = qMax(0, m_savedCount); i < Count(); ++i)
        if (PeekDouble(Field(i, fDateTime)) >= cutoff)
            unsaved.append(Record(i));
    Clear();
    LoadFromFile();
    for (const TLog_Record& r : unsaved)
        AddRecord(r);
}

void TLog::DeleteDateRange(double FromDate, double ToDate)
{
    for (int i = 0; i < Count(); ++i) {
        const double date = PeekDouble(Field(i, fDateTime));
        // ToDate names a whole day, hence the + 1: 100 to 102 marks dates from 100.0 through
        // 103.0, both included.
        if (FromDate <= date && date <= ToDate + 1)
            m_records.SetDeleted(i, true);
    }
    SaveToFile();
}

// ---- Filtered read ----------------------------------------------------------------

void TLog::SetFilter(const QByteArray& IPAddress, quint8 LogCategory, double StartDate, double EndDate)
{
    m_filterIPAddress = IPAddress;
    m_filterLogCategory = LogCategory;
    m_filterStartDate = StartDate;
    m_filterEndDate = EndDate;
}

// Call this before NextFiltered. It fixes the flags and engineer mode for the whole pass and
// starts at the last record, since reading runs backwards; an empty log starts at -1.
void TLog::BeginFilteredRead(quint8 Flags)
{
    m_filterFlags = Flags;
    m_showEngineerRecords = StoreSettings().EngineerMode && StoreSettings().EngineerMode();
    m_cursor = Count() - 1;
}

bool TLog::NextFiltered(TLog_Record& Record)
{
    const int i = NextFilteredIndex();
    if (i < 0)
        return false;
    Record = this->Record(i);
    return true;
}

int TLog::NextFilteredIndex()
{
    // Records may have gone while the caller ran pending events.
    m_cursor = qMin(m_cursor, Count() - 1);
    const double startDay = DayNumberDayOf(m_filterStartDate);
    const double endDay = DayNumberDayOf(m_filterEndDate);
    while (m_cursor >= 0) {
        // The cursor moves before the tests, so each continue goes on to the preceding record and
        // a later call resumes after the one returned.
        const int i = m_cursor--;
        const quint8 alarmType = quint8(*Field(i, fAlarmType));
        // In the alarm table these two are the MCU UDP transmit error and the reset that follows
        // it; they show only in engineer mode.
        if (!m_showEngineerRecords && (alarmType == 153 || alarmType == 154))
            continue;
        if ((m_filterFlags & lfByIPAddress) && !IPAddressIs(i, m_filterIPAddress))
            continue;
        if ((m_filterFlags & lfByLogCategory) && quint8(*Field(i, fLogCategory)) != m_filterLogCategory)
            continue;
        if (m_filterFlags & lfByDate) {
            const double date = PeekDouble(Field(i, fDateTime));
            // Written as a negation so that NaN is dropped too, not only negative dates.
            if (!(date >= 0))
                continue;
            const double day = DayNumberDayOf(date);
            if (day < startDay || day > endDay)
                continue;
        }
        if (m_records.Deleted(i))
            continue;
        return i;
    }
    return -1;
}

double TLog::DateTimeAt(int i) const
{
    return PeekDouble(Field(m_records.Checked(i), fDateTime));
}

quint8 TLog::LogCategoryAt(int i) const
{
    return quint8(*Field(m_records.Checked(i), fLogCategory));
}

qint32 TLog::CardIDAt(int i) const
{
    return PeekInt32(Field(m_records.Checked(i), fCardID));
}

// Compares the bytes in place without building a QByteArray. The lengths must match as well, so an
// address does not match a longer one that starts with it.
bool TLog::IPAddressIs(int i, const QByteArray& address) const
{
    const char* ip = Field(m_records.Checked(i), fIPAddress);
    const int n = qMin(int(quint8(*ip)), 64);
    return n == address.size() && std::memcmp(ip + 1, address.constData(), size_t(n)) == 0;
}

// ---- Device lists -----------------------------------------------------------------

int TLog::CheckedDevice(int n) const
{
    if (n < 0 || n >= m_devices.size())
        throw std::out_of_range("device entry out of range");
    return n;
}

int TLog::BuildDeviceList()
{
    m_devices.clear();
    // The addresses are looked at in place: a full log has few devices and
    // hundreds of thousands of records.
    std::unordered_set<std::string_view> seen;
    // Going from the end, the first record met for an address is its latest in the list, so that
    // record's unit name is used.
    for (int i = Count() - 1; i >= 0; --i) {
        const char* field = Field(i, fIPAddress);
        // The view points into record storage, so m_records must not change while seen is in use.
        const std::string_view ip(field + 1, size_t(qMin(int(quint8(*field)), 64)));
        if (!seen.insert(ip).second)
            continue;
        TDevice_Entry e;
        e.IPAddress = PeekShort(field, 64);
        e.Name = PeekShort(Field(i, fUnitName), 255);
        e.UnitID = -1;
        e.UnitType = 0;
        m_devices.append(e);
    }
    return int(m_devices.size());
}

int TLog::BuildDBDeviceList(const TUnitByAddress& UnitFactory)
{
    m_devices.clear();
    TDevice_Entry local;
    local.IPAddress = "127.0.0.1";
    local.Name = "Local Machine";
    local.UnitID = -1;
    // The local machine comes first and remains the sole entry when either callback is unset or
    // the query fails.
    m_devices.append(local);
    if (!UnitFactory || !DatabaseQuery())
        return int(m_devices.size());
    QList<QList<QByteArray>> rows;
    if (!DatabaseQuery()("SELECT UNIT_ID, IP_ADDRESS FROM UNITS_LOGGING ORDER BY IP_ADDRESS", {}, rows))
        return int(m_devices.size());
    for (const QList<QByteArray>& row : rows) {
        TDevice_Entry e;
        e.IPAddress = Column(row, 1);
        if (!UnitFactory(e.IPAddress, e.Name, e.UnitType))
            continue;
        e.UnitID = FieldTextAsInteger(Column(row, 0));
        m_devices.append(e);
    }
    return int(m_devices.size());
}

// ---- Program-wide instances ---------------------------------------------------------

TLog* EventLog()
{
    return g_eventLog;
}

void SetEventLog(TLog* log)
{
    g_eventLog = log;
}

TLog* InBandLog()
{
    return g_inBandLog;
}

void SetInBandLog(TLog* log)
{
    g_inBandLog = log;
}

// ---- Legacy file ------------------------------------------------------------------

bool TLog::ImportLegacyFile(const QString& xmlPath)
{
    // Each item becomes one record through AddRecord. Param3 and Param4 are not read, so they keep
    // the defaults of TLog_Record.
    return ImportItems(xmlPath, "Log_XML_Object", "Log_Entries", "Log_", [this](const TXMLFields& item) {
        TLog_Record r;
        r.AlarmType = quint8(item.Integer("AlarmType"));
        r.IPAddress = item.Text("IPAddress");
        r.UnitName = item.Text("UnitName");
        // One field of the item carries both the source and the details.
        const QByteArray details = item.Has("Details") ? item.Text("Details") : item.Text("Source");
        r.Source = details;
        r.DateTime = item.DateTime("DateTime");
        r.LogCategory = quint8(item.Integer("LogCategory"));
        r.CardID = item.Integer("CardID");
        r.LogCode = item.Integer("LogCode");
        const QByteArray cleared = item.Text("Cleared");
        // "T" must be a capital, while "True" may be in any case; anything else means not cleared.
        r.Cleared = cleared == "T" || cleared.compare("True", Qt::CaseInsensitive) == 0;
        r.Severity = quint8(item.Integer("Severity"));
        r.Description = item.Text("Description");
        r.Details = details;
        r.Param1 = item.Text("Param1");
        r.Param2 = item.Text("Param2");
        AddRecord(r);
    });
}
