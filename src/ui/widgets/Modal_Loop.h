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
//
// When a loop returns with no window of the program active, it gives the
// activation back to the window its box or dialog was asked for, the window
// it stood over (else to the window that was active as it began; a modal
// window still shown before either), unless the focus left the program
// during the loop (the operator went to another application). A window that
// asks as it opens (the Log Viewer's question from the Logs action) is not
// yet active when the loop begins: the window it was opened from is, and
// must not take the activation from it afterwards. A window manager hands
// the focus back to the window under a box that goes, but only once it has
// handled the box's unmap: a dialog that closes itself in the same turn as
// its box (a report box, then accept) is already going then, the main window
// still stands behind it as far as the window manager knows, and it gives
// the focus to nothing, so the next key was lost until a click.
#include <QMessageBox>
#include <QPointer>
#include <functional>
#include <type_traits>

class QAction;
class QDialog;
class QMenu;
class QPoint;
class QWidget;

// The box a window shows to the operator: icon, text and buttons in, the
// button pressed out (NoButton when none was). Windows hold one so that
// tests can answer it. It carries the window the box stands over: the box
// is shown with the window it is called with, which is its own window when
// called with icon, text and buttons alone; Over gives the same box over
// another window (the main window's boxes over the firmware update window).
// A test's answer takes icon, text and buttons alone.
class TMessageBoxFunction {
public:
    using TShow = std::function<QMessageBox::StandardButton(
        QWidget* window, QMessageBox::Icon, const QString& text, QMessageBox::StandardButtons)>;

    TMessageBoxFunction() = default;
    TMessageBoxFunction(TShow show, QWidget* window) : m_show(std::move(show)), m_window(window) {}
    // Taken by forwarding reference, as std::function takes it: a
    // std::cref(box) is then kept as the reference (the box answers with
    // what box holds when it is called), not copied through the wrapper's
    // conversion to the box.
    template <class F, class TAnswer = std::decay_t<F>>
        requires(!std::is_same_v<TAnswer, TMessageBoxFunction>
            && std::is_invocable_r_v<QMessageBox::StandardButton, TAnswer&, QMessageBox::Icon, const QString&,
                QMessageBox::StandardButtons>)
    TMessageBoxFunction(F&& answer)
    {
        // An empty std::function or a null pointer gives an empty box (a
        // closure, an empty class, is never empty).
        if constexpr (std::is_constructible_v<bool, TAnswer&> && !std::is_empty_v<TAnswer>)
            if (!answer)
                return;
        m_show = [answer = TAnswer(std::forward<F>(answer))](QWidget*, QMessageBox::Icon icon, const QString& text,
                     QMessageBox::StandardButtons buttons) mutable { return answer(icon, text, buttons); };
    }

    QMessageBox::StandardButton operator()(
        QMessageBox::Icon icon, const QString& text, QMessageBox::StandardButtons buttons) const
    {
        return m_show(m_window, icon, text, buttons);
    }
    TMessageBoxFunction Over(QWidget* window) const { return {m_show, window}; }
    QWidget* Window() const { return m_window; }
    explicit operator bool() const { return bool(m_show); }

private:
    TShow m_show;
    QPointer<QWidget> m_window;
};

// Runs Loop (an exec, or a Qt function that runs one) as a modal loop;
// false, without running it, once the program is ending. Over is the window
// its box or dialog stands over, if it has one.
bool RunModalLoop(const std::function<void()>& loop, QWidget* over = nullptr);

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
