/*
 * Shows an audio codec card's state in combo boxes, channel switches and painted text, and sends
 * the operator's choices back to the card. The constructor creates the controls through the base
 * tile's makers, giving each list and switch a callback that acts on m_audio. CardChanged copies
 * the card's state into the controls, both on the card's repaint call and after a choice, so a
 * choice that alters other lists shows at once. PaintContent draws what is not a child widget. The
 * card is held by reference and must outlive the tile.
 */
#include "kova_window/tsa/TSA_Audio_Card_Tile.h"

#include "ui/widgets/Modal_Loop.h"

#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

using namespace tsa;

// Channel must be 0 to 3, because it indexes the hint tables unclamped. A two-channel card names
// sides instead of letters: 0 gives "left", any other value "right".
QString TTSA_Audio_Card_Tile::ChannelHint(uint8_t cardType, int channel, bool on)
{
    if (IsTwoChannelCard(cardType)) {
        const char* side = channel == 0 ? "left" : "right";
        return QStringLiteral("Click to %1 %2 channel muting (if applicable).")
            .arg(on ? QStringLiteral("disable") : QStringLiteral("enable"), QLatin1String(side));
    }
    static const char* const onHints[4] = {"Click to disable channel A (if applicable).",
        "Click to disable channel B (if applicable).", "Click to disable channel C (if applicable).",
        "Click to enable channel D muting (if applicable)."};
    static const char* const offHints[4] = {"Click to enable channel A (if applicable).",
        "Click to enable channel B (if applicable).", "Click to enable channel muting (if applicable).",
        "Click to enable channel D muting (if applicable)."};
    return QLatin1String(on ? onHints[channel] : offHints[channel]);
}

TTSA_Audio_Card_Tile::TTSA_Audio_Card_Tile(TTSA_Contribution_Audio_Card& card, QWidget* parent)
    : TTSA_Card_Tile(card, parent), m_audio(card)
{
    setObjectName(QStringLiteral("TTSA_Contribution_Audio_Card"));
    // Each list's choice goes through a plain function rather than a
    // pointer to member: the sanitized build misreads calls through those.
    const auto combo = [this](const char* name, void (*choose)(TTSA_Contribution_Audio_Card&, int)) {
        return MakeList(QLatin1String(name), [this, choose](int index) { choose(m_audio, index); });
    };
    using C = TTSA_Contribution_Audio_Card;
    // Each callback passes the index to the card's own list state first, so the change handler
    // runs with the new choice in place.
    AlgorithmList = combo("AlgorithmList", [](C& c, int i) { c.AlgorithmList.Select(i); c.AlgorithmChange(); });
    BandwidthList = combo("BandwidthList", [](C& c, int i) { c.BandwidthList.Select(i); c.BandwidthChange(); });
    ModeList = combo("ModeList", [](C& c, int i) { c.ModeList.Select(i); c.ModeChange(); });
    BitRateList = combo("BitRateList", [](C& c, int i) { c.BitRateList.Select(i); c.BitRateChange(); });
    for (int i = 0; i < 4; ++i)
        GpiSelectors[size_t(i)] = MakeList(QStringLiteral("GpiSelector%1").arg(i + 1), [this, i](int index) {
            m_audio.GpiSelectors[size_t(i)].Select(index);
            m_audio.GpiSelectorChange();
        });
    // "[30 TSA's]" fits the label's 49 pixels.
    CountLabel = MakeCaption(QStringLiteral("CountLabel"), QRect(23, 73, 49, 14));
    const uint8_t type = card.CodecCardType();
    const bool two = IsTwoChannelCard(type);
    // Type 22 gets four switches here whatever IsFourChannelCard says of it.
    const bool four = IsFourChannelCard(type) || type == 22;
    for (int c = 0; c < 4; ++c) {
        if (!(two && c < 2) && !four)
            continue;
        // The 20-pixel switches stand side by side and end at the same right edge: two start at
        // 109 and 129, four at 69, 89, 109 and 129. The pointer of a channel without a switch
        // stays null, which CardChanged relies on.
        ChannelPictures[size_t(c)] = MakeSwitch(QStringLiteral("Channel%1").arg(QChar('A' + c)),
            (two ? 109 : 69) + 20 * c, 70, [this, c] {
                // The state is read at the press, not when the switch is made, so the press
                // toggles what the card holds now.
                if (m_audio.ChannelEnabled[size_t(c)])
                    m_audio.DisableChannelClick(c);
                else
                    m_audio.EnableChannelClick(c);
            });
    }
    m_audio.ShowError = [this](const QByteArray& text) {
        ShowMessageBox(this, QMessageBox::Critical, QStringLiteral("Error"), QString::fromLatin1(text));
    };
    // Comes last, because CardChanged dereferences the lists and the label made above.
    CardChanged();
}

TTSA_Audio_Card_Tile::~TTSA_Audio_Card_Tile()
{
    // Both callbacks capture this tile, so they are cleared before the card could call into a
    // destroyed one.
    m_audio.OnRepaint = nullptr;
    m_audio.ShowError = nullptr;
}

void TTSA_Audio_Card_Tile::CardChanged()
{
    SyncList(AlgorithmList, m_audio.AlgorithmList);
    SyncList(BandwidthList, m_audio.BandwidthList);
    SyncList(ModeList, m_audio.ModeList);
    SyncList(BitRateList, m_audio.BitRateList);
    for (int i = 0; i < 4; ++i)
        SyncList(GpiSelectors[size_t(i)], m_audio.GpiSelectors[size_t(i)]);
    CountLabel->setText(QString::fromLatin1(m_audio.CountLabel()));
    const uint8_t type = m_audio.CodecCardType();
    for (int c = 0; c < 4; ++c) {
        QLabel* picture = ChannelPictures[size_t(c)];
        if (!picture)
            continue;
        const bool on = m_audio.ChannelEnabled[size_t(c)];
        picture->setPixmap(ChannelPicture(c, on));
        picture->setToolTip(ChannelHint(type, c, on));
        picture->setVisible(!m_audio.CardRemoved());
    }
}

void TTSA_Audio_Card_Tile::PaintContent(QPainter& painter)
{
    if (m_audio.CardRemoved()) {
        painter.fillRect(rect(), Qt::red);
        return;
    }
    painter.fillRect(rect(), QColor(64, 64, 64));
    const QPixmap picture = GraphicsPicture(QString::fromLatin1(m_audio.CardPicture()));
    if (!picture.isNull())
        painter.drawPixmap(2, 2, picture);
    PaintShadowed(painter, 6, 1, QString::number(m_audio.SlotID));
    PaintShadowed(painter, 5, 25, m_audio.CodecBus() == 1 ? QStringLiteral("B") : QStringLiteral("A"));
    if (m_audio.HasGpiSelectors()) {
        // PaintShadowed has left its bold 14-point font in the painter, so only the size needs
        // changing.
        QFont bold = painter.font();
        bold.setPointSize(8);
        painter.setFont(bold);
        painter.setPen(Qt::black);
        painter.drawText(3, 66, QStringLiteral("GPI"));
        painter.setPen(Qt::white);
        painter.drawText(2, 65, QStringLiteral("GPI"));
    }
}
