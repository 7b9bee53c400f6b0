/*
 * Chooses the tile class for a card and implements the voice, aux data, X.21 and in-band tiles.
 * The tiles with controls share one cycle: a list or switch callback passes the operator's action
 * to the card, and CardChanged copies the card's state back into the widgets, once at the end of
 * construction and again when the card asks. The in-band tile only paints. Each tile keeps a
 * reference to its card, so the card must outlive it.
 */
#include "kova_window/tsa/TSA_Contribution_Tiles.h"

#include "kova/tsa/TSA_Audio_Card.h"
#include "kova_window/tsa/TSA_Audio_Card_Tile.h"
#include "kova_window/tsa/TSA_IP2E1Bridge_Card_Tile.h"
#include "kova_window/tsa/TSA_Group_Card_Tiles.h"

#include <QComboBox>
#include <QLabel>
#include <QPainter>

using namespace tsa;

// The casts are tried in order and the first match wins, so a class derived from another one
// listed must be tested before it. The tile belongs to the Qt parent; with a null parent the
// caller has to delete it.
TTSA_Card_Tile* MakeCardTile(TTSA_Contribution_Card& card, QWidget* parent)
{
    if (auto* audio = dynamic_cast<TTSA_Contribution_Audio_Card*>(&card))
        return new TTSA_Audio_Card_Tile(*audio, parent);
    if (auto* voice = dynamic_cast<TTSA_Contribution_Voice_Card*>(&card))
        return new TTSA_Voice_Card_Tile(*voice, parent);
    if (auto* aux = dynamic_cast<TTSA_Contribution_Aux_Card*>(&card))
        return new TTSA_Aux_Card_Tile(*aux, parent);
    if (auto* x21 = dynamic_cast<TTSA_Contribution_X21_Over_IP*>(&card))
        return new TTSA_X21_Card_Tile(*x21, parent);
    if (auto* inBand = dynamic_cast<TTSA_Contribution_InBand_Card*>(&card))
        return new TTSA_InBand_Card_Tile(*inBand, parent);
    if (auto* bridge = dynamic_cast<TTSA_Contribution_IP2E1Bridge_Card*>(&card))
        return new TTSA_IP2E1Bridge_Card_Tile(*bridge, parent);
    if (auto* group = dynamic_cast<TTSA_Contribution_Group_Card*>(&card))
        return new TTSA_Group_Card_Tile(*group, parent);
    // A card of none of these classes still gets a tile, with the plain frame and its kind as
    // text.
    return new TTSA_Card_Tile(card, parent);
}

// ---- Voice ------------------------------------------------------------------------------

QString TTSA_Voice_Card_Tile::ChannelHint(int channel, bool on)
{
    // The hint names what a press will do, not the present state: channel 2 while on gives "Click
    // to disable channel C." Channels outside 0-3 are clamped to A or D.
    return QStringLiteral("Click to %1 channel %2.")
        .arg(on ? QStringLiteral("disable") : QStringLiteral("enable"), QChar('A' + std::clamp(channel, 0, 3)));
}

TTSA_Voice_Card_Tile::TTSA_Voice_Card_Tile(TTSA_Contribution_Voice_Card& card, QWidget* parent)
    : TTSA_Card_Tile(card, parent), m_voice(card)
{
    setObjectName(QStringLiteral("TTSA_Contribution_Voice_Card"));
    GpiList = MakeList(QStringLiteral("GpiList"), [this](int index) {
        // The choice goes into the card's list first, so that the handler finds it there.
        m_voice.GpiList.Select(index);
        m_voice.GpiListChange();
    });
    CountLabel = MakeCaption(QStringLiteral("CountLabel"), QRect(23, 71, 49, 14));
    // The switches stand 20 pixels apart, at 69, 89, 109 and 129. The channel is captured by
    // value, since the loop variable is gone when a press comes.
    for (int c = 0; c < 4; ++c)
        ChannelPictures[size_t(c)]
            = MakeSwitch(QStringLiteral("Channel%1").arg(QChar('A' + c)), 69 + 20 * c, 70, [this, c] {
                  // The state is read at the moment of the press, so one callback serves both
                  // directions.
                  if (m_voice.ChannelEnabled[size_t(c)])
                      m_voice.DisableChannelClick(c);
                  else
                      m_voice.EnableChannelClick(c);
              });
    // Must come last: it fills the list, label and switches made above. Called from the
    // constructor, it runs this class's own version.
    CardChanged();
}

