/*
 * Keeps one map from unit type to upgrade steps, changed through a setter and read through a
 * lookup.
 */
#include "base/Unit_Upgrade_Steps.h"

#include <map>

namespace {

std::map<int, IUnitUpgradeSteps*>& StepsByType()
{
    // Built on first use, so registration works even during static initialisation.
    static std::map<int, IUnitUpgradeSteps*> steps;
    return steps;
}

} // namespace

void SetUnitUpgradeSteps(TQelUnitType type, IUnitUpgradeSteps* steps)
{
    if (steps)
        StepsByType()[int(type)] = steps;
    else
        StepsByType().erase(int(type));
}

IUnitUpgradeSteps* UnitUpgradeSteps(TQelUnitType type)
{
    const auto found = StepsByType().find(int(type));
    return found == StepsByType().end() ? nullptr : found->second;
}
