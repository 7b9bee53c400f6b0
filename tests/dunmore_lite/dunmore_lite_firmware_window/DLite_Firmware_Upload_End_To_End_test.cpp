// A firmware upload through the Dunmore Lite window's page, end to end: a
// fake unit answers on a veth address with an FTP server (pyftpdlib) on the
// same address; the page's folder goes to the server, then the unit is
// rebooted, and a failed upload leaves it running.
#include "DLite_Firmware_Fixture.h"

#include "base/Computer.h"
#include "base/Computer_Factory.h"
#include "platform/Data_Folder.h"

#include <QToolButton>

namespace {

constexpr const char* FailureText = "CRITICAL ERROR : Failed to upload one or more files !!";

class DLiteFirmwareUpload : public DLiteFirmwarePage {
protected:
    // The window on a unit at the veth address, a fake unit answering there
    // and a firmware folder of the four files (mixed letter case).
    TDunmoreLite_Form* OpenOnTheWire(const QByteArray& configOptions = "[ConfigOptions]\n")
    {
        Start(FtpSettings(configOptions));
        TComputer* computer = session->ComputerFactory()->GetComputer();
        EXPECT_NE(computer, nullptr);
        if (!computer)
            return nullptr;
        // The fake unit takes the command port the program's emulator holds.
        computer->StopEmulator();
        fake = std::make_unique<TFakeUnit>(UnitAddress, "Z0000053");
        EXPECT_TRUE(fake->Bound());
        fake->AnswerNothing();
        TDunmoreLite_Form* form = OpenAt(UnitAddress);
        if (!form)
            return nullptr;
        TDLite* unit = form->Unit();
        if (!unit->Computer())
            unit->AttachToComputer(computer, true);
        unit->SetActive(true);
        EXPECT_TRUE(GiveIPRecord(*unit, IPRecord(false, false)));
        const std::pair<const char*, int> files[] = { { "ROM.BIN", 1500 }, { "image.bin", 70000 },
            { "Main.bit", 3000 }, { "dsp.bin", 2500 } };
        for (const auto& [name, size] : files)
            EXPECT_TRUE(WriteFile(firmware.filePath(QString::fromLatin1(name)), QByteArray(size, name[0])));
        form->Control<QLineEdit>("Firmware_Path_EditBox")->setText(firmware.path());
        form->Control<QToolButton>("sbtTextPathOK")->click();
        return form;
    }
    // Update Firmware clicked and answered, then the unit's fast poll takes
    // the request; answers when the transfer has ended.
    bool RunUpload(TDunmoreLite_Form* form, bool* disabledDuringTransfer = nullptr)
    {
        Answer = QMessageBox::Yes;
        Boxes.clear();
        auto* button = form->Control<QPushButton>("bbtUpdateFirmware");
        button->click();
        if (!form->Unit()->FirmwareUploadPending)
            return false;
        EXPECT_FALSE(button->isEnabled());
        bool disabled = true;
        QTimer watch;
        watch.setInterval(5);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (form->Unit()->IsFtpTransferActive())
                disabled = disabled && !button->isEnabled();
        });
        watch.start();
        form->Unit()->FastPoll();
        const bool ended = ProcessUntil([&] { return !form->Unit()->IsFtpTransferActive(); }, 8000);
        watch.stop();
        if (disabledDuringTransfer)
            *disabledDuringTransfer = disabled;
        return ended;
    }
    // Reboot commands the fake unit received (message 6, 9 bytes, payload 09).
    int Reboots() const
    {
        int n = 0;
        for (const QByteArray& frame : fake->Requests)
            if (frame.size() == 9 && quint8(frame[5]) == 6 && quint8(frame[8]) == 9)
                ++n;
        return n;
    }
    QByteArray Remote(const char* path) const
    {
        QFile f(root.filePath(path));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    static QString Progress(TDunmoreLite_Form* form) { return Label(form, "Upload_Progress_Label"); }

    // A failed upload: the failure shown, no reboot, no pause, and the page
    // usable again within a second.
    void ExpectFailedUpload(TDunmoreLite_Form* form)
    {
        ASSERT_NE(form, nullptr);
        ASSERT_TRUE(RunUpload(form));
        EXPECT_TRUE(ProcessUntil([&] { return Progress(form) == QString::fromLatin1(FailureText); }, 3000))
            << Progress(form).toStdString();
        ProcessUntil([] { return false; }, 700); // whatever would follow
        EXPECT_EQ(Reboots(), 0);
        EXPECT_FALSE(form->Unit()->ReceptionPaused());
        EXPECT_FALSE(FtpResults().contains("STOR Control/sizes.ini ok"));
        auto* button = form->Control<QPushButton>("bbtUpdateFirmware");
        EXPECT_TRUE(ProcessUntil([&] { return button->isEnabled(); }, 1500));
    }

    std::unique_ptr<TFakeUnit> fake;
    QTemporaryDir firmware;
};

