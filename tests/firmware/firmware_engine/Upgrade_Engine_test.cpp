// The per-unit upgrade engine with jobs the test ends itself: the order of
// the card steps, their delays on the manual clock, the card's reports, the
// reboot waits, the steps that cannot run, and the release of an item whose
// jobs still run.
#include "Upgrade_Test_Support.h"

#include "Kova_Test_Support.h"
#include "Test_Environment.h"
#include "base/Unit_Factory.h"
#include "base/Unit_SignIn_Records.h"
#include "cassedo_tallisar/CassedoTallisar.h"
#include "firmware/Batch_Firmware_Rows.h"
#include "ombrell/Ombrell.h"
#include "platform/Tick_Source.h"
#include "wire/Datagram_Stream.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* RackAddress = "10.0.0.9";

// Puts a family's own upgrade steps in place for one test and gives the
// program's steps back at its end, so later tests see the real ones.
class ScopedUpgradeSteps {
public:
    explicit ScopedUpgradeSteps(TQelUnitType type) : m_type(type), m_saved(UnitUpgradeSteps(type)) { }
    ~ScopedUpgradeSteps() { SetUnitUpgradeSteps(m_type, m_saved); }
    void Set(IUnitUpgradeSteps* steps) { SetUnitUpgradeSteps(m_type, steps); }

private:
    TQelUnitType m_type;
    IUnitUpgradeSteps* m_saved;
};

class UpgradeEngine : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The unit of a signed-in user who may change units.
        factory.SetUserAccessLevel(utNormal);
        unit.InitialiseUnit(&factory);
        unit.Open(RackAddress);
        NewItem();
    }
    void TearDown() override
    {
        batch.Clear();
        jobs.EndAll();
        ProcessUntil([] { return false; }, 20);
    }
    // The unit's item, with nine actions that do nothing.
    void NewItem()
    {
        item = batch.Add(&unit);
        item->Jobs = &jobs;
        record = TProgressRecord();
        record.Attach(*item);
        for (int slot = 1; slot <= 9; ++slot)
            item->Actions.Add()->UserAction = uaDoNothing;
    }
    // A fresh batch for the next row of a table.
    void Restart()
    {
        TearDown();
        jobs = TScriptedJobs();
        unit.ClearFeatures(9);
        // A reboot of the previous row has paused the unit's reception.
        clock.Advance(TAbstractQelUnit::PauseDuration + 1);
        NewItem();
    }
    // Slot's action upgrades with a package whose image moves from Upload
    // to Final for the reprogramming.
    TFirmwarePackage* Plan(int slot, const QByteArray& upload, const QByteArray& final)
    {
        packages.push_back(MakePackage({ { upload, final } }));
        TUpgradeActionItem* action = item->ActionOfSlot(slot);
        action->UserAction = uaUpgrade;
        action->Package = packages.back().get();
        action->CardPresent = true;
        if (!item->Files.ContainsPackage(action->Package))
            item->Files.AddPackage(action->Package);
        return action->Package;
    }
    void Advance(quint64 ms)
    {
        clock.Advance(ms);
        item->CheckTimers();
    }
    // The rack's status reply with the present byte of Slot.
    void Status(int slot, quint8 present) { Status(unit, slot, present); }
    static void Status(TCapturingKova& rack, int slot, quint8 present)
    {
        StatusReply reply;
        reply.Byte(slot, 1) = present;
        Deliver(rack, reply.Datagram());
    }
    void Report(int slot, int status, int attempt, int percent) { Report(unit, slot, status, attempt, percent); }
    static void Report(TCapturingKova& rack, int slot, int status, int attempt, int percent)
    {
        const char payload[] = { char(slot), char(status), char(attempt), char(percent) };
        Deliver(rack, Frame(13, QByteArray(payload, 4)));
    }
    int ReprogramRequests(int slot) const
    {
        int n = 0;
        for (const SentDatagram& d : unit.Sent)
            n += d.Type() == 12 && d.Bytes.size() > 8 && d.Bytes.at(8) == char(slot) ? 1 : 0;
        return n;
    }
    void FinishUpload()
    {
        item->StartUpload();
        ASSERT_TRUE(jobs.Last() && jobs.Last()->Upload);
        jobs.EndLast(true);
    }
    // The card of Slot goes through its whole reprogramming and reboot.
    void ReprogramCard(int slot)
    {
        ASSERT_TRUE(jobs.Last() && !jobs.Last()->Upload);
        jobs.EndLast(true); // renamed into place
        Report(slot, 1, 1, 50);
        Report(slot, 0, 1, 100);
        jobs.EndLast(true); // renamed back
        Status(slot, 0);    // gone
        Status(slot, 1);    // back
    }

    ScopedUnitSinks sinks;
    platform::ScopedManualClock clock { 100000 };
    TUnit_Factory factory;
    TCapturingKova unit;
    TScriptedJobs jobs;
    TUpgradeUnitCollection batch;
    TUpgradeUnitItem* item = nullptr;
    TProgressRecord record;
    std::vector<std::unique_ptr<TFirmwarePackage>> packages;
};

