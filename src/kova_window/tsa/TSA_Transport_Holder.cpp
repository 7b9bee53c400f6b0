/*
 * Ties the transport model to the three widgets that show it: the view, a child of this widget,
 * and two link-line strips that are children of the canvas. Initialise creates them, hands them
 * the model and installs the model's Repaint hook, which leads to Redraw. Before Initialise there
 * is no model, and the other methods do nothing with it.
 */
#include "kova_window/tsa/TSA_Transport_Holder.h"

#include "kova_window/tsa/TSA_Linkage_Render.h"
#include "kova_window/tsa/TSA_Transport_View.h"

#include <QPainter>

using namespace tsa;

TTSA_Transport_Holder::TTSA_Transport_Holder(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TTSA_Transport_Holder"));
}

TTSA_Transport_Holder::~TTSA_Transport_Holder()
{
    // The model outlives the strips: it must not call into them any more.
    if (m_model)
        m_model->Hooks.Repaint = {};
    // The strips belong to the canvas and would outlive this widget. If the canvas has gone first,
    // the guarded pointers are null and the deletes do nothing.
    delete m_upper;
    delete m_lower;
}

// Can be called again: the view and the strips are created once and then reused with the given
// model. The strips stay on the canvas they were first made on.
void TTSA_Transport_Holder::Initialise(TTSA_Transport_Model& model, QWidget* canvas, bool busA)
{
    m_model = &model;
    TransportCardSlotID = model.TransportCardSlotID;
    if (!m_view) {
        m_view = new TTSA_Transport_E1T1(this);
        m_view->setGeometry(0, 0, 1006, 100);
    }
    m_view->AttachModel(&model);
    // Without a canvas no strips are made, which is why later code tests them for null; a later
    // call with a canvas still creates them.
    if (!m_upper && canvas) {
        m_upper = new TTSA_Linkage_Render(canvas);
        m_upper->setObjectName(QStringLiteral("UpperLinkage"));
        m_upper->setGeometry(5, 149, 1005, TTSA_Transport_Model::UpperStripHeight);
        m_lower = new TTSA_Linkage_Render(canvas);
        m_lower->setObjectName(QStringLiteral("LowerLinkage"));
        m_lower->setGeometry(5, 400, 1005, TTSA_Transport_Model::LowerStripHeight);
        m_upper->show();
        m_lower->show();
    }
    model.OnTDMBusA = busA;
    for (TTSA_Linkage_Render* strip : {m_upper.data(), m_lower.data()})
        if (strip)
            strip->SetTDMBusA(busA);
    model.Hooks.Repaint = [this] { Redraw(); };
    Redraw();
}

void TTSA_Transport_Holder::SetMaxE1T1Slots(int value)
{
    // An unchanged value is not passed on, so the model does no work for it.
    if (m_model && m_model->MaxE1T1Slots() != value)
        m_model->SetMaxE1T1Slots(value);
}

void TTSA_Transport_Holder::RefreshReservedSlots()
{
    if (m_model)
        m_model->RefreshReservedSlots();
}

// The link lines are copies, so the strips are emptied and refilled from the model each time; the
// view reads the model itself and needs only a repaint.
void TTSA_Transport_Holder::Redraw()
{
    if (!m_model)
        return;
    // The transmit row's lines go to the upper strip and the receive row's to the lower one.
    const std::pair<TTSA_Linkage_Render*, TTSA_Row> strips[2] = {{m_upper, mTransmit}, {m_lower, mReceive}};
    for (const auto& [strip, row] : strips) {
        if (!strip)
            continue;
        strip->ClearLines();
        for (const TTSA_Link_Line& line : m_model->LinkLines(row))
            strip->AddLine(QPoint(line.X1, line.Y1), QPoint(line.X2, line.Y2));
        strip->update();
    }
    if (m_view)
        m_view->update();
    update();
}

void TTSA_Transport_Holder::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(96, 96, 255));
    p.setPen(Qt::white);
    p.drawLine(0, 0, width() - 1, 0);
    p.drawLine(0, 0, 0, height() - 1);
    p.setPen(Qt::black);
    p.drawLine(0, height() - 1, width() - 1, height() - 1);
    p.drawLine(width() - 1, 0, width() - 1, height() - 1);
}
