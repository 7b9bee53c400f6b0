#include "ui/widgets/Multi_Row_Tab_Widget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionTab>
#include <QWheelEvent>
#include <climits>

namespace {

// Room the styles keep beside a tab control's bar.
constexpr int StyleMargin = 8;

} // namespace

TMultiRowTabBar::TMultiRowTabBar(QWidget* parent) : QTabBar(parent)
{
    // Every tab is shown whole on its row: nothing to elide or scroll.
    setElideMode(Qt::ElideNone);
    setUsesScrollButtons(false);
    setExpanding(false);
}

int TMultiRowTabBar::AvailableWidth() const
{
    const QWidget* control = parentWidget();
    const int width = control ? control->width() - StyleMargin : this->width();
    return width > 0 ? width : INT_MAX;
}

TMultiRowTabBar::TLayout TMultiRowTabBar::Layout() const
{
    TLayout layout;
    layout.Rects.resize(count());
    const int available = AvailableWidth();
    int rowHeight = 0;
    QVector<QVector<int>> rows;
    int rowWidth = 0;
    for (int i = 0; i < count(); ++i) {
        if (!isTabVisible(i))
            continue;
        const QSize size = tabSizeHint(i);
        rowHeight = qMax(rowHeight, size.height());
        if (rows.isEmpty() || (!rows.last().isEmpty() && rowWidth + size.width() > available)) {
            rows.append(QVector<int>());
            rowWidth = 0;
        }
        rows.last().append(i);
        rowWidth += size.width();
        layout.Width = qMax(layout.Width, rowWidth);
    }
    layout.Rows = int(rows.size());
    const bool stretch = rows.size() > 1;
    if (stretch)
        layout.Width = available;
    for (int r = 0; r < rows.size(); ++r) {
        const QVector<int>& row = rows[r];
        int natural = 0;
        for (int i : row)
            natural += tabSizeHint(i).width();
        const int extra = stretch ? qMax(0, available - natural) : 0;
        int x = 0;
        for (int k = 0; k < row.size(); ++k) {
            // The row's spare width shared out, the remainder to the first tabs.
            const int share = extra / int(row.size()) + (k < extra % int(row.size()) ? 1 : 0);
            const int width = tabSizeHint(row[k]).width() + share;
            layout.Rects[row[k]] = QRect(x, r * rowHeight, width, rowHeight);
            x += width;
        }
    }
    return layout;
}

QRect TMultiRowTabBar::TabRect(int index) const
{
    const TLayout layout = Layout();
    return index >= 0 && index < layout.Rects.size() ? layout.Rects[index] : QRect();
}

int TMultiRowTabBar::TabAtPoint(const QPoint& pos) const
{
    const TLayout layout = Layout();
    for (int i = 0; i < layout.Rects.size(); ++i)
        if (layout.Rects[i].contains(pos))
            return i;
    return -1;
}

int TMultiRowTabBar::RowCount() const
{
    return Layout().Rows;
}

QSize TMultiRowTabBar::sizeHint() const
{
    const TLayout layout = Layout();
    int height = 0;
    for (const QRect& r : layout.Rects)
        height = qMax(height, r.bottom() + 1);
    return QSize(layout.Width, height);
}

QSize TMultiRowTabBar::minimumSizeHint() const
{
    return sizeHint();
}

void TMultiRowTabBar::paintEvent(QPaintEvent*)
{
    const TLayout layout = Layout();
    QPainter painter(this);
    const int current = currentIndex();
    // The current tab last, so that its raised edges lie over its neighbours.
    QVector<int> order;
    for (int i = 0; i < count(); ++i)
        if (!layout.Rects[i].isEmpty() && i != current)
            order.append(i);
    if (current >= 0 && current < count() && !layout.Rects[current].isEmpty())
        order.append(current);
    for (int i : order) {
        QStyleOptionTab option;
        initStyleOption(&option, i);
        option.rect = layout.Rects[i];
        option.text = tabText(i);
        const bool first = option.rect.left() == 0;
        bool last = true;
        for (int j = i + 1; j < count(); ++j)
            if (!layout.Rects[j].isEmpty()) {
                last = layout.Rects[j].top() != option.rect.top();
                break;
            }
        option.position = first && last ? QStyleOptionTab::OnlyOneTab
            : first                      ? QStyleOptionTab::Beginning
            : last                       ? QStyleOptionTab::End
                                         : QStyleOptionTab::Middle;
        // Some styles paint a selected tab's foot down to the bar's bottom
        // edge, which would cover the rows below it.
        painter.save();
        painter.setClipRect(option.rect);
        style()->drawControl(QStyle::CE_TabBarTab, &option, &painter, this);
        painter.restore();
    }
}

void TMultiRowTabBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const int index = TabAtPoint(event->position().toPoint());
    if (index >= 0 && isTabEnabled(index))
        setCurrentIndex(index);
    event->accept();
}

void TMultiRowTabBar::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
}

void TMultiRowTabBar::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}

void TMultiRowTabBar::wheelEvent(QWheelEvent* event)
{
    event->ignore();
}

void TMultiRowTabBar::tabLayoutChange()
{
    updateGeometry();
    update();
}

TMultiRowTabWidget::TMultiRowTabWidget(QWidget* parent) : QTabWidget(parent), m_bar(new TMultiRowTabBar(this))
{
    setTabBar(m_bar);
}
