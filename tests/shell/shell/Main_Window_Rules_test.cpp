/*
 * Checks the main window's rules as plain function calls: who may run which action, the status bar
 * and caption texts, the limit on log size, the log backups, the window's place on the screen, and
 * the refusals given before a unit is added or the SIP dialer starts. The larger rule sets are
 * tables whose rows each hold an input and its expected result. Tests that touch log files write
 * real ones into temporary folders and reset the cached data folder before and after. Where
 * several conditions could refuse at once, rows are built to show which one is checked first.
 */
#include "Main_Window_Rules.h"

#include "Unit_Test_Support.h"
#include "base/Unit_Menu.h"

#include "Rect_Printer.h"
#include "Test_Environment.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <climits>

// Access levels of the actions, as a table: action, level, monitor mode, allowed.
struct TAccessCase {
    TMainAction Action;
    TUser_Type Level;
    bool Monitor;
    bool Allowed;
};

class ActionAccess : public ::testing::TestWithParam<TAccessCase> {};

TEST_P(ActionAccess, FollowsTheUserLevel)
{
    const TAccessCase& c = GetParam();
    EXPECT_EQ(ActionAllowedForLevel(c.Action, c.Level, c.Monitor), c.Allowed);
}

// Pairs of rows that differ in one column isolate one rule: AddUnit for utReadOnly is refused with
// Monitor false and allowed with it true, while CurrentAlarms stays refused for the same user even
// in Monitor mode.
INSTANTIATE_TEST_SUITE_P(Levels, ActionAccess,
    ::testing::Values(
        // Unit management: everyone but read-only users, who may in Monitor mode.
        TAccessCase { TMainAction::AddUnit, utNormal, false, true },
        TAccessCase { TMainAction::AddUnit, utReadOnly, false, false },
        TAccessCase { TMainAction::AddUnit, utReadOnly, true, true },
        TAccessCase { TMainAction::DeleteUnit, utReadOnly, true, true },
        TAccessCase { TMainAction::NetWizard, utReadOnly, false, false },
        // Logs and alarms: never read-only, Monitor mode or not.
        TAccessCase { TMainAction::Logs, utReadOnly, true, false },
        TAccessCase { TMainAction::CurrentAlarms, utReadOnly, true, false },
        TAccessCase { TMainAction::CurrentAlarms, utNormal, false, true },
        TAccessCase { TMainAction::AlarmConfig, utAdmin, false, true },
        // Users: administrators only.
        TAccessCase { TMainAction::Users, utNormal, false, false },
        TAccessCase { TMainAction::Users, utReadOnly, true, false },
        TAccessCase { TMainAction::Users, utAdmin, false, true },
        TAccessCase { TMainAction::Users, utInstallationAdmin, false, true },
        // An unknown level byte (a TUser_Type is any one-byte value).
        TAccessCase { TMainAction::Users, TUser_Type(9), false, false },
        // Always and never.
        TAccessCase { TMainAction::Settings, utReadOnly, false, true },
        TAccessCase { TMainAction::Tree, utReadOnly, false, true },
        TAccessCase { TMainAction::Copy, utAdmin, false, false },
        TAccessCase { TMainAction::Paste, utInstallationAdmin, true, false }));

TEST(StatusBarTexts, UserPanelNamesTheLevel)
{
    // The word in brackets follows the level alone, never the name, and both administrator levels
    // read as Admin.
    EXPECT_EQ(UserPanelText("Read Only User", utReadOnly), "User: Read Only User (Read only)");
    EXPECT_EQ(UserPanelText("ann", utNormal), "User: ann (Normal)");
    EXPECT_EQ(UserPanelText("bob", utAdmin), "User: bob (Admin)");
    EXPECT_EQ(UserPanelText("eve", utInstallationAdmin), "User: eve (Admin)");
    EXPECT_EQ(UserPanelText("x", TUser_Type(7)), "User: x (Unknown)"); // an unknown level byte
}

