// The group, rule and criterion editors and the unit picker: what each
// writes into the backup model, when, and what Cancel leaves.
#include "Backup_Window_Test_Support.h"
#include "kova_window/backup/Backup_Group_Options_Form.h"
#include "kova_window/backup/Backup_Rule_Form.h"
#include "kova_window/backup/Backup_Rule_Options_Form.h"
#include "kova_window/backup/Unit_Selection_Form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// A row that does not exist gives an empty list, so a comparison fails instead of crashing.
// Indexing into the result has no such protection, so check the row count first.
QStringList Row(const QTreeWidget* list, int row)
{
    QStringList texts;
    const QTreeWidgetItem* item = list->topLevelItem(row);
    for (int c = 0; item && c < list->columnCount(); ++c)
        texts.append(item->text(c));
    return texts;
}

// The old selection is cleared first, so one row at most is selected afterwards. -1 selects
// nothing; any other row has to exist.
void Select(QTreeWidget* list, int row)
{
    list->clearSelection();
    if (row >= 0)
        list->topLevelItem(row)->setSelected(true);
}

QList<qint32> RuleIDs(const TBackupGroup& group)
{
    QList<qint32> ids;
    for (const TBackupGroupRuleItem& rule : group.Rules)
        ids.append(rule.RuleID);
    return ids;
}

class DialogTest : public BackupWindowTest {
protected:
    // Group 1 "A" with parameters and rules of the given IDs.
    TBackupGroup& GroupWithRules(std::initializer_list<qint32> ids)
    {
        // The group must have its name entry before parameters are set for its number. The test
        // does not delete the object after handing it over. Tests read back through the returned
        // reference what the dialogs wrote, so it has to be the very object the group list holds.
        groups.AddAutoBackupGroup(1, "A");
        auto* group = new TBackupGroup;
        group->GroupNumber = 1;
        for (qint32 id : ids) {
            TBackupGroupRuleItem& rule = group->AddRule();
            // The IDs are set directly rather than through NextRuleID, so a test can start with
            // gaps such as 1, 2, 5.
            rule.RuleID = id;
            rule.Description = "Rule " + QByteArray::number(id);
            rule.Preset = 3;
        }
        groups.SetAutoBackupGroupObject(1, group);
        return *group;
    }
    // With edit true the form works on the parameters of the given group. With false and -1 it
    // prepares new ones, and the group is chosen in the form.
    std::unique_ptr<TBackup_Group_Options_Form> Options(bool edit, int number)
    {
        auto form = std::make_unique<TBackup_Group_Options_Form>(edit, number, &factory);
        form->Box = box.Function();
        return form;
    }
};

TEST_F(DialogTest, ANewRuleContinuesAfterTheLargestIDAndCancelRemovesIt)
{
    TBackupGroup& group = GroupWithRules({ 1, 2, 5 });
    auto form = Options(true, 1);
    EXPECT_FALSE(form->cmbBackupGroups->isEnabled());
    EXPECT_EQ(form->cmbBackupGroups->currentText(), "A");
    ASSERT_EQ(form->lvRules->topLevelItemCount(), 3);
    EXPECT_EQ(Row(form->lvRules, 0), (QStringList { "1", "Rule 1", "Apply preset 3 to all units in the backup group" }));

    qint32 editedID = 0;
    WhenShown<TBackup_Rule_Form>([&](TBackup_Rule_Form& rule) {
        // Reading the last rule while the editor is open shows that the new rule is in the group
        // before OK is pressed. Cancel therefore has to take it out again.
        editedID = group.Rules.last().RuleID;
        rule.edtRuleDescription->setText("Added");
        rule.btnCancel->click();
    });
    form->btnAdd->click();
    // The new ID is the largest one plus one, 5 + 1 = 6, and not the number of rules plus one,
    // which would be 4.
    EXPECT_EQ(editedID, 6);
    EXPECT_EQ(RuleIDs(group), (QList<qint32> { 1, 2, 5 }));

    WhenShown<TBackup_Rule_Form>([](TBackup_Rule_Form& rule) {
        rule.edtRuleDescription->setText("Added");
        rule.btnOK->click();
    });
    // The cancelled rule has left no trace, so 6 is given out a second time.
    form->btnAdd->click();
    EXPECT_EQ(RuleIDs(group), (QList<qint32> { 1, 2, 5, 6 }));
    ASSERT_EQ(form->lvRules->topLevelItemCount(), 4);
    EXPECT_EQ(Row(form->lvRules, 3)[1], "Added");

    // A deleted rule's ID is not used again while a larger one is there.
    Select(form->lvRules, 1);
    // Row 1 holds rule 2. With 1, 5 and 6 left, the next rule becomes 7 and the gap at 2 stays
    // open, so a rule that still names 2 does not suddenly mean another one.
    form->btnDelete->click();
    EXPECT_EQ(box.Texts(), QStringList { "Delete selected rule?" });
    EXPECT_EQ(RuleIDs(group), (QList<qint32> { 1, 5, 6 }));
    WhenShown<TBackup_Rule_Form>([](TBackup_Rule_Form& rule) { rule.btnOK->click(); });
    form->btnAdd->click();
    EXPECT_EQ(RuleIDs(group), (QList<qint32> { 1, 5, 6, 7 }));
}

