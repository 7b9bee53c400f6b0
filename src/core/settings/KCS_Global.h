#pragma once
// Settings, folders and program-wide values shared by the whole program.
// Each reader opens its file or key, reads one value and closes it again, so
// a changed file takes effect at the next read; the values needed all the
// time are read once at start-up into the program-wide variables below.
#include "settings/Unit_Class_Table.h"
#include "settings/Unit_Types.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

// ---- Folders -------------------------------------------------------------

// The data folder, ending in '/'; computed at the first call, kept for the run.
QString GetDataFolder();
// Forgets the cached data folder (start-up reading, tests).
void ResetDataFolderCache();
// Data folder + "Graphics/".
QString GetGraphicsFolder();
// The graphics folder, followed by the trimmed HierarchicalGraphicsPath and
// a '/' when that is not empty (branch pictures, stored hierarchies).
QString GetHierarchicalGraphicsFolder();

// ---- Generic readers and writers -----------------------------------------

// [Section] Key of ConfigOptions.ini; a missing key or file yields
// "not found [" + Section + "]," + Key + "=", a key with an empty value "".
QString ReadConfigOption(const QString& section, const QString& key);
bool WriteConfigOption(const QString& section, const QString& key, const QString& value);
// True when a ReadConfigOption result is the "not found" text.
bool IsNotFound(const QString& value);
// Full path of ConfigOptions.ini.
QString ConfigOptionsFileName();

// Values of the per-user settings key ("registry"); a missing value yields
// the default, a writer creates section and value.
bool ReadRegistryBool(const QString& section, const QString& key, bool def);
int ReadRegistryInteger(const QString& section, const QString& key, int def);
QString ReadRegistryString(const QString& section, const QString& key, const QString& def);
bool WriteRegistryBool(const QString& section, const QString& key, bool value);
bool WriteRegistryInteger(const QString& section, const QString& key, int value);
bool WriteRegistryString(const QString& section, const QString& key, const QString& value);

// Writes an integer into sizes.ini (firmware file sizes last sent over FTP).
bool WriteSizesIni(const QString& section, const QString& key, int value);

// ViewLevels.ini [ViewLevels]: "NumberOfLevels" (default 1) and the name of
// level n ("LevelName" + n, default empty). Levels are numbered from 1; level
// 0 and levels beyond NumberOfLevels have no name.
int GetNumberOfLevels();
QString GetLevelName(int n);

// ---- Specific readers of ConfigOptions.ini ---------------------------------

// [Appearance] AppName; "Network Management System" when empty or missing.
// Read at the first call only and kept for the run.
QString GetAppName();
// Forgets the cached application name (tests).
void ResetAppNameCache();
// Graphics folder + [Appearance] SplashGraphic when set and the file exists,
// else empty.
QString GetSplashGraphic();
bool IsEmulatedUnitOnly();
bool IsJournalistOnly();
// The reduced journalist view of the unit windows: set by the sign-in for
// a normal or read-only user when JournalistOnly is on, else cleared.
// Answers the flag.
bool SetJournalistOnlyView(bool flag);
bool JournalistOnlyView();
bool IsJournalistManualEnabled();
bool IsJournalistTimerEnabled();
bool IsJournalistDetailEnabled();
bool IsJournalistQueueingEnabled();
QString GetInitialDefaultIP();
QString GetJournalistPresetCostCode();
bool IsLogsFromDB();
// Milliseconds, 30000 when not a number, kept within 30..120000.
int GetFTPTimeout();
// Bytes per second, 0 (no limit) when not a number.
int GetFTPBandwidthThrottle();
bool GetPassiveFTP();
// [ConfigOptions] MaxUnitLogBytes: the most bytes one import of a unit's
// logs downloads (a unit's log is small); DefaultMaxUnitLogBytes when
// missing, not a number or below 1. Read at each import.
inline constexpr int DefaultMaxUnitLogBytes = 4 << 20;
int GetMaxUnitLogBytes();
bool GetEngineerMode();
bool GetEmbeddedBrowser();
QString GetHierarchicalGraphicsPath();
// Milliseconds, 0 = never; a negative value is reported and read as 0.
quint32 GetInactiveTimeout();
bool GetMonitorMode();
int GetUnitStartupSeparation();
int GetWanScanWindow();
bool GetPersistFullLocalMachineLogs();
// Engine ticks between polls, at least 1 (0 would stop polling).
int GetPollRate();
// Milliseconds, at least 10.
int GetTickRate();
bool GetFastPollLevels();
QString GetDatabaseHost();
QString GetDatabaseUser();
QString GetDatabaseCatalog();
bool IsUpdateSourceDB();
// [Network] DefaultBaseIP: "192.168.100.1" when empty; an invalid address
// gives an error text that starts "Read Base IP Address." instead.
QString GetDefaultBaseIP();

