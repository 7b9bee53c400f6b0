/*
 * Ties a widget to one contribution card and gives derived tiles their shared controls and
 * painting helpers. The card's OnRepaint call runs CardChanged, which derived tiles use to refresh
 * their controls, and schedules a paint; paintEvent then draws PaintContent and the frame over it.
 * Operator input runs the other way: a press on the tile goes to the card, while list choices and
 * switch presses run the callbacks given to MakeList and MakeSwitch, followed by CardChanged.
 * While SyncList fills a list, m_syncing keeps those list callbacks from running.
 */
#include "kova_window/tsa/TSA_Card_Tile.h"

#include "settings/KCS_Global.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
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

// The repaint callback captures this tile, so a card that lives on must not keep it. The card must
// still exist at this point.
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
    // A one-pixel outline reaches one pixel past the rectangle's width and height. A tile of 176 x
    // 91 therefore uses 175 x 90, which puts the right edge on column 175 and the bottom edge on
    // row 90, the last visible ones.
    const QRect r = rect().adjusted(0, 0, -1, -1);
    if (m_card.Selected()) {
        p.setPen(QPen(Qt::red, 1));
        p.drawRect(r);
        return;
    }
    p.setPen(QPen(Qt::black, 1));
    p.drawRect(r);
    // White covers only the top and left of the black outline, which makes the edge look raised.
    p.setPen(QPen(Qt::white, 1));
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
}

void TTSA_Card_Tile::mousePressEvent(QMouseEvent* event)
{
    m_card.CardMouseDown();
    // The base handler ignores the event, so the press also travels on to the parent widget.
    QWidget::mousePressEvent(event);
}

// Gives a null pixmap for an empty name, a missing file or one that Qt cannot load, so callers
// test isNull before drawing.
QPixmap TTSA_Card_Tile::GraphicsPicture(const QString& name)
{
    if (name.isEmpty())
        return {};
    const QString path = QDir(GetGraphicsFolder()).filePath(name);
    return QFileInfo::exists(path) ? QPixmap(path) : QPixmap();
}

const QColor TTSA_Card_Tile::TileFace(64, 64, 64);

void TTSA_Card_Tile::PaintCardPicture(QPainter& painter, const QString& name, const QRect& place,
    const QString& standIn)
{
    const QPixmap picture = GraphicsPicture(name);
    if (!picture.isNull()) {
        painter.drawPixmap(place.topLeft(), picture);
        return;
    }
    painter.save();
    painter.setPen(QColor(200, 200, 200));
    painter.setBrush(QColor(96, 96, 96));
    painter.drawRoundedRect(place.adjusted(0, 0, -1, -1), 3, 3);
    QFont font = painter.font();
    font.setPixelSize(9);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(place, Qt::AlignCenter | Qt::TextWordWrap, standIn);
    painter.restore();
}

// Leaves its 10-pixel font and white pen set in the painter for whatever is drawn next.
void TTSA_Card_Tile::PaintCentred(QPainter& painter, const QRect& tile, int y, const QString& text)
{
    QFont font = painter.font();
    font.setPixelSize(10);
    font.setBold(false);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, y, tile.width(), 14), Qt::AlignHCenter | Qt::AlignTop, text);
}

// Channel 1 switched off gives "TSA - Right Audio - OFF - 20x20.bmp". A channel outside 0 to 3
// takes the nearest name.
QString TTSA_Card_Tile::ChannelPictureName(int channel, bool on)
{
    static const char* const names[4] = {"Left Audio", "Right Audio", "Channel C Audio", "Channel D Audio"};
    return QStringLiteral("TSA - %1 - %2 - 20x20.bmp")
        .arg(QLatin1String(names[std::clamp(channel, 0, 3)]), on ? QStringLiteral("ON") : QStringLiteral("OFF"));
}

