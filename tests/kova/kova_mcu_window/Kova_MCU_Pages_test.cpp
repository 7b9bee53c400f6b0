// The control card's settings pages in the Kova window: the fill, the
// questions and their answers, the controls each setting disables, the
// relay lists and the assignment dialog, the firmware check, and commits
// of every page to a fake rack on an address of the test's private network.
#include "Kova_Test_Support.h"
#include "Session_Fixture.h"
#include "Test_Environment.h"

#include "base/Computer.h"
#include "base/Computer_Factory.h"
#include "base/Unit_Factory.h"
#include "kova_window/Kova_MCU_Alarm_Pages.h"
#include "kova_window/Kova_MCU_Backup_Page.h"
#include "kova_window/Kova_MCU_Firmware_Page.h"
#include "kova_window/Kova_MCU_Network_Pages.h"
#include "kova_window/Kova_MCU_Pages.h"
#include "kova_window/Kova_Render_Image.h"
#include "kova_window/Kova_Window.h"
#include "settings/KCS_Global.h"
#include "util/Console.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <gtest/gtest.h>

namespace {

// These tests work the settings pages as a user would and check the stored record, the message
// boxes and the state of the controls. The base fixture feeds a rack, opens its window and
// replaces the message box with a hook that notes the text and returns a preset answer. Tests then
// write a record and refill the pages, or operate a control and read the record back. A derived
// fixture moves the unit to a second address where a fake rack collects frames, so a commit can be
// compared byte for byte.
constexpr const char* PagesHostAddress = "10.79.0.1";
constexpr const char* PagesRackAddress = "10.79.0.2";

// A rack of the tree with its window open on the control card.
class KovaMCUPagesTest : public ::testing::Test {
protected:
    // The user type is fixed when the session is built, so the read-only tests derive from this
    // class and pass their own.
    explicit KovaMCUPagesTest(TUser_Type user = utAdmin) : session(user) { }
    void SetUp() override
    {
        unit = qobject_cast<TKova*>(session.UnitFactory()->CreateUnit(utKova));
        ASSERT_NE(unit, nullptr);
        unit->SetIPAddress("127.0.0.31");
        // The rack is fed before the window opens, so that the window finds a control card and
        // builds its pages.
        FeedEmulatedRack(*unit);
        Open();
    }
    void Open()
    {
        form = new TKova_Form(*unit, host);
        // Stands in for the message box, so no test waits for a person. The answer is read at each
        // call, which lets a test change it between two clicks. The hook is set before the window
        // is shown, so questions raised while opening are caught too.
        form->ShowBox = [this](QMessageBox::Icon, const QString& text, QMessageBox::StandardButtons) {
            boxes.append(text);
            return answer;
        };
        form->show();
        form->Open();
        // The page pointers belong to this form. After the form is deleted they must be fetched
        // again, as a new call of Open does.
        pages = KovaMCUPages(*form);
        ASSERT_NE(pages.Network, nullptr);
    }
    // The pointer turns null when the form is destroyed elsewhere, and deleting null does nothing.
    void TearDown() override { delete form.data(); }

    // Returns a copy, so changing it has no effect on the unit until it is stored again.
    TKova_MCU_Configuration Record() const
    {
        TKova_MCU_Configuration rec;
        EXPECT_TRUE(unit->Model().GetMCUConfiguration(rec));
        return rec;
    }
    // Writes the record straight into the model, past the edit rule, as if the rack had reported
    // it. The edit marks are cleared afterwards so that a test starts from an unmodified unit, and
    // the refill comes last to bring the pages in line with the new record.
    void Store(const std::function<void(TKova_MCU_Configuration&)>& change)
    {
        TKova_MCU_Configuration rec = Record();
        change(rec);
        unit->Model().StoreConfiguration(9, rec);
        unit->Model().McuConfigurationEdited = false;
        unit->SetModifiedFlag(false);
        form->RefillPanel(9);
    }
    // Tile 9 has its button only while there are edits to commit, so this answers whether the
    // window sees any.
    bool Buttons() const { return form->FrontPanel()->SlotButton(9, true) != nullptr; }
    // The item is the position among the group's radio buttons, counted from 0. It is not checked,
    // so it must exist.
    static QRadioButton* Radio(QGroupBox* group, int item) { return group->findChildren<QRadioButton*>()[item]; }

