/*
 * Helpers for replacing files durably: flushing a folder entry or a file's data to disk, and
 * clearing temporary files that interrupted saves left behind. The flushes report failure as
 * false, and the clean-up returns the paths it really removed.
 */
#include "platform/File_Replace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace platform {

// A file's own sync does not cover its directory entry, so a rename lasts through a power loss
// only once the folder is synced too.
bool SyncFolderOf(const QString& filePath)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(filePath).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

bool SyncDataWhileWaiting(int fd, const std::function<void()>& whileWaiting)
{
    if (!whileWaiting)
        return ::fdatasync(fd) == 0;
    std::mutex lock;
    std::condition_variable finished;
    bool done = false;
    bool synced = false;
    // The sync blocks, so it runs on its own thread while the caller's thread keeps calling
    // whileWaiting, about every 5 ms.
    std::thread sync([&] {
        const bool ok = ::fdatasync(fd) == 0;
        const std::lock_guard<std::mutex> hold(lock);
        synced = ok;
        done = true;
        finished.notify_one();
    });
    for (;;) {
        {
            std::unique_lock<std::mutex> hold(lock);
            if (finished.wait_for(hold, std::chrono::milliseconds(5), [&] { return done; }))
                break;
        }
        // Called with the mutex released, so the worker can report completion meanwhile.
        whileWaiting();
    }
    // The worker uses this function's locals by reference and must end before they go.
    sync.join();
    return synced;
}

bool IsSaveTemporaryOf(const QString& fileName, const QString& replacedName)
{
    constexpr int suffixLength = 6;
    // For "config.xml" (10 characters) only 17-character names pass, such as "config.xml.aB3x9Z".
    if (replacedName.isEmpty() || fileName.size() != replacedName.size() + 1 + suffixLength
        || !fileName.startsWith(replacedName) || fileName.at(replacedName.size()) != QLatin1Char('.'))
        return false;
    for (qsizetype i = replacedName.size() + 1; i < fileName.size(); ++i) {
        const char16_t c = fileName.at(i).unicode();
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')))
            return false;
    }
    return true;
}

QStringList RemoveSaveLeftovers(const QString& folder, const QStringList& replacedNames,
    const QStringList& workNames)
{
    QStringList removed;
    const QDir dir(folder);
    if (!dir.exists())
        return removed;
    // Regular files only: a link or folder of that name is not ours.
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        bool leftover = workNames.contains(name);
        for (qsizetype i = 0; !leftover && i < replacedNames.size(); ++i)
            leftover = IsSaveTemporaryOf(name, replacedNames.at(i));
        // A file that cannot be removed is left out of the result.
        if (leftover && QFile::remove(entry.absoluteFilePath()))
            removed << entry.absoluteFilePath();
    }
    return removed;
}

} // namespace platform
