// The batch firmware update from its wizard to its report, against a Kova
// rack on an address of the test's own network: a fake rack answers the
// unit protocol (status, the card's reprogramming replies 12 and 13, the
// reboot) and an FTP server on the same address takes the files
// (tests/support/rack_ftp_server.py). The window's and the engine's waits
// run on the manual clock; the FTP work runs in real time.
#include "Batch_Test_Support.h"

#include "Fake_Kova_Rack.h"
#include "Kova_Test_Support.h"
#include "Test_Environment.h"
#include "Unit_On_The_Wire.h"
#include "Unit_Ftp_Side.h"
#include "base/Computer.h"
#include "base/Unit_Factory.h"
#include "platform/Tick_Source.h"
#include "settings/KCS_Global.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace BatchTest;
using Form = TBatch_Firmware_Update_Form;

namespace {

constexpr const char* HostAddress = "10.81.0.1";
constexpr const char* RackAddress = "10.81.0.2";
constexpr int CodecSlot = 2;

class BatchOnARack : public TWireNetwork<> {
protected:
    BatchOnARack() : TWireNetwork(HostAddress, RackAddress) { }
    void SetUp() override
    {
        ResetDataFolderCache();
        TWireNetwork::SetUp();
        if (HasFatalFailure())
            return;
        rack.Serve(StartFake("K0000081"));
        // The card takes the request, and reports twice when asked.
        fake->ReplyHooks[12] = [this](const QByteArray&) { ++reprogramRequests; };
        fake->ReplyHooks[13] = [this](const QByteArray& request) {
            const char slot = request.size() > 8 ? request.at(8) : char(0);
            const bool first = resultRequests++ == 0;
            const char payload[] = { slot, char(first ? 1 : 0), char(first ? 2 : 2), char(first ? 40 : 100) };
            fake->Send(Frame(13, QByteArray(payload, 4)));
            if (first)
                reportedAttempt = true;
        };
        ASSERT_TRUE(side.Start(RackAddress));
        factory.SetUserAccessLevel(utAdmin);
        unit = factory.CreateUnit(utKova);
        unit->SetIPAddress(RackAddress);
        unit->AttachToComputer(&computer, true);
        unit->SetActive(true);
        ASSERT_TRUE(Tick([&] { return unit->CanOpenView(); }, 10000)) << "the rack never answered";
        release = dir.filePath(QStringLiteral("release.kvr"));
        ASSERT_TRUE(WriteRelease(release,
            { { "Kova", "MCU", "100.0.0", { { "mcu.bin", "new controller" } } },
                { "Kova", "CODEC", "01/02/08, 3", { { "codec.bin", "new codec" } } } }));
    }
    void TearDown() override
    {
        form.reset();
        ResetDataFolderCache();
    }
    // Runs the program's ticks on the manual clock (the unit, the window's
    // and the engine's timers) until Done or MaxMs of clock time.
    bool Tick(const std::function<bool()>& done, quint64 maxMs)
    {
        for (quint64 t = 0; t < maxMs && !done(); t += quint64(TickRate)) {
            clock.Advance(quint64(TickRate));
            unit->Tick();
            if (form) {
                form->CheckTimers();
                for (int i = 0; i < form->Units().Count(); ++i)
                    form->Units().GetItem(i)->CheckTimers();
            }
            ProcessUntil([] { return false; }, 3);
        }
        return ProcessUntil(done, 200);
    }
    bool RackSent(quint8 type) const { return TFakeKovaRack::Received(*fake, type); }
    // The rack stops answering (it reboots) or answers again.
    void Silent(bool silent) { rack.SetSilent(*fake, silent); }
    // The plan the operator runs: the controller (which the planning offers)
    // and the card in slot 2. The rack's slot 2 holds a card no release
    // plans (a JPEG2000 encoder), so the test gives it the codec package as
    // the planning gives a codec card, to follow a card's reprogramming.
    void Choose(int slot, int package, const QByteArray& upload, const QByteArray& final)
    {
        TUpgradeActionItem* action = form->Units().GetItem(0)->ActionOfSlot(slot);
        if (action->UserAction == uaUpgrade)
            return;
        TFirmwarePackage* p = form->Packages().GetPackage(package);
        ASSERT_NE(p, nullptr);
        p->Images.GetItem(0)->UploadName = upload;
        p->Images.GetItem(0)->FinalName = final;
        action->CardPresent = true;
        action->CardType = slot == 9 ? "System Control" : "Digital Duplex";
        action->CurrentVersion = slot == 9 ? "1.0.0" : "31/05/07";
        action->NewVersion = slot == 9 ? "100.0.0" : "01/02/08";
        action->Package = p;
        action->RecommendedAction = action->UserAction = action->ForceRule = uaUpgrade;
    }

