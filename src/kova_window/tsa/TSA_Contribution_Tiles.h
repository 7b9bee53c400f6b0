#pragma once
// The tiles of the voice, aux data, X.21 and in-band cards (176 x 91 each,
// on the shared tile frame), and the one function the rows use to make the
// tile of any card. Each tile shows its card's list states and hands the
// operator's choices and switch presses to the card's handlers.
#include "kova/tsa/TSA_Aux_Card.h"
#include "kova/tsa/TSA_InBand_Card.h"
#include "kova/tsa/TSA_Voice_Card.h"
#include "kova/tsa/TSA_X21_Card.h"
#include "kova_window/tsa/TSA_Card_Tile.h"

#include <array>

class QComboBox;
class QLabel;
class QPainter;

// The tile of a card of any class.
TTSA_Card_Tile* MakeCardTile(tsa::TTSA_Contribution_Card& card, QWidget* parent);

class TTSA_Voice_Card_Tile : public TTSA_Card_Tile {
    Q_OBJECT
public:
    TTSA_Voice_Card_Tile(tsa::TTSA_Contribution_Voice_Card& card, QWidget* parent = nullptr);
    QComboBox* GpiList = nullptr;
    QLabel* CountLabel = nullptr;
    // Channels A-D: the "on" picture while enabled (a press disables it).
    std::array<QLabel*, 4> ChannelPictures{};
    static QString ChannelHint(int channel, bool on);

protected:
    void PaintContent(QPainter& painter) override;
    void CardChanged() override;

private:
    tsa::TTSA_Contribution_Voice_Card& m_voice;
};

class TTSA_Aux_Card_Tile : public TTSA_Card_Tile {
    Q_OBJECT
public:
    TTSA_Aux_Card_Tile(tsa::TTSA_Contribution_Aux_Card& card, QWidget* parent = nullptr);
    QComboBox* ModeList = nullptr;
    QComboBox* GpiList = nullptr;
    // One switch per channel group, shown in Enhanced mode.
    std::array<QLabel*, 5> ChannelButtons{};

protected:
    void PaintContent(QPainter& painter) override;
    void CardChanged() override;

private:
    tsa::TTSA_Contribution_Aux_Card& m_aux;
};

class TTSA_X21_Card_Tile : public TTSA_Card_Tile {
    Q_OBJECT
public:
    TTSA_X21_Card_Tile(tsa::TTSA_Contribution_X21_Over_IP& card, QWidget* parent = nullptr);
    QComboBox* RateList = nullptr;
    QComboBox* GpiList = nullptr;
    QLabel* UsageLabel = nullptr;
    QLabel* RateCaption = nullptr;

protected:
    void PaintContent(QPainter& painter) override;
    void CardChanged() override;

private:
    tsa::TTSA_Contribution_X21_Over_IP& m_x21;
};

class TTSA_InBand_Card_Tile : public TTSA_Card_Tile {
    Q_OBJECT
public:
    TTSA_InBand_Card_Tile(tsa::TTSA_Contribution_InBand_Card& card, QWidget* parent = nullptr);

protected:
    void PaintContent(QPainter& painter) override;

private:
    tsa::TTSA_Contribution_InBand_Card& m_inBand;
};
