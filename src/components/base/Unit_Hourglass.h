#pragma once
// The program's hourglass while a unit object works through a wait of its
// own (a send and its pauses): shown from the operator side through
// UnitEventSinks().CreateHourglass, as the unit objects hold no widgets.
// The hourglass goes when the scope ends, also when an exception leaves it.
#include "base/Unit_Event_Sinks.h"

#include <memory>

class TUnitHourglassScope {
public:
    TUnitHourglassScope()
    {
        if (UnitEventSinks().CreateHourglass)
            m_hold = UnitEventSinks().CreateHourglass();
    }
    TUnitHourglassScope(const TUnitHourglassScope&) = delete;
    TUnitHourglassScope& operator=(const TUnitHourglassScope&) = delete;

private:
    std::shared_ptr<void> m_hold;
};
