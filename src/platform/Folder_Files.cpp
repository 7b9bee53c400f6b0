/*
 * Resolves a file name in a folder with one direct check, and lists the folder only when that
 * check fails.
 */
#include "platform/Folder_Files.h"

#include <QDir>
#include <QFileInfo>

namespace platform {

QString FileInFolder(const QString& folder, const QString& name)
{
    // QDir takes an empty path as the current directory, so an empty folder must stop here.
    if (folder.isEmpty() || name.isEmpty())
        return QString();
    const QDir dir(folder);
    const QString exact = dir.filePath(name);
    if (QFileInfo(exact).isFile())
        return exact;
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    return QString();
}

} // namespace platform
