#pragma once
// The one way this program runs a modal loop: message boxes, dialogs and
// popup menus all run their exec() here.
//
// A modal loop is a nested event loop: replies, timers, a unit deletion or
// the end of the program run inside it. RunModalLoop counts it as a pump of
// the wait helper (platform::TModalLoopScope) while it runs, so a unit freed
// meanwhile is freed only after the loop has returned, and a window closed
// meanwhile (DeleteOnCloseAfterLoops) only once no loop is on the stack.
// Once the program is ending (the waits are cancelled) no new loop starts:
// a box answers NoButton, a dialog Rejected, a menu no action.
#include <QMessageBox>
#include <functional>

class QAction;
class QDialog;
class QMenu;
class QPoint;
class QWidget;

// The box a window shows to the operator: icon, text and buttons in, the
// button pressed out (NoButton when none was). Windows hold one so that
// tests can answer it.
using TMessageBoxFunction
    = std::function<QMessageBox::StandardButton(QMessageBox::Icon, const QString& text, QMessageBox::StandardButtons)>;

// Runs Loop (an exec, or a Qt function that runs one) as a modal loop;
// false, without running it, once the program is ending.
bool RunModalLoop(const std::function<void()>& loop);

// Runs Loop (a Qt function that runs a dialog, such as a file or input
// dialog's static getter) as a modal loop and answers its value, or the
// empty value once the program is ending.
template <class F>
auto InModalLoop(F&& loop) -> decltype(loop())
{
    decltype(loop()) value {};
    RunModalLoop([&] { value = loop(); });
    return value;
}

int ExecModal(QDialog& dialog);
QAction* ExecMenu(QMenu& menu, const QPoint& at);

// A message box on the heap, so that nothing frees it twice whatever
// happens to its parent during its loop.
QMessageBox::StandardButton ShowMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& caption,
    const QString& text, QMessageBox::StandardButtons buttons = QMessageBox::Ok,
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

// The box function of a window: ShowMessageBox under the program's name.
TMessageBoxFunction MessageBoxFunction(QWidget* parent);

// The window frees itself when it closes, but never while a wait, pump or
// modal loop is on the stack: then it goes once the last has returned.
void DeleteOnCloseAfterLoops(QWidget* window);

// The program is ending: open popup menus close and modal dialogs and
// boxes are rejected, so that their loops return.
void EndModalLoops();
