/*
 * Supplies the program's settings and a set of system helpers. Readers fetch values from
 * ConfigOptions.ini, ViewLevels.ini or the per-user settings key, and apply a default or a range
 * where one is needed. ReadStartupSettings runs many of them once and leaves the results in plain
 * global variables, which other code then uses directly. The data folder, whose path the ini
 * readers build on, is cached, so it has to be reset before that pass. The rest checks SIP
 * addresses, runs console programs, reads the build version and deletes folder trees.
 */
#include "settings/KCS_Global.h"
#include "settings/KCS_E1T1.h"

#include "util/Console.h"
#include "platform/Data_Folder.h"
#include "platform/Ini_File.h"
#include "platform/Process_Runner.h"
#include "platform/Registry.h"
#include "platform/System_Info.h"
#include "util/uIPUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

using platform::TIniFile;
using platform::TRegistryKey;

namespace {
// An empty string means "not computed yet" for both cached texts, so the reset functions only have
// to clear them.
QString g_dataFolder;
QString g_appName;
std::function<void()> g_scheduleProfileSave;

// Backslashes of paths written for other systems become '/'.
QString localPath(QString path)
{
    return path.replace(QLatin1Char('\\'), QLatin1Char('/'));
}
} // namespace

QString CurrentUserName;
// Starts at the read-only level, so code that asks before the level is set does not see an
// administrator.
TUser_Type CurrentUserLevel = utReadOnly;

// These initial values equal the defaults ReadStartupSettings falls back on, so code that runs
// before it sees the same values as with empty settings. A changed default has to be changed in
// both places.
bool AutoClearLogs = false;
int LogUpdateTime = 60;
bool DisplayGroupNumbers = false;
bool NatModeEnabled = false;
int FTPTimeout = 30000;
int FTPBandwidthThrottle = 0;
bool UnitPositionLocked = false;
bool EngineerMode = false;
bool EmbeddedBrowser = false;
QString HierarchicalGraphicsPath;
QString CriticalAlarmSound;
QString MajorAlarmSound;
QString MinorAlarmSound;
QString ClearedAlarmSound;
bool CriticalAlarmSoundLoop = false;
bool MajorAlarmSoundLoop = false;
bool MinorAlarmSoundLoop = false;
bool ClearedAlarmSoundLoop = false;
bool PersistFullLocalMachineLogs = false;
int PollRate = 10;
int TickRate = 100;
bool FastPollLevels = true;
bool FlashMinorAlarms = true;
bool FlashMajorAlarms = true;
bool FlashCriticalAlarms = true;
bool PassiveFTP = false;
QString IsdnProtocols;
quint32 InactiveTimeout = 0;
bool MonitorMode = false;
int UnitStartupSeparation = 0;
int WanScanWindow = 100;
bool AutoOrganise = false;
int AutoOrganisePlacement = 0;
// Declared in KCS_E1T1.h, not with the other variables in KCS_Global.h.
bool ReserveTimeSlot16 = true;

QString BuildNumberText;
bool IsPreReleaseBuild = false;
bool AudibleAlarmsEnabled = false;

QString GetDataFolder()
{
    if (g_dataFolder.isEmpty())
        g_dataFolder = platform::DataFolderPath();
    return g_dataFolder;
}

void ResetDataFolderCache()
{
    g_dataFolder.clear();
}

QString GetGraphicsFolder()
{
    return GetDataFolder() + QStringLiteral("Graphics/");
}

QString GetHierarchicalGraphicsFolder()
{
    // Uses the program-wide variable, not the ini file, so the result is right only after
    // ReadStartupSettings has filled it. With "North\Site1" the folder becomes
    // Graphics/North/Site1/ below the data folder.
    const QString path = localPath(HierarchicalGraphicsPath.trimmed());
    if (path.isEmpty())
        return GetGraphicsFolder();
    return platform::WithTrailingDelimiter(GetGraphicsFolder() + path);
}

QString ConfigOptionsFileName()
{
    return GetDataFolder() + QStringLiteral("ConfigOptions.ini");
}

QString ReadConfigOption(const QString& section, const QString& key)
{
    // The default handed to the ini reader is the "not found" text itself, for example "not found
    // [Logs],FromDB=". A caller that shows or stores the value must pass it through IsNotFound
    // first.
    return TIniFile(ConfigOptionsFileName())
        .ReadString(section, key, QStringLiteral("not found [") + section + QStringLiteral("],") + key + QLatin1Char('='));
}