TEST_F(UpgradeEngine, ACardIsRenamedReprogrammedRenamedBackAndAwaitedAfterItsReboot)
{
    Plan(2, "Codec\\Codec3.bin", "Codec\\Codec.bin");
    item->StartUpload();
    ASSERT_TRUE(jobs.Last());
    EXPECT_EQ(jobs.Last()->Host, RackAddress);
    EXPECT_EQ(jobs.Last()->Packages, QList<const TFirmwarePackage*>({ packages[0].get() }));
    jobs.Last()->Report(40);
    jobs.EndLast(true);
    EXPECT_EQ(record.Lines, QList<QByteArray>({ "upload: 40%", "upload: Completed Successfully" }));

    // The first card waits 500 ms before its files are renamed into place.
    Advance(499);
    EXPECT_EQ(jobs.Started.size(), 1);
    Advance(1);
    ASSERT_EQ(jobs.RenameLists.size(), 1);
    EXPECT_EQ(jobs.RenameLists[0], QList<QByteArray>({ "Codec\\Codec3.bin=Codec\\Codec.bin" }));
    EXPECT_EQ(ReprogramRequests(2), 0);
    jobs.EndLast(true);
    EXPECT_EQ(ReprogramRequests(2), 1);
    EXPECT_TRUE(item->ReprogramRequested);

    Report(2, 1, 1, 30);
    Report(2, 1, 2, 60);
    Report(2, 0, 2, 100);
    ASSERT_EQ(jobs.RenameLists.size(), 2);
    EXPECT_EQ(jobs.RenameLists[1], QList<QByteArray>({ "Codec\\Codec.bin=Codec\\Codec3.bin" }));
    jobs.EndLast(true);
    EXPECT_TRUE(unit.FastStatus()); // the rack asks for its status on every fast poll
    EXPECT_FALSE(item->Finished);

    Status(2, 1); // still there: not yet rebooted
    Status(2, 0);
    EXPECT_FALSE(unit.FastStatus());
    Status(2, 1);
    EXPECT_TRUE(item->Finished);
    EXPECT_TRUE(item->Succeeded);
    EXPECT_EQ(record.Lines.mid(2),
        QList<QByteArray>({ "2: Reprogramming... (0%)", "2: Reprogramming... (30%)",
            "2: Reprogramming... (Attempt 2, 60%)", "2: Completed Successfully", "2: Rebooting...",
            "2: Completed Successfully", "0: Completed Successfully" }));
}

TEST_F(UpgradeEngine, TheNextCardWaitsAMinuteCutToFifteenSecondsByTheStatusThatShowsThePreviousOneBack)
{
    Plan(2, "Aux\\Aux11.bin", "Aux\\Aux11.bin");
    Plan(5, "Codec\\Codec4.bin", "Codec\\Codec.bin");
    FinishUpload();
    Advance(500);
    // Names that do not change make an empty rename list, which still runs.
    ASSERT_EQ(jobs.RenameLists.size(), 1);
    EXPECT_TRUE(jobs.RenameLists[0].isEmpty());
    ReprogramCard(2);
    EXPECT_EQ(item->CurrentSlot, 5);
    ASSERT_TRUE(item->DelayTimer);
    // The status that showed card 2 back (present byte 1) cut the 60 s.
    EXPECT_EQ(item->DelayTimer->Remaining(), 15000u);
    Status(2, 1); // cuts only once
    Advance(14999);
    EXPECT_EQ(jobs.RenameLists.size(), 2);
    Advance(1);
    ASSERT_EQ(jobs.RenameLists.size(), 3);
    EXPECT_EQ(jobs.RenameLists[2], QList<QByteArray>({ "Codec\\Codec4.bin=Codec\\Codec.bin" }));
}

