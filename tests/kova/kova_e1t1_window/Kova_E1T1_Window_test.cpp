// The E1/T1 panel and the bridge page in the Kova window of a rack whose
// records come from the emulated card set, with a fake rack on a loopback
// address of the test's own network that keeps the frames it is sent.
#include "Kova_Test_Support.h"
#include "Test_Environment.h"
#include "Unit_Test_Support.h"

#include "base/Computer.h"
#include "base/Unit_Factory.h"
#include "kova_window/Kova_E1T1_Panel.h"
#include "kova_window/Kova_IP_Bridge_Page.h"
#include "kova_window/Kova_Render_Image.h"
#include "kova_window/Kova_Window.h"
#include "platform/Tick_Source.h"
#include "settings/KCS_Global.h"
#include "kova/tsa/TSA_Slot_Map.h"
#include "kova_window/tsa/TSA_Transport_View.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <gtest/gtest.h>
#include <memory>

namespace {

using P = TKova_Status_Panel;
// Drives the E1/T1 panel and the bridge page in a real Kova window by clicking their controls and
// feeding records, status replies and configuration blocks to the unit behind it. The fixture
// fills a unit with emulated cards, where slot 7 holds the E1/T1 card and slot 8 the IP card, and
// opens the window on it. Tests edit the stored record and select the slot again, which refills
// the panel, while clicks write back into the same record. Tests that expect frames on the wire
// must first attach the unit to the computer, give it this address and activate it.
constexpr const char* RackAddress = "10.77.0.2";

// Every test gets its own window, unit and fake rack, with the list of boxes empty and the answer
// back at Yes. Only the veth pair, held in static locals, outlives a test.
class E1T1WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The private network has to be entered first, as the veth pair and the rack's socket
        // belong inside it.
        EnterPrivateNetwork();
        // A loopback address counts as an emulated rack, which takes no
        // commit: the fake rack sits on a veth end of this test's network.
        static QByteArray vethError;
        // Static, so the pair is added once per process although SetUp runs for every test. The
        // error text is static too, so that a later test can still print why the first attempt
        // failed.
        static const bool veth = AddPrivateVethPair("10.77.0.1", RackAddress, &vethError);
        ASSERT_TRUE(veth) << vethError.constData();
        ASSERT_TRUE(computer.OpenServers()) << computer.ServerError().constData();
        computer.StopEmulator();
        // The rack only takes what it is sent; its polls are left out.
        rack = std::make_unique<TFakeUnit>(RackAddress);
        ASSERT_TRUE(rack->Bound());
        rack->AnswerNothing();
        rack->Unrecorded = { 2, 13 };
        factory.SetUserAccessLevel(utAdmin);
        unit = qobject_cast<TKova*>(factory.CreateUnit(utKova));
        ASSERT_NE(unit, nullptr);
        // Indexed by slot minus one: slot 7 gets type 15 and slot 8 type 9, the two cards that the
        // tests work with.
        const int cards[8] = {3, 3, 3, 23, 11, 3, 15, 9};
        for (int slot = 1; slot <= 8; ++slot)
            unit->SetEmulatedCardType(slot, cards[slot - 1]);
        FeedEmulatedRack(*unit);
        // Checked here because Stored and Record dereference this pointer without a test of their
        // own.
        ASSERT_TRUE(unit->Model().GetE1T1Configuration(7));
        form = new TKova_Form(*unit, {});
        // Stands in for the message box, which would otherwise wait for a user. The text is kept
        // and the answer is read at the time of the call, so a test can switch between Yes and No
        // from one click to the next.
        form->ShowBox = [this](QMessageBox::Icon, const QString& text, QMessageBox::StandardButtons) {
            boxes.append(text);
            return answer;
        };
        form->show();
        form->Open();
        panel = KovaE1T1Panel(*form);
        ASSERT_NE(panel, nullptr);
    }
    // Runs even when an assertion ended SetUp early, so form and unit may still be null. The
    // window goes first because it works on the unit.
    void TearDown() override
    {
        delete form;
        if (unit)
            unit->SetActive(false);
    }
    // Changes slot 7's record as the rack would have sent it, then shows the slot.
    void Stored(const std::function<void(TKova_E1T1_Configuration&)>& change)
    {
        // Written straight into the model, past the panel, so this change does not count as an
        // edit by the user.
        change(*unit->Model().GetE1T1Configuration(7));
        form->SelectSlot(7);
    }
    // Returns a copy, so a record taken before some clicks can be compared with the one after
    // them.
    TKova_E1T1_Configuration Record() { return *unit->Model().GetE1T1Configuration(7); }
    void Status(const std::function<void(StatusReply&)>& edit) { FeedStatusOfEmulatedCards(*unit, edit); }
    // Asks isHidden and not isVisible, because a lamp on a tab that is not in front is not visible
    // even when the panel has switched it on.
    bool Shown(const char* lamp) const { return !panel->Lamp(QString::fromLatin1(lamp))->isHidden(); }

    TempProgramFolders folders;
    TComputer computer;
    std::unique_ptr<TFakeUnit> rack;
    TUnit_Factory factory;
    TKova* unit = nullptr;
    TKova_Form* form = nullptr;
    TKovaE1T1Panel* panel = nullptr;
    QStringList boxes;
    QMessageBox::StandardButton answer = QMessageBox::Yes;
};

} // namespace

