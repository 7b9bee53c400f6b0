#pragma once
// The tiles of the drop-and-insert and cross-connection cards (176 x 91 on
// the shared tile frame): the card picture, the caption, "Using n
// Timeslot(s)" and, in the alternate map's transmit row, the GPI list.
#include "tsa/TSA_CrossConnect_Card.h"
#include "tsa/TSA_DropAndInsert_Card.h"
#include "ui/tsa/TSA_Card_Tile.h"

class QComboBox;

class TTSA_DropAndInsert_Card_Tile : public TTSA_Card_Tile {
    Q_OBJECT
public:
    TTSA_DropAndInsert_Card_Tile(tsa::TTSA_Contribution_Drop_And_Insert_Card& card, QWidget* parent = nullptr);
    QComboBox* GpiList = nullptr;

protected:
    void PaintContent(QPainter& painter) override;
    void CardChanged() override;

private:
    tsa::TTSA_Contribution_Drop_And_Insert_Card& m_card;
};

class TTSA_CrossConnection_Card_Tile : public TTSA_Card_Tile {
    Q_OBJECT
public:
    TTSA_CrossConnection_Card_Tile(tsa::TTSA_Contribution_CrossConnection_Card& card, QWidget* parent = nullptr);
    QComboBox* GpiList = nullptr;

protected:
    void PaintContent(QPainter& painter) override;
    void CardChanged() override;

private:
    tsa::TTSA_Contribution_CrossConnection_Card& m_card;
};
