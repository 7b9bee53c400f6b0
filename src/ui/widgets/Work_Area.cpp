#include "ui/widgets/Work_Area.h"

#include "ui/widgets/Page_Control.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMdiSubWindow>

TWork_Area::TWork_Area(QWidget* parent) : QMdiArea(parent)
{
    // A window opened maximised (the time-slot editor) does not maximise
    // the windows activated after it.
    setOption(QMdiArea::DontMaximizeSubWindowOnActivation);
    // An activation shows nothing of itself (WindowActivating): the window
    // shown is active again.
    connect(this, &QMdiArea::subWindowActivated, this, [this] { FollowShown(); });
    // A control hidden or disabled with the focus hands it on along the
    // main window's focus chain, which may lead into another window of the
    // area, or drops it: the window shown takes it (once the control's
    // change is over, or once the window is enabled again).
    // The focus on a window's frame (a press on its disabled controls, the
    // Connection Wizard waiting for its unit) goes into the window once the
    // frame's own handling of the change is over: the frame gives the focus
    // back to itself when a control of it took it meanwhile.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (now && isAncestorOf(now))
            FollowShown();
        if ((now && qobject_cast<QMdiSubWindow*>(now) && isAncestorOf(now)) || (!now && old && isAncestorOf(old)))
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

void TWork_Area::BringToFront(QMdiSubWindow* window)
{
    if (!window || window->mdiArea() != this)
        return;
    window->show();
    ToFront(window);
    FollowShown();
}

void TWork_Area::WindowActivating()
{
    // A window standing in front of the one shown (raised over it, as the
    // Connection Wizard raises itself), activated by a click on it, is
    // shown. A window below (the tree, given the focus as the main window
    // is active again, or picked by the stock area when a window goes) is
    // not: the window shown is activated again.
    auto* window = qobject_cast<QMdiSubWindow*>(sender());
    QMdiSubWindow* shown = Shown();
    if (m_following || !window || !shown || window == shown)
        return;
    const QList<QMdiSubWindow*> order = subWindowList(QMdiArea::StackingOrder);
    if (order.indexOf(window) > order.indexOf(shown))
        ToFront(window);
}

void TWork_Area::TakeMouseInFront()
{
    // The stacking order from the back: the windows below the one shown
    // let the mouse through to the empty area, so the tree beside a smaller
    // window takes no clicks.
    const QList<QMdiSubWindow*> order = subWindowList(QMdiArea::StackingOrder);
    const qsizetype shown = order.indexOf(Shown());
    for (qsizetype i = 0; i < order.size(); ++i) {
        const bool below = i < shown;
        if (order.at(i)->testAttribute(Qt::WA_TransparentForMouseEvents) != below)
            order.at(i)->setAttribute(Qt::WA_TransparentForMouseEvents, below);
    }
}

void ShowInFront(QWidget* window)
{
    if (!window)
        return;
    auto* frame = qobject_cast<QMdiSubWindow*>(window);
    if (!frame)
        frame = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    QMdiArea* area = frame ? frame->mdiArea() : nullptr;
    if (auto* work = qobject_cast<TWork_Area*>(area)) {
        work->BringToFront(frame);
        return;
    }
    QWidget* shown = frame ? static_cast<QWidget*>(frame) : window;
    shown->show();
    shown->raise();
    if (area)
        area->setActiveSubWindow(frame);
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

void TWork_Area::FollowShown(bool late)
{
    if (m_following)
        return;
    m_following = true;
    QMdiSubWindow* shown = Shown();
    if (shown) {
        if (activeSubWindow() != shown)
            setActiveSubWindow(shown);
        Restack();
        // The keyboard goes with the window shown when it had nowhere to go
        // (its window closed, or the main window active again had none to
        // give back), stayed in a window below, or, once the events being
        // handled are over, sits on the frame of the window shown while a
        // control of it can take it (a control enabled again takes it).
        QWidget* focus = QApplication::focusWidget();
        QWidget* target = FocusTarget(shown->widget() ? shown->widget() : shown);
        const bool onFrame = late && focus == shown && target != shown->widget() && target != shown;
        if (window()->isActiveWindow()
            && (m_focusToShown || !focus || onFrame || (isAncestorOf(focus) && !shown->isAncestorOf(focus)))) {
            m_focusToShown = false;
            target->setFocus(Qt::OtherFocusReason);
        }
    }
    TakeMouseInFront();
    m_following = false;
    if (shown != m_shown) {
        m_shown = shown;
        if (ShownChanged)
            ShownChanged();
    }
}

void TWork_Area::Restack()
{
    // The windows stand in the order they came to the front, the one shown
    // on top: a window the stock area raised as it activated it (the tree,
    // given the focus) goes back below the windows that came after it.
    const QList<QMdiSubWindow*> stack = subWindowList(QMdiArea::StackingOrder);
    QList<QMdiSubWindow*> order;
    for (QMdiSubWindow* window : stack)
        if (!m_order.contains(window))
            order << window;
    for (const QPointer<QMdiSubWindow>& window : std::as_const(m_order))
        if (window && stack.contains(window))
            order << window;
    if (order == stack)
        return;
    for (QMdiSubWindow* window : std::as_const(order))
        window->raise();
}

void TWork_Area::FollowShownLater()
{
    if (m_followQueued)
        return;
    m_followQueued = true;
    QMetaObject::invokeMethod(this, [this] {
        m_followQueued = false;
        FollowShown(true);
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
    const bool done = QMdiArea::viewportEvent(event);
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
        // The main window active again (after a tool window, a box, a
        // progress window) gives the focus to the window shown when it has
        // none to give back (its focus widget went, hidden or disabled, while
        // it was inactive): Qt hands it to the first control of its focus
        // chain (a tool bar button, the tree) after this event.
        if (object == window()) {
            QWidget* back = window()->focusWidget();
            if (!back || !back->isVisible() || !back->isEnabled())
                m_focusToShown = true;
            FollowShownLater();
        }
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
        if (event->type() == QEvent::Show) {
            ToFront(window);
            connect(window, &QMdiSubWindow::aboutToActivate, this, &TWork_Area::WindowActivating,
                Qt::UniqueConnection);
        }
        const bool done = QMdiArea::eventFilter(object, event);
        FollowShown();
        return done;
    }
    case QEvent::ZOrderChange:
        // Raised over the window shown by the program (the Connection
        // Wizard raises itself), a window takes the mouse.
        if (!m_following && qobject_cast<QMdiSubWindow*>(object))
            TakeMouseInFront();
        return QMdiArea::eventFilter(object, event);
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
