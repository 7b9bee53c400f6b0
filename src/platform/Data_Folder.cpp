/*
 * Works out the data and configuration folders anew on each call, without caching or creating
 * anything. A non-empty environment variable wins outright; otherwise the standard location is
 * used, with a path under the home folder as fallback.
 */
#include "platform/Data_Folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace platform {

// An empty path becomes "/", the root folder, so callers test for empty before calling.
QString WithTrailingDelimiter(const QString& path)
{
    if (path.endsWith(QLatin1Char('/')))
        return path;
    return path + QLatin1Char('/');
}

static QString programFileName()
{
    // Qt knows the program path only once the application object exists; before that, the /proc
    // link supplies it.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
}

QString DataFolderPath()
{
    const QByteArray overridden = qgetenv("QUINTARA_DATA_DIR");
    if (!overridden.isEmpty())
        return WithTrailingDelimiter(QString::fromLocal8Bit(overridden));

    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    base = WithTrailingDelimiter(base);
    // Upper-casing makes the match ignore case.
    if (programFileName().toUpper().contains(QStringLiteral("QEL_CMS")))
        return base + QStringLiteral("Qel/Quintara CMS/");
    return base + QStringLiteral("Qel/Quintara NMS/");
}

QString ConfigFolderPath()
{
    const QByteArray overridden = qgetenv("QUINTARA_CONFIG_DIR");
    if (!overridden.isEmpty())
        return WithTrailingDelimiter(QString::fromLocal8Bit(overridden));
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return WithTrailingDelimiter(base) + QStringLiteral("Qel/");
}

} // namespace platform
