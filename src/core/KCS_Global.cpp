/*
 * Gives the program plain functions for its folders, the ini file and the per-user registry key,
 * each forwarding to a platform class without keeping the value read. Only the data folder path is
 * cached, and the graphics folder and ini path are built from it at each call, so they follow a
 * cache reset. The profile-save callback and the defaults of the program-wide variables live here
 * too.
 */
#include "KCS_Global.h"

#include "Data_Folder.h"
#include "Ini_File.h"
#include "Registry.h"

using platform::TIniFile;
using platform::TRegistryKey;

namespace {
QString g_dataFolder;
std::function<void()> g_scheduleProfileSave;
} // namespace

QString CurrentUserName;
// Read-only until something sets another level, so code that runs earlier sees the fewest rights.
TUser_Type CurrentUserLevel = utReadOnly;

QString GetDataFolder()
{
    // An empty string means "not computed yet", which is why resetting the cache is just a clear.
    if (g_dataFolder.isEmpty())
        g_dataFolder = platform::DataFolderPath();
    return g_dataFolder;
}

void ResetDataFolderCache()
{
    g_dataFolder.clear();
}

QString GetGraphicsFolder()
{
    return GetDataFolder() + QStringLiteral("Graphics/");
}

QString ConfigOptionsFileName()
{
    return GetDataFolder() + QStringLiteral("ConfigOptions.ini");
}

QString ReadConfigOption(const QString& section, const QString& key)
{
    return TIniFile(ConfigOptionsFileName())
        .ReadString(section, key, QStringLiteral("not found [") + section + QStringLiteral("],") + key + QLatin1Char('='));
}

bool WriteConfigOption(const QString& section, const QString& key, const QString& value)
{
    return TIniFile(ConfigOptionsFileName()).WriteString(section, key, value);
}

bool IsNotFound(const QString& value)
{
    // Matches the words anywhere in the text, so a stored value that contains them also counts as
    // missing.
    return value.contains(QStringLiteral("not found"));
}

bool ReadRegistryBool(const QString& section, const QString& key, bool def)
{
    return TRegistryKey::ReadBool(section, key, def);
}

int ReadRegistryInteger(const QString& section, const QString& key, int def)
{
    return TRegistryKey::ReadInteger(section, key, def);
}

QString ReadRegistryString(const QString& section, const QString& key, const QString& def)
{
    return TRegistryKey::ReadString(section, key, def);
}

bool WriteRegistryBool(const QString& section, const QString& key, bool value)
{
    return TRegistryKey::WriteBool(section, key, value);
}

bool WriteRegistryInteger(const QString& section, const QString& key, int value)
{
    return TRegistryKey::WriteInteger(section, key, value);
}

bool WriteRegistryString(const QString& section, const QString& key, const QString& value)
{
    return TRegistryKey::WriteString(section, key, value);
}

void ScheduleProfileSave()
{
    // Calling an empty std::function throws, hence the test.
    if (g_scheduleProfileSave)
        g_scheduleProfileSave();
}

void SetScheduleProfileSaveHandler(std::function<void()> handler)
{
    g_scheduleProfileSave = std::move(handler);
}

// ---- Program-wide values used by polling and the unit transport ----------

int PollRate = 10;
// With PollRate at 10 ticks, 100 ms a tick gives 10 x 100 = 1000 ms between polls.
int TickRate = 100;
bool NatModeEnabled = false;
int WanScanWindow = 100;
quint32 InactiveTimeout = 0;
bool FlashMinorAlarms = true;
bool FlashMajorAlarms = true;
bool FlashCriticalAlarms = true;
bool UnitPositionLocked = false;
