// The operator tool windows driven as the operator drives them, with their
// message boxes answered by the tests: settings (defaults, nothing written
// on open and close, what each level sees), network usage texts, setting
// clocks, adding a unit, the emulated rack's cards, the scan wizard's
// "&Add All" at the per-view limit and active connections after a deletion.
#include "Answered_Form.h"
#include "Session_Fixture.h"
#include "Unit_Test_Support.h"

#include "base/Unit_Factory.h"
#include "kova/Kova_Messages.h"
#include "kova/Kova_Object.h"
#include "kova_window/Kova_Emulation_Cards_Form.h"
#include "operator/ActiveConnections_Form.h"
#include "operator/Network_Scan_Wizard_Form.h"
#include "operator/Network_Usage_Form.h"
#include "operator/New_Unit_Form.h"
#include "operator/Settings_Form.h"
#include "operator/Sync_Clocks_Form.h"
#include "platform/Registry.h"
#include "settings/KCS_Global.h"
#include "ui/pictures/Program_Pictures.h"
#include "operator_tools/Sync_Clocks.h"
#include "Test_Environment.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QDirIterator>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimeEdit>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Every file below a folder with its bytes.
QMap<QString, QByteArray> Snapshot(const QStringList& folders)
{
    // Keyed by path, so two snapshots are equal when the same files hold the same bytes; a
    // created, deleted or changed file makes them differ. A file that cannot be opened is left
    // out.
    QMap<QString, QByteArray> files;
    for (const QString& folder : folders) {
        QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (f.open(QIODevice::ReadOnly))
                files.insert(f.fileName(), f.readAll());
        }
    }
    return files;
}

// The folders member is built before SetUp runs, so the settings are read from this test's own
// fresh folders and globals changed by an earlier test are replaced.
class SettingsFormTest : public ::testing::Test {
protected:
    void SetUp() override { ReadStartupSettings(); }
    void TearDown() override { ReadStartupSettings(); }
    TempProgramFolders folders;
};

// The expected values come from the form's own row tables, so a row added there is checked here
// without a change to the test.
TEST_F(SettingsFormTest, DefaultsFromAnEmptyRegistry)
{
    Answered<TSettings_Form> form;
    form.SetUserType(utAdmin);
    form.SetJournalistPageAllowed(true);
    for (int i = 0; i < SettingsCheckRowCount; ++i) {
        const TSettingsCheckRow& row = SettingsCheckRows[i];
        // Stops the test on a control name that the form does not know, before the next line uses
        // the pointer.
        ASSERT_NE(form.CheckBox(QLatin1String(row.Control)), nullptr) << row.Control;
        EXPECT_EQ(form.CheckBox(QLatin1String(row.Control))->isChecked(), row.Default) << row.Control;
    }
    EXPECT_EQ(form.Log_Update_SpinEdit->value(), 60);
    EXPECT_EQ(form.cmbAutoOrganisePlacement->currentIndex(), 0);
    // With no protocol stored nothing is selected, whereas the placement box above falls back to
    // its first entry.
    EXPECT_EQ(form.cmbIsdnProtocols->currentIndex(), -1);
    for (QLineEdit* edit : form.edtSound)
        EXPECT_TRUE(edit->text().isEmpty());
    EXPECT_TRUE(form.edtCostCode->text().isEmpty());
    // Missing journalist keys: the inverted boxes read checked.
    for (const TJournalistRow& row : JournalistRows)
        EXPECT_EQ(form.JournalistBox(QLatin1String(row.Control))->isChecked(), row.Inverted) << row.Control;
}

