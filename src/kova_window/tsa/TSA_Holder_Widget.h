#pragma once
// One row of the time-slot editor as a widget (TTSA_Contribution_Holder):
// a dark face with a raised edge, a scroll box holding the 2896-pixel card
// panel with its watermark ("T R A N S M I T" / "R E C E I V E"), the
// scroll-left and scroll-right buttons and, except on the receive row of
// the alternate set, the add and remove buttons. Card tiles follow the
// holder's cards; errors show as message boxes (unless the holder already
// has an error hook). The widget must go before its holder.
#include "kova/tsa/TSA_Holder.h"
#include "kova/tsa/TSA_Master.h"

#include "ui/widgets/Modal_Loop.h"

#include <QWidget>

#include <array>

class QLabel;
class QScrollArea;
class QToolButton;
class TTSA_Card_Tile;

class TTSA_Holder_Widget : public QWidget {
    Q_OBJECT
public:
    // Placed on Parent at the holder's place (see TTSA_Master's strip constants).
    TTSA_Holder_Widget(tsa::TTSA_Contribution_Holder& holder, QWidget* parent = nullptr);
    ~TTSA_Holder_Widget() override;
    tsa::TTSA_Contribution_Holder& Holder() const { return m_holder; }

    QScrollArea* ScrollBox() const { return m_scrollBox; }
    QWidget* CardPanel() const { return m_panel; }
    QLabel* Watermark() const { return m_watermark; }
    QToolButton* ScrollLeftButton() const { return m_scrollLeft; }
    QToolButton* ScrollRightButton() const { return m_scrollRight; }
    QToolButton* AddButton() const { return m_add; }       // nullptr on the alternate receive row
    QToolButton* RemoveButton() const { return m_remove; } // likewise
    TTSA_Card_Tile* TileAt(int position) const;
    // Makes tiles for cards the holder already has (after a rebuild).
    void SyncTiles();
    // The boxes of the row and its selection dialog (the editor window's;
    // without one, a message box).
    TMessageBoxFunction ShowBox;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void AddTile(int position);
    void RemoveTile(int position);
    void ApplyScroll();
    void UpdateButtons();

    tsa::TTSA_Contribution_Holder& m_holder;
    QScrollArea* m_scrollBox = nullptr;
    QWidget* m_panel = nullptr;
    QLabel* m_watermark = nullptr;
    QToolButton* m_scrollLeft = nullptr;
    QToolButton* m_scrollRight = nullptr;
    QToolButton* m_add = nullptr;
    QToolButton* m_remove = nullptr;
    std::array<TTSA_Card_Tile*, tsa::TTSA_Contribution_Holder::Positions> m_tiles{};
    bool m_ownsShowError = false;
    bool m_ownsChooseContribution = false;
    bool m_ownsPickTimeSlots = false;
};
