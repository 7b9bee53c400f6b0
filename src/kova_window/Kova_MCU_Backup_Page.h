#pragma once
// The control card's "Backup Configuration" page: the automatic E1/T1
// backup with its fail time and presets, the return to the primary link,
// the trigger line, AIS in backup, and the dual E1 card hot standby with
// its mode, bus, preferred start-up card and advanced line triggers.
#include "kova_window/Kova_MCU_Page.h"

class TKovaMCUBackupPage : public TKovaMCUPage {
    Q_OBJECT
public:
    explicit TKovaMCUBackupPage(TKova* unit);
    void Fill(const TKova_MCU_Configuration& rec) override;

    void MCU_AutoBackup_CheckBoxClick();
    void chkDualE1InstantBackupClick();
    void chkHotStandbyAdvancedOptionsClick();
    void Restore_Primary_ButtonClick();

    QCheckBox* MCU_AutoBackup_CheckBox;
    QLabel* MCU_Backup_Label;
    QSpinBox* MCU_Backup_Time_SpinEdit;
    QLabel* lblMCUBackupPrimaryPreset;
    QSpinBox* sedMCUBackupPrimaryPreset;
    QLabel* lblMCUBackupBackupPreset;
    QSpinBox* sedMCUBackupBackupPreset;
    QPushButton* Restore_Primary_Button;
    QWidget* pnlE1LineTrigger;
    QLabel* lblE1T1LineTrigger;
    QComboBox* cmbE1T1LineTrigger;
    QCheckBox* chkAISInBackup;
    QGroupBox* gbxDualE1InstantBackup;
    QCheckBox* chkDualE1InstantBackup;
    QGroupBox* grpDualE1Mode;
    QGroupBox* grpDualE1Bus;
    QGroupBox* grpE1PreferredStartup;
    QGroupBox* gbxE1DualInstantBackupOptions;
    QCheckBox* chkE1InstantBackupCombineBackupsOption;
    QCheckBox* chkHotStandbyAdvancedOptions;
    QGroupBox* gbxAdvancedHotStandbyOptions;
    // LOS 1, LOS 2, AIS 1, AIS 2, LOF 1, LOF 2, RAI 1, RAI 2, TBER 1, TBER 2.
    std::array<QCheckBox*, 10> LineFlags {};
    QSpinBox* sedHotstandbyBackupAdvancedFailTime;

private:
    QGroupBox* RadioGroup(const char* name, const char* caption, const char* const* items, int count,
        const std::function<void(int)>& store);
    void SelectRadio(QGroupBox* group, int item);
    void EnableAutoBackupSettings();
};
