// The older units' "Firmware Upgrade" dialog as the program opens it for a
// unit and a release file ([ConfigOptions] FolderFirmwareDialog = 1): the
// package that suits the unit, the questions, and the upload against a real
// FTP server on the far end of a veth pair of the test's own network.
#include "DLite_Unit_Fixture.h"
#include "Unit_Ftp_Fixture.h"
#include "base/Unit_Factory.h"
#include "firmware/Package_Firmware_Upload.h"
#include "firmware_window/FirmwareUpgQvcQzn_Form.h"
#include "firmware_window/Firmware_Windows.h"
#include "settings/KCS_Global.h"
#include "platform/Wait_Helper.h"
#include "ui/widgets/Progress_Form.h"
#include "ui/widgets/Upload_Progress.h"

#include "Busy_Box_Watch.h"

#include <QCoreApplication>
#include <algorithm>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// Release file layout: little-endian lengths before each text and package.
QByteArray Sized(const QByteArray& bytes)
{
    const quint32 n = quint32(bytes.size());
    const char length[] = { char(n & 0xff), char(n >> 8 & 0xff), char(n >> 16 & 0xff), char(n >> 24 & 0xff) };
    return QByteArray(length, 4) + bytes;
}

QByteArray PackageBytes(const QByteArray& unitType, const QByteArray& version,
    const QList<QPair<QByteArray, QByteArray>>& images)
{
    QByteArray description = "<ContentDescription>Zenthar firmware</ContentDescription><Version>" + version
        + "</Version><UnitType>" + unitType + "</UnitType><SubType></SubType><ImageFiles>";
    for (const auto& image : images)
        description += "<Image><FileName>" + image.first + "</FileName><Compression>No</Compression></Image>";
    QByteArray bytes = "qelimage" + Sized(description + "</ImageFiles>");
    for (const auto& image : images)
        bytes += Sized(image.second);
    return bytes;
}

// The program's progress dialog as the operator sees it during an upload:
// each operation line it shows, the bar's values and maximum, and its
// Cancel button, looked at at every step of the upload's waits and at every
// move of the bar.
class TProgressWatch {
public:
    explicit TProgressWatch(TProgress_Form& form) : m_form(form)
    {
        QObject::connect(form.ProgressBar, &QProgressBar::valueChanged, &m_context, [this](int value) {
            Values.append(value);
            Look();
        });
        platform::TWaitHelper::SetStepHook([this](int ms) {
            Look();
            QThread::msleep(ulong(ms));
            QCoreApplication::processEvents();
        });
    }
    ~TProgressWatch() { platform::TWaitHelper::SetStepHook(nullptr); }
    TProgressWatch(const TProgressWatch&) = delete;
    TProgressWatch& operator=(const TProgressWatch&) = delete;

    QStringList Texts;
    QList<int> Values;
    int Maximum = 0;
    bool CancelShown = false;
    bool CancelEnabled = false;

private:
    void Look()
    {
        if (!m_form.isVisible())
            return;
        const QString text = m_form.Operation_Label->text();
        if (Texts.isEmpty() || Texts.last() != text)
            Texts.append(text);
        Maximum = m_form.ProgressBar->maximum();
        CancelShown |= m_form.BitBtn1->isVisible();
        CancelEnabled |= m_form.BitBtn1->isEnabled();
    }
    TProgress_Form& m_form;
    QObject m_context;
};

// A box the dialog showed: its icon and text.
struct TShownBox {
    QMessageBox::Icon Icon;
    QByteArray Text;
};

class OlderUnitFirmware : public TUnitFtpTest {
protected:
    OlderUnitFirmware()
        : TUnitFtpTest("10.79.54.1", "10.79.54.2")
    {
    }
    void SetUp() override
    {
        TUnitFtpTest::SetUp();
        Settings({ { "FolderFirmwareDialog", "1" } });
        factory.SetUserAccessLevel(utAdmin);
        unit.InitialiseUnit(&factory);
        unit.Open(UnitAddress);
        unit.Sent.clear();
    }
    QString Release(const QList<QByteArray>& packages)
    {
        QByteArray bytes = "qelkovar" + Sized("<ContentDescription>Test release</ContentDescription>");
        for (const QByteArray& package : packages)
            bytes += Sized(package);
        const QString path = local.filePath("release.kvr");
        EXPECT_TRUE(WriteTestFile(path, bytes));
        return path;
    }
    // Opens the dialog as "Update..." does and presses "Update"; the boxes
    // it shows are answered from Answers (then Yes).
    bool OpenAndUpdate(TAbstractQelUnit& target, const QString& release)
    {
        AnswerNextModal<TFirmwareUpgQvcQzn_Form>([this](TFirmwareUpgQvcQzn_Form& dialog) {
            opened = true;
            shownType = dialog.lblType->text();
            shownVersion = dialog.lblVersion->text();
            dialog.Box = [this](QMessageBox::Icon icon, const QString& text, QMessageBox::StandardButtons) {
                boxes.append({ icon, text.toLatin1() });
                return answers.isEmpty() ? QMessageBox::Yes : answers.takeFirst();
            };
            dialog.btnUpdate->click();
            failure = dialog.LastFailure;
            if (dialog.isVisible())
                dialog.reject();
        });
        return OpenOlderUnitFirmwareDialog(target, release);
    }