void TTSA_Voice_Card_Tile::CardChanged()
{
    SyncList(GpiList, m_voice.GpiList);
    CountLabel->setText(QString::fromLatin1(m_voice.CountLabel()));
    for (int c = 0; c < 4; ++c) {
        // Picture and hint are taken from the same flag, so they cannot disagree.
        const bool on = m_voice.ChannelEnabled[size_t(c)];
        ChannelPictures[size_t(c)]->setPixmap(ChannelPicture(c, on));
        ChannelPictures[size_t(c)]->setToolTip(ChannelHint(c, on));
    }
}

void TTSA_Voice_Card_Tile::PaintContent(QPainter& painter)
{
    // The face covers the whole tile and therefore goes first; picture and texts are drawn over
    // it.
    painter.fillRect(rect(), TileFace);
    PaintCardPicture(painter, QLatin1String(TTSA_Contribution_Voice_Card::CardPictureName), QRect(2, 2, 20, 64),
        QString());
    PaintShadowed(painter, 6, 1, QString::number(m_voice.SlotID));
    // Only bus value 1 shows as B; every other value shows as A.
    PaintShadowed(painter, 5, 25, m_voice.VoiceBus() == 1 ? QStringLiteral("B") : QStringLiteral("A"));
    // Centres the name in the part right of the picture: on a 176-pixel tile that is 153 pixels
    // from x 23, with its middle near 99 instead of 88.
    PaintCentred(painter, QRect(23, 0, rect().width() - 23, 20), 6,
        QString::fromLatin1(ContributionName(m_voice.CardKind)));
}

// ---- Aux data ---------------------------------------------------------------------------

TTSA_Aux_Card_Tile::TTSA_Aux_Card_Tile(TTSA_Contribution_Aux_Card& card, QWidget* parent)
    : TTSA_Card_Tile(card, parent), m_aux(card)
{
    setObjectName(QStringLiteral("TTSA_Contribution_Aux_Card"));
    ModeList = MakeList(QStringLiteral("ModeList"), [this](int index) {
        m_aux.ModeList.Select(index);
        m_aux.ModeListChange();
    });
    GpiList = MakeList(QStringLiteral("GpiList"), [this](int index) {
        m_aux.GpiList.Select(index);
        m_aux.GpiListChange();
    });
    // The lefts 35 to 115 are provisional; CardChanged moves each switch that is shown to the
    // place the card gives.
    for (int k = 0; k < 5; ++k)
        ChannelButtons[size_t(k)] = MakeSwitch(QStringLiteral("Group%1").arg(k), 35 + 20 * k, 58, [this, k] {
            if (m_aux.ChannelEnabled[size_t(k)])
                m_aux.DisableChannelClick(k);
            else
                m_aux.EnableChannelClick(k);
        });
    CardChanged();
}

void TTSA_Aux_Card_Tile::CardChanged()
{
    SyncList(ModeList, m_aux.ModeList);
    SyncList(GpiList, m_aux.GpiList);
    for (int k = 0; k < 5; ++k) {
        QLabel* button = ChannelButtons[size_t(k)];
        // A negative left means the card has no place for this group's switch now. It is hidden,
        // and its picture and hint are left as they were until it is shown again.
        const int left = m_aux.ChannelButtonLeft(k);
        button->setVisible(left >= 0);
        if (left < 0)
            continue;
        const bool on = m_aux.ChannelEnabled[size_t(k)];
        button->move(left, 58);
        // Every group uses the picture of channel 0, so only the place and the hint tell the
        // switches apart.
        button->setPixmap(ChannelPicture(0, on));
        button->setToolTip(QString::fromLatin1(TTSA_Contribution_Aux_Card::ChannelHint(m_aux.CardKind, k, on)));
    }
    // Picture and caption are painted from the card, not held by child widgets, so a change in
    // them needs a repaint to show.
    update();
}

