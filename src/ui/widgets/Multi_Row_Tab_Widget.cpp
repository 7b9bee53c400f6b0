/*
 * Lays the tabs of a tab widget out in as many rows as its width needs. Layout is the one source
 * of tab rectangles: painting, clicks, size hints and the accessible interfaces all ask it, so
 * what is drawn, hit and read aloud agree. It is computed afresh on each call and nothing is
 * cached, so changed tabs need only a new geometry and a repaint. The accessible classes present
 * the bar as a list with one child per tab index.
 */
#include "ui/widgets/Multi_Row_Tab_Widget.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QMouseEvent>
#include <QPointer>
#include <QPainter>
#include <QStyleOptionTab>
#include <QWheelEvent>
#include <climits>

namespace {

// Room the styles keep beside a tab control's bar.
constexpr int StyleMargin = 8;

// A caption as read aloud: "&&" is an ampersand, a single "&" marks the
// mnemonic and goes.
QString StripMnemonic(const QString& text)
{
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&')) {
            // The second ampersand of a pair is copied and stepped over, a lone one is dropped:
            // "R&&D &Log" gives "R&D Log".
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&'))
                out += text[++i];
            continue;
        }
        out += text[i];
    }
    return out;
}

// What assistive tools and automated drivers read of one tab: its text and
// the rectangle where it is drawn and clicked, which the bar's own rows
// decide (the tab bar's built-in rectangles follow one row).
class TMultiRowTabAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    TMultiRowTabAccessible(TMultiRowTabBar* bar, int index) : m_bar(bar), m_index(index) { }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    // A tab is no object of its own, so it is known to QAccessible only through the id the bar's
    // interface registers for it.
    QObject* object() const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!m_bar) {
            s.invalid = true;
            return s;
        }
        s.selectable = true;
        s.focusable = true;
        s.selected = m_bar->currentIndex() == m_index;
        // The keyboard focus belongs to the bar as a whole; the current tab stands for it.
        s.focused = s.selected && m_bar->hasFocus();
        s.disabled = !m_bar->isTabEnabled(m_index);
        // The rectangle is empty for a hidden tab and for an index past the end.
        s.invisible = !m_bar->isVisible() || m_bar->TabRect(m_index).isEmpty();
        return s;
    }
    QRect rect() const override
    {
        if (!m_bar)
            return {};
        const QRect r = m_bar->TabRect(m_index);
        return r.isEmpty() ? QRect() : QRect(m_bar->mapToGlobal(r.topLeft()), r.size());
    }
    bool isValid() const override { return m_bar && m_index < m_bar->count(); }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        if (!m_bar)
            return {};
        if (t == QAccessible::Name)
            return StripMnemonic(m_bar->tabText(m_index));
        if (t == QAccessible::Description)
            return m_bar->tabToolTip(m_index);
        return {};
    }
    void setText(QAccessible::Text, const QString&) override { }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_bar.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override
    {
        // Works as a click does: a disabled tab is not selected.
        if (m_bar && name == pressAction() && m_bar->isTabEnabled(m_index))
            m_bar->setCurrentIndex(m_index);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    // Turns null when the bar is destroyed, as this interface may still be held then; the methods
    // above test it before they use the bar.
    QPointer<TMultiRowTabBar> m_bar;
    int m_index;
};

class TMultiRowTabBarAccessible : public QAccessibleWidget {
public:
    explicit TMultiRowTabBarAccessible(TMultiRowTabBar* bar) : QAccessibleWidget(bar, QAccessible::PageTabList) { }
    ~TMultiRowTabBarAccessible() override
    {
        // Registered interfaces stay with QAccessible until deleted by id, so the bar's interface
        // has to release those it made.
        for (QAccessible::Id id : std::as_const(m_children))
            QAccessible::deleteAccessibleInterface(id);
    }
    TMultiRowTabBar* Bar() const { return static_cast<TMultiRowTabBar*>(object()); }

    int childCount() const override { return Bar()->count(); }
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= Bar()->count())
            return nullptr;
        // Interfaces are made on first request and kept by index, not by tab: after a tab is
        // inserted or moved, child 2 speaks for whichever tab now stands at 2.
        if (const auto it = m_children.constFind(index); it != m_children.constEnd())
            return QAccessible::accessibleInterface(*it);
        auto* tab = new TMultiRowTabAccessible(Bar(), index);
        m_children.insert(index, QAccessible::registerAccessibleInterface(tab));
        return tab;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (auto it = m_children.constBegin(); it != m_children.constEnd(); ++it)
            if (QAccessible::accessibleInterface(it.value()) == child)
                return it.key();
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const int index = Bar()->TabAtPoint(Bar()->mapFromGlobal(QPoint(x, y)));
        return index >= 0 ? child(index) : nullptr;
    }

