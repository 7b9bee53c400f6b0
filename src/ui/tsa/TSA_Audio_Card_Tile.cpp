/*
 * Puts an audio card's list boxes, count label and clickable channel pictures on its tile, and
 * keeps them in step with the card model. An operator's choice or click goes to the model first;
 * CardChanged then copies the model's state back into the widgets, so they show what the card
 * settled on. The same copy runs when the card asks for a repaint, and m_syncing marks it so that
 * the list handlers ignore it. PaintContent draws the rest straight from the model. The card holds
 * callbacks into the tile, so it has to outlive the tile, whose destructor takes them back.
 */
#include "ui/tsa/TSA_Audio_Card_Tile.h"

#include "settings/KCS_Global.h"
#include "ui/widgets/Modal_Loop.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

using namespace tsa;

namespace {

QPixmap GraphicsPicture(const QString& name)
{
    const QString path = QDir(GetGraphicsFolder()).filePath(name);
    // A missing file gives a null pixmap, which callers test with isNull to choose what to show
    // instead.
    return QFileInfo::exists(path) ? QPixmap(path) : QPixmap();
}

// A channel's picture when the graphics folder has none: a small speaker,
// white when on, grey with a stroke when off.
QPixmap DrawnChannelPicture(int channel, bool on)
{
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = on ? Qt::white : QColor(128, 128, 128);
    p.setPen(ink);
    p.setBrush(ink);
    p.drawRect(3, 7, 4, 6);
    p.drawPolygon(QPolygon({QPoint(7, 7), QPoint(12, 3), QPoint(12, 17), QPoint(7, 13)}));
    QFont font = p.font();
    font.setPixelSize(7);
    p.setFont(font);
    p.drawText(QRect(13, 11, 7, 9), Qt::AlignCenter, QString(QChar('A' + channel)));
    if (!on) {
        // Drawn last so that the stroke crosses both the speaker and its letter.
        p.setPen(QPen(Qt::red, 2));
        p.drawLine(2, 18, 18, 2);
    }
    return pixmap;
}

} // namespace

// The channel indexes the name table directly, so it must be 0 to 3. Channel 1 when off gives "TSA
// - Right Audio - OFF - 20x20.bmp".
QString TTSA_Audio_Card_Tile::ChannelPictureName(uint8_t cardType, int channel, bool on)
{
    static const char* const names[4] = {"Left Audio", "Right Audio", "Channel C Audio", "Channel D Audio"};
    Q_UNUSED(cardType);
    return QStringLiteral("TSA - %1 - %2 - 20x20.bmp")
        .arg(QLatin1String(names[channel]), on ? QStringLiteral("ON") : QStringLiteral("OFF"));
}

