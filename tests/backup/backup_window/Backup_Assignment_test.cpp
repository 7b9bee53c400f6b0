// The group assignment windows: making and deleting groups, moving units
// between "Available Units :" and "Units in Group :", the assignment of one
// unit, and the rack's popup command that opens it and the profile that
// keeps what it chose.
#include "Backup_Window_Test_Support.h"
#include "Unit_Menu_Test_Support.h"
#include "kova_window/backup/AutoBackup_Group_Form.h"
#include "kova_window/backup/Backup_Group_Choice.h"
#include "kova_window/backup/Backup_Windows.h"
#include "kova_window/backup/Unit_Group_Assignment_Form.h"
#include "kova/Kova_Object.h"
#include "kova/Kova_Presets.h"
#include "kova_window/Kova_Preset_Host.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Gives the entries in the order shown, so comparing with a list checks the sorting as well as the
// content.
QStringList Items(const QComboBox* combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items.append(combo->itemText(i));
    return items;
}

QStringList Items(const QListWidget* list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items.append(list->item(i)->text());
    return items;
}

// An input box that answers Name, or cancels when Name is null; it keeps
// what it was asked.
struct TScriptedPrompt {
    // Caption and prompt are kept as one text with a bar between them, so one comparison covers
    // both.
    QString Asked;
    QString Offered;
    QString Name;
    // This flag alone makes the prompt cancel. An empty Name is still an answer, which the row
    // with the empty group name needs.
    bool Cancel = false;
    // The function holds a pointer to this object, so the object must be there whenever a form
    // asks. In return, Name and Cancel may be set after the form got the function; they are read
    // when it is called.
    TTextPrompt Function()
    {
        return [this](const QString& caption, const QString& prompt, QString& text) {
            Asked = caption + "|" + prompt;
            Offered = text;
            // The return comes before text is written, so a cancelled prompt leaves the offered
            // name in place.
            if (Cancel)
                return false;
            text = Name;
            return true;
        };
    }
};

class AssignmentTest : public BackupWindowTest {
protected:
    TScriptedPrompt prompt;
    // A failed ASSERT leaves this helper but not the test that called it. The test is then marked
    // as failed and runs on with fewer groups.
    void Groups(std::initializer_list<std::pair<int, const char*>> entries)
    {
        for (const auto& [number, name] : entries)
            ASSERT_TRUE(groups.AddAutoBackupGroup(number, name));
    }
    // Box and AskText take the place of the real message and input boxes, so a click on a button
    // returns without waiting for a user. The factory is set before the form is shown, and tests
    // that need units in the lists add them before calling this.
    std::unique_ptr<TAutoBackup_Group_Form> Manager()
    {
        auto form = std::make_unique<TAutoBackup_Group_Form>();
        form->SetFactory(&factory);
        form->Box = box.Function();
        form->AskText = prompt.Function();
        form->show();
        return form;
    }
};

TEST_F(AssignmentTest, ANewGroupTakesTheFirstFreeNumberAndTheListIsSortedByItsText)
{
    struct Row {
        const char* Name;
        // The arrays behind these lists live as long as rows because Row is an aggregate. Give it
        // a constructor and they would be gone before the loop reads them.
        std::initializer_list<std::pair<int, const char*>> Existing;
        QString Typed;
        QStringList Combo;
        QString Selected;
    };
    // With 1, 2 and 4 taken the gap at 3 is filled rather than 5 used. Entries are compared as
    // text, so "10 - J" comes before "2 - B", because the character 1 sorts before 2.
    const Row rows[] = {
        { "1, 2 and 4: 3", { { 1, "A" }, { 2, "B" }, { 4, "D" } }, "Third",
            { "1 - A", "2 - B", "3 - Third", "4 - D" }, "3 - Third" },
        { "10 sorts before 2", { { 2, "B" }, { 10, "J" } }, "First", { "1 - First", "10 - J", "2 - B" },
            "1 - First" },
        { "no group yet; an empty name is taken", {}, "", { "1 - " }, "1 - " },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        // All rows work on the same group list, so each has to start from an empty one.
        groups.ClearAutoBackupGroups();
        Groups(row.Existing);
        auto manager = Manager();
        prompt.Name = row.Typed;
        manager->btnAddGroup->click();
        EXPECT_EQ(prompt.Asked, "Creating Autobackup Group...|Please enter the name for the new Autobackup Group : ");
        // The offered name is worked out from the expected selection: "3 - Third" up to its first
        // blank is "3", which makes "Group 3". The number is thus chosen before the name is asked
        // for.
        EXPECT_EQ(prompt.Offered, "Group " + row.Combo.value(row.Combo.indexOf(row.Selected)).section(' ', 0, 0));
        EXPECT_EQ(Items(manager->cbxGroups), row.Combo);
        EXPECT_EQ(manager->cbxGroups->currentText(), row.Selected);
    }
    // The factory's list is sorted the same way (the profile keeps that order).
    EXPECT_EQ(GroupLines(), QStringList { "1=" });
}

