#pragma once
// THierarchical_Render_Engine: the window that shows the unit tree. It holds
// every node (THierarchy_Nodes), paints the view double-buffered on an
// off-screen bitmap 256 pixels larger than the requested canvas, routes the
// mouse to the nodes and ticks every node from one timer of TickRate ms.
#include "hierarchy/Hierarchy_Nodes.h"
#include "ui/hierarchy/Node_Paint_Widget.h"

#include <QImage>
#include <QTimer>
#include <QWidget>

class THierarchical_Render_Engine : public QWidget, public THierarchy_Nodes {
    Q_OBJECT
public:
    static constexpr int CanvasMargin = 256;
    static constexpr int InitialCanvasWidth = 1600;
    static constexpr int InitialCanvasHeight = 1200;

    explicit THierarchical_Render_Engine(QWidget* owner = nullptr);
    ~THierarchical_Render_Engine() override;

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
    void Repaint() override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void EnsureCanvas();

    QImage m_canvas;
    int m_canvasWidth = InitialCanvasWidth + CanvasMargin;
    int m_canvasHeight = InitialCanvasHeight + CanvasMargin;
    QTimer m_timer;
    TNodePainter m_painter;
};

// Shows the branch menu, questions, messages and dialogs with widgets.
void InstallBranchUi(QWidget* owner);
