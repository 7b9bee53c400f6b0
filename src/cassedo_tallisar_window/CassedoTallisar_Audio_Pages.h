#pragma once
// The audio codec panel (Status, Audio IO, Audio Profiles, Alarm Config)
// and the aux panel (Aux Data, Relays, Opto/Remote) of the codec unit's
// window.
//
// The pages hold no settings: every edit takes a fresh copy of the unit's
// codec, aux or MCU record through the unit (EditCodecRecord, ...), changes
// one field and stores it back, so the unit refuses a read-only user or
// view, a remote lock-out and the window's own fills; while the window fills
// its controls (Updating) no handler writes anything. The audio profile
// editor holds the profile on its controls and tells the unit of each
// change; the commit reads it back (ReadAudioProfile).
#include "cassedo_tallisar/CassedoTallisar.h"
#include "cassedo_tallisar/CassedoTallisar_Utils.h"

#include <QObject>
#include <QPixmap>
#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTabWidget;
class QWidget;
class TCassedoTallisar_Form;
class TCassedoTallisar_Radio_Group;
class QPushButton;
class TKWLed;
class TStatusIndicator;

class TCassedoTallisar_Audio_Pages : public QObject {
    Q_OBJECT
public:
    explicit TCassedoTallisar_Audio_Pages(TCassedoTallisar_Form& form);

    // Texts of the operator's refusals, as the unit window words them.
    static constexpr const char* UnsupportedAlgorithmText = "Unsupported Algorithm!";
    static constexpr const char* EditUnsupportedText
        = "You have to select a supported Audio Agorithm to edit this Audio Profile";
    static constexpr const char* AlgorithmNotIsdnText
        = "This algorithm is not ISDN compatible.\r\nThis makes this profile not ISDN applicable.";
    static constexpr const char* PellaroChannelsText
        = "This bitrate requires more than 4 ISDN channels. This bitrate is not compatible with the Pellaro.";
    static constexpr const char* IsdnModeText = "The selected algorithm cannot be used in ISDN mode";
    static constexpr const char* ChangeAudioProfileQuestion = "Are you sure you wish to change the audio profile?";

    // "Set this &Profile on the Unit" of the Audio Profiles page: after the
    // question, the unit applies the profile shown with the chosen algorithm.
    QPushButton* btnSetAudioProfile = nullptr;
    void btnSetAudioProfileClick();

    // ---- Status page
    QLabel* staASAlgo = nullptr;
    QLabel* staASRate = nullptr;
    QLabel* staASIMux = nullptr;
    QLabel* staASMpegMode = nullptr;
    QLabel* staASMPegRate = nullptr;
    // Output left/right and input left/right: disabled, OK, FAILED.
    std::array<std::array<QLabel*, 3>, 4> ChannelAlarmImages {};
    QLabel* AutoSync_OK_Image = nullptr;
    QLabel* AutoSync_FAILED_Image = nullptr;
    QLabel* lblLeftInputAudioAlarm = nullptr;
    QLabel* lblRightInputAudioAlarm = nullptr;
    QWidget* pnlLodiStatus = nullptr;
    TStatusIndicator* ssiLossOfDigitalInput = nullptr;
    QLineEdit* edtAutoTestAudioAlgo = nullptr;
    QLineEdit* edtAutoTestAudioRate = nullptr;

    // ---- Audio IO
    TCassedoTallisar_Radio_Group* rgpIOImpedance = nullptr;
    TCassedoTallisar_Radio_Group* rgpInputImpedance = nullptr;
    TCassedoTallisar_Radio_Group* rgpOutputImpedance = nullptr;
    QCheckBox* cbxImpLinkOutputInput = nullptr;
    TCassedoTallisar_Radio_Group* rgpDigitalOpFso = nullptr;
    QCheckBox* cbxAudioLoopback = nullptr;
    TCassedoTallisar_Radio_Group* rgrAudioLoopBack = nullptr;
    QLabel* labAudioLoopbackOn = nullptr;
    QCheckBox* chkIsdnMonoLR = nullptr;
    QGroupBox* gbxClipLevels = nullptr;
    QComboBox* cmbInputClipLevel = nullptr;
    QComboBox* cmbOutputClipLevel = nullptr;

    // ---- Audio Profiles (the form holds the controls it shares)
    QLabel* lblDualDestinationMode = nullptr;
    QLabel* labISDNLinesRqd = nullptr;
    TCassedoTallisar_Radio_Group* rgpAesPassMode = nullptr;

    // ---- Alarm Config
    QCheckBox* ckxAudioActivityLeft = nullptr;
    QCheckBox* ckxAudioActivityRight = nullptr;
    QCheckBox* ckxAudioActivityLeftInput = nullptr;
    QCheckBox* ckxAudioActivityRightInput = nullptr;
    QComboBox* cbxAudioActivityLeft = nullptr;
    QComboBox* cbxAudioActivityRight = nullptr;
    QComboBox* cbxAudioActivityLeftInput = nullptr;
    QComboBox* cbxAudioActivityRightInput = nullptr;
    QLabel* labDbuFs = nullptr;
    QLabel* labDbuFsInput = nullptr;
    QSpinBox* SpinEdit1 = nullptr;
    QSpinBox* SpinEdit2 = nullptr;
    QGroupBox* gpxInputSilenceDetect = nullptr;
    QLabel* lblReducedBandwidthWarning = nullptr;
    QCheckBox* ckxDigitalInputLoss = nullptr;
    QCheckBox* ckxSwitchoverEnabled = nullptr;
    QSpinBox* jseSwitchoverSecs = nullptr;