    // Members are built from top to bottom and destroyed in reverse, so the folders are there
    // before the session starts and outlast it.
    TempProgramFolders folders;
    TestSession session;
    TUnit_Window_Host host;
    TKova* unit = nullptr;
    QPointer<TKova_Form> form;
    TKova_MCU_Pages pages;
    QStringList boxes;
    QMessageBox::StandardButton answer = QMessageBox::Yes;
};

TEST_F(KovaMCUPagesTest, TheFillWritesEveryPageAndMarksNothing)
{
    Store([](TKova_MCU_Configuration& r) {
        r.IPAddress = "10.1.2.3";
        r.Addresses180[2] = "10.9.9.4";
        r.NtpEnabled = true;
        r.NtpGmtOffset = 0xF4;
        r.AutoBackup = true;
        r.RelayAlarms[0] = 254;
        r.RelayAlarms[1] = 252;
        r.PreferSlot8AtStartUp = true;
    });
    EXPECT_EQ(pages.Network->IP_Address_EditBox->text(), "10.1.2.3");
    // Edit box 3 is the fourth trap destination, stored at index 2 because the first one has a
    // separate field.
    EXPECT_EQ(pages.Snmp->MCU_SNMP_Destination_IP_EditBox[3]->text(), "10.9.9.4");
    EXPECT_TRUE(pages.Settings->rbNTPDateTime->isChecked());
    // The byte 0xF4 is 244, read as a signed byte 244 - 256 = -12.
    EXPECT_EQ(pages.Settings->sedNTPGMTOffset->value(), -12);
    EXPECT_EQ(pages.Alarms->Alarm_ComboBox[0]->currentText(), "MAJOR ALARM GROUP");
    EXPECT_EQ(pages.Alarms->Alarm_ComboBox[1]->currentIndex(), -1); // 252 is no list entry
    EXPECT_TRUE(Radio(pages.Backup->grpE1PreferredStartup, 1)->isChecked());
    // Filling the controls changes their values, and those changes must not be taken for edits by
    // the user.
    EXPECT_FALSE(unit->Modified());
    EXPECT_FALSE(Buttons());
}

TEST_F(KovaMCUPagesTest, NoToTheRebootQuestionLeavesTheFallbackModeAsItWas)
{
    Store([](TKova_MCU_Configuration& r) { r.DefaultDuplex = 1; });
    answer = QMessageBox::No;
    Radio(pages.Network->rgpDefaultDuplexSetting, 2)->click();
    // The whole list is compared, so exactly one question was asked. Putting the old button back
    // must not ask again.
    EXPECT_EQ(boxes, QStringList({ "Changing this setting will require a reboot. Do you want to continue?" }));
    EXPECT_TRUE(Radio(pages.Network->rgpDefaultDuplexSetting, 1)->isChecked());
    EXPECT_EQ(Record().DefaultDuplex, 1);
    EXPECT_FALSE(Buttons());
    answer = QMessageBox::Yes;
    Radio(pages.Network->rgpDefaultDuplexSetting, 0)->click();
    // The item's position is the stored value, so the first button stores 0.
    EXPECT_EQ(Record().DefaultDuplex, 0);
    EXPECT_TRUE(Buttons());
}

TEST_F(KovaMCUPagesTest, AnUnknownLogSizeShows250EntriesAndStaysUntilAnEntryIsChosen)
{
    Store([](TKova_MCU_Configuration& r) { r.LogFileConstraint = 3000; });
    QComboBox* list = pages.Settings->Log_File_Constrants_ComboBox;
    EXPECT_EQ(list->currentIndex(), 0);
    EXPECT_EQ(list->currentText(), "250 Entries");
    // Other edits keep the unknown size.
    pages.Settings->sedNTPSyncRate->setValue(90);
    // The list shows 250 for a size it does not know, but this must not reach the record when a
    // different field is edited.
    EXPECT_EQ(Record().LogFileConstraint, 3000);
    // Choosing another entry and back stores 250.
    list->setCurrentIndex(3);
    // Qt sends this signal for a choice made by the user and not for an index set by code, so the
    // test has to emit it.
    Q_EMIT list->activated(3);
    EXPECT_EQ(Record().LogFileConstraint, 2000);
    list->setCurrentIndex(0);
    Q_EMIT list->activated(0);
    // The list looks just as it did at the start, yet this time 250 is stored, because the entry
    // was chosen.
    EXPECT_EQ(Record().LogFileConstraint, 250);
}

TEST_F(KovaMCUPagesTest, NtpModeSwitchesTheClockControls)
{
    QDateEdit* date = pages.Settings->Date_Picker;
    pages.Settings->rbNTPDateTime->click();
    // Choosing the time server stores the mode at once and locks the controls for setting the
    // clock by hand.
    EXPECT_TRUE(Record().NtpEnabled);
    EXPECT_FALSE(date->isEnabled());
    EXPECT_FALSE(pages.Settings->Update_Time_Button->isEnabled());
    EXPECT_TRUE(pages.Settings->sedNTPGMTOffset->isEnabled());
    pages.Settings->rbManualDateTime->click();
    EXPECT_TRUE(date->isEnabled());
    EXPECT_TRUE(pages.Settings->Refresh_Time_Button->isEnabled());
    // Going back to manual mode does not release this button. It waits for a changed date or time,
    // as there is nothing to send before that.
    EXPECT_FALSE(pages.Settings->Update_Time_Button->isEnabled());
    // One day is added to whatever is shown, so the value is sure to differ and the change signal
    // to come.
    date->setDate(date->date().addDays(1));
    EXPECT_TRUE(pages.Settings->Update_Time_Button->isEnabled());
    EXPECT_EQ(unit->KovaTime().date(), date->date());
}

TEST_F(KovaMCUPagesTest, AutoBackupDisablesItsSettingsAndExcludesTheHotStandby)
{
    // The hot standby starts switched on, so that finding it off later is the work of the click.
    Store([](TKova_MCU_Configuration& r) { r.DualE1InstantBackup = true; });
    TKovaMCUBackupPage* b = pages.Backup;
    b->MCU_AutoBackup_CheckBox->click();
    for (QWidget* w : std::initializer_list<QWidget*> { b->MCU_Backup_Time_SpinEdit, b->sedMCUBackupPrimaryPreset,
             b->sedMCUBackupBackupPreset, b->chkAISInBackup, b->cmbE1T1LineTrigger })
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(Record().AutoBackup);
    // The exclusion has to reach both the record and the check box, or the page would show a mode
    // that is not stored.
    EXPECT_FALSE(Record().DualE1InstantBackup);
    EXPECT_FALSE(b->chkDualE1InstantBackup->isChecked());
    b->MCU_AutoBackup_CheckBox->click();
    EXPECT_TRUE(b->MCU_Backup_Time_SpinEdit->isEnabled());
}

TEST_F(KovaMCUPagesTest, TheHotStandbyQuestion)
{
    Store([](TKova_MCU_Configuration& r) { r.AutoBackup = true; });
    TKovaMCUBackupPage* b = pages.Backup;
    // A click on a disabled check box does nothing in Qt, so it is enabled by hand to make sure
    // the question is reached.
    b->chkDualE1InstantBackup->setEnabled(true);
    answer = QMessageBox::No;
    b->chkDualE1InstantBackup->click();
    EXPECT_EQ(boxes.last(), "Enabling dual hot standby instant backup requires configuration of the TSA entries "
                            "for both transport cards. Continue?");
    // By the time the question appears the click has already set the check mark, so No has to take
    // it away again without leaving an edit.
    EXPECT_FALSE(b->chkDualE1InstantBackup->isChecked());
    EXPECT_FALSE(Record().DualE1InstantBackup);
    EXPECT_FALSE(Buttons());
    answer = QMessageBox::Yes;
    b->chkDualE1InstantBackup->click();
    EXPECT_TRUE(Record().DualE1InstantBackup);
    // The exclusion works in this direction too: accepting the hot standby switches the automatic
    // backup off.
    EXPECT_FALSE(Record().AutoBackup);
    EXPECT_FALSE(b->MCU_AutoBackup_CheckBox->isChecked());
}

TEST_F(KovaMCUPagesTest, RelayListsStoreCodesAndTheDialogKeepsThem)
{
    Store([](TKova_MCU_Configuration& r) { r.RelayAlarms[2] = 254; });
    QComboBox* relay3 = pages.Alarms->Alarm_ComboBox[2];
    EXPECT_EQ(relay3->currentText(), "MAJOR ALARM GROUP");
    // Looked up by its text, so the test does not depend on the position of the alarm in the list.
    const int fan2 = relay3->findText("Fan 2 Alarm");
    relay3->setCurrentIndex(fan2);
    Q_EMIT relay3->activated(fan2);
    EXPECT_EQ(Record().RelayAlarms[2], 18);

    // Card-specific lists: relay 2 holds a slot 3 alarm the catalogue lacks.
    Store([](TKova_MCU_Configuration& r) {
        r.CardSpecificAlarms = true;
        // Relay 2 is index 1. The remaining entries become 0, so a single alarm is assigned.
        r.ValueGroups[1] = { 785 };
    });
    // Visibility is asked relative to the page, because the page itself may be on a tab that is
    // not shown.
    EXPECT_FALSE(pages.Alarms->gbAlarmConfiguration->isVisibleTo(pages.Alarms));
    EXPECT_TRUE(pages.Alarms->gbCardSpecificAlarmConfiguration->isVisibleTo(pages.Alarms));
    pages.Alarms->cmbAlarmRelay->setCurrentIndex(1);
    Q_EMIT pages.Alarms->cmbAlarmRelay->activated(1);
    // Picking another relay changes what is displayed and must not count as an edit.
    EXPECT_FALSE(unit->Modified());
    ASSERT_EQ(pages.Alarms->lbConfiguredAlarms->count(), 1);
    EXPECT_EQ(pages.Alarms->lbConfiguredAlarms->item(0)->text(), "Fan 1 Alarm [Slot 3]");

    // Cancel after moving alarms changes nothing; OK writes the codes.
    bool ok = false;
    // Takes the place of running the dialog: it moves the alarm as a user would and returns
    // whether the dialog was accepted. The flag is captured by reference, so the same hook plays
    // Cancel first and OK later.
    pages.Alarms->RunAssignment = [&ok](TAlarm_Relay_Assignment_Form& dialog) {
        EXPECT_EQ(dialog.lblRelay->text(), "Relay 2");
        const auto aco = dialog.lbAvailableAlarms->findItems("ACO BUZZER", Qt::MatchExactly);
        EXPECT_EQ(aco.size(), 1);
        aco.value(0)->setSelected(true);
        dialog.btnAssignClick();
        if (ok)
            dialog.btnOKClick();
        return ok;
    };
    pages.Alarms->btnEditRelayAlarmAssignmentClick();
    // The alarm was moved inside the dialog, but after Cancel the second entry is still empty.
    EXPECT_EQ(Record().ValueGroups[1][1], 0);
    ok = true;
    pages.Alarms->btnEditRelayAlarmAssignmentClick();
    const auto entries = Record().ValueGroups[1];
    // The buzzer sorts before the fan alarm by text, so its code comes first and 785 moves to the
    // second entry.
    EXPECT_EQ(entries[0], 252);
    EXPECT_EQ(entries[1], 785);
    EXPECT_EQ(pages.Alarms->lbConfiguredAlarms->count(), 2);
}

TEST_F(KovaMCUPagesTest, DiagnosticsDisableBothRelayGroups)
{
    pages.Diagnostics->Fan_Diagnostic_Enable_CheckBox->click();
    // The enable box is the top bit, 0x80. Toggle box 2 adds 1 << 2 = 0x04, which gives the 0x84
    // checked below.
    EXPECT_EQ(Record().RelayToggleBits, 0x80);
    EXPECT_FALSE(pages.Alarms->Alarm_ComboBox[0]->isEnabled());
    // The relay picker of the card-specific group is locked as well, although that group is not
    // the one in use.
    EXPECT_FALSE(pages.Alarms->cmbAlarmRelay->isEnabled());
    pages.Diagnostics->Toggle_Alarm_Bit_CheckBox[2]->click();
    EXPECT_EQ(Record().RelayToggleBits, 0x84);
}

// An old control card, or one whose revision text holds no digit (read
// as -1), gets the warning with the text and its number, and the view
// closes; an empty text is not checked.
TEST_F(KovaMCUPagesTest, AnOldOrUnnumberedControlCardRevisionWarnsAndClosesTheView)
{
    const struct {
        const char* Revision;
        const char* Shown; // in the warning; none: no warning, the view stays
    } rows[] = { { "", nullptr }, { "1.29", "\"1.29\" (1.29)" }, { "beta", "\"beta\" (-1)" } };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Revision);
        boxes.clear();
        // The refill inside this call runs the firmware check, so the warning is already in the
        // list when it returns.
        Store([&](TKova_MCU_Configuration& r) { r.FirmwareVersionText = row.Revision; });
        if (!row.Shown) {
            EXPECT_TRUE(boxes.isEmpty()) << boxes.join('|').toStdString();
            // The condition is never met, so this waits the full 50 ms and gives a delayed close
            // the chance to happen before the view is checked.
            ProcessUntil([] { return false; }, 50);
            EXPECT_TRUE(unit->Viewing());
            continue;
        }
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_TRUE(boxes[0].startsWith("Warning - This GUI only supports contact with Kova's with MCU Version 1.30"));
        EXPECT_TRUE(boxes[0].contains(QLatin1String(row.Shown))) << boxes[0].toStdString();
        // The close may come later through the event loop, so it is waited for instead of being
        // checked at once.
        EXPECT_TRUE(ProcessUntil([this] { return !unit->Viewing(); }));
        // The window again, on a card that passes the check.
        TKova_MCU_Configuration rec = Record();
        // Stored before the window opens again, otherwise the check would warn and close the new
        // view too.
        rec.FirmwareVersionText = "1.40";
        unit->Model().StoreConfiguration(9, rec);
        // The old form goes first, since Open overwrites the only pointer the fixture has to it.
        delete form.data();
        // A failed assertion in a helper leaves just the helper, and this wrapper ends the test as
        // well.
        ASSERT_NO_FATAL_FAILURE(Open());
        ASSERT_TRUE(unit->Viewing());
    }
}

