#pragma once
// The main window's work area: the family tree and the windows opened over
// it (a unit's view, the time-slot editor) as frameless sub-windows, one in
// front. What it shows is decided in one place, Shown(): of the windows
// still open, the one opened or shown in front by the program (BringToFront,
// ShowInFront) last; the tree, opened first, when no other is. An
// activation alone shows nothing: the focus handed to the tree as the main
// window is active again (after a tool window, a box or a click on it), the
// stock area's pick when a window goes, or a window below taking the focus
// leave the window shown in front; only a window that stands in front of the
// one shown (the Connection Wizard raises itself over another window) is
// shown when it is activated. Windows below the one shown take no mouse
// clicks (the strip of tree beside the smaller Connection Wizard). Whatever
// opens, closes or activates a window, the area brings Shown() to the front,
// active, with the keyboard focus when the focus was lost or sat in another
// of its windows (also once a window that could not take it, being
// disabled, is enabled again, and once the main window is active again) or
// on the frame of the window shown while a control of it can take it, and
// tells ShownChanged.
//
// The stock area cycles its windows on Ctrl+Tab, from any widget whose
// parents lead to it (a unit window's box too), and maximises every window
// it activates once a maximised one was active. Neither happens here: with
// the focus in a paged window in the area, Ctrl+Tab and Ctrl+Shift+Tab (as
// Ctrl+PageDown and Ctrl+PageUp) page through its visible, enabled tabs;
// elsewhere in the area they run SwitchWindows (the main window's "Tree");
// in a box or dialog they are the box's own keys.
#include <QMdiArea>
#include <QPointer>
#include <functional>

class QMdiSubWindow;
class TPageControl;

class TWork_Area : public QMdiArea {
    Q_OBJECT
public:
    explicit TWork_Area(QWidget* parent = nullptr);

    // The window the area shows (null while it holds none).
    QMdiSubWindow* Shown() const;
    // Shows Window, one of the area's, in front of the others.
    void BringToFront(QMdiSubWindow* window);
    // Runs after the window shown changed.
    std::function<void()> ShownChanged;
    std::function<void()> SwitchWindows;

    // The page control the paging keys page with the focus on Focus, a
    // widget of this area: the innermost one holding it, else the first
    // shown one of its sub-window (outside any other's pages); or none.
    TPageControl* PagesFor(QWidget* focus) const;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    // Brings Shown() to the front (the one place that does); Late once the
    // events being handled are over.
    void FollowShown(bool late = false);
    // The same once the events being handled are over.
    void FollowShownLater();
    void ToFront(QMdiSubWindow* window);
    void Restack();
    // A window about to be activated (the sender).
    void WindowActivating();
    // Only the window shown and the windows in front of it take the mouse.
    void TakeMouseInFront();
    bool KeyEvent(QObject* object, QEvent* event);

    QList<QPointer<QMdiSubWindow>> m_order; // the windows by when they came to the front
    QPointer<QMdiSubWindow> m_shown;
    bool m_following = false;
    bool m_followQueued = false;
    bool m_focusToShown = false; // the main window active again had no focus to give back
};

// Shows Window (a window of a work area, the widget it holds, or any other
// window) in front: in a work area it is the window the area shows; in
// another area it is raised and activated; elsewhere shown and raised.
void ShowInFront(QWidget* window);