    // ---- Aux Data, Relays, Opto/Remote
    QCheckBox* ckxAuxDataEnable = nullptr;
    TCassedoTallisar_Radio_Group* rgpAuxDataBaudDSP = nullptr;
    QCheckBox* ckxRe66x = nullptr;
    TCassedoTallisar_Radio_Group* rdgPulseStretching = nullptr;
    TCassedoTallisar_Radio_Group* rgpRemoteControlMode = nullptr;
    TCassedoTallisar_Radio_Group* rgpContactClosures = nullptr;
    TCassedoTallisar_Radio_Group* rgp4Or7Optos = nullptr;
    QGroupBox* gpxOptoStatus = nullptr;
    QGroupBox* gpxGUIRelayControl = nullptr;
    std::array<QCheckBox*, 7> ckxRelayOp {};
    std::array<QLabel*, 7> RelayLabels {};
    std::array<QLabel*, 7> OptoLabels {};
    std::array<TKWLed*, 7> ledOpto {};
    std::array<QLabel*, 8> imgRelayStatus {};
    QLabel* imgRelayOpen = nullptr;
    QLabel* imgRelayClosed = nullptr;

    // ---- Displays (the unit's fills and status)
    void ShowCodecConfiguration(const TCassedoTallisar_CODEC_Configuration& rec);
    void ShowAudioStatusCodecSettings(const TCassedoTallisar_Codec_Settings& settings);
    void ShowAudioAlarms(const TCassedoTallisar_CODEC_Configuration& rec, bool leftOutput, bool rightOutput,
        bool autoSyncFailure, bool leftInputSilence, bool rightInputSilence, bool digitalInputLoss);
    void SetAudioActivityUnits(bool dBFs);
    void ShowAuxConfiguration(const TCassedoTallisar_Aux_Configuration& rec, bool stereoPossible);
    void ShowRelayOptoStates(quint8 relays, quint8 optos);
    void UpdateAuxControls();
    void UpdateOptoCountChoice();
    void UpdateRelayOptoEnabling();
    void UpdateLoopbackChoices();
    void UpdateDualDestinationNote();
    // The audio profile editor.
    void ShowAudioProfile(const TAudioProfile& profile);
    void ShowProfileAlgorithm(const TCassedoTallisar_Codec_Settings& settings);
    void UpdateImuxChoices(int algorithm, int rate);
    void UpdateMpegModeChoices(int algorithm, int rate);
    void SelectEnabledMpegRate();
    void SetMpegRateChoices(int algorithm);
    void ShowIsdnLinesRequired(int channels);
    void SetCodecRateList(const QList<QByteArray>& rates, int select);
    void ReadAudioProfile(TAudioProfile& profile) const;
    // The algorithm chosen in the list (-1: none).
    int SelectedAlgorithm() const;

    // ---- Handlers (the operator's changes)
    void AudioIOChangeEvent();
    void rgrAudioLoopBackClick();
    void cbxAudioLoopBackClick();
    void chkIsdnMonoLRClick();
    void cmbInputClipLevelChange();
    void cmbOutputClipLevelChange();
    void AudioActivityClick(QCheckBox* box, int which);
    void AudioActivityLevelChange(QComboBox* combo, int which);
    void TimeoutChange(QSpinBox* spin, bool output);
    void TimeoutExit(QSpinBox* spin, bool output);
    void ckxDigitalInputLossClick();
    void ckxSwitchoverEnabledClick();
    void jseSwitchoverSecsChange();
    void speAudioProfileNoChange();
    void cbxCodecAlgorithmChange();
    void cbxCodecRateChange();
    void ckxISDNCompatibleClick();
    void AudioProfileVisualControlChange(QObject* sender);
    void pgcAudioSetupChanging(int leaving);
    void pgcAudioSetupChange();
    void rgpChannelSetupClick();
    void ckxAuxDataEnableClick();
    void ckxRe66xClick();
    void rgpAuxDataEnablesClick();
    void rgpAuxDataBaudDSPClick();
    void rgpRelayModeClick();
    void ckxRelayOp1Click(QObject* sender);
    void rgpRemoteControlModeClick();
    void rgpContactClosuresClick();
    void rgp4Or7OptosClick();
    void rdgPulseStretchingClick();
    void pgcAuxChange();

private:
    void Build();
    void BuildStatus(QWidget* page);
    void BuildAudioIO(QWidget* page);
    void BuildProfiles(QWidget* page);
    void BuildAlarms(QWidget* page);
    void BuildAux();
    void Connect();
    TCassedoTallisar* Unit() const;
    bool Updating() const;
    bool Loading() const;
    // The handler's guard: the window fills, or the unit stores a record.
    bool Guarded() const { return Updating() || Loading(); }
    void Warn(const char* text);
    // The codec, aux and MCU records of the unit (a default record when none
    // is held).
    TCassedoTallisar_CODEC_Configuration Codec() const;
    TCassedoTallisar_Aux_Configuration Aux() const;
    int PrimaryMode() const;
    TAlgorithmSet ExcludedAlgorithms() const;
    // The algorithm list shows "Unsupported Algorithm!": beep, warn, show
    // the stored profile again; true when so.
    bool RefuseUnsupported();
    bool AlgorithmUnsupported() const;
    void UncheckIsdnApplicable();
    void ShowLoopbackOn(int value);
    void ApplyRemoteControlMode(int index);
    void SetRelayPicture(int index, bool closed);

    TCassedoTallisar_Form& m_form;
    int m_audioPage = 0;
};

// Builds the audio codec and aux panels' pages into the window.
void InstallAudioPages(TCassedoTallisar_Form& form);