TEST(StatusBarTexts, CountsByAlarmState)
{
    TUnitCounts none;
    // With no units both texts drop their breakdown in brackets instead of listing zeros.
    EXPECT_EQ(UnitsPanelText(none), "Units: 0");
    EXPECT_EQ(AlarmedUnitsPanelText(none), "Alarmed Units: 0");

    TUnitCounts three;
    // One of these states is the disconnected one and two are alarms, so the total of 3 splits
    // into 1 and 2.
    for (quint8 state : { 4, 6, 7 })
        three.Count(state);
    EXPECT_EQ(UnitsPanelText(three), "Units: 3 (Disconnected: 1)");
    EXPECT_EQ(AlarmedUnitsPanelText(three), "Alarmed Units: 2 (Critical: 1, Major: 1, Minor: 0)");

    // Bit 7 (the flash phase) does not count; searching and normal count nowhere else.
    TUnitCounts masked;
    // With bit 7 cleared, 0x85 is 5 and 0x81 is 1. All five states raise the total, but only two
    // of them fall into a group, so the groups need not add up to the total.
    for (quint8 state : { 0x85, 0x81, 0, 2, 3 })
        masked.Count(state);
    EXPECT_EQ(UnitsPanelText(masked), "Units: 5 (Disconnected: 1)");
    EXPECT_EQ(AlarmedUnitsPanelText(masked), "Alarmed Units: 1 (Critical: 0, Major: 0, Minor: 1)");
    EXPECT_EQ(LevelPanelText("Site"), "Level: Site");
}

TEST(MainCaption, BuildNumberAndPreRelease)
{
    // Monitor mode leaves the build number empty.
    EXPECT_EQ(MainCaption("Test NMS", "", false), "Test NMS (Build #)");
    EXPECT_EQ(MainCaption("Network Management System", "1234", true),
        "Network Management System (Build #1234 Pre-release)");
}

TEST(LogSizeGuardRules, LimitIsTheSmallerOfTheCeilingAndAFifthOfTheMemory)
{
    // A fifth of 1073741824 is 214748364.8, cut to a whole byte. The text cuts as well: 214748364
    // / 1048576 is 204.8 and shows as 204 MB.
    EXPECT_EQ(LogSizeLimit(1073741824LL), 214748364);
    EXPECT_EQ(LogSizeWarningText(LogSizeLimit(1073741824LL)),
        "The combined size of accumulated Logs and Alarms exceeds 204 MB.");
    // A fifth of this memory would be 1717986918 bytes, so the ceiling of 250 * 1048576 =
    // 262144000 applies.
    EXPECT_EQ(LogSizeLimit(8LL * 1073741824LL), 262144000);
    EXPECT_EQ(LogSizeStillTooLargeText(262144000),
        "After the purge, the log files still exceed 250 MB. You must reduce the size of the logs before continuing.");
    // A system that reports no memory keeps the ceiling rather than a limit of 0.
    EXPECT_EQ(LogSizeLimit(0), 262144000);
}

TEST(LogSizeGuardRules, SizesAreSixtyFourBitAndMissingFilesCountZero)
{
    TempProgramFolders folders;
    ResetDataFolderCache();
    // Neither log file exists yet; each counts as zero bytes and not as an error.
    EXPECT_EQ(LogFilesSize(), 0);
    // Sparse files: more than 4 GB without using the disk.
    QFile log(folders.DataFolder() + "log.dat");
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    // 5368709120 bytes lie above 4294967296, the range of 32 bits; a sum kept in 32 bits would
    // come out as 1073741824. The LL on the first factor makes the product itself 64-bit.
    ASSERT_TRUE(log.resize(5LL * 1024 * 1024 * 1024));
    log.close();
    // The odd 119 bytes show that the second file is added to the first.
    folders.WriteDataFile("Alarm.dat", QByteArray(119, 'a'));
    EXPECT_EQ(LogFilesSize(), 5LL * 1024 * 1024 * 1024 + 119);
    // The cached path is dropped before the temporary folders go, so later tests do not look into
    // a deleted place.
    ResetDataFolderCache();
}