TEST_F(E1T1WindowTest, TheFillShowsTheRecordAndAnUnknownLoopbackLeavesTheRadios)
{
    Stored([](TKova_E1T1_Configuration& r) {
        e1t1::SetLoopbacks(r, 12);
        // One stored clock source can stand for two radios: 5 is the external clock,
        // ClockRadios[4], together with the failure choice FailureRadios[3].
        e1t1::SetClockSource(r, 5);
        e1t1::SetD4Framing(r, 2, true);
        e1t1::SetBuildOut(r, 3, 6);
    });
    EXPECT_EQ(panel->E1T1_Card_Type_Label->text(), "E1 Master Transport");
    EXPECT_TRUE(panel->LoopbackButtons[0][2]->isChecked());
    EXPECT_TRUE(panel->LoopbackButtons[1][1]->isChecked());
    EXPECT_TRUE(panel->ClockRadios[4]->isChecked());
    EXPECT_TRUE(panel->FailureRadios[3]->isChecked());
    EXPECT_TRUE(panel->FailureRadios[3]->isEnabled());
    EXPECT_TRUE(panel->D4Radios[1]->isChecked());
    EXPECT_EQ(panel->D4Radios[1]->text(), "Double-Frame Mode");
    EXPECT_EQ(panel->EsfRadios[0]->text(), "CRC-4 MultiFrame");
    EXPECT_EQ(panel->BuildOutCombos[2]->currentText(), "-15dB CSU");
    EXPECT_EQ(panel->E1T1_Ext_Clock_Name_Label->text(), "Line 3");
    // The fill stored nothing.
    EXPECT_EQ(form->FrontPanel()->SlotButton(7, true), nullptr);

    // Byte 6 has no pair of radios, so the buttons keep what the fill before left, and the record
    // keeps its 6 instead of being rewritten from the buttons.
    Stored([](TKova_E1T1_Configuration& r) { e1t1::SetLoopbacks(r, 6); });
    EXPECT_TRUE(panel->LoopbackButtons[0][2]->isChecked());
    EXPECT_TRUE(panel->LoopbackButtons[1][1]->isChecked());
    EXPECT_EQ(e1t1::Loopbacks(Record()), 6);
}

TEST_F(E1T1WindowTest, OptionEditsStoreTheirFieldsAndMarkTheTile)
{
    form->SelectSlot(7);
    panel->LoopbackButtons[1][2]->click();
    EXPECT_EQ(e1t1::Loopbacks(Record()), 16);
    panel->LoopbackButtons[0][1]->click();
    EXPECT_EQ(e1t1::Loopbacks(Record()), 18);
    // The external clock radio stores 6 here; the failure radio clicked next changes that to 4, so
    // the two groups of radios write the same field.
    panel->ClockRadios[4]->click();
    EXPECT_EQ(e1t1::ClockSource(Record()), 6);
    EXPECT_TRUE(Shown("LOS3_Image_OK") || Shown("LOS3_Image_Failure"));
    panel->FailureRadios[2]->click();
    EXPECT_EQ(e1t1::ClockSource(Record()), 4);
    panel->ClockRadios[1]->click();
    EXPECT_EQ(e1t1::ClockSource(Record()), 1);
    EXPECT_FALSE(panel->FailureRadios[0]->isEnabled());
    EXPECT_TRUE(Shown("LOS3_Image_Unavailable"));
    panel->AmiRadios[0]->click();
    EXPECT_TRUE(e1t1::AmiLineCode(Record(), 1));
    // The same call gives null after a mere fill or a refused edit, so a button here means that
    // the tile is marked as changed.
    EXPECT_NE(form->FrontPanel()->SlotButton(7, true), nullptr);

    // Back-up: No puts the disable radio back; Yes stores and frees the lock list.
    answer = QMessageBox::No;
    panel->E1T1_Enable_backup_Mode_CheckBox->click();
    // The click has already moved the radio when the question comes up, so No must actively move
    // it back as well as leave the record alone.
    EXPECT_TRUE(panel->E1T1_Disable_backup_Mode_CheckBox->isChecked());
    EXPECT_FALSE(e1t1::LineBackup(Record()));
    answer = QMessageBox::Yes;
    panel->E1T1_Enable_backup_Mode_CheckBox->click();
    EXPECT_TRUE(e1t1::LineBackup(Record()));
    EXPECT_TRUE(panel->E1T1_Backup_Locking_Mode_ComboBox->isEnabled());
    // The transmit monitor warns only while back-up is on; No unchecks it.
    answer = QMessageBox::No;
    // Drops the back-up questions from above, so that the count of one stands for the monitor's
    // warning alone.
    boxes.clear();
    panel->chkEnableTXMonitor->click();
    EXPECT_EQ(boxes.size(), 1);
    EXPECT_FALSE(panel->chkEnableTXMonitor->isChecked());
    EXPECT_FALSE(e1t1::TxMonitor(Record()));
}