    SinkRecorder sinks;
    TUnit_Factory factory;
    TRebootWatchingDLite unit;
    bool opened = false;
    QString shownType;
    QString shownVersion;
    QList<TShownBox> boxes;
    QList<QMessageBox::StandardButton> answers;
    QByteArray failure;
};

const QList<QPair<QByteArray, QByteArray>> ZentharImages {
    { "ROM.BIN", QByteArray(100, 'r') },
    { "IMAGE.BIN", QByteArray(20000, 'i') },
    { "MAIN.BIT", QByteArray(300, 'x') },
    { "notes.txt", QByteArray(5, 'n') },
};

TEST_F(OlderUnitFirmware, TheImagesAndTheSizeListGoThenTheUnitReboots)
{
    StartServer();
    const QString release = Release({ PackageBytes("Pellaro", "9.9", { { "image.bin", "p" } }),
        PackageBytes("Zenthar", "", ZentharImages) });
    ASSERT_TRUE(OpenAndUpdate(unit, release));
    ASSERT_TRUE(opened);
    EXPECT_EQ(shownType, "Zenthar");
    EXPECT_TRUE(boxes.isEmpty()) << (boxes.isEmpty() ? "" : boxes[0].Text.constData());
    EXPECT_TRUE(failure.isEmpty()) << failure.constData();
    EXPECT_EQ(Log(),
        QByteArrayList({ "STOR Control/ROM.BIN ok", "STOR Control/IMAGE.BIN ok", "STOR MAIN.BIT ok", "STOR notes.txt ok",
            "STOR Control/sizes.ini ok" }));
    EXPECT_EQ(Remote("Control/IMAGE.BIN"), QByteArray(20000, 'i'));
    EXPECT_EQ(Remote("notes.txt"), QByteArray(5, 'n'));
    // No DSP image in the package: its size is 0.
    EXPECT_EQ(Remote("Control/sizes.ini"),
        "[FTP File Sizes]\r\nboot=100\r\nimage=20000\r\nxil=300\r\ndsp=0\r\nisdn=0\r\n");
    ASSERT_EQ(unit.Count(6), 1);
    EXPECT_EQ(unit.OfType(6)[0], FromHex("4b4f5641 00 06 0100 09"));
    EXPECT_TRUE(unit.ReceptionPaused());
    // The unit's datagrams are ignored from before the reboot request on.
    EXPECT_TRUE(unit.PausedAtReboot);
    ASSERT_NE(Progress_Form, nullptr);
    EXPECT_FALSE(Progress_Form->isVisible());
}

// The package upload's progress goes through the program's one adapter
// over the dialog (TUpload_Progress): the file being sent and the bytes
// sent of them all, Cancel shown but disabled, then the reboot; hidden at
// the end, also after a failed transfer, and the dialog left as the next
// operation expects it.
TEST_F(OlderUnitFirmware, TheUploadsProgressShowsTheFilesAndBytesThenTheReboot)
{
    for (bool fails : { false, true }) {
        SCOPED_TRACE(fails);
        StartServer(fails ? QStringList { "--close-at-store", "MAIN.BIT" } : QStringList());
        TProgress_Form& dialog = TUpload_Progress::Form();
        bool cancelledBefore = false;
        dialog.SetOnCancel([&](QObject*) { cancelledBefore = true; });
        dialog.SetModalResult(TProgress_Form::mrCancel);  // an earlier operation's Cancel
        const TProgressWatch seen(dialog);
        ASSERT_TRUE(OpenAndUpdate(unit, Release({ PackageBytes("Zenthar", "", ZentharImages) })));
        const QStringList uploading { "Uploading Firmware (File 1 of 4)...", "Uploading Firmware (File 2 of 4)...",
            "Uploading Firmware (File 3 of 4)..." };
        if (fails) {
            EXPECT_EQ(seen.Texts, uploading);
            ASSERT_FALSE(seen.Values.isEmpty());
            EXPECT_LT(seen.Values.last(), 20405);
        } else {
            const QStringList then { "Uploading Firmware (File 4 of 4)...", "Rebooting the Unit..." };
            EXPECT_EQ(seen.Texts, uploading + then);
            ASSERT_FALSE(seen.Values.isEmpty());
            EXPECT_EQ(seen.Values.last(), 20405);
        }
        EXPECT_TRUE(std::is_sorted(seen.Values.begin(), seen.Values.end()));
        EXPECT_EQ(seen.Maximum, 20405);
        EXPECT_TRUE(seen.CancelShown);
        EXPECT_FALSE(seen.CancelEnabled);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_FALSE(dialog.Cancelled());
        EXPECT_FALSE(cancelledBefore);
        EXPECT_EQ(unit.Count(6), fails ? 0 : 1);
        unit.Sent.clear();
        StopServer();
    }
}