QString TTSA_Audio_Card_Tile::ChannelHint(uint8_t cardType, int channel, bool on)
{
    // Two-channel cards speak of sides, with 0 as left and any other index as right; the other
    // cards take their text from the four-entry tables below, so there the channel must be 0 to 3.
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
    // The base constructor has already set OnRepaint, which leads to CardChanged, and that uses
    // the list boxes without a null check. Nothing here may make the card ask for a repaint until
    // they exist.
    setObjectName(QStringLiteral("TTSA_Contribution_Audio_Card"));
    // Each list's choice goes through a plain function rather than a
    // pointer to member: the sanitized build misreads calls through those.
    const auto combo = [this](const char* name, void (*choose)(TTSA_Contribution_Audio_Card&, int)) {
        auto* box = new QComboBox(this);
        box->setObjectName(QLatin1String(name));
        // Stays hidden until Sync has read from the model whether and where the list is shown.
        box->hide();
        // Operator choices only: filling the lists runs no handler.
        connect(box, &QComboBox::activated, this, [this, choose](int index) {
            if (m_syncing)
                return;
            // The model takes the choice before the refresh, so changes the card makes to its
            // other lists show at once.
            choose(m_audio, index);
            CardChanged();
        });
        return box;
    };
    using C = TTSA_Contribution_Audio_Card;
    // These lambdas capture nothing, which is what lets them convert to the plain function pointer
    // that combo takes. Each stores the choice in the list before it runs the card's change
    // handler.
    AlgorithmList = combo("AlgorithmList", [](C& c, int i) { c.AlgorithmList.Select(i); c.AlgorithmChange(); });
    BandwidthList = combo("BandwidthList", [](C& c, int i) { c.BandwidthList.Select(i); c.BandwidthChange(); });
    ModeList = combo("ModeList", [](C& c, int i) { c.ModeList.Select(i); c.ModeChange(); });
    BitRateList = combo("BitRateList", [](C& c, int i) { c.BitRateList.Select(i); c.BitRateChange(); });
    for (int i = 0; i < 4; ++i) {
        auto* box = new QComboBox(this);
        // Object names count from 1 and the array from 0: GpiSelectors[0] is "GpiSelector1".
        box->setObjectName(QStringLiteral("GpiSelector%1").arg(i + 1));
        box->hide();
        connect(box, &QComboBox::activated, this, [this, i](int index) {
            if (m_syncing)
                return;
            m_audio.GpiSelectors[size_t(i)].Select(index);
            m_audio.GpiSelectorChange();
            CardChanged();
        });
        GpiSelectors[size_t(i)] = box;
    }
    CountLabel = new QLabel(this);
    CountLabel->setObjectName(QStringLiteral("CountLabel"));
    CountLabel->setGeometry(23, 73, 49, 14);
    CountLabel->setAlignment(Qt::AlignCenter);
    CountLabel->setStyleSheet(QStringLiteral("color: white;"));
    QFont small = CountLabel->font();
    small.setPixelSize(10); // "[30 TSA's]" fits the label's 49 pixels
    CountLabel->setFont(small);
    // Lets a press on the label reach the tile beneath, where it selects the card.
    CountLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    const uint8_t type = card.CodecCardType();
    const bool two = IsTwoChannelCard(type);
    const bool four = IsFourChannelCard(type) || type == 22;
    for (int c = 0; c < 4; ++c) {
        // A two-channel card gets pictures for channels 0 and 1, a four-channel card or type 22
        // gets all four, and other cards get none.
        if (!(two && c < 2) && !four)
            continue;
        auto* picture = new QLabel(this);
        picture->setObjectName(QStringLiteral("Channel%1").arg(QChar('A' + c)));
        // Both layouts end at x 149: two pictures start at 109 and 129, four at 69, 89, 109 and
        // 129.
        picture->setGeometry((two ? 109 : 69) + 20 * c, 70, 20, 20);
        // A QLabel has no click signal, so eventFilter watches for the presses.
        picture->installEventFilter(this);
        ChannelPictures[size_t(c)] = picture;
    }
    m_audio.ShowError = [this](const QByteArray& text) {
        ShowMessageBox(this, QMessageBox::Critical, QStringLiteral("Error"), QString::fromLatin1(text));
    };
    CardChanged();
}

TTSA_Audio_Card_Tile::~TTSA_Audio_Card_Tile()
{
    // Both callbacks capture this tile. The base destructor clears OnRepaint too, but by then this
    // class's members are already gone.
    m_audio.OnRepaint = nullptr;
    m_audio.ShowError = nullptr;
}

bool TTSA_Audio_Card_Tile::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        for (int c = 0; c < 4; ++c)
            if (watched == ChannelPictures[size_t(c)]) {
                if (m_audio.ChannelEnabled[size_t(c)])
                    m_audio.DisableChannelClick(c);
                else
                    m_audio.EnableChannelClick(c);
                CardChanged();
                // Consumes the press, so a click on a channel picture toggles the channel without
                // also selecting the card through the tile's mousePressEvent.
                return true;
            }
    }
    return TTSA_Card_Tile::eventFilter(watched, event);
}

