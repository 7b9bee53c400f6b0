#pragma once
// The vocabulary of the Kova unit's log and alarm codes (0 to 177) and the
// small record types shared by the event log, the alarm history and their
// windows.
#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include <array>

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
    qint32 Reserved = 0; // always 0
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
