#pragma once
// The alarm history (Alarm.dat): every alarm that a unit reported in its own
// log, with when, where, how severe and whether it was a clearing.
#include "Log_Object_Global.h"
#include "Record_File.h"

#include <QByteArray>
#include <QList>
#include <QString>

// One alarm. Stored as 119 bytes, little-endian; Deleted lives in memory only.
struct TAlarm_Record {
    double Date = 0;                        // Delphi day number
    TAlarm_Category Category = cNone;       // severity as the unit logged it
    TShortString<100> Source_Description;   // the unit that raised the alarm
    qint32 SlotID = 0;                      // card slot, 9 = connection and system slot
    quint32 LogCode = 0;                    // Cassedo/Tallisar codes carry 0x4000 added
    bool AlarmCleared = false;
    bool Deleted = false;                   // memory only
};

constexpr int AlarmRecordSize = 119;
constexpr int AlarmDateOffset = 0;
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

class TAlarm {
public:
    TAlarm();
    ~TAlarm();
    TAlarm(const TAlarm&) = delete;
    TAlarm& operator=(const TAlarm&) = delete;

    // Records. A record is handed out as a copy; SetRecord writes one back.
    int Count() const { return m_records.Count(); }
    TAlarm_Record Record(int i) const;
    void SetRecord(int i, const TAlarm_Record& record);
    bool IsDeleted(int i) const { return m_records.Deleted(m_records.Checked(i)); }
    void SetDeleted(int i, bool on) { m_records.SetDeleted(m_records.Checked(i), on); }
    void Add(const TAlarm_Record& record);
    int SavedCount() const { return m_savedCount; }
    void SetSavedCount(int n) { m_savedCount = n; }
    bool FromDB() const { return m_fromDB; }
    void SetFromDB(bool on) { m_fromDB = on; }
    // The last load could not read every record of the file; rewrites are
    // refused until a load succeeds, so the unread records are never lost.
    bool LoadIncomplete() const { return m_loadIncomplete; }

    // Alarm.dat in the data folder.
    QString FileName() const;
    void LoadFromFile();
    bool AppendToFile(int StartIndex);
    bool SaveToFile();
    bool PurgeFile(double Cutoff);
    void DeleteDateRange(bool Force, double FromDate, double ToDate);
    void DeleteOlderThan(int Days, bool Force);

private:
    bool PassesWriteRule(int i) const;
    bool WriteRecords(int from, const std::function<bool(const char* bytes, int size)>& sink) const;
    bool ImportLegacyFile(const QString& xmlPath);
    void DeleteCandidates(bool Force, const std::function<bool(double date)>& inRange);

    TPackedRecords m_records;
    int m_savedCount = 0;
    bool m_fromDB = false;
    bool m_loadIncomplete = false;
};

// The program's alarm history; the main window creates it and sets it here.
// Null when unset.
TAlarm* AlarmHistory();
void SetAlarmHistory(TAlarm* alarms);
