// The codec unit window's performance page and tool buttons: the statistics
// texts and buffer bars, the firmware folder, factory defaults, clearing
// configuration files, the release package hand-over, the SIP buttons and
// the test aids.
#include "cassedo_tallisar_window/CassedoTallisar_Form.h"
#include "cassedo_tallisar_window/CassedoTallisar_Maintenance_Pages.h"
#include "cassedo_tallisar_window/CassedoTallisar_System_Pages.h"

#include "CassedoTallisar_Status_Frame.h"
#include "Layout_Check.h"
#include "Test_Environment.h"
#include "Unit_Test_Support.h"
#include "base/Unit_Factory.h"
#include "platform/System_Info.h"
#include "settings/KCS_Global.h"

#include <QCheckBox>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <memory>

namespace {

using TCodec = TCapturing<TCassedoTallisar>;
using TStats = TCassedoTallisar_Stream_Statistics_View;

// Drives the window without any operator: the unit under test captures the datagrams it would
// send, message boxes are recorded and answered from a queue, and beeps are counted. A test clicks
// a control by name and then compares boxes, sent datagrams, label texts and the beep count. Call
// Open again inside a test to get a new unit and window of another type, address, mode or user
// level; the recorded boxes, hand-overs and beeps carry over from the earlier window.
class CodecMaintenanceWindow : public ::testing::Test {
protected:
    void SetUp() override { Open(utCassedo, "10.1.1.1"); }
    // The beep handler captures this fixture, so it must go before the fixture does. The form
    // holds a reference to the unit and is destroyed while the unit still exists.
    void TearDown() override
    {
        platform::SetBeepHandler({});
        form.reset();
        ResetDataFolderCache();
    }
    // A primaryMode of 0 counts as stand-by for the pages' checks; the tests pass 2 or 3 to meet
    // the refusals.
    void Open(TQelUnitType type, const QByteArray& address, quint8 primaryMode = 0)
    {
        // The old form refers to the old unit, which the assignment two lines below destroys, so
        // the form has to go first.
        form.reset();
        ResetDataFolderCache();
        unit = std::make_unique<TCodec>(nullptr, type);
        // The level is read here, so a test that wants another user sets the level member first
        // and then calls Open.
        factory.SetUserAccessLevel(level);
        unit->InitialiseUnit(&factory);
        unit->Open(address);
        TCassedoTallisar_MCU_Configuration mcu;
        mcu.PrimaryMode = primaryMode;
        // Both records are stored as if the unit had sent them, so the window has a configuration
        // to show before it opens.
        unit->StoreReceivedMcuConfiguration(mcu);
        unit->StoreReceivedCodecConfiguration({});
        TUnit_Window_Host host;
        // Stands in for the main window: the hand-over is noted as address, space and file path,
        // and no update is started.
        host.OpenFirmwareUpdate = [this](TAbstractQelUnit& u, const QString& file) {
            handedOver.append(u.IPAddress() + " " + file.toLatin1());
        };
        form = std::make_unique<TCassedoTallisar_Form>(*unit, host);
        // With the box function replaced, no modal dialog can block the test. An empty queue
        // answers Yes, so a test queues answers just up to the last one that differs.
        form->ShowBox = [this](QMessageBox::Icon, const QString& text, QMessageBox::StandardButtons) {
            boxes.append(text);
            return answers.isEmpty() ? QMessageBox::Yes : answers.takeFirst();
        };
        form->Open();
        form->CreateTile();
        platform::SetBeepHandler([this] { ++beeps; });
        // Datagrams sent while opening are dropped here, so a test's counts start at its own first
        // click.
        unit->Sent.clear();
    }
    TCassedoTallisar_Performance_Page& Performance() { return *form->PerformancePage; }
    // The name must belong to a QLabel of the form, because the pointer is used directly.
    QString Text(const char* name) { return form->Control<QLabel>(name)->text(); }
    // Sends a real click through the button's own signal. The assertion for a missing button ends
    // this helper alone; the calling test runs on.
    void Click(const char* name)
    {
        QAbstractButton* b = form->Control<QAbstractButton>(name);
        ASSERT_NE(b, nullptr) << name;
        // QAbstractButton::click does nothing on a disabled button. Enabling it first makes the
        // handler run, so a refusal seen in a test comes from the operation itself and not from
        // the button's state.
        b->setEnabled(true);
        b->click();
    }

