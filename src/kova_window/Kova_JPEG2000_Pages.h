#pragma once
// The JPEG2000 card panel of the Kova window (26 encoder, 27 decoder): the
// SDI input, coding settings and audio levels on the Status tab, the video
// settings, and the embedded audio channels (at most eight).
#include "kova_window/Kova_Card_Page.h"

#include <array>

class QButtonGroup;
class TKova_Form;
class TLevelBar;
class TStatusIndicator;

class TKovaJPEG2000Panel : public TKovaCardPage<TKova_JPEG2000_Configuration> {
    Q_OBJECT
public:
    explicit TKovaJPEG2000Panel(TKova_Form& form);

    // Fills the panel from the JPEG2000 configuration of the selected slot,
    // under the loading flag.
    void ShowJPEG2000Configuration();
    void Fill(const TKova_JPEG2000_Configuration& rec) override;
    // Shows the JPEG2000 card status of the given slot when it is the slot shown.
    void ShowJPEG2000Status(int slot);
    void chkAudioChannelClick(int channel);

    QLabel* lblJpeg2000CardCodeVersion = nullptr;
    QLabel* lblJpeg2000CardType = nullptr;
    // OFF bus, bus B and bus C (bus code 3).
    KovaPages::TBusButtons Bus;
    QRadioButton* JPeg2000_Off_Bus_RadioButton = nullptr;
    QRadioButton* JPeg2000_ON_Bus_B_RadioButton = nullptr;
    QRadioButton* JPeg2000_ON_Bus_RadioButton = nullptr; // bus C
    QLabel* lblVideoFormat = nullptr;
    QLabel* lblInputVideoRate = nullptr;
    TStatusIndicator* ssiVideoSignalPresent = nullptr;
    QGroupBox* gbxJpeg2000Status = nullptr;
    QLabel *lblJpeg2000AlgorithmResolution = nullptr, *lblJPeg2kTargetBitrate = nullptr,
           *lblJPeg2kCodeStreamFormat = nullptr;
    std::array<TLevelBar*, 8> lvbJpeg2k{};
    std::array<QLabel*, 8> lblJpeg2kAudioChannelHeader{};
    QComboBox *cmbJpeg2000Bitrate = nullptr, *cmbJPeg2kBitPrecision = nullptr, *cmbJPeg2kCodeStream = nullptr;
    QGroupBox* grpWaveletTransform = nullptr;
    QButtonGroup* WaveletButtons = nullptr;
    QGroupBox* gbxVideoOutput = nullptr;
    QButtonGroup* VideoOutputButtons = nullptr;
    std::array<QCheckBox*, 16> chkAudioChannel{};
    QComboBox* cmbJPeg2kAudioAlgorithm = nullptr;

private:
    void BuildStatusTab();
    void BuildVideoTab();
    void BuildAudioTab();
    QButtonGroup* RadioGroup(QBoxLayout* layout, const char* name, const QString& title, const QStringList& items,
        QGroupBox** group);

    TKova_Form& m_form;
};

void InstallKovaJPEG2000Pages(TKova_Form& form);