TEST_F(KovaMCUPagesTest, FirmwareGroupsFollowEngineerModeAndTheReleaseFileIsHandedOver)
{
    TKovaMCUFirmwarePage* f = pages.Firmware;
    EXPECT_TRUE(f->gbxUpdateFirmwareViaKVR->isVisibleTo(f));
    EXPECT_FALSE(f->gbxUpdateFirmware->isVisibleTo(f));
    // The form's progress label is the very label of this page, so upload progress set through the
    // form shows up here.
    EXPECT_EQ(form->Upload_Progress_Label, f->Upload_Progress_Label);
    // The file does not exist, so the page answers with a message and hands nothing over.
    f->edtFirmwarePackage->setText(folders.DataFolder() + "missing.kvr");
    f->btnUpdateFirmwareClick();
    EXPECT_EQ(boxes.last(), "Please select an Kova System Release file");
    QString handed;
    f->OpenFirmwareUpdate = [&](TKova& u, const QString& file) {
        EXPECT_EQ(&u, unit);
        handed = file;
    };
    const QString release = folders.DataFolder() + "Kova.kvr";
    // An empty file is enough, because at this point the page passes on the name and the hook does
    // not read the content.
    QFile file(release);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    f->edtFirmwarePackage->setText(release);
    f->btnUpdateFirmwareClick();
    EXPECT_EQ(handed, release);

    // The mode is a global, so the old value is kept and put back right after the refill, before
    // the checks. The pages take the mode over during the refill and keep what they show.
    const bool engineer = std::exchange(EngineerMode, true);
    form->RefillPanel(9);
    EngineerMode = engineer;
    EXPECT_FALSE(f->gbxUpdateFirmwareViaKVR->isVisibleTo(f));
    EXPECT_TRUE(f->gbxUpdateFirmware->isVisibleTo(f));
    EXPECT_TRUE(f->gbxRebootCards->isVisibleTo(f));
}

