/*
 * Maps registry-style calls onto one ini file. Each call builds a TIniFile on the path from
 * FileName(), forwards to it and lets it go, so nothing is kept here between calls and no order of
 * calls is needed. The section stands for the subkey and the name for the value.
 */
#include "platform/Registry.h"

#include "platform/Data_Folder.h"
#include "platform/Ini_File.h"

namespace platform {

// Built anew per call, so a change in what ConfigFolderPath() answers takes effect with the next
// call.
static TIniFile keyFile()
{
    // Registry values are not limited to the 2047 characters of ini values.
    return TIniFile(TRegistryKey::FileName(), 0);
}

QString TRegistryKey::FileName()
{
    return ConfigFolderPath() + QStringLiteral("Vuvuzar Qel GUI.ini");
}

bool TRegistryKey::ValueExists(const QString& section, const QString& name)
{
    return keyFile().ValueExists(section, name);
}

QString TRegistryKey::ReadString(const QString& section, const QString& name, const QString& def)
{
    return keyFile().ReadString(section, name, def);
}

int TRegistryKey::ReadInteger(const QString& section, const QString& name, int def)
{
    return keyFile().ReadInteger(section, name, def);
}

bool TRegistryKey::ReadBool(const QString& section, const QString& name, bool def)
{
    return keyFile().ReadBool(section, name, def);
}

bool TRegistryKey::WriteString(const QString& section, const QString& name, const QString& value)
{
    return keyFile().WriteString(section, name, value);
}

bool TRegistryKey::WriteInteger(const QString& section, const QString& name, int value)
{
    return keyFile().WriteInteger(section, name, value);
}

bool TRegistryKey::WriteBool(const QString& section, const QString& name, bool value)
{
    return keyFile().WriteBool(section, name, value);
}

// A value in registry terms is a key in ini terms, hence DeleteKey.
bool TRegistryKey::DeleteValue(const QString& section, const QString& name)
{
    return keyFile().DeleteKey(section, name);
}

} // namespace platform
