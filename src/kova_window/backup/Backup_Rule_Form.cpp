/*
 * Edits one rule of a backup group on three tabs: when it triggers, what it then does, and whether
 * it may recover by itself. The constructor builds the pages, connects the widgets, fills the
 * combos that depend on the group and then calls ShowRule, which selects entries in those combos.
 * Widget handlers write straight into m_rule, and m_showing silences those that would also fire
 * while ShowRule loads values. The criterion and exclusion commands change the lists of the rule
 * and call ShowRule again to redraw, so the rule is the only state and the widgets merely mirror
 * it.
 */
#include "kova_window/backup/Backup_Rule_Form.h"
#include "ui/widgets/Page_Control.h"

#include "kova_window/backup/Backup_Rule_Options_Form.h"
#include "kova_window/backup/Backup_Window_Support.h"
#include "kova_window/backup/Unit_Selection_Form.h"
#include "base/Unit_Factory.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace BackupWindows;

// Shown in red below the criteria list for as long as the rule's Criteria are empty.
const char* const TBackup_Rule_Form::NoCriteriaText
    = "This rule has no alarm criteria: it never fails until criteria are added.";

namespace {

QString UnitEntryText(const TAbstractQelUnit& unit)
{
    // This text is for reading only. The combo entry carries the serial number as its item data,
    // and that is what the rule stores.
    return Latin1(unit.SerialNumber() + " (" + unit.IPAddress() + ") - " + unit.ShortDescription());
}

// The serial number has to stay the first column, because DeleteExclusion reads it from there to
// find the entry to remove.
const QStringList ExclusionColumns { QStringLiteral("Serial No"), QStringLiteral("Description"),
    QStringLiteral("IP Address") };

} // namespace

// The order matters: the pages create the widgets that the connections use, and the combos must be
// filled before ShowRule can select in them.
TBackup_Rule_Form::TBackup_Rule_Form(TUnit_Factory* factory, TBackupGroupRuleItem& rule, TBackupGroup& group,
    QWidget* parent)
    : TOperator_Dialog(parent), m_factory(factory), m_rule(rule), m_group(group)
{
    setObjectName(QStringLiteral("Backup_Rule_Form"));
    setWindowTitle(QStringLiteral("Backup Rule"));
    auto* layout = new QVBoxLayout(this);
    auto* description = new QGroupBox(QStringLiteral("Rule Description"), this);
    auto* descriptionLayout = new QHBoxLayout(description);
    edtRuleDescription = new QLineEdit(description);
    edtRuleDescription->setObjectName(QStringLiteral("edtRuleDescription"));
    descriptionLayout->addWidget(edtRuleDescription);
    layout->addWidget(description);

    pcRule = new TPageControl(this);
    pcRule->setObjectName(QStringLiteral("pcRule"));
    auto* definition = new QWidget(pcRule);
    BuildDefinitionPage(definition);
    pcRule->addTab(definition, QStringLiteral("Rule Definition"));
    auto* action = new QWidget(pcRule);
    BuildActionPage(action);
    pcRule->addTab(action, QStringLiteral("Resulting Action"));
    auto* recovery = new QWidget(pcRule);
    auto* recoveryLayout = new QVBoxLayout(recovery);
    chkAllowAutoRecovery = new QCheckBox(QStringLiteral("Allow Auto Recovery From This Rule"), recovery);
    chkAllowAutoRecovery->setObjectName(QStringLiteral("chkAllowAutoRecovery"));
    recoveryLayout->addWidget(chkAllowAutoRecovery);
    recoveryLayout->addStretch(1);
    pcRule->addTab(recovery, QStringLiteral("Auto Recovery"));
    layout->addWidget(pcRule, 1);
    layout->addLayout(OkCancelRow(this, btnOK, btnCancel));
    // OK has nothing to copy, since the handlers below have already written the changes. Dropping
    // a cancelled new rule is left to the caller.
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    resize(560, 560);

    // Every change goes into the rule at once.
    connect(edtRuleDescription, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!m_showing)
            m_rule.Description = text.toLatin1();
    });
    // valueChanged is emitted for values set by code as well, so this handler has to check
    // m_showing.
    connect(edtRulePriority, &QSpinBox::valueChanged, this, [this](int value) {
        if (!m_showing)
            m_rule.Priority = value;
    });
    // activated is emitted for the user's choices only, so the combo handlers need no m_showing
    // check. The index is cast to the trigger type, which requires the entries to stand in the
    // order of the enum values.
    connect(cmbRuleAppliedTo, &QComboBox::activated, this, [this](int index) {
        if (index >= 0)
            m_rule.TriggerType = TBackupGroupRuleTriggerType(index);
    });
    // Entry 0 is "-None-" and stores 0, meaning that the rule extends no other. The other entries
    // store the id of the chosen rule, not its position, so the link does not depend on the order
    // of the rules.
    connect(cmbRuleExtension, &QComboBox::activated, this, [this](int index) {
        m_rule.ExtensionOfRule = index <= 0 ? 0 : cmbRuleExtension->itemData(index).toInt();
    });
    connect(cmbSelectedUnit, &QComboBox::activated, this, [this](int index) {
        if (index >= 0)
            m_rule.SelectedUnit = cmbSelectedUnit->itemData(index).toByteArray();
    });
    connect(sedMCUBackupPrimaryPreset, &QSpinBox::valueChanged, this, [this](int value) {
        if (!m_showing)
            m_rule.Preset = value;
    });
    connect(chkAllowAutoRecovery, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_showing)
            m_rule.AllowAutoRecovery = on;
    });
    // As with the trigger type, the index is the action's enum value. ApplyAction then shows the
    // panel that belongs to the new action.
    connect(cmbAction, &QComboBox::activated, this, [this](int index) {
        if (index < 0)
            return;
        m_rule.Action = TBackupGroupRuleActionType(index);
        ApplyAction();
    });
    connect(btnAddCriterion, &QPushButton::clicked, this, &TBackup_Rule_Form::btnAddCriterionClick);
    connect(btnEditCriterion, &QPushButton::clicked, this, &TBackup_Rule_Form::btnEditCriterionClick);
    connect(btnDeleteCriterion, &QPushButton::clicked, this, &TBackup_Rule_Form::btnDeleteCriterionClick);
    // The flag picks the list: false for units ignored when checking for alarms, true for units
    // left out of the action.
    connect(btnAddRuleExclusion, &QPushButton::clicked, this, [this] { AddExclusion(false); });
    connect(btnDeleteRuleExclusion, &QPushButton::clicked, this, [this] { DeleteExclusion(false); });
    connect(btnAddActionExclusion, &QPushButton::clicked, this, [this] { AddExclusion(true); });
    connect(btnDeleteActionExclusion, &QPushButton::clicked, this, [this] { DeleteExclusion(true); });

    FillUnitLists();
    ShowRule();
}

