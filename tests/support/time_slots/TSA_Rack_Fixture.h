#pragma once
// A rack for the time-slot tests: a Kova unit (never activated) with an
// E1 card on bus A in slot 8, fresh program settings with the first time
// slot reserved, and time slot 16 reserved while the fixture lives. Clock
// is the manual clock (platform::ScopedManualClock) or the real one
// (TTsaRealClock); it is made before the unit.
#include "Kova_Test_Support.h"
#include "Scoped_Time_Slot_16.h"
#include "Unit_Test_Support.h"

#include "kova/Kova_Object.h"
#include "settings/KCS_Global.h"
#include "kova/tsa/TSA_Master.h"
#include "kova/tsa/TSA_Slot_Map.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

struct TTsaRealClock { };

template <class Clock = TTsaRealClock>
class TTsaRackTest : public ::testing::Test {
protected:
    ScopedUnitSinks sinks;
    ScopedTimeSlot16 timeSlot16;
    Clock clock;
    TKova unit { nullptr };
    std::unique_ptr<tsa::TTSA_Master> master;

    void SetUp() override
    {
        WriteRegistryBool(QStringLiteral("E1T1"), QStringLiteral("ReserveSlot0"), true);
        TKova_E1T1_Configuration e1;
        e1.CardType = 15;
        e1.Bus = { true, 0 };
        Fit(8, e1, 15);
    }
    template <class R> void Fit(int slot, R config, uint8_t type) { FitCard(unit, slot, std::move(config), type); }
    TKova_E1T1_Configuration& E1() { return *unit.Model().GetE1T1Configuration(8); }
    TTSA_Slot_Map& Map(int index) { return E1().SlotMaps[size_t(index)]; }
};
