/*
 * Keeps one window opener per unit family and runs the one for a given unit, whose family the unit
 * class table supplies.
 */
#include "base/Unit_Window_Registry.h"

#include "base/Abstract_Qel_Unit.h"

void TUnitWindowRegistry::Register(TUnitFamily family, TUnitWindowOpener opener)
{
    // An empty opener is erased, not stored, so Registered means there is something to call.
    if (opener)
        m_openers[family] = std::move(opener);
    else
        m_openers.erase(family);
}

bool TUnitWindowRegistry::Open(TAbstractQelUnit& unit) const
{
    const TUnitClass* unitClass = FindUnitClass(unit.QelUnitType());
    if (!unitClass)
        return false;
    const auto found = m_openers.find(unitClass->Family);
    if (found == m_openers.end())
        return false;
    // A copy: the opener may register another while it runs.
    const TUnitWindowOpener opener = found->second;
    opener(unit);
    return true;
}

TUnitWindowRegistry& UnitWindows()
{
    static TUnitWindowRegistry registry;
    return registry;
}
