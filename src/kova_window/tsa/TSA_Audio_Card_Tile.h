#pragma once
// The tile of an audio codec card (176 x 91): the card picture, the slot
// number and bus letter, the algorithm, bandwidth, mode and bit-rate lists
// while the card may change its settings, up to four GPI selectors in the
// alternate map, the channel switches and the count label; a removed card
// is painted red with "Removed". The lists show the card's list states
// (kova/tsa/TSA_Audio_Card.h) and hand the operator's choices to its handlers.
#include "kova/tsa/TSA_Audio_Card.h"
#include "kova_window/tsa/TSA_Card_Tile.h"

#include <array>

class QComboBox;
class QLabel;

class TTSA_Audio_Card_Tile : public TTSA_Card_Tile {
    Q_OBJECT
public:
    TTSA_Audio_Card_Tile(tsa::TTSA_Contribution_Audio_Card& card, QWidget* parent = nullptr);
    ~TTSA_Audio_Card_Tile() override;
    tsa::TTSA_Contribution_Audio_Card& AudioCard() const { return m_audio; }

    QComboBox* AlgorithmList = nullptr;
    QComboBox* BandwidthList = nullptr;
    QComboBox* ModeList = nullptr;
    QComboBox* BitRateList = nullptr;
    std::array<QComboBox*, 4> GpiSelectors{};
    QLabel* CountLabel = nullptr;
    // One switch per channel A-D: shows the "on" picture while the channel
    // is enabled (a press turns it off) and the "off" picture otherwise.
    std::array<QLabel*, 4> ChannelPictures{};
    // The hint a channel's picture shows in its current state.
    static QString ChannelHint(uint8_t cardType, int channel, bool on);

protected:
    void PaintContent(QPainter& painter) override;
    void CardChanged() override;

private:
    tsa::TTSA_Contribution_Audio_Card& m_audio;
};