TEST_F(SettingsFormTest, OpenAndCloseWritesNothing)
{
    // Stored values that differ from the defaults and a journalist key.
    WriteRegistryBool(QStringLiteral("Card Settings"), QStringLiteral("Auto Clear Alarms"), false);
    WriteRegistryBool(QStringLiteral("E1T1"), QStringLiteral("ReserveSlot16"), false);
    WriteRegistryInteger(QStringLiteral("GUI"), QStringLiteral("Log Update Time"), 15);
    // "Mars" is stored so that the ISDN page also has a value which opening and closing must leave
    // as it is.
    WriteRegistryString(QStringLiteral("CassedoIsdnOptions"), QStringLiteral("Protocols"), QStringLiteral("Mars"));
    WriteConfigOption(QStringLiteral("Appearance"), QStringLiteral("JournalistNoTimer"), QStringLiteral("1"));
    // The leading space is deliberate: the form shows the code as "123456", and writing that shown
    // text back on close would change the file and fail the snapshot.
    WriteConfigOption(QStringLiteral("Appearance"), QStringLiteral("JournalistPresetCostCode"), QStringLiteral(" 123456"));
    // The form shows globals filled at startup, so they are read again after the keys change.
    ReadStartupSettings();
    const QStringList places = { folders.ConfigFolder(), folders.DataFolder() };
    const auto before = Snapshot(places);
    // Two empty snapshots would compare equal and prove nothing.
    ASSERT_FALSE(before.isEmpty());
    for (TUser_Type level : { utAdmin, utNormal, utReadOnly }) {
        Answered<TSettings_Form> form;
        form.SetUserType(level);
        form.SetDesignMode(false);
        form.SetJournalistPageAllowed(true);
        EXPECT_FALSE(form.AutoClearAlarms_CheckBox->isChecked());
        // The stored JournalistNoTimer of 1 shows as an unticked box, as the key's sense is
        // inverted.
        EXPECT_FALSE(form.JournalistBox("chkautoDisc")->isChecked());
        EXPECT_EQ(form.edtCostCode->text(), "123456");
        form.reject();
        EXPECT_TRUE(form.Texts.isEmpty());
        EXPECT_EQ(Snapshot(places), before) << int(level);
    }
    // A change by the operator is written at once.
    Answered<TSettings_Form> form;
    form.SetUserType(utAdmin);
    form.SetJournalistPageAllowed(true);
    // Neither change below waits for the form to close; the second must reach both the running
    // global and the registry.
    form.JournalistBox("chkManual")->click();
    EXPECT_EQ(ReadConfigOption(QStringLiteral("Appearance"), QStringLiteral("JournalistManualDisabled")), "1");
    form.CheckBox("ckxNatTraversal")->click();
    EXPECT_TRUE(NatModeEnabled);
    EXPECT_TRUE(ReadRegistryBool(QStringLiteral("Network"), QStringLiteral("NatModeEnabled"), false));
}

// Opening the form is what corrects the value: startup reads it raw, as the ASSERT shows, and the
// form then corrects the display, the global and the registry together. That is why the test that
// expects nothing to be written stores 15, a value within the limits.
TEST_F(SettingsFormTest, LogUpdateTimeBelowTenIsShownAndStoredAsTen)
{
    for (int stored : { 5, 0, -3 }) {
        WriteRegistryInteger(QStringLiteral("GUI"), QStringLiteral("Log Update Time"), stored);
        ReadStartupSettings();
        ASSERT_EQ(LogUpdateTime, stored);
        Answered<TSettings_Form> form;
        EXPECT_EQ(form.Log_Update_SpinEdit->value(), 10) << stored;
        EXPECT_EQ(LogUpdateTime, 10) << stored;
        EXPECT_EQ(ReadRegistryInteger(QStringLiteral("GUI"), QStringLiteral("Log Update Time"), 60), 10) << stored;
    }
    // The upper limit works the same way: 20000 becomes 9999 on screen and in the registry.
    WriteRegistryInteger(QStringLiteral("GUI"), QStringLiteral("Log Update Time"), 20000);
    ReadStartupSettings();
    Answered<TSettings_Form> form;
    EXPECT_EQ(form.Log_Update_SpinEdit->value(), 9999);
    EXPECT_EQ(ReadRegistryInteger(QStringLiteral("GUI"), QStringLiteral("Log Update Time"), 60), 9999);
}

