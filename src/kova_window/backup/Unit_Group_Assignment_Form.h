#pragma once
// "Assign Unit To Auto-backup Group": puts one unit into a backup group,
// with the commands to make a new group and delete one. The rack's popup
// command opens it and sets the unit's group on OK.
#include "kova_window/backup/Backup_Group_Choice.h"
#include "operator/Operator_Dialog.h"

class QComboBox;
class QLabel;
class QPushButton;
class TUnit_Factory;

class TUnit_Group_Assignment_Form : public TOperator_Dialog {
    Q_OBJECT
public:
    TUnit_Group_Assignment_Form(TUnit_Factory* factory, const QByteArray& unitText, QWidget* parent = nullptr);

    // Selects the entry of group Number; without one the selection stays.
    void SelectGroup(int number);
    // The chosen group's number, -1 for none.
    int GetSelectedGroupNum() const;

    // The input box of "New Group..." (tests replace it).
    TTextPrompt AskText;

    QLabel* lblUnit = nullptr;
    QComboBox* cmbGroups = nullptr;
    QPushButton* btnAddGroup = nullptr;
    QPushButton* btnDeleteGroup = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    void FillGroupList();
    void btnOKClick();
    TBackup_Group_Choice& Choice();

    TUnit_Factory* m_factory;
    TBackup_Group_Choice m_choice;
};
