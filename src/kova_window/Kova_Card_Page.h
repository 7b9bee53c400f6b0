#pragma once
// A page of a Kova card's panel: a record page of the card record of kind
// R (the control card, codec, aux, voice, JPEG2000, E1/T1 or IP record).
// The unit's loading flag (the card model's) and the one edit of the
// selected card's record (TKova_Card_Model::EditSelected) are answered
// here once, the unit's read-only rule by the shared bound page, so a
// page only builds its controls, fills them from the record and stores
// each change through Edit. A unit on its way out takes no edits.
#include "kova/Kova_Card_Model.h"
#include "kova/Kova_Object.h"
#include "kova_window/Kova_Card_Page_Support.h"
#include "ui/unit_window/Unit_Record_Page.h"

#include <QBoxLayout>
#include <QPointer>
#include <utility>

template <class R> class TKovaCardPage : public TUnit_Bound_Page<R, TKova> {
public:
    TKovaCardPage(TKova* unit, const char* objectName, QWidget* parent = nullptr)
        : TUnit_Bound_Page<R, TKova>([this] { return m_unit.data(); }, objectName, parent), m_unit(unit)
    {
    }
    using TUnit_Bound_Page<R, TKova>::Unit;

    // Puts the page into its panel's Status tab, whose controls it holds,
    // and lets it ask through the window's box (which outlives the page).
    void PlaceInStatusTab(QWidget* statusPage, const TMessageBoxFunction& windowBox)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        statusPage->layout()->addWidget(this);
        this->AskThrough(std::cref(windowBox));
    }

protected:
    bool Edit(const std::function<void(R&)>& edit) override
    {
        return m_unit && !m_unit->Destroying() && m_unit->Model().template EditSelected<R>(edit);
    }
    // The edit without the modified mark and the tile's redraw (a change
    // that reaches the card at once, outside the apply cycle).
    bool EditUnmarked(const std::function<void(R&)>& edit)
    {
        return m_unit && !m_unit->Destroying() && m_unit->Model().template EditSelected<R>(edit, false);
    }
    // The Status tab's bus group: a button becoming checked stores its
    // assignment into the record's bus (OFF bus keeps the bus code).
    void ConnectBus(KovaPages::TBusButtons& bus)
    {
        bus.Connect(this, [this](bool onBus, uint8_t code) {
            Edit([&](R& r) {
                r.Bus.OnBus = onBus;
                if (onBus)
                    r.Bus.Bus = code;
            });
        });
    }
    // The edit of one field of the record.
    template <class M> bool EditField(M R::*field, M value)
    {
        return Edit([&](R& r) { r.*field = value; });
    }
    bool Record(R& rec) const override { return m_unit && m_unit->Model().Selected(rec); }
    // The loading flag is the card model's.
    bool SetUnitLoading(bool on) override
    {
        return m_unit ? std::exchange(m_unit->Model().Configuration_Loading, on) : false;
    }
    bool UnitLoading() const override { return m_unit && m_unit->Model().Configuration_Loading; }

    QPointer<TKova> m_unit;
};
