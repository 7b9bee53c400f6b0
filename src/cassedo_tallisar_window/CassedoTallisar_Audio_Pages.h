#pragma once
// The audio codec panel (Status, Audio IO, Audio Profiles, Alarm Config)
// and the aux panel (Aux Data, Relays, Opto/Remote) of the codec unit's
// window.
//
// The pages hold no settings: every edit takes a fresh copy of the unit's
// codec, aux or MCU record through the unit (EditCodecRecord, ...), changes
// one field and stores it back, so the unit refuses a read-only user or
// view, a remote lock-out and the window's own fills; while the window fills
// its controls (Updating) no handler writes anything. The aux panel's three
// pages are record pages of the aux record made of field rows; the rules
// across them stay with the panel (TCassedoTallisar_Audio_Pages). The audio
// profile editor holds the profile on its controls and tells the unit of
// each change; the commit reads it back (ReadAudioProfile).
#include "cassedo_tallisar/CassedoTallisar.h"
#include "cassedo_tallisar/CassedoTallisar_Utils.h"
#include "cassedo_tallisar_window/CassedoTallisar_Record_Page.h"

#include <QObject>
#include <QPixmap>
#include <array>
#include <memory>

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

// "Audio IO" and "Alarm Config", record pages of the unit's codec record
// (the panel keeps the impedances, the output clip level, the time-outs and
// the switchover, whose rules span several fields or another record).
using TCassedoTallisar_Codec_Page = TCassedoTallisar_Record_Page<TCassedoTallisar_CODEC_Configuration>;

class TCassedoTallisar_Audio_IO_Page : public TCassedoTallisar_Codec_Page {
    Q_OBJECT
public:
    explicit TCassedoTallisar_Audio_IO_Page(const TCassedoTallisar_Pages_Host& host);

    TCassedoTallisar_Radio_Group* rgpAudioIpSelect = nullptr;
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
};

class TCassedoTallisar_Alarm_Page : public TCassedoTallisar_Codec_Page {
    Q_OBJECT
public:
    explicit TCassedoTallisar_Alarm_Page(const TCassedoTallisar_Pages_Host& host);

    // Output left/right, input left/right: the detection boxes and their
    // thresholds.
    std::array<QCheckBox*, 4> Activity {};
    std::array<QComboBox*, 4> Levels {};
    QLabel* labDbuFs = nullptr;
    QLabel* labDbuFsInput = nullptr;
    QSpinBox* SpinEdit1 = nullptr;
    QSpinBox* SpinEdit2 = nullptr;
    QGroupBox* gpxInputSilenceDetect = nullptr;
    QLabel* lblReducedBandwidthWarning = nullptr;
    QCheckBox* ckxDigitalInputLoss = nullptr;
    QCheckBox* ckxSwitchoverEnabled = nullptr;
    QSpinBox* jseSwitchoverSecs = nullptr;
};

// The aux panel's pages, each a record page of the unit's aux record.
using TCassedoTallisar_Aux_Page = TCassedoTallisar_Record_Page<TCassedoTallisar_Aux_Configuration>;

// "Aux Data": enabled, the mode (Off, Embedded, IP), the baud rate, the
// channel and RE 66X.
class TCassedoTallisar_Aux_Data_Page : public TCassedoTallisar_Aux_Page {
    Q_OBJECT
public:
    explicit TCassedoTallisar_Aux_Data_Page(const TCassedoTallisar_Pages_Host& host);
    void Fill(const TCassedoTallisar_Aux_Configuration& rec) override;

    // The unit can carry stereo aux data: "Right" can be chosen and shown.
    bool StereoPossible = false;
    QCheckBox* ckxAuxDataEnable = nullptr;
    TCassedoTallisar_Radio_Group* rgpAuxDataEnables = nullptr;
    TCassedoTallisar_Radio_Group* rgpAuxDataBaudDSP = nullptr;
    TCassedoTallisar_Radio_Group* rgpChannelSetup = nullptr;
    QCheckBox* ckxRe66x = nullptr;
};

