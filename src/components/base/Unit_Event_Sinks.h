#pragma once
// The places where unit objects report to the rest of the program: the
// Current Alarms list, the event log, the main window and the network usage
// window. Each hook is optional; an unset hook does nothing, so the unit
// classes work (and are tested) with none of those windows or stores.
#include <QByteArray>
#include <functional>
#include <memory>

class TAbstractQelUnit;
class IUnitSignInPrompt;
class IUnitUploadProgress;

// One event-log record as the unit fills it (the event log store turns it
// into its file record).
struct TUnitEventRecord {
    int AlarmType = 0;
    QByteArray IPAddress;
    QByteArray UnitName;
    QByteArray Source;
    double DateTime = 0; // days since 1899-12-30
    int LogCategory = 0;
    int CardID = 0;
    int LogCode = 0;
    bool Cleared = false;
    int Severity = 0;
    QByteArray Description;
    QByteArray Details; // at most 255 characters
    QByteArray Param1;
    QByteArray Param2;
    QByteArray Param3;
};

struct TUnitAlarmReport;

struct TUnitEventSinks {
    // Raises or clears one alarm of a unit's slot in the Current Alarms list;
    // only called while CurrentAlarmsOpen answers true.
    std::function<void(TAbstractQelUnit* unit, int slot, const QByteArray& slotName, int alarmCode,
        const QByteArray& text, bool raised)>
        SetUnitAlarm;
    // The reports of one status reply at once, in their order (the same as
    // SetUnitAlarm for each); unset, the reports go one by one.
    std::function<void(TAbstractQelUnit* unit, const TUnitAlarmReport* reports, int count)> SetUnitAlarms;
    std::function<bool()> CurrentAlarmsOpen;
    // Removes every Current Alarms entry of a unit (called when it is deleted).
    std::function<void(TAbstractQelUnit* unit)> RemoveUnitAlarms;
    // Appends a record to the event log.
    std::function<void(const TUnitEventRecord& record)> AddLogRecord;
    // A unit's status changed: the main window brings what it shows of the unit up to date.
    std::function<void(TAbstractQelUnit* unit)> UnitStatusChanged;
    // Network usage window (set only while it is open).
    std::function<void(qint64 bytes)> AddBytesSent;
    std::function<void(qint64 bytes)> AddBytesReceived;
    // One system beep.
    std::function<void()> Beep;
    // A message box with an OK button.
    std::function<void(const QByteArray& text)> ShowMessage;
    // Tick of the last keyboard or mouse input on the PC (idle close-down).
    std::function<quint64()> LastInputTick;
    // Password cache and sign-in (unit sign-in): start a silent sign-in of
    // the unit with a cached password; answers whether one was found.
    std::function<bool(TAbstractQelUnit* unit)> StartCachedSignIn;
    // Creates and shows the password prompt of a unit, its edit holding
    // Password and "Remember this password" set to Remember.
    std::function<IUnitSignInPrompt*(TAbstractQelUnit* unit, const QByteArray& password, bool remember)>
        CreateSignInPrompt;
    // The progress window of a unit's long upload (base/Unit_Upload_Progress.h);
    // unset, or answering null, the upload runs without one.
    std::function<std::unique_ptr<IUnitUploadProgress>()> CreateUploadProgress;
    // The hourglass over the program while the answer is held
    // (base/Unit_Hourglass.h); unset, or answering null, none shows.
    std::function<std::shared_ptr<void>()> CreateHourglass;
};

TUnitEventSinks& UnitEventSinks();

// Days since 1899-12-30 of the current local date and time.
double NowAsDateTime();
