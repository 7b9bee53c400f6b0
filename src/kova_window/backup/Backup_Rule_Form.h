#pragma once
// The rule editor ("Backup Rule"): one rule of a backup group with its
// criteria, the units left out of the test and of the action, the action,
// the trigger and whether the rule may recover on its own. Every change is
// written into the rule as the operator makes it; Cancel keeps them (only
// the caller's "Add" undoes a new rule).
#include "kova/backup/Backup_Group.h"
#include "operator/Operator_Dialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTreeWidget;
class QWidget;
class TAbstractQelUnit;
class TUnit_Factory;

class TBackup_Rule_Form : public TOperator_Dialog {
    Q_OBJECT
public:
    TBackup_Rule_Form(TUnit_Factory* factory, TBackupGroupRuleItem& rule, TBackupGroup& group,
        QWidget* parent = nullptr);

    // The texts of one criterion's row: slot, card type name, alarms.
    static QStringList CriterionRow(const TBackupRuleCriteriaItem& criterion);

    void FillUnitLists();
    void ShowRule();

    void btnAddCriterionClick();
    void btnEditCriterionClick();
    void btnDeleteCriterionClick();
    // Exclusion lists: Action false for ExcludedRuleUnits, true for
    // ExcludedActionUnits.
    void AddExclusion(bool action);
    void DeleteExclusion(bool action);

    QLineEdit* edtRuleDescription = nullptr;
    QTabWidget* pcRule = nullptr;
    QTreeWidget* lvRules = nullptr;
    QLabel* lblNoCriteria = nullptr;
    QPushButton* btnAddCriterion = nullptr;
    QPushButton* btnEditCriterion = nullptr;
    QPushButton* btnDeleteCriterion = nullptr;
    QTreeWidget* lvRuleExclusion = nullptr;
    QPushButton* btnAddRuleExclusion = nullptr;
    QPushButton* btnDeleteRuleExclusion = nullptr;
    QSpinBox* edtRulePriority = nullptr;
    QComboBox* cmbRuleAppliedTo = nullptr;
    QComboBox* cmbRuleExtension = nullptr;
    QComboBox* cmbAction = nullptr;
    QSpinBox* sedMCUBackupPrimaryPreset = nullptr;
    QWidget* pnlGroupOfUnits = nullptr;
    QTreeWidget* lvActionExclusion = nullptr;
    QPushButton* btnAddActionExclusion = nullptr;
    QPushButton* btnDeleteActionExclusion = nullptr;
    QWidget* pnlSelectedUnit = nullptr;
    QComboBox* cmbSelectedUnit = nullptr;
    QCheckBox* chkAllowAutoRecovery = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    // The text shown while the rule has no criteria.
    static const char* const NoCriteriaText;

private:
    void BuildDefinitionPage(QWidget* page);
    void BuildActionPage(QWidget* page);
    void ApplyAction();
    void ShowExclusions(QTreeWidget* list, const QList<QByteArray>& serials);
    // The units of the factory in the group (by the group object's number).
    QList<TAbstractQelUnit*> GroupUnits() const;

    TUnit_Factory* m_factory;
    TBackupGroupRuleItem& m_rule;
    TBackupGroup& m_group;
    bool m_showing = false; // ShowRule fills the controls: nothing is written back
};
