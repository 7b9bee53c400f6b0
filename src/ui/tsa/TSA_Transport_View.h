#pragma once
// TTSA_Transport_E1T1 as a widget: paints one line's transmit and receive
// rows of time-slot chips from a transport model. Read-only previews show
// the Kova window's maps; the block labels name each chip block's owner.
// Drawn at 1006 x 128; a smaller widget draws the strip scaled down.
#include "tsa/TSA_Transport_Model.h"

#include <QWidget>

class TTSA_Transport_E1T1 : public QWidget {
    Q_OBJECT
public:
    explicit TTSA_Transport_E1T1(QWidget* parent = nullptr);
    void SetModel(const tsa::TTSA_Transport_Model& model);
    const tsa::TTSA_Transport_Model& Model() const { return m_model; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    tsa::TTSA_Transport_Model m_model;
};
