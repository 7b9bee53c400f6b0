// The Ombrell unit's side of the batch firmware update.
#include "ombrell/Ombrell_Object.h"

#include "firmware/Firmware_Release.h"
#include "firmware/Upgrade_Action.h"

void TOmbrell::PrepareUpgradeAction(TUpgradeActionItem& action, TFirmwarePackage& package)
{
    action.CardType = "Ombrell Unit";
    action.NewVersion = package.Info.Version;
    action.Package = &package;
    action.UploadOnly = false;
}