TEST_F(E1T1WindowTest, TimeSlot16IsReservedOnlyWhenTheLinesMapsLeaveItFree)
{
    // This setting has to be off for the radios to be enabled. It is written before the slot is
    // shown because the fill applies it; the last step sets it again and selects the slot anew.
    ASSERT_TRUE(WriteRegistryBool("E1T1", "ReserveSlot16", false));
    unit->SetFeature(7, 22);
    Stored([](TKova_E1T1_Configuration& r) {
        r.SlotMaps[tsa::miLine1PrimaryTx][16] = {0x10, 0, 3};
        r.SlotMaps[tsa::miLine2AlternateRx][16] = {0x10, 0, 3};
    });
    ASSERT_TRUE(panel->TS16Radios[1][1]->isEnabled());
    panel->TS16Radios[1][1]->click();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0], "Unable to reserve timeslot 16 as it is currently in use. Please free the timeslot and try "
                        "again.");
    EXPECT_TRUE(panel->TS16Radios[1][0]->isChecked());
    // The refusal leaves no trace: the radio is back at the first choice, the record holds 0 and
    // the tile is not marked.
    EXPECT_EQ(e1t1::TS16Use(Record(), 2), 0);
    EXPECT_EQ(form->FrontPanel()->SlotButton(7, true), nullptr);

    Stored([](TKova_E1T1_Configuration& r) { r.SlotMaps[tsa::miLine2AlternateRx][16] = {}; });
    panel->TS16Radios[1][2]->click();
    EXPECT_EQ(boxes.size(), 1);
    EXPECT_EQ(e1t1::TS16Use(Record(), 2), 2);

    // With the default setting the radios stay disabled.
    ASSERT_TRUE(WriteRegistryBool("E1T1", "ReserveSlot16", true));
    form->SelectSlot(7);
    EXPECT_FALSE(panel->TS16Radios[0][1]->isEnabled());
}

TEST_F(E1T1WindowTest, SwitchingBusWithPrimaryMapsInUseAsksAndNoKeepsEverything)
{
    unit->Model().GetIPConfiguration(8)->Bus = {false, 0};   // the IP card leaves both buses free
    // One entry in a primary map and one in an alternate map, so the end of the test can tell
    // which of them the switch clears.
    Stored([](TKova_E1T1_Configuration& r) {
        r.Bus = {true, 0};
        r.SlotMaps[tsa::miLine1PrimaryRx][5] = {0x10, 0, 1};
        r.SlotMaps[tsa::miLine1AlternateRx][6] = {0x10, 0, 1};
    });
    ASSERT_TRUE(panel->E1T1_On_Bus_RadioButton->isChecked());
    answer = QMessageBox::No;
    panel->E1T1_On_Bus_B_RadioButton->click();
    // Compared as a whole list, so the question must have come exactly once.
    EXPECT_EQ(boxes, QStringList{"Switching bus will cause the timeslot allocation to be cleared. Do you want to continue?"});
    EXPECT_TRUE(panel->E1T1_On_Bus_RadioButton->isChecked());
    EXPECT_EQ(Record().Bus.Bus, 0);
    EXPECT_EQ(form->FrontPanel()->SlotButton(7, true), nullptr);

    answer = QMessageBox::Yes;
    panel->E1T1_On_Bus_B_RadioButton->click();
    EXPECT_EQ(Record().Bus.Bus, 1);
    // Yes clears the primary entry at slot 5 and leaves the alternate one at slot 6.
    EXPECT_EQ(Record().SlotMaps[tsa::miLine1PrimaryRx][5].Flags, 0);
    EXPECT_EQ(Record().SlotMaps[tsa::miLine1AlternateRx][6].Flags, 0x10);
}