bool WriteConfigOption(const QString& section, const QString& key, const QString& value)
{
    return TIniFile(ConfigOptionsFileName()).WriteString(section, key, value);
}

bool IsNotFound(const QString& value)
{
    // Looks for the words anywhere in the text, so it works on trimmed and untrimmed results
    // alike.
    return value.contains(QStringLiteral("not found"));
}

bool ReadRegistryBool(const QString& section, const QString& key, bool def)
{
    return TRegistryKey::ReadBool(section, key, def);
}

int ReadRegistryInteger(const QString& section, const QString& key, int def)
{
    return TRegistryKey::ReadInteger(section, key, def);
}

QString ReadRegistryString(const QString& section, const QString& key, const QString& def)
{
    return TRegistryKey::ReadString(section, key, def);
}

bool WriteRegistryBool(const QString& section, const QString& key, bool value)
{
    return TRegistryKey::WriteBool(section, key, value);
}

bool WriteRegistryInteger(const QString& section, const QString& key, int value)
{
    return TRegistryKey::WriteInteger(section, key, value);
}

bool WriteRegistryString(const QString& section, const QString& key, const QString& value)
{
    return TRegistryKey::WriteString(section, key, value);
}

bool WriteSizesIni(const QString& section, const QString& key, int value)
{
    return TIniFile(GetDataFolder() + QStringLiteral("sizes.ini")).WriteInteger(section, key, value);
}

static TIniFile viewLevelsIni()
{
    return TIniFile(GetDataFolder() + QStringLiteral("ViewLevels.ini"));
}

int GetNumberOfLevels()
{
    return viewLevelsIni().ReadInteger(QStringLiteral("ViewLevels"), QStringLiteral("NumberOfLevels"), 1);
}

QString GetLevelName(int n)
{
    // The count limits the names: with NumberOfLevels=2, level 3 has no name even if the file
    // still holds a LevelName3 entry.
    if (n < 1 || n > GetNumberOfLevels())
        return {};
    return viewLevelsIni().ReadString(QStringLiteral("ViewLevels"), QStringLiteral("LevelName") + QString::number(n), {});
}

// ---- Specific readers ------------------------------------------------------

namespace {

TIniFile configIni()
{
    return TIniFile(ConfigOptionsFileName());
}

QString trimmedOption(const QString& section, const QString& key)
{
    // Trimming leaves the "not found" text recognisable, so the helpers below can still test for
    // it.
    return ReadConfigOption(section, key).trimmed();
}

// The trimmed value, empty when the key is missing.
QString trimmedOptionOrEmpty(const QString& section, const QString& key)
{
    const QString value = trimmedOption(section, key);
    return IsNotFound(value) ? QString() : value;
}

QString trimmedOptionOr(const QString& section, const QString& key, const QString& def)
{
    const QString value = trimmedOptionOrEmpty(section, key);
    // A missing key and a key with an empty or blank value both give the default, so "Host=" reads
    // as localhost.
    return value.isEmpty() ? def : value;
}

bool optionIsOne(const QString& section, const QString& key)
{
    // Only the exact text "1" switches an option on; "true", "01" and a missing key all count as
    // off. The ReadBool readers further down go through the ini layer instead.
    return trimmedOption(section, key) == QLatin1String("1");
}

int optionInteger(const QString& section, const QString& key, int def)
{
    int value = def;
    // The "not found" text of a missing key is no number either, so a missing key and a malformed
    // one take the same way to the default.
    if (!platform::ParseIniInteger(trimmedOption(section, key), &value))
        return def;
    return value;
}

const QString kAppearance = QStringLiteral("Appearance");
const QString kConfigOptions = QStringLiteral("ConfigOptions");
const QString kDatabase = QStringLiteral("Database");

} // namespace

QString GetAppName()
{
    if (g_appName.isEmpty()) {
        const QString value = ReadConfigOption(kAppearance, QStringLiteral("AppName"));
        // The default name is never empty, so after the first call the cache is always filled and
        // the file is not read again until ResetAppNameCache.
        g_appName = (value.isEmpty() || IsNotFound(value)) ? QStringLiteral("Network Management System") : value;
    }
    return g_appName;
}

void ResetAppNameCache()
{
    g_appName.clear();
}