TEST_F(DLiteFirmwareUpload, FourFilesReachTheUnitThenItIsRebooted)
{
    TDunmoreLite_Form* form = OpenOnTheWire();
    ASSERT_NE(form, nullptr);
    StartServer();
    bool disabled = false;
    ASSERT_TRUE(RunUpload(form, &disabled));
    EXPECT_TRUE(disabled);
    EXPECT_TRUE(Boxes == QStringList { TDunmoreLite_Form::UpdateQuestion });
    EXPECT_EQ(FtpResults(),
        (QStringList { "STOR Control/rom.bin ok", "STOR Control/image.bin ok", "STOR main.bit ok", "STOR dsp.bin ok",
            "STOR Control/sizes.ini ok" }));
    EXPECT_EQ(Remote("Control/rom.bin").size(), 1500);
    EXPECT_EQ(Remote("Control/image.bin").size(), 70000);
    EXPECT_EQ(Remote("main.bit").size(), 3000);
    EXPECT_EQ(Remote("dsp.bin").size(), 2500);
    const QByteArray sizes = Remote("Control/sizes.ini");
    for (const char* line : { "boot=1500", "image=70000", "xil=3000", "dsp=2500" })
        EXPECT_TRUE(sizes.contains(line)) << sizes.constData();
    ASSERT_TRUE(ProcessUntil([&] { return Reboots() == 1; }, 3000));
    EXPECT_NE(Progress(form), QString::fromLatin1(FailureText));
    EXPECT_TRUE(form->Unit()->ReceptionPaused());
}

TEST_F(DLiteFirmwareUpload, OnlyTheTickedFilesGoAndTheOthersCountAsNought)
{
    TDunmoreLite_Form* form = OpenOnTheWire();
    ASSERT_NE(form, nullptr);
    StartServer();
    for (const char* box : { "ckxBootLoader", "ckxMcuImage", "ckxXilinxImage" })
        Box(form, box)->setChecked(false);
    ASSERT_TRUE(RunUpload(form));
    EXPECT_EQ(FtpResults(), (QStringList { "STOR dsp.bin ok", "STOR Control/sizes.ini ok" }));
    const QByteArray sizes = Remote("Control/sizes.ini");
    for (const char* line : { "boot=0", "image=0", "xil=0", "dsp=2500" })
        EXPECT_TRUE(sizes.contains(line)) << sizes.constData();
}

TEST_F(DLiteFirmwareUpload, ARefusedLoginShowsTheFailureAndNeverReboots)
{
    TDunmoreLite_Form* form = OpenOnTheWire("[ConfigOptions]\nUnitFTPPassword=wrong\n");
    StartServer();
    ExpectFailedUpload(form);
}

TEST_F(DLiteFirmwareUpload, AFailureAtTheSecondFileShowsTheFailureAndNeverReboots)
{
    TDunmoreLite_Form* form = OpenOnTheWire();
    StartServer({ "--close-at-store", "image.bin" });
    ExpectFailedUpload(form);
    EXPECT_EQ(FtpResults().value(0), QStringLiteral("STOR Control/rom.bin ok"));
}

} // namespace