void TTSA_Audio_Card_Tile::Sync(QComboBox* box, const TTSA_Audio_List& list)
{
    QStringList items;
    for (const QByteArray& item : list.Items)
        items << QString::fromLatin1(item);
    QStringList shown;
    for (int i = 0; i < box->count(); ++i)
        shown << box->itemText(i);
    // The box is refilled only when its texts differ from the model's, which spares a rebuild on
    // each repaint request.
    if (shown != items) {
        box->clear();
        box->addItems(items);
    }
    // Must follow the refill, because filling an empty box makes its first item current. An index
    // of -1 leaves nothing selected.
    box->setCurrentIndex(list.ItemIndex);
    box->setGeometry(list.Left, list.Top, list.Width, 22);
    box->setVisible(list.Exists && list.Visible);
}

void TTSA_Audio_Card_Tile::CardChanged()
{
    // Covers the whole copy, so a list signal raised by it is not taken for an operator's choice
    // and sent back to the model.
    m_syncing = true;
    Sync(AlgorithmList, m_audio.AlgorithmList);
    Sync(BandwidthList, m_audio.BandwidthList);
    Sync(ModeList, m_audio.ModeList);
    Sync(BitRateList, m_audio.BitRateList);
    for (int i = 0; i < 4; ++i)
        Sync(GpiSelectors[size_t(i)], m_audio.GpiSelectors[size_t(i)]);
    m_syncing = false;
    CountLabel->setText(QString::fromLatin1(m_audio.CountLabel()));
    const uint8_t type = m_audio.CodecCardType();
    for (int c = 0; c < 4; ++c) {
        QLabel* picture = ChannelPictures[size_t(c)];
        if (!picture)
            continue;
        const bool on = m_audio.ChannelEnabled[size_t(c)];
        QPixmap pixmap = GraphicsPicture(ChannelPictureName(type, c, on));
        // Falls back to the drawn speaker when the picture file is missing or cannot be read.
        picture->setPixmap(pixmap.isNull() ? DrawnChannelPicture(c, on) : pixmap);
        picture->setToolTip(ChannelHint(type, c, on));
        picture->setVisible(!m_audio.CardRemoved());
    }
}

void TTSA_Audio_Card_Tile::PaintContent(QPainter& painter)
{
    // A removed card is a plain red tile; CardChanged hides its channel pictures to match.
    if (m_audio.CardRemoved()) {
        painter.fillRect(rect(), Qt::red);
        return;
    }
    painter.fillRect(rect(), QColor(64, 64, 64));
    const QPixmap picture = GraphicsPicture(QString::fromLatin1(m_audio.CardPicture()));
    if (!picture.isNull())
        painter.drawPixmap(2, 2, picture);
    QFont big = painter.font();
    big.setPointSize(14);
    big.setBold(true);
    painter.setFont(big);
    // The black copy goes down first, one pixel right and below, so that the white text covers all
    // but its edge.
    const auto shadowed = [&painter](int x, int y, const QString& text) {
        painter.setPen(Qt::black);
        painter.drawText(QRect(x + 1, y + 1, 20, 24), Qt::AlignLeft | Qt::AlignTop, text);
        painter.setPen(Qt::white);
        painter.drawText(QRect(x, y, 20, 24), Qt::AlignLeft | Qt::AlignTop, text);
    };
    shadowed(6, 1, QString::number(m_audio.SlotID));
    shadowed(5, 25, m_audio.CodecBus() == 1 ? QStringLiteral("B") : QStringLiteral("A"));
    if (m_audio.HasGpiSelectors()) {
        // Copied from the painter's current font, so it keeps the bold set above and only shrinks
        // to 8 points.
        QFont bold = painter.font();
        bold.setPointSize(8);
        painter.setFont(bold);
        painter.setPen(Qt::black);
        painter.drawText(3, 66, QStringLiteral("GPI"));
        painter.setPen(Qt::white);
        painter.drawText(2, 65, QStringLiteral("GPI"));
    }
}
