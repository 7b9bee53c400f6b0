#pragma once
// Writes a fuzz input as a file of the data folder, which points at a
// temporary folder for the whole run. False when it could not be written.
#include "settings/KCS_Global.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

// The data folder of the run, ending in "/".
inline QString FuzzDataFolder()
{
    static QTemporaryDir folder;
    static const bool pointed = [] {
        qputenv("QUINTARA_DATA_DIR", folder.path().toLocal8Bit());
        ResetDataFolderCache();
        return true;
    }();
    (void)pointed;
    return folder.path() + "/";
}

inline bool WriteFuzzDataFile(const QString& name, const uint8_t* data, size_t size)
{
    QFile f(FuzzDataFolder() + name);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    return f.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size);
}
