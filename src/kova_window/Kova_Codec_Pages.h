#pragma once
// The audio codec card's panel of the Kova window: the Status tab's bus
// buttons, supported codecs, alarm lamps and clocks; the "Digital Channel
// Status", "Codec Config" and "Alarm Config" tabs. The fill writes every
// control from the slot's record, the status replies drive the lamps, and
// each handler stores one field under the edit/apply rule.
#include "kova_window/Kova_Card_Page.h"

#include <array>
#include <functional>

class QLineEdit;
class QSpinBox;
class QTabWidget;
class TKova_Form;
class TStatusIndicator;

class TKovaCodecPanel : public TKovaCardPage<TKova_Codec_Configuration> {
    Q_OBJECT
public:
    explicit TKovaCodecPanel(TKova_Form& form);

    // Fills the panel from the codec configuration of the selected slot,
    // under the loading flag.
    void ShowCodecConfiguration();
    void Fill(const TKova_Codec_Configuration& rec) override;
    // Shows the codec card status of the given slot when it is the slot shown.
    void ShowCodecStatus(int slot);

    // Handlers.
    void Algorithm_ComboBoxChange();
    void Bandwidth_ComboBoxChange();
    void DigitalFsClick(uint8_t fso);
    void CODEC_RefClk_FallBack_Enables();
    void chkExtClkFallBkClick();
    void ExtFallBackFsoClick(uint8_t fso);
    void chkSRCRefModeDisableClick();
    void Phase_Enabled_CheckBoxClick();
    void lbNoAudioConfigurationChangeLinkClick();
    void Codec_PageControlChange();
    void ckxLossOfDigitalABClick();
    void sedAudioAlarmTimeOutChange();
    void edtExtendedSilenceDetectTimeoutChange();

    QComboBox* Algorithm_ComboBox = nullptr;
    QComboBox* Bandwidth_ComboBox = nullptr;
    QLabel* lbNoAudioConfigurationChange = nullptr;

private:
    void Build();
    void BuildStatusTab();
    void BuildDigitalStatusTab();
    void BuildConfigTab();
    void BuildAlarmConfigTab();
    int Slot() const;
    bool Mpeg320() const;
    void SetAlarmLamps(const TKova_Codec_Configuration& rec, uint8_t f1, uint8_t f3);
    void ShowAES3(int pair, const std::array<uint8_t, 3>& bytes);
    void ApplyCardType(uint8_t type);
    void SetTabVisible(QWidget* tab, bool visible);

    TKova_Form& m_form;
    QTabWidget* m_pages = nullptr;

public:
    // Status tab.
    KovaPages::TBusButtons Bus;
    QLabel* CODEC_Card_Code_Date_Label = nullptr;
    QLabel* Card_Build_Label = nullptr;
    QGroupBox* gbSupportedCodecs = nullptr;
    std::array<TStatusIndicator*, 8> CodecLamps{};
    QGroupBox* gbCurrentlyDecoding = nullptr;
    QLabel* lblCurrentAlgorithm = nullptr;
    QLabel* lblCurrentBandwidth = nullptr;
    QWidget* pnlCurrentDigitalFso = nullptr;
    QLabel* lblCurrentDigitalFso = nullptr;
    QGroupBox* gbAudioAlarmStatus = nullptr;
    QGroupBox* gbxAutoSyncAlarmStatus = nullptr;
    QWidget* panAutoSyncAB = nullptr;
    QLabel* labAutoSyncBFailure = nullptr;
    QLabel* labAutoSyncDFailure = nullptr;
    QGroupBox* gbxDigitalInputStatus = nullptr;
    QWidget* panLODInputsAB = nullptr;
    QLabel* Loss_of_Digital_Input_CD_Label = nullptr;
    std::array<KovaPages::TAlarmPictures, 10> Lamps{};
    QGroupBox* gbxClockAlarms = nullptr;
    QWidget* pnlRefClock = nullptr;
    QWidget* pnlCodecPllLock = nullptr;
    TStatusIndicator* Alarm_Ref_Clock = nullptr;
    TStatusIndicator* Alarm_Codec_PLL_Lock = nullptr;

    // Digital Channel Status tab (pairs AB and CD).
    QWidget* tsCodec_DigitalStatus = nullptr;
    std::array<QGroupBox*, 2> gbDigitalStatus{};
    std::array<QWidget*, 2> pnlDigitalChannelStatusPro{};
    struct TAES3Labels {
        QLabel *Format, *Type, *Emphasis, *Lock, *Frequency, *Mode, *Length;
    };
    std::array<TAES3Labels, 2> AES3{};

    // Codec Config tab.
    QWidget* Codec_Config_TabSheet = nullptr;
    QGroupBox* Digitial_Fso_GroupBox = nullptr;
    std::array<QRadioButton*, 4> DigitalFs{}; // 32, 44.1, 48 kHz, Ref
    QGroupBox* gbxAlgorithm = nullptr;
    QGroupBox* gbOptionalParams = nullptr;
    QWidget *pnlPayloadLoop = nullptr, *pnlDisableSRC = nullptr, *pnlPhaseLock = nullptr;
    QWidget *pnlAESValidityOverride = nullptr, *pnlSRCDisable = nullptr;
    QCheckBox *ckxPayloadLoopBack = nullptr, *ckxBroadcastFilter = nullptr, *Phase_Enabled_CheckBox = nullptr;
    QCheckBox *ckxAESValidBitOverride = nullptr, *chkSRCRefModeDisable = nullptr;
    QGroupBox* gbxExtClkFallBk = nullptr;
    QCheckBox* chkExtClkFallBk = nullptr;
    QLabel* lblExtFBFso = nullptr;
    std::array<QRadioButton*, 3> ExtFallBackFso{};
    QGroupBox* gbxInputMode = nullptr;
    std::array<QRadioButton*, 3> InputMode{};

    // Alarm Config tab.
    QWidget* tsCodec_AlarmConfig = nullptr;
    QGroupBox* gbxLossOfDigital = nullptr;
    QCheckBox *ckxLossOfDigitalAB = nullptr, *ckxLossOfDigitalCD = nullptr;
    QGroupBox* gbxDisableAutoSync = nullptr;
    std::array<QCheckBox*, 4> ckxAsyncAlarm{};
    QGroupBox* gbxAudioAlarmConfig = nullptr;
    std::array<QCheckBox*, 4> ckxAudioAlarm{};
    std::array<QComboBox*, 4> cbxAudioAlarmThreshold{};
    QWidget *pnlOldSilenceDetectTimeout = nullptr, *pnlExtendedSilenceDetectTimeout = nullptr;
    QSpinBox* sedAudioAlarmTimeOut = nullptr;
    QLineEdit* edtExtendedSilenceDetectTimeout = nullptr;
};

// Installs the codec panel's pages into the window.
void InstallKovaCodecPages(TKova_Form& form);
