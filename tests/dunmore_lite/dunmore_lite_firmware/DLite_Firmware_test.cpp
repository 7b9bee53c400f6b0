// The Dunmore Lite unit's firmware upload: the request refused or queued,
// the reboot with the unit's datagrams ignored on the manual clock, and the
// transfer against a real FTP server on the far end of a veth pair of the
// test's own network (order, sizes, failures that never reboot).
#include "DLite_Unit_Fixture.h"
#include "Unit_Ftp_Fixture.h"
#include "base/Unit_Factory.h"
#include "ftp/Unit_Log_Files.h"
#include "settings/KCS_Global.h"

#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The window as the unit sees it: it shows this unit and keeps the steps.
class TUploadWindow : public IDLite_View {
public:
    explicit TUploadWindow(TDLite& unit)
        : m_unit(unit)
    {
    }
    TDLite* ShownUnit() const override { return &m_unit; }
    void BindUnit(TDLite&) override { }
    void ShowUploadProgress(const QString& text) override { Texts.append(text.toLatin1()); }
    QByteArrayList Texts;

private:
    TDLite& m_unit;
};

// The whole reboot datagram: "KOVA", 0, type 6, the length word (01 00), byte 9.
const QByteArray RebootDatagram = FromHex("4b4f5641 00 06 0100 09");

// ---- Without a server ----------------------------------------------------------------

class DLiteFirmware : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetDataFolderCache();
        ASSERT_TRUE(folder.isValid());
        factory.SetUserAccessLevel(utNormal);
        unit.InitialiseUnit(&factory);
        unit.Open("10.1.1.1");
        unit.Sent.clear();
    }
    void TearDown() override { ResetDataFolderCache(); }

    SinkRecorder sinks;
    TManualSteps steps;
    TUnit_Factory factory;
    TRebootWatchingDLite unit;
    QTemporaryDir folder;
};

