/*
 * Lets the operator assign units to autobackup groups by moving them between a list of unassigned
 * units and a list of the units in the selected group. The group number stored in each unit is
 * what counts, and both lists are built from it whenever they are filled. A move writes the number
 * into the unit first and then shifts the list entry. A negative number stands for "no group"
 * throughout, both as a unit's state and as the answer when no group is selected.
 */
#include "kova_window/backup/AutoBackup_Group_Form.h"

#include "base/Unit_Factory.h"
#include "base/Unit_Identity.h"
#include "platform/Wait_Helper.h"
#include "settings/KCS_Global.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TAutoBackup_Group_Form::TAutoBackup_Group_Form(QWidget* parent)
    : TOperator_Dialog(parent), m_choice(nullptr)
{
    setObjectName(QStringLiteral("AutoBackup_Group_Form"));
    setWindowTitle(QStringLiteral("Unit Assignment to Autobackup Groups"));
    AskText = TextPromptFunction(this);
    auto* layout = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Autobackup Group :"), this));
    cbxGroups = new QComboBox(this);
    cbxGroups->setObjectName(QStringLiteral("cbxGroups"));
    cbxGroups->setMinimumWidth(220);
    top->addWidget(cbxGroups, 1);
    btnAddGroup = new QPushButton(QStringLiteral("Add Group"), this);
    btnAddGroup->setObjectName(QStringLiteral("btnAddGroup"));
    btnDeleteGroup = new QPushButton(QStringLiteral("Delete Group"), this);
    btnDeleteGroup->setObjectName(QStringLiteral("btnDeleteGroup"));
    top->addWidget(btnAddGroup);
    top->addWidget(btnDeleteGroup);
    layout->addLayout(top);

    auto* lists = new QGridLayout;
    lists->addWidget(new QLabel(QStringLiteral("Available Units :"), this), 0, 0);
    lists->addWidget(new QLabel(QStringLiteral("Units in Group :"), this), 0, 2);
    auto makeList = [this](const char* name) {
        auto* list = new QListWidget(this);
        list->setObjectName(QLatin1String(name));
        list->setSortingEnabled(true);
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        return list;
    };
    lstAvailablUnits = makeList("lstAvailablUnits");
    lstUnitsInGroup = makeList("lstUnitsInGroup");
    lists->addWidget(lstAvailablUnits, 1, 0);
    lists->addWidget(lstUnitsInGroup, 1, 2);
    auto* moves = new QVBoxLayout;
    auto makeButton = [this, moves](const char* caption, const char* name) {
        auto* button = new QPushButton(QLatin1String(caption), this);
        button->setObjectName(QLatin1String(name));
        moves->addWidget(button);
        return button;
    };
    moves->addStretch(1);
    btnAdd = makeButton(">", "btnAdd");
    btnAddAll = makeButton(">>", "btnAddAll");
    btnRemove = makeButton("<", "btnRemove");
    btnRemoveAll = makeButton("<<", "btnRemoveAll");
    moves->addStretch(1);
    lists->addLayout(moves, 1, 1);
    layout->addLayout(lists, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    btnClose = new QPushButton(QStringLiteral("Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    bottom->addWidget(btnClose);
    layout->addLayout(bottom);
    resize(560, 380);

    // The choice helper works on the combo box, so the empty one made in the initialiser list is
    // replaced once cbxGroups exists.
    m_choice = TBackup_Group_Choice(cbxGroups);
    connect(btnAddGroup, &QPushButton::clicked, this, [this] {
        // A new group takes no units away from the available ones, so only the group's list is
        // refilled. Deleting a group refills both, since its units may have become free.
        if (Choice().NewGroup())
            FillGroupUnits(GetSelectedGroupNum());
    });
    connect(btnDeleteGroup, &QPushButton::clicked, this, [this] {
        if (!Choice().DeleteGroup())
            return;
        platform::TWaitHelper::ProcessMessages();
        FillGroupUnits(GetSelectedGroupNum());
        FillAvailableUnits();
    });
    // The activated signal reports only the user's own choices. Code that changes the combo box
    // must therefore call FillGroupUnits itself, as the two handlers above and showEvent do.
    connect(cbxGroups, &QComboBox::activated, this, [this] { FillGroupUnits(GetSelectedGroupNum()); });
    connect(btnAdd, &QPushButton::clicked, this, &TAutoBackup_Group_Form::btnAddClick);
    connect(btnAddAll, &QPushButton::clicked, this, &TAutoBackup_Group_Form::btnAddAllClick);
    connect(btnRemove, &QPushButton::clicked, this, &TAutoBackup_Group_Form::btnRemoveClick);
    connect(btnRemoveAll, &QPushButton::clicked, this, &TAutoBackup_Group_Form::btnRemoveAllClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
}

// Hands the current factory, message box and text prompt to the helper before each use, so that
// values set after construction take effect. Go through here for anything that may ask or change
// something.
TBackup_Group_Choice& TAutoBackup_Group_Form::Choice()
{
    m_choice.Factory = m_factory;
    m_choice.Box = Box;
    m_choice.AskText = AskText;
    return m_choice;
}

void TAutoBackup_Group_Form::showEvent(QShowEvent* event)
{
    // The combo box comes first because the group list depends on its selection.
    FillGroupCombo();
    FillGroupUnits(GetSelectedGroupNum());
    FillAvailableUnits();
    TOperator_Dialog::showEvent(event);
}

void TAutoBackup_Group_Form::FillGroupCombo()
{
    Choice().Fill();
}

int TAutoBackup_Group_Form::GetSelectedGroupNum() const
{
    return m_choice.SelectedNumber();
}

void TAutoBackup_Group_Form::FillUnitList(QListWidget* list, int number)
{
    list->clear();
    if (!m_factory)
        return;
    for (int i = 0; i < m_factory->Kova_Unit_Count(); ++i) {
        TAbstractQelUnit* unit = m_factory->GetUnit(i);
        if (!unit || !unit->CanJoinAutoBackupGroup())
            continue;
        const int group = unit->AutoBackupGroup();
        // A negative number lists every unit without a group, any other only exact matches. With
        // -1 a unit in group 0 is left out; with 2 only units of group 2 appear. The address shown
        // is also the key by which MoveUnits finds the unit again.
        if (number < 0 ? group < 0 : group == number)
            list->addItem(QString::fromLatin1(unit->IPAddress()));
    }
}

void TAutoBackup_Group_Form::FillGroupUnits(int number)
{
    // FillUnitList would take a negative number as a request for the unassigned units and show
    // them as members of a group, so the list is emptied instead.
    if (number < 0)
        lstUnitsInGroup->clear();
    else
        FillUnitList(lstUnitsInGroup, number);
}

void TAutoBackup_Group_Form::FillAvailableUnits()
{
    FillUnitList(lstAvailablUnits, -1);
}

void TAutoBackup_Group_Form::MoveUnits(QListWidget* from, QListWidget* to, bool all, int number)
{
    if (!m_factory)
        return;
    bool moved = false;
    // Runs from the end because taking an item shifts the later ones up. With rows 1 and 2
    // selected, taking row 2 leaves row 1 in place; going forward, old row 2 would slip into
    // position 1 and be skipped.
    for (int i = from->count() - 1; i >= 0; --i) {
        QListWidgetItem* item = from->item(i);
        if (!all && !item->isSelected())
            continue;
        TAbstractQelUnit* unit = m_factory->FindUnitByNormalisedIPAddress(item->text().toLatin1());
        if (!unit)
            continue; // gone meanwhile: the item stays where it is
        unit->SetAutoBackupGroup(number);
        UnitIdentityChanged();
        unit->RefreshNode();
        to->addItem(item->text());
        // takeItem gives up the list's ownership, so the item must be deleted here, after its text
        // has been copied into the other list.
        delete from->takeItem(i);
        moved = true;
    }
    // One save covers the whole batch, and none is scheduled when no unit was moved.
    if (moved)
        ScheduleProfileSave();
}

void TAutoBackup_Group_Form::btnAddClick()
{
    const int number = GetSelectedGroupNum();
    // Without a selected group the units would be moved to the right-hand list while staying
    // unassigned.
    if (number >= 0)
        MoveUnits(lstAvailablUnits, lstUnitsInGroup, false, number);
}

void TAutoBackup_Group_Form::btnAddAllClick()
{
    const int number = GetSelectedGroupNum();
    if (number >= 0)
        MoveUnits(lstAvailablUnits, lstUnitsInGroup, true, number);
}

void TAutoBackup_Group_Form::btnRemoveClick()
{
    // No group check is needed: with no group selected the right-hand list is empty, and -1 makes
    // a unit available again.
    MoveUnits(lstUnitsInGroup, lstAvailablUnits, false, -1);
}

void TAutoBackup_Group_Form::btnRemoveAllClick()
{
    MoveUnits(lstUnitsInGroup, lstAvailablUnits, true, -1);
}