void TBackup_Rule_Form::BuildDefinitionPage(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(
        QStringLiteral("Please select a list of alarm events which must occur for the rule to be applied:"), page));
    lvRules = MakeReportList(page, "lvRules", { QStringLiteral("Slot"), QStringLiteral("Type"), QStringLiteral("Alarms") });
    lvRules->setColumnWidth(0, 50);
    lvRules->setColumnWidth(1, 120);
    layout->addLayout(ListWithButtons(page, lvRules,
                          { { "Add", "btnAddCriterion", &btnAddCriterion }, { "Edit", "btnEditCriterion", &btnEditCriterion },
                              { "Delete", "btnDeleteCriterion", &btnDeleteCriterion } }),
        1);
    // ShowRule shows or hides this label each time it runs.
    lblNoCriteria = new QLabel(QLatin1String(NoCriteriaText), page);
    lblNoCriteria->setObjectName(QStringLiteral("lblNoCriteria"));
    lblNoCriteria->setStyleSheet(QStringLiteral("color: #b00000"));
    layout->addWidget(lblNoCriteria);

    layout->addWidget(new QLabel(QStringLiteral("Ignore the following units when checking for alarms:"), page));
    lvRuleExclusion = MakeReportList(page, "lvRuleExclusion", ExclusionColumns);
    layout->addLayout(ListWithButtons(page, lvRuleExclusion,
                          { { "Add", "btnAddRuleExclusion", &btnAddRuleExclusion },
                              { "Delete", "btnDeleteRuleExclusion", &btnDeleteRuleExclusion } }),
        1);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Rule Priority Group"), page), 0, 0);
    edtRulePriority = new QSpinBox(page);
    edtRulePriority->setObjectName(QStringLiteral("edtRulePriority"));
    edtRulePriority->setRange(1, 999);
    grid->addWidget(edtRulePriority, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Rule triggered when"), page), 1, 0);
    cmbRuleAppliedTo = new QComboBox(page);
    cmbRuleAppliedTo->setObjectName(QStringLiteral("cmbRuleAppliedTo"));
    // The entries must follow the enum values from 0 without a gap, because the handler casts the
    // index to the enum and ShowRule uses the enum value as the index.
    for (TBackupGroupRuleTriggerType trigger : { ttGroup, ttSingleUnit })
        cmbRuleAppliedTo->addItem(Latin1(BackupRuleTriggerText(trigger)));
    grid->addWidget(cmbRuleAppliedTo, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("This is an extension of rule"), page), 2, 0);
    cmbRuleExtension = new QComboBox(page);
    cmbRuleExtension->setObjectName(QStringLiteral("cmbRuleExtension"));
    grid->addWidget(cmbRuleExtension, 2, 1);
    layout->addLayout(grid);
}

