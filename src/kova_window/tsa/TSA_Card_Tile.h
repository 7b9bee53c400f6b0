#pragma once
// The 176 x 91 tile of a contribution card: the frame every card shares (a
// red rectangle when selected, otherwise black with white top and left
// edges) over the card's own content. A press on the tile selects the card
// in its row. Card classes with their own pictures and controls derive
// from it and paint their content before the frame.
#include "kova/tsa/TSA_Contribution_Card.h"

#include <QColor>
#include <QPixmap>
#include <QWidget>

#include <functional>
#include <utility>
#include <vector>

class QComboBox;
class QLabel;

class TTSA_Card_Tile : public QWidget {
    Q_OBJECT
public:
    TTSA_Card_Tile(tsa::TTSA_Contribution_Card& card, QWidget* parent = nullptr);
    ~TTSA_Card_Tile() override;
    tsa::TTSA_Contribution_Card& Card() const { return m_card; }
    // A picture of the graphics folder (null when it is not there).
    static QPixmap GraphicsPicture(const QString& name);
    // Paints are counted so a caller can tell whether one happened.
    int RepaintRequests() const { return m_repaints; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    // The card's own content, under the frame; the base writes its kind.
    virtual void PaintContent(class QPainter& painter);
    // The card asked for a repaint: a tile with controls brings them up to date.
    virtual void CardChanged() {}

    // ---- What the card tiles share ----
    // The channel switch picture "TSA - <channel> - ON/OFF - 20x20.bmp" of
    // channel 0-3, drawn when the graphics folder has none.
    static QString ChannelPictureName(int channel, bool on);
    static QPixmap ChannelPicture(int channel, bool on);
    // A drop-down list of the tile showing a card's list state; Chosen runs
    // on the operator's choice only (never while the tile syncs it).
    QComboBox* MakeList(const QString& name, std::function<void(int index)> chosen);
    // Shows a list state: items, choice, place, visibility.
    void SyncList(QComboBox* box, const tsa::TTSA_List& list);
    bool Syncing() const { return m_syncing; }
    // A switch picture that runs Pressed on a mouse press.
    QLabel* MakeSwitch(const QString& name, int left, int top, std::function<void()> pressed);
    // White text with a black copy one pixel down-right, 14-point bold (slot
    // number, bus letter).
    static void PaintShadowed(QPainter& painter, int x, int y, const QString& text);
    // A label in white, centred, passing presses to the card.
    QLabel* MakeCaption(const QString& name, const QRect& place);
    // The dark face of the card tiles.
    static const QColor TileFace;
    // A card picture of the graphics folder, or a plain drawn stand-in with
    // the card's caption when the folder has none.
    static void PaintCardPicture(QPainter& painter, const QString& name, const QRect& place, const QString& standIn);
    // White 10-pixel text centred across Tile at Y.
    static void PaintCentred(QPainter& painter, const QRect& tile, int y, const QString& text);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    tsa::TTSA_Contribution_Card& m_card;
    int m_repaints = 0;
    bool m_syncing = false;
    std::vector<std::pair<QObject*, std::function<void()>>> m_switches;
};
