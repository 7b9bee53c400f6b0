#pragma once
// Drives a codec unit's polling on the manual clock, for the tests whose
// unit talks to a real socket (the program's emulator or a fake unit).
#include "Test_Environment.h"
#include "Unit_Test_Support.h"

#include <functional>

// Ticks Unit until Done answers true; false when the other side never
// brings it about.
template <class Unit, class Clock>
bool TickCodecUntil(Unit& unit, Clock& clock, const std::function<bool()>& done)
{
    for (int i = 0; i < 300 && !done(); ++i) {
        clock.Advance(quint64(TickRate));
        unit.Tick();
        ProcessUntil([] { return false; }, 2);
    }
    return ProcessUntil(done, 500);
}
