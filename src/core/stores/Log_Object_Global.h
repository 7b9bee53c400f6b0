#pragma once
// The vocabulary of the Kova unit's log and alarm codes (0 to 177), the
// small record types shared by the event log, the alarm history and their
// windows, and the event log itself (log.dat) with the in-band log.
#include "stores/Record_File.h"
#include "stores/Record_Store.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>
#include <QtGlobal>

#include <array>
#include <functional>

// The operator's category of an alarm type; the severity of an alarm record.
enum TAlarm_Category : quint8 { cNone = 0, cMinor = 1, cMajor = 2, cCritical = 3 };

// Identifiers of TAlarm_Category as the profile writes them.
const QList<QByteArray>& AlarmCategoryIdentifiers();

// An alarm type as the unit classes hand it out.
struct TAlarmType {
    QByteArray Name;
    qint32 Code = 0;
};

// One entry of the event log's alarm-type list.
struct TAlarmEntry {
    QByteArray Name;
    qint32 Code = 0;
    TAlarm_Category Category = cNone;
    bool IsAlarm = false;
};

// One device of the log viewer's device list. UnitType holds a TQelUnitType.
struct TDevice_Entry {
    QByteArray IPAddress;
    QByteArray Name;
    quint32 InBandSerial = 0; // an in-band child of the log viewer's tree; 0 otherwise
    qint32 UnitID = -1;  // -1 for the program's own machine and devices from the file
    quint8 UnitType = 0;
};

// Log categories (the event log's LogCategory byte).
enum : quint8 {
    lcAlarm = 0,
    lcConnection = 1,
    lcSecurity = 2,
    lcStop = 3,
    lcAlert = 4,
    lcInformation = 5,
    lcNotInUse = 6,
};

constexpr int kAlarmTypeCount = 178;

// Indexed by code. std::array::at refuses codes outside 0..177 with
// std::out_of_range; the functions below do the same.
extern const std::array<const char*, kAlarmTypeCount> AlarmTypeNames;
extern const std::array<const char*, kAlarmTypeCount> AlarmTypeDescriptions;
extern const std::array<quint8, kAlarmTypeCount> AlarmTypeLogCategories;

inline bool IsAlarmTypeCode(qint64 code) { return code >= 0 && code < kAlarmTypeCount; }
QByteArray AlarmTypeName(qint64 code);
QByteArray AlarmTypeDescription(qint64 code);
quint8 AlarmTypeLogCategory(qint64 code);

// The event log's alarm-type list: every code 0 to 54 whose log category is
// 0 (alarm), in ascending order, category cNone; all are alarms except code 4
// ("Alarm Cleared").
QList<TAlarmEntry> BuildAlarmTypeList();

// ---- The event log record -----------------------------------------------------

// One event. Stored as 1178 bytes, little-endian, strings as a length byte and
// a fixed number of characters; Deleted lives in memory only.
struct TLog_Record {
    quint8 AlarmType = 0;             // code in the log-code vocabulary
    TShortString<64> IPAddress;       // "127.0.0.1" for the program itself
    TShortString<255> UnitName;       // "Local Machine" for the program itself
    TShortString<255> Source;
    double DateTime = 0;              // day number since 1899-12-30
    quint8 LogCategory = 0;           // 0 alarm, 1 connection, 2 security, 3 stop, 4 alert, 5 information, 6 not in use
    qint32 CardID = 0;                // card slot, 9 = connection and system slot
    qint32 LogCode = 0;               // -1 for the program's own events
    bool Cleared = false;
    quint8 Severity = 0;              // 0 none, 1 minor, 2 major, 3 critical
    TShortString<120> Description;
    TShortString<255> Details;
    TShortString<50> Param1;
    TShortString<50> Param2;
    TShortString<50> Param3;
    TShortString<50> Param4;          // always empty
    bool Deleted = false;             // memory only

    // A record of the program itself rather than of a unit.
    bool IsPCSide() const { return LogCode == -1; }
};

