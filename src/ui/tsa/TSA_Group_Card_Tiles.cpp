/*
 * Shows drop-and-insert and cross-connection cards as tiles with a picture, a usage text and one
 * GPI list. A choice in the list goes to the card, and CardChanged copies the card's list back
 * into the box. The pictures and texts are read from the card at each paint, so they need no copy
 * here.
 */
#include "ui/tsa/TSA_Group_Card_Tiles.h"

#include "ui/tsa/TSA_Contribution_Tiles.h"

#include <QComboBox>
#include <QPainter>

using namespace tsa;

namespace {
const QColor Face(64, 64, 64);
// Centres a 32-pixel picture across the tile: with a width of 176 it starts at x 72.
const QRect PicturePlace((TTSA_Contribution_Card::TileWidth - 32) / 2, 2, 32, 32);
} // namespace

// ---- Drop-and-insert ----------------------------------------------------------------------

TTSA_DropAndInsert_Card_Tile::TTSA_DropAndInsert_Card_Tile(TTSA_Contribution_Drop_And_Insert_Card& card,
    QWidget* parent)
    : TTSA_Card_Tile(card, parent), m_card(card)
{
    setObjectName(QStringLiteral("TTSA_Contribution_Drop_And_Insert_Card"));
    GpiList = MakeList(QStringLiteral("GpiList"), [this](int index) {
        m_card.GpiList.Select(index);
        m_card.GpiListChange();
    });
    // The base constructor cannot reach this override, so the first fill is done here, once the
    // list exists.
    CardChanged();
}

void TTSA_DropAndInsert_Card_Tile::CardChanged()
{
    SyncList(GpiList, m_card.GpiList);
    update();
}

void TTSA_DropAndInsert_Card_Tile::PaintContent(QPainter& painter)
{
    painter.fillRect(rect(), Face);
    PaintCardPicture(painter, QLatin1String(TTSA_Contribution_Drop_And_Insert_Card::CardPictureName), PicturePlace,
        QStringLiteral("D/I"));
    PaintCentred(painter, rect(), 71, QString::fromLatin1(m_card.UsageText()));
}

// ---- Cross connection ---------------------------------------------------------------------

TTSA_CrossConnection_Card_Tile::TTSA_CrossConnection_Card_Tile(TTSA_Contribution_CrossConnection_Card& card,
    QWidget* parent)
    : TTSA_Card_Tile(card, parent), m_card(card)
{
    setObjectName(QStringLiteral("TTSA_Contribution_CrossConnection_Card"));
    GpiList = MakeList(QStringLiteral("GpiList"), [this](int index) {
        // The choice is stored first, so that GpiListChange finds it in the list.
        m_card.GpiList.Select(index);
        m_card.GpiListChange();
    });
    CardChanged();
}

void TTSA_CrossConnection_Card_Tile::CardChanged()
{
    SyncList(GpiList, m_card.GpiList);
    // Repaints as well, since the usage text and picture are painted rather than held in widgets.
    update();
}

void TTSA_CrossConnection_Card_Tile::PaintContent(QPainter& painter)
{
    painter.fillRect(rect(), Face);
    PaintCardPicture(painter, QLatin1String(m_card.CardPicture()), PicturePlace, QStringLiteral("X"));
    PaintCentred(painter, rect(), 36, QString::fromLatin1(m_card.Caption()));
    PaintCentred(painter, rect(), 71, QString::fromLatin1(m_card.UsageText()));
}
