#pragma once
#include <QString>
#include <QStringList>

#include <functional>

namespace platform {

// Syncs the folder that holds FilePath, so that a rename into it that has
// returned survives a power cut. False when the folder cannot be synced.
bool SyncFolderOf(const QString& filePath);

// Writes the data of an open file out to the disk (fdatasync) on a thread
// of its own, calling WhileWaiting every few milliseconds until it is done,
// so a large file's sync does not freeze the caller's window. Without
// WhileWaiting it syncs in place. False when the sync failed.
bool SyncDataWhileWaiting(int fd, const std::function<void()>& whileWaiting);

// Whether FileName is the temporary a replacing save of ReplacedName makes
// beside it: ReplacedName + "." + six letters or digits.
bool IsSaveTemporaryOf(const QString& fileName, const QString& replacedName);

// Removes from Folder the regular files a save killed half-way leaves: the
// temporaries of the files named in ReplacedNames, and the work files named
// exactly in WorkNames. Nothing else is touched. Answers the paths removed.
QStringList RemoveSaveLeftovers(const QString& folder, const QStringList& replacedNames,
    const QStringList& workNames = {});

} // namespace platform
