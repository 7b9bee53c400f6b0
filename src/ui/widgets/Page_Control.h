#pragma once
// The program's page control: every paged window holds its pages in a
// TPageControl. Its tab bar lays out, draws and hit-tests the tabs itself,
// in one of two ways:
// - Scroll: one row; when the tabs outnumber the width, two arrows at the
//   right end scroll the strip, and choosing a tab scrolls it into sight
//   (a tab wider than the strip by its left edge). An arrow's scroll holds
//   until another tab is chosen: laying the tabs out again (a polled page
//   changing a caption) only keeps the offset within the strip. An arrow
//   press brings in the next tab that is out of sight, a tab cut by no more
//   than its side padding (its caption whole) counting as in sight, so each
//   press moves the strip by a tab the operator could not read. Hidden tabs
//   take no place, wherever they stand in the order, so every visible tab
//   stays on the strip or within reach of an arrow that works. The arrows
//   are the tab list's last two accessible children, "Scroll Left" and
//   "Scroll Right".
// - Wrap: the tabs wrap onto further rows instead of scrolling, so every
//   tab stays in sight however narrow the control: they keep their order,
//   left to right and row after row; once there is more than one row each
//   row is stretched across the full width.
// Page indices, tab visibility and enabling are QTabWidget's own. Keys
// (Left/Right, Home/End on the bar; Ctrl+Tab, Ctrl+Shift+Tab, Ctrl+PageDown,
// Ctrl+PageUp anywhere in the control) and the wheel step only onto visible,
// enabled tabs. A hidden or disabled tab becomes current by no road: every
// change of the bar's current tab (a key, the wheel, a click, a caption's
// mnemonic, an assistive tool's press, code calling setCurrentIndex or
// setCurrentWidget) passes one check in the control, which takes a refused
// choice back before any page shows. Assistive tools see a hidden tab as
// invisible, a hidden or disabled one with no press action.
#include <QMetaMethod>
#include <QTabBar>
#include <QTabWidget>
#include <QVector>

class QKeyEvent;
class QToolButton;

enum class TTabRows { Scroll, Wrap };

class TPageTabBar : public QTabBar {
    Q_OBJECT
public:
    explicit TPageTabBar(TTabRows rows, QWidget* parent = nullptr);

    TTabRows Rows() const { return m_rows; }
    // Where tab Index is drawn and clicked, in the bar's coordinates (empty
    // for a hidden tab; on a scrolled strip it may lie partly or wholly
    // outside StripRect).
    QRect TabRect(int index) const;
    // The part of the bar that shows tabs (left of the scroll arrows).
    QRect StripRect() const;
    // The tab drawn at Pos, or -1.
    int TabAtPoint(const QPoint& pos) const;
    int RowCount() const;
    // The strip's scroll arrow, left or right (hidden while every tab fits).
    QToolButton* ScrollArrow(bool right) const { return right ? m_right : m_left; }
    // The visible, enabled tab Steps tabs on from the current one (negative:
    // back), or -1; Wrap goes round from the last tab to the first.
    int StepIndex(int steps, bool wrap) const;
    // The first (Last false) or last visible, enabled tab, or -1.
    int EndIndex(bool last) const;
    // Whether tab Index may become current: it is visible and enabled.
    bool IsSelectable(int index) const;
    // Brings the newly chosen tab Index into sight; the strip follows the
    // chosen tab again until an arrow scrolls it.
    void FollowChosenTab(int index);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void tabLayoutChange() override;

private:
    struct TLayout {
        QVector<QRect> Rects; // one per tab, empty for a hidden one; unscrolled
        int Rows = 0;
        int Width = 0; // of the widest row as laid out
    };
    // The tabs laid out for the width the bar gets from its page control.
    TLayout Layout() const;
    TLayout WrappedLayout() const;
    TLayout ScrolledLayout() const;
    int AvailableWidth() const;
    // Scroll mode: whether the tabs need the arrows, and the strip's width.
    bool Overflows(const TLayout& layout) const;
    int StripWidth(const TLayout& layout) const;
    // Keeps the offset within the strip and the arrows in step with it.
    void ClampScroll();
    // After a layout change: the chosen tab is kept in sight until an
    // arrow scrolls the strip, then the arrow's offset holds.
    void Relayout();
    void ScrollToTab(int index);
    void ScrollStep(bool right);

    TTabRows m_rows;
    int m_offset = 0;
    // The strip follows the chosen tab (no arrow pressed since it was chosen).
    bool m_followCurrent = true;
    QToolButton* m_left = nullptr;
    QToolButton* m_right = nullptr;
};

// The stock tab widget's private slot that shows the page of its bar's
// current tab. A page control stands in the stock connection from the bar
// to that slot; a Qt whose tab widget has no such slot (or connects it some
// other way) leaves the stock connection in place, and the bar's choices
// then reach the pages unchecked.
inline constexpr const char* StockShowTabSlot = "_q_showTab(int)";

class TPageControl : public QTabWidget {
    Q_OBJECT
public:
    explicit TPageControl(QWidget* parent = nullptr, TTabRows rows = TTabRows::Scroll);

    // Whether the control stands in the stock connection to StockSlot()
    // (see StockShowTabSlot): false, a hidden or disabled tab's page can
    // show.
    bool StandsInStockConnection() const { return m_standsIn; }
    const QByteArray& StockSlot() const { return m_stockSlot; }

    TPageTabBar* PageBar() const { return m_bar; }
    // Chooses the next (or previous) visible, enabled page, round from the
    // last to the first, as Ctrl+Tab (Ctrl+Shift+Tab) does; false when no
    // other page can be chosen.
    bool StepPage(bool forward);

protected:
    // Stands in the stock connection to StockSlot (the slot's signature;
    // tests name a slot the tab widget lacks, as a Qt without it would).
    TPageControl(QWidget* parent, TTabRows rows, const char* stockSlot);

    void keyPressEvent(QKeyEvent* event) override;

private:
    // The one road from the bar's current tab to the page shown.
    void ShowChosenPage(int index);

    TPageTabBar* m_bar = nullptr;
    QByteArray m_stockSlot; // the stock slot's signature
    QMetaMethod m_showTab; // the stock slot (invalid on a Qt without it)
    bool m_standsIn = false;
};

// At start: whether Probe (a page control made for the check) stands in
// the stock connection; when it does not, one console line says so and
// names the slot.
bool ReportPageControlStandIn(const TPageControl& probe);

// Whether Event is a key that steps a page control's pages (Ctrl+Tab,
// Ctrl+Shift+Tab, Ctrl+PageDown, Ctrl+PageUp), and which way.
bool IsPageStepKey(const QKeyEvent& event, bool* forward = nullptr);