TEST_F(SettingsFormTest, WhatEachLevelSees)
{
    // One row for a user level, with the visibility expected of the two groups of controls. Both
    // administrator levels see the same; a normal user loses the first group, a read-only user
    // both.
    struct Case {
        TUser_Type Level;
        bool Admin;     // design mode, auto update, journalist page
        bool Ordinary;  // E1/T1, audible alarms, ISDN pages; display, Kova, network groups
    };
    for (const Case c : { Case { utInstallationAdmin, true, true }, Case { utAdmin, true, true },
             Case { utNormal, false, true }, Case { utReadOnly, false, false } }) {
        SCOPED_TRACE(int(c.Level));
        Answered<TSettings_Form> form;
        form.SetJournalistPageAllowed(true);
        form.SetUserType(c.Level);
        // The form is not shown here, so isVisible() would be false for its children whatever the
        // level; isHidden() tells whether the control itself was hidden.
        EXPECT_EQ(!form.ckxDesignModeActive->isHidden(), c.Admin);
        EXPECT_EQ(!form.pnlAutoUpdate->isHidden(), c.Admin);
        EXPECT_EQ(form.Pages->isTabVisible(form.Pages->indexOf(form.tsJournalist)), c.Admin);
        for (QWidget* page : { form.tshE1T1Options, form.tshAudibleAlarms, form.tshIsdnOptions })
            EXPECT_EQ(form.Pages->isTabVisible(form.Pages->indexOf(page)), c.Ordinary);
        for (QWidget* group : { static_cast<QWidget*>(form.pnlDisplayOptions), form.pnlKovaOptionsNormal,
                 static_cast<QWidget*>(form.pnlNetworkOptions) })
            EXPECT_EQ(!group->isHidden(), c.Ordinary);
        // The read-only Kova options and the general page stay available at each of the four
        // levels.
        EXPECT_FALSE(form.pnlKovaOptionsReadOnly->isHidden());
        EXPECT_TRUE(form.Pages->isTabVisible(form.Pages->indexOf(form.tshGeneral)));
    }
    // Without SpeedConnectPanel the journalist page stays hidden for all.
    Answered<TSettings_Form> form;
    // SetJournalistPageAllowed is left out on purpose; administrator rights alone must not bring
    // the page up.
    form.SetUserType(utAdmin);
    EXPECT_FALSE(form.Pages->isTabVisible(form.Pages->indexOf(form.tsJournalist)));
}

TEST_F(SettingsFormTest, MissingSoundFileAsksOnClose)
{
    Answered<TSettings_Form> form;
    form.SetUserType(utAdmin);
    // A path in the temporary folder where no such file was made, so the check on closing has
    // something to ask about.
    form.edtSound[0]->setText(folders.DataFolder() + "gone.wav");
    form.Answers = { QMessageBox::No };
    form.btnCloseClick();
    ASSERT_EQ(form.Texts.size(), 1);
    EXPECT_EQ(form.Texts[0], "Sound file for critical audible alarm does not exist. No alarm will sound. Are you "
                             "sure you want to continue?");
    // The No keeps the dialog open, so no result has been set.
    EXPECT_EQ(form.result(), 0);
    // The edit took effect when the text was set; answering No stops the closing but does not undo
    // the path.
    EXPECT_EQ(CriticalAlarmSound, folders.DataFolder() + "gone.wav");
}

TEST(NetworkUsageForm, RatesShownAfterEachSecond)
{
    // Time moves just when the test advances this clock, so the measured second is exactly 1000
    // ms.
    platform::ScopedManualClock clock(10000);
    struct Case {
        qint64 Bytes;
        const char* Text;
    };
    // Rates are in bits: 125 bytes in one second are 1000 bits and still read in bps, while 126
    // bytes are 1008 bits, which rounds to 1.01 kbps. The larger unit thus starts above 1000, not
    // at it.
    for (const Case c : { Case { 125, "1000 bps" }, Case { 126, "1.01 kbps" } }) {
        // Made on the heap so that it can be destroyed inside the loop and the sinks checked
        // afterwards.
        auto* form = new TNetwork_Usage_Form;
        form->tmrUpdateTimer(); // the first tick only starts the measurement
        EXPECT_TRUE(form->lblRxRate->text().isEmpty());
        // The form installs this callback itself; it is checked first because calling an empty
        // function object would throw.
        ASSERT_TRUE(UnitEventSinks().AddBytesReceived);
        UnitEventSinks().AddBytesReceived(c.Bytes);
        UnitEventSinks().AddBytesSent(c.Bytes);
        clock.Advance(1000);
        form->tmrUpdateTimer();
        EXPECT_EQ(form->lblRxRate->text(), c.Text);
        EXPECT_EQ(form->lblTxRate->text(), c.Text);
        EXPECT_EQ(form->lblLow->text(), "0 B");
        delete form;
        // The form must take its callback out when it goes, or later traffic would be reported to
        // a destroyed form.
        EXPECT_FALSE(UnitEventSinks().AddBytesReceived);
    }
}