    TFakeKovaRack rack;
    QTemporaryDir dir;
    QString release;
    TUnitFtpSide side; // the rack's FTP server and the batch's upload jobs
    TAbstractQelUnit* unit = nullptr;
    std::unique_ptr<Form> form;
    TBoxes boxes;
    int reprogramRequests = 0;
    int resultRequests = 0;
    bool reportedAttempt = false;
};

TEST_F(BatchOnARack, TheWizardUpdatesACardAndTheControllerAndWritesTheReport)
{
    form = std::make_unique<Form>(&factory, nullptr);
    boxes.Attach(*form);
    ASSERT_EQ(form->Units().Count(), 1);
    form->SetReleaseFile(release);
    form->next();
    ASSERT_EQ(form->currentId(), Form::wpScanning) << boxes.Last().toStdString();
    ASSERT_TRUE(Tick([&] { return form->currentId() == Form::wpActionSummary; }, 6000));
    // The planning offers the newer controller firmware.
    TUpgradeActionItem* controller = form->Units().GetItem(0)->ActionOfSlot(9);
    EXPECT_EQ(controller->UserAction, uaUpgrade) << controller->Message.constData();
    EXPECT_EQ(controller->NewVersion, "100.0.0");
    Choose(9, 0, "Control\\mcu.bin", "Control\\mcu.bin");
    Choose(CodecSlot, 1, "Codec\\Codec3.bin", "Codec\\Codec.bin");
    TUpgradeUnitItem* item = form->Units().GetItem(0);
    item->Jobs = &side.Jobs;
    form->next();
    ASSERT_EQ(form->currentId(), Form::wpActionProcessing);
    EXPECT_EQ(boxes.Last(), "Proceed with firmware update?");

    // The upload, then the card's turn 500 ms later.
    // The first unit of a batch connects after a second on the clock.
    ASSERT_TRUE(Tick([&] { return item->UploadFinished; }, 1000) || ProcessUntil([&] { return item->UploadFinished; }, 8000))
        << "no upload";
    ASSERT_TRUE(item->ErrorText.isEmpty()) << item->ErrorText.constData();
    QFile mcu(side.OnUnit("Control/mcu.bin"));
    ASSERT_TRUE(mcu.open(QIODevice::ReadOnly));
    EXPECT_EQ(mcu.readAll(), "new controller");
    ASSERT_TRUE(Tick([&] { return reprogramRequests > 0; }, 600) || ProcessUntil([&] { return reprogramRequests > 0; }, 6000));
    EXPECT_TRUE(QFile::exists(side.OnUnit("Codec/Codec.bin"))); // renamed into place for the card
    ASSERT_TRUE(Tick([&] { return reportedAttempt; }, 60000)) << "the card was never asked for its result";
    Tick([] { return false; }, Form::ProcessingRefreshMs);
    EXPECT_EQ(form->lvProcessing->topLevelItem(1)->text(4), "Reprogramming... (Attempt 2, 40%)");

    // The card ends, its image gets its upload name back, the card is seen
    // back in a status, then the controller reboots the rack.
    ASSERT_TRUE(Tick([&] { return RackSent(6); }, 120000)) << "no reboot request";
    EXPECT_TRUE(QFile::exists(side.OnUnit("Codec/Codec3.bin")));
    Silent(true);
    ASSERT_TRUE(Tick([&] { return !unit->CanOpenView(); }, 30000));
    Tick([] { return false; }, 5000); // a poll sees it gone
    Silent(false);
    ASSERT_TRUE(Tick([&] { return form->Finished(); }, 20000));
    EXPECT_TRUE(item->Succeeded);
    EXPECT_EQ(boxes.Last(), "Firmware update process completed successfully.");
    EXPECT_TRUE(form->button(QWizard::FinishButton)->isEnabled());

    QByteArray expected = "Unit,Slot,CardType,DetectedCode,NewCode,RecommendedAction,UserAction,Result\r\n";
    for (int slot : { CodecSlot, 9 }) {
        const TUpgradeActionItem& a = *item->ActionOfSlot(slot);
        expected += ReportField(unit->ShortDescription()) + "," + QByteArray::number(slot) + "," + ReportField(a.CardType) + ","
            + ReportField(a.CurrentVersion) + "," + ReportField(a.NewVersion) + ","
            + UpgradeActionText(a.RecommendedAction) + ",Upgrade,Completed Successfully\r\n";
    }
    QFile report(Form::ReportFileName());
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    EXPECT_EQ(report.readAll().toStdString(), expected.toStdString());
}

} // namespace