QPixmap TTSA_Card_Tile::ChannelPicture(int channel, bool on)
{
    const QPixmap file = GraphicsPicture(ChannelPictureName(channel, on));
    if (!file.isNull())
        return file;
    // A small speaker, white when on, grey with a stroke when off.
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
    p.drawText(QRect(13, 11, 7, 9), Qt::AlignCenter, QString(QChar('A' + std::clamp(channel, 0, 3))));
    if (!on) {
        p.setPen(QPen(Qt::red, 2));
        p.drawLine(2, 18, 18, 2);
    }
    return pixmap;
}

QComboBox* TTSA_Card_Tile::MakeList(const QString& name, std::function<void(int index)> chosen)
{
    auto* box = new QComboBox(this);
    box->setObjectName(name);
    // Stays hidden until SyncList gives it a place and shows it.
    box->hide();
    // Operator choices only: filling the lists runs no handler.
    connect(box, &QComboBox::activated, this, [this, chosen = std::move(chosen)](int index) {
        if (m_syncing)
            return;
        chosen(index);
        // The handler may have changed or refused the choice, so the controls are read back from
        // the card.
        CardChanged();
    });
    return box;
}

void TTSA_Card_Tile::SyncList(QComboBox* box, const TTSA_List& list)
{
    // Saved and put back rather than simply cleared, so a nested call cannot lift the guard of an
    // outer one.
    const bool wasSyncing = m_syncing;
    m_syncing = true;
    QStringList items;
    for (const QByteArray& item : list.Items)
        items << QString::fromLatin1(item);
    QStringList shown;
    for (int i = 0; i < box->count(); ++i)
        shown << box->itemText(i);
    if (shown != items) {
        box->clear();
        box->addItems(items);
    }
    // Set after any rebuild, since clear and addItems move the current index. An index of -1 shows
    // no entry.
    box->setCurrentIndex(list.ItemIndex);
    box->setGeometry(list.Left, list.Top, list.Width, 22);
    box->setVisible(list.Exists && list.Visible);
    m_syncing = wasSyncing;
}

QLabel* TTSA_Card_Tile::MakeSwitch(const QString& name, int left, int top, std::function<void()> pressed)
{
    auto* picture = new QLabel(this);
    picture->setObjectName(name);
    picture->setGeometry(left, top, 20, 20);
    picture->installEventFilter(this);
    // The label's address is the key by which eventFilter finds the callback.
    m_switches.emplace_back(picture, std::move(pressed));
    return picture;
}

QLabel* TTSA_Card_Tile::MakeCaption(const QString& name, const QRect& place)
{
    auto* label = new QLabel(this);
    label->setObjectName(name);
    label->setGeometry(place);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("color: white;"));
    QFont small = label->font();
    small.setPixelSize(10);
    label->setFont(small);
    // Lets a press on the caption reach the tile beneath, which passes it to the card.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

void TTSA_Card_Tile::PaintShadowed(QPainter& painter, int x, int y, const QString& text)
{
    QFont big = painter.font();
    big.setPointSize(14);
    big.setBold(true);
    painter.setFont(big);
    painter.setPen(Qt::black);
    // The shadow goes first, one pixel right and down, so the white text lands on top of it. The
    // large font and the white pen stay set in the painter.
    painter.drawText(QRect(x + 1, y + 1, 24, 24), Qt::AlignLeft | Qt::AlignTop, text);
    painter.setPen(Qt::white);
    painter.drawText(QRect(x, y, 24, 24), Qt::AlignLeft | Qt::AlignTop, text);
}

// A press of any mouse button on a switch runs its callback. The event is then swallowed, so it
// does not also reach mousePressEvent and the card's CardMouseDown.
bool TTSA_Card_Tile::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress)
        for (const auto& [object, pressed] : m_switches)
            if (object == watched) {
                const auto run = pressed; // the handler may rebuild the switches
                run();
                CardChanged();
                return true;
            }
    return QWidget::eventFilter(watched, event);
}
