#include "firmware/Upgrade_Planning.h"

#include "base/Abstract_Qel_Unit.h"
#include "firmware/Upgrade_Unit_Item.h"

bool TUpgradePlanner::PlanActions(TUpgradeUnitCollection& units, TFirmwarePackageCollection& packages, QByteArray* error)
{
    for (int i = 0; i < units.Count(); ++i) {
        TUpgradeUnitItem* item = units.GetItem(i);
        item->Files.Clear();
        item->Actions.Clear();
        for (int slot = 1; slot <= 9; ++slot) {
            TUpgradeActionItem* action = item->Actions.Add();
            if (item->Unit && !PrepareCardAction(*item->Unit, slot, *action, packages, error))
                return false;
        }
    }
    return true;
}

bool TUpgradePlanner::PrepareCardAction(TAbstractQelUnit&, int, TUpgradeActionItem&, TFirmwarePackageCollection&, QByteArray*)
{
    return true;
}

void TUpgradePlanner::BuildFileLists(TUpgradeUnitCollection& units)
{
    for (int i = 0; i < units.Count(); ++i) {
        TUpgradeUnitItem* item = units.GetItem(i);
        item->Files.Clear();
        for (int a = 0; a < item->Actions.Count(); ++a) {
            TUpgradeActionItem* action = item->Actions.GetItem(a);
            if (action->Package && action->UserAction == uaUpgrade && !item->Files.ContainsPackage(action->Package))
                item->Files.AddPackage(action->Package);
        }
    }
}