QString GetSplashGraphic()
{
    const QString value = ReadConfigOption(kAppearance, QStringLiteral("SplashGraphic"));
    if (value.isEmpty() || IsNotFound(value))
        return {};
    const QString fileName = GetGraphicsFolder() + localPath(value);
    // Checked at each call, so a configured picture that has been removed gives an empty name
    // instead of a path that cannot be loaded.
    return QFileInfo::exists(fileName) ? fileName : QString();
}

bool IsEmulatedUnitOnly() { return optionIsOne(kAppearance, QStringLiteral("EmulatedUnitOnly")); }
bool IsJournalistOnly() { return optionIsOne(kAppearance, QStringLiteral("JournalistOnly")); }

namespace {
// The state of the running session, kept apart from the JournalistOnly setting that
// IsJournalistOnly reads from the file.
bool g_journalistOnlyView = false;
} // namespace

bool SetJournalistOnlyView(bool flag)
{
    g_journalistOnlyView = flag;
    return flag;
}

bool JournalistOnlyView() { return g_journalistOnlyView; }
// This key and the next two are worded negatively: a missing key leaves the feature enabled, and
// only "1" turns it off. Queueing is the opposite and has to be switched on.
bool IsJournalistManualEnabled() { return !optionIsOne(kAppearance, QStringLiteral("JournalistManualDisabled")); }
bool IsJournalistTimerEnabled() { return !optionIsOne(kAppearance, QStringLiteral("JournalistNoTimer")); }
bool IsJournalistDetailEnabled() { return !optionIsOne(kAppearance, QStringLiteral("JournalistNoDetail")); }
bool IsJournalistQueueingEnabled() { return optionIsOne(kAppearance, QStringLiteral("JournalistQueueing")); }

QString GetInitialDefaultIP()
{
    return trimmedOptionOrEmpty(kAppearance, QStringLiteral("InitialDefaultIP"));
}

QString GetJournalistPresetCostCode()
{
    return trimmedOptionOrEmpty(kAppearance, QStringLiteral("JournalistPresetCostCode"));
}

bool IsLogsFromDB() { return optionIsOne(QStringLiteral("Logs"), QStringLiteral("FromDB")); }

int GetFTPTimeout()
{
    // The clamp comes after the default: 5 becomes 30, 500000 becomes 120000, and a text that is
    // no number becomes 30000.
    return std::clamp(optionInteger(kConfigOptions, QStringLiteral("FTPTimeout"), 30000), 30, 120000);
}

int GetFTPBandwidthThrottle()
{
    return optionInteger(kConfigOptions, QStringLiteral("FTPBandwidthThrottleBPS"), 0);
}

int GetMaxUnitLogBytes()
{
    const int value = optionInteger(kConfigOptions, QStringLiteral("MaxUnitLogBytes"), DefaultMaxUnitLogBytes);
    // A value below 1 gives the full default of 4194304 bytes rather than being raised to 1, which
    // would stop nearly every import.
    return value >= 1 ? value : DefaultMaxUnitLogBytes;
}

bool GetPassiveFTP() { return configIni().ReadBool(kConfigOptions, QStringLiteral("PassiveFTP"), false); }
bool GetEngineerMode() { return configIni().ReadBool(kConfigOptions, QStringLiteral("EngineerMode"), false); }
bool GetEmbeddedBrowser() { return configIni().ReadBool(kConfigOptions, QStringLiteral("EmbeddedBrowser"), false); }

QString GetHierarchicalGraphicsPath()
{
    return configIni().ReadString(kConfigOptions, QStringLiteral("HierarchicalGraphicsPath"), {});
}

quint32 GetInactiveTimeout()
{
    const int value = configIni().ReadInteger(kConfigOptions, QStringLiteral("InactiveTimeout"), 0);
    // The sign has to be tested before the cast to unsigned: -1 would turn into 4294967295 ms, a
    // time-out of about 49 days.
    if (value < 0) {
        Console().AddWarning("Invalid entry in ConfigOptions.ini field - InactiveTimeout " + QByteArray::number(value) +
                             " (must not be negative); units are never signed out for inactivity");
        return 0;
    }
    return quint32(value);
}

bool GetMonitorMode() { return configIni().ReadBool(kConfigOptions, QStringLiteral("Monitor"), false); }

int GetUnitStartupSeparation()
{
    return configIni().ReadInteger(kConfigOptions, QStringLiteral("UnitStartupSeparation"), 0);
}

