#pragma once
// The main window's rules that need no window: access levels of the
// actions, the status bar texts, the caption and the log size limit. The
// window and the tests share them.
#include "settings/KCS_Global.h"
#include "ui/unit_window/Unit_Window_Host.h" // the caption after sign-in (MainCaption)

#include <QDateTime>
#include <QList>
#include <QMargins>
#include <QRect>
#include <QSize>
#include <QString>

// The main window's actions and tool buttons.
enum class TMainAction {
    AddUnit, DeleteUnit, NetWizard, Logs, Alarms, CurrentAlarms, Users, Settings, AlarmConfig,
    SyncClocks, Tree, About, Help, Copy, Paste, SipDialer, FirmwareUpdate,
    CnxWizard, UpLevel, DesModFromDB, DesModToDB, DesModAddChild, DesModAddParallel,
    ActiveConnections, SipCalls, AutoBackup, NetworkUsage, TSA
};

// Who may run an action.
enum class TActionAccess { Everyone, NotReadOnly, NotReadOnlyOrMonitor, Administrators, Nobody };
// What else an action needs of the window's state.
enum class TActionCondition { None, WizardsVisible, HierarchyLevels, DesignMode };

// One action's enable rule (the action's update handler; the handlers check
// the access again when they run).
struct TActionRule {
    TMainAction Action;
    TActionAccess Access;
    TActionCondition Condition;
};
// Every action of the window, each once.
extern const TActionRule MainActionRules[];
extern const int MainActionRuleCount;

// The window's state the conditions read.
struct TActionState {
    bool WizardsVisible = false;
    bool HierarchyLevels = false;
    bool DesignMode = false;
};

// Whether a user of the level may run the action.
bool ActionAllowedForLevel(TMainAction action, TUser_Type level, bool monitorMode);
// Whether the action is enabled: allowed for the level and its condition met.
bool ActionEnabled(TMainAction action, TUser_Type level, bool monitorMode, const TActionState& state);

// ---- Limits and pre-checks of the actions -------------------------------------------

// The ways a unit is added.
enum class TUnitAddPath { AddUnit, NetWizard };
struct TUnitAddState {
    bool NodeViewOpen = false;
    int CurrentLevel = 1;
    int UnitCount = 0;
};
// The warning that stops adding a unit, empty when it may go on (the unit
// count limit of the NMS is TUnit_Factory::MaxUnits).
QString UnitAddRefusal(TUnitAddPath path, const TUnitAddState& state);
QString UnitLimitText();
QString BranchLimitText();

// The error that stops the SIP dialler for a unit, empty when it may open.
class TAbstractQelUnit;
QString SipDialerRefusal(TAbstractQelUnit* unit);

// The error that stops the time-slot editor for the selected unit, empty
// when it may open (it opens on the Kova's transport slot TSATransportSlot).
QString TSARefusal(TAbstractQelUnit* unit);
constexpr int TSATransportSlot = 8;

// "Normal", "Admin", "Read only" or "Unknown".
QString UserLevelText(TUser_Type level);
// Panel 0: "User: " + name + " (" + level text + ")".
QString UserPanelText(const QString& name, TUser_Type level);

// The unit counts of one status bar recount.
struct TUnitCounts {
    int Units = 0;
    int Disconnected = 0;
    int Minor = 0;
    int Major = 0;
    int Critical = 0;
    // Counts one unit by its alarm state (bit 7 masked off).
    void Count(quint8 alarmState);
};
QString UnitsPanelText(const TUnitCounts& counts);
QString AlarmedUnitsPanelText(const TUnitCounts& counts);
// Panel 3: "Level: " + the name of the current level.
QString LevelPanelText(const QString& levelName);

// The log size guard: the smaller of 250 MB and a fifth of the memory.
constexpr qint64 LogSizeCeiling = 262144000;
qint64 LogSizeLimit(qint64 totalPhysicalMemory);
// log.dat + Alarm.dat in the data folder (a missing file counts 0).
qint64 LogFilesSize();
QString LogSizeWarningText(qint64 limit);
QString LogSizeStillTooLargeText(qint64 limit);
extern const char* const SkipPurgeQuestion;
// "YY_MM_DD__HH_MM_SS" of the backup copies.
QString PurgeBackupStamp(const QDateTime& now);
// Copies log.dat and Alarm.dat to "log_old_<stamp>.dat" and
// "Alarm_old_<stamp>.dat"; never overwrites an existing file. False when a
// copy failed (the reason goes to the console).
bool BackupLogFiles(const QDateTime& now);

// The window's place on the screen: Frame its outer place (title bar and
// edges included), as the profile keeps it; Client the area inside the
// frame, the window's own geometry.
struct TMainWindowPlace {
    QRect Frame;
    QRect Client;
};
// The frame's place as the profile keeps it: any figures, as read.
struct TStoredPlace {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
};
// Stored figures are taken within this reach of 0 (sizes up to it): far
// beyond any screen, and no sum of two of them overflows.
constexpr int MainWindowPlaceReach = 1 << 24;
// Where the window goes for the stored frame: at least the size the window
// takes (its Minimum client size within the frame's edges), on the screen
// it overlaps most (the first, the primary, when it overlaps none, as a
// removed monitor's place does), no larger than that screen's available
// area unless the window's minimum is, and moved just far enough to lie
// within it (a frame larger than the area lies at its top left, the title
// bar on the screen). Areas are the screens' available areas; Margins the
// frame's edges around the client area (none before the window manager has
// framed the window).
TMainWindowPlace MainWindowPlace(
    const QList<QRect>& areas, const TStoredPlace& stored, const QMargins& margins, const QSize& minimum);

// The warning of a profile whose levels go beyond ViewLevels.ini.
QString ProfileLevelsWarning(int maxLevel, int numberOfLevels);

// The setup-values of the main window read from ConfigOptions.ini: a trimmed
// integer, 0 when missing or not a number.
int ReadConfigInteger(const QString& section, const QString& key);