class KovaMCUReadOnlyPagesTest : public KovaMCUPagesTest {
protected:
    KovaMCUReadOnlyPagesTest() : KovaMCUPagesTest(utReadOnly) { }
};

TEST_F(KovaMCUReadOnlyPagesTest, NothingIsStoredOrSentFromAReadOnlyView)
{
    EXPECT_FALSE(pages.Network->IP_Address_EditBox->isEnabled());
    EXPECT_FALSE(pages.Backup->Restore_Primary_Button->isEnabled());
    // Even when a control is reached, the unit refuses the edit.
    pages.Network->IP_Address_EditBox->setText("10.5.5.5");
    // Unlike a click, setters and signals emitted by hand also work on disabled controls, so these
    // edits get as far as the unit.
    pages.Backup->MCU_AutoBackup_CheckBox->setChecked(true);
    Q_EMIT pages.Settings->edtUnitPassword1->textEdited("secret");
    EXPECT_NE(Record().IPAddress, "10.5.5.5");
    EXPECT_FALSE(Record().AutoBackup);
    EXPECT_FALSE(unit->Model().NewPasswordPending);
    EXPECT_FALSE(unit->Modified());
}

// The same window on a rack at a network address, its commits caught by a
// fake rack.
class KovaMCUCommitTest : public KovaMCUPagesTest {
protected:
    void SetUp() override
    {
        QByteArray error; // the pair is added once per program
        // The addresses must exist before the fake rack can bind to one of them.
        ASSERT_TRUE(AddPrivateVethPair(PagesHostAddress, PagesRackAddress, &error)) << error.constData();
        KovaMCUPagesTest::SetUp();
        // The fake rack takes the units' port; the program's own listeners
        // (replies, the built-in emulator) are not needed here.
        if (TComputer* computer = session.ComputerFactory()->GetComputer())
            computer->CloseServers();
        rack = std::make_unique<TFakeUnit>(PagesRackAddress);
        ASSERT_TRUE(rack->Bound());
        // Status and identity replies are switched off, so that they cannot change the unit in the
        // middle of a test.
        rack->AnswerStatus = false;
        rack->AnswerIdentity = false;
        unit->SetIPAddress(PagesRackAddress);
        unit->SetActive(true);
        // The record must name the address the unit is reached at. This leaves an edit pending,
        // which the first commit of a test carries along.
        pages.Network->IP_Address_EditBox->setText(PagesRackAddress);
        rack->Requests.clear();
    }
    // The configure button of tile 9, then the frames the rack received.
    // The commit's pauses run on the manual clock; an identity request sent
    // after it marks the end: every frame of the commit has come by then.
    QList<QByteArray> Commit()
    {
        // Emptied first, because an identity request from earlier would end the wait below too
        // soon.
        rack->Requests.clear();
        unit->CommitConfiguration(9, true);
        unit->RequestIdentity();
        EXPECT_TRUE(ProcessUntil([this] { return !OfType(rack->Requests, 0).isEmpty(); }));
        QList<QByteArray> frames = rack->Requests;
        // The end mark is taken out, so callers see the frames of the commit.
        frames.removeAt(frames.indexOf(OfType(frames, 0).value(0)));
        return frames;
    }
    // The type is the sixth byte of a frame. Shorter frames are skipped, and the order of arrival
    // is kept.
    static QList<QByteArray> OfType(const QList<QByteArray>& frames, quint8 type)
    {
        QList<QByteArray> out;
        for (const QByteArray& f : frames)
            if (f.size() > 5 && quint8(f[5]) == type)
                out.append(f);
        return out;
    }
    // Created during the set-up and not with the fixture, since its address does not exist before
    // that.
    std::unique_ptr<TFakeUnit> rack;
    TManualSteps steps;
};

