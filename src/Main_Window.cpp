#include "Main_Window.h"

#include "Console_Window.h"

#include <QMdiArea>
#include <QMouseEvent>
#include <QStatusBar>

static TMain_Form* g_mainForm = nullptr;

TMain_Form* Main_Form()
{
    return g_mainForm;
}

TMain_Form::TMain_Form(QWidget* parent)
    : QMainWindow(parent)
{
    g_mainForm = this;
    connect(this, &QObject::destroyed, [] { g_mainForm = nullptr; });
    setWindowTitle(QStringLiteral("Network Management System"));
    setCentralWidget(new QMdiArea(this));
    // A right click with Shift and Ctrl held on the bottom bar shows the console.
    statusBar()->installEventFilter(this);
    resize(1024, 768);
}

bool TMain_Form::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == statusBar() && event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const auto mods = mouse->modifiers();
        if (mouse->button() == Qt::RightButton && (mods & Qt::ShiftModifier) && (mods & Qt::ControlModifier)) {
            TConsole_Form* console = Console_Form();
            console->show();
            console->raise();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