TEST(LogSizeGuardRules, BackupCopiesNeverOverwrite)
{
    TempProgramFolders folders;
    ResetDataFolderCache();
    const QDateTime now(QDate(2026, 3, 4), QTime(5, 6, 7));
    // Two-digit year, month and day, a double underscore, then hour, minute and second, each
    // padded with a zero.
    EXPECT_EQ(PurgeBackupStamp(now), "26_03_04__05_06_07");
    folders.WriteDataFile("log.dat", "new log");
    // Exactly the name the backup of log.dat would take at this moment, which forces the
    // collision.
    folders.WriteDataFile("log_old_26_03_04__05_06_07.dat", "older copy");
    // Alarm.dat is missing: no copy of it and no failure for it.
    EXPECT_FALSE(BackupLogFiles(now)); // the log copy exists already
    QFile kept(folders.DataFolder() + "log_old_26_03_04__05_06_07.dat");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "older copy");
    // A missing source file leaves no empty copy behind.
    EXPECT_FALSE(QFile::exists(folders.DataFolder() + "Alarm_old_26_03_04__05_06_07.dat"));

    folders.WriteDataFile("Alarm.dat", "alarms");
    // One second more changes the stamp's end from 07 to 08, so both names are free and both files
    // get copied.
    const QDateTime later = now.addSecs(1);
    EXPECT_TRUE(BackupLogFiles(later));
    EXPECT_TRUE(QFile::exists(folders.DataFolder() + "Alarm_old_26_03_04__05_06_08.dat"));
    EXPECT_TRUE(QFile::exists(folders.DataFolder() + "log_old_26_03_04__05_06_08.dat"));
    ResetDataFolderCache();
}

TEST(ProfileLevels, WarningNamesBothLevels)
{
    // The highest level found in the profile comes first, the configured number second. Swapped,
    // the text would still read well but tell the user the wrong thing.
    EXPECT_EQ(ProfileLevelsWarning(3, 1),
        "The existing profile contains objects at hierarchy levels up to 3, while the NumberOfLevels is set to 1 in "
        "the ViewLevels.ini file.\r\nYou may need to change that setting for a correct representation of the "
        "hierarchical view");
}

// ---- The main window's place on the screen -------------------------------------------

