// The Ombrell unit's firmware upgrade steps as the batch runs them: the
// registered steps, the commands 126 and 127 on the wire, the installation
// progress of the status replies, the 90 s watchdog that hands the unit to
// the batch's reboot wait, and the action the planning fills.
#include "Ombrell_Upgrade_Support.h"
#include "Normal_User_Factory.h"

#include "Test_Environment.h"
#include "firmware/Upgrade_Unit_Item.h"
#include "ombrell/Ombrell.h"

#include <gtest/gtest.h>

using namespace Ombrell;

namespace {

using TCapturedZenthar = TCapturing<TZentharNG>;

// Holds one unit and an initially empty batch; a test either calls Install to bring the unit to
// the point where it has been asked to install, or feeds it status replies directly.
class OmbrellUpgrade : public ::testing::Test {
protected:
    OmbrellUpgrade()
    {
        unit.InitialiseUnit(&NormalUserFactory());
        unit.Open("10.0.0.7");
    }
    ~OmbrellUpgrade() override
    {
        // The batch is emptied while the unit, the jobs and Reports still exist. The predicate is
        // constantly false, so the next call just runs the event loop for its 5 ms, letting work
        // already queued there run before the members go.
        batch.Clear();
        ProcessUntil([] { return false; }, 5);
    }
    // A batch item for the unit whose controller action installs Package,
    // its upload done: the engine has asked the unit to install.
    TUpgradeUnitItem& Install(TFirmwarePackage& package)
    {
        // Each call adds a new item, so a test that installs more than once clears the batch in
        // between.
        item = batch.Add(&unit);
        item->Jobs = &jobs;
        item->OnActionProgress = [this](TUpgradeUnitItem&, int slot, int status, int attempt, int percent) {
            Reports.append({ slot, status, attempt, percent });
        };
        // Slots count from 1 and the collection from 0: slot 9 is GetItem(8). The other eight
        // slots do nothing, so every report a test expects carries slot 9.
        for (int slot = 1; slot <= 9; ++slot)
            item->Actions.Add()->UserAction = slot == 9 ? uaUpgrade : uaDoNothing;
        item->Actions.GetItem(8)->Package = &package;
        item->Files.AddPackage(&package);
        item->StartUpload();
        // TEndingJobs ends a job through a zero timer, so the upload can only finish while the
        // event loop runs.
        EXPECT_TRUE(ProcessUntil([this] { return item->UploadFinished; }, 2000));
        return *item;
    }
    void Status(quint8 running, quint8 step, quint8 steps, const QByteArray& firmware = "1.0.0")
    {
        Deliver(unit, Frame(2, OmbrellStatusPayload(running, step, steps, firmware)));
    }
    std::vector<QByteArray> Sent(quint8 type) const { return unit.OfType(type); }