    ScopedUnitSinks sinks;
    TempProgramFolders folders;
    TUnit_Factory factory;
    // Applied to the factory by the next Open; changing it has no effect on a window already open.
    TUser_Type level = utAdmin;
    // Declared before the form so that implicit destruction, which runs in reverse order, also
    // removes the form first.
    std::unique_ptr<TCodec> unit;
    std::unique_ptr<TCassedoTallisar_Form> form;
    QStringList boxes;
    // Taken from the front, one for each box shown. Notes and refusals consume an answer too, not
    // just questions.
    QList<QMessageBox::StandardButton> answers;
    QByteArrayList handedOver;
    int beeps = 0;
};

TStats Present()
{
    TStats s;
    s.ReceivePresent = s.ReceiveKnown = s.TransmitPresent = s.TransmitKnown = true;
    s.ReceivedPackets = 12;
    s.ReceivedKilobytes = 3.456;
    s.ReceiveBitRate = 127.6;
    s.ReceiveBufferSize = 2350;
    s.ReceiveBufferLevel = 1175;
    s.FecPackets = 10;
    s.FecRecoveredPackets = 4;
    s.AudioBufferLatency = 40;
    return s;
}

TEST_F(CodecMaintenanceWindow, BufferSizesAndBarHeights)
{
    using namespace CassedoTallisarPerformance;
    // The size text is whole thousands, a k, and the hundreds digit, cut off and not rounded: 2350
    // gives 2 and 350 / 100 = 3, so 2k3, while 99 gives 0k0. The height is the level's share of
    // the panel: 186 x 1175 / 2350 = 93, and a full buffer of 99 / 99 reaches 186.
    const struct {
        quint32 Size, Level;
        const char* Text;
        int Height;
    } cases[] = { { 2350, 1175, "2k3", 93 }, { 1000, 1, "1k0", 0 }, { 372, 1, "0k3", 0 }, { 372, 3, "0k3", 2 },
        { 124, 62, "0k1", 93 }, { 99, 99, "0k0", 186 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(TBufferLevelBar::SizeText(c.Size), c.Text);
        EXPECT_EQ(TBufferLevelBar::Height(c.Level, c.Size, BarPanelHeight), c.Height);
    }
    // 186 x 1 / 372 is a half: to the even 0; 186 x 3 / 372 is 1.5: to 2.
    EXPECT_EQ(BitRateText(-1), "");
    // Zero is a measured rate and keeps its text, whereas -1 stands for no known rate and gives an
    // empty one.
    EXPECT_EQ(BitRateText(0), "0 Kb/s");
    EXPECT_EQ(KilobytesText(0), "0.00 kB");
}

// A unit's buffer of 100,000 bytes or more (twice the 16-bit half size it
// reports) gives a five-character size text: the reply that brings it
// (handed to the unit's receive entry) shows it whole at once, on the page
// in view, before any relayout.
TEST_F(CodecMaintenanceWindow, ALargeBufferSizeTextShowsWholeFromTheReplyOn)
{
    // The connection panel (slot 8's) with its Performance Monitoring page.
    form->show();
    unit->IsSlotOccupied(8);
    QTabWidget* pages = form->pgcConnectionSetup;
    const int page = pages->indexOf(form->tshPerformanceMonitoring);
    pages->setTabVisible(page, true);
    pages->setCurrentIndex(page);
    // Lets the pending layout of the newly shown page finish, so that the reply below meets a
    // settled window.
    QCoreApplication::processEvents();
    // isVisible holds when the widget and its ancestors are shown, so this stops the test if the
    // page never came into view and the layout check would mean nothing.
    ASSERT_TRUE(Performance().BufferBars.Group->isVisible());
    // An old-format reply (568 bytes, big-endian): the audio receive stream
    // in block 0, its level at offset 24 and half its size at offset 26.
    QByteArray payload(568, '\0');
    payload[0] = 0;
    for (int i = 1; i < 8; ++i)
        payload[i] = char(255);
    // Doubled this is 131,070: 131 thousands, and 70 left over with no full hundred, hence the
    // text 131k0.
    const quint16 half = 65535; // 131,070 bytes
    // Block 0 starts after the eight leading bytes, so 8 is added to its offsets 24 and 26.
    payload[8 + 24] = char(0x10), payload[8 + 25] = 0;
    payload[8 + 26] = char(half >> 8), payload[8 + 27] = char(half & 0xFF);
    // No events are processed between this call and the checks, so a text that became whole
    // through a later layout pass would still fail.
    Deliver(*unit, Frame(8, payload));
    EXPECT_EQ(Text("labRxBufSz"), "131k0");
    // Other controls the layout check may report are filtered out; the test judges this one label.
    const QStringList cut = LayoutOffenders(Performance().BufferBars.Group).filter(QStringLiteral("labRxBufSz"));
    EXPECT_TRUE(cut.isEmpty()) << cut.join('\n').toStdString();
}

// Feeds four replies to one page in turn. What an earlier reply left on the page matters to the
// later checks, so the steps cannot be reordered.
TEST_F(CodecMaintenanceWindow, PerformancePageShowsTheStreamsOfAReply)
{
    unit->FeatureWord1 = 0x21; // extended IP and SIP
    TStats aux;
    form->ShowIPStatistics(Present(), aux);
    EXPECT_EQ(Text("labRxBufSz"), "2k3");
    EXPECT_EQ(Performance().BufferBars.Audio.Shape->height(), 93);
    // QRect::bottom is top + height - 1, so a bar standing on the panel's floor ends at the panel
    // height less one.
    EXPECT_EQ(Performance().BufferBars.Audio.Shape->geometry().bottom(),
        Performance().BufferBars.Audio.Panel->height() - 1);
    EXPECT_EQ(Text("Receive_Packet_Count_Label"), "12");
    EXPECT_EQ(Text("Receive_Byte_Count_Label"), "3.46 kB");
    EXPECT_EQ(Text("Receive_Bitrate_Label"), "128 Kb/s");
    // Derived as 10 FEC packets less the 4 recovered.
    EXPECT_EQ(Text("lblFecUnrecoveredCount"), "6");
    EXPECT_EQ(Text("lblFecRecoveredCount"), "4");
    EXPECT_EQ(Text("lblAudioBuffMs"), "40 ms");
    EXPECT_EQ(Text("lblSequenceErrors"), "Dropped Packet Count :");
    EXPECT_FALSE(Performance().Flooded_Buffer_Count_Label->isHidden());
    // The aux view held no blocks and nothing known.
    EXPECT_EQ(Text("Aux_Receive_Packet_Count_Label"), "Not Active");
    EXPECT_EQ(Text("labAuxRxBufSz"), "?");
    EXPECT_EQ(Text("Aux_Transmit_Bitrate_Label"), "");

    // Size 0: "0k0" and the bar stays; a rate of -1 leaves its label empty.
    TStats empty = Present();
    // The level is still 1175, but a size of 0 allows no ratio, so the bar keeps the 93 from the
    // reply before.
    empty.ReceiveBufferSize = 0;
    empty.ReceiveBitRate = -1;
    form->ShowIPStatistics(empty, aux);
    EXPECT_EQ(Text("labRxBufSz"), "0k0");
    EXPECT_EQ(Performance().BufferBars.Audio.Shape->height(), 93);
    EXPECT_EQ(Text("Receive_Bitrate_Label"), "");

    // Without the receive block: known counts replace "Not Active", the FEC
    // count shows unchanged, the bar goes.
    TStats absent = Present();
    absent.ReceivePresent = false;
    // The count of -1 is not known and leads to Not Active, while the kilobytes of the same absent
    // block are still known and shown. The two labels are therefore decided one by one.
    absent.ReceivedPackets = -1;
    form->ShowIPStatistics(absent, aux);
    EXPECT_EQ(Text("Receive_Packet_Count_Label"), "Not Active");
    EXPECT_EQ(Text("Receive_Byte_Count_Label"), "3.46 kB");
    EXPECT_EQ(Text("lblFecUnrecoveredCount"), "10");
    EXPECT_EQ(Text("lblFecRecoveredCount"), "4");
    EXPECT_EQ(Performance().BufferBars.Audio.Shape->height(), 0);
    EXPECT_EQ(Text("labRxBufSz"), "?");

    // Without SIP the flooded row hides and the latency is not touched.
    unit->FeatureWord1 = 0;
    TStats later = Present();
    // Differs from the 40 already on the page, so finding 40 ms afterwards proves the label was
    // left alone.
    later.AudioBufferLatency = 99;
    form->ShowIPStatistics(later, aux);
    EXPECT_TRUE(Performance().Flooded_Buffer_Count_Label->isHidden());
    EXPECT_TRUE(Performance().Resequencing_Activity_Count_Label->isHidden());
    EXPECT_EQ(Text("lblAudioBuffMs"), "40 ms");
}

// Two of the image files exist and the others do not, which shows found and missing files side by
// side for two models.
TEST_F(CodecMaintenanceWindow, FirmwareFolderWithTheBootLoaderAndMcuImageOnly)
{
    QTemporaryDir dir;
    for (const char* name : { "rom.bin", "image.bin" }) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Each file is as long as its name, 7 bytes for rom.bin and 9 for image.bin, so a size
        // shown at the wrong label is noticed. The QFile closes at the end of the loop body, which
        // writes the data out before the page looks at it.
        f.write(QByteArray(int(qstrlen(name)), 'x'));
    }
    for (TQelUnitType type : { utCassedo, utTallisar }) {
        SCOPED_TRACE(type);
        Open(type, "10.1.1.1");
        // Set inside the loop because Open has just made a new form, which does not have the
        // replacement of the last round.
        form->ChooseFolder = [&](const QString& title, const QString&) {
            EXPECT_EQ(title, "Select path to Firmware upgrade files...");
            return dir.path();
        };
        Click("btnFirmwarePathBrowse");
        TCassedoTallisar_Firmware_Page& fw = *form->SystemPages->Firmware;
        EXPECT_EQ(fw.Firmware_Path_EditBox->text(), dir.path());
        EXPECT_TRUE(fw.ckxBootLoader->isChecked());
        EXPECT_EQ(Text("labBootLoaderSize"), "7 Bytes");
        EXPECT_TRUE(fw.ckxMcuImage->isChecked());
        EXPECT_EQ(Text("labMcuImageSize"), "9 Bytes");
        EXPECT_FALSE(fw.ckxXilinxImage->isEnabled());
        EXPECT_EQ(Text("labXilinxImageSize"), QDir::toNativeSeparators(dir.path()) + "/main.bit - file not found ");
        EXPECT_FALSE(fw.ckxISDNImage->isEnabled());
        // A Tallisar has no ISDN image to look for, so the label stays empty and does not report a
        // missing file.
        EXPECT_EQ(Text("labISDNImageSize"),
            type == utTallisar ? QString() : QDir::toNativeSeparators(dir.path()) + "/isdn.s - file not found ");
    }
}

TEST_F(CodecMaintenanceWindow, RestoreDefaultsAsksTwiceAndRefusesAnEmulatedUnit)
{
    const QString first = "Are you sure you wish to restore factory defaults?";
    const QString second
        = "This will erase all existing settings and restore factory defaults? Are you sure?? (final warning)";
    // An empty Answers list means Yes to each box. The emulated address is refused only after both
    // confirmations, while a unit waiting for its status is refused before the first question.
    const struct {
        const char* Why;
        const char* Address;
        bool Waiting;
        QList<QMessageBox::StandardButton> Answers;
        QStringList Boxes;
        int Restores;
    } cases[] = {
        { "waiting", "10.1.1.1", true, {},
            { "You cannot restore factory defaults on a Unit while the system is waiting for its status" }, 0 },
        { "no at first", "10.1.1.1", false, { QMessageBox::No }, { first }, 0 },
        { "no at second", "10.1.1.1", false, { QMessageBox::Yes, QMessageBox::No }, { first, second }, 0 },
        { "emulated", "127.0.0.7", false, {}, { first, second, "Defaults cannot be restored on an emulated unit" }, 0 },
        { "restored", "10.1.1.1", false, {}, { first, second }, 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Why);
        Open(utCassedo, c.Address);
        // Set after Open, so it overrides whatever the opening steps left in the flag.
        unit->WaitingForStatus = c.Waiting;
        boxes.clear();
        answers = c.Answers;
        Click("Restore_Defaults_Button");
        EXPECT_EQ(boxes, c.Boxes);
        // Type 39 is the datagram that restores the defaults; a refused or declined case must send
        // nothing of any type.
        EXPECT_EQ(unit->Count(39), c.Restores);
        if (c.Restores == 0) {
            EXPECT_TRUE(unit->Sent.empty());
        }
    }
}

TEST_F(CodecMaintenanceWindow, ConfigurationControlOnlyForAdministratorsAndInStandBy)
{
    TCassedoTallisar_Defaults_Page& page = *form->SystemPages->Defaults;
    // Shown for the administrators only.
    for (TUser_Type l : { utNormal, utAdmin, utInstallationAdmin }) {
        CurrentUserLevel = l;
        // The button's state is worked out when the page is shown, and QTabWidget reports a change
        // only when the index differs. Leaving for another page first makes the return count.
        form->PageControl2->setCurrentWidget(form->tshMcuStatus);
        form->PageControl2->setCurrentWidget(form->TabSheet6);
        EXPECT_EQ(page.btnDeleteConfigFiles->isEnabled(), l != utNormal);
    }
    // This global decides the button's state on showing the page. The operation itself goes by the
    // factory's level, still administrator here, so the panel opens.
    CurrentUserLevel = utReadOnly;
    Click("btnDeleteConfigFiles");
    EXPECT_FALSE(page.gpxDeleteconfigFiles->isHidden());
    EXPECT_FALSE(page.btnDeleteConfigFiles->isEnabled());
    EXPECT_FALSE(page.btnDeleteConfigFilesOK->isEnabled());
    page.chkClearLogs->setChecked(true);
    EXPECT_TRUE(page.btnDeleteConfigFilesOK->isEnabled());
    // A unit nobody answers for: the connection fails, then the reboot note.
    answers = { QMessageBox::Yes };
    boxes.clear();
    // The reboot note follows even though the connection failed, so the handler does not stop at
    // the failure.
    Click("btnDeleteConfigFilesOK");
    EXPECT_EQ(boxes,
        QStringList({ "Are you sure you want to clear the selected configuration files on the Unit?",
            "FTP connection to the Unit failed", "You must either reboot the Unit or upgrade the Firmware now." }));
    Click("btnDeleteConfigFilesCancel");
    EXPECT_TRUE(page.gpxDeleteconfigFiles->isHidden());

    // A user below administrator is refused in the operation as well.
    factory.SetUserAccessLevel(utNormal);
    boxes.clear();
    beeps = 0;
    Click("btnDeleteConfigFilesOK");
    // The first box is the confirmation, answered Yes from the empty queue; the size is asserted
    // so that boxes[1] exists.
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_EQ(boxes[1], "The configuration files cannot be cleared: only an administrator may clear them.");

    // Not in stand-by.
    Open(utCassedo, "10.1.1.1", 2);
    boxes.clear();
    Click("btnDeleteConfigFiles");
    EXPECT_EQ(boxes, QStringList({ "Please switch unit to Standby mode before performing this operation" }));
    EXPECT_TRUE(form->SystemPages->Defaults->gpxDeleteconfigFiles->isHidden());
}

TEST_F(CodecMaintenanceWindow, ReleasePackageGoesToTheMainWindowInStandByOnly)
{
    QTemporaryDir dir;
    const QString release = dir.filePath("system.kvr");
    QFile f(release);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // An empty file is enough: the click passes once the named file exists.
    f.close();
    QLineEdit* package = form->SystemPages->Firmware->edtFirmwarePackage;
    package->setText(dir.filePath("none.kvr"));
    Click("btnUpgradePkg");
    EXPECT_EQ(boxes, QStringList({ "Please select an System Release file" }));
    package->setText(release);
    Click("btnUpgradePkg");
    EXPECT_EQ(handedOver, QByteArrayList({ "10.1.1.1 " + release.toLatin1() }));

    Open(utCassedo, "10.1.1.1", 3);
    // The new window starts with its own package box, so the path has to be entered again.
    form->SystemPages->Firmware->edtFirmwarePackage->setText(release);
    boxes.clear();
    Click("btnUpgradePkg");
    EXPECT_EQ(boxes, QStringList({ "Please switch unit to Standby mode before performing firmware updates" }));
    // The count runs over the whole test, so the earlier refusal of a missing file gave no beep.
    EXPECT_EQ(beeps, 1);
    // Still the one hand-over made in stand-by.
    EXPECT_EQ(handedOver.size(), 1);
}

TEST_F(CodecMaintenanceWindow, SipButtonsSendAndWaitForTheDelay)
{
    // Click enables Drop again if the first click has disabled it for the delay, so both requests
    // go out at once.
    Click("btnSipDial");
    Click("btnSipDrop");
    ASSERT_EQ(unit->Count(49), 2);
    // The last byte of the datagram tells the two apart: 1 connects, 0 drops.
    EXPECT_EQ(unit->OfType(49)[0].back(), 1);
    EXPECT_EQ(unit->OfType(49)[1].back(), 0);
    EXPECT_FALSE(form->btnSipDial->isEnabled());
    EXPECT_FALSE(form->btnSipDrop->isEnabled());
    EXPECT_TRUE(form->tmrDialDropDelay.isActive());
    EXPECT_FALSE(form->Performance_Monitoring_Update_Timer.isActive());

    // A read-only user sends nothing, whatever the buttons' state.
    level = utReadOnly;
    // Open passes the new level to the factory and clears the sent list, so the empty check covers
    // this click alone.
    Open(utCassedo, "10.1.1.1");
    Click("btnSipDial");
    EXPECT_TRUE(unit->Sent.empty());
    EXPECT_FALSE(form->tmrDialDropDelay.isActive());
}

// Connect shows the SIP meters of the route's direction at once, Drop hides
// them, without waiting for the unit's next SIP line states.
TEST_F(CodecMaintenanceWindow, SipConnectAndDropShowAndHideTheMetersOfTheRoute)
{
    const struct {
        quint8 Direction; // 0 transmit, 1 receive, 2 both
        bool Transmit;
        bool Receive;
    } rows[] = { { 0, true, false }, { 1, false, true }, { 2, true, true } };
    auto shown = [this](const char* name) {
        auto* w = form->findChild<QWidget*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        // The form is never shown in this test, so isVisible would be false throughout. isHidden
        // gives the widget's own state regardless of its parents.
        return w && !w->isHidden();
    };
    Deliver(*unit, StatusFrame({ { TCassedoTallisar::IPCardSlot, 2, 9 } }));
    for (const auto& row : rows) {
        SCOPED_TRACE(int(row.Direction));
        TCassedoTallisar_IP_Card_Configuration card;
        card.RouteDirection = row.Direction;
        QByteArray record;
        // The unit's own message builder writes the record, so the frame delivered next has the
        // layout the receive side expects.
        ASSERT_TRUE(unit->Messages().BuildIPCardRecord(card, record));
        Deliver(*unit, Frame(3, QByteArray(1, char(TCassedoTallisar::IPCardSlot)) + record));
        ASSERT_EQ(unit->IPCardConfiguration()->RouteDirection, row.Direction);
        // Holds for later rows because the Drop of the row before has hidden the meters again.
        ASSERT_FALSE(shown("panSIPCnIPMeters"));
        Click("btnSipDial");
        EXPECT_TRUE(shown("panSIPCnIPMeters"));
        EXPECT_EQ(shown("panSipIPTxStatus"), row.Transmit);
        EXPECT_EQ(shown("panSipIPRxStatus"), row.Receive);
        Click("btnSipDrop");
        for (const char* name : { "panSIPCnIPMeters", "panSipIPTxStatus", "panSipIPRxStatus" })
            EXPECT_FALSE(shown(name)) << name;
    }
    // Three rows with one connect and one drop each.
    EXPECT_EQ(unit->Count(49), 6);
}

TEST_F(CodecMaintenanceWindow, TestAidsAndStatisticsReset)
{
    unit->CodecModified = true;
    unit->PendingAudioProfileEdit = 3;
    Click("btnModified");
    EXPECT_EQ(boxes, QStringList({ "Modified:\r\n  Audio struct\r\n  Aud Prof 3\r\n" }));

    unit->TraceLines = { "1 - Form being created" };
    // A fixed clock makes the file name predictable: 15 December 2026, 21:00:05 becomes
    // 26_12_15__21_00_05.
    form->FclClock = [] { return QDateTime(QDate(2026, 12, 15), QTime(21, 0, 5)); };
    Click("btnFCL");
    QFile trace(folders.DataFolder() + "NMS_QV_FCL_26_12_15__21_00_05.txt");
    ASSERT_TRUE(trace.open(QIODevice::ReadOnly));
    // Each trace line is written with a carriage return and line feed after it.
    EXPECT_EQ(trace.readAll(), "1 - Form being created\r\n");

    form->EnableResetStatistics(true);
    EXPECT_TRUE(form->btnResetStats->isEnabled());
    Click("btnResetStats");
    EXPECT_EQ(unit->Count(19), 1);
}

TEST_F(CodecMaintenanceWindow, SetTheProfilesNeedsIPModeAndNumberedEntries)
{
    Click("btnSetProfilesOnUnit");
    EXPECT_EQ(boxes, QStringList({ "The Unit is Not in IP mode" }));
    // The unit reports IP mode in its status; its configuration record still
    // holds the old mode.
    Deliver(*unit, StatusFrame({ { TCassedoTallisar::McuSlot, 5, 2 } }));
    // Guards the point of the step: the record still says 0, so getting past the IP mode check
    // below proves the button goes by the status.
    ASSERT_EQ(unit->McuConfiguration()->PrimaryMode, 0);
    boxes.clear();
    Click("btnSetProfilesOnUnit");
    EXPECT_EQ(boxes, QStringList({ "The selected IP Speed Dial has no name and cannot be set" }));
    // One beep for each of the two refusals, as the counter is not cleared between them.
    EXPECT_EQ(beeps, 2);
}

} // namespace

