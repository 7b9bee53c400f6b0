/*
 * Shows an IP-to-E1/T1 bridge card as a tile: choices in the GPI list go to the card, CardChanged
 * syncs the list from it, and painting reads the captions afresh from the card each time.
 */
#include "kova_window/tsa/TSA_IP2E1Bridge_Card_Tile.h"

#include <QComboBox>
#include <QPainter>

using namespace tsa;

TTSA_IP2E1Bridge_Card_Tile::TTSA_IP2E1Bridge_Card_Tile(TTSA_Contribution_IP2E1Bridge_Card& card, QWidget* parent)
    : TTSA_Card_Tile(card, parent), m_bridge(card)
{
    setObjectName(QStringLiteral("TTSA_Contribution_IP2E1Bridge_Card"));
    GpiList = MakeList(QStringLiteral("GpiList"), [this](int index) {
        m_bridge.GpiList.Select(index);
        m_bridge.GpiListChange();
    });
    // The list must exist before this call, which syncs it. Inside a constructor the call runs
    // this class's own CardChanged.
    CardChanged();
}

void TTSA_IP2E1Bridge_Card_Tile::CardChanged() { SyncList(GpiList, m_bridge.GpiList); }

void TTSA_IP2E1Bridge_Card_Tile::PaintContent(QPainter& painter)
{
    painter.fillRect(rect(), TileFace);
    // "IP" over "E1" is handed over as the text to stand in for the picture.
    PaintCardPicture(painter, QLatin1String(TTSA_Contribution_IP2E1Bridge_Card::CardPictureName),
        QRect((width() - 32) / 2, 2, 32, 32), QStringLiteral("IP\nE1"));
    PaintCentred(painter, rect(), 36, QString::fromLatin1(m_bridge.ChannelCaption()));
    PaintCentred(painter, rect(), 71, QString::fromLatin1(m_bridge.UsageCaption()));
}
