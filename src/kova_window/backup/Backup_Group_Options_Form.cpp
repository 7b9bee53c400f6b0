/*
 * Edits the times, the preset and the rules of one backup group, writing through m_group as the
 * user changes them. The constructor builds the widgets, stores the group lines in m_entries at
 * the same indexes as the combo entries, and points m_group either at a group held by the
 * factory's list or at m_newGroup, which the dialog owns until OK. FillRuleList loads the widgets
 * from m_group and redraws the rules after an accepted edit or a deletion. The rule commands open
 * the rule editor on an element of Rules through EditRule.
 */
#include "kova_window/backup/Backup_Group_Options_Form.h"

#include "kova_window/backup/Backup_Rule_Form.h"
#include "kova_window/backup/Backup_Window_Support.h"
#include "kova/backup/Backup_Groups.h"
#include "base/Unit_Factory.h"
#include "settings/KCS_Global.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace BackupWindows;

namespace {

// The number part of a group line; -1 when it is not one.
int LineNumber(const QByteArray& line)
{
    bool ok = false;
    const int number = line.left(line.indexOf('=')).toInt(&ok);
    return ok ? number : -1;
}

QSpinBox* MakeSpin(QWidget* parent, const char* name, int low, int high, const char* hint)
{
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(QLatin1String(name));
    // A new spin box holds 0, so setting the range can raise its value to the minimum. This
    // happens before a valueChanged handler is connected, so nothing is written to a group.
    spin->setRange(low, high);
    spin->setToolTip(QLatin1String(hint));
    return spin;
}

} // namespace

