#include "stores/Save_Leftovers.h"

#include "platform/File_Replace.h"
#include "platform/Registry.h"
#include "settings/KCS_Global.h"
#include "util/Console.h"

#include <QFile>
#include <QFileInfo>

QStringList RemoveOwnSaveLeftovers()
{
    // The files the program replaces through a temporary beside them: the
    // record stores, the profile, the ini files, the unit password cache,
    // the log import bookmarks, the web interface certificates, the recent
    // dials and the batch firmware report; and the user file's work copy
    // (user.dat itself is replaced by renaming user.new).
    static const QStringList dataFiles { QStringLiteral("log.dat"), QStringLiteral("Alarm.dat"),
        QStringLiteral("config.xml"), QStringLiteral("ConfigOptions.ini"), QStringLiteral("ViewLevels.ini"),
        QStringLiteral("sizes.ini"), QStringLiteral("acl.dat"), QStringLiteral("LastLog.ini"),
        QStringLiteral("OmbrellCertificates.txt"), QStringLiteral("JournalistRecent.txt"),
        QStringLiteral("BatchFirmwareUpdate.txt") };
    static const QStringList dataWorkFiles { QStringLiteral("user.new") };
    QStringList removed = platform::RemoveSaveLeftovers(GetDataFolder(), dataFiles, dataWorkFiles);
    const QFileInfo registry(platform::TRegistryKey::FileName());
    removed += platform::RemoveSaveLeftovers(registry.absolutePath(), { registry.fileName() });
    for (const QString& path : std::as_const(removed))
        Console().AddWarning("Removed " + QFile::encodeName(path) + ", left by a save that did not finish");
    return removed;
}