TEST_F(AssignmentTest, ACancelledNameMakesNoGroup)
{
    Groups({ { 1, "A" } });
    auto manager = Manager();
    prompt.Cancel = true;
    manager->btnAddGroup->click();
    EXPECT_EQ(GroupLines(), QStringList { "1=A" });
}

TEST_F(AssignmentTest, DeletingAGroupAsksAndUnassignsItsUnits)
{
    Groups({ { 1, "A" }, { 2, "B" }, { 3, "C" } });
    TAbstractQelUnit* inTwo = AddUnit("10.0.0.2", "M2", 2);
    TAbstractQelUnit* inThree = AddUnit("10.0.0.3", "M3", 3);
    auto manager = Manager();

    // No: nothing changes.
    manager->cbxGroups->setCurrentIndex(2);
    // One answer is scripted, and the first click uses it up. The later deletions in this test go
    // ahead without an answer of their own.
    box.Answers = { QMessageBox::No };
    manager->btnDeleteGroup->click();
    ASSERT_EQ(box.Texts().size(), 1);
    EXPECT_EQ(box.Texts()[0],
        "Do you want to delete the Autobackup Group\r\n3 - C?\r\n(All units assigned to it will become unassigned)");
    EXPECT_EQ(inThree->AutoBackupGroup(), 3);

    // The last entry deleted: the new last is selected and the lists follow.
    manager->btnDeleteGroup->click();
    // The unit itself is kept and goes back to -1, so it turns up among the available ones. Index
    // 2 no longer exists after the deletion, and the selection moves to index 1.
    EXPECT_EQ(inThree->AutoBackupGroup(), -1);
    EXPECT_EQ(Items(manager->cbxGroups), (QStringList { "1 - A", "2 - B" }));
    EXPECT_EQ(manager->cbxGroups->currentText(), "2 - B");
    EXPECT_EQ(Items(manager->lstUnitsInGroup), QStringList { "10.0.0.2" });
    EXPECT_EQ(Items(manager->lstAvailablUnits), QStringList { "10.0.0.3" });

    // A middle entry: the one now at its place.
    manager->cbxGroups->setCurrentIndex(0);
    // "1 - A" goes and "2 - B" moves up to index 0, where the selection stays. The next click
    // removes that last group too, which must empty the list of members and free its unit.
    manager->btnDeleteGroup->click();
    EXPECT_EQ(manager->cbxGroups->currentText(), "2 - B");
    manager->btnDeleteGroup->click();
    EXPECT_EQ(manager->cbxGroups->count(), 0);
    EXPECT_EQ(inTwo->AutoBackupGroup(), -1);
    EXPECT_TRUE(Items(manager->lstUnitsInGroup).isEmpty());
    EXPECT_EQ(Items(manager->lstAvailablUnits), (QStringList { "10.0.0.2", "10.0.0.3" }));
    EXPECT_TRUE(GroupLines().isEmpty());
}

TEST_F(AssignmentTest, UnitsMoveBetweenTheListsByAddress)
{
    Groups({ { 1, "A" }, { 2, "B" } });
    TAbstractQelUnit* free1 = AddUnit("10.0.0.11", "M11");
    TAbstractQelUnit* free2 = AddUnit("10.0.0.12", "M12");
    TAbstractQelUnit* inOne = AddUnit("10.0.0.13", "M13", 1);
    AddUnit("10.0.0.14", "M14", 2);
    AddUnit("10.0.0.15", "Z15", -1, utZenthar); // cannot join a group
    auto manager = Manager();
    EXPECT_EQ(manager->cbxGroups->currentText(), "1 - A");
    // The unit of group 2 is missing from both lists: it is not free, and it is not in the group
    // shown. The utZenthar unit has no group but is not offered either.
    EXPECT_EQ(Items(manager->lstAvailablUnits), (QStringList { "10.0.0.11", "10.0.0.12" }));
    EXPECT_EQ(Items(manager->lstUnitsInGroup), QStringList { "10.0.0.13" });

    manager->lstAvailablUnits->item(1)->setSelected(true);
    manager->btnAdd->click();
    EXPECT_EQ(free2->AutoBackupGroup(), 1);
    EXPECT_EQ(free1->AutoBackupGroup(), -1);
    EXPECT_EQ(Items(manager->lstUnitsInGroup), (QStringList { "10.0.0.12", "10.0.0.13" }));

    // This empties the group shown, which is 1. The member of group 2 stays where it is, as the
    // list after the change of group proves.
    manager->btnRemoveAll->click();
    EXPECT_EQ(free2->AutoBackupGroup(), -1);
    EXPECT_EQ(inOne->AutoBackupGroup(), -1);
    EXPECT_EQ(Items(manager->lstAvailablUnits), (QStringList { "10.0.0.11", "10.0.0.12", "10.0.0.13" }));

    // Another group chosen: its units; ">>" takes every available unit.
    manager->cbxGroups->setCurrentIndex(1);
    // setCurrentIndex does not send activated, which Qt keeps for a choice made by the user. The
    // test sends it by hand so that the form fills its lists for the new group.
    emit manager->cbxGroups->activated(1);
    EXPECT_EQ(Items(manager->lstUnitsInGroup), QStringList { "10.0.0.14" });
    manager->btnAddAll->click();
    EXPECT_TRUE(Items(manager->lstAvailablUnits).isEmpty());
    EXPECT_EQ(free1->AutoBackupGroup(), 2);
    EXPECT_EQ(inOne->AutoBackupGroup(), 2);
}