int GetWanScanWindow()
{
    return configIni().ReadInteger(kConfigOptions, QStringLiteral("WanScanWindow"), 100);
}

bool GetPersistFullLocalMachineLogs()
{
    return configIni().ReadBool(kConfigOptions, QStringLiteral("PersistFullLocalMachineLogs"), false);
}

int GetPollRate()
{
    const int value = configIni().ReadInteger(kConfigOptions, QStringLiteral("PollRate"), 10);
    // A value of 0 or less is raised to 1 and reported on the console, so the operator learns that
    // the file's entry is not in use.
    if (value < 1) {
        Console().AddWarning("Invalid entry in ConfigOptions.ini field - PollRate " + QByteArray::number(value) +
                             " (must be at least 1); using 1");
        return 1;
    }
    return value;
}

int GetTickRate()
{
    // Raised to the minimum without a warning, unlike PollRate: an entry of 5 simply reads as 10.
    return std::max(configIni().ReadInteger(kConfigOptions, QStringLiteral("TickRate"), 100), 10);
}

bool GetFastPollLevels() { return configIni().ReadBool(kConfigOptions, QStringLiteral("FastPollLevels"), true); }

QString GetDatabaseHost() { return trimmedOptionOr(kDatabase, QStringLiteral("Host"), QStringLiteral("localhost")); }
QString GetDatabaseUser() { return trimmedOptionOr(kDatabase, QStringLiteral("User"), QStringLiteral("root")); }
QString GetDatabaseCatalog() { return trimmedOptionOr(kDatabase, QStringLiteral("Catalog"), QStringLiteral("vendral")); }

bool IsUpdateSourceDB()
{
    // Upper-casing makes "db" and "Db" work as well; a missing key gives an empty text and so
    // false.
    return trimmedOptionOrEmpty(QStringLiteral("Updates"), QStringLiteral("UpdateSrc")).toUpper() == QLatin1String("DB");
}

QString GetDefaultBaseIP()
{
    const QString value = configIni().ReadString(QStringLiteral("Network"), QStringLiteral("DefaultBaseIP"), {});
    if (value.isEmpty())
        return QStringLiteral("192.168.100.1");
    // ValidateBaseIPAddress answers with an error text, empty when the address is accepted. On an
    // error that text goes back through the same return value, so callers must check for it before
    // they use the result as an address.
    const QByteArray error = ValidateBaseIPAddress(value.toLatin1());
    if (!error.isEmpty())
        return QStringLiteral("Read Base IP Address. Invalid entry in ConfigOptions.ini field - DefaultBaseIP ") +
               QString::fromLatin1(error);
    return value;
}

// ---- Start-up reading -------------------------------------------------------

