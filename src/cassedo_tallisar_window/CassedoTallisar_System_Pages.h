#pragma once
// The system setup pages of the codec unit's window (the MCU panel): Status,
// IP Interfaces, Time, Passwords (tab hidden), Firmware, Factory Defaults,
// SNMP Settings and Unit Settings.
//
// Every edit handler takes a fresh copy of the unit's MCU (or codec) record,
// changes its one field and hands the record back to the unit's setter,
// which refuses while the unit stores a received configuration or its view
// is read-only; nothing is sent while a setting is edited. The Time page
// sends or asks for the unit's clock at once. The pages work on the unit the
// window shows now (the window is rebound from unit to unit).
#include "cassedo_tallisar_window/CassedoTallisar_Record_Page.h"

#include <QDateTime>
#include <array>
#include <functional>
#include <limits>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTimeEdit;
class QToolButton;
class TStatusIndicator;

namespace CassedoTallisarPages {
// The item texts of the port speed choices.
extern const char* const ControlItems[3];
extern const char* const SettingItems[4];
extern const char* const FallbackItems[3];
// The firmware files in the order of the window's size list.
enum TFirmwareFile { ImageBin, RomBin, MainBit, DspBin, IsdnS, FirmwareFileCount };
extern const char* const FirmwareFileNames[FirmwareFileCount];

// A spin value converted into the width of its field: false (with a
// console line naming the control) when it does not fit; nothing throws.
void ReportRangeError(const char* control, qint64 value);
template <class Field> bool FitField(qint64 value, Field& out, const char* control)
{
    if (value < qint64(std::numeric_limits<Field>::min()) || value > qint64(std::numeric_limits<Field>::max())) {
        ReportRangeError(control, value);
        return false;
    }
    out = Field(value);
    return true;
}
} // namespace CassedoTallisarPages

class TCassedoTallisar_Form;

// Builds the system setup pages into the window's MCU panel and ties them
// to the window (the unit it shows, its Updating mark, its box).
void InstallSystemPages(TCassedoTallisar_Form& form);
// What a set of the window's pages asks of it; once Alive is cleared (the
// set has gone with the window's own part) the answers are "no unit, no
// window".
TCassedoTallisar_Pages_Host WindowPagesHost(TCassedoTallisar_Form& form, const std::shared_ptr<bool>& alive);

// A page of the MCU panel: a record page of the unit's MCU record, whose
// edits go through the unit's setter (refused silently while a received
// configuration is stored, with a console line in a read-only view).
class TCassedoTallisar_System_Page : public TCassedoTallisar_Record_Page<TCassedoTallisar_MCU_Configuration> {
    Q_OBJECT
public:
    TCassedoTallisar_System_Page(const TCassedoTallisar_Pages_Host& host, const char* objectName);

protected:
    // Copy, change one field, store back through the unit's setter (false:
    // no record, the window fills, or nothing was stored).
    bool Edit(const std::function<void(TCassedoTallisar_MCU_Configuration&)>& edit) override;
};

class TCassedoTallisar_Status_Page : public TCassedoTallisar_System_Page {
    Q_OBJECT
public:
    explicit TCassedoTallisar_Status_Page(const TCassedoTallisar_Pages_Host& host);

    QLabel* MCU_Card_Code_Version_Label;
    QLabel* MCU_Card_Serial_Number_Label;
    QLabel* lblISDNRevision;
    QLabel* lblDspVersion;
    QLabel* CODEC_Xil_Version_Label;
    QGroupBox* gbxUnitStatus;
    QLabel* labFrameTemp;
    QLabel* labFan1Speed;
    QLabel* labFan2Speed;
    QWidget* pnlUnitStatusFan2Speed;
    QWidget* pnlUnitStatusPsu1;
    QWidget* pnlUnitStatusPsu2;
    QWidget* pnlUnitStatusFan2;
    TStatusIndicator* siPsu1;
    TStatusIndicator* siPsu2;
    TStatusIndicator* siFan1Stall;
    TStatusIndicator* siFan2Stall;
};

class TCassedoTallisar_Interfaces_Page : public TCassedoTallisar_System_Page {
    Q_OBJECT
public:
    explicit TCassedoTallisar_Interfaces_Page(const TCassedoTallisar_Pages_Host& host);
    void Fill(const TCassedoTallisar_MCU_Configuration& rec) override;

    // Port speed: Setting is offered for Restricted Auto and Manual,
    // Fallback for Auto.
    void UpdatePortSpeedControls();
    void cmbControlChange(int item);
    void cmbFallbackChange(int item);

