#pragma once
// The main window's work area: the family tree and the unit windows as
// frameless sub-windows, one in front. The stock area cycles its windows on
// Ctrl+Tab, which raised the tree over an open unit window behind the
// program's back (the caption still named the unit, the tree took no
// clicks). Here, with the focus in a paged window, Ctrl+Tab and
// Ctrl+Shift+Tab (as Ctrl+PageDown and Ctrl+PageUp) page through its
// visible, enabled tabs; elsewhere in the area Ctrl+Tab and Ctrl+Shift+Tab
// switch the windows the program's one way, SwitchWindows (the main window's
// "Tree"), which keeps the caption, the "Tree" action and the tree in step.
#include <QMdiArea>
#include <functional>

class TPageControl;

class TWork_Area : public QMdiArea {
    Q_OBJECT
public:
    explicit TWork_Area(QWidget* parent = nullptr);

    std::function<void()> SwitchWindows;

    // The page control the paging keys page with the focus on Focus, a
    // widget of this area: the innermost one holding it, else the first
    // shown one of its sub-window (outside any other's pages); or none.
    TPageControl* PagesFor(QWidget* focus) const;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;
};