// ---- Program-wide variables --------------------------------------------------
// Filled once by ReadStartupSettings(); the settings window updates them
// together with the stored values.

extern bool AutoClearLogs;
extern int LogUpdateTime;
extern bool DisplayGroupNumbers;
extern bool NatModeEnabled;
extern int FTPTimeout;
extern int FTPBandwidthThrottle;
extern bool UnitPositionLocked;
extern bool EngineerMode;
extern bool EmbeddedBrowser;
extern QString HierarchicalGraphicsPath;
extern QString CriticalAlarmSound;
extern QString MajorAlarmSound;
extern QString MinorAlarmSound;
extern QString ClearedAlarmSound;
extern bool CriticalAlarmSoundLoop;
extern bool MajorAlarmSoundLoop;
extern bool MinorAlarmSoundLoop;
extern bool ClearedAlarmSoundLoop;
extern bool PersistFullLocalMachineLogs;
extern int PollRate;
extern int TickRate;
extern bool FastPollLevels;
extern bool FlashMinorAlarms;
extern bool FlashMajorAlarms;
extern bool FlashCriticalAlarms;
extern bool PassiveFTP;
extern QString IsdnProtocols;
extern quint32 InactiveTimeout;
extern bool MonitorMode;
extern int UnitStartupSeparation;
extern int WanScanWindow;
extern bool AutoOrganise;
extern int AutoOrganisePlacement;

// Set when the login dialog shows.
extern QString BuildNumberText;
extern bool IsPreReleaseBuild;
// Set by the main window and toggled from its status bar.
extern bool AudibleAlarmsEnabled;

// Start-up reading: seeds the random generator, forgets the cached data
// folder and fills the variables above in their fixed order.
void ReadStartupSettings();

// ---- Signed-in user ------------------------------------------------------

// One byte, as user.dat stores it: every byte value is a TUser_Type, and
// values past utInstallationAdmin are unknown levels that every reader must
// handle (the user file maps them to utReadOnly; the panel says "Unknown").
enum TUser_Type : quint8 { utNormal, utAdmin, utReadOnly, utInstallationAdmin };

extern QString CurrentUserName;
extern TUser_Type CurrentUserLevel;

// ---- Profile save ----------------------------------------------------------

// Restarts the main window's profile-save timer when there is a main window.
// The main window installs the handler; without one nothing happens.
void ScheduleProfileSave();
void SetScheduleProfileSaveHandler(std::function<void()> handler);

// ---- Unit models -------------------------------------------------------------

// Display names (UnitModelNames) and UnitTypeFromModelName: see the unit
// class table.

// ---- SIP texts ----------------------------------------------------------------

// A SIP user URI "sip:user@host" (prefix in any letter case, user may be
// empty, host at least two labels). A numeric host, and with peerToPeer any
// host, must also be a usable IP address.
bool IsValidSipUri(const QByteArray& text, bool peerToPeer);
// True when the text holds "SIP:" (any case) followed by at least one character.
bool IsValidSipServerAddress(const QByteArray& text);

// ---- Console programs ---------------------------------------------------------

// Runs a console program with an argument vector (never through a shell) and
// hands its output, standard error included, to onOutput piece by piece,
// converted from the system's encoding to 8-bit text. Returns the program's
// exit code, or an errno value (ENOENT, EACCES, ...) when it cannot start;
// then onOutput is never called. timeoutMs < 0 waits for the program to end.
int RunConsoleProcess(const QString& program, const QStringList& arguments,
                      const std::function<void(const QByteArray&)>& onOutput = {},
                      int timeoutMs = -1);

// ---- Program file, folders, system ------------------------------------------

// The version of this build (major.minor.release.build) and whether it is a
// pre-release; false when the build carries no readable version.
bool GetExeVersion(quint16& major, quint16& minor, quint16& release, quint16& build,
                   bool& preRelease);
// Deletes a folder with everything in it. Symbolic links are removed as links,
// never followed. Stops and returns false at the first failure; an empty
// folder name is refused.
bool DeleteFolderTree(const QString& folder);
// True when the application title is one of the management programs' names
// or contains "Management System".
bool IsManagementApplication();
bool IsManagementApplicationTitle(const QString& title);
qint64 GetAvailablePhysicalMemory();
qint64 GetTotalPhysicalMemory();
// Size of a file in bytes (64-bit); 0 when it does not exist or cannot be read.
qint64 FileSizeOf(const QString& fileName);
// "hh hours, mm minutes, ss seconds", each number at least two digits.
QString SecondsToText(int seconds);
