/*
 * Links a card and its tile in both directions and draws the parts that tiles share. A press goes
 * to the card, and the card's OnRepaint comes back to refresh the controls and schedule a paint.
 * The frame is painted after PaintContent, so derived tiles can fill the whole rectangle.
 */
#include "ui/tsa/TSA_Card_Tile.h"

#include <QMouseEvent>
#include <QPainter>

using namespace tsa;

TTSA_Card_Tile::TTSA_Card_Tile(TTSA_Contribution_Card& card, QWidget* parent) : QWidget(parent), m_card(card)
{
    setObjectName(QStringLiteral("TTSA_Contribution_Card"));
    setGeometry(card.Left, TTSA_Contribution_Card::TileTop, TTSA_Contribution_Card::TileWidth,
        TTSA_Contribution_Card::TileHeight);
    m_card.OnRepaint = [this] {
        ++m_repaints;
        CardChanged();
        update();
    };
}

// The callback captures this tile, so it must go before the tile does; the card must still exist
// here.
TTSA_Card_Tile::~TTSA_Card_Tile() { m_card.OnRepaint = nullptr; }

void TTSA_Card_Tile::PaintContent(QPainter& painter)
{
    painter.fillRect(rect(), QColor(m_card.CardColor.R, m_card.CardColor.G, m_card.CardColor.B).darker(250));
    painter.setPen(Qt::white);
    painter.drawText(rect().adjusted(6, 6, -6, -6), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
        QString::fromLatin1(ContributionName(m_card.CardKind)));
    painter.drawText(rect().adjusted(6, 6, -6, -6), Qt::AlignRight | Qt::AlignBottom,
        QStringLiteral("ID %1").arg(m_card.SlotID));
}

void TTSA_Card_Tile::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    PaintContent(p);
    // The frame: red around a selected card, else a raised edge.
    p.setBrush(Qt::NoBrush);
    // A one-pixel outline reaches one pixel past its rectangle's width and height, so the
    // rectangle is shrunk to keep the right and bottom edges inside the tile.
    const QRect r = rect().adjusted(0, 0, -1, -1);
    if (m_card.Selected()) {
        p.setPen(QPen(Qt::red, 1));
        p.drawRect(r);
        return;
    }
    p.setPen(QPen(Qt::black, 1));
    p.drawRect(r);
    p.setPen(QPen(Qt::white, 1));
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
}

void TTSA_Card_Tile::mousePressEvent(QMouseEvent* event)
{
    m_card.CardMouseDown();
    QWidget::mousePressEvent(event);
}