TEST_F(E1T1WindowTest, TheCommitSendsTheEditedRecordToTheRack)
{
    TManualSteps steps; // the commit's pauses take no real time
    unit->AttachToComputer(&computer, true);
    unit->SetIPAddress(RackAddress);
    unit->SetActive(true);
    form->SelectSlot(7);
    panel->ClockRadios[3]->click();
    panel->D4Radios[2]->click();
    panel->B8zsRadios[1]->click();
    panel->E1T1_XConnect_Bridging_Mode_Enabled_CheckBox->click();
    panel->LoopbackButtons[0][1]->click();
    // Taken after the clicks, so the expected frame is the encoder's own output for the edited
    // record. The fixed bytes checked at the end tie it to the layout.
    TKova_E1T1_Configuration expected = Record();
    EXPECT_EQ(e1t1::ClockSource(expected), 3);
    QByteArray block;
    ASSERT_TRUE(EncodeE1T1Block(expected, {}, block));
    const QByteArray message = BuildConfigurationMessage(TKova_Block_Kind::E1T1, 7, block);
    // Forgets the frames that activating the unit may have caused, so the search below sees those
    // of the commit.
    rack->Requests.clear();
    const TKova_Commit_Outcome outcome = unit->CommitConfiguration(7, false);
    ASSERT_TRUE(outcome.Sent) << outcome.Error.constData() << " " << outcome.FailedCheck;
    // The frames reach the rack through the event loop, so the test has to keep it running until a
    // frame with type 5 at byte 5, the configuration message, has arrived.
    ASSERT_TRUE(ProcessUntil([&] {
        for (const QByteArray& f : rack->Requests)
            if (quint8(f[5]) == 5)
                return true;
        return false;
    }));
    QByteArray sent;
    for (const QByteArray& f : rack->Requests)
        if (quint8(f[5]) == 5)
            sent = f;
    EXPECT_EQ(sent.toHex(), message.toHex());
    // The slot number stands at byte 8 and the block begins at byte 9, so 9 + 32 is the block's
    // loopback byte.
    EXPECT_EQ(quint8(sent[8]), 7);
    EXPECT_EQ(quint8(sent[9 + 32]), 2);   // line 1 local loopback
}

TEST_F(E1T1WindowTest, TheStatusPageFollowsTheStatusReplies)
{
    Stored([](TKova_E1T1_Configuration& r) {
        // Source 4 is one of the external clock's codes, and back-up is on, so the clock lamps and
        // the back-up line number have something to report.
        e1t1::SetClockSource(r, 4);
        e1t1::SetLineBackup(r, true);
    });
    Status([](StatusReply& s) {
        s.Byte(7, 4) = 0x80 | 0x08;  // line 1 LOS, line 3 LOS
        s.Byte(7, 5) = 0x10;         // back-up active
        s.Byte(7, 6) = 0x02 | 0x40;  // X.21 Tx, line 2 AIS
    });
    EXPECT_TRUE(Shown("LOS1_Image_Failure"));
    EXPECT_FALSE(Shown("LOS1_Image_OK"));
    EXPECT_TRUE(Shown("AIS1_Image_OK"));
    EXPECT_TRUE(Shown("AIS2_Image_Failure"));
    EXPECT_TRUE(Shown("LOS3_Image_Failure"));
    EXPECT_TRUE(Shown("E1T1_X21_Tx_LED_ON_Image"));
    EXPECT_FALSE(Shown("E1T1_X21_Rx_LED_ON_Image"));
    EXPECT_TRUE(Shown("E1T1_Backup_Active_YES_Image"));
    EXPECT_EQ(panel->E1T1_Backup_Line_Number_Label->text(), "2");
    EXPECT_TRUE(Shown("External_Clock_OK_Image"));

    // The card suppresses every alarm; the external clock has failed to internal timing.
    Status([](StatusReply& s) {
        s.Byte(7, 4) = 0x80;
        s.Byte(7, 5) = 0x04 | 0x08;
        s.Byte(7, 8) = 0x01;
    });
    EXPECT_TRUE(Shown("LOS1_Image_Disabled"));
    EXPECT_FALSE(Shown("LOS1_Image_Failure"));
    EXPECT_TRUE(Shown("RAI2_Image_Disabled"));
    EXPECT_TRUE(Shown("LOS3_Image_Unavailable"));
    EXPECT_TRUE(Shown("External_Clock_FAILED_Image"));
    EXPECT_TRUE(Shown("Internal_Timing_OK_Image"));
    EXPECT_FALSE(Shown("External_Clock_OK_Image"));
    // The second reply no longer has the back-up active bit 0x10 in byte 5, so the number goes
    // from 2 back to 1.
    EXPECT_EQ(panel->E1T1_Backup_Line_Number_Label->text(), "1");
}

