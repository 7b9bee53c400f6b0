#pragma once
// The alarm history (Alarm.dat): every alarm that a unit reported in its own
// log, with when, where, how severe and whether it was a clearing.
#include "stores/Log_Object_Global.h"
#include "stores/Record_File.h"
#include "stores/Record_Store.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

// One alarm. Stored as 119 bytes, little-endian; Deleted lives in memory only.
struct TAlarm_Record {
    double Date = 0;                        // day number since 1899-12-30
    TAlarm_Category Category = cNone;       // severity as the unit logged it
    TShortString<100> Source_Description;   // the unit that raised the alarm
    qint32 SlotID = 0;                      // card slot, 9 = connection and system slot
    quint32 LogCode = 0;                    // Cassedo/Tallisar codes carry 0x4000 added
    bool AlarmCleared = false;
    bool Deleted = false;                   // memory only
};

constexpr int AlarmRecordSize = 119;
// The stored record, field by field.
inline constexpr TField AlarmRecordFields[] = {
    FieldRow::Real("Date", 0),
    FieldRow::Num("Category", 8, 1),
    FieldRow::ShortText("Source_Description", 9, 100),
    FieldRow::Num("SlotID", 110, 4, TFieldOrder::LittleEndian),
    FieldRow::Num("LogCode", 114, 4, TFieldOrder::LittleEndian),
    FieldRow::Num("AlarmCleared", 118, 1),
};
static_assert(FieldsAreContiguous(AlarmRecordFields, AlarmRecordSize));
constexpr int AlarmDateOffset = FieldOffset(AlarmRecordFields, "Date");
// The LogCode of a record of the program itself; alarm records never carry it.
constexpr quint32 ProgramAlarmLogCode = 0xFFFFFFFFu;
// The LogCode stored for a negative code reported by a unit.
constexpr quint32 NegativeAlarmLogCode = 0x1000000u;

void EncodeAlarmRecord(const TAlarm_Record& record, char* out);   // writes AlarmRecordSize bytes
void DecodeAlarmRecord(const char* in, TAlarm_Record& record);    // reads AlarmRecordSize bytes; Deleted cleared

// A row of the alarm viewer's query on UNIT_LOGS, as column texts: 0 LOG_CODE,
// 1 DATE_TIME, 2 CARD_ID, 3 SEVERITY, 4-6 PARAM_1 to PARAM_3, 7 LOG_TYPE,
// 8 UNIT_ID. True when the code is an alarm of the unit's family; then
// everything but Source_Description is filled.
bool ReadAlarmFromDBRow(const QList<QByteArray>& Row, TAlarm_Record& Record, int UnitType);

// The fields of a stored alarm read in place; Source points into the store
// and is good until the store changes.
struct TAlarm_Fields {
    double Date = 0;
    TAlarm_Category Category = cNone;
    QByteArrayView Source;
    qint32 SlotID = 0;
    quint32 LogCode = 0;
    bool AlarmCleared = false;
};

struct TAlarmColumns;

class TAlarm : public TTypedRecordStore<TAlarm_Record, AlarmRecordSize, EncodeAlarmRecord, DecodeAlarmRecord> {
public:
    TAlarm();
    ~TAlarm() override;

    // Record i's fields without decoding a whole copy (i must be in range).
    TAlarm_Fields Fields(int i) const;

    // Alarm.dat in the data folder.
    void LoadFromFile() { Load(); }
    bool AppendToFile(int StartIndex) { return Append(StartIndex); }
    bool SaveToFile() override;
    bool PurgeFile(double Cutoff);
    void DeleteDateRange(bool Force, double FromDate, double ToDate);
    void DeleteOlderThan(int Days, bool Force);

    // The history read column by column for the alarm viewers. It lives
    // with the store, so a viewer opened again finds it read; the viewers
    // bring it up to date (null until one first opens).
    std::shared_ptr<TAlarmColumns>& ViewColumns() const { return m_viewColumns; }

protected:
    bool PassesWriteRule(int i) const override;
    bool ImportLegacyFile(const QString& xmlPath) override;

private:
    mutable std::shared_ptr<TAlarmColumns> m_viewColumns;
    void DeleteCandidates(bool Force, const std::function<bool(double date)>& inRange);
};

// The program's alarm history; the main window creates it and sets it here.
// Null when unset.
TAlarm* AlarmHistory();
void SetAlarmHistory(TAlarm* alarms);
