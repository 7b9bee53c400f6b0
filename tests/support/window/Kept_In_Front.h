#pragma once
// Whether a window manager keeps Window in front of Owner when Owner comes
// active: Window is transient for Owner, and of a type that carries the
// relation to the window manager (on X11 only dialog-like windows carry
// the transient-for hint; a plain window with a parent does not).
#include <QWidget>
#include <QWindow>

#include <string>

inline bool KeptInFrontOf(const QWidget& window, const QWidget& owner)
{
    const Qt::WindowType type = window.windowType();
    return window.windowHandle() && owner.windowHandle() && window.windowHandle()->transientParent() == owner.windowHandle()
        && (type == Qt::Dialog || type == Qt::Sheet || type == Qt::Tool);
}

// What KeptInFrontOf looked at, for a failure's message.
inline std::string WindowRelation(const QWidget& window)
{
    const QWindow* parent = window.windowHandle() ? window.windowHandle()->transientParent() : nullptr;
    return "window type " + std::to_string(int(window.windowType())) + ", transient for "
        + (parent ? parent->title().toStdString() : std::string("nothing"));
}