TEST_F(E1T1WindowTest, GpiInputsRebuildThePrimaryPreview)
{
    unit->SetFeature(7, 10);
    Stored([](TKova_E1T1_Configuration& r) {
        r.SlotMaps[tsa::miLine1PrimaryTx][5] = {0x10, 0, 0};
        // The bits from 5 up name the GPI input: 3 << 5 is 0x60, and with the in-use flag the
        // entry is 0x70. The alternate entry takes over the slot while input 3 is active.
        r.SlotMaps[tsa::miLine1AlternateTx][5] = {0x10 | (3 << 5), 0, 18};
    });
    // The preview is built when this page comes to the front, so the page is chosen before the
    // view is used.
    form->PageControl(P::E1T1)->setCurrentWidget(panel->TSAPage);
    ASSERT_TRUE(panel->Line1PreviewView);
    // Owner 0 in the map is shown as slot 1, so the untouched primary entry gives 1 here.
    EXPECT_EQ(panel->Line1PreviewView->Model().FindTimeSlot(5, tsa::mTransmit)->SlotID, 1);
    Status([](StatusReply& s) {
        s.Byte(7, 18) = 0;
        // Input 3 is bit 3 of byte 19. The reply alone must rebuild the preview, after which time
        // slot 5 belongs to slot 2 from the alternate map.
        s.Byte(7, 19) = 1 << 3;
    });
    EXPECT_TRUE(panel->GpiInputActive[3]);
    ASSERT_TRUE(panel->Line1PreviewView);
    EXPECT_EQ(panel->Line1PreviewView->Model().FindTimeSlot(5, tsa::mTransmit)->SlotID, 2);
    // Another page frees the previews (a shown one: "TS16 Options" is
    // hidden without its feature, and no road shows a hidden page).
    form->PageControl(P::E1T1)->setCurrentWidget(panel->DiagnosticsPage);
    ASSERT_EQ(form->PageControl(P::E1T1)->currentWidget(), panel->DiagnosticsPage);
    // The pointer reads as null once the view is gone, so code that uses it must test it after a
    // change of page.
    EXPECT_FALSE(panel->Line1PreviewView);
}

TEST_F(E1T1WindowTest, BothLineStripsAndTheTsaButtonFitThePanel)
{
    QWidget* page = panel->TSAPage;
    Stored([](TKova_E1T1_Configuration& r) { r.SlotMaps[tsa::miLine1PrimaryTx][5] = {0x10, 0, 0}; });
    form->PageControl(P::E1T1)->setCurrentWidget(page);
    ASSERT_TRUE(panel->Line1PreviewView);
    // Qt normally settles a layout in a later pass of the event loop. Activating the layouts by
    // hand makes the sizes final before they are measured.
    page->layout()->activate();
    panel->TSAPanels[0]->layout()->activate();
    const QRect inside = page->rect();
    for (QWidget* w : {panel->TSAPanels[0], panel->TSAPanels[1], static_cast<QWidget*>(panel->Modify_TSA_button)}) {
        // Mapped into the page's coordinates, because a widget's own position is relative to its
        // direct parent.
        const QRect r(w->mapTo(page, QPoint(0, 0)), w->size());
        EXPECT_TRUE(inside.contains(r)) << w->objectName().toStdString();
        // A strip squeezed to nothing would still lie inside the page, so a minimum height is
        // asked for too.
        EXPECT_GT(r.height(), 20) << w->objectName().toStdString();
    }
    EXPECT_FALSE(panel->TSAPanels[0]->geometry().intersects(panel->TSAPanels[1]->geometry()));
    // The strip fills its panel, so it is drawn to fit the page.
    EXPECT_EQ(panel->Line1PreviewView->size(), panel->TSAPanels[0]->size());
}

TEST_F(E1T1WindowTest, TheSaveDialogOffersCsvFilesAndGivesANameWithoutOneTheCsvExtension)
{
    QTemporaryDir dir;
    QFileDialog dialog;
    // Qt's own dialog can be set up and read without being shown, which a platform dialog may not
    // allow.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    TKovaE1T1Panel::SetUpSaveDialog(dialog);
    EXPECT_EQ(dialog.windowTitle(), "Export current alarms to a CSV File");
    EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog.nameFilters(), (QStringList{"Comma Seperate Values File (*.CSV *.csv)", "All Files (*)"}));
    EXPECT_EQ(dialog.defaultSuffix(), "CSV");
    dialog.setDirectory(dir.path());
    dialog.selectFile("pm");
    // The name had no extension, so the dialog adds the default suffix exactly as set, in
    // capitals.
    EXPECT_EQ(dialog.selectedFiles(), QStringList{dir.filePath("pm.CSV")});
}

