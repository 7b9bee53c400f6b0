#include "ui/widgets/Work_Area.h"

#include "ui/widgets/Page_Control.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMdiSubWindow>

#include <utility>

TWork_Area::TWork_Area(QWidget* parent) : QMdiArea(parent)
{
    // A window opened maximised (the time-slot editor) does not maximise
    // the windows activated after it.
    setOption(QMdiArea::DontMaximizeSubWindowOnActivation);
    connect(this, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* window) {
        // A window the program or the operator brings to the front is shown;
        // the window the stock area activates in place of one that goes is
        // not.
        if (window && !m_leaving && !m_following)
            ToFront(window);
        FollowShown();
    });
    // A control hidden or disabled with the focus hands it on along the
    // main window's focus chain, which may lead into another window of the
    // area, or drops it: the window shown takes it (once the control's
    // change is over, or once the window is enabled again).
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (now && isAncestorOf(now))
            FollowShown();
        else if (!now && old && isAncestorOf(old))
            FollowShownLater();
    });
}

QMdiSubWindow* TWork_Area::Shown() const
{
    const QList<QMdiSubWindow*> windows = subWindowList();
    for (auto it = m_order.crbegin(); it != m_order.crend(); ++it)
        if (*it && !(*it)->isHidden() && windows.contains(*it))
            return *it;
    return nullptr;
}

void TWork_Area::ToFront(QMdiSubWindow* window)
{
    m_order.removeAll(window);
    m_order.removeAll(nullptr);
    m_order.append(window);
}

namespace {
// The first widget of Window's focus chain that takes the focus by Tab,
// else Window itself.
QWidget* FocusTarget(QWidget* window)
{
    if (QWidget* last = window->focusWidget(); last && last->isVisible() && last->isEnabled())
        return last;
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain())
        if (window->isAncestorOf(w) && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
            return w;
    return window;
}
} // namespace

void TWork_Area::FollowShown()
{
    if (m_following)
        return;
    m_following = true;
    QMdiSubWindow* shown = Shown();
    if (shown) {
        if (activeSubWindow() != shown)
            setActiveSubWindow(shown);
        if (subWindowList(QMdiArea::StackingOrder).constLast() != shown)
            shown->raise();
        // The keyboard goes with the window shown when it had nowhere to go
        // (its window closed) or stayed in a window below.
        QWidget* focus = QApplication::focusWidget();
        if (window()->isActiveWindow() && (!focus || (isAncestorOf(focus) && !shown->isAncestorOf(focus))))
            FocusTarget(shown->widget() ? shown->widget() : shown)->setFocus(Qt::OtherFocusReason);
    }
    m_following = false;
    if (shown != m_shown) {
        m_shown = shown;
        if (ShownChanged)
            ShownChanged();
    }
}

void TWork_Area::FollowShownLater()
{
    if (m_followQueued)
        return;
    m_followQueued = true;
    QMetaObject::invokeMethod(this, [this] {
        m_followQueued = false;
        FollowShown();
    }, Qt::QueuedConnection);
}

TPageControl* TWork_Area::PagesFor(QWidget* focus) const
{
    if (!focus || !isAncestorOf(focus))
        return nullptr;
    QMdiSubWindow* window = nullptr;
    for (QWidget* w = focus; w && w != this; w = w->parentWidget()) {
        if (auto* pages = qobject_cast<TPageControl*>(w); pages && pages->isVisible())
            return pages;
        if (!window)
            window = qobject_cast<QMdiSubWindow*>(w);
    }
    if (!window)
        return nullptr;
    for (TPageControl* pages : window->findChildren<TPageControl*>()) {
        if (!pages->isVisible())
            continue;
        bool nested = false;
        for (QWidget* w = pages->parentWidget(); w && w != window && !nested; w = w->parentWidget())
            nested = qobject_cast<TPageControl*>(w) != nullptr;
        if (!nested)
            return pages;
    }
    return nullptr;
}

bool TWork_Area::viewportEvent(QEvent* event)
{
    if (event->type() != QEvent::ChildAdded && event->type() != QEvent::ChildRemoved)
        return QMdiArea::viewportEvent(event);
    const bool leaving = std::exchange(m_leaving, event->type() == QEvent::ChildRemoved);
    const bool done = QMdiArea::viewportEvent(event);
    m_leaving = leaving;
    FollowShown();
    return done;
}

bool TWork_Area::eventFilter(QObject* object, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return KeyEvent(object, event);
    case QEvent::WindowActivate:
        // The main window active again (after a box, a progress window)
        // gives the focus to the window shown when it has none to give back.
        if (object == window())
            FollowShownLater();
        return QMdiArea::eventFilter(object, event);
    case QEvent::EnabledChange:
        // A window enabled again takes the focus it could not take before.
        if (object->isWidgetType() && static_cast<QWidget*>(object)->isEnabled()
            && isAncestorOf(static_cast<QWidget*>(object)))
            FollowShownLater();
        return QMdiArea::eventFilter(object, event);
    case QEvent::Show:
    case QEvent::Hide: {
        auto* window = qobject_cast<QMdiSubWindow*>(object);
        if (!window || window->mdiArea() != this)
            return QMdiArea::eventFilter(object, event);
        // A window shown (opened) comes to the front.
        if (event->type() == QEvent::Show)
            ToFront(window);
        const bool leaving = std::exchange(m_leaving, event->type() == QEvent::Hide);
        const bool done = QMdiArea::eventFilter(object, event);
        m_leaving = leaving;
        FollowShown();
        return done;
    }
    default:
        return QMdiArea::eventFilter(object, event);
    }
}

bool TWork_Area::KeyEvent(QObject* object, QEvent* event)
{
    // Keys never reach the stock filter: its window cycling is not this
    // area's (QAbstractScrollArea's filter is the stock one's base).
    const auto* key = static_cast<const QKeyEvent*>(event);
    bool forward = true;
    // The key's receiver, or the focus within it where the key came from.
    QWidget* focus = object->isWidgetType() ? static_cast<QWidget*>(object) : nullptr;
    if (QWidget* inner = QApplication::focusWidget(); focus && inner && focus->isAncestorOf(inner))
        focus = inner;
    // A box or dialog over a unit window keeps its keys.
    if (!IsPageStepKey(*key, &forward) || !focus || !isAncestorOf(focus))
        return QAbstractScrollArea::eventFilter(object, event);
    const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
    if (event->type() == QEvent::KeyRelease)
        return tab;
    if (TPageControl* pages = PagesFor(focus)) {
        pages->StepPage(forward);
        return true;
    }
    if (!tab)
        return QAbstractScrollArea::eventFilter(object, event);
    if (SwitchWindows)
        SwitchWindows();
    return true;
}