// The profile keeps the frame's outer place. Openbox frames a window with a
// 20-pixel title bar, 1-pixel sides and a 5-pixel bottom handle; placing the
// client area at the stored place put the title bar above the screen. A
// stored size below the window's minimum was fitted before the window grew
// to its minimum, past the screen's edge; figures whose sums pass the int
// range overflowed (the sanitized program stopped at start).
TEST(MainWindowPlaceRule, TheFrameLiesWithinTheScreenItOverlapsMost)
{
    // A client size. With the openbox margins the smallest frame is 576 + 2 = 578 wide and 248 +
    // 25 = 273 high, the figures in the rows for sizes below the minimum.
    const QSize minimum(576, 248); // the main window's least client size
    // Takes the place of a screen's bounds when none is known: in the last row left, top and width
    // are held to this figure, while the negative height becomes the minimum frame height of 273.
    const int reach = MainWindowPlaceReach;
    const QRect screen(0, 0, 1024, 768);
    const QRect panelled(0, 30, 1024, 738); // a 30-pixel panel at the top
    const QRect right(1024, 0, 1280, 1024);
    const QRect left(-1280, 0, 1280, 1024);
    // QMargins takes left, top, right, bottom. A 1024 by 768 frame therefore leaves a client area
    // of 1022 by 743 that starts at (1, 20).
    const QMargins openbox(1, 20, 1, 5);
    // Size is settled before position. In the row partly off the right and bottom, the 800 by 600
    // frame fits the screen and keeps its size, then moves to 1024 - 800 = 224 and 768 - 600 =
    // 168. The minimum wins over the screen: on a 500 by 200 screen the frame stays 578 by 273 at
    // the top left and sticks out.
    const struct {
        const char* Name;
        QList<QRect> Areas; // the primary first
        // Left, top, width and height of the outer frame, not its right and bottom edges.
        TStoredPlace Stored;
        QMargins Margins;
        QRect Frame;
        // The frame less the margins; with empty margins the two rectangles are equal.
        QRect Client;
    } cases[] = {
        { "the default place fills the screen", { screen }, { 0, 0, 1024, 768 }, openbox, QRect(0, 0, 1024, 768),
            QRect(1, 20, 1022, 743) },
        { "a place within the screen stays", { screen }, { 100, 50, 800, 600 }, openbox, QRect(100, 50, 800, 600),
            QRect(101, 70, 798, 575) },
        { "not framed yet: the client takes the frame's place", { screen }, { 100, 50, 800, 600 }, QMargins(),
            QRect(100, 50, 800, 600), QRect(100, 50, 800, 600) },
        { "larger than the screen shrinks", { screen }, { 0, 0, 1280, 1024 }, openbox, QRect(0, 0, 1024, 768),
            QRect(1, 20, 1022, 743) },
        { "partly off the right and bottom comes back", { screen }, { 500, 400, 800, 600 }, openbox,
            QRect(224, 168, 800, 600), QRect(225, 188, 798, 575) },
        { "a title bar above the screen comes down", { screen }, { -1, -20, 1026, 793 }, openbox,
            QRect(0, 0, 1024, 768), QRect(1, 20, 1022, 743) },
        { "a panel's strip stays free", { panelled }, { 0, 0, 1024, 768 }, openbox, QRect(0, 30, 1024, 738),
            QRect(1, 50, 1022, 713) },
        { "on the second screen stays", { screen, right }, { 1100, 100, 1000, 800 }, openbox,
            QRect(1100, 100, 1000, 800), QRect(1101, 120, 998, 775) },
        { "across two screens goes to the one holding more", { screen, right }, { 900, 100, 1000, 800 }, openbox,
            QRect(1024, 100, 1000, 800), QRect(1025, 120, 998, 775) },
        { "a screen left of the primary", { screen, left }, { -1200, 50, 1000, 700 }, openbox,
            QRect(-1200, 50, 1000, 700), QRect(-1199, 70, 998, 675) },
        { "the second screen removed: back on the primary", { screen }, { 1100, 100, 1000, 800 }, openbox,
            QRect(24, 0, 1000, 768), QRect(25, 20, 998, 743) },
        { "off every screen: on the primary", { screen, right }, { -3000, 200, 800, 600 }, openbox,
            QRect(0, 168, 800, 600), QRect(1, 188, 798, 575) },
        { "no screen known: the stored place", {}, { -3000, 200, 800, 600 }, openbox,
            QRect(-3000, 200, 800, 600), QRect(-2999, 220, 798, 575) },
        { "below the minimum near the bottom-right corner: the minimum, within the screen", { screen },
            { 900, 700, 150, 50 }, openbox, QRect(446, 495, 578, 273), QRect(447, 515, 576, 248) },
        { "below the minimum, not framed yet", { screen }, { 900, 700, 150, 50 }, QMargins(),
            QRect(448, 520, 576, 248), QRect(448, 520, 576, 248) },
        { "a screen smaller than the minimum: at its top left", { QRect(0, 0, 500, 200) }, { 100, 100, 150, 50 },
            openbox, QRect(0, 0, 578, 273), QRect(1, 20, 576, 248) },
        { "negative sizes: the minimum", { screen }, { 100, 50, -800, -600 }, openbox, QRect(100, 50, 578, 273),
            QRect(101, 70, 576, 248) },
        { "the largest figures: the whole screen", { screen }, { INT_MAX, INT_MAX, INT_MAX, INT_MAX }, openbox,
            QRect(0, 0, 1024, 768), QRect(1, 20, 1022, 743) },
        { "the smallest figures: the minimum at the top left", { screen }, { INT_MIN, INT_MIN, INT_MIN, INT_MIN },
            openbox, QRect(0, 0, 578, 273), QRect(1, 20, 576, 248) },
        { "a place whose right and bottom pass the int range", { screen }, { INT_MAX - 100, INT_MAX - 100, 800, 600 },
            openbox, QRect(224, 168, 800, 600), QRect(225, 188, 798, 575) },
        { "the largest size at the smallest place", { screen }, { INT_MIN, INT_MIN, INT_MAX, INT_MAX }, openbox,
            QRect(0, 0, 1024, 768), QRect(1, 20, 1022, 743) },
        { "a huge size over two screens: the one holding more", { screen, right }, { 0, 0, INT_MAX, INT_MAX },
            openbox, QRect(1024, 0, 1280, 1024), QRect(1025, 20, 1278, 999) },
        { "no screen known, absurd figures: held within reach", {}, { INT_MIN, INT_MAX, INT_MAX, INT_MIN }, openbox,
            QRect(-reach, reach, reach, 273), QRect(-reach + 1, reach + 20, reach - 2, 248) },
    };
    for (const auto& c : cases) {
        // The overlap picks the screen. A frame from 900 to 1900 has 124 pixels of its width on
        // the first screen and 876 on the second, so it moves to the second and starts at 1024.
        // With no overlap at all the first area in the list, the primary, is used.
        const TMainWindowPlace place = MainWindowPlace(c.Areas, c.Stored, c.Margins, minimum);
        EXPECT_EQ(place.Frame, c.Frame) << c.Name;
        EXPECT_EQ(place.Client, c.Client) << c.Name;
        // The place saved back is placed the same: no drift over restarts.
        const QRect& f = place.Frame;
        // The frame goes back in, not the client area: storing the client's place would push the
        // window down by the 20-pixel title bar at each start. Width and height are passed because
        // QRect::right() is left + width - 1.
        EXPECT_EQ(MainWindowPlace(c.Areas, { f.left(), f.top(), f.width(), f.height() }, c.Margins, minimum).Frame, f)
            << c.Name;
    }
}