TEST_F(E1T1WindowTest, PerformanceGridsExportAndARefreshThatDoesNotHoldTheWindow)
{
    // Set before the fill, since the row labels are worked out from the unit's time: at 00:07 on 1
    // March the first past day is 28 February and the second quarter hour row is 23:45.
    unit->SetKovaTime(QDateTime(QDate(2027, 3, 1), QTime(0, 7)));
    // Counter 9 is the first past day; a single non-zero count makes its row VALID.
    Stored([](TKova_E1T1_Configuration& r) { r.PerformanceCounters[9] = {1, 0, 0, 0, 0}; });
    EXPECT_EQ(form->PM_Daily_DS1E_StringGrid->item(1, 0)->text(), "2027.02.28");
    EXPECT_EQ(form->PM_Daily_DS1E_StringGrid->item(1, 5)->text(), "VALID");
    EXPECT_EQ(form->PM_Quarter_Hour_DS1E_StringGrid->item(2, 0)->text(), "2027.02.28 / 23:45");

    QTemporaryDir dir;
    const QString path = dir.filePath("pm.csv");
    // Replaces the file dialog, so the click saves without waiting for a user.
    panel->AskSaveFile = [&] { return path; };
    panel->SaveButton->click();
    EXPECT_EQ(boxes.last(), "Export Completed. PM information was correctly exported to the CSV File.");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.startsWith("Time, CV, ES, SES, UAS, VALIDITY\r\nCurrent QHR,"));
    EXPECT_TRUE(text.contains("\r\n2027.02.28,1,0,0,0,VALID\r\n"));
    // The directory does not exist, so the file cannot be created and the failure text must
    // appear.
    panel->AskSaveFile = [&] { return dir.filePath("missing/pm.csv"); };
    panel->SaveButton->click();
    EXPECT_EQ(boxes.last(), "Failed to open file for creation. Please make sure the file and/or directory are not "
                            "read-only.");
    panel->AutoSaveButton->click();
    // The path is stored as it was chosen, although no file can be created there.
    EXPECT_EQ(ReadRegistryString("GUI", "AutoSave", QString()), dir.filePath("missing/pm.csv"));

    unit->AttachToComputer(&computer, true);
    unit->SetIPAddress(RackAddress);
    unit->SetActive(true);
    rack->Requests.clear();
    form->Refresh_PM_DS1E_Button->click();
    // The click returns while the request is still running on a timer, so the window stays usable;
    // the disabled button keeps a second request from starting meanwhile.
    EXPECT_TRUE(panel->PerformanceRequestTimer.isActive());
    EXPECT_FALSE(form->Refresh_PM_DS1E_Button->isEnabled());
    // Waits up to five seconds for a frame of type 3, the request for the card's record. Type 1
    // asks for the clock and has to come first.
    ASSERT_TRUE(ProcessUntil([&] {
        for (const QByteArray& f : rack->Requests)
            if (quint8(f[5]) == 3)
                return true;
        return false;
    }, 5000));
    std::vector<int> types;
    for (const QByteArray& f : rack->Requests)
        types.push_back(quint8(f[5]));
    // The clock first, then (without feature 41) the card's whole record.
    EXPECT_EQ(types.front(), 1);
    EXPECT_EQ(quint8(rack->Requests.back()[8]), 7);
}

