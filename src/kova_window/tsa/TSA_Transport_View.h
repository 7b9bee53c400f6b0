#pragma once
// TTSA_Transport_E1T1 as a widget: paints one line's transmit and receive
// rows of time-slot chips from a transport model. Read-only previews show
// the Kova window's maps (a copy of the model; the block labels name each
// chip block's owner). In the editor the view shows the master's model
// itself and lets the operator drag chips and toggle their locks.
// Drawn at 1006 x 100 in the editor, 1006 x 128 in a preview; a smaller
// widget draws the strip scaled down.
#include "kova/tsa/TSA_Chip.h"
#include "kova/tsa/TSA_Transport_Model.h"

#include <QWidget>

class TTSA_Transport_E1T1 : public QWidget {
    Q_OBJECT
public:
    explicit TTSA_Transport_E1T1(QWidget* parent = nullptr);
    ~TTSA_Transport_E1T1() override;

    // A preview: the view keeps its own copy.
    void SetModel(const tsa::TTSA_Transport_Model& model);
    // The editor: the view shows and edits Model, which outlives it.
    void AttachModel(tsa::TTSA_Transport_Model* model);
    const tsa::TTSA_Transport_Model& Model() const { return *m_shown; }
    tsa::TTSA_Transport_Model& Model() { return *m_shown; }

    // The chip drawn at a point of the view (topmost first), or null.
    tsa::TTSA_Chip* ChipAt(const QPoint& point);
    // The centre of a chip's face in view coordinates.
    QPoint ChipCentre(const tsa::TTSA_Chip& chip) const;
    const tsa::TTSA_Chip_Drag& Drag() const { return m_drag; }

    // The chip pop-up's one item.
    static constexpr const char* ToggleLockCaption = "Toggle Lock";

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    qreal Scale() const;
    QPoint ToModel(const QPoint& point) const;
    void PaintChip(class QPainter& p, const tsa::TTSA_Chip& chip, tsa::TTSA_Row row);
    tsa::TTSA_Transport_Model m_own;
    tsa::TTSA_Transport_Model* m_shown = &m_own;
    tsa::TTSA_Chip_Drag m_drag{m_own};
};
