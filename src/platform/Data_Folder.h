#pragma once
#include <QString>

namespace platform {

// The folder that holds the program's data files (config.xml, log.dat, the
// Graphics folder, ...), always ending in '/'. QUINTARA_DATA_DIR replaces it
// whole; otherwise it is the XDG data home + "Qel/Quintara NMS/" (or
// "Qel/Quintara CMS/" when the program file's name contains QEL_CMS).
// The folder is not created here.
QString DataFolderPath();

// The folder that stands in for the per-user registry key: XDG config home
// + "Qel/". QUINTARA_CONFIG_DIR replaces it whole.
QString ConfigFolderPath();

// Appends a '/' unless the path already ends in one.
QString WithTrailingDelimiter(const QString& path);

} // namespace platform