TEST_F(UpgradeEngine, DelaysBetweenCards)
{
    struct Row {
        const char* Name;
        bool Feature57;
        bool StatusShowsCardBack;
        quint64 WaitForSlot5; // after card 2 has come back
    };
    const Row rows[] = {
        { "a minute", false, false, 60000 },
        { "cut to 15 s", false, true, 15000 },
        { "none with feature 57", true, false, 0 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        Restart();
        if (row.Feature57)
            unit.SetFeature(9, 57);
        Plan(2, "Codec\\Codec3.bin", "Codec\\Codec.bin");
        Plan(5, "Codec\\Codec4.bin", "Codec\\Codec.bin");
        FinishUpload();
        Advance(row.Feature57 ? 0 : 500);
        ASSERT_EQ(jobs.RenameLists.size(), 1);
        jobs.EndLast(true);
        Report(2, 0, 1, 100);
        jobs.EndLast(true);
        const int before = int(jobs.RenameLists.size());
        // Card 2 went and came back; the second status has present byte 1
        // only when the table asks for it.
        Status(2, 0);
        Status(2, row.StatusShowsCardBack ? 1 : 2);
        if (row.WaitForSlot5 > 0) {
            Advance(row.WaitForSlot5 - 1);
            EXPECT_EQ(jobs.RenameLists.size(), before);
            Advance(1);
        }
        ASSERT_EQ(jobs.RenameLists.size(), before + 1);
        EXPECT_EQ(jobs.RenameLists.last(), QList<QByteArray>({ "Codec\\Codec4.bin=Codec\\Codec.bin" }));
    }
}

// The status that shows the card of the slot processed last present sets
// the card's wait to 15 s, also while the first card waits its 500 ms.
TEST_F(UpgradeEngine, AStatusDuringTheFirstCardsWaitSetsItToFifteenSeconds)
{
    Plan(2, "Codec\\Codec3.bin", "Codec\\Codec.bin");
    FinishUpload();
    Advance(200);
    Status(0, 1);
    ASSERT_TRUE(item->DelayTimer);
    EXPECT_EQ(item->DelayTimer->Remaining(), 15000u);
    Advance(14999);
    EXPECT_TRUE(jobs.RenameLists.isEmpty());
    Advance(1);
    EXPECT_EQ(jobs.RenameLists.size(), 1);
}

// A card that never answers its reprogramming request is given up after
// 120 s of silence: its action fails with the reason, its images get their
// upload names back, later reports change nothing, and the batch ends with
// the other unit's card done. (A card that answers without moving on is
// the rack test's.)
TEST_F(UpgradeEngine, ACardSilentAfterItsReprogramRequestFailsAndTheBatchStillEnds)
{
    TCapturingKova other;
    other.InitialiseUnit(&factory);
    other.Open("10.0.0.10");
    unit.SetFeature(9, 57);
    other.SetFeature(9, 57);
    Plan(2, "Codec\\Codec3.bin", "Codec\\Codec.bin");
    TUpgradeUnitItem* second = batch.Add(&other);
    second->Jobs = &jobs;
    for (int slot = 1; slot <= 9; ++slot)
        second->Actions.Add()->UserAction = slot == 2 ? uaUpgrade : uaDoNothing;
    second->ActionOfSlot(2)->Package = packages[0].get();
    second->Files.AddPackage(packages[0].get());
    TBatchProcessingRows rows;
    rows.Build(batch);
    for (TUpgradeUnitItem* i : { item, second }) {
        if (i == second)
            record.Attach(*i); // the lines of both units, in order
        const auto shown = i->OnActionProgress;
        i->OnActionProgress = [&rows, shown](TUpgradeUnitItem& u, int slot, int status, int attempt, int percent) {
            shown(u, slot, status, attempt, percent);
            if (slot > 0)
                rows.ActionProgress(u, slot, status, attempt, percent);
        };
    }
    auto advance = [&](quint64 ms) {
        clock.Advance(ms);
        item->CheckTimers();
        second->CheckTimers();
    };
    item->StartUpload();
    second->StartUpload();
    ASSERT_EQ(jobs.Started.size(), 2);
    jobs.Started[0]->End(true);
    jobs.EndLast(true); // renamed into place
    EXPECT_EQ(ReprogramRequests(2), 1);
    jobs.Started[1]->End(true);
    jobs.EndLast(true);
    Report(other, 2, 0, 1, 100); // the other card answers at once
    jobs.EndLast(true);
    Status(other, 2, 0);
    Status(other, 2, 1);
    EXPECT_TRUE(second->Finished);
    EXPECT_TRUE(second->Succeeded);

    advance(119999);
    EXPECT_FALSE(item->Finished);
    EXPECT_FALSE(rows.AllFinished());
    const int renames = int(jobs.RenameLists.size());
    advance(1);
    const QByteArray failed = "2: Failed: The card did not answer its reprogramming request within 120 s";
    EXPECT_TRUE(record.Has(failed));
    ASSERT_EQ(jobs.RenameLists.size(), renames + 1);
    EXPECT_EQ(jobs.RenameLists.last(), QList<QByteArray>({ "Codec\\Codec.bin=Codec\\Codec3.bin" }));
    EXPECT_EQ(unit.CardResultSlot(), 0); // no more result requests
    jobs.EndLast(true);
    EXPECT_TRUE(item->Finished);
    EXPECT_FALSE(item->Succeeded);
    EXPECT_TRUE(rows.AllFinished());
    EXPECT_FALSE(rows.AllSucceeded());
    EXPECT_TRUE(rows.Report().contains(",2,,,,No Firmware,Upgrade,Failed: The card did not answer its reprogramming "
                                       "request within 120 s\r\n"))
        << rows.Report().constData();
    EXPECT_TRUE(rows.Report().contains(",2,,,,No Firmware,Upgrade,Completed Successfully\r\n"))
        << rows.Report().constData();

    const int lines = int(record.Lines.size());
    Report(2, 0, 1, 100); // too late
    EXPECT_EQ(record.Lines.size(), lines);
    EXPECT_EQ(jobs.RenameLists.size(), renames + 1);
}

TEST_F(UpgradeEngine, ACardThatFailsGetsItsNamesBackAndTheNextActionFollowsWithoutARebootWait)
{
    const std::pair<int, const char*> rows[] = { { 2, "2: Failed: No firmware file found" },
        { 3, "2: Failed: Erase failed" }, { 4, "2: Failed: reprogramming failed" } };
    for (const auto& [status, text] : rows) {
        SCOPED_TRACE(text);
        Restart();
        unit.SetFeature(9, 57);
        Plan(2, "Codec\\Codec3.bin", "Codec\\Codec.bin");
        Plan(9, "Control\\image.bin", "Control\\image.bin");
        FinishUpload();
        jobs.EndLast(true);
        Report(2, status, 0, 0);
        ASSERT_EQ(jobs.RenameLists.size(), 2);
        EXPECT_EQ(jobs.RenameLists[1], QList<QByteArray>({ "Codec\\Codec.bin=Codec\\Codec3.bin" }));
        const int reboots = unit.Count(6);
        jobs.EndLast(true);
        EXPECT_TRUE(record.Has(text));
        EXPECT_FALSE(unit.FastStatus());
        // The controller follows at once: the unit reboots.
        EXPECT_EQ(unit.Count(6), reboots + 1);
        EXPECT_EQ(record.Lines.last(), "9: Rebooting...");
        EXPECT_FALSE(item->ActionOfSlot(2)->Succeeded);
        EXPECT_TRUE(item->ActionOfSlot(2)->RebootComplete);
    }
}

TEST_F(UpgradeEngine, AReportOfProgressAfterTheEndReopensTheCardAndARepeatedEndRenamesOnce)
{
    unit.SetFeature(9, 57);
    Plan(2, "Codec\\Codec3.bin", "Codec\\Codec.bin");
    FinishUpload();
    jobs.EndLast(true);
    Report(2, 0, 1, 100);
    Report(2, 1, 2, 10);
    EXPECT_FALSE(item->ActionOfSlot(2)->Complete);
    Report(2, 0, 2, 100); // while the names go back: nothing more starts
    EXPECT_TRUE(item->ActionOfSlot(2)->Complete);
    EXPECT_EQ(jobs.RenameLists.size(), 2);
    jobs.EndLast(true);
    EXPECT_EQ(record.Lines.last(), "2: Rebooting...");
    // A report for a slot that is not in hand is applied to its action.
    Report(4, 1, 1, 5);
    EXPECT_EQ(record.Lines.last(), "4: Reprogramming... (5%)");
}

TEST_F(UpgradeEngine, ARefusedRenameLocksTheCardAndTheEngineMovesOn)
{
    unit.SetFeature(9, 57);
    Plan(2, "Codec\\Codec3.bin", "Codec\\Codec.bin");
    Plan(3, "Codec\\Codec4.bin", "Codec\\Codec.bin");
    FinishUpload();
    jobs.EndLast(false, "550 Codec3.bin: No such file or directory");
    EXPECT_TRUE(record.Has("2: Failed: Firmware files locked"));
    EXPECT_EQ(ReprogramRequests(2), 0);
    // Slot 3 is next, at once with feature 57.
    ASSERT_EQ(jobs.RenameLists.size(), 2);
    EXPECT_EQ(jobs.RenameLists[1], QList<QByteArray>({ "Codec\\Codec4.bin=Codec\\Codec.bin" }));
    EXPECT_EQ(item->ActionOfSlot(2)->ErrorText, "550 Codec3.bin: No such file or directory");
}

TEST_F(UpgradeEngine, TheControllerRebootsTheUnitWithItsReceptionPausedAndTimesOutAfterTwoMinutes)
{
    Plan(9, "Control\\image.bin", "Control\\image.bin");
    FinishUpload();
    EXPECT_EQ(unit.Count(6), 1);
    EXPECT_TRUE(unit.ReceptionPaused());
    EXPECT_EQ(record.Reports.first().Slot, 9);
    EXPECT_EQ(record.Reports.first().Status, usRebooting);
    EXPECT_EQ(record.Reports.first().Percent, 100);
    Advance(119999);
    EXPECT_FALSE(item->Finished);
    Advance(1);
    EXPECT_TRUE(item->Finished);
    EXPECT_FALSE(item->Succeeded);
    EXPECT_EQ(record.Lines.mid(record.Lines.size() - 2),
        QList<QByteArray>({ "9: Failed: Card did not reboot", "0: Completed Successfully" }));
    EXPECT_FALSE(item->PollTimer.IsActive());
}

// The engine asks the signed-in user's access of the unit before anything
// of it runs: a read-only user's rack gets no upload, no rename and no
// reprogramming request, with no window open, and its item ends failed.
TEST_F(UpgradeEngine, AReadOnlyUsersUnitGetsNoUploadRenameOrReprogram)
{
    const QByteArray refused = "Firmware upload to " + QByteArray(RackAddress)
        + " refused: a read-only user";
    const int refusedBefore = ConsoleLinesContaining(refused);
    factory.SetUserAccessLevel(utReadOnly);
    Plan(2, "Codec\\Codec3.bin", "Codec\\Codec.bin");
    item->StartUpload();
    EXPECT_TRUE(jobs.Started.isEmpty());
    EXPECT_TRUE(item->Finished);
    EXPECT_FALSE(item->Succeeded);
    EXPECT_EQ(item->ErrorText, TUpgradeUnitItem::ReadOnlyUserText);
    Advance(TUpgradeUnitItem::CardDelayMs);
    EXPECT_TRUE(jobs.Started.isEmpty());
    EXPECT_EQ(ReprogramRequests(2), 0);
    EXPECT_EQ(ConsoleLinesContaining(refused) - refusedBefore, 1);

    // A normal user's rack goes on to its upload.
    factory.SetUserAccessLevel(utNormal);
    Restart();
    Plan(2, "Codec\\Codec3.bin", "Codec\\Codec.bin");
    item->StartUpload();
    ASSERT_TRUE(jobs.Last() && jobs.Last()->Upload);
}

// Another copy's lock answer for the unit, heard long before and with no
// window of the unit open here, refuses nothing: an administrator's batch
// update of the unit runs, and a read-only user's is refused for the user.
TEST_F(UpgradeEngine, ALockHeardWithNoWindowOpenLeavesTheBatchUpdateToTheSignedInUsersAccess)
{
    unit.SetSerialNumber("M0000042");
    const QByteArray answer = LockRecord::MakeAnswer(LockRecord::BuildQuery("M0000042"), "STUDIO7", "anna");
    TDatagramStream stream(answer.constData(), int(answer.size()), 8);
    unit.HandleLockBroadcast(QHostAddress("10.77.38.7"), 7778, stream);
    ASSERT_TRUE(unit.RemoteLock());
    ASSERT_FALSE(unit.Viewing());
    clock.Advance(10 * 60 * 1000);

    factory.SetUserAccessLevel(utAdmin);
    Plan(2, "Codec\\Codec3.bin", "Codec\\Codec.bin");
    item->StartUpload();
    ASSERT_TRUE(jobs.Last() && jobs.Last()->Upload);
    EXPECT_TRUE(item->ErrorText.isEmpty()) << item->ErrorText.constData();

    const QByteArray refused = "Firmware upload to " + QByteArray(RackAddress) + " refused: a read-only user";
    const int refusedBefore = ConsoleLinesContaining(refused);
    factory.SetUserAccessLevel(utReadOnly);
    Restart();
    Plan(2, "Codec\\Codec3.bin", "Codec\\Codec.bin");
    item->StartUpload();
    EXPECT_TRUE(jobs.Started.isEmpty());
    EXPECT_TRUE(item->Finished);
    EXPECT_EQ(item->ErrorText, TUpgradeUnitItem::ReadOnlyUserText);
    EXPECT_EQ(ConsoleLinesContaining(refused) - refusedBefore, 1);
    EXPECT_EQ(ConsoleLinesContaining("STUDIO7"), 1); // only the line of the lock heard
}

TEST_F(UpgradeEngine, AFailedUploadEndsTheUnitAtOnce)
{
    Plan(2, "Codec\\Codec3.bin", "Codec\\Codec.bin");
    item->StartUpload();
    jobs.EndLast(false, "Connection refused");
    EXPECT_TRUE(item->Finished);
    EXPECT_FALSE(item->Succeeded);
    EXPECT_EQ(record.Lines, QList<QByteArray>({ "upload: Failed: Connection refused" }));
    Advance(600);
    EXPECT_EQ(jobs.Started.size(), 1);
}

TEST_F(UpgradeEngine, WithNothingToProcessTheUploadStillRunsAndTheUnitFinishes)
{
    item->StartUpload();
    ASSERT_TRUE(jobs.Last());
    EXPECT_TRUE(jobs.Last()->Packages.isEmpty());
    jobs.EndLast(true);
    EXPECT_TRUE(item->Finished);
    EXPECT_TRUE(item->Succeeded);
    EXPECT_EQ(record.Lines.last(), "0: Completed Successfully");
}

TEST_F(UpgradeEngine, EachUnitWaitsASecondLongerThanThePreviousOneBeforeConnecting)
{
    TCapturingKova second;
    TCapturing<TZentharNG> ombrell { nullptr };
    second.InitialiseUnit(&factory);
    second.Open("10.0.0.10");
    ombrell.InitialiseUnit(&factory);
    ombrell.Open("10.0.0.11");
    TUpgradeUnitItem* items[] = { item, batch.Add(&second), batch.Add(&ombrell) };
    items[2]->Actions.Add()->UserAction = uaUpgrade;
    for (TUpgradeUnitItem* i : items) {
        i->Jobs = &jobs;
        i->StartUpload();
    }
    ASSERT_EQ(jobs.Started.size(), 3);
    EXPECT_EQ(jobs.Started[0]->Delay, 0);
    EXPECT_EQ(jobs.Started[1]->Delay, 1);
    // A unit that installs its own image waits 5 s more.
    EXPECT_EQ(jobs.Started[2]->Delay, 7);
    EXPECT_EQ(jobs.Started[2]->Host, "10.0.0.11");
    batch.Clear();
}

// A step that cannot run ends its action at once, so the unit (and the
// batch) still finishes.
class NoSteps : public IUnitUpgradeSteps {
public:
    void PrepareFirmwareUpload(TUpgradeUnitItem&) override { ++Prepared; }
    bool StartFirmwareUpgrade(TUpgradeUnitItem&) override { return false; }
    int Prepared = 0;
};

TEST_F(UpgradeEngine, AStepThatCannotRunEndsFailedAtOnce)
{
    TCapturing<TZentharNG> ombrell { nullptr };
    TCapturing<TCassedoTallisar> codec { nullptr, utCassedo };
    ombrell.InitialiseUnit(&factory);
    ombrell.Open("10.0.0.11");
    codec.InitialiseUnit(&factory);
    codec.Open("10.0.0.12");
    NoSteps steps;
    ScopedUpgradeSteps installer(utZentharNG);
    struct Row {
        const char* Name;
        TAbstractQelUnit* Unit;
        int Slot;
        IUnitUpgradeSteps* Steps;
        QByteArray Text;
    };
    const Row rows[] = {
        { "a unit that installs its own image, no installer", &ombrell, 9, nullptr,
            "9: Failed: This unit's firmware cannot be installed from here" },
        { "a unit that installs its own image, nothing to install", &ombrell, 9, &steps,
            "9: Failed: No firmware image to install" },
        { "a card of a unit that reprograms no cards", &codec, 3, nullptr,
            "3: Failed: This unit has no cards to reprogram" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        installer.Set(row.Steps);
        TUpgradeUnitItem* other = batch.Add(row.Unit);
        TProgressRecord seen;
        seen.Attach(*other);
        other->Jobs = &jobs;
        for (int slot = 1; slot <= 9; ++slot)
            other->Actions.Add()->UserAction = slot == row.Slot ? uaUpgrade : uaDoNothing;
        other->StartUpload();
        jobs.EndLast(true);
        EXPECT_TRUE(other->Finished);
        EXPECT_FALSE(other->Succeeded);
        EXPECT_EQ(seen.Lines.mid(1), QList<QByteArray>({ row.Text, "0: Completed Successfully" }));
    }
    EXPECT_EQ(steps.Prepared, 1);
    batch.Clear();
}

TEST_F(UpgradeEngine, AUnitThatInstallsItsOwnImageIsAwaitedFourMinutesAfterItsReboot)
{
    TCapturing<TZentharNG> ombrell { nullptr };
    ombrell.InitialiseUnit(&factory);
    ombrell.Open("10.0.0.11");
    class Installs : public IUnitUpgradeSteps {
    public:
        void PrepareFirmwareUpload(TUpgradeUnitItem&) override { }
        bool StartFirmwareUpgrade(TUpgradeUnitItem&) override { return true; }
    } steps;
    ScopedUpgradeSteps installer(utZentharNG);
    installer.Set(&steps);
    TUpgradeUnitItem* other = batch.Add(&ombrell);
    TProgressRecord seen;
    seen.Attach(*other);
    other->Jobs = &jobs;
    for (int slot = 1; slot <= 9; ++slot)
        other->Actions.Add()->UserAction = slot == 9 ? uaUpgrade : uaDoNothing;
    other->StartUpload();
    jobs.EndLast(true);
    EXPECT_FALSE(other->Finished);
    other->CardReport(9, 1, 1, 40); // the unit's installation progress
    other->UnitRebooting(9);
    EXPECT_EQ(seen.Lines.mid(1), QList<QByteArray>({ "9: Reprogramming... (40%)", "9: Rebooting..." }));
    clock.Advance(239999);
    other->CheckTimers();
    EXPECT_FALSE(other->Finished);
    clock.Advance(1);
    other->CheckTimers();
    EXPECT_TRUE(other->Finished);
    EXPECT_EQ(seen.Lines.mid(3), QList<QByteArray>({ "9: Failed: Card did not reboot", "0: Completed Successfully" }));
    batch.Clear();
}

TEST_F(UpgradeEngine, AReleasedItemReportsNothingMoreAndIsFreedOnlyOnceItsJobHasEnded)
{
    unit.SetFeature(9, 57);
    Plan(2, "Codec\\Codec3.bin", "Codec\\Codec.bin");
    FinishUpload();
    jobs.EndLast(true);
    Report(2, 0, 1, 100);
    jobs.EndLast(true);
    ASSERT_TRUE(unit.FastStatus());
    // Card 2 reboots, slot 5 is planned too: its rename is running when the
    // batch lets go of the item.
    Plan(5, "Codec\\Codec4.bin", "Codec\\Codec.bin");
    Status(2, 0);
    Status(2, 1);
    ASSERT_TRUE(jobs.Last() && !jobs.Last()->Ended());
    const int reports = int(record.Lines.size());
    const QPointer<TUpgradeUnitItem> watched(item);
    batch.Remove(0);
    EXPECT_TRUE(jobs.Last()->Terminated);
    ProcessUntil([] { return false; }, 50);
    EXPECT_TRUE(watched) << "freed while its rename still runs";
    jobs.EndLast(false, "aborted");
    EXPECT_TRUE(ProcessUntil([&] { return !watched; }));
    EXPECT_EQ(record.Lines.size(), reports);
    EXPECT_EQ(ReprogramRequests(5), 0);
    // Later reports of the unit reach nothing.
    Report(5, 0, 1, 100);
    Status(5, 1);
    EXPECT_EQ(record.Lines.size(), reports);
}

TEST_F(UpgradeEngine, AReleasedItemLeavesNoTimerOrFastStatusBehind)
{
    Plan(2, "Codec\\Codec3.bin", "Codec\\Codec.bin");
    FinishUpload();
    Advance(500);
    jobs.EndLast(true);
    Report(2, 0, 1, 100);
    jobs.EndLast(true);
    ASSERT_TRUE(unit.FastStatus());
    const QPointer<TUpgradeUnitItem> watched(item);
    batch.Clear();
    EXPECT_FALSE(unit.FastStatus());
    EXPECT_TRUE(ProcessUntil([&] { return !watched; }));
    clock.Advance(200000); // the watchdog would have fired by now
    ProcessUntil([] { return false; }, 150);
    EXPECT_EQ(record.Lines.last(), "2: Rebooting...");
}

TEST(UpgradeTexts, ProgressLinesAsTheOperatorReadsThem)
{
    struct Row {
        int Status, Attempt, Percent;
        const char* Text;
        int State;
    };
    const Row rows[] = {
        { 0, 0, 100, "Completed Successfully", 2 },
        { 1, 1, 45, "Reprogramming... (45%)", 1 },
        { 1, 3, 7, "Reprogramming... (Attempt 3, 7%)", 1 },
        { 1, 0, 20, "Reprogramming... (Attempt 0, 20%)", 1 },
        { 2, 0, 0, "Failed: No firmware file found", 3 },
        { 3, 0, 0, "Failed: Erase failed", 3 },
        { 4, 0, 0, "Failed: reprogramming failed", 3 },
        { 5, 0, 100, "Rebooting...", 1 },
        { 6, 0, 0, "Failed: Firmware files locked", 3 },
        { 7, 0, 0, "Failed: Card did not reboot", 3 },
        { 8, 0, 0, "", -1 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Text);
        const TUpgradeProgressText t = UpgradeProgressText(row.Status, row.Attempt, row.Percent);
        EXPECT_EQ(t.Text, row.Text);
        EXPECT_EQ(t.State, row.State);
    }
    EXPECT_EQ(UploadProgressText(37, false, false, {}).Text, "37%");
    EXPECT_EQ(UploadProgressText(100, true, false, "530 Login incorrect.").Text, "Failed: 530 Login incorrect.");
    EXPECT_EQ(UpgradeActionText(uaDoNothing), "Do Nothing");
}

} // namespace