void ReadStartupSettings()
{
    // QRandomGenerator seeds itself; std::rand is seeded here once.
    std::srand(QRandomGenerator::system()->generate());
    // Must come before the readers below: those for ConfigOptions.ini build their path from the
    // data folder and would otherwise use a folder cached earlier.
    ResetDataFolderCache();

    const QString gui = QStringLiteral("GUI");
    const QString kova = QStringLiteral("Kova");
    const QString audible = QStringLiteral("AudibleAlarms");

    // The ReadRegistry calls take per-user values, while the Get functions in between take theirs
    // from ConfigOptions.ini, with the range checks those functions apply.
    AutoClearLogs = ReadRegistryBool(gui, QStringLiteral("Auto Clear Logs"), false);
    LogUpdateTime = ReadRegistryInteger(gui, QStringLiteral("Log Update Time"), 60);
    DisplayGroupNumbers = ReadRegistryBool(kova, QStringLiteral("Display Group Numbers"), false);
    NatModeEnabled = ReadRegistryBool(QStringLiteral("Network"), QStringLiteral("NatModeEnabled"), false);
    FTPTimeout = GetFTPTimeout();
    FTPBandwidthThrottle = GetFTPBandwidthThrottle();
    UnitPositionLocked = ReadRegistryBool(kova, QStringLiteral("Unit Position Locked"), false);
    EngineerMode = GetEngineerMode();
    EmbeddedBrowser = GetEmbeddedBrowser();
    // GetHierarchicalGraphicsFolder depends on this assignment; until it is made, that function
    // answers the plain graphics folder.
    HierarchicalGraphicsPath = GetHierarchicalGraphicsPath();
    CriticalAlarmSound = ReadRegistryString(audible, QStringLiteral("Critical"), {});
    MajorAlarmSound = ReadRegistryString(audible, QStringLiteral("Major"), {});
    MinorAlarmSound = ReadRegistryString(audible, QStringLiteral("Minor"), {});
    ClearedAlarmSound = ReadRegistryString(audible, QStringLiteral("Cleared"), {});
    CriticalAlarmSoundLoop = ReadRegistryBool(audible, QStringLiteral("CriticalLoop"), false);
    MajorAlarmSoundLoop = ReadRegistryBool(audible, QStringLiteral("MajorLoop"), false);
    MinorAlarmSoundLoop = ReadRegistryBool(audible, QStringLiteral("MinorLoop"), false);
    ClearedAlarmSoundLoop = ReadRegistryBool(audible, QStringLiteral("ClearedLoop"), false);
    PersistFullLocalMachineLogs = GetPersistFullLocalMachineLogs();
    PollRate = GetPollRate();
    TickRate = GetTickRate();
    FastPollLevels = GetFastPollLevels();
    FlashMinorAlarms = ReadRegistryBool(gui, QStringLiteral("Flash Minor Alarms In TreeView"), true);
    FlashMajorAlarms = ReadRegistryBool(gui, QStringLiteral("Flash Major Alarms In TreeView"), true);
    FlashCriticalAlarms = ReadRegistryBool(gui, QStringLiteral("Flash Critical Alarms In TreeView"), true);
    PassiveFTP = GetPassiveFTP();
    IsdnProtocols = ReadRegistryString(QStringLiteral("CassedoIsdnOptions"), QStringLiteral("Protocols"), {});
    InactiveTimeout = GetInactiveTimeout();
    MonitorMode = GetMonitorMode();
    UnitStartupSeparation = GetUnitStartupSeparation();
    WanScanWindow = GetWanScanWindow();
    AutoOrganise = ReadRegistryBool(gui, QStringLiteral("AutoOrganise"), false);
    AutoOrganisePlacement = ReadRegistryInteger(gui, QStringLiteral("AutoOrganisePlacement"), 0);
    ReserveTimeSlot16 = ReadRegistryBool(QStringLiteral("E1T1"), QStringLiteral("ReserveSlot16"), true);
}

void ScheduleProfileSave()
{
    // Calling an empty std::function throws, so this test is what makes the call harmless when no
    // main window has installed a handler.
    if (g_scheduleProfileSave)
        g_scheduleProfileSave();
}

void SetScheduleProfileSaveHandler(std::function<void()> handler)
{
    // Replaces any earlier handler; an empty one detaches it. A handler that refers to a window
    // has to be detached before that window goes away.
    g_scheduleProfileSave = std::move(handler);
}

// ---- Unit models -------------------------------------------------------------

// The model names come from the unit class table (base/Unit_Class_Table).

// ---- SIP texts ----------------------------------------------------------------

