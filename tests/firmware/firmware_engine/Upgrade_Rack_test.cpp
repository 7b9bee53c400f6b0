// The upgrade engine against a Kova rack on an address of the test's own
// network: a fake rack answers the unit protocol and an FTP server on the
// same address takes the files (tests/support/rack_ftp_server.py). The
// engine's waits run on the manual clock; the FTP work runs in real time.
#include "Upgrade_Test_Support.h"
#include "Normal_User_Factory.h"

#include "Fake_Kova_Rack.h"
#include "Kova_Test_Support.h"
#include "Test_Environment.h"
#include "Unit_On_The_Wire.h"
#include "Unit_Ftp_Side.h"
#include "base/Computer.h"
#include "platform/Tick_Source.h"
#include "settings/KCS_Global.h"

#include <QDir>
#include <QFile>

#include <csignal>

#include <gtest/gtest.h>

namespace {

constexpr const char* HostAddress = "10.79.0.1";
constexpr const char* UpgradeRackAddress = "10.79.0.2";

class UpgradeOnARack : public TUnitOnTheWire<TCapturingKova> {
protected:
    UpgradeOnARack() : TUnitOnTheWire(HostAddress, UpgradeRackAddress) { }
    void SetUp() override
    {
        TUnitOnTheWire::SetUp();
        if (HasFatalFailure())
            return;
        rack.Serve(StartFake("K0000077"));
        ASSERT_TRUE(side.Start(UpgradeRackAddress));
        unit.InitialiseUnit(&NormalUserFactory());
        OpenUnit();
        ASSERT_TRUE(Tick([&] { return unit.CanOpenView(); }, 10000)) << "the rack never answered";
        NewItem();
    }
    void TearDown() override { batch.Clear(); }
    // A fresh batch of the unit alone, with nine actions that do nothing.
    void NewItem()
    {
        batch.Clear();
        item = batch.Add(&unit);
        item->Jobs = &side.Jobs;
        record = TProgressRecord();
        ReportedAt.clear();
        record.Attach(*item);
        item->OnActionProgress = [this, report = item->OnActionProgress](TUpgradeUnitItem& i, int slot, int status,
                                     int attempt, int percent) {
            report(i, slot, status, attempt, percent);
            ReportedAt.append(clock.clock().Now());
        };
        for (int slot = 1; slot <= 9; ++slot)
            item->Actions.Add()->UserAction = uaDoNothing;
    }
    // The clock time of the first report of Slot with that status,
    // attempt and per cent; 0 when there is none.
    quint64 FirstReportAt(int slot, int status, int attempt, int percent) const
    {
        for (qsizetype i = 0; i < record.Reports.size() && i < ReportedAt.size(); ++i) {
            const TProgressRecord::TReport& r = record.Reports[i];
            if (r.Slot == slot && r.Status == status && r.Attempt == attempt && r.Percent == percent)
                return ReportedAt[i];
        }
        return 0;
    }
    void Plan(int slot, const QByteArray& upload, const QByteArray& final)
    {
        package = MakePackage({ { upload, final } }, "new firmware");
        TUpgradeActionItem* action = item->ActionOfSlot(slot);
        action->UserAction = uaUpgrade;
        action->Package = package.get();
        item->Files.AddPackage(package.get());
    }
    // Runs the program's ticks on the manual clock (units and the item's
    // timers) until Done or MaxMs of clock time; false when Done never came.
    bool Tick(const std::function<bool()>& done, quint64 maxMs)
    {
        for (quint64 t = 0; t < maxMs && !done(); t += quint64(TickRate)) {
            clock.Advance(quint64(TickRate));
            unit.Tick();
            if (item)
                item->CheckTimers();
            ProcessUntil([] { return false; }, 1);
        }
        return ProcessUntil(done, 200);
    }
    // The upload: the first unit of a batch connects after a second.
    void Upload()
    {
        item->StartUpload();
        clock.Advance(1000);
        ASSERT_TRUE(ProcessUntil([&] { return item->UploadFinished; }, 6000));
        ASSERT_TRUE(record.Has("upload: Completed Successfully")) << item->ErrorText.constData();
    }
    bool RackSent(quint8 type) const { return TFakeKovaRack::Received(*fake, type); }
    // The rack stops answering (it reboots) or answers again.
    void Silent(bool silent) { rack.SetSilent(*fake, silent); }
    QString OnRack(const char* path) const { return side.OnUnit(path); }

