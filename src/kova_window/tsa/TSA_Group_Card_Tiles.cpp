/*
 * Shows one group contribution card as a tile. The constructor builds the GPI list and syncs it, a
 * choice in the list goes to the card, and CardChanged brings the card's state back to the screen.
 */
#include "kova_window/tsa/TSA_Group_Card_Tiles.h"

#include "kova_window/tsa/TSA_Contribution_Tiles.h"

#include <QComboBox>
#include <QPainter>

using namespace tsa;

TTSA_Group_Card_Tile::TTSA_Group_Card_Tile(TTSA_Contribution_Group_Card& card, QWidget* parent)
    : TTSA_Card_Tile(card, parent), m_card(card)
{
    setObjectName(card.CardKind == ckDropAndInsert ? QStringLiteral("TTSA_Contribution_Drop_And_Insert_Card")
                                                   : QStringLiteral("TTSA_Contribution_CrossConnection_Card"));
    // The card's own list of the same name takes the new index first, so GpiListChange already
    // finds the new choice.
    GpiList = MakeList(QStringLiteral("GpiList"), [this](int index) {
        m_card.GpiList.Select(index);
        m_card.GpiListChange();
    });
    CardChanged();
}

void TTSA_Group_Card_Tile::CardChanged()
{
    SyncList(GpiList, m_card.GpiList);
    update();
}

void TTSA_Group_Card_Tile::PaintContent(QPainter& painter)
{
    painter.fillRect(rect(), TileFace);
    // On a tile 176 pixels wide the picture starts at x = (176 - 32) / 2 = 72.
    PaintCardPicture(painter, QLatin1String(m_card.CardPicture()),
        QRect((TTSA_Contribution_Card::TileWidth - 32) / 2, 2, 32, 32), QLatin1String(m_card.PictureStandIn()));
    if (const QByteArray caption = m_card.Caption(); !caption.isEmpty())
        PaintCentred(painter, rect(), 36, QString::fromLatin1(caption));
    PaintCentred(painter, rect(), 71, QString::fromLatin1(m_card.UsageText()));
}