TBackup_Group_Options_Form::TBackup_Group_Options_Form(bool editMode, int groupNumber, TUnit_Factory* factory,
    QWidget* parent)
    : TOperator_Dialog(parent), m_factory(factory), m_editMode(editMode)
{
    setObjectName(QStringLiteral("Backup_Group_Options_Form"));
    setWindowTitle(QStringLiteral("Backup Group Options"));
    auto* layout = new QVBoxLayout(this);
    auto* options = new QGroupBox(QStringLiteral("Backup Options"), this);
    auto* grid = new QGridLayout(options);
    grid->addWidget(new QLabel(QStringLiteral("Backup Group:"), options), 0, 0);
    cmbBackupGroups = new QComboBox(options);
    cmbBackupGroups->setObjectName(QStringLiteral("cmbBackupGroups"));
    grid->addWidget(cmbBackupGroups, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Backup Fail Time (s)  :"), options), 1, 0);
    MCU_Backup_Time_SpinEdit = MakeSpin(options, "MCU_Backup_Time_SpinEdit", 2, 255,
        "Time in seconds before the backup is activated");
    grid->addWidget(MCU_Backup_Time_SpinEdit, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Primary Preset  :"), options), 2, 0);
    sedMCUBackupPrimaryPreset = MakeSpin(options, "sedMCUBackupPrimaryPreset", 1, 30, "Primary preset");
    grid->addWidget(sedMCUBackupPrimaryPreset, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Auto Recovery Time:"), options), 3, 0);
    sedAutoRecoveryTime = MakeSpin(options, "sedAutoRecoveryTime", 20, 18000, "Primary preset");
    grid->addWidget(sedAutoRecoveryTime, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("Rules"), options), 4, 0);
    lvRules = MakeReportList(options, "lvRules",
        { QStringLiteral("Priority"), QStringLiteral("Description"), QStringLiteral("Action") });
    lvRules->setContextMenuPolicy(Qt::CustomContextMenu);
    pmRules = new QMenu(this);
    QAction* insert = pmRules->addAction(QStringLiteral("Insert..."));
    insert->setObjectName(QStringLiteral("mniInsert"));
    grid->addLayout(ListWithButtons(options, lvRules,
                        { { "Add", "btnAdd", &btnAdd }, { "Edit", "btnEdit", &btnEdit },
                            { "Delete", "btnDelete", &btnDelete } }),
        5, 0, 1, 2);
    layout->addWidget(options, 1);
    layout->addLayout(OkCancelRow(this, btnOK, btnCancel));
    resize(560, 420);

    connect(btnAdd, &QPushButton::clicked, this, &TBackup_Group_Options_Form::btnAddClick);
    connect(insert, &QAction::triggered, this, &TBackup_Group_Options_Form::btnAddClick);
    // The menu opens only while a row is selected. The position arrives in viewport coordinates,
    // hence the mapping through the viewport and not through the list itself.
    connect(lvRules, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (SelectedRow(lvRules) >= 0)
            ExecMenu(*pmRules, lvRules->viewport()->mapToGlobal(at));
    });
    connect(btnEdit, &QPushButton::clicked, this, &TBackup_Group_Options_Form::btnEditClick);
    connect(btnDelete, &QPushButton::clicked, this, &TBackup_Group_Options_Form::btnDeleteClick);
    connect(btnOK, &QPushButton::clicked, this, &TBackup_Group_Options_Form::btnOKClick);
    // activated is emitted for the user's choices only, so the setCurrentIndex calls further down
    // do not run GroupChosen.
    connect(cmbBackupGroups, &QComboBox::activated, this, &TBackup_Group_Options_Form::GroupChosen);
    // m_group is still null while these handlers are connected. No spin box may change its value
    // between here and the assignment of m_group below.
    connect(MCU_Backup_Time_SpinEdit, &QSpinBox::valueChanged, this, [this](int value) {
        if (!m_filling)
            m_group->BackupFailTime = value;
    });
    connect(sedMCUBackupPrimaryPreset, &QSpinBox::valueChanged, this, [this](int value) {
        if (!m_filling)
            m_group->PrimaryPreset = value;
    });
    connect(sedAutoRecoveryTime, &QSpinBox::valueChanged, this, [this](int value) {
        if (!m_filling)
            m_group->AutoRecoveryTime = value;
    });

    // The entries: in add mode those without parameters, in edit mode all.
    TBackup_Groups* groups = BackupGroupsOf(m_factory);
    const int count = groups ? groups->AutoBackupGroupCount() : 0;
    for (int i = 0; i < count; ++i) {
        const QByteArray line = groups->AutoBackupGroupLine(i);
        const int number = LineNumber(line);
        // Skipping a group shifts the positions: if group 1 has parameters and groups 2 and 3 have
        // none, combo index 0 is group 2. m_entries skips the same lines, so it is the way from a
        // combo index back to a group.
        if (!m_editMode && groups->GetAutoBackupGroup(number))
            continue;
        m_entries.append(QString::fromLatin1(line));
        cmbBackupGroups->addItem(QString::fromLatin1(line.mid(line.indexOf('=') + 1)));
    }
    // A combo box selects its first entry when it is filled. Clearing that makes the user choose a
    // group in add mode, since OK refuses while nothing is chosen.
    cmbBackupGroups->setCurrentIndex(-1);
    if (m_editMode) {
        for (int i = 0; i < m_entries.size(); ++i)
            if (LineNumber(m_entries[i].toLatin1()) == groupNumber) {
                cmbBackupGroups->setCurrentIndex(i);
                break;
            }
        // This group belongs to the factory's list, so the dialog must not delete it; m_newGroup
        // stays empty.
        m_group = groups ? groups->GetAutoBackupGroup(groupNumber) : nullptr;
        cmbBackupGroups->setEnabled(false);
    }
    if (!m_group) {
        // Add mode, or an entry that lost its parameters meanwhile: a new
        // group, attached on OK.
        m_newGroup = std::make_unique<TBackupGroup>();
        // A filled m_newGroup is also the sign, for GroupChosen and btnOKClick, that the group is
        // not attached yet.
        m_group = m_newGroup.get();
    }
    // The rule editor offers the units whose group number equals this one. In add mode it is a
    // start value that GroupChosen replaces.
    m_group->GroupNumber = groupNumber;
    FillRuleList();
}

TBackup_Group_Options_Form::~TBackup_Group_Options_Form() = default;

void TBackup_Group_Options_Form::GroupChosen()
{
    if (m_newGroup && cmbBackupGroups->currentIndex() >= 0)
        m_group->GroupNumber = LineNumber(m_entries.value(cmbBackupGroups->currentIndex()).toLatin1());
}

void TBackup_Group_Options_Form::FillRuleList()
{
    // setValue emits valueChanged, and the flag keeps the handlers from writing back what was only
    // loaded. A BackupFailTime of 1 is shown as 2, the minimum of the box, but stays 1 in the
    // group until the user changes the box.
    m_filling = true;
    MCU_Backup_Time_SpinEdit->setValue(m_group->BackupFailTime);
    sedMCUBackupPrimaryPreset->setValue(m_group->PrimaryPreset);
    sedAutoRecoveryTime->setValue(m_group->AutoRecoveryTime);
    const int selected = SelectedRow(lvRules);
    lvRules->clear();
    for (const TBackupGroupRuleItem& rule : m_group->Rules)
        new QTreeWidgetItem(lvRules, { QString::number(rule.Priority), QString::fromLatin1(rule.Description),
                                         QString::fromLatin1(rule.ActionListText(m_factory)) });
    // The same row number is selected again: after row 1 of three is deleted, row 1 holds the
    // former row 2. With no earlier selection the first row is taken, and a row past the end
    // selects nothing.
    const int row = selected < 0 ? 0 : selected;
    if (row < lvRules->topLevelItemCount()) {
        lvRules->topLevelItem(row)->setSelected(true);
        lvRules->setCurrentItem(lvRules->topLevelItem(row));
    }
    m_filling = false;
}

bool TBackup_Group_Options_Form::EditRule(int index)
{
    // Index must be valid. The editor works on the list element itself, so Rules must not grow or
    // shrink until it returns.
    TBackup_Rule_Form dialog(m_factory, m_group->Rules[index], *m_group, this);
    dialog.Box = Box;
    return ExecModal(dialog) == QDialog::Accepted;
}

void TBackup_Group_Options_Form::btnAddClick()
{
    // The rule joins the list before it is edited, and a cancelled editor takes it out again. Its
    // id has to be set before the editor opens, because the editor compares ids to keep a rule out
    // of its own list of rules to extend.
    const qint32 id = m_group->NextRuleID();
    m_group->AddRule().RuleID = id;
    const int index = int(m_group->Rules.size()) - 1;
    if (EditRule(index))
        FillRuleList();
    else if (index < m_group->Rules.size())
        m_group->Rules.removeAt(index);
}

void TBackup_Group_Options_Form::btnEditClick()
{
    // FillRuleList makes one row per rule in list order, so the row number is also the index into
    // Rules.
    const int row = SelectedRow(lvRules);
    if (row < 0 || row >= m_group->Rules.size()) {
        Box(QMessageBox::Critical, QStringLiteral("Please select a rule to edit"), QMessageBox::Ok);
        return;
    }
    if (EditRule(row))
        FillRuleList();
}

void TBackup_Group_Options_Form::btnDeleteClick()
{
    const int row = SelectedRow(lvRules);
    if (row < 0 || row >= m_group->Rules.size())
        return;
    if (Box(QMessageBox::Question, QStringLiteral("Delete selected rule?"), QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    m_group->Rules.removeAt(row);
    FillRuleList();
}

void TBackup_Group_Options_Form::btnOKClick()
{
    const int chosen = cmbBackupGroups->currentIndex();
    if (chosen < 0) {
        Box(QMessageBox::Critical, QStringLiteral("Please select a backup group to configure"), QMessageBox::Ok);
        return;
    }
    TBackup_Groups* groups = BackupGroupsOf(m_factory);
    if (m_newGroup && groups) {
        // The entry whose line is the one listed (it may have gone meanwhile).
        const QByteArray line = m_entries.value(chosen).toLatin1();
        // The line is searched for because a combo index does not fit the full group list in add
        // mode. release() hands the group over, while m_group still points at it. Without a match
        // the group stays in m_newGroup and is deleted with the dialog.
        for (int i = 0; i < groups->AutoBackupGroupCount(); ++i)
            if (groups->AutoBackupGroupLine(i) == line) {
                groups->SetAutoBackupGroupObject(LineNumber(line), m_newGroup.release());
                break;
            }
    }
    // In edit mode the changes are already in the group, so OK has only the save and the closing
    // left to do.
    ScheduleProfileSave();
    accept();
}
