#pragma once
// Finding a file of a chosen folder by name whatever its letter case
// (firmware folders come from systems where "ROM.BIN" and "rom.bin" are one
// file).
#include <QString>

namespace platform {

// The path of the file Name in Folder: the exact name when it exists,
// else the first entry (in name order) that differs only in letter case;
// empty when there is none.
QString FileInFolder(const QString& folder, const QString& name);

} // namespace platform