constexpr int LogRecordSize = 1178;
// The stored record, field by field.
inline constexpr TField LogRecordFields[] = {
    FieldRow::Num("AlarmType", 0, 1),
    FieldRow::ShortText("IPAddress", 1, 64),
    FieldRow::ShortText("UnitName", 66, 255),
    FieldRow::ShortText("Source", 322, 255),
    FieldRow::Real("DateTime", 578),
    FieldRow::Num("LogCategory", 586, 1),
    FieldRow::Num("CardID", 587, 4, TFieldOrder::LittleEndian),
    FieldRow::Num("LogCode", 591, 4, TFieldOrder::LittleEndian),
    FieldRow::Num("Cleared", 595, 1),
    FieldRow::Num("Severity", 596, 1),
    FieldRow::ShortText("Description", 597, 120),
    FieldRow::ShortText("Details", 718, 255),
    FieldRow::ShortText("Param1", 974, 50),
    FieldRow::ShortText("Param2", 1025, 50),
    FieldRow::ShortText("Param3", 1076, 50),
    FieldRow::ShortText("Param4", 1127, 50),
};
static_assert(FieldsAreContiguous(LogRecordFields, LogRecordSize));
constexpr int LogDateTimeOffset = FieldOffset(LogRecordFields, "DateTime");
constexpr int LogCodeOffset = FieldOffset(LogRecordFields, "LogCode");

void EncodeLogRecord(const TLog_Record& record, char* out);     // writes LogRecordSize bytes
void DecodeLogRecord(const char* in, TLog_Record& record);      // reads LogRecordSize bytes; Deleted cleared

// A record of the program's own machine: IPAddress "127.0.0.1", UnitName
// "Local Machine", DateTime now and CardID 9; the rest as given.
TLog_Record LocalMachineRecord(quint8 alarmType, const QByteArray& source, quint8 logCategory, qint32 logCode,
                               const QByteArray& description, const QByteArray& details);

// ---- What the unit classes and the database module supply -----------------------

// A unit family's answer about one of its log codes: name, description and
// log category ("severity"; 0 means the code is an alarm).
struct TLogCodeInfo {
    QByteArray Name;
    QByteArray Description;
    quint8 Severity = 6;
};
// The unit classes answer here by unit type (TQelUnitType ordinal) and code;
// a lookup returns false when the family has no answer. Without an answer a
// Kova unit's code 0 to 177 is answered from the vocabulary above, and every
// other code by the base class (empty texts, severity 6: never an alarm).
using TLogCodeLookup = std::function<bool(int unitType, qint32 code, TLogCodeInfo& info)>;
void SetLogCodeLookup(TLogCodeLookup lookup);
TLogCodeInfo LogCodeInfo(int unitType, qint32 code);

// Unit types (TQelUnitType ordinals) whose log codes are kept above bit
// 0x4000 in the alarm history and answered by their family's own lookup,
// with their mode and call parameters named (a capability in the unit
// class table).
bool HasOffsetLogCodes(int unitType);

// The database module runs a SELECT when it is connected and hands back the
// rows as column texts (SQL NULL as empty text); false when it is not
// connected or the query failed. Values go apart from the text, bound to its
// "?" markers. Until it is installed there is no database.
using TLogsDatabaseQuery
    = std::function<bool(const QByteArray& sql, const QList<QVariant>& params, QList<QList<QByteArray>>& rows)>;
void SetLogsDatabaseQuery(TLogsDatabaseQuery query);

// The unit factory's lookup of a unit by address (the factory normalises both
// addresses): false when no unit has it.
using TUnitByAddress = std::function<bool(const QByteArray& address, QByteArray& shortDescription, quint8& unitType)>;

// The database module's field readings of a column text: a decimal integer
// (-2147483648 when it is not one) and a number with "." as decimal
// separator (NaN when it is not one).
qint32 FieldTextAsInteger(const QByteArray& text);
double FieldTextAsFloat(const QByteArray& text);

