#pragma once
// The voice card panel of the Kova window (card types 23 4-wire, 24 FXS,
// 25 FXO): board data, bus, hook states and I/O board on the Status tab;
// per channel signalling, attenuations, algorithm and ring-down, the
// country and the switch that applies channel A's settings to B-D.
#include "kova_window/Kova_Card_Page.h"

#include <array>

class TKova_Form;
class TStatusIndicator;

class TKovaVoicePanel : public TKovaCardPage<TKova_Voice_Configuration> {
    Q_OBJECT
public:
    explicit TKovaVoicePanel(TKova_Form& form);

    // Fills the panel from the voice card configuration of the selected
    // slot, under the loading flag.
    void ShowVoiceCardConfiguration();
    void Fill(const TKova_Voice_Configuration& rec) override;
    // Shows the voice card status of the given slot when it is the slot shown.
    void ShowVoiceCardStatus(int slot);

    // One channel's control changed (channel 0 = A); A copies to B-D
    // under the channel lock.
    enum TSetting { Signalling, Transmit, Receive, Algorithm, RingDown };
    void ChannelChange(TSetting setting, int channel);
    void FourWireChange(bool transmit, int channel);
    void chxLockChannelConfigClick(bool fourWire);

    KovaPages::TBusButtons Bus;
    QLabel* VoiceCard_Version_Label = nullptr;
    QLabel* VoiceCard_Type_Label = nullptr;
    QGroupBox* gbxSignallingStatus = nullptr;
    std::array<QLabel*, 4> lblSignallingStatus{};
    QGroupBox* gbxVoiceCardAlarmStatus = nullptr;
    TStatusIndicator* siVoiceCardIOBoardPresent = nullptr;
    QWidget* TwoWirePage = nullptr;
    QWidget* FourWirePage = nullptr;
    std::array<QComboBox*, 4> cmbSignallingMode{}, cmbTransmitAttenuation{}, cmbReceiveAttenuation{},
        cmbVoiceAlgorithm{};
    std::array<QCheckBox*, 4> chxAutomaticRingDown{};
    QWidget* pnlCountrySelection = nullptr;
    QComboBox* cmbVoiceCardCountryCode = nullptr;
    QCheckBox* chxLockChannelConfig = nullptr;
    QGroupBox* gbx4WireConfigOptions = nullptr;
    QComboBox *cmb4WireSignallingModeCh = nullptr, *cmb4WireTransmitAttenuationCh = nullptr,
              *cmb4WireReceiveAttenuationCh = nullptr, *cmb4WireVoiceAlgorithm = nullptr;
    std::array<QGroupBox*, 4> gbx4WireConfigOptionsCh{};
    std::array<QComboBox*, 4> cmb4WireTransmitAttenuation{}, cmb4WireReceiveAttenuation{};
    QGroupBox* gbx4WireConfigOptionsWithAttenuation = nullptr;
    QComboBox* cmb4WireVoiceAlgorithmExt = nullptr;
    QCheckBox* chxLockChannelConfig4Wire = nullptr;

private:
    void BuildStatusTab();
    void BuildTwoWirePage();
    void BuildFourWirePage();
    void FourWireAlgorithmChange(bool allChannels);

    TKova_Form& m_form;
};

void InstallKovaVoicePages(TKova_Form& form);