    TFakeKovaRack rack;
    TUnitFtpSide side;
    TUpgradeUnitCollection batch;
    TUpgradeUnitItem* item = nullptr;
    TProgressRecord record;
    QList<quint64> ReportedAt;
    std::unique_ptr<TFirmwarePackage> package;
};

TEST_F(UpgradeOnARack, AControllerRebootEndsOnTheFirstPollThatFindsTheRackBack)
{
    Plan(9, "Control\\image.bin", "Control\\image.bin");
    Upload();
    QFile stored(OnRack("Control/image.bin"));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll(), "new firmware");
    ASSERT_TRUE(ProcessUntil([&] { return RackSent(6); }, 1000)) << "no reboot request";
    ASSERT_FALSE(record.Lines.isEmpty());
    EXPECT_EQ(record.Lines.last(), "9: Rebooting...");
    EXPECT_EQ(record.Reports.last().Percent, 100);
    const quint64 pollsFrom = ReportedAt.last();

    Silent(true);
    ASSERT_TRUE(Tick([&] { return !unit.CanOpenView(); }, 20000));
    Tick([] { return false; }, 5000); // the next poll sees it gone
    Silent(false);
    ASSERT_TRUE(Tick([&] { return unit.CanOpenView(); }, 10000));
    const quint64 back = clock.clock().Now();
    EXPECT_FALSE(item->Finished);
    ASSERT_TRUE(Tick([&] { return item->Finished; }, 6000));
    EXPECT_TRUE(item->Succeeded);
    EXPECT_EQ(record.Lines.mid(record.Lines.size() - 2),
        QList<QByteArray>({ "9: Completed Successfully", "0: Completed Successfully" }));
    const quint64 done = ReportedAt.last();
    EXPECT_LE(back, done);
    EXPECT_LT(done - back, 5000u);
    EXPECT_EQ((done - pollsFrom) % 5000, 0u) << "not on a poll";
}

TEST_F(UpgradeOnARack, ARackThatDoesNotComeBackFailsAfterTwoMinutes)
{
    Plan(9, "Control\\image.bin", "Control\\image.bin");
    Upload();
    ASSERT_TRUE(ProcessUntil([&] { return RackSent(6); }, 1000));
    const quint64 rebootAt = ReportedAt.last();
    Silent(true);
    ASSERT_TRUE(Tick([&] { return !unit.CanOpenView(); }, 20000));
    // Nothing comes from the rack now: only the clock and the item's timers.
    for (int i = 0; i < 1300 && !item->Finished; ++i) {
        clock.Advance(quint64(TickRate));
        item->CheckTimers();
    }
    ASSERT_TRUE(item->Finished);
    EXPECT_FALSE(item->Succeeded);
    EXPECT_EQ(record.Lines.mid(record.Lines.size() - 2),
        QList<QByteArray>({ "9: Failed: Card did not reboot", "0: Completed Successfully" }));
    EXPECT_EQ(ReportedAt.last() - rebootAt, 120000u);
}