    // Declared before the unit and the batch, so it is built before them and destroyed after them.
    // Advance moves the time the watchdogs see, so no test waits for real.
    TManualSteps steps;
    TCapturedZenthar unit;
    TUpgradeUnitCollection batch;
    TEndingJobs jobs;
    // Set by Install to the newest item; the tests do not use it again once the batch is cleared.
    TUpgradeUnitItem* item = nullptr;
    QList<TReport> Reports;
};

TEST_F(OmbrellUpgrade, EveryOmbrellModelHasItsStepsRegisteredAtStartUp)
{
    for (const TOmbrellModel& model : OmbrellModels()) {
        SCOPED_TRACE(model.ModelText);
        EXPECT_TRUE(InstallsOwnFirmware(model.Type));
        EXPECT_NE(UnitUpgradeSteps(model.Type), nullptr);
    }
    // A type outside the Ombrell models shows that the lookup can come back empty, so the check in
    // the loop means something.
    EXPECT_EQ(UnitUpgradeSteps(utKova), nullptr);
}

TEST_F(OmbrellUpgrade, TheUploadIsAnnouncedWithAnEightByteCommand126)
{
    auto package = ImagePackage({ "readme.txt", "fw_update.zip" });
    Install(*package);
    const auto notices = Sent(126);
    ASSERT_EQ(notices.size(), 1u);
    // 4B4F5641 is KOVA in ASCII and 7E is 126. The whole frame is compared, so a name or other
    // payload after the eighth byte would fail here.
    EXPECT_EQ(notices[0], FromHex("4B4F5641 00 7E 0082"));
    // The upload waits 5 s longer for the unit.
    EXPECT_EQ(jobs.Uploads, 1);
    EXPECT_EQ(jobs.Delay, 5);
}

TEST_F(OmbrellUpgrade, Command127NamesTheFirstImageWhoseNameContainsZip)
{
    // 251 letters and the four characters of .zip make 255; the last row puts one more in front,
    // 256, and expects no command at all.
    const QByteArray longName = QByteArray(251, 'a') + ".zip"; // 255 characters
    struct Row {
        const char* Name;
        QList<QByteArray> Images;
        QByteArray Installed; // empty: no command 127
    };
    const Row rows[] = {
        { "a text, then the image", { "readme.txt", "fw_update.zip" }, "fw_update.zip" },
        { "any case", { "FW_2_1.ZIP", "other.zip" }, "FW_2_1.ZIP" },
        { ".zip inside the name counts", { "zip.txt", "pack.ZIP.bak" }, "pack.ZIP.bak" },
        { "no .zip in any name", { "zip.txt", "readme_zip" }, "" },
        { "the longest name the command takes", { longName }, longName },
        { "a longer one", { "b" + longName }, "" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        unit.Sent.clear();
        Reports.clear();
        // A fresh package per row. It lives to the end of the loop body, so the batch is cleared
        // while the package its action points to still exists.
        auto package = ImagePackage(row.Images);
        TUpgradeUnitItem& installing = Install(*package);
        const auto starts = Sent(127);
        if (row.Installed.isEmpty()) {
            EXPECT_TRUE(starts.empty());
            EXPECT_FALSE(unit.UpgradeWatchdog.IsActive());
            // Nothing to install ends the unit's action at once.
            EXPECT_TRUE(installing.Finished);
            EXPECT_FALSE(installing.Succeeded);
        } else {
            ASSERT_EQ(starts.size(), 1u);
            const QByteArray& frame = starts[0];
            const int n = int(row.Installed.size());
            ASSERT_EQ(frame.size(), 8 + n);
            // The length is given because the text holds a zero byte, where a plain C string would
            // end after KOVA; 0x7f is 127.
            EXPECT_EQ(frame.left(6), QByteArray("KOVA\0\x7f", 6));
            // The name's length follows with the high byte first: the 13 characters of
            // fw_update.zip give 0 and 13, the longest name 0 and 255. The casts keep 255 from
            // comparing as -1 where char is signed.
            EXPECT_EQ(quint8(frame[6]), quint8(n >> 8));
            EXPECT_EQ(quint8(frame[7]), quint8(n & 0xff));
            EXPECT_EQ(frame.mid(8), row.Installed);
            EXPECT_TRUE(unit.UpgradeWatchdog.IsActive());
            ASSERT_FALSE(Reports.isEmpty());
            // Slot 9, status 1, first attempt, 1 percent: the action shows progress as soon as the
            // command is out, before a status reply has arrived.
            EXPECT_EQ(Reports.last(), (TReport { 9, 1, 1, 1 }));
            EXPECT_FALSE(installing.Finished);
        }
        batch.Clear();
        // The unit is shared by the rows. Left running from the pack.ZIP.bak row, the watchdog
        // would fail the next one, which expects it inactive.
        unit.UpgradeWatchdog.Stop();
    }
}

TEST_F(OmbrellUpgrade, TheStatusReportsTheInstallationStepAsAPercentRoundedHalfToEven)
{
    auto package = ImagePackage({ "fw.zip" });
    Install(*package);
    Reports.clear();
    struct Row {
        quint8 Step, Steps;
        int Percent;
    };
    // 3 of 8 is 37.5 and goes up to 38, while 1 of 8 (12.5) and 5 of 8 (62.5) go down to 12 and
    // 62; rounding halves up would give 13 and 63. A step beyond the count, 200 of 8, is held at
    // 100.
    for (const Row& row : { Row { 3, 8, 38 }, Row { 1, 8, 12 }, Row { 5, 8, 62 }, Row { 1, 3, 33 },
             Row { 2, 3, 67 }, Row { 8, 8, 100 }, Row { 0, 8, 0 }, Row { 200, 8, 100 } }) {
        SCOPED_TRACE(testing::Message() << int(row.Step) << " of " << int(row.Steps));
        Status(1, row.Step, row.Steps);
        ASSERT_FALSE(Reports.isEmpty());
        EXPECT_EQ(Reports.last(), (TReport { 9, 1, 1, row.Percent }));
        // Emptied after each row, so that a status without a report fails the next row instead of
        // passing on an old one.
        Reports.clear();
    }
    // No upgrade running: nothing to report.
    Status(0, 3, 8);
    EXPECT_TRUE(Reports.isEmpty());
}

TEST_F(OmbrellUpgrade, AStatusWithoutAStepCountStartsTheWatchdogWithoutAPercent)
{
    auto package = ImagePackage({ "fw.zip" });
    TUpgradeUnitItem& installing = Install(*package);
    // As if the installation had not been seen yet.
    unit.UpgradeWatchdog.Stop();
    Reports.clear();
    // With 0 steps there is nothing to divide by, so no percent is reported, yet the running flag
    // alone is enough to start the watchdog.
    Status(1, 3, 0);
    EXPECT_TRUE(Reports.isEmpty());
    EXPECT_TRUE(unit.UpgradeWatchdog.IsActive());
    EXPECT_FALSE(installing.Finished);
}

TEST_F(OmbrellUpgrade, WithoutABatchFollowingTheUnitItsProgressIsNotTaken)
{
    // The batch is still empty here, though the status says that an installation runs.
    Status(1, 3, 8);
    EXPECT_FALSE(unit.UpgradeWatchdog.IsActive());
    // A batch of other units only.
    TCapturedZenthar other;
    other.Open("10.0.0.8");
    batch.Add(&other);
    Status(1, 3, 8);
    EXPECT_FALSE(unit.UpgradeWatchdog.IsActive());
}

TEST_F(OmbrellUpgrade, TheWatchdogRunsOnceFromTheFirstReportAndHandsTheUnitToTheRebootWait)
{
    auto package = ImagePackage({ "fw.zip" });
    TUpgradeUnitItem& installing = Install(*package);
    // Command 127 has already started it inside Install, so the 90 s count from there and not from
    // the first status below.
    ASSERT_TRUE(unit.UpgradeWatchdog.IsActive());
    // Later replies while the installation runs do not restart it.
    for (int i = 1; i <= 8; ++i) {
        steps.Advance(11000);
        Status(1, quint8(i), 8);
        unit.UpgradeWatchdog.Check();
    }
    // Eight rounds of 11000 ms make 88000; 1999 more reach 89999, one short of the limit. Had the
    // last reply restarted the watchdog, only 2000 ms would have passed at the second check and it
    // would not fire.
    steps.Advance(90000 - 88000 - 1);
    Reports.clear();
    EXPECT_FALSE(unit.UpgradeWatchdog.Check());
    EXPECT_TRUE(Reports.isEmpty());
    steps.Advance(1);
    EXPECT_TRUE(unit.UpgradeWatchdog.Check());
    EXPECT_FALSE(unit.UpgradeWatchdog.IsActive());
    ASSERT_FALSE(Reports.isEmpty());
    // The hand-over reports status 5 at 100 percent. Only the first report is compared, so further
    // ones may follow it.
    EXPECT_EQ(Reports.first(), (TReport { 9, 5, 1, 100 }));
    EXPECT_TRUE(installing.WaitingForReboot);
    EXPECT_EQ(installing.RebootWatchdog.Interval(), TUpgradeUnitItem::InstallWatchdogMs);
    EXPECT_TRUE(installing.RebootWatchdog.IsActive());
    EXPECT_FALSE(installing.Finished);

    // The installation still runs: its reports neither reopen the action
    // nor start the watchdog again.
    Reports.clear();
    // Step 8 of 8 would report 100 percent if the action were still open.
    Status(1, 8, 8);
    EXPECT_TRUE(Reports.isEmpty());
    EXPECT_FALSE(unit.UpgradeWatchdog.IsActive());
    EXPECT_TRUE(installing.ActionOfSlot(9)->Complete);
    // Once the unit shows no installation, a new one is followed again.
    Status(0, 0, 0);
    Status(1, 1, 8);
    EXPECT_TRUE(unit.UpgradeWatchdog.IsActive());
}

TEST_F(OmbrellUpgrade, TheVersionOfTheStatusEndsAtItsFirstBlank)
{
    struct Row {
        QByteArray Field;
        QByteArray Version;
    };
    // Blanks in front are skipped and the text ends at the next one; of what is left the digits
    // and dots stay. So V2.1.4 b7 loses its V and b7, and v3.0-rc2 becomes 3.0 followed by 2. The
    // empty row comes after 1.2.3 and shows that an older version is not kept.
    const Row rows[] = {
        { "V2.1.4 b7", "2.1.4" },
        { "1.2.3", "1.2.3" },
        { "", "" },
        { "  v3.0-rc2", "3.02" },
        { "12345678901234567890", "12345678901234567890" }, // the full field, no terminator
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Field.constData());
        Status(0, 0, 0, row.Field);
        auto package = ImagePackage({ "Ombrell\\readme.txt", "fw_update.zip" });
        package->Info.Version = "2.2.0";
        // ImagePackage makes the three names equal, which would let the last checks pass by
        // themselves; these differ, so the preparation has to set them back.
        for (const auto& image : package->Images) {
            image->UploadName = "Codec\\" + image->FileName;
            image->FinalName = "Codec\\Codec.bin";
        }
        TUpgradeActionItem action;
        unit.PrepareUpgradeAction(action, *package);
        EXPECT_EQ(action.CurrentVersion, row.Version);
        EXPECT_EQ(action.CardType, "Ombrell Unit");
        EXPECT_EQ(action.NewVersion, "2.2.0");
        // The action points to the caller's package itself, so the package has to outlive the
        // action's use.
        EXPECT_EQ(action.Package, package.get());
        EXPECT_FALSE(action.UploadOnly);
        // Uploaded under their own names: nothing is renamed afterwards.
        for (const auto& image : package->Images) {
            EXPECT_EQ(image->UploadName, image->FileName);
            EXPECT_EQ(image->FinalName, image->FileName);
        }
    }
}

} // namespace
