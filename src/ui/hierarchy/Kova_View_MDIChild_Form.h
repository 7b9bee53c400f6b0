#pragma once
// "Family Tree": the main window's child window that holds the hierarchy
// view. The render engine fills its client area; the window only gives the
// view its frame and two keys (Enter opens the selected node's window,
// Delete runs the main window's delete action).
#include <QPointer>
#include <QWidget>
#include <functional>

class QAction;
class THierarchical_Render_Engine;

class TKova_View_MDIChild_Form : public QWidget {
    Q_OBJECT
public:
    // Created at (0, 0), 8 pixels narrower and 100 pixels lower than the
    // main window's client area.
    explicit TKova_View_MDIChild_Form(const QSize& mainClientSize, QWidget* owner = nullptr);

    static QRect InitialGeometry(const QSize& mainClientSize);
    void SetPosition(int left, int top, int width, int height);

    // The engine fills the client area (the window becomes its parent).
    void AttachEngine(THierarchical_Render_Engine* engine);
    THierarchical_Render_Engine* Engine() const;

    // Enter: the main window opens the window of the selected node.
    std::function<void()> OnOpenSelected;
    // Delete (without Alt or Ctrl) runs this action when it is enabled.
    void SetDeleteAction(QAction* action) { m_deleteAction = action; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    QPointer<THierarchical_Render_Engine> m_engine;
    QPointer<QAction> m_deleteAction;
};
