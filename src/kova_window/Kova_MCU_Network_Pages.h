#pragma once
// The control card's "Network Configuration", "Settings" and "SNMP Config"
// pages: the rack's addresses, fallback mode, name and NAT addresses; its
// event log size, clock (manual or NTP) and unit password; its SNMP traps,
// communities and life-sign trap.
#include "kova_window/Kova_MCU_Page.h"

class QButtonGroup;
class QDateEdit;
class QTimeEdit;

class TKovaMCUNetworkPage : public TKovaMCUPage {
    Q_OBJECT
public:
    explicit TKovaMCUNetworkPage(TKova* unit);
    void Fill(const TKova_MCU_Configuration& rec) override;

    void rgpDefaultDuplexSettingClick(int item);

    QLineEdit* IP_Address_EditBox;
    QLineEdit* Submask_EditBox;
    QLineEdit* GateWay_EditBox;
    QLabel* MCU_Unit_Mac_Address_label;
    QGroupBox* rgpDefaultDuplexSetting;
    QButtonGroup* DuplexButtons;
    QGroupBox* gbxUnitName;
    QLineEdit* edtUnitName;
    QGroupBox* gbxMcuNatTraversal;
    std::array<QLineEdit*, 4> edtMcuNat {};
};

class TKovaMCUSettingsPage : public TKovaMCUPage {
    Q_OBJECT
public:
    explicit TKovaMCUSettingsPage(TKova* unit);
    void Fill(const TKova_MCU_Configuration& rec) override;
    // The rack's time has arrived: both pickers show it.
    void ShowUnitTime(const QDateTime& time);

    void rbManualDateTimeClick();
    void PickerChange();
    void btnSetFromPcClockClick();
    void Update_Time_ButtonClick();
    void Refresh_Time_ButtonClick();

    QComboBox* Log_File_Constrants_ComboBox;
    QRadioButton* rbManualDateTime;
    QRadioButton* rbNTPDateTime;
    QDateEdit* Date_Picker;
    QTimeEdit* Time_Picker;
    QPushButton* Update_Time_Button;
    QPushButton* Refresh_Time_Button;
    QPushButton* btnSetFromPcClock;
    QLineEdit* edtNTPServerPrimary;
    QLineEdit* edtNTPServerSecondary;
    QSpinBox* sedNTPSyncRate;
    QSpinBox* sedNTPGMTOffset;
    QWidget* pnlUnitPassword;
    QLineEdit* edtUnitPassword1;
    QLineEdit* edtUnitPassword2;
    QCheckBox* chkAuthenticationRequired;

private:
    // Pickers and refresh while manual, the NTP controls while NTP.
    void ApplyNtpRule();
    QList<QWidget*> m_manualControls;
    QList<QWidget*> m_ntpControls;
};

class TKovaMCUSnmpPage : public TKovaMCUPage {
    Q_OBJECT
public:
    explicit TKovaMCUSnmpPage(TKova* unit);
    void Fill(const TKova_MCU_Configuration& rec) override;

    std::array<QLineEdit*, 4> MCU_SNMP_Destination_IP_EditBox {};
    QLineEdit* eSNMPReadCommunity;
    QLineEdit* eSNMPWriteCommunity;
    QGroupBox* gbxMcuLifeSignTrap;
    QCheckBox* cbxMcuLifeSignTrapEnable;
    QSpinBox* spnMcuLifeSignMinutesInterval;
};