    QGroupBox* GroupBox2;
    QLineEdit* IP_Address_EditBox;
    QLineEdit* Submask_EditBox;
    QLineEdit* GateWay_EditBox;
    QLabel* staMACAddress;
    QWidget* pnlDnsSettings;
    QLineEdit* edtPreferredDNS;
    QLineEdit* edtAlternateDNS;
    QGroupBox* gbxNetwork2;
    QLineEdit* IP_Address2_EditBox;
    QLineEdit* Submask2_EditBox;
    QLineEdit* GateWay2_EditBox;
    QLabel* staMACAddress2;
    QGroupBox* gbxPortSpeed;
    QComboBox* cmbControl;
    QComboBox* cmbCurrent;
    QComboBox* cmbFallback;
    QLabel* lblLinkActive;
    QLabel* lblLinkSpeed;
};

class TCassedoTallisar_Time_Page : public TCassedoTallisar_System_Page {
    Q_OBJECT
public:
    explicit TCassedoTallisar_Time_Page(const TCassedoTallisar_Pages_Host& host);
    void Fill(const TCassedoTallisar_MCU_Configuration& rec) override;

    // The unit's clock as it arrived (the pickers change, nothing is stored).
    void ShowUnitTime(const QDateTime& time);
    void PickerChange();
    void ckxSetFromPCClockClick();
    void SetPcClockMode(bool on);
    void Update_Time_ButtonClick();
    void Refresh_Time_ButtonClick();
    void chkNtpEnabledClick();
    // A value for the spins' fields, refused (a console line) when too wide
    // for its field, whatever the spin allows.
    void edtNtpSyncTimeChange(qint64 value);
    void edtNtpGmtOffsetChange(qint64 value);

    // The PC's clock (tests set their own; none: the system clock).
    std::function<QDateTime()> PcClock;
    QDateTime PcNow() const;
    bool SetFromPcClock = false;

    QGroupBox* GroupBox19;
    QDateEdit* Date_Picker;
    QTimeEdit* Time_Picker;
    QCheckBox* ckxSetFromPCClock;
    QLabel* imgClock;
    QPushButton* Update_Time_Button;
    QPushButton* Refresh_Time_Button;
    QGroupBox* gbxNtpSettings;
    QCheckBox* chkNtpEnabled;
    QLineEdit* edtNtpPrimaryAddress;
    QLineEdit* edtNtpSecondaryAddress;
    QSpinBox* edtNtpSyncTime;
    QSpinBox* edtNtpGmtOffset;
};

class TCassedoTallisar_Passwords_Page : public TCassedoTallisar_System_Page {
    Q_OBJECT
public:
    explicit TCassedoTallisar_Passwords_Page(const TCassedoTallisar_Pages_Host& host);

    QLineEdit* Edit1;
    QLineEdit* Edit2;
};

class TCassedoTallisar_Firmware_Page : public TCassedoTallisar_System_Page {
    Q_OBJECT
public:
    explicit TCassedoTallisar_Firmware_Page(const TCassedoTallisar_Pages_Host& host);

    // Sizes of the firmware files found (0: not found), in the order of
    // FirmwareFileNames; the check boxes choose what goes to the unit.
    std::array<qint64, CassedoTallisarPages::FirmwareFileCount> FirmwareFileSizes {};
    void ExamineFirmwareFolder(const QString& folder);
    void Firmware_Path_EditBoxChange();
    void sbtTextPathOKClick();
    // The checks before a firmware upload, in order; every refusal ends it.
    void bbtUpdateFirmwareClick();
    // On exactly when no transfer runs, reception goes on, the upgrade box
    // is enabled and the read-only sweep does not run.
    void UpdateFirmwareButton();
    void ShowUploadProgress(const QString& text);
    // "Switch Unit to Standby" (both buttons): primary mode, selection and
    // backup mode to 0; stand-by takes effect when the operator commits.
    void bbtSwitchToStandbyClick();
    QCheckBox* FileCheckBox(CassedoTallisarPages::TFirmwareFile file) const { return m_files[file].Check; }
    QLabel* FileSizeLabel(CassedoTallisarPages::TFirmwareFile file) const { return m_files[file].Size; }

    QGroupBox* GroupBox17;
    QLineEdit* Firmware_Path_EditBox;
    QToolButton* sbtTextPathOK;
    QPushButton* btnFirmwarePathBrowse;
    QGroupBox* GroupBox18;
    QCheckBox* ckxBootLoader;
    QCheckBox* ckxMcuImage;
    QCheckBox* ckxXilinxImage;
    QCheckBox* ckxDSPImage;
    QCheckBox* ckxISDNImage;
    QLabel* labISDNImageSize;
    QPushButton* bbtUpdateFirmware;
    QPushButton* bbtSwitchToStandby;
    QLabel* Upload_Progress_Label;
    QGroupBox* grpFirmwareUpdatePkg;
    QLineEdit* edtFirmwarePackage;
    QPushButton* btnUpgradePkg;

private:
    struct TFileRow {
        QCheckBox* Check = nullptr;
        QLabel* Size = nullptr;
    };
    std::array<TFileRow, CassedoTallisarPages::FirmwareFileCount> m_files {};
};

