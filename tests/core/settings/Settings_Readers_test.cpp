/*
 * Checks how the program's settings are read from ConfigOptions.ini, ViewLevels.ini, sizes.ini and
 * the registry file. A table of cases covers the simple readers: each case writes an ini text,
 * calls one reader and compares the result as text. The single tests below cover what needs
 * several steps, such as caching, console warnings and folder building. The fixture gives each
 * test fresh folders and forgets the cached names, so a file written by one test is not read by
 * the next.
 */
#include "Settings_Fixture.h"

#include "platform/Ini_File.h"

#include <QDir>
#include <functional>

namespace {

// These overloads turn every reader's result into text, so that one table can hold readers of
// different types. Without the one for bool, a bool would be promoted to int and read "1" instead
// of "true".
QString text(bool b) { return b ? "true" : "false"; }
QString text(int n) { return QString::number(n); }
// Needed beside int: an unsigned value converts equally well to int and to bool, so the call would
// be ambiguous without it.
QString text(quint32 n) { return QString::number(n); }
QString text(const QString& s) { return s; }

// Wraps a reader for later use instead of calling it. The table is built before any test runs,
// when no test folder exists yet; the reader may run only after the case has written its file.
template <typename F>
std::function<QString()> reader(F f)
{
    // The return type of f picks the text overload at compile time.
    return [f] { return text(f()); };
}

// One row of the table: a file, the reader to call and the text its result must give.
struct ReaderCase {
    // Becomes part of the test's name, so it must be unique in the table and use only letters,
    // digits and underscores.
    const char* name;
    QByteArray ini; // whole ConfigOptions.ini; empty: no file
    std::function<QString()> read;
    QString expected;
};

// Section and key names in the fixtures use other letter cases than the
// program does on purpose: ini names compare without regard to case.
const ReaderCase kReaderCases[] = {
    {"AppNameEmpty", "[APPEARANCE]\nappname=\n", reader(GetAppName), "Network Management System"},
    {"AppNameMissing", "", reader(GetAppName), "Network Management System"},
    {"AppNameSet", "[appearance]\nAPPNAME=Studio Control\n", reader(GetAppName), "Studio Control"},
    {"FTPTimeoutNotANumber", "[configoptions]\nftptimeout=soon\n", reader(GetFTPTimeout), "30000"},
    {"FTPTimeoutMissing", "", reader(GetFTPTimeout), "30000"},
    {"FTPTimeoutBelowFloor", "[ConfigOptions]\nFTPTimeout=5\n", reader(GetFTPTimeout), "30"},
    {"FTPTimeoutAboveCeiling", "[ConfigOptions]\nFTPTimeout=200000\n", reader(GetFTPTimeout), "120000"},
    {"FTPTimeoutInRange", "[ConfigOptions]\nFTPTimeout= 90000 \n", reader(GetFTPTimeout), "90000"},
    {"FTPTimeoutHex", "[ConfigOptions]\nFTPTimeout=0x100\n", reader(GetFTPTimeout), "256"},
    {"ThrottleNotANumber", "[ConfigOptions]\nFTPBandwidthThrottleBPS=fast\n", reader(GetFTPBandwidthThrottle), "0"},
    {"UnitLogLimitMissing", "", reader(GetMaxUnitLogBytes), "4194304"},
    {"UnitLogLimitSet", "[ConfigOptions]\nMaxUnitLogBytes=65536\n", reader(GetMaxUnitLogBytes), "65536"},
    {"UnitLogLimitZero", "[ConfigOptions]\nMaxUnitLogBytes=0\n", reader(GetMaxUnitLogBytes), "4194304"},
    {"UnitLogLimitNotANumber", "[ConfigOptions]\nMaxUnitLogBytes=big\n", reader(GetMaxUnitLogBytes), "4194304"},
    {"ThrottleSet", "[CONFIGOPTIONS]\nftpbandwidththrottlebps=4096\n", reader(GetFTPBandwidthThrottle), "4096"},
    {"TickRateZero", "[ConfigOptions]\nTickRate=0\n", reader(GetTickRate), "10"},
    {"TickRateMissing", "", reader(GetTickRate), "100"},
    {"TickRateSet", "[configOPTIONS]\ntickrate=40\n", reader(GetTickRate), "40"},
    {"PollRateZeroIsRaised", "[ConfigOptions]\nPollRate=0\n", reader(GetPollRate), "1"},
    {"PollRateNegativeIsRaised", "[ConfigOptions]\nPollRate=-4\n", reader(GetPollRate), "1"},
    {"PollRateMissing", "", reader(GetPollRate), "10"},
    {"PollRateNotANumber", "[ConfigOptions]\nPollRate=often\n", reader(GetPollRate), "10"},
    {"PollRateSet", "[ConfigOptions]\npollrate=3\n", reader(GetPollRate), "3"},
    {"InactiveTimeoutMissing", "", reader(GetInactiveTimeout), "0"},
    {"InactiveTimeoutSet", "[ConfigOptions]\nInactiveTimeout=600000\n", reader(GetInactiveTimeout), "600000"},
    {"InactiveTimeoutNegative", "[ConfigOptions]\nInactiveTimeout=-1\n", reader(GetInactiveTimeout), "0"},
    {"JournalistNoTimerBlanks", "[Appearance]\nJournalistNoTimer=  1  \n", reader(IsJournalistTimerEnabled), "false"},
    {"JournalistNoTimerYes", "[Appearance]\nJournalistNoTimer=yes\n", reader(IsJournalistTimerEnabled), "true"},
    {"JournalistNoTimerMissing", "", reader(IsJournalistTimerEnabled), "true"},
    {"JournalistManualDisabled", "[appearance]\njournalistmanualdisabled=1\n", reader(IsJournalistManualEnabled), "false"},
    {"JournalistNoDetail", "[Appearance]\nJournalistNoDetail=0\n", reader(IsJournalistDetailEnabled), "true"},
    {"JournalistQueueing", "[Appearance]\nJournalistQueueing=1\n", reader(IsJournalistQueueingEnabled), "true"},
    {"JournalistQueueingMissing", "", reader(IsJournalistQueueingEnabled), "false"},
    {"JournalistOnlyTwo", "[Appearance]\nJournalistOnly=2\n", reader(IsJournalistOnly), "false"},
    {"EmulatedUnitOnly", "[APPEARANCE]\nEMULATEDUNITONLY=1\n", reader(IsEmulatedUnitOnly), "true"},
    {"InitialDefaultIPTrimmed", "[Appearance]\nInitialDefaultIP= 10.0.0.9 \n", reader(GetInitialDefaultIP), "10.0.0.9"},
    {"InitialDefaultIPMissing", "", reader(GetInitialDefaultIP), ""},
    {"CostCodeMissing", "", reader(GetJournalistPresetCostCode), ""},
    {"CostCodeSet", "[Appearance]\nJournalistPresetCostCode=CC-12\n", reader(GetJournalistPresetCostCode), "CC-12"},
    {"LogsFromDB", "[logs]\nfromdb=1\n", reader(IsLogsFromDB), "true"},
    {"LogsFromFile", "[Logs]\nFromDB=\n", reader(IsLogsFromDB), "false"},
    {"HostEmpty", "[Database]\nHost=\n", reader(GetDatabaseHost), "localhost"},
    {"HostMissing", "", reader(GetDatabaseHost), "localhost"},
    {"HostSet", "[DATABASE]\nhost= db.studio \n", reader(GetDatabaseHost), "db.studio"},
    {"UserMissing", "", reader(GetDatabaseUser), "root"},
    {"UserSet", "[Database]\nUser=nms\n", reader(GetDatabaseUser), "nms"},
    {"CatalogMissing", "", reader(GetDatabaseCatalog), "vendral"},
    {"CatalogEmpty", "[Database]\nCatalog=\n", reader(GetDatabaseCatalog), "vendral"},
    {"UpdateSrcLowerCase", "[updates]\nupdatesrc=db\n", reader(IsUpdateSourceDB), "true"},
    {"UpdateSrcWeb", "[Updates]\nUpdateSrc=WEB\n", reader(IsUpdateSourceDB), "false"},
    {"UpdateSrcMissing", "", reader(IsUpdateSourceDB), "false"},
    {"PassiveFTPMissing", "", reader(GetPassiveFTP), "false"},
    {"PassiveFTPOn", "[ConfigOptions]\nPassiveFTP=1\n", reader(GetPassiveFTP), "true"},
    {"EngineerModeNotANumber", "[ConfigOptions]\nEngineerMode=on\n", reader(GetEngineerMode), "false"},
    {"EngineerModeNonZero", "[ConfigOptions]\nengineermode=7\n", reader(GetEngineerMode), "true"},
    {"EmbeddedBrowser", "[ConfigOptions]\nEmbeddedBrowser=1\n", reader(GetEmbeddedBrowser), "true"},
    {"MonitorMissing", "", reader(GetMonitorMode), "false"},
    {"MonitorOn", "[CONFIGOPTIONS]\nMONITOR=1\n", reader(GetMonitorMode), "true"},
    {"FastPollLevelsMissing", "", reader(GetFastPollLevels), "true"},
    {"FastPollLevelsOff", "[ConfigOptions]\nFastPollLevels=0\n", reader(GetFastPollLevels), "false"},
    {"PersistFullLogs", "[ConfigOptions]\nPersistFullLocalMachineLogs=1\n", reader(GetPersistFullLocalMachineLogs), "true"},
    {"UnitStartupSeparationMissing", "", reader(GetUnitStartupSeparation), "0"},
    {"UnitStartupSeparationSet", "[ConfigOptions]\nUnitStartupSeparation=250\n", reader(GetUnitStartupSeparation), "250"},
    {"WanScanWindowMissing", "", reader(GetWanScanWindow), "100"},
    {"WanScanWindowSet", "[ConfigOptions]\nwanscanwindow=20\n", reader(GetWanScanWindow), "20"},
    {"HierarchicalGraphicsPath", "[ConfigOptions]\nHierarchicalGraphicsPath=maps\n", reader(GetHierarchicalGraphicsPath), "maps"},
    {"DefaultBaseIPMissing", "", reader(GetDefaultBaseIP), "192.168.100.1"},
    {"DefaultBaseIPEmpty", "[Network]\nDefaultBaseIP=\n", reader(GetDefaultBaseIP), "192.168.100.1"},
    {"DefaultBaseIPValid", "[network]\ndefaultbaseip=10.20.30.1\n", reader(GetDefaultBaseIP), "10.20.30.1"},
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one from SettingsTest.
class ConfigOptionReaders : public SettingsTest, public ::testing::WithParamInterface<ReaderCase> {};

} // namespace

// Three outcomes are covered. A usable value is taken as it is, with blanks around it ignored and
// hex accepted: " 90000 " gives 90000 and 0x100 gives 256. A missing or unreadable value gives the
// default, so FTPTimeout=soon becomes 30000. A number out of range is moved to the nearest limit:
// an FTPTimeout of 5 becomes 30 and 200000 becomes 120000. The default and the limit can differ,
// as with TickRate, where a missing key gives 100 but 0 gives 10.
TEST_P(ConfigOptionReaders, GiveValueDefaultOrClampedValue)
{
    const ReaderCase& c = GetParam();
    // The "Missing" cases have no text and must run without the file; writing an empty one would
    // test something else.
    if (!c.ini.isEmpty())
        WriteConfig(c.ini);
    EXPECT_EQ(c.read(), c.expected);
}

// Names each test after its row, as in
// Settings/ConfigOptionReaders.GiveValueDefaultOrClampedValue/AppNameEmpty, so a failure points to
// the case rather than to an index.
INSTANTIATE_TEST_SUITE_P(Settings, ConfigOptionReaders, ::testing::ValuesIn(kReaderCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsTest, ReadConfigOptionMarksMissingKeysAndKeepsEmptyValues)
{
    // No file exists yet. The marker repeats the section and key as the caller spelled them.
    EXPECT_EQ(ReadConfigOption("Appearance", "AppName"), "not found [Appearance],AppName=");
    WriteConfig("[appearance]\nappname=\n");
    // A key that is present but empty gives an empty string, not the marker, so callers can tell
    // the two apart.
    EXPECT_EQ(ReadConfigOption("Appearance", "AppName"), "");
    EXPECT_TRUE(IsNotFound(ReadConfigOption("Appearance", "Other")));
}

TEST_F(SettingsTest, DefaultBaseIPReportsAnInvalidAddress)
{
    // 300 does not fit in one part of an IPv4 address. The reader then returns an error text in
    // place of the address, so a caller can't take every result as an address.
    WriteConfig("[Network]\nDefaultBaseIP=300.1.2.3\n");
    const QString result = GetDefaultBaseIP();
    EXPECT_TRUE(result.startsWith("Read Base IP Address. Invalid entry in ConfigOptions.ini field - DefaultBaseIP "))
        << result.toStdString();
    // Something must follow the fixed part of the message.
    EXPECT_GT(result.size(), QString("Read Base IP Address. Invalid entry in ConfigOptions.ini field - DefaultBaseIP ").size());
}

TEST_F(SettingsTest, BadNumbersLeaveAConsoleWarning)
{
    WriteConfig("[ConfigOptions]\nInactiveTimeout=-20\nPollRate=0\n");
    // Also the index of the first line added from here on: the warning for InactiveTimeout lands
    // at before and the one for PollRate at before + 1, in the order of the calls.
    const int before = ConsoleLineCount();
    EXPECT_EQ(GetInactiveTimeout(), 0u);
    EXPECT_EQ(GetPollRate(), 1);
    // An assertion that stops the test, because the lines below index into the list and would run
    // past its end if a warning were absent.
    ASSERT_EQ(ConsoleLineCount(), before + 2);
    EXPECT_TRUE(Console().Lines()[before].startsWith("Warning : ")) << Console().Lines()[before].constData();
    // The warning names the value found in the file, -20, and not the 0 that is used instead.
    EXPECT_TRUE(Console().Lines()[before].contains("InactiveTimeout -20"));
    EXPECT_TRUE(Console().Lines()[before + 1].contains("PollRate 0"));
}

TEST_F(SettingsTest, AppNameIsReadOnceForTheRun)
{
    WriteConfig("[Appearance]\nAppName=First\n");
    EXPECT_EQ(GetAppName(), "First");
    // The first call has cached the name, so this change goes unseen until ResetAppNameCache,
    // which the fixture calls around each test.
    WriteConfig("[Appearance]\nAppName=Second\n");
    EXPECT_EQ(GetAppName(), "First");
    // Every other reader sees the file as it is now.
    WriteConfig("[Appearance]\nAppName=Second\nJournalistOnly=1\n");
    EXPECT_TRUE(IsJournalistOnly());
}

TEST_F(SettingsTest, SplashGraphicNeedsAnExistingFile)
{
    // Three steps: no setting, a setting whose file does not exist, and a setting with its file.
    // Only the last gives a path; the others give an empty string.
    EXPECT_EQ(GetSplashGraphic(), "");
    WriteConfig("[Appearance]\nSplashGraphic=splash.bmp\n");
    EXPECT_EQ(GetSplashGraphic(), "");
    // The name is looked up in the Graphics folder below the data folder. Two bytes are enough, as
    // the file only has to exist.
    folders->WriteDataFile("Graphics/splash.bmp", "BM");
    EXPECT_EQ(GetSplashGraphic(), folders->DataFolder() + "Graphics/splash.bmp");
}

TEST_F(SettingsTest, FoldersEndInADelimiter)
{
    EXPECT_EQ(GetDataFolder(), folders->DataFolder());
    EXPECT_EQ(GetGraphicsFolder(), folders->DataFolder() + "Graphics/");

    // A global of the program, so it is put back at the end. The checks in between are EXPECT and
    // not ASSERT, which would leave the test before the restore.
    const QString saved = HierarchicalGraphicsPath;
    HierarchicalGraphicsPath = "";
    EXPECT_EQ(GetHierarchicalGraphicsFolder(), GetGraphicsFolder());
    // Outer blanks are cut, the backslash becomes a slash and the closing delimiter is added,
    // giving "maps/north/". The next value already ends in a slash and must not get a second one.
    HierarchicalGraphicsPath = "  maps\\north  ";
    EXPECT_EQ(GetHierarchicalGraphicsFolder(), GetGraphicsFolder() + "maps/north/");
    HierarchicalGraphicsPath = "maps/";
    EXPECT_EQ(GetHierarchicalGraphicsFolder(), GetGraphicsFolder() + "maps/");
    HierarchicalGraphicsPath = saved;
}

TEST_F(SettingsTest, ViewLevelsNamesOnlyWithinTheLevelCount)
{
    // Without ViewLevels.ini there is one level, and it has no name.
    EXPECT_EQ(GetNumberOfLevels(), 1);
    EXPECT_EQ(GetLevelName(1), "");
    // Names for levels 3 and 0 are in the file on purpose. With a count of 2 only levels 1 and 2
    // are valid, so the others must give an empty name although their keys exist.
    folders->WriteDataFile("ViewLevels.ini",
                           "[viewlevels]\nnumberoflevels=2\nlevelname1=Region\nLEVELNAME2=Site\nLevelName3=Stale\n"
                           "LevelName0=Zero\n");
    EXPECT_EQ(GetNumberOfLevels(), 2);
    EXPECT_EQ(GetLevelName(1), "Region");
    EXPECT_EQ(GetLevelName(2), "Site");
    EXPECT_EQ(GetLevelName(3), "");
    EXPECT_EQ(GetLevelName(0), "");
    EXPECT_EQ(GetLevelName(-1), "");
}

TEST_F(SettingsTest, SizesIniKeepsOtherKeys)
{
    ASSERT_TRUE(WriteSizesIni("FTP File Sizes", "boot", 1024));
    ASSERT_TRUE(WriteSizesIni("FTP File Sizes", "image", 2048));
    // The same key in another letter case must replace the first value, not add a second key: boot
    // ends at 4096 and image keeps 2048.
    ASSERT_TRUE(WriteSizesIni("FTP File Sizes", "BOOT", 4096));
    // Reads the file back through a separate object, so the check sees what reached the disk. The
    // default of -1 would reveal a lost key.
    platform::TIniFile sizes(folders->DataFolder() + "sizes.ini");
    EXPECT_EQ(sizes.ReadInteger("FTP File Sizes", "boot", -1), 4096);
    EXPECT_EQ(sizes.ReadInteger("FTP File Sizes", "image", -1), 2048);
}

TEST_F(SettingsTest, RegistryReadersUseDefaultsAndIgnoreLetterCase)
{
    // No registry file has been written yet, so the default passed in comes back.
    EXPECT_TRUE(ReadRegistryBool("GUI", "Flash Minor Alarms In TreeView", true));
    EXPECT_EQ(ReadRegistryInteger("GUI", "Log Update Time", 60), 60);
    WriteRegistry("[gui]\nlog update time=15\nAUTO CLEAR LOGS=1\n");
    // The stored values, 15 and 1, differ from the defaults passed here, 60 and false, so a match
    // proves that the key was found despite its letter case.
    EXPECT_EQ(ReadRegistryInteger("GUI", "Log Update Time", 60), 15);
    EXPECT_TRUE(ReadRegistryBool("GUI", "Auto Clear Logs", false));
}
