#pragma once
// The 176 x 91 tile of a contribution card: the frame every card shares (a
// red rectangle when selected, otherwise black with white top and left
// edges) over the card's own content. A press on the tile selects the card
// in its row. Card classes with their own pictures and controls derive
// from it and paint their content before the frame.
#include "tsa/TSA_Contribution_Card.h"

#include <QWidget>

class TTSA_Card_Tile : public QWidget {
    Q_OBJECT
public:
    TTSA_Card_Tile(tsa::TTSA_Contribution_Card& card, QWidget* parent = nullptr);
    ~TTSA_Card_Tile() override;
    tsa::TTSA_Contribution_Card& Card() const { return m_card; }
    // Paints are counted so a caller can tell whether one happened.
    int RepaintRequests() const { return m_repaints; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    // The card's own content, under the frame; the base writes its kind.
    virtual void PaintContent(class QPainter& painter);
    // The card asked for a repaint: a tile with controls brings them up to date.
    virtual void CardChanged() {}

private:
    tsa::TTSA_Contribution_Card& m_card;
    int m_repaints = 0;
};