TEST_F(AssignmentTest, WithoutAGroupOnlyTheWayOutWorksAndAGoneUnitStaysListed)
{
    TAbstractQelUnit* free1 = AddUnit("10.0.0.21", "M21");
    Groups({ { 1, "A" } });
    TAbstractQelUnit* member = AddUnit("10.0.0.22", "M22", 1);
    TAbstractQelUnit* gone = AddUnit("10.0.0.23", "M23", 1);
    auto manager = Manager();
    // Index -1 means that no group is chosen, so ">>" has no target and must leave the free unit
    // alone. Taking units out needs no chosen group and works below.
    manager->cbxGroups->setCurrentIndex(-1);
    manager->btnAddAll->click();
    EXPECT_EQ(free1->AutoBackupGroup(), -1);
    EXPECT_EQ(Items(manager->lstAvailablUnits), QStringList { "10.0.0.21" });

    factory.DeleteUnit(gone);
    manager->btnRemoveAll->click();
    EXPECT_EQ(member->AutoBackupGroup(), -1);
    EXPECT_EQ(Items(manager->lstUnitsInGroup), QStringList { "10.0.0.23" });
    EXPECT_EQ(Items(manager->lstAvailablUnits), (QStringList { "10.0.0.21", "10.0.0.22" }));
}

TEST_F(AssignmentTest, TheAssignmentWindowNeedsAGroupBeforeOK)
{
    Groups({ { 1, "A" }, { 5, "E" } });
    TUnit_Group_Assignment_Form form(&factory, "10.0.0.1 (M1)");
    form.Box = box.Function();
    EXPECT_EQ(form.windowTitle(), "Assign Unit To Auto-backup Group");
    EXPECT_EQ(form.lblUnit->text(), "10.0.0.1 (M1)");
    form.SelectGroup(5);
    EXPECT_EQ(form.GetSelectedGroupNum(), 5);
    form.cmbGroups->setCurrentIndex(-1);
    form.btnOK->click();
    EXPECT_EQ(box.Texts(), QStringList { "Please select an auto-backup group to assign this unit to" });
    // Rejected is also the result a dialog starts with, so this shows that OK did not accept, not
    // that the window closed.
    EXPECT_EQ(form.result(), QDialog::Rejected);

    // "New Group..." selects the group it made.
    TScriptedPrompt named;
    named.Name = "Second";
    form.AskText = named.Function();
    form.btnAddGroup->click();
    // Groups 1 and 5 exist, so the first free number is 2.
    EXPECT_EQ(form.GetSelectedGroupNum(), 2);
    EXPECT_EQ(form.cmbGroups->currentText(), "2 - Second");
}

TEST(BackupGroupChoice, TheNumberIsTheTextUpToTheFirstDash)
{
    struct Row {
        const char* Text;
        int Number;
    };
    // Cutting at the first dash keeps a name with dashes from disturbing the number: "3 - Studio -
    // A" gives 3. Without a dash the whole text counts, so "7" gives 7, and text that is no number
    // gives -1.
    const Row rows[] = { { "3 - Studio - A", 3 }, { "12 - ", 12 }, { "", -1 }, { "x - Name", -1 }, { "7", 7 } };
    for (const Row& row : rows)
        EXPECT_EQ(TBackup_Group_Choice::NumberOfEntry(QString::fromLatin1(row.Text)), row.Number) << row.Text;
}

// ---- The rack's popup command ---------------------------------------------------------------