// "Relays": the relay mode, pulse stretching and the relays' pictures.
class TCassedoTallisar_Relays_Page : public TCassedoTallisar_Aux_Page {
    Q_OBJECT
public:
    explicit TCassedoTallisar_Relays_Page(const TCassedoTallisar_Pages_Host& host);

    TCassedoTallisar_Radio_Group* rgpRelayMode = nullptr;
    TCassedoTallisar_Radio_Group* rdgPulseStretching = nullptr;
    std::array<QLabel*, 8> imgRelayStatus {};
    QLabel* imgRelayOpen = nullptr;
    QLabel* imgRelayClosed = nullptr;
};

// "Opto/Remote": who sets the remote relays, the contact closures, four or
// seven optos, the optos' lamps and the remote unit's relay boxes.
class TCassedoTallisar_Opto_Page : public TCassedoTallisar_Aux_Page {
    Q_OBJECT
public:
    explicit TCassedoTallisar_Opto_Page(const TCassedoTallisar_Pages_Host& host);

    TCassedoTallisar_Radio_Group* rgpRemoteControlMode = nullptr;
    TCassedoTallisar_Radio_Group* rgpContactClosures = nullptr;
    TCassedoTallisar_Radio_Group* rgp4Or7Optos = nullptr;
    QGroupBox* gpxOptoStatus = nullptr;
    QGroupBox* gpxGUIRelayControl = nullptr;
    std::array<QCheckBox*, 7> ckxRelayOp {};
    std::array<QLabel*, 7> RelayLabels {};
    std::array<QLabel*, 7> OptoLabels {};
    std::array<TKWLed*, 7> ledOpto {};
};

class TCassedoTallisar_Audio_Pages : public QObject {
    Q_OBJECT
public:
    explicit TCassedoTallisar_Audio_Pages(TCassedoTallisar_Form& form);
    // The pages see no window from then on.
    ~TCassedoTallisar_Audio_Pages() override;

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

    // ---- Audio IO, Alarm Config, Aux Data, Relays, Opto/Remote: the pages
    // (the panel's rules reach their controls through them)
    TCassedoTallisar_Audio_IO_Page* AudioIO = nullptr;
    TCassedoTallisar_Alarm_Page* Alarms = nullptr;
    TCassedoTallisar_Aux_Data_Page* AuxData = nullptr;
    TCassedoTallisar_Relays_Page* Relays = nullptr;
    TCassedoTallisar_Opto_Page* Opto = nullptr;

    // ---- Audio Profiles (the form holds the controls it shares)
    QLabel* lblDualDestinationMode = nullptr;
    QLabel* labISDNLinesRqd = nullptr;
    TCassedoTallisar_Radio_Group* rgpAesPassMode = nullptr;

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
    void cmbOutputClipLevelChange();
    void TimeoutChange(QSpinBox* spin, bool output);
    void TimeoutExit(QSpinBox* spin, bool output);
    void ckxSwitchoverEnabledClick();
    void jseSwitchoverSecsChange();
    void speAudioProfileNoChange();
    void cbxCodecAlgorithmChange();
    void cbxCodecRateChange();
    void ckxISDNCompatibleClick();
    void AudioProfileVisualControlChange(QObject* sender);
    void pgcAudioSetupChanging(int leaving);
    void pgcAudioSetupChange();
    // A relay box of the remote unit (Tags 0-6; another sender stores
    // nothing).
    void ckxRelayOp1Click(QObject* sender);
    // An aux page stored a change: the choices it governs on the panel.
    void AuxStored(QWidget* control);
    void pgcAuxChange();

private:
    void Build();
    void BuildStatus(QWidget* page);
    void BuildProfiles(QWidget* page);
    void BuildAux(const TCassedoTallisar_Pages_Host& host);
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
    // Cleared when this goes: the pages' host then answers "no window".
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    int m_audioPage = 0;
};

// Builds the audio codec and aux panels' pages into the window.
void InstallAudioPages(TCassedoTallisar_Form& form);
