#pragma once
// The control card's "HW Alarm" page (the seven relays: one alarm each from
// a list, or up to ten card-specific alarms each with the relay's invert
// and alarm-preset settings; automatic alarm clearing; "Clear Alarms"),
// its "Diagnostics" page (the seven alarm bits driven by hand) and the
// relay assignment dialog.
#include "kova_window/Kova_MCU_Page.h"

#include <QDialog>

class QListWidget;

// "Relay Alarm Assignment": moves alarms between the available and the
// assigned list; OK writes the assigned alarms' codes into the caller's
// ten entries, Cancel leaves them as they were.
class TAlarm_Relay_Assignment_Form : public QDialog {
    Q_OBJECT
public:
    TAlarm_Relay_Assignment_Form(QWidget* owner, std::array<uint16_t, 10>& entries, int relay, TKova& unit);

    void btnAssignClick();
    void btnUnassignClick();
    void btnOKClick();

    TMessageBoxFunction Ask;
    QLabel* lblRelay;
    QListWidget* lbAvailableAlarms;
    QListWidget* lbAssignedAlarms;
    QPushButton* btnAssign;
    QPushButton* btnUnassign;
    QPushButton* btnOK;
    QPushButton* btnCancel;

private:
    void ShowLists();
    static QList<uint16_t> SelectedCodes(QListWidget* list);
    std::array<uint16_t, 10>& m_entries;
    TKova_Relay_Assignment m_lists;
};

class TKovaMCUAlarmPage : public TKovaMCUPage {
    Q_OBJECT
public:
    explicit TKovaMCUAlarmPage(TKova* unit);
    void Fill(const TKova_MCU_Configuration& rec) override;

    // The selected relay's settings on the card-specific group (the
    // handlers store nothing meanwhile).
    void ShowRelaySettings();
    void AlarmComboBoxChange(int relay, int item);
    void ckxCardSpecificAlarmsClick();
    void cmbAlarmRelayChange();
    void btnEditRelayAlarmAssignmentClick();
    void cbxMCUAlarmPresetChange();
    void BitBtn1Click();
    // Enables both relay groups while the diagnostics box is off.
    void EnableAlarmGroups(bool diagnosticsOn);
    int SelectedRelay() const;

    // The dialog runs here (tests answer it).
    std::function<bool(TAlarm_Relay_Assignment_Form&)> RunAssignment;

    QCheckBox* MCU_Auto_Clear_HW_Alarm_CheckBox;
    QPushButton* BitBtn1;
    QGroupBox* gbxCardSpecificAlarms;
    QCheckBox* ckxCardSpecificAlarms;
    QGroupBox* gbAlarmConfiguration;
    std::array<QComboBox*, 7> Alarm_ComboBox {};
    QGroupBox* gbCardSpecificAlarmConfiguration;
    QComboBox* cmbAlarmRelay;
    QListWidget* lbConfiguredAlarms;
    QPushButton* btnEditRelayAlarmAssignment;
    QCheckBox* ckxInvertRelay;
    QLabel* lblMCUAlarmPreset;
    QComboBox* cbxMCUAlarmPreset;
    QCheckBox* ckxMCUAlarmPresetRevert;
    QCheckBox* chkEnableMCUAlarmPresetTimeout;
    QLabel* lblMCUAlarmPresetFailTime;
    QSpinBox* sedMCUAlarmPresetActivationTimeout;
    QCheckBox* chkEnableMCUAlarmPresetRevertTime;
    QLabel* lblMCUAlarmPresetRevertTime;
    QSpinBox* sedMCUAlarmPresetRevertTimeout;
    QGroupBox* gbxFanAlarms;
    std::array<QCheckBox*, 5> FanBoxes {}; // fans 1-4, invert trigger

private:
    void StoreRelay(const std::function<void(TKova_Relay_Settings&)>& change);
    void ApplyPresetRules();
    void ShowCardSpecificGroup(bool on);
    bool m_showingRelay = false;
    bool m_diagnosticsOn = false;
};

class TKovaMCUDiagnosticsPage : public TKovaMCUPage {
    Q_OBJECT
public:
    TKovaMCUDiagnosticsPage(TKova* unit, TKovaMCUAlarmPage* alarms);
    void Fill(const TKova_MCU_Configuration& rec) override;

    std::array<QCheckBox*, 7> Toggle_Alarm_Bit_CheckBox {};
    QCheckBox* Fan_Diagnostic_Enable_CheckBox;

private:
    TKovaMCUAlarmPage* m_alarms;
};
