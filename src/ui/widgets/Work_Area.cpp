#include "ui/widgets/Work_Area.h"

#include "ui/widgets/Page_Control.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMdiSubWindow>

TWork_Area::TWork_Area(QWidget* parent) : QMdiArea(parent) { }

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

bool TWork_Area::eventFilter(QObject* object, QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return QMdiArea::eventFilter(object, event);
    const auto* key = static_cast<const QKeyEvent*>(event);
    bool forward = true;
    // The key's receiver, or the focus within it where the key came from.
    QWidget* focus = object->isWidgetType() ? static_cast<QWidget*>(object) : nullptr;
    if (QWidget* inner = QApplication::focusWidget(); focus && inner && focus->isAncestorOf(inner))
        focus = inner;
    if (!IsPageStepKey(*key, &forward) || !focus || !isAncestorOf(focus))
        return QMdiArea::eventFilter(object, event);
    const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
    if (event->type() == QEvent::KeyRelease)
        return tab;
    if (TPageControl* pages = PagesFor(focus)) {
        pages->StepPage(forward);
        return true;
    }
    if (!tab)
        return QMdiArea::eventFilter(object, event);
    if (SwitchWindows)
        SwitchWindows();
    return true;
}