TEST_F(DLiteFirmware, ARequestThatCannotGoQueuesNothing)
{
    ASSERT_TRUE(WriteTestFile(folder.filePath("image.bin"), QByteArray(100, 'i')));
    TDLite::TFTPFilesRequiredStruct image;
    image.McuImage = true;
    image.McuImageSize = 100;
    image.Folder = folder.path();
    TDLite::TFTPFilesRequiredStruct missing = image;
    missing.DspImage = true;
    missing.DspImageSize = 10;
    TDLite::TFTPFilesRequiredStruct changed = image;
    changed.McuImageSize = 99;
    TCapturedDLite emulated { nullptr };
    emulated.InitialiseUnit(&factory);
    emulated.Open("127.0.0.9");
    // A read-only user's unit refuses whatever the window offers.
    TUnit_Factory readOnlyFactory;
    readOnlyFactory.SetUserAccessLevel(utReadOnly);
    TCapturedDLite readOnly { nullptr };
    readOnly.InitialiseUnit(&readOnlyFactory);
    readOnly.Open("10.1.1.2");
    const struct {
        const char* Name;
        TCapturedDLite& Unit;
        TDLite::TFTPFilesRequiredStruct Request;
        const char* Why;
    } rows[] = {
        { "emulated", emulated, image, "emulated" },
        { "read-only user", readOnly, image, "read-only" },
        { "file gone", unit, missing, "dsp.bin is no longer in the folder" },
        { "file changed", unit, changed, "image.bin has changed" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        QByteArray error;
        EXPECT_FALSE(row.Unit.QueueFirmwareUpload(row.Request, &error));
        EXPECT_TRUE(error.contains(row.Why)) << error.constData();
        EXPECT_FALSE(row.Unit.FirmwareUploadPending);
        EXPECT_FALSE(row.Unit.IsFtpTransferActive());
        EXPECT_FALSE(QFile::exists(TFolderFirmwareUpload::SizesIniPath()));
    }
    // A second request while one waits is refused too.
    QByteArray error;
    ASSERT_TRUE(unit.QueueFirmwareUpload(image, &error)) << error.constData();
    EXPECT_TRUE(unit.FirmwareUploadPending);
    EXPECT_FALSE(unit.QueueFirmwareUpload(image, &error));
    EXPECT_TRUE(error.contains("another transfer")) << error.constData();
}

TEST_F(DLiteFirmware, OnlyTheDspImageGivesZeroSizesForTheOthers)
{
    // Found whatever the letter case of the folder's file.
    ASSERT_TRUE(WriteTestFile(folder.filePath("DSP.BIN"), QByteArray(777, 'd')));
    ASSERT_TRUE(WriteTestFile(TFolderFirmwareUpload::SizesIniPath(), "[FTP File Sizes]\r\nboot=5\r\nold=1\r\n"));
    TDLite::TFTPFilesRequiredStruct dsp;
    dsp.DspImage = true;
    dsp.DspImageSize = 777;
    dsp.BootLoaderSize = 55; // found, not ticked: not sent, 0 in the list
    dsp.Folder = folder.path();
    QByteArray error;
    ASSERT_TRUE(unit.QueueFirmwareUpload(dsp, &error)) << error.constData();
    EXPECT_EQ(ReadTestFile(TFolderFirmwareUpload::SizesIniPath()),
        "[FTP File Sizes]\r\nboot=0\r\nimage=0\r\nxil=0\r\ndsp=777\r\n");
    EXPECT_TRUE(unit.FirmwareUploadPending);
    EXPECT_TRUE(unit.IsFtpTransferActive());
}

TEST_F(DLiteFirmware, AfterTheRebootCommandTheUnitIsIgnoredForTenSeconds)
{
    TUploadWindow window(unit);
    TDLite::SetUnitWindow(&window);
    unit.FirmwareUploadDone();
    TDLite::SetUnitWindow(nullptr);
    EXPECT_EQ(window.Texts, QByteArrayList({ TFolderFirmwareUpload::RebootingText }));
    ASSERT_EQ(unit.Sent.size(), 1u);
    EXPECT_EQ(unit.Sent[0].Bytes, RebootDatagram) << Hex(unit.Sent[0].Bytes);
    // The datagrams are ignored from before the reboot request on.
    EXPECT_TRUE(unit.PausedAtReboot);
    ASSERT_TRUE(unit.ReceptionPaused());
    steps.Advance(9999);
    Deliver(unit, StatusReply({}));
    EXPECT_TRUE(unit.ReceptionPaused());
    EXPECT_FALSE(unit.ReplySeen());
    steps.Advance(2);
    Deliver(unit, StatusReply({}));
    EXPECT_FALSE(unit.ReceptionPaused());
    EXPECT_TRUE(unit.ReplySeen());
}

// ---- Against the unit's FTP server ---------------------------------------------------

class DLiteFirmwareFtp : public TUnitFtpTest {
protected:
    DLiteFirmwareFtp()
        : TUnitFtpTest("10.79.53.1", "10.79.53.2")
    {
    }
    void SetUp() override
    {
        TUnitFtpTest::SetUp();
        factory.SetUserAccessLevel(utNormal);
        unit.InitialiseUnit(&factory);
        unit.Open(UnitAddress);
        unit.Sent.clear();
        TDLite::SetUnitWindow(&window);
    }
    void TearDown() override
    {
        TDLite::SetUnitWindow(nullptr);
        TUnitFtpTest::TearDown();
    }
    // All four files in the folder, named as an operator's copy may name
    // them, all ticked.
    TDLite::TFTPFilesRequiredStruct AllFour()
    {
        const QDir dir(local.filePath("firmware"));
        EXPECT_TRUE(dir.mkpath("."));
        EXPECT_TRUE(WriteTestFile(dir.filePath("ROM.BIN"), QByteArray(1000, 'r')));
        EXPECT_TRUE(WriteTestFile(dir.filePath("Image.bin"), QByteArray(20000, 'i')));
        EXPECT_TRUE(WriteTestFile(dir.filePath("main.bit"), QByteArray(3000, 'x')));
        EXPECT_TRUE(WriteTestFile(dir.filePath("dsp.bin"), QByteArray(400, 'd')));
        TDLite::TFTPFilesRequiredStruct all;
        all.BootLoader = all.McuImage = all.XilinxImage = all.DspImage = true;
        all.BootLoaderSize = 1000;
        all.McuImageSize = 20000;
        all.XilinxImageSize = 3000;
        all.DspImageSize = 400;
        all.Folder = dir.path();
        return all;
    }
    // The upload as the program runs it: queued, started by the fast poll,
    // then the transfer once the poll has returned. Counts the ticks of a
    // 5 ms timer meanwhile.
    void Upload(const TDLite::TFTPFilesRequiredStruct& request)
    {
        QByteArray error;
        ASSERT_TRUE(unit.QueueFirmwareUpload(request, &error)) << error.constData();
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [this] { ++ticks; });
        ticker.start(5);
        unit.FastPoll();
        EXPECT_FALSE(unit.FirmwareUploadPending);
        EXPECT_TRUE(unit.FirmwareUploadRunning());
        const int before = ticks;
        ASSERT_TRUE(ProcessUntil([&] { return !unit.FirmwareUploadRunning(); }, 7000));
        EXPECT_GT(ticks, before); // the event loop ran during the transfer
    }

    SinkRecorder sinks;
    TUnit_Factory factory;
    TCapturedDLite unit { nullptr };
    TUploadWindow window { unit };
    int ticks = 0;
};