// ---- The actions' enable rules, limits and pre-checks ------------------------------

TEST(ActionRules, EveryActionHasOneRuleAndItsConditionCounts)
{
    // Each action once in the table.
    for (int i = 0; i < MainActionRuleCount; ++i)
        for (int j = i + 1; j < MainActionRuleCount; ++j)
            EXPECT_NE(MainActionRules[i].Action, MainActionRules[j].Action) << i << " " << j;

    const struct {
        TMainAction Action;
        TUser_Type Level;
        // Three flags, of which the rows show each rule using at most one: CnxWizard follows the
        // first, UpLevel the second and the DesMod actions the third, while NetworkUsage is
        // enabled with none set.
        TActionState State;
        bool Enabled;
    } cases[] = {
        { TMainAction::CnxWizard, utAdmin, {}, false },
        { TMainAction::CnxWizard, utReadOnly, { true, false, false }, true },
        { TMainAction::UpLevel, utNormal, { true, false, true }, false },
        { TMainAction::UpLevel, utReadOnly, { false, true, false }, true },
        { TMainAction::DesModAddChild, utAdmin, { true, true, false }, false },
        { TMainAction::DesModAddParallel, utNormal, { false, false, true }, true },
        { TMainAction::DesModFromDB, utReadOnly, { false, false, true }, true },
        { TMainAction::DesModToDB, utAdmin, { false, true, false }, false },
        // The level first, whatever the state.
        { TMainAction::SipDialer, utReadOnly, { true, true, true }, false },
        { TMainAction::Copy, utAdmin, { true, true, true }, false },
        { TMainAction::Users, utNormal, { true, true, true }, false },
        { TMainAction::NetworkUsage, utReadOnly, {}, true },
    };
    // Monitor mode is held at false here, so only the level and the state decide.
    for (const auto& c : cases)
        EXPECT_EQ(ActionEnabled(c.Action, c.Level, false, c.State), c.Enabled) << int(c.Action) << " " << int(c.Level);
}

