#pragma once
#include <QString>

namespace platform {

// Stand-in for the per-user registry key "Vuvuzar Qel GUI": an ini file
// "Vuvuzar Qel GUI.ini" in ConfigFolderPath(). Each registry subkey is a
// section, each value a key; values are stored as text (integers in decimal,
// Booleans as "0" and "1"); names compare without regard to letter case,
// as registry names do.
class TRegistryKey {
public:
    // The file behind the key; used by tests and by the settings window.
    static QString FileName();

    static bool ValueExists(const QString& section, const QString& name);
    static QString ReadString(const QString& section, const QString& name, const QString& def);
    static int ReadInteger(const QString& section, const QString& name, int def);
    static bool ReadBool(const QString& section, const QString& name, bool def);
    static bool WriteString(const QString& section, const QString& name, const QString& value);
    static bool WriteInteger(const QString& section, const QString& name, int value);
    static bool WriteBool(const QString& section, const QString& name, bool value);
    static bool DeleteValue(const QString& section, const QString& name);
};

} // namespace platform
