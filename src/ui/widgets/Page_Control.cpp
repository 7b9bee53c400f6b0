#include "ui/widgets/Page_Control.h"

#include "ui/widgets/Text_Fit.h"
#include "util/Console.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QAccessibleWidget>
#include <QCursor>
#include <QHelpEvent>
#include <QHash>
#include <QMouseEvent>
#include <QPointer>
#include <QSignalBlocker>
#include <QPainter>
#include <QStyleOptionTab>
#include <QToolButton>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>
#include <climits>

namespace {

// Room the styles keep beside a tab control's bar.
constexpr int StyleMargin = 8;

// What assistive tools and automated drivers read of one tab: its text and
// the rectangle where it is drawn and clicked, which the bar's own rows
// decide (the tab bar's built-in rectangles follow one row).
class TPageTabAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    TPageTabAccessible(TPageTabBar* bar, int index) : m_bar(bar), m_index(index) { }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QObject* object() const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!m_bar) {
            s.invalid = true;
            return s;
        }
        s.selectable = m_bar->IsSelectable(m_index);
        s.focusable = true;
        s.selected = m_bar->currentIndex() == m_index;
        s.focused = s.selected && m_bar->hasFocus();
        s.disabled = !m_bar->isTabEnabled(m_index);
        s.invisible = !m_bar->isVisible() || !m_bar->StripRect().intersects(m_bar->TabRect(m_index));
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

    // A hidden or disabled tab offers no press (and the control refuses
    // one all the same).
    QStringList actionNames() const override
    {
        return m_bar && m_bar->IsSelectable(m_index) ? QStringList {pressAction()} : QStringList();
    }
    void doAction(const QString& name) override
    {
        if (m_bar && name == pressAction())
            m_bar->setCurrentIndex(m_index);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<TPageTabBar> m_bar;
    int m_index;
};

class TPageTabBarAccessible : public QAccessibleWidget {
public:
    explicit TPageTabBarAccessible(TPageTabBar* bar) : QAccessibleWidget(bar, QAccessible::PageTabList) { }
    ~TPageTabBarAccessible() override
    {
        for (QAccessible::Id id : std::as_const(m_children))
            QAccessible::deleteAccessibleInterface(id);
    }
    TPageTabBar* Bar() const { return static_cast<TPageTabBar*>(object()); }

    // The tabs, then the strip's two arrows (as the stock tab bar has them).
    int childCount() const override { return Bar()->count() + 2; }
    QAccessibleInterface* child(int index) const override
    {
        const int count = Bar()->count();
        if (index == count || index == count + 1)
            return QAccessible::queryAccessibleInterface(Bar()->ScrollArrow(index == count + 1));
        if (index < 0 || index > count)
            return nullptr;
        if (const auto it = m_children.constFind(index); it != m_children.constEnd())
            return QAccessible::accessibleInterface(*it);
        auto* tab = new TPageTabAccessible(Bar(), index);
        m_children.insert(index, QAccessible::registerAccessibleInterface(tab));
        return tab;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child)
            return -1;
        for (bool right : {false, true})
            if (child->object() && child->object() == Bar()->ScrollArrow(right))
                return Bar()->count() + (right ? 1 : 0);
        for (auto it = m_children.constBegin(); it != m_children.constEnd(); ++it)
            if (QAccessible::accessibleInterface(it.value()) == child)
                return it.key();
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QPoint pos = Bar()->mapFromGlobal(QPoint(x, y));
        for (bool right : {false, true}) {
            const QToolButton* arrow = Bar()->ScrollArrow(right);
            if (arrow->isVisible() && arrow->geometry().contains(pos))
                return child(Bar()->count() + (right ? 1 : 0));
        }
        const int index = Bar()->TabAtPoint(pos);
        return index >= 0 ? child(index) : nullptr;
    }

private:
    mutable QHash<int, QAccessible::Id> m_children;
};