namespace {

bool isLetterOrDigit(uchar c)
{
    // Plain ASCII ranges, independent of the locale, so an accented letter does not pass as part
    // of a host label.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Characters allowed in the user part of a SIP URI besides the dot.
bool isSipLocalChar(uchar c)
{
    // Bytes from 128 up are accepted without decoding. The parameter has to be unsigned for this,
    // because a signed char would hold them as negative numbers.
    if (isLetterOrDigit(c) || c >= 128)
        return true;
    switch (c) {
    case '!': case '#': case '$': case '%': case '&': case '\'': case '*': case '+': case '-':
    case '=': case '?': case '^': case '_': case '{': case '|': case '}': case '~': case '`':
        return true;
    default:
        return false;
    }
}

} // namespace

bool IsValidSipUri(const QByteArray& text, bool peerToPeer)
{
    // Only the prefix is upper-cased, so the rest of the text is checked as it was written.
    if (!text.left(4).toUpper().startsWith("SIP:"))
        return false;

    // One pass over the bytes after the prefix. Local, AfterDot and Quoted cover the part before
    // the '@', the other three the host. LabelStart waits for the first character of a host label,
    // Label is inside one, and Hyphens follows one or more '-'.
    enum State { Local, AfterDot, Quoted, LabelStart, Label, Hyphens };
    // Starting in Local lets an '@' come first, which is how an empty user part is accepted.
    State state = Local;
    int labels = 0;
    for (qsizetype i = 4; i < text.size(); ++i) {
        const uchar c = uchar(text[i]);
        switch (state) {
        case Local:
            if (c == '.')
                state = AfterDot;
            else if (c == '@') {
                // The '@' opens the first host label, so the count starts at 1 here and grows with
                // each dot in the host.
                state = LabelStart;
                labels = 1;
            } else if (!isSipLocalChar(c))
                return false;
            break;
        case AfterDot:
            if (isSipLocalChar(c))
                state = Local;
            else if (c == '"')
                state = Quoted;
            else
                return false;
            break;
        case Quoted:
            // A quoted user part is taken whole but never accepted.
            break;
        case LabelStart:
            // Refuses an empty label, as in "host..net", and one that begins with a hyphen.
            if (!isLetterOrDigit(c))
                return false;
            state = Label;
            break;
        case Label:
            if (c == '.') {
                ++labels;
                state = LabelStart;
            } else if (c == '-')
                state = Hyphens;
            else if (!isLetterOrDigit(c))
                return false;
            break;
        case Hyphens:
            // Hyphens may repeat but need a letter or digit after them. A dot here is refused, so
            // no label can end in a hyphen.
            if (isLetterOrDigit(c))
                state = Label;
            else if (c != '-')
                return false;
            break;
        }
    }
    if (state != Label || labels < 2)
        return false;

    // The first '@' is the only one: the scan leaves the user part at it, and no host state
    // accepts another.
    const QByteArray host = text.mid(text.indexOf('@') + 1);
    const bool numeric = std::all_of(host.begin(), host.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
    if (numeric || peerToPeer)
        return CheckIPAddressText(host).isEmpty();
    return true;
}

bool IsValidSipServerAddress(const QByteArray& text)
{
    const qsizetype at = text.toUpper().indexOf("SIP:");
    // The prefix may stand anywhere, not just at the start. For "sip:" alone, at is 0 and 4 < 4
    // fails; "sip:x" passes.
    return at >= 0 && at + 4 < text.size();
}

// ---- Console programs ---------------------------------------------------------

namespace {

// Why a program could not be started, as the errno value execve would give.
int startErrorCode(const QString& program)
{
    // Called after a start has already failed, so it looks for the likeliest reason afterwards.
    // The file system may have changed since the attempt.
    if (program.isEmpty())
        return ENOENT;
    // A name with a slash is a path and is examined directly; a bare name is looked up in the
    // search path at the end.
    if (program.contains(QLatin1Char('/'))) {
        const QFileInfo info(program);
        if (!info.exists())
            return ENOENT;
        if (info.isDir() || !info.isExecutable())
            return EACCES;
        // The file exists and may be executed, yet it did not start, so the format error is what
        // remains.
        return ENOEXEC;
    }
    return QStandardPaths::findExecutable(program).isEmpty() ? ENOENT : ENOEXEC;
}

} // namespace

int RunConsoleProcess(const QString& program, const QStringList& arguments,
                      const std::function<void(const QByteArray&)>& onOutput, int timeoutMs)
{
    // The program writes in the system's encoding; the rest of the program
    // keeps 8-bit text. The decoder keeps state, so a character split across
    // two pieces still comes out whole.
    QStringDecoder decoder(QStringDecoder::System);
    // Stays empty when the caller wants no output, and RunProcess then gets an empty callback.
    std::function<void(const QByteArray&)> forward;
    if (onOutput) {
        // Captures the decoder and onOutput by reference, so this callback must not be kept beyond
        // the current call.
        forward = [&](const QByteArray& piece) {
            const QString text = decoder.decode(piece);
            // A piece that holds only the first bytes of a character decodes to nothing; the
            // decoder keeps them and the text follows with the next piece.
            if (!text.isEmpty())
                onOutput(text.toLatin1());
        };
    }
    const platform::ProcessResult result = platform::RunProcess(program, arguments, forward, timeoutMs);
    if (!result.started)
        return startErrorCode(program);
    // A time-out is only reported here. The caller still receives the exit code from the result
    // and gets no separate sign that the program was stopped.
    if (result.timedOut)
        Console().AddWarning("Program " + program.toLocal8Bit() + " did not finish in time and was stopped");
    return result.exitCode;
}

// ---- Program file, folders, system ------------------------------------------

#ifndef QNMS_VERSION_TEXT
#define QNMS_VERSION_TEXT ""
#endif
#ifndef QNMS_PRE_RELEASE
// Both values are meant to come from the build. With the default empty version text, GetExeVersion
// finds one empty part, cannot read it as a number and returns false.
#define QNMS_PRE_RELEASE 0
#endif

bool GetExeVersion(quint16& major, quint16& minor, quint16& release, quint16& build, bool& preRelease)
{
    const QStringList parts = QString::fromLatin1(QNMS_VERSION_TEXT).split(QLatin1Char('.'));
    if (parts.size() > 4)
        return false;
    // Parts that are not given stay 0, so "2.1" reads as 2.1.0.0.
    quint16 numbers[4] = {0, 0, 0, 0};
    for (int i = 0; i < parts.size(); ++i) {
        bool ok = false;
        const uint n = parts[i].toUInt(&ok);
        // The limit is tested before the narrowing below, where 65536 would wrap to 0.
        if (!ok || n > 0xFFFF)
            return false;
        numbers[i] = quint16(n);
    }
    // The results are written only after every part has been read, so a false return leaves the
    // caller's variables unchanged.
    major = numbers[0];
    minor = numbers[1];
    release = numbers[2];
    build = numbers[3];
    preRelease = QNMS_PRE_RELEASE != 0;
    return true;
}

namespace {

bool deleteTree(const QString& path)
{
    QDir dir(path);
    // Hidden and system entries have to be listed too, since one left behind would make the rmdir
    // at the end fail. Leaving out "." and ".." keeps the recursion from entering the folder
    // itself or its parent.
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QString child = entry.filePath();
        // isDir follows a link to its target, so the link test is what keeps the recursion out of
        // folders outside the tree; the link itself goes through QFile::remove.
        const bool ok = (entry.isDir() && !entry.isSymLink()) ? deleteTree(child) : QFile::remove(child);
        if (!ok)
            return false;
    }
    // rmdir takes only an empty folder, so the contents have to go first. After a failure, what
    // was already deleted stays deleted.
    return QDir().rmdir(path);
}

} // namespace

bool DeleteFolderTree(const QString& folder)
{
    QString path = folder;
    // A trailing slash would make the system look at a link's target instead of the link, and the
    // link test below would miss it. The size limit keeps one character, so "///" shrinks to "/"
    // and is refused next.
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    if (path.isEmpty() || path == QLatin1String("/"))
        return false;
    // Only folders: a link to a folder is removed as a link, its target stays.
    const QFileInfo info(path);
    // Also false for a plain file and for a folder that does not exist, so deleting a missing
    // folder counts as a failure.
    if (!info.isDir())
        return false;
    if (info.isSymLink())
        return QFile::remove(path);
    return deleteTree(path);
}

bool IsManagementApplicationTitle(const QString& title)
{
    const QString upper = title.toUpper();
    // The two fixed names match in any letter case, but "Management System" is searched in the
    // original title and must be spelled exactly so. GetAppName's default name contains it.
    return upper == QLatin1String("QEL_GENERIC_CONTROL_SYSTEM") || upper == QLatin1String("QEL_CMS") ||
           title.contains(QLatin1String("Management System"));
}

bool IsManagementApplication()
{
    // Depends on the application name being set beforehand; with an empty name the answer is
    // false.
    return IsManagementApplicationTitle(QCoreApplication::applicationName());
}

qint64 GetAvailablePhysicalMemory()
{
    return qint64(platform::AvailablePhysicalMemory());
}

qint64 GetTotalPhysicalMemory()
{
    return qint64(platform::TotalPhysicalMemory());
}

qint64 FileSizeOf(const QString& fileName)
{
    QFile file(fileName);
    // Opening the file proves it can be read, so an unreadable file gives 0 even though its size
    // could be queried. An empty file gives 0 as well.
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return 0;
    return file.size();
}

QString SecondsToText(int seconds)
{
    // Pads to two digits but never cuts: 3725 gives "01 hours, 02 minutes, 05 seconds", and 360000
    // gives "100 hours, 00 minutes, 00 seconds".
    const auto two = [](int n) { return QString::number(n).rightJustified(2, QLatin1Char('0')); };
    return QStringLiteral("%1 hours, %2 minutes, %3 seconds")
        .arg(two(seconds / 3600), two((seconds % 3600) / 60), two(seconds % 60));
}