// Gives the window tests a session with its unit, computer and branch factories. Messages from the
// session collect in messages, while the boxes of a form collect in that form's Texts.
class SessionWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CurrentUserLevel = utNormal;
        session.OnShowMessage = [this](const QByteArray& text) { messages << text; };
    }
    void TearDown() override { CurrentUserLevel = utReadOnly; }
    // Creates the unit through the session's factory, the same one the forms are given, so a form
    // opened afterwards lists it.
    TAbstractQelUnit* AddUnit(TQelUnitType type, const QByteArray& address)
    {
        TAbstractQelUnit* unit = session.UnitFactory()->CreateUnit(type);
        unit->SetIPAddress(address);
        return unit;
    }
    TestSession session { utNormal };
    QList<QByteArray> messages;
};

TEST_F(SessionWindowTest, SyncClocksChecksAndReports)
{
    TAbstractQelUnit* kova = AddUnit(utKova, "127.0.0.7");
    AddUnit(utZenthar, "10.0.0.9");
    kova->SetActive(true);
    Answered<TSync_Clocks_Form> form(session.UnitFactory(), session.ComputerFactory());
    ASSERT_EQ(form.lvUnits->topLevelItemCount(), 2);
    QTreeWidgetItem* kovaRow = form.lvUnits->topLevelItem(0);
    QTreeWidgetItem* zentharRow = form.lvUnits->topLevelItem(1);
    // Rows follow the order in which the units were added; the active Kova starts ticked and the
    // Zenthar does not.
    EXPECT_EQ(kovaRow->checkState(0), Qt::Checked);
    EXPECT_EQ(zentharRow->checkState(0), Qt::Unchecked);

    // Ticking the row in code sends the same item change as a click. The form answers with one
    // message and takes the tick back, and that second change must not bring up another message.
    zentharRow->setCheckState(0, Qt::Checked);
    EXPECT_EQ(form.Texts, QStringList({ "This unit does not contain a real time clock." }));
    EXPECT_EQ(zentharRow->checkState(0), Qt::Unchecked);

    form.Texts.clear();
    kovaRow->setCheckState(0, Qt::Unchecked);
    form.btnSetClocksClick();
    EXPECT_EQ(form.Texts, QStringList({ "No units selected for update." }));

    form.Texts.clear();
    kovaRow->setCheckState(0, Qt::Checked);
    // Turns the PC clock off, which opens the date and time boxes for a time chosen by hand.
    form.chkUsePcClock->click();
    EXPECT_TRUE(form.edtDate->isEnabled());
    form.edtDate->setDate(QDate(2030, 1, 1));
    form.edtTime->setTime(QTime(8, 0, 0));
    form.btnSetClocksClick();
    // One confirmation, answered without a queued answer, then the report. Just the Kova is
    // counted, because the Zenthar's tick was refused.
    ASSERT_EQ(form.Texts.size(), 2);
    EXPECT_EQ(form.Texts[0], "Set unit clocks now?");
    EXPECT_TRUE(form.Texts[1].contains("sent to 1 unit(s)"));
    EXPECT_TRUE(form.Texts[1].contains(QString::fromLatin1(kova->ShortDescription())));
    // The unit carries exactly the time typed in, which also shows that the PC clock was not used.
    EXPECT_EQ(kova->KovaTime(), QDateTime(QDate(2030, 1, 1), QTime(8, 0, 0)));
}

TEST_F(SessionWindowTest, SyncClocksStatusPictureStandsAtTheRightEndOfTheStatusCell)
{
    // The status text is compared as a whole: "Connected" has picture 4, but "Connected (reading
    // config)" has none, shown by -1.
    const struct {
        const char* Status;
        int Picture;
    } cases[] = { { "Connected", 4 }, { "No Real Time Clock", 6 }, { "NTP In Use", 9 },
        { "Requires Authentication", 13 }, { "Connected (reading config)", -1 }, { "Connecting...", -1 } };
    for (const auto& c : cases)
        EXPECT_EQ(ClockStatusPictureIndex(c.Status), c.Picture) << c.Status;

    AddUnit(utKova, "10.0.0.5");
    Answered<TSync_Clocks_Form> form(session.UnitFactory(), session.ComputerFactory());
    form.show();
    QTreeWidgetItem* row = form.lvUnits->topLevelItem(0);
    EXPECT_EQ(row->data(1, TSync_Clocks_Form::StatusPictureRole).toInt(), -1);
    // Sets the picture by hand, so the painting is tested without a connected unit.
    row->setData(1, TSync_Clocks_Form::StatusPictureRole, 4);
    // The cell's rectangle is in viewport coordinates, and so is the image grabbed from the
    // viewport on the next line, so the two can be used together.
    const QRect cell = form.lvUnits->visualRect(form.lvUnits->model()->index(0, 1));
    const QImage shot = form.lvUnits->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage picture = ClockStatusPicture(4).convertToFormat(QImage::Format_RGB32);
    // The picture starts 18 pixels left of the cell's right end: in a cell at 100 that is 120 wide
    // it begins at 202, and its pixel (3, 8) lands at 205. Both images are RGB32, so the values
    // compare directly.
    EXPECT_EQ(shot.pixel(cell.left() + cell.width() - 18 + 3, cell.top() + 8), picture.pixel(3, 8));
    // Guards against a match of two blank pixels, which would pass even if nothing had been
    // painted.
    EXPECT_NE(shot.pixel(cell.left() + cell.width() - 18 + 3, cell.top() + 8), qRgb(255, 255, 255));
}

