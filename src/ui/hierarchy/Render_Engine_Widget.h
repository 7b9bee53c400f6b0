#pragma once
// THierarchical_Render_Engine: the window that shows the unit tree. It shows
// a render model (THierarchy_Nodes, which holds every node), paints the view
// double-buffered on an off-screen bitmap 256 pixels larger than the
// requested canvas, routes the mouse to the nodes and ticks every node from
// one timer of TickRate ms.
#include "hierarchy/Hierarchy_Nodes.h"
#include "ui/hierarchy/Node_Paint_Widget.h"

#include <QImage>
#include <QTimer>
#include <QWidget>
#include <memory>

class THierarchical_Render_Engine : public QWidget {
    Q_OBJECT
public:
    static constexpr int CanvasMargin = 256;
    static constexpr int InitialCanvasWidth = 1600;
    static constexpr int InitialCanvasHeight = 1200;

    // Shows Model, which outlives the widget (the session's); without one
    // the widget makes a model of its own.
    explicit THierarchical_Render_Engine(THierarchy_Nodes* model = nullptr, QWidget* owner = nullptr);
    ~THierarchical_Render_Engine() override;

    THierarchy_Nodes& Model() const { return *m_model; }

    void SetCanvasWidth(int value);
    void SetCanvasHeight(int value);
    int CanvasWidth() const { return m_canvasWidth; }
    int CanvasHeight() const { return m_canvasHeight; }
    // The off-screen bitmap (created on first use).
    const QImage& Canvas() const { return m_canvas; }
    // Draws the view on the off-screen bitmap (nothing while loading).
    void PaintCanvas();

    QTimer& Timer() { return m_timer; }
    TNodePainter& Painter() { return m_painter; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void EnsureCanvas();

    std::unique_ptr<THierarchy_Nodes> m_ownModel;
    THierarchy_Nodes* m_model;
    QImage m_canvas;
    int m_canvasWidth = InitialCanvasWidth + CanvasMargin;
    int m_canvasHeight = InitialCanvasHeight + CanvasMargin;
    QTimer m_timer;
    TNodePainter m_painter;
};

// Shows the branch menu, questions, messages and dialogs with widgets.
void InstallBranchUi(QWidget* owner);
