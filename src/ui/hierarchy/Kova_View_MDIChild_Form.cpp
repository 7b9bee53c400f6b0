/*
 * Frames the hierarchy view and turns two keys into calls to the main window. The engine is
 * attached from outside and laid out without margins; it is held by a guarded pointer, so Engine
 * returns null once the widget is gone. Enter acts on press and Delete on release, and other keys
 * go on to QWidget.
 */
#include "ui/hierarchy/Kova_View_MDIChild_Form.h"

#include "ui/hierarchy/Render_Engine_Widget.h"

#include <QAction>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QVBoxLayout>

TKova_View_MDIChild_Form::TKova_View_MDIChild_Form(const QSize& mainClientSize, QWidget* owner)
    : QWidget(owner, Qt::FramelessWindowHint)
{
    setWindowTitle("Family Tree");
    setFocusPolicy(Qt::StrongFocus);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0, 78, 152));
    setPalette(pal);
    // A plain child widget doesn't paint its palette's window colour unless this is set.
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setGeometry(InitialGeometry(mainClientSize));
}

QRect TKova_View_MDIChild_Form::InitialGeometry(const QSize& mainClientSize)
{
    // A client area of 1024 x 768 gives a window of 1016 x 668.
    return QRect(0, 0, mainClientSize.width() - 8, mainClientSize.height() - 100);
}

void TKova_View_MDIChild_Form::SetPosition(int left, int top, int width, int height)
{
    // Inside the main window's work area the frame of the child window moves.
    QWidget* frame = qobject_cast<QMdiSubWindow*>(parentWidget()) ? parentWidget() : this;
    frame->setGeometry(left, top, width, height);
}

THierarchical_Render_Engine* TKova_View_MDIChild_Form::Engine() const
{
    return m_engine;
}

void TKova_View_MDIChild_Form::AttachEngine(THierarchical_Render_Engine* engine)
{
    m_engine = engine;
    if (!engine)
        return;
    engine->setParent(this);
    layout()->addWidget(engine);
    // setParent hides a widget, so it has to be shown again.
    engine->show();
}

void TKova_View_MDIChild_Form::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (OnOpenSelected)
            OnOpenSelected();
        // The key is used up even when no handler is set.
        return;
    }
    QWidget::keyPressEvent(event);
}

void TKova_View_MDIChild_Form::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete && !(event->modifiers() & (Qt::AltModifier | Qt::ControlModifier))) {
        if (m_deleteAction && m_deleteAction->isEnabled())
            m_deleteAction->trigger();
        // Delete is used up even when the action is missing or disabled; with Alt or Ctrl it goes
        // to the base class instead.
        return;
    }
    QWidget::keyReleaseEvent(event);
}
