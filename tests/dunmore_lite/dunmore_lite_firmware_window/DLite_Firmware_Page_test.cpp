// The Dunmore Lite window's "Firmware" and "Factory Defaults" pages: the
// folder scan, the checks before an upload, the update button's rule, the
// system release button, and the configuration files deleted on a unit's
// FTP server (pyftpdlib on the far end of a veth pair).
#include "DLite_Firmware_Fixture.h"

#include "platform/Wait_Helper.h"

#include <QLabel>
#include <QToolButton>

namespace {

using Form = TDunmoreLite_Form;

// ---- Folder scan ------------------------------------------------------------------------------

TEST_F(DLiteFirmwarePage, AFolderScanTicksWhatItFindsWhateverTheLetterCase)
{
    Start();
    TDunmoreLite_Form* form = OpenAt("127.0.0.41");
    ASSERT_NE(form, nullptr);
    // Each row gives the files put in a fresh folder and the four label texts expected after the
    // scan. The blank at the end of "not found " belongs to the label text, and the check below
    // depends on it.
    const struct {
        std::initializer_list<std::pair<const char*, int>> Files;
        std::array<const char*, 4> Labels; // boot, MCU, Xilinx, DSP
    } cases[] = {
        { { { "image.bin", 1234 } },
            { "rom.bin - file not found ", "1234 Bytes", "main.bit - file not found ", "dsp.bin - file not found " } },
        { { { "ROM.BIN", 10 }, { "Main.Bit", 30 }, { "dsp.bin", 40 } },
            { "10 Bytes", "image.bin - file not found ", "30 Bytes", "40 Bytes" } },
        { {}, { "rom.bin - file not found ", "image.bin - file not found ", "main.bit - file not found ",
                  "dsp.bin - file not found " } },
    };
    // The same window scans all three folders in turn, so a result left over from the scan before
    // would show. image.bin is ticked by the first row and must be unticked and disabled by the
    // second, and the empty folder of the third must clear the three files found before it.
    for (const auto& c : cases) {
        QTemporaryDir folder;
        for (const auto& [name, size] : c.Files)
            ASSERT_TRUE(WriteFile(folder.filePath(QString::fromLatin1(name)), QByteArray(size, 'f')));
        form->ScanFirmwareFolder(folder.path());
        for (int file = 0; file < Form::FirmwareFileCount; ++file) {
            // Whether a file counts as found is read from the expected label, so one column drives
            // the tick, the enabled state and the size: "1234 Bytes" gives true, "rom.bin - file
            // not found " gives false.
            const bool found = !QByteArray(c.Labels[size_t(file)]).endsWith("not found ");
            EXPECT_EQ(Label(form, FileRows[file].Size), QString::fromLatin1(c.Labels[size_t(file)]));
            EXPECT_EQ(Box(form, FileRows[file].Check)->isChecked(), found) << FileRows[file].Check;
            EXPECT_EQ(Box(form, FileRows[file].Check)->isEnabled(), found) << FileRows[file].Check;
            // A file that is not there must have no size above zero, even if the previous folder
            // held it.
            EXPECT_EQ(form->FirmwareFileSizes[size_t(file)] > 0, found);
        }
    }
}

// Typing a path only brings up the confirm button and the scan waits for its click, while a folder
// picked with the browse button is scanned at once.
TEST_F(DLiteFirmwarePage, TheTypedPathIsScannedOnItsConfirmButton)
{
    Start();
    TDunmoreLite_Form* form = OpenAt("127.0.0.42");
    ASSERT_NE(form, nullptr);
    QTemporaryDir folder;
    ASSERT_TRUE(WriteFile(folder.filePath("dsp.bin"), QByteArray(77, 'd')));
    auto* confirm = form->Control<QToolButton>("sbtTextPathOK");
    // isHidden() reads the button's own hidden flag, so the check holds even when the page around
    // it is not on screen; isVisible() would also depend on the parents.
    EXPECT_TRUE(confirm->isHidden());
    form->Control<QLineEdit>("Firmware_Path_EditBox")->setText(folder.path());
    EXPECT_FALSE(confirm->isHidden());
    EXPECT_EQ(Label(form, "labDSPImageSize"), QString()); // nothing scanned while typing
    confirm->click();
    EXPECT_EQ(Label(form, "labDSPImageSize"), QStringLiteral("77 Bytes"));
    // The browse button scans the folder chosen.
    QTemporaryDir other;
    ASSERT_TRUE(WriteFile(other.filePath("rom.bin"), QByteArray(5, 'r')));
    QString title;
    // Stands in for the folder dialog, which would otherwise wait for a user. It captures locals
    // by reference, so it may only run while this test's variables live.
    form->ChooseFolder = [&](const QString& t, const QString&) {
        title = t;
        return other.path();
    };
    // The confirm button is not clicked after this, so the new labels can only come from the
    // browse button's own scan.
    form->Control<QPushButton>("btnFirmwarePathBrowse")->click();
    EXPECT_EQ(title, QStringLiteral("Select path to Firmware upgrade files..."));
    EXPECT_EQ(form->Control<QLineEdit>("Firmware_Path_EditBox")->text(), other.path());
    EXPECT_EQ(Label(form, "labBootLoaderSize"), QStringLiteral("5 Bytes"));
    // This label read "77 Bytes" from the first folder; the second scan must replace it, not add
    // to it.
    EXPECT_EQ(Label(form, "labDSPImageSize"), QStringLiteral("dsp.bin - file not found "));
}

// ---- Update Firmware: the checks --------------------------------------------------------------

TEST_F(DLiteFirmwarePage, UpdateFirmwareChecksInOrder)
{
    Start();
    QTemporaryDir folder;
    ASSERT_TRUE(WriteFile(folder.filePath("image.bin"), QByteArray(100, 'i')));
    ASSERT_TRUE(WriteFile(folder.filePath("dsp.bin"), QByteArray(50, 'd')));
    QTemporaryDir empty;
    // Each row stops at a different check, and Boxes is the exact list of texts shown up to there.
    // Answer matters only to rows that reach the question. The last row answers Yes and gets past
    // it, only for the upload to be refused because the unit is emulated.
    const struct {
        const char* Address;
        bool Files;          // the folder with two files (else an empty one)
        bool StreamOn;       // receive enabled in the pending IP record
        bool UntickAll;
        QMessageBox::StandardButton Answer;
        QStringList Boxes;
    } cases[] = {
        { "127.0.0.43", false, false, false, QMessageBox::Yes, { Form::NoFirmwareFilesText } },
        // Refused before any question while a stream is enabled.
        { "127.0.0.44", true, true, false, QMessageBox::Yes, { Form::StreamsEnabledText } },
        { "127.0.0.45", true, false, true, QMessageBox::Yes, { Form::NoFilesSelectedText } },
        { "127.0.0.46", true, false, false, QMessageBox::No, { Form::UpdateQuestion } },
        { "127.0.0.47", true, false, false, QMessageBox::Yes, { Form::UpdateQuestion, Form::EmulatedFirmwareText } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Address);
        TDunmoreLite_Form* form = OpenAt(c.Address);
        ASSERT_NE(form, nullptr);
        ASSERT_TRUE(GiveIPRecord(*form->Unit(), IPRecord(c.StreamOn, false)));
        // The scan ticks the files it finds, so the unticking below has to come after it.
        form->ScanFirmwareFolder(c.Files ? folder.path() : empty.path());
        if (c.UntickAll)
            for (const auto& row : FileRows)
                Box(form, row.Check)->setChecked(false);
        // Answer and Boxes belong to the fixture and outlive a row, so both are set anew before
        // the click.
        Answer = c.Answer;
        Boxes.clear();
        form->UpdateFirmwareClick();
        EXPECT_EQ(Boxes, c.Boxes);
        // Holds for the row answered Yes as well: the refusal leaves no request waiting for the
        // fast poll.
        EXPECT_FALSE(form->Unit()->FirmwareUploadPending);
        form->Unit()->CloseView();
    }
    // Route 1 enabled refuses as receive does.
    TDunmoreLite_Form* form = OpenAt("127.0.0.48");
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(GiveIPRecord(*form->Unit(), IPRecord(false, true)));
    form->ScanFirmwareFolder(folder.path());
    Boxes.clear();
    form->UpdateFirmwareClick();
    EXPECT_EQ(Boxes, QStringList { Form::StreamsEnabledText });
}

// ---- The update button's rule -----------------------------------------------------------------

TEST_F(DLiteFirmwarePage, UpdateButtonFollowsTheUnitsTransferPauseAndLock)
{
    Start();
    TDunmoreLite_Form* form = OpenAt("127.0.0.49");
    ASSERT_NE(form, nullptr);
    TDLite* unit = form->Unit();
    auto* button = form->Control<QPushButton>("bbtUpdateFirmware");
    form->UpdateFirmwareButton();
    EXPECT_TRUE(button->isEnabled());
    // Set by hand, because a real request to an emulated unit is refused and would never set the
    // flag.
    unit->FirmwareUploadPending = true; // a request waits for the next fast poll
    form->UpdateFirmwareButton();
    EXPECT_FALSE(button->isEnabled());
    // UpdateFirmwareButton() is deliberately not called after this, so only the window's own timer
    // can enable the button while events are processed.
    unit->FirmwareUploadPending = false;
    // The check timer enables it again within a second.
    EXPECT_TRUE(ProcessUntil([&] { return button->isEnabled(); }, 1500));
    unit->PauseReception(); // the reboot's pause
    form->UpdateFirmwareButton();
    EXPECT_FALSE(button->isEnabled());
    // The first unit stays paused, which alone keeps its button disabled. A second unit, shown
    // enabled first, proves that the lock by itself disables the button.
    TDunmoreLite_Form* locked = OpenAt("127.0.0.51");
    ASSERT_NE(locked, nullptr);
    unit = locked->Unit();
    button = locked->Control<QPushButton>("bbtUpdateFirmware");
    locked->UpdateFirmwareButton();
    EXPECT_TRUE(button->isEnabled());
    unit->RemoteLockDetected();
    locked->UpdateFirmwareButton();
    EXPECT_FALSE(button->isEnabled());
}

// ---- Update...: the system release ------------------------------------------------------------

TEST_F(DLiteFirmwarePage, UpdatePackageOpensTheFirmwareUpdateForAnExistingRelease)
{
    Start();
    TDunmoreLite_Form* form = OpenAt("127.0.0.50");
    ASSERT_NE(form, nullptr);
    auto* package = form->Control<QLineEdit>("edtFirmwarePackage");
    auto* upgrade = form->Control<QPushButton>("btnUpgradePkg");
    ASSERT_TRUE(upgrade->isEnabled());
    // An empty field and a path to no file must end in the same message, with the host's firmware
    // update not opened.
    for (const QString& missing : { QString(), QStringLiteral("/nonexistent/release.kvr") }) {
        package->setText(missing);
        Boxes.clear();
        upgrade->click();
        EXPECT_EQ(Boxes, QStringList { Form::ReleaseMissingText });
    }
    EXPECT_TRUE(OpenedReleases.isEmpty());
    QTemporaryDir folder;
    const QString release = folder.filePath("System 2.4.kvr");
    ASSERT_TRUE(WriteFile(release, "[Release]\n"));
    form->ChooseFile = [&](const QString&, const QString&, const QString& filter) {
        EXPECT_TRUE(filter.contains("*.kvr"));
        return release;
    };
    // Browsing only fills in the path; the release is opened by the click on the upgrade button
    // further down.
    form->Control<QPushButton>("btnFirmwarePackageBrowse")->click();
    EXPECT_EQ(package->text(), release);
    Boxes.clear();
    upgrade->click();
    EXPECT_TRUE(Boxes.isEmpty());
    EXPECT_EQ(OpenedReleases, QStringList { release });
    EXPECT_EQ(OpenedFor, form->Unit());
}

// ---- Delete Configuration Files ---------------------------------------------------------------

TEST_F(DLiteFirmwarePage, ConfigurationFilesAreDeletedInOrderOverFtp)
{
    // FtpSettings() runs before Start() as its argument and makes the veth pair, so the unit's
    // address exists by the time the server binds to it.
    Start(FtpSettings());
    StartServer();
    // Three of these are among the nine names the page deletes, and keep.cfg is not. Start() must
    // come first, as it makes the Control folder they are written to.
    for (const char* f : { "Control/Card01.cfg", "Control/Card08.cfg", "Control/sipaddrbook.cfg", "Control/keep.cfg" })
        PutRemote(f);
    TDunmoreLite_Form* form = OpenAt(UnitAddress);
    ASSERT_NE(form, nullptr);
    auto* button = form->Control<QPushButton>("btnDeleteConfigFiles");
    ASSERT_TRUE(button->isEnabled());
    // "No" deletes nothing.
    Answer = QMessageBox::No;
    button->click();
    EXPECT_EQ(Boxes, QStringList { Form::DeleteQuestion });
    EXPECT_TRUE(FtpResults().isEmpty());

    Answer = QMessageBox::Yes;
    Boxes.clear();
    // The window keeps running its events while the unit answers.
    int ticks = 0;
    bool disabledMeanwhile = false;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        ++ticks;
        // Latched, because the button is enabled again by the end: one tick that finds it disabled
        // during the deletion is enough.
        disabledMeanwhile = disabledMeanwhile || (!button->isEnabled() && form->DeletingConfigFiles());
    });
    watch.start();
    // The click returns only when the deletion is over, so the timer can tick only if the handler
    // processes events while it waits.
    button->click();
    watch.stop();
    EXPECT_GT(ticks, 0);
    EXPECT_TRUE(disabledMeanwhile);
    EXPECT_TRUE(button->isEnabled());
    // The advice is given although six of the nine deletions fail, so a file the unit does not
    // have is no reason to withhold it.
    EXPECT_EQ(Boxes, (QStringList { Form::DeleteQuestion, Form::RebootAdviceText }));
    // The failed entries are the names not put on the server. Five failures in a row come before
    // sipaddrbook.cfg, which shows that a failure does not end the run.
    const QStringList expected { "DELE Control/Card01.cfg ok", "DELE Control/Card06.cfg failed",
        "DELE Control/Card08.cfg ok", "DELE Control/Card09.cfg failed", "DELE Control/DynPortRanges.cfg failed",
        "DELE Control/sipalgopref.cfg failed", "DELE Control/siplocalusersbook.cfg failed",
        "DELE Control/sipserveraddr.cfg failed", "DELE Control/sipaddrbook.cfg ok" };
    EXPECT_EQ(FtpResults(), expected);
    EXPECT_FALSE(QFile::exists(root.filePath("Control/Card01.cfg")));
    EXPECT_TRUE(QFile::exists(root.filePath("Control/keep.cfg")));
}