struct PageEdit {
    const char* Name;
    std::function<void(const TKova_MCU_Pages&)> Edit;
    // Counted from the start of the configuration block, not of the frame around it.
    int BlockOffset;
    quint8 Byte;
};

TEST_F(KovaMCUCommitTest, EachPageReachesTheRackByteForByte)
{
    const PageEdit edits[] = {
        { "GMT offset", [](const TKova_MCU_Pages& p) { p.Settings->sedNTPGMTOffset->setValue(-12); }, 178, 0xF4 },
        { "log size",
            [](const TKova_MCU_Pages& p) {
                p.Settings->Log_File_Constrants_ComboBox->setCurrentIndex(5);
                Q_EMIT p.Settings->Log_File_Constrants_ComboBox->activated(5);
            },
            156, 0x10 }, // 10000, high byte first: 27 10
        { "trap 1", [](const TKova_MCU_Pages& p) { p.Snmp->MCU_SNMP_Destination_IP_EditBox[0]->setText("10.7.8.9"); },
            161, 9 },
        { "read community", [](const TKova_MCU_Pages& p) { p.Snmp->eSNMPReadCommunity->setText("abc"); }, 196, 'a' },
        { "slot 8 start-up", [](const TKova_MCU_Pages& p) { Radio(p.Backup->grpE1PreferredStartup, 1)->click(); },
            531, 0x08 },
        { "relay 1 alarm",
            [](const TKova_MCU_Pages& p) {
                QComboBox* c = p.Alarms->Alarm_ComboBox[0];
                c->setCurrentIndex(c->findText("Fan 2 Alarm"));
                Q_EMIT c->activated(c->currentIndex());
            },
            36, 18 },
        { "diagnostic bit 2", [](const TKova_MCU_Pages& p) { p.Diagnostics->Toggle_Alarm_Bit_CheckBox[1]->click(); },
            157, 0x02 },
        { "NAT address 4", [](const TKova_MCU_Pages& p) { p.Network->edtMcuNat[3]->setText("1.2.3.44"); }, 574, 44 },
    };
    for (const PageEdit& e : edits) {
        SCOPED_TRACE(e.Name);
        e.Edit(pages);
        // In the first row the button is already there from the set-up. From the second row on,
        // the commit before has removed it, so the edit itself must bring it back.
        ASSERT_TRUE(Buttons());
        // The expected block is encoded from the record before the commit, so it does not depend
        // on what is sent.
        TKova_MCU_Configuration expected = Record();
        QByteArray block;
        ASSERT_TRUE(EncodeMCUBlock(expected, block));
        const QList<QByteArray> frames = Commit();
        const QList<QByteArray> blocks = OfType(frames, 5);
        ASSERT_EQ(blocks.size(), 1);
        EXPECT_EQ(blocks[0].toHex(), BuildConfigurationMessage(TKova_Block_Kind::MCU, 9, block).toHex());
        // The length is given because the text contains a zero byte, where a plain string would
        // end. The final 5 is the frame type.
        EXPECT_EQ(blocks[0].left(6), QByteArray("KOVA\0\5", 6));
        EXPECT_EQ(quint8(blocks[0][8]), 9);
        // The block follows the slot byte, so it starts at byte 9. For trap 1 this looks at byte 9
        // + 161 = 170.
        EXPECT_EQ(quint8(blocks[0][9 + e.BlockOffset]), e.Byte);
        EXPECT_FALSE(Buttons());
        EXPECT_FALSE(unit->Modified());
    }
}