TEST_F(SessionWindowTest, SyncClocksRowOfADeletedUnit)
{
    TAbstractQelUnit* kova = AddUnit(utKova, "10.0.0.5");
    Answered<TSync_Clocks_Form> form(session.UnitFactory(), session.ComputerFactory());
    // The unit goes while the open form still has a row for it. The timer must mark that row, and
    // setting the clocks must report the removal instead of using the deleted unit.
    session.UnitFactory()->DeleteUnit(kova);
    form.tmrUnitStatusTimer();
    EXPECT_EQ(form.lvUnits->topLevelItem(0)->text(1), "Removed");
    form.btnSetClocksClick();
    ASSERT_EQ(form.Texts.size(), 2);
    EXPECT_TRUE(form.Texts[1].contains("the unit was removed"));
}

// Replaces the detection of the unit type with one that fails at once and counts its calls, so no
// test waits on the network.
class TTestNewUnitForm : public Answered<TNew_Unit_Form> {
public:
    using Answered<TNew_Unit_Form>::Answered;
    int Probes = 0;

protected:
    bool DetectUnitType(const QByteArray&, TQelUnitType&) override
    {
        ++Probes;
        return false;
    }
};

TEST_F(SessionWindowTest, NewUnitDialog)
{
    AddUnit(utKova, "127.0.0.1");
    // These static members carry the last entry from one dialog to the next, so the test sets them
    // to get a known start.
    TNew_Unit_Form::LastAddress = "10.1.2.3";
    TNew_Unit_Form::LastAddressRead = true;
    TNew_Unit_Form::LastItem = 0;
    {
        // The block destroys the first dialog before the second one is opened, so the second can
        // learn the address just from the remembered values.
        TTestNewUnitForm form(session.ComputerFactory(), session.UnitFactory());
        EXPECT_EQ(form.IP_Address_EditBox->text(), "10.1.2.");
        EXPECT_TRUE(form.UnitTypeButtons[0]->isChecked());
        form.IP_Address_EditBox->setText("127.0.0.5");
        // Button 0 leaves the type open. The attempt ends in the message below and the dialog
        // stays up.
        form.Add_ButtonClick();
        EXPECT_EQ(form.Texts,
            QStringList({ "The Unit type cannot be automatically detected, please select the type explicitly" }));
        EXPECT_EQ(form.result(), 0);
        form.Texts.clear();
        form.IP_Address_EditBox->setText("127.0.0.1");
        // From here the type is chosen explicitly, so the next refusal can come just from the
        // address already in use.
        form.UnitTypeButtons[1]->setChecked(true);
        form.Add_ButtonClick();
        EXPECT_EQ(form.Texts, QStringList({ "A Unit with IP Address 127.0.0.1 is already added to the Family Tree. "
                                            "You cannot add it again" }));
        form.Texts.clear();
        form.IP_Address_EditBox->setText("127.0.0.5");
        form.Add_ButtonClick();
        EXPECT_TRUE(form.Texts.isEmpty());
        EXPECT_EQ(form.result(), int(QDialog::Accepted));
        EXPECT_EQ(form.ResultModel(), utKova);
        // Covers the whole dialog: even the first attempt, with no type chosen, was refused
        // without a call to DetectUnitType.
        EXPECT_EQ(form.Probes, 0);
    }
    // The next use offers the accepted address's first three fields.
    TTestNewUnitForm again(session.ComputerFactory(), session.UnitFactory());
    EXPECT_EQ(again.IP_Address_EditBox->text(), "127.0.0.");
    // The type chosen last is remembered along with the address.
    EXPECT_TRUE(again.UnitTypeButtons[1]->isChecked());
}