void TBackup_Rule_Form::BuildActionPage(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(
        QStringLiteral("If the events in the Rule Definition occur the following action will be performed:"), page));
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Action:"), page), 0, 0);
    cmbAction = new QComboBox(page);
    cmbAction->setObjectName(QStringLiteral("cmbAction"));
    // The same holds here: entry order and enum values must agree, so a new action needs its entry
    // at the position of its value.
    for (TBackupGroupRuleActionType action :
        { atApplyToGroup, atApplyToSelected, atApplyToSelf, atApplyToBaseRuleFailureList, atDoNothing })
        cmbAction->addItem(Latin1(BackupRuleActionEditorText(action)));
    grid->addWidget(cmbAction, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Preset"), page), 1, 0);
    sedMCUBackupPrimaryPreset = new QSpinBox(page);
    sedMCUBackupPrimaryPreset->setObjectName(QStringLiteral("sedMCUBackupPrimaryPreset"));
    sedMCUBackupPrimaryPreset->setRange(1, 30);
    grid->addWidget(sedMCUBackupPrimaryPreset, 1, 1);
    layout->addLayout(grid);

    // This panel and pnlSelectedUnit below hold the settings of one action each. ApplyAction
    // decides which of them is visible.
    pnlGroupOfUnits = new QWidget(page);
    pnlGroupOfUnits->setObjectName(QStringLiteral("pnlGroupOfUnits"));
    auto* group = new QVBoxLayout(pnlGroupOfUnits);
    group->setContentsMargins(0, 0, 0, 0);
    group->addWidget(new QLabel(QStringLiteral("Exclude the following units from the action:"), pnlGroupOfUnits));
    lvActionExclusion = MakeReportList(pnlGroupOfUnits, "lvActionExclusion", ExclusionColumns);
    group->addLayout(ListWithButtons(pnlGroupOfUnits, lvActionExclusion,
                         { { "Add", "btnAddActionExclusion", &btnAddActionExclusion },
                             { "Delete", "btnDeleteActionExclusion", &btnDeleteActionExclusion } }),
        1);
    layout->addWidget(pnlGroupOfUnits, 1);

    pnlSelectedUnit = new QWidget(page);
    pnlSelectedUnit->setObjectName(QStringLiteral("pnlSelectedUnit"));
    auto* selected = new QHBoxLayout(pnlSelectedUnit);
    selected->setContentsMargins(0, 0, 0, 0);
    selected->addWidget(new QLabel(QStringLiteral("Unit:"), pnlSelectedUnit));
    cmbSelectedUnit = new QComboBox(pnlSelectedUnit);
    cmbSelectedUnit->setObjectName(QStringLiteral("cmbSelectedUnit"));
    selected->addWidget(cmbSelectedUnit, 1);
    layout->addWidget(pnlSelectedUnit);
    layout->addStretch(1);
}

QList<TAbstractQelUnit*> TBackup_Rule_Form::GroupUnits() const
{
    // The units are collected anew on each call and not cached, so AddExclusion can use a second
    // call to see whether a unit is still there. Without a factory the list is empty.
    QList<TAbstractQelUnit*> units;
    if (!m_factory)
        return units;
    for (int i = 0; i < m_factory->Kova_Unit_Count(); ++i) {
        TAbstractQelUnit* unit = m_factory->GetUnit(i);
        if (unit && unit->AutoBackupGroup() == m_group.GroupNumber)
            units.append(unit);
    }
    return units;
}

