/*
 * Checks what ReadStartupSettings() leaves in the program's shared option variables. The tests set
 * up the sources first, through WriteRegistry() and WriteConfig() or a second set of program
 * folders, then call the reader once and compare the variables. With no source written, the
 * built-in defaults must appear; with both written, the stored values must replace them. The last
 * test covers the data folder, which is remembered between calls and worked out again by the
 * start-up reading.
 */
#include "Settings_Fixture.h"

#include <QDir>

TEST_F(SettingsTest, StartupReadingGivesDefaultsWithoutAnyFile)
{
    // Dirty every variable first so each default is really assigned.
    AutoClearLogs = DisplayGroupNumbers = NatModeEnabled = UnitPositionLocked = true;
    EngineerMode = EmbeddedBrowser = PersistFullLocalMachineLogs = PassiveFTP = MonitorMode = AutoOrganise = true;
    CriticalAlarmSoundLoop = MajorAlarmSoundLoop = MinorAlarmSoundLoop = ClearedAlarmSoundLoop = true;
    // These four default to true, so they are dirtied with false; starting from true would hide a
    // missing assignment.
    FastPollLevels = FlashMinorAlarms = FlashMajorAlarms = FlashCriticalAlarms = false;
    // -7 is not the expected default of any of these numbers, so a variable the reader skips shows
    // up in the comparison.
    LogUpdateTime = FTPTimeout = FTPBandwidthThrottle = PollRate = TickRate = -7;
    UnitStartupSeparation = WanScanWindow = AutoOrganisePlacement = -7;
    // Compared with an unsigned 0u below, hence a positive dirty value here instead of -7.
    InactiveTimeout = 7;
    HierarchicalGraphicsPath = CriticalAlarmSound = MajorAlarmSound = MinorAlarmSound = ClearedAlarmSound = "x";
    IsdnProtocols = "x";

    ReadStartupSettings();

    EXPECT_FALSE(AutoClearLogs);
    EXPECT_EQ(LogUpdateTime, 60);
    EXPECT_FALSE(DisplayGroupNumbers);
    EXPECT_FALSE(NatModeEnabled);
    EXPECT_EQ(FTPTimeout, 30000);
    EXPECT_EQ(FTPBandwidthThrottle, 0);
    EXPECT_FALSE(UnitPositionLocked);
    EXPECT_FALSE(EngineerMode);
    EXPECT_FALSE(EmbeddedBrowser);
    EXPECT_EQ(HierarchicalGraphicsPath, "");
    // The joined text is empty only if all four sound paths are empty, so one line covers them
    // all.
    EXPECT_EQ(CriticalAlarmSound + MajorAlarmSound + MinorAlarmSound + ClearedAlarmSound, "");
    EXPECT_FALSE(CriticalAlarmSoundLoop || MajorAlarmSoundLoop || MinorAlarmSoundLoop || ClearedAlarmSoundLoop);
    EXPECT_FALSE(PersistFullLocalMachineLogs);
    EXPECT_EQ(PollRate, 10);
    EXPECT_EQ(TickRate, 100);
    EXPECT_TRUE(FastPollLevels);
    EXPECT_TRUE(FlashMinorAlarms && FlashMajorAlarms && FlashCriticalAlarms);
    EXPECT_FALSE(PassiveFTP);
    EXPECT_EQ(IsdnProtocols, "");
    EXPECT_EQ(InactiveTimeout, 0u);
    EXPECT_FALSE(MonitorMode);
    EXPECT_EQ(UnitStartupSeparation, 0);
    EXPECT_EQ(WanScanWindow, 100);
    EXPECT_FALSE(AutoOrganise);
    EXPECT_EQ(AutoOrganisePlacement, 0);
}