TEST_F(DialogTest, CancellingTheRuleEditorKeepsTheEditsOfAnExistingRule)
{
    TBackupGroup& group = GroupWithRules({ 1 });
    auto form = Options(true, 1);
    Select(form->lvRules, 0);
    WhenShown<TBackup_Rule_Form>([](TBackup_Rule_Form& rule) {
        // The editor writes into the rule as its fields change, so Cancel has nothing to hold
        // back. It differs from the case of a new rule, where Cancel removes the whole rule.
        rule.edtRuleDescription->setText("Renamed");
        rule.edtRulePriority->setValue(7);
        rule.btnCancel->click();
    });
    form->btnEdit->click();
    EXPECT_EQ(group.Rules[0].Description, "Renamed");
    EXPECT_EQ(group.Rules[0].Priority, 7);

    // The spin edits write at once; nothing selected: the edit is refused.
    form->MCU_Backup_Time_SpinEdit->setValue(40);
    form->sedAutoRecoveryTime->setValue(300);
    EXPECT_EQ(group.BackupFailTime, 40);
    EXPECT_EQ(group.AutoRecoveryTime, 300);
    Select(form->lvRules, -1);
    form->btnEdit->click();
    EXPECT_EQ(box.Texts(), QStringList { "Please select a rule to edit" });
}

TEST_F(DialogTest, AddingParametersAttachesTheGroupOnlyOnOK)
{
    groups.AddAutoBackupGroup(1, "Has");
    // Group 1 gets parameters while 2 and 3 stay mere names, which is why just those two are
    // offered below.
    groups.SetAutoBackupGroupObject(1, new TBackupGroup);
    groups.AddAutoBackupGroup(2, "Plain");
    groups.AddAutoBackupGroup(3, "Other");
    {
        auto form = Options(false, -1);
        EXPECT_EQ(form->cmbBackupGroups->count(), 2); // the groups without parameters
        EXPECT_EQ(form->cmbBackupGroups->itemText(0), "Plain");
        // OK without a chosen group is refused, and the form stays usable: the same one is filled
        // in and cancelled next.
        form->btnOK->click();
        EXPECT_EQ(box.Texts(), QStringList { "Please select a backup group to configure" });
        form->MCU_Backup_Time_SpinEdit->setValue(9);
        // Index 1 is "Other", group 3. After Cancel that group must still be without parameters,
        // although a value was set and the group chosen.
        form->cmbBackupGroups->setCurrentIndex(1);
        form->btnCancel->click();
    }
    EXPECT_EQ(groups.GetAutoBackupGroup(3), nullptr);

    // One unit is in the group to be chosen and one is in no group, so the list offered later
    // shows whether the editor goes by the chosen group.
    AddUnit("10.0.0.2", "M2", 2);
    AddUnit("10.0.0.9", "M9");
    auto form = Options(false, -1);
    form->cmbBackupGroups->setCurrentIndex(0);
    // The signal has to be sent by hand, as setCurrentIndex alone does not send activated.
    emit form->cmbBackupGroups->activated(0);
    form->MCU_Backup_Time_SpinEdit->setValue(9);
    // The rule editor of a group being added offers the chosen group's units.
    QStringList offered;
    WhenShown<TBackup_Rule_Form>([&](TBackup_Rule_Form& rule) {
        for (int i = 0; i < rule.cmbSelectedUnit->count(); ++i)
            offered.append(rule.cmbSelectedUnit->itemText(i));
        rule.btnOK->click();
    });
    form->btnAdd->click();
    EXPECT_EQ(offered, QStringList { "M2 (10.0.0.2) - 10.0.0.2 CODEC" });
    form->btnOK->click();
    // The lookup goes through the group list and not through the form, so it proves that OK
    // attached the object with its spin value and its rule. The rule is the first of its group and
    // gets ID 1.
    const TBackupGroup* attached = groups.GetAutoBackupGroup(2);
    ASSERT_NE(attached, nullptr);
    EXPECT_EQ(attached->BackupFailTime, 9);
    EXPECT_EQ(RuleIDs(*attached), QList<qint32> { 1 });
}