void TBackup_Rule_Form::FillUnitLists()
{
    cmbSelectedUnit->clear();
    // A unit without a serial number is left out, because the serial number is the only thing by
    // which the rule could refer to it.
    for (TAbstractQelUnit* unit : GroupUnits())
        if (!unit->SerialNumber().isEmpty())
            cmbSelectedUnit->addItem(UnitEntryText(*unit), unit->SerialNumber());
    cmbRuleExtension->clear();
    // The entry with data 0 must come first: the handler treats index 0 as no extension, and
    // ShowRule falls back to it. The rule itself is left out below, so it cannot be chosen as its
    // own base.
    cmbRuleExtension->addItem(QStringLiteral("-None-"), 0);
    for (const TBackupGroupRuleItem& other : m_group.Rules)
        if (other.RuleID != m_rule.RuleID)
            cmbRuleExtension->addItem(Latin1(other.Description), other.RuleID);
}

QStringList TBackup_Rule_Form::CriterionRow(const TBackupRuleCriteriaItem& criterion)
{
    // Inverted belongs to the whole criterion, so all its alarms get the same ending: two alarms A
    // and B of an inverted criterion read "A Off, B Off".
    QStringList alarms;
    for (const TBackupRuleAlarmItem& alarm : criterion.Alarms) {
        QByteArray text;
        GetBackupSystemAlarmName(criterion.CardType, alarm.AlarmType, text);
        alarms.append(Latin1(text) + (criterion.Inverted ? QStringLiteral(" Off") : QStringLiteral(" On")));
    }
    return { QString::number(criterion.Slot), Latin1(BackupCardTypeName(criterion.CardType)),
        alarms.join(QStringLiteral(", ")) };
}

void TBackup_Rule_Form::ShowExclusions(QTreeWidget* list, const QList<QByteArray>& serials)
{
    list->clear();
    for (const QByteArray& serial : serials) {
        // An excluded unit that the factory does not know still gets a row, with description and
        // address empty, so the user can see the entry and delete it.
        const TAbstractQelUnit* unit = m_factory ? m_factory->FindUnitBySerialNumber(serial) : nullptr;
        new QTreeWidgetItem(list, { Latin1(serial), unit ? Latin1(unit->ShortDescription()) : QString(),
                                      unit ? Latin1(unit->IPAddress()) : QString() });
    }
}

void TBackup_Rule_Form::ApplyAction()
{
    // At most one panel shows: the exclusions for the whole group or the choice of a single unit.
    // For the other actions both are hidden.
    pnlGroupOfUnits->setVisible(m_rule.Action == atApplyToGroup);
    pnlSelectedUnit->setVisible(m_rule.Action == atApplyToSelected);
}

void TBackup_Rule_Form::ShowRule()
{
    // Without this flag, loading would write back into the rule. A Preset of 0, for example, is
    // raised to 1 by the spin box, whose range is 1 to 30, and valueChanged would then store that
    // 1.
    m_showing = true;
    edtRuleDescription->setText(Latin1(m_rule.Description));
    // An enum value beyond the entries selects nothing instead of a wrong entry.
    cmbAction->setCurrentIndex(int(m_rule.Action) < cmbAction->count() ? int(m_rule.Action) : -1);
    ApplyAction();
    sedMCUBackupPrimaryPreset->setValue(m_rule.Preset);
    chkAllowAutoRecovery->setChecked(m_rule.AllowAutoRecovery);
    if (m_factory && m_factory->FindUnitBySerialNumber(m_rule.SelectedUnit))
        cmbSelectedUnit->setCurrentIndex(cmbSelectedUnit->findData(m_rule.SelectedUnit));
    edtRulePriority->setValue(m_rule.Priority);
    cmbRuleAppliedTo->setCurrentIndex(int(m_rule.TriggerType) < cmbRuleAppliedTo->count() ? int(m_rule.TriggerType) : -1);
    // "-None-" is the start value, and the search begins at 1 to pass over it. If ExtensionOfRule
    // is 0 or names a rule that is not listed, "-None-" stays selected.
    cmbRuleExtension->setCurrentIndex(0);
    for (int i = 1; i < cmbRuleExtension->count(); ++i)
        if (cmbRuleExtension->itemData(i).toInt() == m_rule.ExtensionOfRule) {
            cmbRuleExtension->setCurrentIndex(i);
            break;
        }
    // Clearing the list loses the selection, so the row number is noted first and selected again
    // afterwards if that row still exists.
    const int selected = SelectedRow(lvRules);
    lvRules->clear();
    for (const TBackupRuleCriteriaItem& criterion : m_rule.Criteria)
        new QTreeWidgetItem(lvRules, CriterionRow(criterion));
    if (selected >= 0 && selected < lvRules->topLevelItemCount())
        lvRules->topLevelItem(selected)->setSelected(true);
    lblNoCriteria->setVisible(m_rule.Criteria.isEmpty());
    ShowExclusions(lvRuleExclusion, m_rule.ExcludedRuleUnits);
    ShowExclusions(lvActionExclusion, m_rule.ExcludedActionUnits);
    m_showing = false;
}