TEST_F(AssignmentTest, ThePopupCommandOpensTheWindowAndTheProfileKeepsTheGroup)
{
    session->LoadProfile();
    Groups({ { 1, "A" }, { 4, "Studio" } });
    auto* rack = static_cast<TKova*>(AddUnit("10.0.0.31", "M31", 1));
    // These two calls connect the rack's menu commands to real windows. The connection is not part
    // of the test object, so the end of the test has to undo it.
    InstallKovaPresetUi();
    RegisterBackupWindows();
    ScriptedHost menu;

    QString caption;
    QString unitText;
    // -2 is neither a group number nor the -1 for no group, so a handler that did not run cannot
    // look like a result.
    int selectedFirst = -2;
    // The handler is set up before the command runs, because the command does not return until the
    // window is closed. It must therefore end with a click that closes the form. Capturing locals
    // by reference is fine, as they outlive the call.
    WhenShown<TUnit_Group_Assignment_Form>([&](TUnit_Group_Assignment_Form& form) {
        caption = form.windowTitle();
        unitText = form.lblUnit->text();
        selectedFirst = form.GetSelectedGroupNum();
        form.SelectGroup(4);
        form.btnOK->click();
    });
    rack->RunModelMenuItem("Add Unit To Auto-backup Group...", menu);
    EXPECT_EQ(caption, "Assign Unit To Auto-backup Group");
    EXPECT_EQ(unitText, "10.0.0.31 (M31)");
    EXPECT_EQ(selectedFirst, 1);
    EXPECT_EQ(rack->AutoBackupGroup(), 4);

    // Cancel keeps the group.
    WhenShown<TUnit_Group_Assignment_Form>([](TUnit_Group_Assignment_Form& form) {
        form.SelectGroup(1);
        form.btnCancel->click();
    });
    rack->RunModelMenuItem("Add Unit To Auto-backup Group...", menu);
    EXPECT_EQ(rack->AutoBackupGroup(), 4);

    // The manager opens from the same menu, modally, on the rack's factory.
    EXPECT_TRUE(rack->ModelMenuItemEnabled("Manage Auto-Backup Groups..."));
    TUnit_Factory* given = nullptr;
    QStringList inGroup;
    WhenShown<TAutoBackup_Group_Form>([&](TAutoBackup_Group_Form& form) {
        given = form.Factory();
        // The entries are "1 - A" and "4 - Studio", so index 1 is the group the rack was moved to
        // above.
        form.cbxGroups->setCurrentIndex(1);
        emit form.cbxGroups->activated(1);
        inGroup = Items(form.lstUnitsInGroup);
        form.btnClose->click();
    });
    rack->RunModelMenuItem("Manage Auto-Backup Groups...", menu);
    EXPECT_EQ(given, &factory);
    EXPECT_EQ(inGroup, QStringList { "10.0.0.31" });

    session->SaveProfile(0, 0, 1280, 900);
    QFile profile(folders.DataFolder() + "config.xml");
    ASSERT_TRUE(profile.open(QIODevice::ReadOnly));
    const QByteArray text = profile.readAll();
    // The rack began in group 1, so the 4 in the file can come only from the choice made in the
    // window.
    EXPECT_TRUE(text.contains("<AutoBackupGroup>4</AutoBackupGroup>")) << text.constData();
    EXPECT_TRUE(text.contains("<GroupName>Studio</GroupName>"));

    // Taking the rack out of its group is a plain Yes/No question, without
    // an icon.
    for (const QMessageBox::StandardButton answer : { QMessageBox::No, QMessageBox::Yes }) {
        // The icon starts as one the box must not have, so the check for NoIcon fails if the
        // handler did not run. No is asked before Yes because the rack has to be in group 4 still
        // for the second round.
        QMessageBox::Icon icon = QMessageBox::Warning;
        QString question;
        QMessageBox::StandardButtons buttons;
        WhenShown<QMessageBox>([&](QMessageBox& shown) {
            icon = shown.icon();
            question = shown.text();
            buttons = shown.standardButtons();
            shown.button(answer)->click();
        });
        rack->RunModelMenuItem("Remove Unit From Auto-backup Group", menu);
        EXPECT_EQ(icon, QMessageBox::NoIcon);
        EXPECT_EQ(question, "Remove Unit From Auto-backup Group?");
        EXPECT_EQ(buttons, QMessageBox::Yes | QMessageBox::No);
        EXPECT_EQ(rack->AutoBackupGroup(), answer == QMessageBox::Yes ? -1 : 4);
    }
    UnregisterBackupWindows();
    EXPECT_FALSE(rack->ModelMenuItemEnabled("Manage Auto-Backup Groups..."));
    // The host maker is cleared as well, so that it does not outlast this test.
    KovaPresetUi().MakeHost = nullptr;
}

} // namespace
