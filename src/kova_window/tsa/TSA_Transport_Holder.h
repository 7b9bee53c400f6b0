#pragma once
// TTSA_Transport_Holder: the middle strip of the time-slot editor. It
// carries the E1/T1 view of the master's transport model and the two
// link-line strips above and below it (children of the editor canvas),
// and redraws them whenever the model changes.
#include "kova/tsa/TSA_Transport_Model.h"
#include "kova_window/tsa/TSA_Linkage_Render.h"
#include "kova_window/tsa/TSA_Transport_View.h"

#include <QPointer>
#include <QWidget>

class TTSA_Transport_Holder : public QWidget {
    Q_OBJECT
public:
    explicit TTSA_Transport_Holder(QWidget* parent = nullptr);
    ~TTSA_Transport_Holder() override;

    // Creates the view (0, 0, 1006 x 100) on Model and the link-line strips
    // on Canvas (5, 149, 1005 x 151 and 5, 400, 1005 x 150); BusA: the
    // E1/T1 card sits on TDM bus A.
    void Initialise(tsa::TTSA_Transport_Model& model, QWidget* canvas, bool busA);
    TTSA_Transport_E1T1* GetTransportView() const { return m_view; }
    TTSA_Linkage_Render* UpperLinkage() const { return m_upper; }
    TTSA_Linkage_Render* LowerLinkage() const { return m_lower; }
    int TransportCardSlotID = 0;
    void SetMaxE1T1Slots(int value);
    void RefreshReservedSlots();
    void AfterSlotsAssigned() { }
    // Copies the model's link lines into the strips and repaints all three.
    void Redraw();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    tsa::TTSA_Transport_Model* m_model = nullptr;
    QPointer<TTSA_Transport_E1T1> m_view;
    QPointer<TTSA_Linkage_Render> m_upper, m_lower;
};
