#include "firmware/Upgrade_Planning.h"

#include "base/Abstract_Qel_Unit.h"
#include "firmware/Unit_Firmware_Planner.h"
#include "firmware/Upgrade_Unit_Item.h"
#include "settings/Card_Type_Names.h"
#include "settings/KCS_Global.h"
#include "util/Console.h"

namespace {

using namespace firmware_plan;

// A name on the unit: a plain path, which may start at the root folder.
bool IsPlainRemoteName(const QByteArray& name)
{
    return TFirmwarePackage::IsPlainImageName(name.startsWith('\\') ? name.mid(1) : name);
}

// Every image of the chosen package that goes to the unit needs plain
// names there; an image the planning gave no name stays on the release and
// is not uploaded to this unit.
void CheckRemoteNames(const TAbstractQelUnit& unit, TUpgradeActionItem& action)
{
    if (!action.Package)
        return;
    const QByteArray host = unit.IPAddress();
    for (const auto& image : action.Package->Images) {
        if (image->SkipHosts.contains(host))
            continue;
        if (image->UploadName.isEmpty() && image->FinalName.isEmpty()) {
            Skip(*image, host);
            continue;
        }
        for (const QByteArray& name : { image->UploadName, image->FinalName })
            if (!IsPlainRemoteName(name)) {
                Block(action, "The firmware file \"" + PeerText(image->FileName) + "\" would be placed on the unit as \""
                        + PeerText(name) + "\", which is not a plain file name. This card cannot be upgraded.");
                return;
            }
    }
}

} // namespace

TUpgradePlanner::TUpgradePlanner()
    : FallbackIsdnProtocol(IsdnProtocols)
{
}

bool TUpgradePlanner::PlanActions(TUpgradeUnitCollection& units, TFirmwarePackageCollection& packages, QByteArray* error)
{
    for (int i = 0; i < units.Count(); ++i) {
        TUpgradeUnitItem* item = units.GetItem(i);
        item->Files.Clear();
        item->Actions.Clear();
    }
    packages.UnitCopies.Clear();
    for (const auto& item : packages)
        if (item->Package)
            for (const auto& image : item->Package->Images)
                image->SkipHosts.clear();
    for (int i = 0; i < units.Count(); ++i) {
        TUpgradeUnitItem* item = units.GetItem(i);
        for (int slot = 1; slot <= ControllerSlot; ++slot) {
            TUpgradeActionItem* action = item->Actions.Add();
            if (item->Unit && !PrepareCardAction(*item->Unit, slot, *action, packages, error))
                return false;
        }
        // A unit with a further interface of its own: its files follow.
        const QByteArray card
            = item->Unit ? UnitFirmwarePlanner(item->Unit->QelUnitType()).InterfaceCardName(*item->Unit) : QByteArray();
        if (!card.isEmpty()) {
            TUpgradeActionItem* action = item->Actions.Add();
            action->CardPresent = true;
            action->CardType = card;
            PrepareQX40Action(*item->Unit, *action, packages);
        }
    }
    return true;
}

bool TUpgradePlanner::PrepareCardAction(TAbstractQelUnit& unit, int slot, TUpgradeActionItem& action,
    TFirmwarePackageCollection& packages, QByteArray*)
{
    const IUnitFirmwarePlanner& planner = UnitFirmwarePlanner(unit.QelUnitType());
    if (!unit.SlotPresence(slot))
        return true;
    const quint8 kind = planner.SlotKind(unit, slot);
    action.CardPresent = true;
    GetCardTypeName(kind, action.CardType);
    // The engine installs a unit's own firmware from its controller slot only.
    planner.PlanSlot(unit, slot, kind, action, packages, TFirmwarePlanContext { FallbackIsdnProtocol });
    CheckRemoteNames(unit, action);
    return true;
}

void TUpgradePlanner::PrepareQX40Action(TAbstractQelUnit& unit, TUpgradeActionItem& action, TFirmwarePackageCollection& packages)
{
    action.Package = nullptr;
    UnitFirmwarePlanner(unit.QelUnitType()).PlanInterfaceAction(unit, action, packages);
    CheckRemoteNames(unit, action);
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
    // A QX40 takes its enhanced control interface files at its next start:
    // the controller step reboots it after the upload (the controller's own
    // package goes only when it was chosen above).
    for (int i = 0; i < units.Count(); ++i) {
        TUpgradeUnitItem* item = units.GetItem(i);
        if (item->Actions.Count() != ControllerSlot + 1)
            continue;
        const TUpgradeActionItem* enhanced = item->Actions.GetItem(ControllerSlot);
        TUpgradeActionItem* controller = item->ActionOfSlot(ControllerSlot);
        if (enhanced->Package && enhanced->UserAction == uaUpgrade && controller->UserAction != uaUpgrade)
            controller->UserAction = uaUpgrade;
    }
}
