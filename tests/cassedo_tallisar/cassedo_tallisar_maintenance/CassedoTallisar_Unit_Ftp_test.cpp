// The codec unit's FTP work against a real FTP server on the far end of a
// veth pair of the test's own network: clearing configuration files and the
// firmware upload with its size list, its failure and its cancel.
#include "cassedo_tallisar/CassedoTallisar.h"
#include "cassedo_tallisar/CassedoTallisar_Maintenance.h"

#include "Unit_Ftp_Fixture.h"
#include "base/Unit_Factory.h"
#include "ftp/Unit_Log_Files.h"
#include "settings/KCS_Global.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

using TCodec = TCapturing<TCassedoTallisar>;

// What the window shows of the upload.
class TUploadView : public ICassedoTallisar_View {
public:
    void ShowUploadProgress(const QByteArray& text) override { Texts.append(text); }
    QByteArrayList Texts;
};

// The codec is opened at the fixture's unit address and, as in stand-by, has PrimaryMode 0. Tests
// apply their settings, start the server if they need one, run the maintenance command, then
// compare the server's log and files with the frames the codec recorded and the texts the view was
// shown.
class CodecUnitFtp : public TUnitFtpTest {
protected:
    CodecUnitFtp()
        : TUnitFtpTest("10.79.42.1", "10.79.42.2")
    {
    }
    void SetUp() override
    {
        // The base class goes first because the lines below use what it provides, such as root. A
        // fatal failure in SetUp makes gtest skip the test body.
        TUnitFtpTest::SetUp();
        ASSERT_TRUE(QDir(root.path()).mkpath("Logs"));
        factory.SetUserAccessLevel(utAdmin);
        unit.InitialiseUnit(&factory);
        unit.Open(UnitAddress);
        TCassedoTallisar_MCU_Configuration mcu;
        mcu.PrimaryMode = 0;
        unit.StoreReceivedMcuConfiguration(mcu);
        unit.Sent.clear();
    }
    void TearDown() override
    {
        // The view is declared after unit and so is destroyed before it. Detaching here, while
        // both exist, keeps the unit from holding a pointer to a dead view.
        unit.DetachView(&view);
        TUnitFtpTest::TearDown();
    }
    void PutRemote(const char* path) { ASSERT_TRUE(WriteTestFile(root.filePath(path), "old settings")); }
    // The Xilinx and ISDN images only, as the operator confirmed them.
    TCassedoTallisar_Maintenance::TFTPFilesRequiredStruct XilinxAndIsdn(qint64 xilinx = 3000, qint64 isdn = 500)
    {
        // The sizes written here must equal those entered in the struct, because
        // PrepareFirmwareUpload refuses a file whose size differs. EXPECT is used since gtest's
        // ASSERT macros cannot appear in a function that returns a value.
        EXPECT_TRUE(WriteTestFile(local.filePath("main.bit"), QByteArray(int(xilinx), 'x')));
        EXPECT_TRUE(WriteTestFile(local.filePath("isdn.s"), QByteArray(int(isdn), 's')));
        EXPECT_TRUE(WriteTestFile(local.filePath("rom.bin"), QByteArray(10, 'r'))); // found, not chosen
        TCassedoTallisar_Maintenance::TFTPFilesRequiredStruct files;
        files.Selected[TCassedoTallisar_Maintenance::fkXilinxImage] = true;
        files.Selected[TCassedoTallisar_Maintenance::fkIsdnImage] = true;
        files.Sizes[TCassedoTallisar_Maintenance::fkXilinxImage] = xilinx;
        files.Sizes[TCassedoTallisar_Maintenance::fkIsdnImage] = isdn;
        files.Folder = local.path();
        return files;
    }
    // The upload as the program runs it: prepared, started by the fast
    // poll, then the transfer once the poll has returned.
    void Upload(const TCassedoTallisar_Maintenance::TFTPFilesRequiredStruct& files)
    {
        // PrepareFirmwareUpload only marks the upload as pending. FastPoll clears that mark and
        // sets the upload running, and the transfer then advances while ProcessUntil waits.
        // Running also ends on failure or cancel, so callers must check FirmwareUploadError
        // themselves.
        QByteArray error;
        ASSERT_TRUE(unit.Maintenance().PrepareFirmwareUpload(files, &error)) << error.constData();
        unit.FastPoll();
        EXPECT_FALSE(unit.FirmwareUploadPending);
        EXPECT_TRUE(unit.Maintenance().FirmwareUploadRunning());
        ASSERT_TRUE(ProcessUntil([&] { return !unit.Maintenance().FirmwareUploadRunning(); }, 7000));
    }
    // The modified-state flags sent (type 28), in order.
    QByteArray ModifiedStates() const
    {
        QByteArray flags;
        // The flag is the last byte of each frame. A successful upload gives just 1, while a
        // failed one gives 1 and then 0.
        for (const QByteArray& d : unit.OfType(28))
            flags.append(d.back());
        return flags;
    }