TEST_F(OlderUnitFirmware, AFailedTransferClosesTheProgressAndNeverReboots)
{
    StartServer({ "--close-at-store", "IMAGE.BIN" });
    ASSERT_TRUE(OpenAndUpdate(unit, Release({ PackageBytes("ZENTHAR", "", ZentharImages) })));
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].Icon, QMessageBox::Critical);
    EXPECT_TRUE(boxes[0].Text.startsWith("The firmware upload failed: ")) << boxes[0].Text.constData();
    EXPECT_FALSE(failure.isEmpty());
    EXPECT_EQ(unit.Count(6), 0);
    EXPECT_FALSE(unit.ReceptionPaused());
    EXPECT_EQ(Remote("Control/sizes.ini"), "<missing>");
    ASSERT_NE(Progress_Form, nullptr);
    EXPECT_FALSE(Progress_Form->isVisible());
}

TEST_F(OlderUnitFirmware, QuestionsAndRefusalsLeaveTheUnitUntouched)
{
    StartServer();
    TDLite_MCU_Configuration mcu;
    mcu.FirmwareVersion = "2.10";
    ASSERT_TRUE(GiveMcuRecord(unit, mcu));
    TCapturedDLite emulated { nullptr };
    emulated.InitialiseUnit(&factory);
    emulated.Open("127.0.0.40");
    ASSERT_TRUE(GiveMcuRecord(emulated, mcu));
    emulated.Sent.clear();
    unit.Sent.clear();
    // The size list of an earlier upload stays when nothing goes.
    ASSERT_TRUE(WriteTestFile(GetDataFolder() + "sizes.ini", "kept"));
    const QByteArray downgrade = QByteArray(package_upload::DowngradeText) + "\r\n" + package_upload::ProceedQuestion;
    const struct {
        const char* Name;
        TCapturedDLite& Unit;
        const char* Version;
        QList<QMessageBox::StandardButton> Answers;
        QList<QByteArray> Texts;
    } rows[] = {
        { "downgrade declined", unit, "2.05", { QMessageBox::No }, { downgrade } },
        { "emulated", emulated, "", {}, { package_upload::EmulatedText } },
        { "emulated, downgrade accepted first", emulated, "1.0", { QMessageBox::Yes },
            { downgrade, package_upload::EmulatedText } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        boxes.clear();
        answers = row.Answers;
        ASSERT_TRUE(OpenAndUpdate(row.Unit, Release({ PackageBytes("ZENTHAR", row.Version, ZentharImages) })));
        QList<QByteArray> texts;
        for (const TShownBox& box : boxes)
            texts.append(box.Text);
        EXPECT_EQ(texts, row.Texts);
        EXPECT_TRUE(row.Unit.Sent.empty());
    }
    EXPECT_TRUE(Log().isEmpty());
    EXPECT_EQ(ReadTestFile(GetDataFolder() + "sizes.ini"), "kept");
}

TEST_F(OlderUnitFirmware, TheSettingAndTheReleaseDecideWhetherItOpens)
{
    // A release without a package for the unit: told, nothing opens.
    AnswerNextModal<QMessageBox>([this](QMessageBox& box) {
        boxes.append({ box.icon(), box.text().toLatin1() });
        box.accept();
    });
    EXPECT_TRUE(OpenOlderUnitFirmwareDialog(unit, Release({ PackageBytes("Pellaro", "", { { "image.bin", "p" } }) })));
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].Text.contains("holds no firmware package for this unit")) << boxes[0].Text.constData();
    // The batch firmware update takes over by default.
    ASSERT_TRUE(WriteConfigOption("ConfigOptions", "FolderFirmwareDialog", "0"));
    EXPECT_FALSE(OpenOlderUnitFirmwareDialog(unit, Release({ PackageBytes("ZENTHAR", "", ZentharImages) })));
    EXPECT_TRUE(unit.Sent.empty());
}

} // namespace