QAccessibleInterface* PageTabBarAccessible(const QString& className, QObject* object)
{
    if (className == QLatin1String("TPageTabBar") && object && object->isWidgetType())
        return new TPageTabBarAccessible(static_cast<TPageTabBar*>(object));
    return nullptr;
}

} // namespace


TPageTabBar::TPageTabBar(TTabRows rows, QWidget* parent) : QTabBar(parent), m_rows(rows)
{
    static const bool installed = [] {
        QAccessible::installFactory(PageTabBarAccessible);
        return true;
    }();
    Q_UNUSED(installed);
    // Every tab is shown whole; the bar scrolls or wraps them itself, so
    // the stock scrolling (which loses its way when the last tabs are
    // hidden) stays off.
    setElideMode(Qt::ElideNone);
    setUsesScrollButtons(false);
    setExpanding(false);
    const auto arrow = [this](Qt::ArrowType type, const char* name, const QString& accessibleName) {
        auto* button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(name));
        button->setAccessibleName(accessibleName);
        button->setArrowType(type);
        button->setAutoRepeat(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->hide();
        return button;
    };
    m_left = arrow(Qt::LeftArrow, "ScrollLeftArrow", QStringLiteral("Scroll Left"));
    m_right = arrow(Qt::RightArrow, "ScrollRightArrow", QStringLiteral("Scroll Right"));
    connect(m_left, &QToolButton::clicked, this, [this] { ScrollStep(false); });
    connect(m_right, &QToolButton::clicked, this, [this] { ScrollStep(true); });
}

void TPageTabBar::FollowChosenTab(int index)
{
    m_followCurrent = true;
    ScrollToTab(index);
}

int TPageTabBar::AvailableWidth() const
{
    const QWidget* control = parentWidget();
    const int width = control ? control->width() - StyleMargin : this->width();
    return width > 0 ? width : INT_MAX;
}

TPageTabBar::TLayout TPageTabBar::Layout() const
{
    return m_rows == TTabRows::Wrap ? WrappedLayout() : ScrolledLayout();
}

TPageTabBar::TLayout TPageTabBar::ScrolledLayout() const
{
    TLayout layout;
    layout.Rects.resize(count());
    int height = 0;
    for (int i = 0; i < count(); ++i)
        if (isTabVisible(i))
            height = qMax(height, tabSizeHint(i).height());
    for (int i = 0; i < count(); ++i) {
        if (!isTabVisible(i))
            continue;
        const int width = tabSizeHint(i).width();
        layout.Rects[i] = QRect(layout.Width, 0, width, height);
        layout.Width += width;
        layout.Rows = 1;
    }
    return layout;
}

TPageTabBar::TLayout TPageTabBar::WrappedLayout() const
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

bool TPageTabBar::Overflows(const TLayout& layout) const
{
    return m_rows == TTabRows::Scroll && layout.Width > width();
}

int TPageTabBar::StripWidth(const TLayout& layout) const
{
    if (!Overflows(layout))
        return width();
    return qMax(0, width() - 2 * style()->pixelMetric(QStyle::PM_TabBarScrollButtonWidth, nullptr, this));
}

QRect TPageTabBar::StripRect() const
{
    return QRect(0, 0, StripWidth(Layout()), height());
}

void TPageTabBar::ClampScroll()
{
    // The stock bar lays its tabs out while the constructor still runs.
    if (!m_left || !m_right)
        return;
    const TLayout layout = Layout();
    const bool overflows = Overflows(layout);
    const int strip = StripWidth(layout);
    m_offset = overflows ? qBound(0, m_offset, layout.Width - strip) : 0;
    if (overflows) {
        const int button = style()->pixelMetric(QStyle::PM_TabBarScrollButtonWidth, nullptr, this);
        const int overlap = style()->pixelMetric(QStyle::PM_TabBar_ScrollButtonOverlap, nullptr, this);
        m_left->setGeometry(strip, 0, button, height());
        m_right->setGeometry(strip + button - overlap, 0, button, height());
    }
    m_left->setVisible(overflows);
    m_right->setVisible(overflows);
    m_left->setEnabled(overflows && m_offset > 0);
    m_right->setEnabled(overflows && m_offset < layout.Width - strip);
    update();
}

