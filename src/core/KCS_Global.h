#pragma once
// Settings, folders and program-wide values shared by the whole program.
// Each reader opens its file or key, reads one value and closes it again, so
// a changed file takes effect at the next read; the values needed all the
// time are read once at start-up into the program-wide variables below.
#include <QString>
#include <functional>

// ---- Folders -------------------------------------------------------------

// The data folder, ending in '/'; computed at the first call, kept for the run.
QString GetDataFolder();
// Forgets the cached data folder (start-up reading, tests).
void ResetDataFolderCache();
// Data folder + "Graphics/".
QString GetGraphicsFolder();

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

// ---- Signed-in user ------------------------------------------------------

enum TUser_Type { utNormal, utAdmin, utReadOnly, utInstallationAdmin };

extern QString CurrentUserName;
extern TUser_Type CurrentUserLevel;

// ---- Profile save ----------------------------------------------------------

// Restarts the main window's profile-save timer when there is a main window.
// The main window installs the handler; without one nothing happens.
void ScheduleProfileSave();
void SetScheduleProfileSaveHandler(std::function<void()> handler);

// ---- Program-wide values used by polling and the unit transport ----------
// (filled once at start-up from the registry and ConfigOptions.ini)

extern int PollRate;             // engine ticks between polls (10)
extern int TickRate;             // milliseconds per engine tick (100)
extern bool NatModeEnabled;      // direct sends leave from the reply socket
extern int WanScanWindow;        // identity wait passes (100)
extern quint32 InactiveTimeout;  // ms without operator input, 0 = never
extern bool FlashMinorAlarms;
extern bool FlashMajorAlarms;
extern bool FlashCriticalAlarms;
extern bool UnitPositionLocked;