TEST_F(E1T1WindowTest, ThreeQuickBridgeChangesRebuildThePreviewOnce)
{
    platform::ScopedManualClock clock;
    form->SelectSlot(8);
    TKovaIPBridgePage* page = KovaIPBridgePage(*form);
    ASSERT_NE(page, nullptr);
    // Works off whatever the fill left waiting, so that the changes below are the only cause of a
    // rebuild.
    page->Bridge_TSA_Update_TimerTimer();
    // With the old view deleted the guarded pointer is null, so a rebuild can be seen by the
    // pointer being set again.
    delete page->BridgePreviewView.data();
    // Three changes 150 ms apart, each of which asks for a new preview.
    for (int row : {0, 1, 2}) {
        page->Rows[size_t(row)].Type->setCurrentIndex(1);
        clock.Advance(150);
    }
    EXPECT_TRUE(page->Bridge_TSA_Update_Timer.isActive());
    page->Bridge_TSA_Update_TimerTimer();       // 450 ms after the first, 150 after the last change
    EXPECT_FALSE(page->BridgePreviewView);
    // 150 + 350 makes 500 ms since the last change, which is long enough: one call now rebuilds
    // the view and stops the timer.
    clock.Advance(350);
    page->Bridge_TSA_Update_TimerTimer();
    ASSERT_TRUE(page->BridgePreviewView);
    EXPECT_FALSE(page->Bridge_TSA_Update_Timer.isActive());
    // Each audio channel defaults to "15 kHz - Stereo - 256 kbps": four slots.
    std::array<int, 8> perChannel{};
    for (const tsa::TTSA_Chip* chip : page->BridgePreviewView->Model().Chips(tsa::mTransmit))
        if (!chip->Reserved)
            ++perChannel[size_t(chip->SlotID)];
    EXPECT_EQ(perChannel, (std::array<int, 8>{0, 4, 4, 4, 0, 0, 0, 0}));
    // The choices went into the IP card's record.
    const TKova_IP_Configuration* ip = unit->Model().GetIPConfiguration(8);
    // Bridges counts from 0, so entry 2 is the third row, the last one changed. Its algorithm and
    // bandwidth are the defaults that came with choosing the type.
    EXPECT_EQ(bridge::ChannelType(ip->Bridges[2]), 1);
    EXPECT_EQ(bridge::Algorithm(ip->Bridges[2]), 1);
    EXPECT_EQ(bridge::Bandwidth(ip->Bridges[2]), 11);

    page->LockBridgeRows({false, true, false, false, false, false, false});
    EXPECT_FALSE(page->Rows[1].Type->isEnabled());
    EXPECT_TRUE(page->Rows[0].Type->isEnabled());
}

// The whole accessible tree under Node, each node asked for its name and
// place as an assistive tool asks; the number of nodes.
int WalkAccessible(QAccessibleInterface* node, int depth = 0)
{
    // A missing child counts as zero nodes, and the depth limit ends the walk should a node ever
    // lead back to one above it.
    if (!node || depth > 64)
        return 0;
    // The answers are dropped on purpose: what is tested is that each node can still give them
    // after a refresh.
    node->text(QAccessible::Name);
    node->rect();
    int count = 1;
    for (int i = 0; i < node->childCount(); ++i)
        count += WalkAccessible(node->child(i), depth + 1);
    return count;
}

// The page refills its rows on every configuration reply and redraws its
// preview after each change: the same lists, items and preview view stay,
// only their contents change, and the window's accessible tree answers in
// between.
TEST_F(E1T1WindowTest, TheBridgeRefreshKeepsItsControlsAndTheAccessibleTreeAnswers)
{
    platform::ScopedManualClock clock;
    form->SelectSlot(8);
    TKovaIPBridgePage* page = KovaIPBridgePage(*form);
    ASSERT_NE(page, nullptr);
    page->Rows[0].Type->setCurrentIndex(1);
    // Moves the clock past the wait after a change, so the call below builds the preview instead
    // of leaving it for later.
    clock.Advance(600);
    page->Bridge_TSA_Update_TimerTimer();
    const QPointer<TTSA_Transport_E1T1> view = page->BridgePreviewView;
    ASSERT_TRUE(view);
    // (A first walk lets the lists make their pop-ups.)
    WalkAccessible(QAccessible::queryAccessibleInterface(form));
    // Taken after the first walk, so pop-ups made by that walk are already in the list and do not
    // look like new controls later.
    const QList<QWidget*> controls = page->findChildren<QWidget*>();
    int itemsInserted = 0;
    // Counts the insertions in every list's model. A refill that cleared a list and added the
    // items again would give the same texts but be caught here.
    for (QComboBox* list : page->findChildren<QComboBox*>())
        QObject::connect(list->model(), &QAbstractItemModel::rowsInserted, page, [&itemsInserted] { ++itemsInserted; });
    for (int round = 0; round < 4; ++round) {
        page->FillBridgeRows();
        clock.Advance(600);
        page->Bridge_TSA_Update_TimerTimer();
        // Compares the addresses: the preview must be the same object with new contents, as an
        // assistive tool may still hold on to it.
        EXPECT_EQ(page->BridgePreviewView.data(), view.data()) << round;
        EXPECT_EQ(page->findChildren<QWidget*>(), controls) << round;
        // More than 20 nodes show that the walk went down into the window and did not stop near
        // its root.
        EXPECT_GT(WalkAccessible(QAccessible::queryAccessibleInterface(form)), 20) << round;
    }
    EXPECT_EQ(itemsInserted, 0);
}

TEST_F(E1T1WindowTest, AStoredAuxBridgeRowShowsItsAuxChannel)
{
    TKova_IP_Configuration* ip = unit->Model().GetIPConfiguration(8);
    ASSERT_NE(ip, nullptr);
    bridge::SetChannelType(ip->Bridges[0], 2);
    bridge::SetAuxChannel(ip->Bridges[0], 3);
    form->SelectSlot(8);
    TKovaIPBridgePage* page = KovaIPBridgePage(*form);
    // Aux is not among the types on offer, so nothing is selected there. The algorithm list and
    // its label are used for the aux channel instead.
    EXPECT_EQ(page->Rows[0].Type->currentIndex(), -1);
    EXPECT_EQ(page->Rows[0].Algorithm->currentText(), "Aux Channel 3");
    EXPECT_EQ(page->Rows[0].AlgorithmLabel->text(), "Aux Channel :");
}