void TPageTabBar::Relayout()
{
    if (m_followCurrent)
        ScrollToTab(currentIndex());
    else
        ClampScroll();
}

void TPageTabBar::ScrollToTab(int index)
{
    const TLayout layout = Layout();
    if (m_rows == TTabRows::Scroll && index >= 0 && index < layout.Rects.size() && !layout.Rects[index].isEmpty()) {
        const QRect r = layout.Rects[index];
        const int strip = StripWidth(layout);
        // A tab wider than the strip shows its caption's start.
        if (r.left() < m_offset || r.width() > strip)
            m_offset = r.left();
        else if (r.right() >= m_offset + strip)
            m_offset = r.right() + 1 - strip;
    }
    ClampScroll();
}

void TPageTabBar::ScrollStep(bool right)
{
    const TLayout layout = Layout();
    const int strip = StripWidth(layout);
    // A tab cut by no more than its side padding shows its caption whole:
    // it counts as in sight, so that a press goes on to a tab whose caption
    // is cut rather than moving the strip the few pixels that make a nearly
    // whole tab whole.
    const int slack = style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, this) / 2;
    // The strip stays where the arrow leaves it until a tab is chosen.
    m_followCurrent = false;
    // To the edge of the next tab out of sight beyond the strip's end
    // (first the left edge of a tab wider than the strip); with only a
    // nearly whole tab there, to the strip's end.
    int target = -1;
    if (right) {
        for (const QRect& r : layout.Rects)
            if (!r.isEmpty() && r.right() + 1 - (m_offset + strip) > slack) {
                target = r.width() > strip && r.left() - m_offset > slack ? r.left() : r.right() + 1 - strip;
                break;
            }
        if (target < 0)
            target = layout.Width - strip;
    } else {
        for (int i = int(layout.Rects.size()) - 1; i >= 0 && target < 0; --i)
            if (!layout.Rects[i].isEmpty() && m_offset - layout.Rects[i].left() > slack)
                target = layout.Rects[i].left();
        if (target < 0)
            target = 0;
    }
    m_offset = target;
    ClampScroll();
}

QRect TPageTabBar::TabRect(int index) const
{
    const TLayout layout = Layout();
    if (index < 0 || index >= layout.Rects.size() || layout.Rects[index].isEmpty())
        return {};
    return layout.Rects[index].translated(-m_offset, 0);
}

int TPageTabBar::TabAtPoint(const QPoint& pos) const
{
    const TLayout layout = Layout();
    if (!QRect(0, 0, StripWidth(layout), Overflows(layout) ? height() : INT_MAX).contains(pos))
        return -1;
    for (int i = 0; i < layout.Rects.size(); ++i)
        if (layout.Rects[i].translated(-m_offset, 0).contains(pos))
            return i;
    return -1;
}

int TPageTabBar::RowCount() const
{
    return Layout().Rows;
}

QSize TPageTabBar::sizeHint() const
{
    // The stock hint lays the bar out after tabs were shown or hidden,
    // which brings the offset and arrows in step (tabLayoutChange).
    QTabBar::sizeHint();
    const TLayout layout = Layout();
    int height = 0;
    for (const QRect& r : layout.Rects)
        height = qMax(height, r.bottom() + 1);
    return QSize(layout.Width, height);
}

QSize TPageTabBar::minimumSizeHint() const
{
    if (m_rows == TTabRows::Wrap)
        return sizeHint();
    // Room for the arrows and a tab's worth of strip.
    const QSize hint = sizeHint();
    const int arrows = 2 * style()->pixelMetric(QStyle::PM_TabBarScrollButtonWidth, nullptr, this);
    return QSize(qMin(hint.width(), arrows + 75), hint.height());
}