TEST_F(DLiteFirmwareFtp, FourFilesThenTheSizeListThenTheReboot)
{
    Settings();
    StartServer();
    Upload(AllFour());
    EXPECT_TRUE(unit.FirmwareUploadError().isEmpty()) << unit.FirmwareUploadError().constData();
    EXPECT_EQ(Log(),
        QByteArrayList({ "STOR Control/rom.bin ok", "STOR Control/image.bin ok", "STOR main.bit ok", "STOR dsp.bin ok",
            "STOR Control/sizes.ini ok" }));
    const QByteArray sizes = "[FTP File Sizes]\r\nboot=1000\r\nimage=20000\r\nxil=3000\r\ndsp=400\r\n";
    EXPECT_EQ(Remote("Control/sizes.ini"), sizes);
    EXPECT_EQ(Remote("Control/rom.bin"), QByteArray(1000, 'r'));
    EXPECT_EQ(Remote("Control/image.bin"), QByteArray(20000, 'i'));
    EXPECT_EQ(Remote("main.bit"), QByteArray(3000, 'x'));
    EXPECT_EQ(Remote("dsp.bin"), QByteArray(400, 'd'));
    ASSERT_EQ(unit.Count(6), 1);
    EXPECT_EQ(unit.OfType(6)[0], RebootDatagram);
    EXPECT_TRUE(unit.ReceptionPaused());
    ASSERT_GE(window.Texts.size(), 3);
    EXPECT_EQ(window.Texts.first(), TFolderFirmwareUpload::ConnectingText);
    EXPECT_EQ(window.Texts[window.Texts.size() - 2],
        "Uploaded " + QByteArray::number(1000 + 20000 + 3000 + 400 + sizes.size()) + " Bytes")
        << window.Texts.join('|').constData();
    EXPECT_EQ(window.Texts.last(), TFolderFirmwareUpload::RebootingText);
}

// Two units' uploads queued one after the other, each with its own size
// list: each unit receives its own, although the second request rewrote
// the data folder's file before the first transfer ran.
TEST_F(DLiteFirmwareFtp, EachQueuedUploadSendsItsOwnSizeList)
{
    Settings();
    StartServer();
    TCapturedDLite second { nullptr };
    second.InitialiseUnit(&factory);
    second.Open(UnitAddress);
    const TDLite::TFTPFilesRequiredStruct all = AllFour();
    TDLite::TFTPFilesRequiredStruct dspOnly = all;
    dspOnly.BootLoader = dspOnly.McuImage = dspOnly.XilinxImage = false;
    QByteArray error;
    ASSERT_TRUE(unit.QueueFirmwareUpload(all, &error)) << error.constData();
    ASSERT_TRUE(second.QueueFirmwareUpload(dspOnly, &error)) << error.constData();
    const struct {
        TCapturedDLite& Unit;
        QByteArray Sizes;
    } rows[] = {
        { unit, "[FTP File Sizes]\r\nboot=1000\r\nimage=20000\r\nxil=3000\r\ndsp=400\r\n" },
        { second, "[FTP File Sizes]\r\nboot=0\r\nimage=0\r\nxil=0\r\ndsp=400\r\n" },
    };
    for (const auto& row : rows) {
        row.Unit.FastPoll();
        ASSERT_TRUE(ProcessUntil([&] { return !row.Unit.FirmwareUploadRunning(); }, 7000));
        EXPECT_TRUE(row.Unit.FirmwareUploadError().isEmpty()) << row.Unit.FirmwareUploadError().constData();
        EXPECT_EQ(Remote("Control/sizes.ini"), row.Sizes);
        EXPECT_EQ(row.Unit.Count(6), 1);
    }
}

TEST_F(DLiteFirmwareFtp, AFailedUploadNeverReboots)
{
    const struct {
        const char* Name;
        const char* Password;
        QStringList ServerOptions;
    } rows[] = {
        { "second file fails", nullptr, { "--close-at-store", "image.bin" } },
        { "login refused", "not-the-one", {} },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        if (row.Password)
            Settings({ { "UnitFTPPassword", row.Password } });
        else
            Settings();
        StartServer(row.ServerOptions);
        unit.Sent.clear();
        window.Texts.clear();
        Upload(AllFour());
        EXPECT_FALSE(unit.FirmwareUploadError().isEmpty());
        EXPECT_EQ(unit.Count(6), 0);
        EXPECT_FALSE(unit.ReceptionPaused());
        EXPECT_FALSE(unit.IsFtpTransferActive());
        EXPECT_FALSE(window.Texts.contains(TFolderFirmwareUpload::RebootingText)) << window.Texts.join('|').constData();
        EXPECT_EQ(window.Texts.last(), TFolderFirmwareUpload::FailedText);
        EXPECT_EQ(Remote("Control/sizes.ini"), "<missing>");
        if (row.Password) {
            EXPECT_FALSE(unit.FirmwareUploadError().contains(row.Password));
            EXPECT_EQ(ConsoleLinesContaining(row.Password), 0);
        }
        StopServer();
    }
}

} // namespace