TEST_F(DLiteFirmwarePage, ARefusedLoginGivesTheFailureAndNoRebootAdvice)
{
    // The text replaces the default of FtpSettings(), which appends its FTP lines to it, so it has
    // to bring its own section header and a closing line break.
    Start(FtpSettings("[ConfigOptions]\nUnitFTPPassword=not-the-password\n"));
    StartServer();
    PutRemote("Control/Card01.cfg");
    TDunmoreLite_Form* form = OpenAt(UnitAddress);
    ASSERT_NE(form, nullptr);
    Answer = QMessageBox::Yes;
    auto* button = form->Control<QPushButton>("btnDeleteConfigFiles");
    button->click();
    EXPECT_EQ(Boxes, (QStringList { Form::DeleteQuestion, Form::FtpConnectionFailedText }));
    // The login fails before any deletion is sent, so the server's results stay empty and the file
    // checked next is still there.
    EXPECT_TRUE(FtpResults().isEmpty());
    EXPECT_TRUE(QFile::exists(root.filePath("Control/Card01.cfg")));
    EXPECT_TRUE(button->isEnabled());
    // The password never reaches the console.
    EXPECT_FALSE(ConsoleText().contains("not-the-password"));
}

TEST_F(DLiteFirmwarePage, NoServerGivesTheFailureAndNoRebootAdvice)
{
    // The veth pair is still made, so the unit's address exists but no FTP server listens on it.
    Start(FtpSettings());
    TDunmoreLite_Form* form = OpenAt(UnitAddress);
    ASSERT_NE(form, nullptr);
    Answer = QMessageBox::Yes;
    form->Control<QPushButton>("btnDeleteConfigFiles")->click();
    // The user sees the same text as for a refused login.
    EXPECT_EQ(Boxes, (QStringList { Form::DeleteQuestion, Form::FtpConnectionFailedText }));
}

} // namespace