bool TPageTabBar::event(QEvent* event)
{
    // The stock bar finds tips and hovered tabs by its own layout.
    switch (event->type()) {
    case QEvent::ToolTip: {
        const int index = TabAtPoint(static_cast<QHelpEvent*>(event)->pos());
        const QString tip = index >= 0 ? tabToolTip(index) : QString();
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), tip, this);
        return true;
    }
    case QEvent::HoverMove:
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
        update();
        return QWidget::event(event);
    default:
        return QTabBar::event(event);
    }
}

void TPageTabBar::paintEvent(QPaintEvent*)
{
    const TLayout layout = Layout();
    const int strip = StripWidth(layout);
    // Tabs shown or hidden since the offset and arrows were last set: they
    // are set again once this paint is done.
    const bool overflows = Overflows(layout);
    if ((m_left && m_left->isHidden() == overflows) || (overflows && m_offset > layout.Width - strip) || (!overflows && m_offset))
        QTimer::singleShot(0, this, [this] { Relayout(); });
    QPainter painter(this);
    if (overflows)
        painter.setClipRect(0, 0, strip, height());
    painter.translate(-m_offset, 0);
    const int current = currentIndex();
    const int hovered = underMouse() ? TabAtPoint(mapFromGlobal(QCursor::pos())) : -1;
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
        option.state.setFlag(QStyle::State_MouseOver, i == hovered);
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
        painter.setClipRect(option.rect, Qt::IntersectClip);
        style()->drawControl(QStyle::CE_TabBarTab, &option, &painter, this);
        painter.restore();
    }
}

void TPageTabBar::resizeEvent(QResizeEvent* event)
{
    QTabBar::resizeEvent(event);
    Relayout();
}

void TPageTabBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const int index = TabAtPoint(event->position().toPoint());
    if (index >= 0)
        setCurrentIndex(index);
    event->accept();
}

void TPageTabBar::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
}

void TPageTabBar::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}

bool TPageTabBar::IsSelectable(int index) const
{
    return index >= 0 && index < count() && isTabVisible(index) && isTabEnabled(index);
}

int TPageTabBar::StepIndex(int steps, bool wrap) const
{
    const int n = count();
    if (n == 0 || steps == 0)
        return -1;
    const int direction = steps > 0 ? 1 : -1;
    int left = qAbs(steps);
    int found = -1;
    int index = currentIndex();
    // At most one round; the stock bar also steps onto hidden tabs.
    for (int pass = 0; pass < n && left > 0; ++pass) {
        index += direction;
        if (index < 0 || index >= n) {
            if (!wrap)
                break;
            index = index < 0 ? n - 1 : 0;
        }
        if (index == currentIndex())
            break;
        if (IsSelectable(index)) {
            found = index;
            --left;
        }
    }
    return found;
}

int TPageTabBar::EndIndex(bool last) const
{
    for (int k = 0; k < count(); ++k) {
        const int index = last ? count() - 1 - k : k;
        if (IsSelectable(index))
            return index;
    }
    return -1;
}

void TPageTabBar::keyPressEvent(QKeyEvent* event)
{
    int index = -1;
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
        index = StepIndex((event->key() == Qt::Key_Right) != isRightToLeft() ? 1 : -1, false);
        break;
    case Qt::Key_Home:
    case Qt::Key_End:
        index = EndIndex(event->key() == Qt::Key_End);
        break;
    default:
        QTabBar::keyPressEvent(event);
        return;
    }
    if (index >= 0)
        setCurrentIndex(index);
    event->accept();
}

