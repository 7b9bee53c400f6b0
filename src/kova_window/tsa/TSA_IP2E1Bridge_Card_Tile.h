#pragma once
// The tile of an IP-to-E1/T1 bridge card: the bridge picture, the channel
// and the number of time slots it uses, and the GPI list of the alternate
// map's transmit card.
#include "kova/tsa/TSA_IP2E1Bridge_Card.h"
#include "kova_window/tsa/TSA_Card_Tile.h"

class QComboBox;

class TTSA_IP2E1Bridge_Card_Tile : public TTSA_Card_Tile {
    Q_OBJECT
public:
    TTSA_IP2E1Bridge_Card_Tile(tsa::TTSA_Contribution_IP2E1Bridge_Card& card, QWidget* parent = nullptr);
    QComboBox* GpiList = nullptr;

protected:
    void PaintContent(QPainter& painter) override;
    void CardChanged() override;

private:
    tsa::TTSA_Contribution_IP2E1Bridge_Card& m_bridge;
};