void TTSA_Aux_Card_Tile::PaintContent(QPainter& painter)
{
    painter.fillRect(rect(), TileFace);
    PaintCardPicture(painter, QString::fromLatin1(m_aux.CardPicture()), QRect((width() - 32) / 2, 2, 32, 32),
        m_aux.CardKind == ckAux10Channel ? QStringLiteral("AUX\n10") : QStringLiteral("AUX\n5"));
    PaintCentred(painter, rect(), 73, QString::fromLatin1(m_aux.Caption()));
}

// ---- X.21 -------------------------------------------------------------------------------

TTSA_X21_Card_Tile::TTSA_X21_Card_Tile(TTSA_Contribution_X21_Over_IP& card, QWidget* parent)
    : TTSA_Card_Tile(card, parent), m_x21(card)
{
    setObjectName(QStringLiteral("TTSA_Contribution_X21_Over_IP"));
    RateList = MakeList(QStringLiteral("RateList"), [this](int index) {
        m_x21.RateList.Select(index);
        m_x21.RateListChange();
    });
    GpiList = MakeList(QStringLiteral("GpiList"), [this](int index) {
        m_x21.GpiList.Select(index);
        m_x21.GpiListChange();
    });
    UsageLabel = MakeCaption(QStringLiteral("UsageLabel"), QRect(32, 73, 100, 14));
    RateCaption = MakeCaption(QStringLiteral("RateCaption"), QRect(33, 20, 22, 14));
    // This text is fixed and set once, while UsageLabel is filled again on each change.
    RateCaption->setText(QStringLiteral("BW:"));
    CardChanged();
}

// The call does not say what changed, so both lists and the usage text are all refreshed.
void TTSA_X21_Card_Tile::CardChanged()
{
    SyncList(RateList, m_x21.RateList);
    SyncList(GpiList, m_x21.GpiList);
    UsageLabel->setText(QString::fromLatin1(m_x21.UsageLabel()));
}

void TTSA_X21_Card_Tile::PaintContent(QPainter& painter)
{
    painter.fillRect(rect(), TileFace);
    // The picture ends at x 28, left of the captions, which begin at 32 and 33.
    PaintCardPicture(painter, QLatin1String(TTSA_Contribution_X21_Over_IP::CardPictureName), QRect(2, 2, 26, 87),
        QStringLiteral("X.21"));
}

// ---- In-band ----------------------------------------------------------------------------

TTSA_InBand_Card_Tile::TTSA_InBand_Card_Tile(TTSA_Contribution_InBand_Card& card, QWidget* parent)
    : TTSA_Card_Tile(card, parent), m_inBand(card)
{
    // There are no controls to keep up to date, so CardChanged stays the empty base version and
    // painting reads the card directly.
    setObjectName(QStringLiteral("TTSA_Contribution_InBand_Card"));
}

void TTSA_InBand_Card_Tile::PaintContent(QPainter& painter)
{
    painter.fillRect(rect(), TileFace);
    PaintCardPicture(painter, QString::fromLatin1(TTSA_Contribution_InBand_Card::PictureOf(m_inBand.CardKind)),
        QRect((width() - 32) / 2, 2, 32, 32), QStringLiteral("IB"));
    // The caption starts just below the picture, which ends at y 34.
    PaintCentred(painter, rect(), 36, QString::fromLatin1(m_inBand.Caption()));
    PaintCentred(painter, rect(), 71, QLatin1String(TTSA_Contribution_InBand_Card::UsageText));
}
