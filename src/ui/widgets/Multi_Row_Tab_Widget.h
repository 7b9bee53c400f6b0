#pragma once
// A tab control whose tabs wrap onto further rows instead of scrolling, so
// every tab stays in sight however narrow the control: the tabs keep their
// order, left to right and row after row; once there is more than one row
// each row is stretched across the full width.
#include <QTabBar>
#include <QTabWidget>
#include <QVector>

class TMultiRowTabBar : public QTabBar {
    Q_OBJECT
public:
    explicit TMultiRowTabBar(QWidget* parent = nullptr);

    // Where tab Index is drawn and clicked (empty for a hidden tab).
    QRect TabRect(int index) const;
    // The tab drawn at Pos, or -1.
    int TabAtPoint(const QPoint& pos) const;
    int RowCount() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void tabLayoutChange() override;

private:
    struct TLayout {
        QVector<QRect> Rects; // one per tab, empty for a hidden one
        int Rows = 0;
        int Width = 0; // of the widest row as laid out
    };
    // The tabs laid out for the width the bar gets from its tab control.
    TLayout Layout() const;
    int AvailableWidth() const;
};

class TMultiRowTabWidget : public QTabWidget {
    Q_OBJECT
public:
    explicit TMultiRowTabWidget(QWidget* parent = nullptr);

    TMultiRowTabBar* MultiRowBar() const { return m_bar; }

private:
    TMultiRowTabBar* m_bar = nullptr;
};
