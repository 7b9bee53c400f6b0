// The Ombrell models' firmware plan (Ombrell_Firmware_Planner.h).
#include "ombrell/Ombrell_Firmware_Planner.h"

#include "firmware/Firmware_Release.h"
#include "firmware/Firmware_Versions.h"
#include "firmware/Upgrade_Action.h"
#include "ombrell/Ombrell_Object.h"

using namespace firmware_plan;

namespace {

// True for both Pewtra models, whose texts differ only after that word; Upper makes the comparison
// ignore case.
bool PewtraModel(const QByteArray& text) { return Upper(text).contains("PEWTRA"); }

void PlanOmbrell(TOmbrell& unit, TUpgradeActionItem& action, TFirmwarePackageCollection& packages)
{
    // Cleared first because the check after the loop takes a null Package to mean that nothing
    // matched.
    action.Package = nullptr;
    const QByteArray model = Upper(unit.ModelText);
    for (const auto& item : packages) {
        if (!item->Package)
            continue;
        TFirmwarePackage& package = *item->Package;
        const QByteArray type = Upper(package.Info.UnitType);
        // A "Pewtra Out" package passes for a "Pewtra In" unit because both texts contain the
        // word; for a Ferrowick it is skipped. The loop does not stop at a match, so each fitting
        // package is prepared and compared in turn.
        if (type != model && !(PewtraModel(type) && PewtraModel(model)))
            continue;
        unit.PrepareUpgradeAction(action, package);
        Compare(action, IsNewerVersionText, IsSameVersionText,
            "Warning: A newer version of the firmware exists on this unit. Updating with the selected version will "
            "perform a downgrade.",
            "Warning: This version of the firmware is already present on this unit");
    }
    if (!action.Package)
        SetOutcome(action, TOutcome::None, "No firmware update found for this unit");
}

class TOmbrellFirmwarePlanner : public IUnitFirmwarePlanner {
public:
    void PlanSlot(TAbstractQelUnit& unit, int slot, quint8 kind, TUpgradeActionItem& action,
        TFirmwarePackageCollection& packages, const TFirmwarePlanContext&) const override
    {
        // The unit itself answers for its controller slot.
        if (kind != 0 || slot != ControllerSlot)
            return;
        if (auto* ombrell = qobject_cast<TOmbrell*>(&unit))
            PlanOmbrell(*ombrell, action, packages);
    }

    bool InstallsOwnFirmware() const override { return true; }
};

} // namespace

const IUnitFirmwarePlanner& OmbrellFirmwarePlanner()
{
    // The planner holds no data of its own, so one constant object serves every unit.
    static const TOmbrellFirmwarePlanner planner;
    return planner;
}
