// The control card's firmware files and their FTP transfers: the file
// table, the folder check and the size list, then the upload and the
// settings deletion against a real FTP server on an address of the test's
// private network.
#include "kova/Kova_MCU_Firmware.h"
#include "ftp/Unit_Log_Files.h"
#include "base/Unit_Factory.h"
#include "settings/KCS_Global.h"
#include "Kova_Test_Support.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>

#include <gtest/gtest.h>

namespace {

constexpr const char* HostAddress = "10.78.0.1";
constexpr const char* RackAddress = "10.78.0.2";

// Succeeds only when the file opens and every byte is accepted, so a short write counts as
// failure. An existing file is truncated, and the destructor closes it on return, so the bytes can
// be read as soon as the call is over. Parent folders are not created: a caller that writes below
// a subfolder makes it first.
bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

TEST(McuFirmwareFiles, EachLocalFileHasItsPlaceOnTheRack)
{
    // The order counts as well as the content, because later tests address files by position: 0 is
    // rom.bin, 1 image.bin, 2 main.bit, 3 Aux10.bin and 6 Codec.bin. The two Aux files change
    // their name on the way, Aux10.bin to Aux11.bin and Aux05.bin to Aux20.bin.
    const std::pair<const char*, const char*> table[] = { { "rom.bin", "Control\\rom.bin" },
        { "image.bin", "Control\\image.bin" }, { "main.bit", "Control\\main.bit" }, { "Aux10.bin", "Aux\\Aux11.bin" },
        { "Aux05.bin", "Aux\\Aux20.bin" }, { "E1T1.bin", "E1T1\\E1T1.bin" }, { "Codec.bin", "Codec\\Codec.bin" },
        { "Codecvc.bin", "Codec\\Codecvc.bin" }, { "Codec2w.bin", "Codec\\Codec2w.bin" },
        { "Codec4w.bin", "Codec\\Codec4w.bin" } };
    // Has to stop the test here, since the loop indexes the firmware table by the length of the
    // local one.
    ASSERT_EQ(std::size(table), KovaFirmwareFiles.size());
    for (size_t i = 0; i < std::size(table); ++i) {
        EXPECT_STREQ(KovaFirmwareFiles[i].LocalName, table[i].first);
        EXPECT_EQ(FirmwareRemotePath(KovaFirmwareFiles[i]), table[i].second);
    }
}

TEST(McuFirmwareFiles, TheFolderCheckFindsFilesAndNamesTheMissingOnes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(WriteFile(dir.filePath("image.bin"), QByteArray(1234, 'i')));
    ASSERT_TRUE(WriteFile(dir.filePath("Codec.bin"), QByteArray(56, 'c')));
    // The folder is passed with a trailing slash here and without one further down; both forms
    // must find the files.
    const TKova_Firmware_Folder found = CheckFirmwareFolder(dir.path() + "/");
    EXPECT_TRUE(found.UploadEnabled);
    EXPECT_TRUE(found.Found[1]);
    EXPECT_EQ(found.SizeText(1), "1234 Bytes");
    EXPECT_EQ(found.SizeText(6), "56 Bytes");
    EXPECT_FALSE(found.Found[0]);
    // The text of a missing file carries a space at both ends, and the comparison is exact.
    EXPECT_EQ(found.SizeText(0), " rom.bin - file not found ");
    EXPECT_EQ(found.SizeText(3), " Aux10.bin - file not found ");

    // The FPGA image alone is nothing to upload.
    QTemporaryDir onlyMain;
    ASSERT_TRUE(WriteFile(onlyMain.filePath("main.bit"), "x"));
    const TKova_Firmware_Folder main = CheckFirmwareFolder(onlyMain.path());
    EXPECT_TRUE(main.Found[2]);
    EXPECT_FALSE(main.UploadEnabled);
}

TEST(McuFirmwareFiles, SizeListAndSettingsFiles)
{
    // Names come without their extension, entries keep the order given, and each line, the last
    // included, ends in CR LF.
    EXPECT_EQ(BuildSizesIni({ { "rom", 10 }, { "main", 3 } }), "[Ftp File Sizes]\r\nrom=10\r\nmain=3\r\n");
    TKova_Settings_Deletes d;
    d.Mcu = true;
    d.Transport = true;
    QList<QByteArray> names;
    for (const auto& [folder, name] : SettingsFilesToDelete(d))
        names.append(folder + "\\" + name);
    EXPECT_EQ(names, QList<QByteArray>({ "Control\\Card07.cfg", "Control\\Card08.cfg", "Control\\Card09.cfg" }));
    // Starts from cleared flags, so the Mcu and Transport choices above add nothing to the next
    // list.
    d = {};
    d.IPRouting = true;
    d.Codec = true;
    const auto all = SettingsFilesToDelete(d);
    // Guards the fixed index 6 and the first and last entries read below.
    ASSERT_EQ(all.size(), 12);
    EXPECT_EQ(all.first().second, "Card01.cfg");
    EXPECT_EQ(all[6].second, "iproutes.cfg");
    EXPECT_EQ(all.last().second, "SipStaticAddrBook.cfg");
}

// A rack with an FTP server on the far end of a veth pair.
class McuFirmwareTransfer : public ::testing::Test {
protected:
    // A failed assertion in here makes the framework skip the test body, while TearDown still
    // runs.
    void SetUp() override
    {
        QByteArray error; // the pair is added once per program
        ASSERT_TRUE(AddPrivateVethPair(HostAddress, RackAddress, &error)) << error.constData();
        ASSERT_TRUE(root.isValid() && local.isValid());
        // Only Control exists on the rack from the start; other folders have to be made by the
        // upload itself.
        ASSERT_TRUE(QDir(root.path()).mkpath("Control"));
        factory.SetUserAccessLevel(utAdmin);
        unit = std::make_unique<TCapturingKova>();
        unit->InitialiseUnit(&factory);
        unit->Open(RackAddress);
        options = UnitFtpOptions(RackAddress);
        options.Passive = true;
        options.TimeoutMs = 3000;
    }
    void TearDown() override
    {
        // Some tests never start a server, so there may be nothing to stop. The wait lets the
        // killed process end before the temporary folders are removed.
        if (server.state() != QProcess::NotRunning) {
            server.kill();
            server.waitForFinished(3000);
        }
    }
    // The rack's FTP side; with Drop, it closes the connection when a file
    // of that name is to be stored.
    void StartServer(const char* drop = "")
    {
        // This local list hides the fixture's FTP options of the same name. The log is kept in the
        // local folder, outside the tree the server offers.
        QStringList options { "--results", LogPath() };
        if (*drop)
            options += { "--close-at-store", QString::fromLatin1(drop) };
        // An assertion in a helper leaves only the helper: the test goes on after a failed start,
        // though it is reported as failed.
        ASSERT_TRUE(StartRackFtpServer(server, RackAddress, root.path(), options));
    }
    QString LogPath() const { return local.filePath("ftp.log"); }
    QList<QByteArray> Log() const
    {
        QFile f(LogPath());
        // A log that was never written reads as an empty one.
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QList<QByteArray> lines = f.readAll().split('\n');
        // The newline at the end of the log yields an empty last piece; without this, last() would
        // return that instead of the final entry.
        lines.removeAll(QByteArray());
        return lines;
    }
    QByteArray Remote(const QString& path) const
    {
        QFile f(root.filePath(path));
        // The marker keeps an absent file apart from one that exists but is empty.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // Fills the file with the first letter of its name, so the content found on the rack shows
    // which local file it came from: Aux11.bin full of 'A'.
    void Put(const char* name, int size) { ASSERT_TRUE(WriteFile(local.filePath(name), QByteArray(size, name[0]))); }
    TKova_Firmware_Upload Request()
    {
        TKova_Firmware_Upload r;
        r.Folder = local.path();
        // Every file is checked, even those a test doesn't create; a checked file that is absent
        // locally is passed over and doesn't fail the upload.
        r.Checked.fill(true);
        return r;
    }

    ScopedUnitSinks sinks;
    // Declared before the unit, which is given a pointer to it, so that it is destroyed after the
    // unit.
    TUnit_Factory factory;
    std::unique_ptr<TCapturingKova> unit;
    TFtpOptions options;
    QTemporaryDir root;
    QTemporaryDir local;
    QProcess server;
};

TEST_F(McuFirmwareTransfer, FilesGoInOrderWithTheSizeListOfTheControlCardFilesSent)
{
    Put("rom.bin", 300);
    Put("image.bin", 7000);
    Put("main.bit", 20);
    Put("Aux10.bin", 40);
    Put("Codec.bin", 50);
    Put("Codec4w.bin", 60);
    // An old codec file keeps its folder from being removed: tolerated.
    ASSERT_TRUE(QDir(root.path()).mkpath("Codec/old"));
    // Of the three settings files to delete only this one exists. The other two deletions fail on
    // the server, and the upload must still succeed.
    ASSERT_TRUE(WriteFile(root.filePath("Control/Card09.cfg"), "settings"));
    StartServer();
    unit->SetFeature(9, 53);
    TKova_Firmware_Upload request = Request();
    request.Checked[1] = false; // image.bin stays on the PC
    request.Deletes.Mcu = true;
    request.Deletes.Transport = true;
    request.SizesFile = true;
    QList<QByteArray> statuses;
    qint64 moved = 0;
    TKova_Firmware_Progress progress;
    progress.Status = [&](const QByteArray& t) { statuses.append(t); };
    progress.Work = [&](qint64 n) {
        // Starting from zero, each report must be larger than the one before, so a repeated total
        // fails too.
        EXPECT_GT(n, moved); // a running total
        moved = n;
    };

    const TKova_Firmware_Upload_Result r = UploadFirmwareFiles(*unit, options, request, progress);
    ASSERT_TRUE(r.Ok) << r.Error.constData();
    EXPECT_TRUE(r.ControlCardSent);
    EXPECT_EQ(statuses, QList<QByteArray>({ ConnectingText, TransferringText }));
    // The five files sent make 470 bytes. This is a lower bound, as the size list is transferred
    // as well.
    EXPECT_GE(moved, 300 + 20 + 40 + 50 + 60);
    EXPECT_FALSE(unit->GetBusy());
    // The missing folder "Aux" takes the delete of its file with it; the
    // remove and make commands still go.
    EXPECT_EQ(Log().join('\n'),
        QByteArrayList({ "STOR Control/rom.bin ok", "STOR Control/main.bit ok", "RMD Aux failed", "MKD Aux ok",
            "STOR Aux/Aux11.bin ok", "DELE Codec/Codec.bin failed", "RMD Codec failed", "MKD Codec failed", "STOR Codec/Codec.bin ok", "DELE Codec/Codec4w.bin failed", "RMD Codec failed",
            "MKD Codec failed", "STOR Codec/Codec4w.bin ok", "DELE Control/Card07.cfg failed",
            "DELE Control/Card08.cfg failed", "DELE Control/Card09.cfg ok", "STOR Control/sizes.ini ok" })
            .join('\n'));
    // Lists just the files that went to Control, with their sizes in bytes: image.bin was
    // unchecked, and the Aux and Codec files belong to other folders.
    EXPECT_EQ(Remote("Control/sizes.ini"), "[Ftp File Sizes]\r\nrom=300\r\nmain=20\r\n");
    EXPECT_EQ(Remote("Aux/Aux11.bin"), QByteArray(40, 'A'));
    EXPECT_EQ(Remote("Control/image.bin"), "<missing>");
}

TEST_F(McuFirmwareTransfer, NoSizeListWithoutItsFeatureOrWithoutControlCardFiles)
{
    Put("rom.bin", 10);
    Put("E1T1.bin", 10);
    StartServer();
    TKova_Firmware_Upload request = Request();
    request.SizesFile = false;
    ASSERT_TRUE(UploadFirmwareFiles(*unit, options, request).Ok);
    request.SizesFile = true;
    // The first upload sent rom.bin with the size list switched off; this one has it switched on
    // but sends nothing to Control. The single check for sizes.ini below covers both, since a list
    // left by either would still be there.
    request.Checked[0] = false;
    const TKova_Firmware_Upload_Result r = UploadFirmwareFiles(*unit, options, request);
    ASSERT_TRUE(r.Ok);
    EXPECT_FALSE(r.ControlCardSent);
    EXPECT_EQ(Remote("Control/sizes.ini"), "<missing>");
    EXPECT_EQ(Remote("E1T1/E1T1.bin"), QByteArray(10, 'E'));
}

TEST_F(McuFirmwareTransfer, ADroppedConnectionNamesTheFileAndClearsTheBusyMark)
{
    Put("rom.bin", 10);
    Put("image.bin", 10);
    Put("Codec.bin", 10);
    // rom.bin comes earlier in the table, so the connection breaks in the middle of the upload,
    // with Codec.bin still to come.
    StartServer("image.bin");
    QList<QByteArray> statuses;
    TKova_Firmware_Progress progress;
    progress.Status = [&](const QByteArray& t) { statuses.append(t); };
    const TKova_Firmware_Upload_Result r = UploadFirmwareFiles(*unit, options, Request(), progress);
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.FailedName, "image.bin");
    ASSERT_FALSE(statuses.isEmpty());
    EXPECT_EQ(statuses.last(), "CRITICAL ERROR : Failed to upload image.bin!");
    EXPECT_FALSE(r.Error.isEmpty());
    EXPECT_FALSE(unit->GetBusy());
    EXPECT_EQ(Log().last(), "STOR Control/image.bin failed");
    EXPECT_EQ(Remote("Codec/Codec.bin"), "<missing>"); // nothing after the failure
}

TEST_F(McuFirmwareTransfer, AnUnreachableRackFailsBeforeTheFirstFile)
{
    Put("rom.bin", 10);
    // No server is started in this test, and the short timeout limits the wait for a connection.
    options.TimeoutMs = 500;
    const TKova_Firmware_Upload_Result r = UploadFirmwareFiles(*unit, options, Request());
    EXPECT_FALSE(r.Ok);
    // No file had been started, so the place of the name in the message stays empty.
    EXPECT_EQ(r.Text(), "CRITICAL ERROR : Failed to upload !");
    EXPECT_FALSE(unit->GetBusy());
}

TEST_F(McuFirmwareTransfer, DeletingSettingsRestartsTheCardsOrFailsWithoutLeavingTheUnitBusy)
{
    TKova_Settings_Deletes deletes;
    deletes.Codec = true;
    options.TimeoutMs = 500;
    // Marked busy beforehand, so the check below proves that the failing call clears the mark
    // itself.
    unit->SetBusy(true);
    const TKova_Settings_Delete_Result failed = DeleteCardSettings(*unit, options, deletes);
    EXPECT_FALSE(failed.Ok);
    EXPECT_FALSE(unit->GetBusy());
    // The cards are not restarted when their settings could not be deleted.
    EXPECT_TRUE(unit->Sent.empty());

    ASSERT_TRUE(WriteFile(root.filePath("Control/Card03.cfg"), "x"));
    // Card09.cfg is not among the codec settings and has to survive the deletion that removes
    // Card03.cfg.
    ASSERT_TRUE(WriteFile(root.filePath("Control/Card09.cfg"), "x"));
    StartServer();
    options.TimeoutMs = 3000;
    const TKova_Settings_Delete_Result done = DeleteCardSettings(*unit, options, deletes);
    ASSERT_TRUE(done.Ok) << done.Error.constData();
    EXPECT_FALSE(unit->GetBusy());
    EXPECT_EQ(Remote("Control/Card03.cfg"), "<missing>");
    EXPECT_EQ(Remote("Control/Card09.cfg"), "x");
    // Eight card restarts (message 6 with the slot), then the rack's reboot.
    const std::vector<quint8> types = unit->Types();
    // Nine messages must be there before the loop indexes them; slot 1 is at index 0 and slot 8 at
    // index 7.
    ASSERT_EQ(types.size(), 9u);
    for (int slot = 1; slot <= 8; ++slot) {
        EXPECT_EQ(types[size_t(slot - 1)], 6);
        // The slot is the last byte of the message, compared as an unsigned value.
        EXPECT_EQ(quint8(unit->Sent[size_t(slot - 1)].Bytes.back()), slot);
    }
}

TEST_F(McuFirmwareTransfer, AReadOnlyViewTransfersNothing)
{
    Put("rom.bin", 10);
    StartServer();
    // Set with the server already running, so the refusals come from the read-only view and not
    // from a rack that can't be reached.
    unit->SetReadOnlyView(true);
    EXPECT_FALSE(UploadFirmwareFiles(*unit, options, Request()).Ok);
    EXPECT_FALSE(DeleteCardSettings(*unit, options, {}).Ok);
    EXPECT_TRUE(Log().isEmpty());
    EXPECT_TRUE(unit->Sent.empty());
}

} // namespace