TEST_F(DialogTest, TheRuleEditorShowsAndWritesTheRule)
{
    TBackupGroup& group = GroupWithRules({ 1, 2 });
    AddUnit("10.0.0.2", "M2", 1);
    AddUnit("10.0.0.3", "M3", 1);
    AddUnit("10.0.0.4", "M4", 2);
    // The form gets this reference and writes straight into the group's rule, so the checks below
    // read the variable without pressing OK. No rule is added while it is in use.
    TBackupGroupRuleItem& rule = group.Rules[1];
    rule.ExtensionOfRule = 9; // no such rule
    rule.ExcludedRuleUnits = { "GONE1" };
    rule.ExcludedActionUnits = { "M3" };
    rule.Action = atApplyToSelected;
    rule.SelectedUnit = "M2";
    TBackup_Rule_Form form(&factory, rule, group);
    form.Box = box.Function();

    EXPECT_EQ(form.cmbRuleExtension->currentText(), "-None-");
    EXPECT_EQ(form.cmbRuleExtension->count(), 2); // "-None-" and rule 1
    EXPECT_EQ(form.cmbSelectedUnit->currentText(), "M2 (10.0.0.2) - 10.0.0.2 CODEC");
    // GONE1 belongs to no unit, so its row keeps the serial number with the other columns empty.
    // The entry stays visible and can still be deleted.
    EXPECT_EQ(Row(form.lvRuleExclusion, 0), (QStringList { "GONE1", "", "" }));
    EXPECT_EQ(Row(form.lvActionExclusion, 0), (QStringList { "M3", "10.0.0.3 CODEC", "10.0.0.3" }));
    // The form is not shown in this test, so isVisible would be false for both panels. isHidden
    // tells whether a panel was hidden on purpose.
    EXPECT_TRUE(form.pnlGroupOfUnits->isHidden());
    EXPECT_FALSE(form.pnlSelectedUnit->isHidden());

    // A rule without criteria says that it never fails.
    EXPECT_FALSE(form.lblNoCriteria->isHidden());
    EXPECT_EQ(form.lblNoCriteria->text(), TBackup_Rule_Form::NoCriteriaText);

    form.cmbAction->setCurrentIndex(0);
    // Choices in the combo boxes reach the rule through activated, so each index change here is
    // followed by the signal.
    emit form.cmbAction->activated(0);
    EXPECT_EQ(rule.Action, atApplyToGroup);
    EXPECT_FALSE(form.pnlGroupOfUnits->isHidden());
    EXPECT_TRUE(form.pnlSelectedUnit->isHidden());
    form.cmbRuleExtension->setCurrentIndex(1);
    emit form.cmbRuleExtension->activated(1);
    EXPECT_EQ(rule.ExtensionOfRule, 1);
    form.cmbRuleAppliedTo->setCurrentIndex(1);
    emit form.cmbRuleAppliedTo->activated(1);
    EXPECT_EQ(rule.TriggerType, ttSingleUnit);
    // Unlike the combo boxes, the spin box and the check box need no signal sent by hand: setValue
    // and setChecked send their own when the value changes.
    form.sedMCUBackupPrimaryPreset->setValue(12);
    form.chkAllowAutoRecovery->setChecked(true);
    EXPECT_EQ(rule.Preset, 12);
    EXPECT_TRUE(rule.AllowAutoRecovery);

    // A criterion added, then cancelled: gone again.
    WhenShown<TBackup_Rule_Options_Form>([](TBackup_Rule_Options_Form& criterion) { criterion.btnCancel->click(); });
    form.btnAddCriterion->click();
    EXPECT_TRUE(rule.Criteria.isEmpty());
    WhenShown<TBackup_Rule_Options_Form>([](TBackup_Rule_Options_Form& criterion) {
        // Slots are listed from 1, so index 3 is slot 4. Items 0 and 10 are the first and the last
        // of the eleven codec items, and index 1 of the inversion box gives the "Off" after each
        // alarm in the row below.
        criterion.cmbSlot->setCurrentIndex(3);
        criterion.lbAlarms->item(0)->setCheckState(Qt::Checked);
        criterion.lbAlarms->item(10)->setCheckState(Qt::Checked);
        criterion.cmbRuleInverted->setCurrentIndex(1);
        criterion.btnOK->click();
    });
    form.btnAddCriterion->click();
    ASSERT_EQ(rule.Criteria.size(), 1);
    EXPECT_EQ(Row(form.lvRules, 0),
        (QStringList { "4", "Simplex Codec", "Audio Alarm Channel A Off, Card Failure Off" }));
    EXPECT_TRUE(form.lblNoCriteria->isHidden());

    // Exclusions: the picker offers the group's units not listed yet.
    QStringList offered;
    WhenShown<TUnit_Selection_Form>([&](TUnit_Selection_Form& picker) {
        for (int i = 0; i < picker.lvUnits->topLevelItemCount(); ++i)
            offered.append(picker.lvUnits->topLevelItem(i)->text(0));
        Select(picker.lvUnits, 0);
        picker.btnOK->click();
    });
    // The argument picks the list: true is for units left out of the action, false for units left
    // out of the rule. M2 and M3 are in the group and M3 is listed already, so M2 alone is
    // offered.
    form.AddExclusion(true);
    EXPECT_EQ(offered, QStringList { "M2" });
    EXPECT_EQ(rule.ExcludedActionUnits, (QList<QByteArray> { "M3", "M2" }));
    // Row 0 is M3, the older entry. Deleting it leaves M2, which shows that the selected row is
    // removed and not the last one.
    Select(form.lvActionExclusion, 0);
    form.DeleteExclusion(true);
    EXPECT_EQ(rule.ExcludedActionUnits, QList<QByteArray> { "M2" });
    Select(form.lvRuleExclusion, -1);
    form.DeleteExclusion(false);
    EXPECT_EQ(box.Texts().last(), "Please select a unit to delete");

    // Criteria: Delete asks; without a selection it says so.
    Select(form.lvRules, -1);
    form.btnDeleteCriterion->click();
    EXPECT_EQ(box.Texts().last(), "Please select a rule to delete");
    Select(form.lvRules, 0);
    // The scripted No serves the first click only. The second click deletes the criterion, and the
    // note about missing criteria has to come back.
    box.Answers = { QMessageBox::No };
    form.btnDeleteCriterion->click();
    EXPECT_EQ(rule.Criteria.size(), 1);
    form.btnDeleteCriterion->click();
    EXPECT_TRUE(rule.Criteria.isEmpty());
    EXPECT_FALSE(form.lblNoCriteria->isHidden());
}