TEST(EmulationCardsDialog, SlotChoicesAndTheAuxRule)
{
    Answered<TfrmKovaEmulationCards> form;
    // The boxes count from 0 and GetSlotCardType from 1, so cbxSlot[6] is slot 7.
    form.cbxSlot[6]->setCurrentIndex(form.cbxSlot[6]->findText("E1 Quad Slave"));
    EXPECT_EQ(form.GetSlotCardType(7), 16);
    EXPECT_EQ(form.GetSlotCardType(1), 0);
    EXPECT_EQ(form.GetSlotCardType(9), 0);
    form.cbxSlot[1]->setCurrentIndex(form.cbxSlot[1]->findText("Aux Data"));
    // A different kind of Aux card in another slot; the rule counts both kinds together, so OK is
    // refused and the dialog stays open.
    form.cbxSlot[4]->setCurrentIndex(form.cbxSlot[4]->findText("Aux Data 5 Chan IP"));
    form.btnOKClick();
    EXPECT_EQ(form.Texts, QStringList({ "An Kova unit can only support one Aux card!" }));
    EXPECT_EQ(form.result(), 0);
    // Entry 0 empties the slot, which leaves one Aux card and lets OK through.
    form.cbxSlot[4]->setCurrentIndex(0);
    form.chkAuthenticationEnabled->setChecked(true);
    form.btnOKClick();
    EXPECT_EQ(form.result(), int(QDialog::Accepted));
    EXPECT_TRUE(form.Cards().Authentication);
    // SlotTypes counts from 0 like the boxes, so index 1 is slot 2, where "Aux Data" was chosen.
    EXPECT_EQ(form.Cards().SlotTypes[1], 11);
    form.btnDefaultallClick();
    EXPECT_EQ(form.GetSlotCardType(7), 0);
    EXPECT_FALSE(form.chkAuthenticationEnabled->isChecked());
}

TEST_F(SessionWindowTest, ScanWizardAddAllStopsAtThePerViewLimit)
{
    for (int i = 0; i < 199; ++i)
        AddUnit(utKova, "10.50." + QByteArray::number(i / 200) + "." + QByteArray::number(i % 200 + 1));
    // A global that has to be set before the units are added, for the form to have something to
    // offer on closing; accepting that offer clears it again.
    UnitPositionLocked = true;
    Answered<TNetwork_Scan_Wizard_Form> form(
        session.ComputerFactory(), session.UnitFactory(), session.BranchFactory(), 0, nullptr);
    // Puts the found units straight into the list without a scan. The list given as parent takes
    // ownership of the items.
    for (const char* address : { "10.60.0.1", "10.60.0.2", "10.60.0.3" })
        new QTreeWidgetItem(form.lvwFoundUnits, { "Kova", address });
    form.Texts.clear();
    // The first address makes 200 units and leaves the list; the second meets the limit and ends
    // the run. One message, not two, shows that the third was not tried, and both remaining rows
    // stay in the list.
    form.bbtAddAllClick();
    EXPECT_EQ(form.Texts, QStringList({ "1 Qel Unit(s) have been added " }));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("A maximum number of units (200), supported by the NMS in a single view"));
    EXPECT_EQ(form.lvwFoundUnits->topLevelItemCount(), 2);
    EXPECT_EQ(session.UnitFactory()->Kova_Unit_Count(), 200);
    // Closing after adding offers to unlock the positions, once.
    form.Texts.clear();
    form.reject();
    ASSERT_EQ(form.Texts.size(), 1);
    EXPECT_TRUE(form.Texts[0].startsWith("Unit positions are currently locked."));
    EXPECT_FALSE(UnitPositionLocked);
}