TEST_F(SettingsTest, StartupReadingTakesRegistryAndConfigOptions)
{
    // Letter case varies on purpose: "flash major alarms in treeview" is written in lower case
    // next to its capitalised neighbours, yet its 0 must still override the default of true.
    WriteRegistry("[GUI]\nAuto Clear Logs=1\nLog Update Time=30\nFlash Minor Alarms In TreeView=0\n"
                  "flash major alarms in treeview=0\nFlash Critical Alarms In TreeView=1\nAutoOrganise=1\n"
                  "AutoOrganisePlacement=1\n"
                  "[kova]\ndisplay group numbers=1\nUnit Position Locked=1\n"
                  "[Network]\nNatModeEnabled=1\n"
                  "[AudibleAlarms]\nCritical=/snd/crit.wav\nMajor=/snd/maj.wav\nMinor=/snd/min.wav\n"
                  "Cleared=/snd/clr.wav\nCriticalLoop=1\nMajorLoop=0\nMinorLoop=1\nClearedLoop=0\n"
                  "[CassedoIsdnOptions]\nProtocols=ETSI,NI-1\n");
    // The section is in lower case here and spelled [ConfigOptions] in the last test;
    // WanScanWindow has to be found under both spellings.
    WriteConfig("[configoptions]\nFTPTimeout=45000\nFTPBandwidthThrottleBPS=8000\nEngineerMode=1\n"
                "EmbeddedBrowser=1\nHierarchicalGraphicsPath=maps\nPersistFullLocalMachineLogs=1\nPollRate=4\n"
                "TickRate=5\nFastPollLevels=0\nPassiveFTP=1\nInactiveTimeout=900000\nMonitor=1\n"
                "UnitStartupSeparation=200\nWanScanWindow=50\n");

    ReadStartupSettings();

    EXPECT_TRUE(AutoClearLogs);
    EXPECT_EQ(LogUpdateTime, 30);
    EXPECT_TRUE(DisplayGroupNumbers);
    EXPECT_TRUE(NatModeEnabled);
    EXPECT_EQ(FTPTimeout, 45000);
    EXPECT_EQ(FTPBandwidthThrottle, 8000);
    EXPECT_TRUE(UnitPositionLocked);
    EXPECT_TRUE(EngineerMode);
    EXPECT_TRUE(EmbeddedBrowser);
    EXPECT_EQ(HierarchicalGraphicsPath, "maps");
    EXPECT_EQ(CriticalAlarmSound, "/snd/crit.wav");
    EXPECT_EQ(MajorAlarmSound, "/snd/maj.wav");
    EXPECT_EQ(MinorAlarmSound, "/snd/min.wav");
    EXPECT_EQ(ClearedAlarmSound, "/snd/clr.wav");
    EXPECT_TRUE(CriticalAlarmSoundLoop);
    EXPECT_FALSE(MajorAlarmSoundLoop);
    EXPECT_TRUE(MinorAlarmSoundLoop);
    EXPECT_FALSE(ClearedAlarmSoundLoop);
    EXPECT_TRUE(PersistFullLocalMachineLogs);
    EXPECT_EQ(PollRate, 4);
    // The file says TickRate=5 but 10 is expected, so this value is raised on reading, while
    // PollRate=4 above is taken as written.
    EXPECT_EQ(TickRate, 10);
    EXPECT_FALSE(FastPollLevels);
    EXPECT_FALSE(FlashMinorAlarms);
    EXPECT_FALSE(FlashMajorAlarms);
    EXPECT_TRUE(FlashCriticalAlarms);
    EXPECT_TRUE(PassiveFTP);
    EXPECT_EQ(IsdnProtocols, "ETSI,NI-1");
    EXPECT_EQ(InactiveTimeout, 900000u);
    EXPECT_TRUE(MonitorMode);
    EXPECT_EQ(UnitStartupSeparation, 200);
    EXPECT_EQ(WanScanWindow, 50);
    EXPECT_TRUE(AutoOrganise);
    EXPECT_EQ(AutoOrganisePlacement, 1);
    // The configured "maps" is relative: it is appended to the graphics folder and gains a closing
    // slash.
    EXPECT_EQ(GetHierarchicalGraphicsFolder(), GetGraphicsFolder() + "maps/");
}

TEST_F(SettingsTest, StartupReadingForgetsTheCachedDataFolder)
{
    const QString first = GetDataFolder();
    // Creating a second set of folders changes what GetDataFolder() would compute, but not the
    // answer it already remembers from the call above.
    TempProgramFolders other;
    EXPECT_EQ(GetDataFolder(), first); // kept for the run ...
    // Must be written before the reading below. 77 differs from the default of 100, so finding it
    // proves that the options came from the new folder.
    other.WriteDataFile("ConfigOptions.ini", "[ConfigOptions]\nWanScanWindow=77\n");
    ReadStartupSettings(); // ... until start-up reading computes it again
    EXPECT_EQ(GetDataFolder(), other.DataFolder());
    EXPECT_EQ(WanScanWindow, 77);
}