TEST_F(DialogTest, TheCriterionEditorStoresOnlyTheItemsOfTheTypeShown)
{
    TBackupGroup& group = GroupWithRules({ 1 });
    TBackupRuleCriteriaItem criterion;
    criterion.Slot = 8;
    criterion.CardType = ctDuplexCodec;
    criterion.Alarms = { TBackupRuleAlarmItem(atCodecLodiB), TBackupRuleAlarmItem(atCodecAudioC) };
    TBackup_Rule_Options_Form form(&factory, criterion, group.Rules[0], group);
    EXPECT_EQ(form.cmbSlot->currentText(), "8");
    EXPECT_EQ(form.cmbCardType->currentText(), "Duplex Codec");
    ASSERT_EQ(form.lbAlarms->count(), 11);
    EXPECT_EQ(form.lbAlarms->item(8)->text(), "Loss of Digital Input");
    EXPECT_EQ(form.lbAlarms->item(9)->text(), "Loss of Reference Input");
    // Item 9 stands for atCodecLodiB, though a duplex card names it differently from a simplex
    // one. Item 2 is atCodecAudioC, the other alarm given.
    EXPECT_EQ(form.lbAlarms->item(9)->checkState(), Qt::Checked);
    EXPECT_EQ(form.lbAlarms->item(2)->checkState(), Qt::Checked);
    EXPECT_EQ(form.lbAlarms->item(0)->checkState(), Qt::Unchecked);

    // Another card type: its items, none checked.
    form.cmbCardType->setCurrentIndex(2);
    emit form.cmbCardType->activated(2);
    ASSERT_EQ(form.lbAlarms->count(), 9);
    for (int i = 0; i < form.lbAlarms->count(); ++i)
        EXPECT_EQ(form.lbAlarms->item(i)->checkState(), Qt::Unchecked) << i;
    EXPECT_EQ(form.lbAlarms->item(5)->text(), "LOS Line 2");
    // Item 5 is checked before item 0, but the stored list follows the order of the items:
    // atE1T1RAI1, then atE1T1LOS2. The two codec alarms from before the change of type must not be
    // stored with them.
    form.lbAlarms->item(5)->setCheckState(Qt::Checked);
    form.lbAlarms->item(0)->setCheckState(Qt::Checked);
    form.btnOK->click();
    EXPECT_EQ(criterion.CardType, ctE1T1);
    EXPECT_EQ(criterion.Slot, 8);
    EXPECT_FALSE(criterion.Inverted);
    EXPECT_EQ(criterion.Alarms,
        (TBackupRuleAlarmCollection { TBackupRuleAlarmItem(atE1T1RAI1), TBackupRuleAlarmItem(atE1T1LOS2) }));

    // Cancel changes nothing.
    TBackup_Rule_Options_Form again(&factory, criterion, group.Rules[0], group);
    // This editor works on its own fields until OK, unlike the rule editor. Slot and alarm are
    // changed here, and the criterion still has slot 8 and both alarms after Cancel.
    again.cmbSlot->setCurrentIndex(0);
    again.lbAlarms->item(0)->setCheckState(Qt::Unchecked);
    again.btnCancel->click();
    EXPECT_EQ(criterion.Slot, 8);
    EXPECT_EQ(criterion.Alarms.size(), 2);
}

