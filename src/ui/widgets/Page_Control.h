#pragma once
// The program's page control: every paged window holds its pages in a
// TPageControl. Its tab bar lays out, draws and hit-tests the tabs itself,
// in one of two ways:
// - Scroll: one row; when the tabs outnumber the width, two arrows at the
//   right end scroll the strip, and choosing a tab scrolls it into sight.
//   Hidden tabs take no place, wherever they stand in the order, so every
//   visible tab stays on the strip or within reach of an arrow that works.
// - Wrap: the tabs wrap onto further rows instead of scrolling, so every
//   tab stays in sight however narrow the control: they keep their order,
//   left to right and row after row; once there is more than one row each
//   row is stretched across the full width.
// Page indices, tab visibility and enabling are QTabWidget's own.
#include <QTabBar>
#include <QTabWidget>
#include <QVector>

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

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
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
    void ScrollToTab(int index);
    void ScrollStep(bool right);

    TTabRows m_rows;
    int m_offset = 0;
    QToolButton* m_left = nullptr;
    QToolButton* m_right = nullptr;
};

class TPageControl : public QTabWidget {
    Q_OBJECT
public:
    explicit TPageControl(QWidget* parent = nullptr, TTabRows rows = TTabRows::Scroll);

    TPageTabBar* PageBar() const { return m_bar; }

private:
    TPageTabBar* m_bar = nullptr;
};