    SinkRecorder sinks;
    TUnit_Factory factory;
    TCodec unit { nullptr, utCassedo };
    TUploadView view;
};

TEST_F(CodecUnitFtp, ConfigurationFilesAreDeletedInOrderAndAMissingOneIsNamed)
{
    Settings();
    // Card08.cfg is left out on purpose: its deletion must fail without stopping Card09.cfg and
    // the files after it.
    for (const char* f : { "Control/Card01.cfg", "Control/Card07.cfg", "Control/Card09.cfg", "Control/Direntry.cfg",
             "Control/Phonenum.cfg", "Logs/Log.txt" })
        PutRemote(f);
    StartServer();
    TCassedoTallisar_Maintenance::TConfigFileBoxes boxes {};
    boxes[TCassedoTallisar_Maintenance::cfbConfigurationFiles] = true;
    boxes[TCassedoTallisar_Maintenance::cfbIsdnProfiles] = true;
    boxes[TCassedoTallisar_Maintenance::cfbLogs] = true;
    const TCassedoTallisar_Maintenance::TConfigFilesResult r = unit.Maintenance().DeleteConfigFiles(boxes);
    EXPECT_FALSE(r.Refused);
    ASSERT_TRUE(r.Connected) << r.Error.constData();
    EXPECT_EQ(Log(),
        QByteArrayList({ "DELE Control/Card01.cfg ok", "DELE Control/Card07.cfg ok", "DELE Control/Card08.cfg failed",
            "DELE Control/Card09.cfg ok", "DELE Control/Direntry.cfg ok", "DELE Control/Phonenum.cfg ok",
            "DELE Logs/Log.txt ok" }));
    ASSERT_EQ(r.NotDeleted.size(), 1);
    // The report names the file with a backslash, unlike the slash in the FTP command, and carries
    // the server's reply; 550 is the FTP code for a file that is unavailable.
    EXPECT_TRUE(r.NotDeleted[0].startsWith("Control\\Card08.cfg: ")) << r.NotDeleted[0].constData();
    EXPECT_TRUE(r.NotDeleted[0].contains("550")) << r.NotDeleted[0].constData();
    EXPECT_EQ(Remote("Logs/Log.txt"), "<missing>");
}

TEST_F(CodecUnitFtp, RefusedLoginAndNoServerAreConnectionFailures)
{
    Settings({ { "UnitFTPPassword", "wrong" } });
    ASSERT_EQ(UnitFtpPassword(), "wrong");
    TCassedoTallisar_Maintenance::TConfigFileBoxes logs {};
    logs[TCassedoTallisar_Maintenance::cfbLogs] = true;
    // The case without a server has to run first, because the server stays up once started. Both
    // cases must count as failed connections, not as refusals.
    for (bool serverUp : { false, true }) {
        SCOPED_TRACE(serverUp ? "login refused" : "no server");
        if (serverUp)
            StartServer();
        const TCassedoTallisar_Maintenance::TConfigFilesResult r = unit.Maintenance().DeleteConfigFiles(logs);
        EXPECT_FALSE(r.Refused);
        EXPECT_FALSE(r.Connected);
        EXPECT_FALSE(r.Error.isEmpty());
        EXPECT_FALSE(r.Error.contains("wrong")); // the password is never told
    }
    EXPECT_EQ(ConsoleLinesContaining("wrong"), 0);
}

TEST_F(CodecUnitFtp, XilinxAndIsdnUploadEndsWithTheSizeListAndTheReboot)
{
    Settings();
    StartServer();
    unit.AttachView(&view);
    unit.Tile = nullptr;
    Upload(XilinxAndIsdn());
    EXPECT_TRUE(unit.Maintenance().FirmwareUploadError().isEmpty()) << unit.Maintenance().FirmwareUploadError().constData();
    // The size list goes last, after the images it describes. The Xilinx image lands in the root
    // folder, the ISDN image in Control.
    EXPECT_EQ(Log(), QByteArrayList({ "STOR main.bit ok", "STOR Control/isdn.s ok", "STOR Control/sizes.ini ok" }));
    // Files that were not chosen are still listed, with size 0.
    const QByteArray sizes = "[FTP File Sizes]\r\nboot=0\r\nimage=0\r\nxil=3000\r\ndsp=0\r\nisdn=500\r\n";
    EXPECT_EQ(Remote("Control/sizes.ini"), sizes);
    QFile kept(TCassedoTallisar_Maintenance::SizesIniPath());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), sizes);
    EXPECT_EQ(Remote("main.bit"), QByteArray(3000, 'x'));
    EXPECT_EQ(Remote("Control/rom.bin"), "<missing>");
    // Type 28 with 1 before the transfer; no type 28 with 0 after it, the
    // reboot instead, and the unit's replies are ignored meanwhile.
    EXPECT_EQ(ModifiedStates(), QByteArray(1, '\x01'));
    EXPECT_EQ(unit.Count(6), 1);
    EXPECT_TRUE(unit.ReceptionPaused());
    ASSERT_GE(view.Texts.size(), 3);
    EXPECT_EQ(view.Texts.first(), TCassedoTallisar_Maintenance::ConnectingText);
    // A running total over the whole upload, the size list included.
    ASSERT_GE(view.Texts.size(), 3);
    // The size list is 62 bytes long, so the last progress text reads 3000 + 500 + 62 = 3562
    // bytes. It is the last but one text because the rebooting text follows it.
    EXPECT_EQ(view.Texts[view.Texts.size() - 2], "Uploaded " + QByteArray::number(3000 + 500 + sizes.size()) + " Bytes")
        << view.Texts.join('|').constData();
    EXPECT_EQ(view.Texts.last(), TCassedoTallisar_Maintenance::RebootingText);
}