// The SIP Settings page's preference list shows the preferences the unit
// sends; Delete and the arrow buttons change them in the unit.
TEST_F(CodecMaintenanceWindow, AlgorithmPreferenceListFollowsTheUnit)
{
    ASSERT_NE(form->lbAlgorithmPreferences, nullptr);
    EXPECT_TRUE(form->tbshtSIP->isAncestorOf(form->lbAlgorithmPreferences));
    // Three of the eight entries are filled. The zeroed rest must not appear, so the list below
    // shows 3 rows.
    std::array<TCassedoTallisar_Algorithm_Preference, 8> prefs {};
    prefs[0] = {1, 1, 64, 48, 0};
    prefs[1] = {1, 2, 128, 48, 1};
    prefs[2] = {1, 3, 256, 48, 1};
    // A second unit serves purely to encode the record, leaving the unit under test without these
    // preferences until the frame arrives.
    TCodec writer(nullptr, utCassedo);
    writer.SetAlgorithmPreferenceEntries(prefs);
    QByteArray record;
    ASSERT_TRUE(writer.Messages().BuildAlgorithmPreferencesRecord(TCassedoTallisar::IPCardSlot, record));
    Deliver(*unit, Frame(77, QByteArray("\x08\x01", 2) + record));
    ASSERT_EQ(form->lbAlgorithmPreferences->count(), 3);
    // Receiving the unit's own list is no edit; the flag is raised by the buttons further down.
    EXPECT_FALSE(unit->AlgorithmPreferencesModified);

    // Deleting row 2 of algorithms 1, 2, 3 leaves 1, 2. Promoting row 1 then gives 2, 1, and the
    // selection moves up with the entry to row 0.
    form->lbAlgorithmPreferences->setCurrentRow(2);
    Click("btnDeleteAlgorithmPref");
    ASSERT_EQ(form->lbAlgorithmPreferences->count(), 2);
    form->lbAlgorithmPreferences->setCurrentRow(1);
    Click("btnPromoteAlgorithm");
    ASSERT_EQ(form->lbAlgorithmPreferences->count(), 2);
    ASSERT_EQ(unit->Sip().AlgorithmPreferenceList.Count(), 2);
    EXPECT_EQ(unit->Sip().AlgorithmPreferenceList.Items(0)->Algorithm, 2);
    EXPECT_EQ(unit->Sip().AlgorithmPreferenceList.Items(1)->Algorithm, 1);
    EXPECT_EQ(form->lbAlgorithmPreferences->currentRow(), 0);
    EXPECT_TRUE(unit->AlgorithmPreferencesModified);
}
