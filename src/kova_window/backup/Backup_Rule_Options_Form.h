#pragma once
// The criterion editor ("Backup Rule"): the card slot, how its status is
// read, the alarm types and whether any or none of them must be on. It
// changes the criterion only on OK.
#include "kova/backup/Backup_Group.h"
#include "operator/Operator_Dialog.h"

class QComboBox;
class QListWidget;
class QPushButton;
class TUnit_Factory;

class TBackup_Rule_Options_Form : public TOperator_Dialog {
    Q_OBJECT
public:
    TBackup_Rule_Options_Form(TUnit_Factory* factory, TBackupRuleCriteriaItem& criterion, TBackupGroupRuleItem& rule,
        TBackupGroup& group, QWidget* parent = nullptr);

    // The alarm type each check-list item stands for, by card type.
    static QList<TBackupSystemAlarmType> AlarmItems(TBackupSystemCardType cardType);
    // The check-list texts of a card type, in item order.
    static QStringList AlarmItemTexts(TBackupSystemCardType cardType);

    void FillCardTypes();
    void FillAlarmList();
    void ShowCriterion();
    bool HasAlarm(TBackupSystemAlarmType alarmType) const;

    QComboBox* cmbSlot = nullptr;
    QComboBox* cmbCardType = nullptr;
    QListWidget* lbAlarms = nullptr;
    QComboBox* cmbRuleInverted = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    void btnOKClick();
    TBackupSystemCardType ShownCardType() const;

    TBackupRuleCriteriaItem& m_criterion;
};