TEST_F(KovaMCUCommitTest, ARefusedCommitShowsItsTextAndSendsNothing)
{
    pages.Network->IP_Address_EditBox->setText("10.79.0.255");
    boxes.clear();
    // Commit waits for its end mark even when the edit is refused, so an empty list means that no
    // block was sent and not that it is still on its way.
    EXPECT_TRUE(OfType(Commit(), 5).isEmpty());
    EXPECT_EQ(boxes, QStringList({ "Unit IP Address cannot be set to the subnet broadcast address" }));
    // The refused edit is still pending, so the button stays for another try.
    EXPECT_TRUE(Buttons());
}

TEST_F(KovaMCUCommitTest, RestoreToPrimaryAndClearAlarmsActAtOnce)
{
    // Sent first, so that the modified mark and the button checked at the end can only come from
    // the commands below.
    Commit(); // the address edit of the set-up
    rack->Requests.clear();
    answer = QMessageBox::No;
    // Answered with No, this must send nothing. The single frame of type 55 counted below
    // therefore belongs to the second call.
    pages.Backup->Restore_Primary_ButtonClick();
    answer = QMessageBox::Yes;
    pages.Backup->Restore_Primary_ButtonClick();
    pages.Alarms->BitBtn1Click();
    EXPECT_EQ(boxes.last(), "Alarm clear message has been sent to the Kova unit");
    ASSERT_TRUE(ProcessUntil([this] { return rack->Requests.size() >= 2; }));
    EXPECT_EQ(OfType(rack->Requests, 55).size(), 1);
    EXPECT_EQ(OfType(rack->Requests, 7).size(), 1);
    // Both are commands and not settings, so there is nothing left to commit.
    EXPECT_FALSE(unit->Modified());
    EXPECT_FALSE(Buttons());
}

