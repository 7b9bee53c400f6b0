#pragma once
// The tile of a drop-and-insert or cross-connection card (176 x 91 on the
// shared tile frame): the card picture, its caption at y 36 (a cross
// connection's "[ X Retreive ]" / "[ X Write ]"), "Using n Timeslot(s)" at
// y 71 and, in the alternate map's transmit row, the GPI list.
#include "kova/tsa/TSA_Group_Card.h"
#include "kova_window/tsa/TSA_Card_Tile.h"

class QComboBox;

class TTSA_Group_Card_Tile : public TTSA_Card_Tile {
    Q_OBJECT
public:
    TTSA_Group_Card_Tile(tsa::TTSA_Contribution_Group_Card& card, QWidget* parent = nullptr);
    QComboBox* GpiList = nullptr;

protected:
    void PaintContent(QPainter& painter) override;
    void CardChanged() override;

private:
    tsa::TTSA_Contribution_Group_Card& m_card;
};