private:
    // Mutable because child() is const but fills it on demand.
    mutable QHash<int, QAccessible::Id> m_children;
};

QAccessibleInterface* MultiRowTabBarAccessible(const QString& className, QObject* object)
{
    // A null answer leaves other classes to the remaining factories.
    if (className == QLatin1String("TMultiRowTabBar") && object && object->isWidgetType())
        return new TMultiRowTabBarAccessible(static_cast<TMultiRowTabBar*>(object));
    return nullptr;
}

} // namespace

TMultiRowTabBar::TMultiRowTabBar(QWidget* parent) : QTabBar(parent)
{
    // Factories are global to the process, so the first bar installs this one and later bars skip
    // it.
    static const bool installed = [] {
        QAccessible::installFactory(MultiRowTabBarAccessible);
        return true;
    }();
    Q_UNUSED(installed);
    // Every tab is shown whole on its row: nothing to elide or scroll.
    setElideMode(Qt::ElideNone);
    setUsesScrollButtons(false);
    setExpanding(false);
}

int TMultiRowTabBar::AvailableWidth() const
{
    // The parent's width is measured because the bar's own width follows from the layout computed
    // with it. With no usable width yet, INT_MAX puts all tabs on one row.
    const QWidget* control = parentWidget();
    const int width = control ? control->width() - StyleMargin : this->width();
    return width > 0 ? width : INT_MAX;
}

TMultiRowTabBar::TLayout TMultiRowTabBar::Layout() const
{
    TLayout layout;
    // One entry per tab, so that rectangles can be looked up by tab index; hidden tabs keep an
    // empty one.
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
        // A row is broken before the tab that would overrun it. With 201 available, tabs of 80, 90
        // and 60 give the rows 80, 90 and 60, since 170 + 60 is too wide. A tab wider than the
        // whole width gets a row to itself.
        if (rows.isEmpty() || (!rows.last().isEmpty() && rowWidth + size.width() > available)) {
            rows.append(QVector<int>());
            rowWidth = 0;
        }
        rows.last().append(i);
        rowWidth += size.width();
        layout.Width = qMax(layout.Width, rowWidth);
    }
    layout.Rows = int(rows.size());
    // A single row keeps its natural widths; several rows are each filled to the full width so
    // that their right edges line up.
    const bool stretch = rows.size() > 1;
    if (stretch)
        layout.Width = available;
    // Placing needs a second pass, because the row height is that of the tallest tab in any row.
    for (int r = 0; r < rows.size(); ++r) {
        const QVector<int>& row = rows[r];
        int natural = 0;
        for (int i : row)
            natural += tabSizeHint(i).width();
        // In the example the first row has 201 - 170 = 31 to spare, shared as 16 and 15, which
        // gives widths of 96 and 105. The clamp keeps a tab that is too wide from being shrunk.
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
    // An empty rectangle contains no point, so hidden tabs are never hit.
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
    // QRect::bottom() is the last row of pixels inside, hence the 1: two rows of 24 end at 47 and
    // need 48. Empty rectangles add 0.
    for (const QRect& r : layout.Rects)
        height = qMax(height, r.bottom() + 1);
    return QSize(layout.Width, height);
}

QSize TMultiRowTabBar::minimumSizeHint() const
{
    // The minimum equals the hint, so that a layout does not squeeze rows out of sight.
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
        // The style option is filled for the built-in single row first; the rectangle, caption and
        // position are then replaced by those of this layout.
        initStyleOption(&option, i);
        option.rect = layout.Rects[i];
        option.text = tabText(i);
        const bool first = option.rect.left() == 0;
        bool last = true;
        // Only the next visible tab matters: the tab ends its row when that one has another top,
        // or when none follows. In the example the three tabs become Beginning, End and
        // OnlyOneTab.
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
    // The base class is not called here or in the move and release handlers, because it would
    // hit-test against its one-row rectangles.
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
    // Ignored, the wheel goes on to the parent and does not switch pages.
    event->ignore();
}

// QTabBar calls this when its tabs have been laid out anew; the row count may differ, so the
// parent has to ask for the size again.
void TMultiRowTabBar::tabLayoutChange()
{
    updateGeometry();
    update();
}

TMultiRowTabWidget::TMultiRowTabWidget(QWidget* parent) : QTabWidget(parent), m_bar(new TMultiRowTabBar(this))
{
    // QTabWidget wants its bar set before the first page is added, so this belongs in the
    // constructor.
    setTabBar(m_bar);
}