// The rack goes away in the middle of the upload, or stops answering: the
// unit's reason is the step that failed and why, never a note left by an
// earlier step.
TEST_F(UpgradeOnARack, AnUploadCutShortSaysTheConnectionWasLostOrTimedOut)
{
    const struct {
        const char* Name;
        int Signal;
        const char* Reason;
    } rows[] = {
        { "the rack goes away", SIGKILL, "STOR image.bin: the connection to the unit was lost" },
        { "the rack stops answering", SIGSTOP, "time-out: the unit did not answer for 3 s" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        if (side.Server.state() == QProcess::NotRunning) {
            ASSERT_TRUE(side.Start(UpgradeRackAddress));
        }
        side.Jobs.Adjust = [](TFtpOptions& options) {
            options.Passive = true;
            options.TimeoutMs = 3000;
            // 2.6 s for the image: the signal must land mid-upload even
            // when a loaded machine is slow to run the test's checks.
            options.BytesPerSecond = 100000;
        };
        NewItem();
        package = MakePackage({ { "Control\\image.bin", "Control\\image.bin" } }, QByteArray(256 << 10, 'f'));
        item->ActionOfSlot(9)->UserAction = uaUpgrade;
        item->ActionOfSlot(9)->Package = package.get();
        item->Files.AddPackage(package.get());
        item->StartUpload();
        clock.Advance(1000);
        ASSERT_TRUE(ProcessUntil([&] { return item->UploadPercent > 0; }, 6000));
        ASSERT_LT(item->UploadPercent, 100);
        ASSERT_EQ(::kill(pid_t(side.Server.processId()), row.Signal), 0);
        ASSERT_TRUE(ProcessUntil([&] { return item->UploadFinished; }, 15000));
        EXPECT_TRUE(item->Finished);
        EXPECT_FALSE(item->Succeeded);
        EXPECT_TRUE(item->ErrorText.contains(row.Reason)) << item->ErrorText.constData();
        EXPECT_TRUE(record.Has("upload: Failed: " + item->ErrorText));
        EXPECT_FALSE(RackSent(6)); // never rebooted
        side.Server.kill();
        side.Server.waitForFinished(3000);
    }
}

TEST_F(UpgradeOnARack, AFileTheRackCannotRenameLocksTheCard)
{
    Plan(2, "Codec\\Codec3.bin", "Codec\\Codec.bin");
    Upload();
    ASSERT_TRUE(QFile::exists(OnRack("Codec/Codec3.bin")));
    // The rack holds the card's current image; the uploaded file is gone
    // before the card's turn (500 ms later).
    QFile current(OnRack("Codec/Codec.bin"));
    ASSERT_TRUE(current.open(QIODevice::WriteOnly));
    current.write("running firmware");
    current.close();
    ASSERT_TRUE(QFile::remove(OnRack("Codec/Codec3.bin")));
    ASSERT_TRUE(Tick([&] { return item->Finished; }, 600) || ProcessUntil([&] { return item->Finished; }, 6000));
    EXPECT_FALSE(item->Succeeded);
    EXPECT_TRUE(record.Has("2: Failed: Firmware files locked"));
    EXPECT_EQ(record.Lines.last(), "0: Completed Successfully");
    EXPECT_FALSE(item->ActionOfSlot(2)->ErrorText.isEmpty()); // the rack's reply, for the log
    EXPECT_FALSE(RackSent(12)); // the card was never asked to reprogram
    // The card's current image is still there, untouched.
    EXPECT_EQ(side.Read("Codec/Codec.bin"), "running firmware");
}

// A rack whose FTP server does not know SIZE (refused as an unknown
// command) still has the card's images renamed into place, and the card
// is asked to reprogram.
TEST_F(UpgradeOnARack, ARackWhoseFtpServerDoesNotKnowSizeStillHasItsCardReprogrammed)
{
    side.Server.kill();
    side.Server.waitForFinished(3000);
    QTemporaryDir notes;
    QFile noSize(notes.filePath("no-size"));
    ASSERT_TRUE(noSize.open(QIODevice::WriteOnly));
    ASSERT_TRUE(side.Start(UpgradeRackAddress,
        { "--no-size-while", notes.filePath("no-size"), "--commands", notes.filePath("commands") }));
    Plan(2, "Codec\\Codec3.bin", "Codec\\Codec.bin");
    Upload();
    ASSERT_TRUE(Tick([&] { return record.Has("2: Reprogramming... (0%)"); }, 20000)) << record.Lines.join('|').constData();
    EXPECT_FALSE(record.Has("2: Failed: Firmware files locked"));
    EXPECT_TRUE(ProcessUntil([&] { return RackSent(12); }, 1000));
    EXPECT_EQ(side.Read("Codec/Codec.bin"), "new firmware");
    QFile commands(notes.filePath("commands"));
    ASSERT_TRUE(commands.open(QIODevice::ReadOnly));
    const QByteArray sent = commands.readAll();
    EXPECT_TRUE(sent.contains("SIZE Codec\\Codec3.bin")) << sent.constData();
    EXPECT_TRUE(sent.contains("RNTO Codec\\Codec.bin")) << sent.constData();
}

// The rack answers each of the unit's result requests (every few seconds)
// with the card's progress, which the table moves on at times after the
// reprogram request. Only a report that moves the progress on (more per
// cent, or a later attempt) starts the card's 120 s wait again: a card
// that keeps saying the same fails 120 s after its progress last moved,
// however often it says it, as a silent card does; a card that moves on
// within each 120 s runs to its end.
TEST_F(UpgradeOnARack, ACardWhoseProgressDoesNotMoveForTwoMinutesFailsHoweverOftenItReports)
{
    struct Step {
        quint64 At; // ms after the reprogram request
        quint8 Status, Attempt, Percent;
    };
    struct Row {
        const char* Name;
        QList<Step> Steps;
        bool Fails;
    };
    const Row rows[] = {
        { "the same 10% again and again", { { 0, 1, 1, 10 } }, true },
        { "a later attempt at a lower per cent moves on, then stays",
            { { 0, 1, 1, 60 }, { 100000, 1, 2, 5 } }, true },
        { "10%, 20% after 100 s, done after 200 s", { { 0, 1, 1, 10 }, { 100000, 1, 1, 20 }, { 200000, 0, 1, 100 } },
            false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        NewItem();
        rack.CardResults.clear();
        Plan(2, "Codec\\Codec3.bin", "Codec\\Codec.bin");
        Upload();
        // The card's turn comes 500 ms after the upload: its images are
        // renamed into place, then it is asked to reprogram.
        ASSERT_TRUE(Tick([&] { return FirstReportAt(2, 1, 1, 0) > 0; }, 20000)) << "no reprogram request";
        const quint64 requestAt = FirstReportAt(2, 1, 1, 0);
        const QByteArray stopped = "2: Failed: The card's reprogramming made no progress for 120 s";
        // The rack's answer follows the table as the clock goes on.
        const bool ended = Tick(
            [&] {
                const quint64 since = clock.clock().Now() - requestAt;
                for (const Step& step : row.Steps)
                    if (step.At <= since)
                        rack.CardResults[2] = { step.Status, step.Attempt, step.Percent };
                return record.Has(stopped) || record.Has("2: Completed Successfully");
            },
            400000);
        ASSERT_TRUE(ended);
        const Step& last = row.Steps.last();
        if (row.Fails) {
            ASSERT_TRUE(record.Has(stopped));
            // The card said where it stood many times over, to no avail.
            EXPECT_GE(record.Lines.count(record.Lines.at(record.Lines.indexOf(stopped) - 1)), 10);
            const quint64 movedAt = FirstReportAt(2, 1, last.Attempt, last.Percent);
            ASSERT_GT(movedAt, requestAt);
            EXPECT_EQ(ReportedAt.last() - movedAt, 120000u);
            // Its images get their upload names back.
            ASSERT_TRUE(ProcessUntil([&] { return item->Finished; }, 6000));
            EXPECT_FALSE(item->Succeeded);
            EXPECT_EQ(side.Read("Codec/Codec3.bin"), "new firmware");
        } else {
            EXPECT_FALSE(record.Has(stopped));
            EXPECT_GE(FirstReportAt(2, 0, 1, 100) - requestAt, 200000u);
            ASSERT_TRUE(Tick([&] { return record.Has("2: Rebooting..."); }, 6000));
        }
    }
}

} // namespace