TEST_F(DialogTest, TheCheckListsFollowTheCardTypes)
{
    // The position matters as well as the text, because alarms are ticked by row: the tests above
    // use items 0 and 10 of this list and items 0 and 5 of the E1/T1 one.
    const QStringList simplex = TBackup_Rule_Options_Form::AlarmItemTexts(ctSimplexCodec);
    EXPECT_EQ(simplex,
        (QStringList { "Audio Alarm Channel A", "Audio Alarm Channel B", "Audio Alarm Channel C",
            "Audio Alarm Channel D", "Autosync Alarm Channel A", "Autosync Alarm Channel B",
            "Autosync Alarm Channel C", "Autosync Alarm Channel D", "Loss of Digital Input 1",
            "Loss of Digital Input 2", "Card Failure" }));
    EXPECT_EQ(TBackup_Rule_Options_Form::AlarmItemTexts(ctE1T1),
        (QStringList { "RAI Line 1", "LOS Line 1", "LOF Line 1", "AIS Line 1", "RAI Line 2", "LOS Line 2",
            "LOF Line 2", "AIS Line 2", "Card Failure" }));
}

TEST_F(DialogTest, ThePickerNeedsARowAndNamesUnitsWithoutSerial)
{
    // The empty serial number is what brings up "(Not Available)" in the first column; name and
    // address are still shown, so the unit can be told apart.
    TAbstractQelUnit* plain = AddUnit("10.0.0.5", "");
    TAbstractQelUnit* named = AddUnit("10.0.0.6", "M6");
    TUnit_Selection_Form picker({ plain, named });
    picker.Box = box.Function();
    EXPECT_EQ(picker.windowTitle(), "Select Unit");
    EXPECT_EQ(Row(picker.lvUnits, 0), (QStringList { "(Not Available)", "10.0.0.5 CODEC", "10.0.0.5" }));
    picker.btnOK->click();
    EXPECT_EQ(box.Texts(), QStringList { "Please select a unit" });
    // -1 means that nothing was chosen, and a refused OK must leave it so. After a choice it is
    // the position in the list given to the constructor, here 1 for the unit M6.
    EXPECT_EQ(picker.SelectedIndex, -1);
    Select(picker.lvUnits, 1);
    picker.btnOK->click();
    EXPECT_EQ(picker.SelectedIndex, 1);
}

} // namespace
