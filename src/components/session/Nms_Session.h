#pragma once
// TNms_Session owns the running system: the stores (event log, in-band log,
// alarm history), the render model, the computer, unit and branch factories
// and the profile, and wires the units' events to the logs and the Current
// Alarms list. It holds no widgets: the main window shows its objects, and
// tests and benchmarks start a session of their own.
//
// The objects are made by the start-up steps below, in the order the program
// runs them, and Close frees them in the reverse order of the members (one
// place; the destructor calls it too). Views that show the render model go
// before Close.
#include "settings/KCS_Global.h"

#include <QByteArray>
#include <functional>
#include <memory>

class TAbstractQelUnit;
class IUnitSignInPrompt;
class IUnitUploadProgress;
class TAlarm;
class TAlarmCollection;
class TBackup_Groups;
class TBranch_Factory;
class TComputer;
class TComputer_Factory;
class THierarchy_Nodes;
class TUnit_Factory;
class TLog;
class TXML_Configuration;
struct TProfileLoadResult;

class TNms_Session {
public:
    TNms_Session();
    ~TNms_Session();
    TNms_Session(const TNms_Session&) = delete;
    TNms_Session& operator=(const TNms_Session&) = delete;

    // ---- What the operator side answers (each optional) --------------------
    // A message box with an OK button (a unit's message).
    std::function<void(const QByteArray&)> OnShowMessage;
    // The profile's error and information boxes.
    std::function<void(const QByteArray&)> OnProfileError;
    std::function<void(const QByteArray&)> OnProfileInformation;
    // A unit's status changed (the main window's status bar).
    std::function<void(TAbstractQelUnit*)> OnUnitStatusChanged;
    // The hierarchy window's repaint, asked for by the unit factory.
    std::function<void()> OnRepaintWindow;
    // Creates and shows a unit's password prompt (unit sign-in).
    std::function<IUnitSignInPrompt*(TAbstractQelUnit*, const QByteArray& password, bool remember)>
        OnCreateSignInPrompt;
    // Creates the progress window of a unit's long upload (none: the upload
    // runs without one).
    std::function<std::unique_ptr<IUnitUploadProgress>()> OnCreateUploadProgress;
    // The hourglass over the program while the answer is held (none: no
    // hourglass).
    std::function<std::shared_ptr<void>()> OnCreateHourglass;

    // ---- Start-up steps, in the order the program runs them --------------------
    // The event log (read from its file), the in-band log and the alarm
    // history (read from its file); the program-wide store pointers and the
    // units' log, beep, message and status reports.
    void LoadStores();
    // The render model (levels read), the computer factory, the unit factory,
    // the branch factory and the profile object, each given what it needs of
    // the others. UserLevel is the signed-in user's access level.
    // The profile object comes from the caller: the program gives one that
    // asks its questions in dialogs, tools one with a fixed answer.
    void CreateHierarchy(TUser_Type userLevel, std::unique_ptr<TXML_Configuration> profile);
    // Creates the local computer node 50 pixels from the top, centred on a
    // view ViewWidth wide, and makes it the model's root; false (with the
    // message to show) when a second copy of the program holds the ports.
    bool CreateLocalComputer(int viewWidth, QByteArray& message);
    // Reads the profile into the factories (the model is marked loading
    // meanwhile); what goes wrong is written to the console and the rest is
    // kept. From then on SaveProfile writes the file.
    void LoadProfile();
    // The units' reports of alarms reach Alarms (the Current Alarms list);
    // Open answers whether its window exists, Changed runs after each report
    // or removal.
    void ConnectCurrentAlarms(TAlarmCollection& alarms, std::function<bool()> open, std::function<void()> changed);
    // Undoes it: the list is about to be freed (its window goes before the
    // units do).
    void DisconnectCurrentAlarms();
    // Activates every unit at once.
    void ActivateAllUnits();
    // Activates the first unit not yet active; false when all are.
    bool ActivateNextUnit();

    // ---- While running ---------------------------------------------------------------
    // Writes config.xml with the main window's frame, once the profile was
    // read (a run that ended before must not replace it with an empty one).
    void SaveProfile(int left, int top, int width, int height);
    // Appends the new alarm history and event log records (the whole event
    // log when it was edited).
    void SaveStores();
    bool ProfileLoaded() const { return m_profileLoaded; }

    // ---- End ---------------------------------------------------------------------------
    // Ends the units' waits and polls, removes units and branches, undoes the
    // wiring and frees every object in the reverse order of their making.
    // Safe to call more than once.
    void Close();
    bool Closed() const { return m_closed; }

    // ---- The objects -------------------------------------------------------------------
    TLog* EventLog() const { return m_eventLog.get(); }
    TLog* InBandLog() const { return m_inBandLog.get(); }
    TAlarm* AlarmHistory() const { return m_alarmHistory.get(); }
    THierarchy_Nodes* Model() const { return m_model.get(); }
    TComputer_Factory* ComputerFactory() const { return m_computerFactory.get(); }
    TUnit_Factory* UnitFactory() const { return m_unitFactory.get(); }
    // The automatic backup groups, on the unit factory (made with it).
    TBackup_Groups* BackupGroups() const { return m_backupGroups.get(); }
    TBranch_Factory* BranchFactory() const { return m_branchFactory.get(); }
    TXML_Configuration* Profile() const { return m_profile.get(); }
    QList<TAbstractQelUnit*> Units() const;

private:
    void ConnectSinks();
    void DisconnectSinks();

    // Made in this order, freed in the reverse one.
    std::unique_ptr<TLog> m_eventLog;
    std::unique_ptr<TLog> m_inBandLog;
    std::unique_ptr<TAlarm> m_alarmHistory;
    std::unique_ptr<THierarchy_Nodes> m_model;
    std::unique_ptr<TComputer_Factory> m_computerFactory;
    std::unique_ptr<TUnit_Factory> m_unitFactory;
    std::unique_ptr<TBackup_Groups> m_backupGroups;
    std::unique_ptr<TBranch_Factory> m_branchFactory;
    std::unique_ptr<TXML_Configuration> m_profile;
    bool m_profileLoaded = false;
    bool m_closed = false;
};