void TBackup_Rule_Form::btnAddCriterionClick()
{
    // The criterion is appended first so that the dialog can edit it in place, and it is removed
    // again unless the dialog is accepted. The dialog refers to the list element itself, so
    // Criteria must not be resized while it is open.
    m_rule.Criteria.append(TBackupRuleCriteriaItem());
    const qsizetype index = m_rule.Criteria.size() - 1;
    TBackup_Rule_Options_Form dialog(m_factory, m_rule.Criteria[index], m_rule, m_group, this);
    dialog.Box = Box;
    if (ExecModal(dialog) == QDialog::Accepted) {
        ShowRule();
        return;
    }
    // The dialog runs its own event loop, so the index is checked again before the removal.
    if (index < m_rule.Criteria.size())
        m_rule.Criteria.removeAt(index);
}

void TBackup_Rule_Form::btnEditCriterionClick()
{
    // ShowRule makes one row per criterion in list order, so the row number is also the index into
    // Criteria. The size check covers a row that has no criterion behind it.
    const int row = SelectedRow(lvRules);
    if (row < 0 || row >= m_rule.Criteria.size()) {
        Box(QMessageBox::Critical, QStringLiteral("Please select a rule to edit"), QMessageBox::Ok);
        return;
    }
    TBackup_Rule_Options_Form dialog(m_factory, m_rule.Criteria[row], m_rule, m_group, this);
    dialog.Box = Box;
    if (ExecModal(dialog) == QDialog::Accepted)
        ShowRule();
}

void TBackup_Rule_Form::btnDeleteCriterionClick()
{
    const int row = SelectedRow(lvRules);
    if (row < 0 || row >= m_rule.Criteria.size()) {
        Box(QMessageBox::Critical, QStringLiteral("Please select a rule to delete"), QMessageBox::Ok);
        return;
    }
    if (Box(QMessageBox::Question, QStringLiteral("Delete selected rule?"), QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    // The list widget is not touched here; ShowRule rebuilds it and brings the warning label back
    // when the last criterion is gone.
    m_rule.Criteria.removeAt(row);
    ShowRule();
}

void TBackup_Rule_Form::AddExclusion(bool action)
{
    // A reference, so the append at the end goes into the rule's own list.
    QList<QByteArray>& serials = action ? m_rule.ExcludedActionUnits : m_rule.ExcludedRuleUnits;
    QList<TAbstractQelUnit*> offered;
    // Units already excluded are not offered, which keeps a serial number from entering the list
    // twice. SelectedIndex counts within this shortened list, not within the group: if the first
    // of three units is excluded, index 0 is the second unit.
    for (TAbstractQelUnit* unit : GroupUnits())
        if (!serials.contains(unit->SerialNumber()))
            offered.append(unit);
    TUnit_Selection_Form picker(offered, this);
    picker.Box = Box;
    if (ExecModal(picker) != QDialog::Accepted || picker.SelectedIndex < 0 || picker.SelectedIndex >= offered.size())
        return;
    // The unit may have left the table while the picker was open.
    TAbstractQelUnit* chosen = offered[picker.SelectedIndex];
    // The fresh list is compared by pointer only, so chosen is not dereferenced until it is known
    // to be still among the group's units.
    if (!GroupUnits().contains(chosen))
        return;
    serials.append(chosen->SerialNumber());
    ShowRule();
}

void TBackup_Rule_Form::DeleteExclusion(bool action)
{
    QTreeWidget* list = action ? lvActionExclusion : lvRuleExclusion;
    // The row serves only to read the serial number from the list; the entry in the rule is then
    // found by value.
    const int row = SelectedRow(list);
    if (row < 0) {
        Box(QMessageBox::Critical, QStringLiteral("Please select a unit to delete"), QMessageBox::Ok);
        return;
    }
    QList<QByteArray>& serials = action ? m_rule.ExcludedActionUnits : m_rule.ExcludedRuleUnits;
    // The serial number is read before ShowRule clears the rows. removeOne takes out the first
    // match and does nothing if there is none.
    serials.removeOne(list->topLevelItem(row)->text(0).toLatin1());
    ShowRule();
}