TEST_F(CodecUnitFtp, ADroppedConnectionIsCriticalAndNeverReboots)
{
    Settings();
    StartServer({ "--close-at-store", "isdn.s" });
    unit.AttachView(&view);
    Upload(XilinxAndIsdn());
    EXPECT_FALSE(unit.Maintenance().FirmwareUploadError().isEmpty());
    // The 0 takes back the modified state announced before the transfer, since no reboot follows a
    // failure. The length 2 keeps the zero byte in the expected value.
    EXPECT_EQ(ModifiedStates(), QByteArray("\x01\x00", 2));
    EXPECT_EQ(unit.Count(6), 0);
    EXPECT_FALSE(unit.ReceptionPaused());
    EXPECT_FALSE(unit.IsFtpTransferActive());
    EXPECT_EQ(view.Texts.last(), TCassedoTallisar_Maintenance::FirmwareUploadFailedText);
    EXPECT_EQ(Remote("Control/sizes.ini"), "<missing>");
}

TEST_F(CodecUnitFtp, CancelEndsTheTransferAsAFailure)
{
    // Slow enough to be cancelled on its first progress.
    Settings({ { "FTPBandwidthThrottleBPS", "20000" } });
    StartServer();
    bool cancelled = false;
    // A view that cancels at the first progress it is shown.
    struct TCancelView : public TUploadView {
        std::function<void()> OnProgress;
        void ShowUploadProgress(const QByteArray& text) override
        {
            TUploadView::ShowUploadProgress(text);
            // Only a progress text triggers the cancel, so bytes are already being reported by
            // then. The function is tested first because calling an empty std::function throws.
            if (text.startsWith("Uploaded") && OnProgress)
                OnProgress();
        }
    } cancelling;
    cancelling.OnProgress = [&] {
        // std::exchange returns the old value, so the cancel is requested once even if more
        // progress is shown afterwards. The request is made from inside the view's own callback.
        if (!std::exchange(cancelled, true))
            unit.Maintenance().CancelFirmwareUpload();
    };
    unit.AttachView(&cancelling);
    // At 20000 a second, 200000 bytes would take at least ten seconds, longer than Upload waits,
    // so the cancel is what lets this finish in time.
    Upload(XilinxAndIsdn(200000, 10));
    // This view is local and is gone before TearDown, which detaches only the fixture's own view.
    // It therefore has to be detached here.
    unit.DetachView(&cancelling);
    EXPECT_TRUE(cancelled);
    EXPECT_FALSE(unit.Maintenance().FirmwareUploadError().isEmpty());
    EXPECT_EQ(ModifiedStates(), QByteArray("\x01\x00", 2));
    EXPECT_EQ(unit.Count(6), 0);
    EXPECT_EQ(cancelling.Texts.last(), TCassedoTallisar_Maintenance::FirmwareUploadFailedText);
    EXPECT_FALSE(Log().contains("STOR Control/sizes.ini ok"));
}

TEST_F(CodecUnitFtp, OnlyTheConfirmedFilesGo)
{
    Settings();
    TCassedoTallisar_Maintenance::TFTPFilesRequiredStruct files = XilinxAndIsdn();
    // The Xilinx image changed after the operator saw its size.
    ASSERT_TRUE(WriteTestFile(local.filePath("main.bit"), QByteArray(3001, 'y')));
    // The struct still says 3000 bytes while the file now has 3001. The mismatch is found during
    // preparation, so no server is needed, nothing is left pending and no local size list is
    // written.
    QByteArray error;
    EXPECT_FALSE(unit.Maintenance().PrepareFirmwareUpload(files, &error));
    EXPECT_TRUE(error.contains("main.bit has changed")) << error.constData();
    EXPECT_FALSE(unit.FirmwareUploadPending);
    EXPECT_FALSE(unit.IsFtpTransferActive());
    EXPECT_FALSE(QFile::exists(TCassedoTallisar_Maintenance::SizesIniPath()));
}

} // namespace
