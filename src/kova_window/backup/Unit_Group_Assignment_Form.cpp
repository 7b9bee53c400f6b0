/*
 * Lays out a dialog that shows one unit and lets the operator pick, create or delete a backup
 * group, closing with OK only once a group is selected. The group work is done by m_choice, and
 * commands reach it through Choice(), which first hands it the current factory, message box and
 * text prompt. The dialog changes no unit itself: whoever opened it reads GetSelectedGroupNum
 * afterwards.
 */
#include "kova_window/backup/Unit_Group_Assignment_Form.h"

#include "kova_window/backup/Backup_Window_Support.h"
#include "base/Unit_Factory.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TUnit_Group_Assignment_Form::TUnit_Group_Assignment_Form(TUnit_Factory* factory, const QByteArray& unitText,
    QWidget* parent)
    : TOperator_Dialog(parent), m_factory(factory), m_choice(nullptr)
{
    setObjectName(QStringLiteral("Unit_Group_Assignment_Form"));
    setWindowTitle(QStringLiteral("Assign Unit To Auto-backup Group"));
    AskText = TextPromptFunction(this);
    auto* layout = new QVBoxLayout(this);
    auto* box = new QGroupBox(QStringLiteral("Group Assignment"), this);
    auto* grid = new QGridLayout(box);
    grid->addWidget(new QLabel(QStringLiteral("Unit:"), box), 0, 0);
    lblUnit = new QLabel(box);
    lblUnit->setObjectName(QStringLiteral("lblUnit"));
    grid->addWidget(lblUnit, 0, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Group:"), box), 1, 0);
    cmbGroups = new QComboBox(box);
    cmbGroups->setObjectName(QStringLiteral("cmbGroups"));
    cmbGroups->setMinimumWidth(200);
    grid->addWidget(cmbGroups, 1, 1);
    btnAddGroup = new QPushButton(QStringLiteral("New Group..."), box);
    btnAddGroup->setObjectName(QStringLiteral("btnAddGroup"));
    btnDeleteGroup = new QPushButton(QStringLiteral("Delete Group"), box);
    btnDeleteGroup->setObjectName(QStringLiteral("btnDeleteGroup"));
    grid->addWidget(btnAddGroup, 1, 2);
    grid->addWidget(btnDeleteGroup, 1, 3);
    layout->addWidget(box);

    // Sets btnOK, which is null until here, so the connect below must follow it.
    layout->addLayout(BackupWindows::OkCancelRow(this, btnOK, btnCancel));

    // Replaces the choice of the initializer list, which had no combo box to work on yet. This
    // must come after cmbGroups is made and before FillGroupList uses it.
    m_choice = TBackup_Group_Choice(cmbGroups);
    connect(btnAddGroup, &QPushButton::clicked, this, [this] { Choice().NewGroup(); });
    connect(btnDeleteGroup, &QPushButton::clicked, this, [this] { Choice().DeleteGroup(); });
    connect(btnOK, &QPushButton::clicked, this, &TUnit_Group_Assignment_Form::btnOKClick);

    FillGroupList();
    lblUnit->setText(QString::fromLatin1(unitText));
}

TBackup_Group_Choice& TUnit_Group_Assignment_Form::Choice()
{
    // The box and input box as they are now (tests replace them).
    m_choice.Factory = m_factory;
    m_choice.Box = Box;
    m_choice.AskText = AskText;
    return m_choice;
}

void TUnit_Group_Assignment_Form::FillGroupList()
{
    Choice().Fill();
}

void TUnit_Group_Assignment_Form::SelectGroup(int number)
{
    // No such group: the selection stays as the fill left it.
    Choice().SelectNumber(number);
}

// Reads m_choice directly, since Choice() writes to it and cannot be called from a const method.
int TUnit_Group_Assignment_Form::GetSelectedGroupNum() const
{
    return m_choice.SelectedNumber();
}

void TUnit_Group_Assignment_Form::btnOKClick()
{
    // Negative means nothing is selected, so group 0 passes. After the message the dialog stays
    // open for another try.
    if (GetSelectedGroupNum() < 0) {
        Box(QMessageBox::Critical, QStringLiteral("Please select an auto-backup group to assign this unit to"),
            QMessageBox::Ok);
        return;
    }
    accept();
}