TEST_F(SessionWindowTest, ScanWizardShowsTheScanModesPictureAndEachFoundModel)
{
    TempProgramFolders folders;
    ResetDataFolderCache();
    // Clears the cached folder path on any way out, a failed ASSERT included. Locals are destroyed
    // in reverse order, so this runs after the form is gone and before the temporary folders are.
    struct TForgetFolder {
        ~TForgetFolder() { ResetDataFolderCache(); }
    } forget;
    Answered<TNetwork_Scan_Wizard_Form> form(
        session.ComputerFactory(), session.UnitFactory(), session.BranchFactory(), 0, nullptr);
    // Without the picture the caption stays as it was.
    form.SetScanMode(0);
    EXPECT_EQ(form.gbxFoundUnits->title(), "Found Units.");
    EXPECT_TRUE(form.imgQelUnits->pixmap().isNull());

    // Draws the pictures that the empty folder lacks. The form looks for its picture when the scan
    // mode is set, so the mode is set once more afterwards.
    ASSERT_TRUE(DrawMissingPictures().Failed.isEmpty());
    form.SetScanMode(0);
    EXPECT_EQ(form.gbxFoundUnits->title(), "Found Kova Units");
    const QImage kova = form.imgQelUnits->pixmap().toImage();
    EXPECT_EQ(kova.size(), QImage(GetGraphicsFolder() + NetworkWizardPicture).size());
    form.SetScanMode(2);
    EXPECT_EQ(form.gbxFoundUnits->title(), "Found Solvanter Units");
    EXPECT_NE(form.imgQelUnits->pixmap().toImage(), kova);
    // Asks whether the panel would show if the form did, because the form itself is not on screen.
    EXPECT_TRUE(form.panNetImage->isVisibleTo(&form));

    // Reports a unit as the scan would, which is enough to get a row with its icon and needs no
    // network.
    form.Scan().Found("10.0.0.3", utCassedo);
    ASSERT_EQ(form.lvwFoundUnits->topLevelItemCount(), 1);
    const QImage icon = form.lvwFoundUnits->topLevelItem(0)->icon(0).pixmap(UnitModelIconSize).toImage();
    // Both images are brought to one format first, since QImage comparison would otherwise depend
    // on how each was made.
    EXPECT_EQ(icon.convertToFormat(QImage::Format_ARGB32),
        UnitModelIcon(utCassedo).convertToFormat(QImage::Format_ARGB32));
}

TEST_F(SessionWindowTest, ScanWizardRefusesABadStartAddress)
{
    Answered<TNetwork_Scan_Wizard_Form> form(
        session.ComputerFactory(), session.UnitFactory(), session.BranchFactory(), 0, nullptr);
    EXPECT_TRUE(form.sbtBeginScan->isEnabled()); // the default base address
    // A well-formed address that is still no valid start for a search: the scan must be refused
    // with a message and the list stay empty.
    form.SetStartAddress("127.0.0.1");
    form.sbtBeginScanClick();
    EXPECT_EQ(form.Texts, QStringList({ "Please enter a valid starting IP address for the search" }));
    EXPECT_EQ(form.lvwFoundUnits->topLevelItemCount(), 0);
}

TEST_F(SessionWindowTest, ActiveConnectionsDropsTheRowOfADeletedUnit)
{
    auto* kova = qobject_cast<TKova*>(AddUnit(utKova, "10.0.0.5"));
    ASSERT_NE(kova, nullptr);
    // Slot 7 gets a card that is present and ready, and its first stream is enabled below. Card
    // status and IP tables take the same slot number, so the two must agree for a connection to be
    // listed.
    TKova_Card_Status& status = kova->Model().CardStatus(7);
    status.Present = 255;
    status.CardType = 9;
    status.Ready = 1;
    TKova_IP_Route& route = kova->Model().IPTables(7).Streams[0];
    route.SetU32(KovaRoute::Enabled, 0xFFFFFFFFu);
    route.SetU32(KovaRoute::Direction, 2);
    TActiveConnections_Form form(session.UnitFactory());
    // The timer's handler is called directly, so the test does not wait for an interval.
    form.tmrUpdateListViewTimer();
    ASSERT_EQ(form.lvActiveConnections->topLevelItemCount(), 1);
    QTreeWidgetItem* row = form.lvActiveConnections->topLevelItem(0);
    EXPECT_EQ(row->text(0), "10.0.0.5");
    EXPECT_EQ(row->text(2), "Kova");
    EXPECT_EQ(row->text(3), "IP");
    // After the unit is deleted the next refresh has to drop its row, as a row kept would still
    // refer to an object that is gone.
    session.UnitFactory()->DeleteUnit(kova);
    form.tmrUpdateListViewTimer();
    EXPECT_EQ(form.lvActiveConnections->topLevelItemCount(), 0);
    // Asking for the unit of a row that no longer exists gives null.
    EXPECT_EQ(form.RowUnit(0), nullptr);
}

} // namespace
