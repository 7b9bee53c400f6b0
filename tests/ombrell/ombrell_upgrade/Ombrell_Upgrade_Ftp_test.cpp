// An Ombrell unit's whole upgrade through the engine, against a unit on an
// address of the test's own network: a fake unit answers the protocol with
// the Ombrell emulator (which installs on command 127, reports its steps and
// reboots) and an FTP server on the same address takes the images. The
// engine's and the unit's waits run on the manual clock; FTP in real time.
#include "Ombrell_Upgrade_Support.h"
#include "Normal_User_Factory.h"

#include "Test_Environment.h"
#include "Unit_On_The_Wire.h"
#include "Unit_Ftp_Side.h"
#include "base/Computer.h"
#include "ombrell/Ombrell.h"
#include "platform/Tick_Source.h"
#include "settings/KCS_Global.h"
#include "wire/Unit_Messages.h"

#include <sstream>

#include <gtest/gtest.h>

namespace {

constexpr const char* UpgradeHostAddress = "10.81.0.1";
constexpr const char* UpgradeUnitAddress = "10.81.0.2";

class OmbrellUpgradeOverFtp : public TUnitOnTheWire<TCapturing<TZentharNG>> {
protected:
    OmbrellUpgradeOverFtp() : TUnitOnTheWire(UpgradeHostAddress, UpgradeUnitAddress) { }
    void SetUp() override
    {
        TUnitOnTheWire::SetUp();
        if (HasFatalFailure())
            return;
        StartFake("H123456789");
        emulator.Address = UpgradeUnitAddress;
        emulator.InstalledFirmware = "V2.2.0 b1";
        AnswerFrom(*fake, emulator);
        ASSERT_TRUE(side.Start(UpgradeUnitAddress));
        unit.InitialiseUnit(&NormalUserFactory());
        OpenUnit();
        ASSERT_TRUE(Tick([&] { return unit.CanOpenView(); }, 10000)) << "the unit never answered";
    }
    void TearDown() override { batch.Clear(); }
    // Runs the program's ticks on the manual clock (the unit, its watchdog
    // and the item's timers) until Done or MaxMs of clock time.
    bool Tick(const std::function<bool()>& done, quint64 maxMs)
    {
        for (quint64 t = 0; t < maxMs && !done(); t += quint64(TickRate)) {
            clock.Advance(quint64(TickRate));
            // A rebooting unit does not answer its identity either.
            fake->AnswerIdentity = !emulator.Rebooting();
            unit.Tick();
            unit.UpgradeWatchdog.Check();
            if (item)
                item->CheckTimers();
            ProcessUntil([] { return false; }, 1);
        }
        return ProcessUntil(done, 200);
    }
    bool Reported(const TReport& report) const { return Reports.contains(report); }

    TOmbrell_Emulator emulator;
    TUnitFtpSide side;
    TUpgradeUnitCollection batch;
    TUpgradeUnitItem* item = nullptr;
    QList<TReport> Reports;
    QList<quint64> ReportedAt;
};

TEST_F(OmbrellUpgradeOverFtp, UploadInstallProgressWatchdogRebootAndFinish)
{
    auto package = ImagePackage({ "readme.txt", "fw_update.zip" });
    package->Images.GetItem(0)->Data = "notes";
    package->Images.GetItem(1)->Data = "the new firmware";
    package->Info.Version = "2.2.0";

    item = batch.Add(&unit);
    item->Jobs = &side.Jobs;
    item->OnActionProgress = [this](TUpgradeUnitItem&, int slot, int status, int attempt, int percent) {
        Reports.append({ slot, status, attempt, percent });
        ReportedAt.append(clock.clock().Now());
    };
    for (int slot = 1; slot <= 9; ++slot)
        item->Actions.Add()->UserAction = uaDoNothing;
    TUpgradeActionItem& action = *item->ActionOfSlot(9);
    unit.PrepareUpgradeAction(action, *package);
    EXPECT_EQ(action.CurrentVersion, "1.0.0");
    action.UserAction = uaUpgrade;
    item->Files.AddPackage(package.get());

    // The unit hears of the upload first; the upload waits 6 s.
    item->StartUpload();
    ASSERT_TRUE(ProcessUntil([&] { return emulator.UploadNoticed; }, 2000));
    clock.Advance(6000);
    ASSERT_TRUE(ProcessUntil([&] { return item->UploadFinished; }, 8000));
    ASSERT_TRUE(item->ErrorText.isEmpty()) << item->ErrorText.constData();
    EXPECT_EQ(side.Read("readme.txt"), "notes");
    EXPECT_EQ(side.Read("fw_update.zip"), "the new firmware");

    // Then it is told to install the image.
    ASSERT_TRUE(ProcessUntil([&] { return !emulator.InstallImage.isEmpty(); }, 2000));
    EXPECT_EQ(emulator.InstallImage, "fw_update.zip");
    ASSERT_FALSE(Reports.isEmpty());
    EXPECT_EQ(Reports.first(), (TReport { 9, 1, 1, 1 }));
    const quint64 installFrom = ReportedAt.first();

    // Its status replies report the steps (one of eight each 12.5 s).
    ASSERT_TRUE(Tick([&] { return Reported({ 9, 1, 1, 38 }); }, 40000));
    EXPECT_TRUE(Reported({ 9, 1, 1, 12 }));
    EXPECT_TRUE(Reported({ 9, 1, 1, 25 }));

    // 90 s after the command the unit goes to the reboot wait, whatever its progress.
    ASSERT_TRUE(Tick([&] { return Reported({ 9, 5, 1, 100 }); }, 70000)) << [&] {
        std::ostringstream out;
        for (int i = 0; i < Reports.size(); ++i)
            out << Reports[i] << " at " << ReportedAt[i] - installFrom << "\n";
        out << unit.UpgradeWatchdog.IsActive() << " " << unit.UpgradeWatchdog.Remaining();
        return out.str();
    }();
    EXPECT_EQ(ReportedAt.last() - installFrom, 90000u);
    EXPECT_FALSE(item->Finished);

    // It reboots, comes back and the next poll finds it: done.
    ASSERT_TRUE(Tick([&] { return item->Finished; }, 120000)) << Reports.last();
    EXPECT_TRUE(item->Succeeded);
    ASSERT_GE(Reports.size(), 2);
    EXPECT_EQ(Reports.mid(Reports.size() - 2), QList<TReport>({ { 9, 0, 0, 100 }, { 0, 0, 0, 100 } }));
    EXPECT_EQ(TOmbrell::InstalledVersion(unit.StatusRecord), "2.2.0");
}

} // namespace