// A row of the log viewer's query on UNIT_LOGS, as column texts: 0 LOG_CODE,
// 1 DATE_TIME, 2 CARD_ID, 3 SEVERITY, 4-6 PARAM_1 to PARAM_3, 7 LOG_TYPE,
// 8 UNIT_ID. Fills everything but IPAddress, UnitName and Source.
bool ReadLogFromDBRow(const QList<QByteArray>& Row, TLog_Record& Record, int UnitType);

// ---- The event log --------------------------------------------------------------

// Flags of the filtered read.
enum : quint8 { lfByIPAddress = 1, lfByLogCategory = 2, lfByDate = 4 };

class TLog : public TTypedRecordStore<TLog_Record, LogRecordSize, EncodeLogRecord, DecodeLogRecord> {
public:
    // memoryOnly: a log that never touches log.dat (the in-band log).
    explicit TLog(bool memoryOnly = false);
    ~TLog() override;

    void Clear();
    // Set by the viewer when it marks records deleted: every profile save
    // then rewrites log.dat instead of appending.
    bool Edited() const { return m_edited; }
    void SetEdited(bool on) { m_edited = on; }

    // log.dat in the data folder.
    void LoadFromFile();
    bool AppendToFile(int StartIndex);
    bool SaveToFile() override;
    bool PurgeFile(double Cutoff);
    void PurgeOlderThan(int Days);
    void DeleteDateRange(double FromDate, double ToDate);

    // Filtered read, newest record first.
    void SetFilter(const QByteArray& IPAddress, quint8 LogCategory, double StartDate, double EndDate);
    void BeginFilteredRead(quint8 Flags);
    bool NextFiltered(TLog_Record& Record);
    // The same step without decoding the record: the next match's index, or
    // -1 when the scan is done.
    int NextFilteredIndex();
    int ScannedCount() const { return Count() - m_cursor; }
    // The record last returned, and its index.
    TLog_Record CurrentEntry() const { return Record(CurrentIndex()); }
    // Fields of record i read in place, without decoding the record; throw
    // std::out_of_range unless 0 <= i < Count().
    double DateTimeAt(int i) const;
    quint8 LogCategoryAt(int i) const;
    qint32 CardIDAt(int i) const;
    bool IPAddressIs(int i, const QByteArray& address) const;
    int CurrentIndex() const { return m_records.Checked(m_cursor + 1); }
    void EndFilteredRead() {}
    static bool NewestFirst() { return true; }

    // Device lists.
    int BuildDeviceList();
    int BuildDBDeviceList(const TUnitByAddress& UnitFactory);
    int DeviceCount() const { return int(m_devices.size()); }
    void GetDevice(int n, TDevice_Entry& Entry) const { Entry = m_devices.at(CheckedDevice(n)); }
    TDevice_Entry& DeviceEntry(int n) { return m_devices[CheckedDevice(n)]; }

    // Alarm types of the log-code vocabulary, with the operator's categories.
    QList<TAlarmEntry>& AlarmTypes() { return m_alarmTypes; }

protected:
    bool PassesWriteRule(int i) const override;
    bool ImportLegacyFile(const QString& xmlPath) override;

private:
    int CheckedDevice(int n) const;

    bool m_edited = false;
    bool m_memoryOnly = false;

    quint8 m_filterFlags = 0;
    QByteArray m_filterIPAddress;
    quint8 m_filterLogCategory = 0;
    double m_filterStartDate = 0;
    double m_filterEndDate = 0;
    bool m_showEngineerRecords = false;
    int m_cursor = -1;

    QList<TDevice_Entry> m_devices;
    QList<TAlarmEntry> m_alarmTypes;
};

// The program's event log and in-band log; the main window creates them and
// sets them here, unit code adds its records through them. Null when unset.
TLog* EventLog();
void SetEventLog(TLog* log);
TLog* InBandLog();
void SetInBandLog(TLog* log);
