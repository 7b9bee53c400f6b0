#pragma once
// "Unit Assignment to Autobackup Groups": the group manager. It makes and
// deletes backup groups and moves units (by address) between the units that
// belong to no group and the units of the chosen group. The program makes
// one at start-up; the rack's popup command gives it the unit factory and
// shows it modally.
#include "kova_window/backup/Backup_Group_Choice.h"
#include "operator/Operator_Dialog.h"

class QComboBox;
class QListWidget;
class QPushButton;
class TUnit_Factory;

class TAutoBackup_Group_Form : public TOperator_Dialog {
    Q_OBJECT
public:
    explicit TAutoBackup_Group_Form(QWidget* parent = nullptr);

    void SetFactory(TUnit_Factory* factory) { m_factory = factory; }
    TUnit_Factory* Factory() const { return m_factory; }

    // The input box of "Add Group" (tests replace it).
    TTextPrompt AskText;

    void FillGroupCombo();
    void FillGroupUnits(int number);
    void FillAvailableUnits();
    int GetSelectedGroupNum() const;

    void btnAddClick();
    void btnAddAllClick();
    void btnRemoveClick();
    void btnRemoveAllClick();

    QComboBox* cbxGroups = nullptr;
    QPushButton* btnAddGroup = nullptr;
    QPushButton* btnDeleteGroup = nullptr;
    QListWidget* lstAvailablUnits = nullptr;
    QListWidget* lstUnitsInGroup = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnAddAll = nullptr;
    QPushButton* btnRemove = nullptr;
    QPushButton* btnRemoveAll = nullptr;
    QPushButton* btnClose = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    TBackup_Group_Choice& Choice();
    // Moves the items (all, or the selected ones) from From to To, last to
    // first, giving each item's unit the group Number.
    void MoveUnits(QListWidget* from, QListWidget* to, bool all, int number);
    void FillUnitList(QListWidget* list, int number);

    TUnit_Factory* m_factory = nullptr;
    TBackup_Group_Choice m_choice;
};
