#pragma once
// Told before a unit window asks a card of its unit to reprogram itself: the
// program shows its reprogramming progress dialog for the unit and slot
// (RegisterFirmwareWindows sets it; unset, nothing shows).
#include <functional>

class TAbstractQelUnit;

using TCardReprogramStarted = std::function<void(TAbstractQelUnit& unit, int slot)>;

inline TCardReprogramStarted& CardReprogramStarted()
{
    static TCardReprogramStarted hook;
    return hook;
}
