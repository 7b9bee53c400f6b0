#include "Main_Window_Rules.h"

#include "util/Console.h"

#include <QFile>

bool ActionAllowedForLevel(TMainAction action, TUser_Type level, bool monitorMode)
{
    const bool readOnly = level == utReadOnly;
    switch (action) {
    case TMainAction::AddUnit:
    case TMainAction::DeleteUnit:
    case TMainAction::NetWizard:
        return !readOnly || monitorMode;
    case TMainAction::Logs:
    case TMainAction::Alarms:
    case TMainAction::CurrentAlarms:
    case TMainAction::AlarmConfig:
    case TMainAction::SyncClocks:
    case TMainAction::SipDialer:
    case TMainAction::FirmwareUpdate:
        return !readOnly;
    case TMainAction::Users:
        return level == utAdmin || level == utInstallationAdmin;
    case TMainAction::Settings:
    case TMainAction::Tree:
    case TMainAction::About:
    case TMainAction::Help:
        return true;
    case TMainAction::Copy:
    case TMainAction::Paste:
        return false;
    }
    return false;
}

QString UserLevelText(TUser_Type level)
{
    switch (level) {
    case utNormal:
        return QStringLiteral("Normal");
    case utAdmin:
    case utInstallationAdmin:
        return QStringLiteral("Admin");
    case utReadOnly:
        return QStringLiteral("Read only");
    }
    return QStringLiteral("Unknown");
}

QString UserPanelText(const QString& name, TUser_Type level)
{
    return QStringLiteral("User: ") + name + QStringLiteral(" (") + UserLevelText(level) + QStringLiteral(")");
}

void TUnitCounts::Count(quint8 alarmState)
{
    ++Units;
    switch (alarmState & 0x7F) {
    case 1:
    case 4:
        ++Disconnected;
        break;
    case 5:
        ++Minor;
        break;
    case 6:
        ++Major;
        break;
    case 7:
        ++Critical;
        break;
    default:
        break;
    }
}

QString UnitsPanelText(const TUnitCounts& c)
{
    QString text = QStringLiteral("Units: ") + QString::number(c.Units);
    if (c.Disconnected > 0)
        text += QStringLiteral(" (Disconnected: ") + QString::number(c.Disconnected) + QStringLiteral(")");
    return text;
}

QString AlarmedUnitsPanelText(const TUnitCounts& c)
{
    const int alarmed = c.Critical + c.Major + c.Minor;
    QString text = QStringLiteral("Alarmed Units: ") + QString::number(alarmed);
    if (alarmed > 0)
        text += QStringLiteral(" (Critical: %1, Major: %2, Minor: %3)").arg(c.Critical).arg(c.Major).arg(c.Minor);
    return text;
}

QString LevelPanelText(const QString& levelName)
{
    return QStringLiteral("Level: ") + levelName;
}

QString MainCaption(const QString& appName, const QString& buildNumber, bool preRelease)
{
    return appName + QStringLiteral(" (Build #") + buildNumber + (preRelease ? QStringLiteral(" Pre-release") : QString())
        + QStringLiteral(")");
}

qint64 LogSizeLimit(qint64 totalPhysicalMemory)
{
    const qint64 fifth = totalPhysicalMemory / 5;
    // A system that reports no memory keeps the fixed ceiling.
    if (fifth <= 0)
        return LogSizeCeiling;
    return qMin(LogSizeCeiling, fifth);
}

qint64 LogFilesSize()
{
    const QString folder = GetDataFolder();
    return FileSizeOf(folder + QStringLiteral("log.dat")) + FileSizeOf(folder + QStringLiteral("Alarm.dat"));
}

QString LogSizeWarningText(qint64 limit)
{
    return QStringLiteral("The combined size of accumulated Logs and Alarms exceeds ") + QString::number(limit / 1048576)
        + QStringLiteral(" MB.");
}

QString LogSizeStillTooLargeText(qint64 limit)
{
    return QStringLiteral("After the purge, the log files still exceed ") + QString::number(limit / 1048576)
        + QStringLiteral(" MB. You must reduce the size of the logs before continuing.");
}

const char* const SkipPurgeQuestion = "Skipping the purging of large log files may result in slow performance and "
                                      "system instability. Are you sure you want to skip the log purge?";

QString PurgeBackupStamp(const QDateTime& now)
{
    return now.toString(QStringLiteral("yy_MM_dd__HH_mm_ss"));
}

bool BackupLogFiles(const QDateTime& now)
{
    const QString folder = GetDataFolder();
    const QString stamp = PurgeBackupStamp(now);
    bool ok = true;
    const struct {
        const char* File;
        const char* Prefix;
    } copies[] = { { "log.dat", "log_old_" }, { "Alarm.dat", "Alarm_old_" } };
    for (const auto& c : copies) {
        const QString source = folder + QLatin1String(c.File);
        if (!QFile::exists(source))
            continue;
        const QString target = folder + QLatin1String(c.Prefix) + stamp + QStringLiteral(".dat");
        // QFile::copy never overwrites an existing file.
        if (!QFile::copy(source, target)) {
            Console().AddError("Could not copy " + source.toLocal8Bit() + " to " + target.toLocal8Bit());
            ok = false;
        }
    }
    return ok;
}

QString ProfileLevelsWarning(int maxLevel, int numberOfLevels)
{
    return QStringLiteral("The existing profile contains objects at hierarchy levels up to ") + QString::number(maxLevel)
        + QStringLiteral(",") + QStringLiteral(" while the NumberOfLevels is set to ") + QString::number(numberOfLevels)
        + QStringLiteral(" in the ViewLevels.ini file.") + QStringLiteral("\r") + QStringLiteral("\n")
        + QStringLiteral("You may need to change that setting for a correct representation of the hierarchical view");
}

int ReadConfigInteger(const QString& section, const QString& key)
{
    const QString value = ReadConfigOption(section, key);
    if (IsNotFound(value))
        return 0;
    bool ok = false;
    const int n = value.trimmed().toInt(&ok);
    return ok ? n : 0;
}