class TCassedoTallisar_Defaults_Page : public TCassedoTallisar_System_Page {
    Q_OBJECT
public:
    explicit TCassedoTallisar_Defaults_Page(const TCassedoTallisar_Pages_Host& host);

    void chkClearConfigFilesClick();

    QPushButton* Restore_Defaults_Button;
    QPushButton* btnDeleteConfigFiles;
    QGroupBox* gpxDeleteconfigFiles;
    QCheckBox* chkClearConfigFiles;
    QCheckBox* chkClearAudioProfiles;
    QCheckBox* chkClearIPProfiles;
    QCheckBox* chkClearISDNProfiles;
    QCheckBox* chkClearLogs;
    QPushButton* btnDeleteConfigFilesOK;
    QPushButton* btnDeleteConfigFilesCancel;
    QPushButton* BitBtn1;
};

class TCassedoTallisar_Snmp_Page : public TCassedoTallisar_System_Page {
    Q_OBJECT
public:
    explicit TCassedoTallisar_Snmp_Page(const TCassedoTallisar_Pages_Host& host);
    void Fill(const TCassedoTallisar_MCU_Configuration& rec) override;

    // The five trap boxes and edits share one handler each, told apart by
    // their Tag (0-4); another Tag writes nothing.
    void eTrapDestination1Change(QLineEdit* sender);
    void cbxEnableTrap1Click(QCheckBox* sender);

    std::array<QLineEdit*, 5> eTrapDestination {};
    std::array<QCheckBox*, 5> cbxEnableTrap {};
    QGroupBox* gbxCommunityStrings;
    QLineEdit* edtSNMPReadCommunity;
    QLineEdit* edtSNMPWriteCommunity;
};

class TCassedoTallisar_Unit_Settings_Page : public TCassedoTallisar_System_Page {
    Q_OBJECT
public:
    explicit TCassedoTallisar_Unit_Settings_Page(const TCassedoTallisar_Pages_Host& host);

    void chkLogsEnabledClick();
    // The password typings are masked and forgotten here when the window
    // closes or shows another unit.
    void ClearPasswordTypings();

    QGroupBox* gbxLogSettings;
    QCheckBox* chkLogsEnabled;
    QGroupBox* gbxAlarmSurpression;
    QWidget* pnlPsu2AlarmSuppression;
    QCheckBox* chkSurpressPSU2Alarms;
    QWidget* pnlFanAlarmSuppression;
    QCheckBox* chkSuppressFanAlarms;
    QWidget* pnlUnitPassword;
    QLineEdit* edtUnitPassword1;
    QLineEdit* edtUnitPassword2;
    QCheckBox* chkAuthenticationRequired;
};

// The MCU panel's tab pages the system pages go into.
struct TCassedoTallisar_Mcu_Sheets {
    QTabWidget* PageControl2 = nullptr;
    QWidget* Status = nullptr;
    QWidget* Interfaces = nullptr;
    QWidget* Time = nullptr;
    QWidget* Passwords = nullptr;
    QWidget* Firmware = nullptr;
    QWidget* Defaults = nullptr;
    QWidget* Snmp = nullptr;
    QWidget* UnitSettings = nullptr;
};

// The MCU panel's pages together, and the window's system setup display:
// the window makes one, hands it its tab pages, and forwards the unit's
// display calls to it.
class TCassedoTallisar_System_Pages {
public:
    explicit TCassedoTallisar_System_Pages(TCassedoTallisar_Pages_Host host);
    // Forgets the typings; the pages see no window from then on.
    ~TCassedoTallisar_System_Pages();

    // Puts each page into its tab page (each with a layout of its own).
    void Build(const TCassedoTallisar_Mcu_Sheets& sheets);

    // Fills the pages from an MCU record (the window's Updating flag is the
    // caller's).
    void ShowMcuConfiguration(const TCassedoTallisar_MCU_Configuration& rec);
    void ShowFpgaRevision(const QByteArray& text);
    void ShowUnitTime(const QDateTime& time);
    // The Firmware and Factory Defaults pages place "Switch Unit to Standby"
    // when they are shown.
    void PageControl2Change();
    // Forgets the password typings on the pages (masked edits emptied).
    void ClearPasswordTypings();

    TCassedoTallisar_Pages_Host Host;
    // Cleared when this goes: the host's calls then answer "no window".
    std::shared_ptr<bool> Alive;
    TCassedoTallisar_Mcu_Sheets Sheets;
    TCassedoTallisar_Status_Page* Status = nullptr;
    TCassedoTallisar_Interfaces_Page* Interfaces = nullptr;
    TCassedoTallisar_Time_Page* Time = nullptr;
    TCassedoTallisar_Passwords_Page* Passwords = nullptr;
    TCassedoTallisar_Firmware_Page* Firmware = nullptr;
    TCassedoTallisar_Defaults_Page* Defaults = nullptr;
    TCassedoTallisar_Snmp_Page* Snmp = nullptr;
    TCassedoTallisar_Unit_Settings_Page* UnitSettings = nullptr;
};