TEST_F(E1T1WindowTest, AConfigurationReplyForTheShownSlotFillsThePanelAgain)
{
    form->SelectSlot(7);
    TKova_E1T1_Configuration fromRack = Record();
    // 20 = 4 + 16, remote on both lines, so both groups of buttons have to follow the reply.
    e1t1::SetLoopbacks(fromRack, 20);
    e1t1::SetClockSource(fromRack, 2);
    QByteArray block;
    ASSERT_TRUE(EncodeE1T1Block(fromRack, {}, block));
    // Stores the block as a reply from the rack does. No slot is selected afterwards, so the panel
    // must refill on its own.
    ASSERT_TRUE(unit->StoreSlotConfiguration(7, block));
    EXPECT_TRUE(panel->LoopbackButtons[0][2]->isChecked());
    EXPECT_TRUE(panel->LoopbackButtons[1][2]->isChecked());
    EXPECT_TRUE(panel->ClockRadios[2]->isChecked());
    // A reply for the other transport slot leaves the panel alone.
    form->SelectSlot(7);
    panel->LoopbackButtons[0][0]->click();
    TKova_IP_Configuration ip = *unit->Model().GetIPConfiguration(8);
    QByteArray ipBlock;
    ASSERT_TRUE(EncodeIPBlock(ip, {}, ipBlock));
    unit->StoreSlotConfiguration(8, ipBlock);
    EXPECT_TRUE(panel->LoopbackButtons[0][0]->isChecked());
}

TEST_F(E1T1WindowTest, AReadOnlyViewStoresAndAsksNothing)
{
    // With a primary slot in use and bus B left free, the click on bus B would normally bring up
    // the question about clearing the maps.
    Stored([](TKova_E1T1_Configuration& r) { r.SlotMaps[tsa::miLine1PrimaryRx][5] = {0x10, 0, 1}; });
    unit->Model().GetIPConfiguration(8)->Bus = {false, 0};
    unit->SetReadOnlyView(true);
    const TKova_E1T1_Configuration before = Record();
    panel->LoopbackButtons[0][1]->click();
    panel->ClockRadios[4]->click();
    panel->E1T1_On_Bus_B_RadioButton->click();
    panel->E1T1_Enable_backup_Mode_CheckBox->click();
    // The whole record is compared, so a field changed by any of the four clicks would show.
    EXPECT_EQ(Record(), before);
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_FALSE(panel->Modify_TSA_button->isEnabled());
}

// The control card's hot-standby bit (DualE1InstantBackup) locks the three
// bus radios and shows "Hot Standby Enabled"; the dual-E1 mode bit does
// neither, alone or with it.
TEST_F(E1T1WindowTest, HotStandbyLocksTheBusRadiosWhateverTheDualE1Mode)
{
    unit->Model().GetIPConfiguration(8)->Bus = {false, 0}; // both buses free
    // The four rows cover every mix of the two bits, and Locked follows the first one alone.
    const struct {
        bool HotStandby;
        bool DualMode;
        bool Locked;
    } rows[] = {
        {false, false, false},
        {false, true, false},
        {true, false, true},
        {true, true, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "hot standby " << row.HotStandby << ", dual mode " << row.DualMode);
        TKova_MCU_Configuration mcu;
        // Starts from the stored control card record, so just the two bits under test differ from
        // row to row.
        ASSERT_TRUE(unit->Model().GetMCUConfiguration(mcu));
        mcu.DualE1InstantBackup = row.HotStandby;
        mcu.DualE1Mode = row.DualMode;
        unit->Model().StoreConfiguration(9, mcu);
        // Selecting the slot again refills the panel, which is when the new control card record
        // reaches the radios and the label.
        form->SelectSlot(7);
        for (QRadioButton* radio :
            {panel->E1T1_OFF_Bus_RadioButton, panel->E1T1_On_Bus_RadioButton, panel->E1T1_On_Bus_B_RadioButton})
            EXPECT_EQ(radio->isEnabled(), !row.Locked) << radio->objectName().toStdString();
        EXPECT_EQ(!panel->lblDualE1BackupEnabled->isHidden(), row.Locked);
        EXPECT_EQ(panel->lblDualE1BackupEnabled->text(), "Hot Standby Enabled");
    }
}
