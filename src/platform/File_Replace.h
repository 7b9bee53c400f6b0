#pragma once
#include <QString>
#include <QStringList>

namespace platform {

// Syncs the folder that holds FilePath, so that a rename into it that has
// returned survives a power cut. False when the folder cannot be synced.
bool SyncFolderOf(const QString& filePath);

// Whether FileName is the temporary a replacing save of ReplacedName makes
// beside it: ReplacedName + "." + six letters or digits.
bool IsSaveTemporaryOf(const QString& fileName, const QString& replacedName);

// Removes from Folder the regular files a save killed half-way leaves: the
// temporaries of the files named in ReplacedNames, and the work files named
// exactly in WorkNames. Nothing else is touched. Answers the paths removed.
QStringList RemoveSaveLeftovers(const QString& folder, const QStringList& replacedNames,
    const QStringList& workNames = {});

} // namespace platform