void TPageTabBar::wheelEvent(QWheelEvent* event)
{
    // A scrolling strip steps through its visible, enabled tabs as the
    // stock bar steps through its tabs; a wrapped one leaves the wheel to
    // the page.
    const QPoint angle = event->angleDelta();
    const int delta = qAbs(angle.y()) >= qAbs(angle.x()) ? angle.y() : angle.x();
    if (m_rows != TTabRows::Scroll || delta == 0
        || !style()->styleHint(QStyle::SH_TabBar_AllowWheelScrolling, nullptr, this)) {
        event->ignore();
        return;
    }
    const int index = StepIndex(delta > 0 ? -1 : 1, false);
    if (index >= 0)
        setCurrentIndex(index);
    event->accept();
}

void TPageTabBar::tabLayoutChange()
{
    updateGeometry();
    Relayout();
}

TPageControl::TPageControl(QWidget* parent, TTabRows rows) : TPageControl(parent, rows, StockShowTabSlot) { }

TPageControl::TPageControl(QWidget* parent, TTabRows rows, const char* stockSlot)
    : QTabWidget(parent), m_bar(new TPageTabBar(rows, this)), m_stockSlot(QMetaObject::normalizedSignature(stockSlot))
    , m_showTab(QTabWidget::staticMetaObject.method(QTabWidget::staticMetaObject.indexOfSlot(m_stockSlot.constData())))
{
    setTabBar(m_bar);
    // The stock control shows the page of whatever tab its bar makes
    // current, hidden and disabled ones too (the bar's setCurrentIndex, which
    // QTabWidget::setCurrentIndex, mnemonics and every other road call, asks
    // nothing): the bar's changes pass ShowChosenPage first. The slot is
    // looked for before the disconnection, which would warn once per
    // control on a Qt without it; there the stock connection stays, and
    // ReportPageControlStandIn says so once at start.
    if (m_showTab.isValid())
        m_standsIn = QObject::disconnect(m_bar, QMetaMethod::fromSignal(&QTabBar::currentChanged), this, m_showTab);
    connect(m_bar, &QTabBar::currentChanged, this, &TPageControl::ShowChosenPage);
}

void TPageControl::ShowChosenPage(int index)
{
    // The bar's choice of a hidden or disabled tab is taken back, with no
    // page change and no signal, to the tab of the page shown; only where no
    // other page shows does it stand.
    const int shown = indexOf(currentWidget());
    if (index >= 0 && !m_bar->IsSelectable(index) && shown >= 0 && shown != index) {
        const QSignalBlocker quiet(m_bar);
        m_bar->setCurrentIndex(shown);
        return;
    }
    m_bar->FollowChosenTab(index);
    if (m_standsIn)
        m_showTab.invoke(this, Qt::DirectConnection, Q_ARG(int, index));
}

bool ReportPageControlStandIn(const TPageControl& probe)
{
    if (probe.StandsInStockConnection())
        return true;
    Console().AddWarning("Page controls: this Qt's tab widget has no connection to the slot " + probe.StockSlot()
        + " to stand in; a hidden or disabled tab's page may show when code, a mnemonic or an assistive tool "
          "chooses its tab");
    return false;
}

bool TPageControl::StepPage(bool forward)
{
    const int index = m_bar->StepIndex(forward ? 1 : -1, true);
    if (index < 0 || index == currentIndex())
        return false;
    setCurrentIndex(index);
    return true;
}

bool IsPageStepKey(const QKeyEvent& event, bool* forward)
{
    if (!(event.modifiers() & Qt::ControlModifier))
        return false;
    const int key = event.key();
    if (key != Qt::Key_Tab && key != Qt::Key_Backtab && key != Qt::Key_PageDown && key != Qt::Key_PageUp)
        return false;
    if (forward)
        *forward = key == Qt::Key_PageDown || (key == Qt::Key_Tab && !(event.modifiers() & Qt::ShiftModifier));
    return true;
}

void TPageControl::keyPressEvent(QKeyEvent* event)
{
    bool forward = true;
    if (!IsPageStepKey(*event, &forward)) {
        QTabWidget::keyPressEvent(event);
        return;
    }
    StepPage(forward);
    if (!QApplication::focusWidget())
        m_bar->setFocus();
    event->accept();
}
