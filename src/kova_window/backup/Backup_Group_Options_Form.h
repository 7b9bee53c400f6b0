#pragma once
// "Backup Group Options": the backup parameters of one group (fail time,
// primary preset, auto-recovery time) and its rule list. The monitor opens
// it to add parameters to a group that has none (EditMode false) or to edit
// a group's (EditMode true). Changes go into the group at once; in add mode
// the new group is attached to the chosen entry on OK and dropped on Cancel.
#include "kova/backup/Backup_Group.h"
#include "operator/Operator_Dialog.h"

#include <QStringList>
#include <memory>

class QComboBox;
class QMenu;
class QPushButton;
class QSpinBox;
class QTreeWidget;
class TUnit_Factory;

class TBackup_Group_Options_Form : public TOperator_Dialog {
    Q_OBJECT
public:
    TBackup_Group_Options_Form(bool editMode, int groupNumber, TUnit_Factory* factory, QWidget* parent = nullptr);
    ~TBackup_Group_Options_Form() override;

    // The group being edited (in add mode, the new one until OK attaches it).
    TBackupGroup* Group() const { return m_group; }

    void FillRuleList();
    void btnAddClick();
    void btnEditClick();
    void btnDeleteClick();
    void btnOKClick();

    QComboBox* cmbBackupGroups = nullptr;
    QSpinBox* MCU_Backup_Time_SpinEdit = nullptr;
    QSpinBox* sedMCUBackupPrimaryPreset = nullptr;
    QSpinBox* sedAutoRecoveryTime = nullptr;
    QTreeWidget* lvRules = nullptr;
    QMenu* pmRules = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnEdit = nullptr;
    QPushButton* btnDelete = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    // Opens the rule editor on rule Index; true on OK.
    bool EditRule(int index);
    // In add mode the chosen entry's number is the group's, so the rule
    // editor offers that group's units.
    void GroupChosen();

    TUnit_Factory* m_factory;
    bool m_editMode;
    std::unique_ptr<TBackupGroup> m_newGroup; // add mode, until OK
    TBackupGroup* m_group = nullptr;
    QStringList m_entries; // each listed entry's line ("number=name")
    bool m_filling = false;
};
