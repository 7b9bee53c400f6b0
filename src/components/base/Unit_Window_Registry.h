#pragma once
// Which window a unit of each family opens. The window library registers
// one opener per family at start-up; the unit base class asks the registry
// when a unit's view opens, so every family opens its window the same way
// and the model code holds no widgets.
#include "settings/Unit_Class_Table.h"

#include <functional>
#include <map>

using TUnitWindowOpener = std::function<void(TAbstractQelUnit& unit)>;

class TUnitWindowRegistry {
public:
    // Replaces the family's opener (an empty one removes it).
    void Register(TUnitFamily family, TUnitWindowOpener opener);
    bool Registered(TUnitFamily family) const { return m_openers.count(family) > 0; }
    // Opens the window of the unit's family; false when the family has none
    // (or the unit's model is unknown).
    bool Open(TAbstractQelUnit& unit) const;

private:
    std::map<TUnitFamily, TUnitWindowOpener> m_openers;
};

TUnitWindowRegistry& UnitWindows();