TEST(ActionRules, UnitAdditionStopsAtTheViewTheLevelAndTheLimit)
{
    const QString limit = "A maximum number of units (800), supported by the NMS has been reached.\r\nNo more units can be added";
    EXPECT_EQ(UnitLimitText(), limit);
    EXPECT_EQ(BranchLimitText(), "The hierarchical object limit of 1000 is reached.\r\nNo more hierarchical objects can be added");
    const struct {
        // The path changes the wording of the view and level refusals; the text for the unit limit
        // is the same for both.
        TUnitAddPath Path;
        // The order of checks is view, level, limit. The first row fails all three and gets the
        // view's text; { false, 2, 900 } fails the last two and gets the level's. Levels 0 and 1
        // pass, 2 does not.
        TUnitAddState State;
        // An empty text means that the unit may be added.
        QString Refusal;
    } cases[] = {
        { TUnitAddPath::AddUnit, { true, 3, 900 }, "Please go to the Family Tree View to add unit(s)" },
        { TUnitAddPath::NetWizard, { true, 1, 0 }, "Please go to the Family Tree View to use Network Scan Wizard" },
        { TUnitAddPath::AddUnit, { false, 2, 900 }, "A unit cannot be added on this view level" },
        { TUnitAddPath::NetWizard, { false, 2, 0 }, "Units cannot be added on this view level" },
        { TUnitAddPath::AddUnit, { false, 1, 799 }, "" }, // the 800th unit may come
        { TUnitAddPath::AddUnit, { false, 1, 800 }, limit },
        { TUnitAddPath::NetWizard, { false, 0, 800 }, limit },
        { TUnitAddPath::NetWizard, { false, 1, 12 }, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(UnitAddRefusal(c.Path, c.State), c.Refusal);
}

// A test unit whose own answer about SIP can be set freely, so a row can make it contradict the
// features in the slots.
class SipUnit : public TTestUnit {
public:
    using TTestUnit::TTestUnit;
    bool SupportsSip() override { return Sip; }
    bool Sip = false;
};

TEST(ActionRules, SipDialerChecksTheUnitFirst)
{
    const QString notConnected = "Unable to start SIP dialer for selected unit. Please check the unit is connected.";
    const QString noSip = "Unable to start SIP dialer for selected unit. The selected unit does not support SIP.";
    const struct {
        const char* Name;
        // The type decides which test counts. Kova needs feature 12 in slot 7 or 8 and ignores the
        // unit's own answer: slot 6 is refused although ModelSip is true. Pellaro and Mivane pass
        // with neither. Cassedo, Braidcaster and Zenthar go by the unit's answer alone, so a
        // Cassedo with the feature in slot 7 is still refused.
        TQelUnitType Type;
        bool Connected;
        // Checked after the connection and before SIP support: the sign-in row has a fitting slot
        // and a positive answer, so nothing else could refuse it.
        bool NeedsSignIn;
        int SipSlot;  // slot with feature 12, 0: none
        bool ModelSip;
        QString Refusal;
    } cases[] = {
        { "not connected", utKova, false, false, 7, true, notConnected },
        { "sign-in missing", utKova, true, true, 7, true, SignInRequiredText },
        { "Kova slot 7", utKova, true, false, 7, false, "" },
        { "Kova slot 8", utKova, true, false, 8, false, "" },
        { "Kova slot 6 only", utKova, true, false, 6, true, noSip },
        { "Pellaro without a test", utPellaro, true, false, 0, false, "" },
        { "Mivane without a test", utMivane, true, false, 0, false, "" },
        { "Cassedo says no", utCassedo, true, false, 7, false, noSip },
        { "Cassedo says yes", utCassedo, true, false, 0, true, "" },
        { "stream model says yes", utBraidcaster, true, false, 0, true, "" },
        { "Zenthar says no", utZenthar, true, false, 8, false, noSip },
    };
    // No selection is a case of its own with its own text, answered before anything is read from a
    // unit.
    EXPECT_EQ(SipDialerRefusal(nullptr), "Please select a unit before proceeding.");
    for (const auto& c : cases) {
        // Adds the row's name to a failure message, since the refusal texts alone repeat across
        // rows.
        SCOPED_TRACE(c.Name);
        SipUnit unit(nullptr, c.Type);
        // A row that is not connected keeps the state and serial number the unit was built with.
        if (c.Connected) {
            unit.SetConnectionState(TAbstractQelUnit::csConnected);
            unit.SetSerialNumber("K123");
        }
        unit.NeedsAuth = c.NeedsSignIn;
        // Zero means that no slot is written at all, not that slot 0 gets the feature.
        if (c.SipSlot)
            unit.SetFeature(c.SipSlot, 12);
        unit.Sip = c.ModelSip;
        EXPECT_EQ(SipDialerRefusal(&unit), c.Refusal);
    }
}