TEST_F(KovaMCUCommitTest, TheUnitPasswordGoesOnlyAfterTheSecureLinkQuestion)
{
    // Qt sends this signal for typing and not for text set by code, so it is emitted directly for
    // both boxes.
    Q_EMIT pages.Settings->edtUnitPassword1->textEdited("s3cret");
    Q_EMIT pages.Settings->edtUnitPassword2->textEdited("s3cret");
    answer = QMessageBox::No;
    const QList<QByteArray> refused = Commit();
    // No holds back the whole commit, the configuration block included.
    EXPECT_TRUE(OfType(refused, 5).isEmpty());
    EXPECT_TRUE(OfType(refused, 103).isEmpty());
    EXPECT_TRUE(boxes.contains("Please ensure you are using a secure network link before configuring the unit "
                               "password. Continue?"));
    answer = QMessageBox::Yes;
    // The password is not typed again: it survived the refusal and goes out with this second
    // commit.
    const QList<QByteArray> frames = Commit();
    const QList<QByteArray> passwords = OfType(frames, 103);
    ASSERT_EQ(passwords.size(), 1);
    EXPECT_EQ(passwords[0].mid(8, 6), "s3cret");
    // The configuration block must reach the rack ahead of the password.
    EXPECT_LT(frames.indexOf(OfType(frames, 5).value(0)), frames.indexOf(passwords[0]));
    // The password may appear neither in the console nor in a message box.
    for (const QByteArray& line : Console().Lines())
        EXPECT_FALSE(line.contains("s3cret"));
    for (const QString& box : boxes)
        EXPECT_FALSE(box.contains("s3cret"));
}

} // namespace
