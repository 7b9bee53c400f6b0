#include "ui/widgets/Modal_Loop.h"

#include "platform/Wait_Helper.h"
#include "settings/KCS_Global.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QWindow>

namespace {

bool Shown(const QWidget* window)
{
    return window && window->isVisible() && !window->isMinimized();
}

// Gives the activation back once a loop has returned, when no window of the
// program is active then (the box or dialog of the loop was, and has gone):
// to a modal window still shown, else to the window the box or dialog was
// asked for, else to the window active when the loop began. The window asked
// for comes first: one shown just before it asks (the Log Viewer from the
// Logs action) has its activation still on the way when the loop begins.
// Not when the focus had left the program during the loop (the operator
// went to another application): Qt reports that (the focus window null),
// but not the program's own window going.
class TActivationReturn {
public:
    explicit TActivationReturn(QWidget* over)
        : m_before(QApplication::activeWindow()), m_over(over ? over->window() : nullptr),
          m_watch(QObject::connect(qApp, &QGuiApplication::focusWindowChanged, qApp,
              [this](QWindow* window) { m_focusLeft = window == nullptr; }))
    {
    }
    ~TActivationReturn() { QObject::disconnect(m_watch); }
    TActivationReturn(const TActivationReturn&) = delete;
    TActivationReturn& operator=(const TActivationReturn&) = delete;

    void Restore() const
    {
        if (m_focusLeft || platform::TWaitHelper::WaitsCancelled() || Shown(QApplication::activeWindow()))
            return;
        QWidget* target = QApplication::activeModalWidget();
        if (!Shown(target))
            target = Shown(m_over) ? m_over.data() : m_before.data();
        if (Shown(target))
            target->activateWindow();
    }

private:
    QPointer<QWidget> m_before;
    QPointer<QWidget> m_over;
    bool m_focusLeft = false;
    QMetaObject::Connection m_watch;
};

} // namespace

bool RunModalLoop(const std::function<void()>& loop, QWidget* over)
{
    if (platform::TWaitHelper::WaitsCancelled())
        return false;
    const TActivationReturn activation(over);
    {
        platform::TModalLoopScope scope;
        loop();
    }
    activation.Restore();
    return true;
}

int ExecModal(QDialog& dialog)
{
    int result = QDialog::Rejected;
    RunModalLoop([&] {
        // Shown first, as exec shows it. A dialog that runs a box of its own
        // while it is shown (from its showEvent) is rejected inside that
        // box's loop when the program ends there; exec would then start its
        // loop for a dialog already hidden, and wait for ever.
        if (dialog.windowModality() == Qt::NonModal)
            dialog.setWindowModality(Qt::ApplicationModal);
        dialog.show();
        result = dialog.isVisible() ? dialog.exec() : dialog.result();
    }, dialog.parentWidget());
    return result;
}

QAction* ExecMenu(QMenu& menu, const QPoint& at)
{
    QAction* chosen = nullptr;
    RunModalLoop([&] { chosen = menu.exec(at); }, menu.parentWidget());
    return chosen;
}

QMessageBox::StandardButton ShowMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& caption,
    const QString& text, QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    QMessageBox::StandardButton answer = QMessageBox::NoButton;
    RunModalLoop([&] {
        QPointer<QMessageBox> box = new QMessageBox(icon, caption, text, buttons, parent);
        if (defaultButton != QMessageBox::NoButton)
            box->setDefaultButton(defaultButton);
        box->exec();
        if (!box)
            return;
        answer = box->standardButton(box->clickedButton());
        delete box.data();
    }, parent);
    // A box closed because the program ends answers nothing.
    if (platform::TWaitHelper::WaitsCancelled())
        return QMessageBox::NoButton;
    return answer;
}

TMessageBoxFunction MessageBoxFunction(QWidget* parent)
{
    return {[](QWidget* window, QMessageBox::Icon icon, const QString& text, QMessageBox::StandardButtons buttons) {
                return ShowMessageBox(window, icon, GetAppName(), text, buttons);
            },
        parent};
}

namespace {

// Holds back a window's deferred deletion while a loop is on the stack.
class TDeleteAfterLoops : public QObject {
public:
    explicit TDeleteAfterLoops(QWidget* window) : QObject(window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::DeferredDelete || platform::TWaitHelper::PumpDepth() == 0)
            return false;
        if (!m_deferred) {
            m_deferred = true;
            platform::TWaitHelper::WhenLoopsEnd(this, [this, watched] {
                m_deferred = false;
                watched->deleteLater();
            });
        }
        return true;
    }

private:
    bool m_deferred = false;
};

} // namespace

void DeleteOnCloseAfterLoops(QWidget* window)
{
    window->setAttribute(Qt::WA_DeleteOnClose);
    new TDeleteAfterLoops(window);
}

void EndModalLoops()
{
    for (int i = 0; i < 16; ++i) {
        QWidget* popup = QApplication::activePopupWidget();
        if (!popup)
            break;
        popup->close();
        if (QApplication::activePopupWidget() == popup)
            break;
    }
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(w);
        if (dialog && dialog->isVisible() && dialog->isModal())
            dialog->reject();
    }
}
