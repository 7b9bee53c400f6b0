#pragma once
// What a unit family does itself in a firmware upgrade: a unit that installs
// its image itself (the Ombrell models) is prepared before its upload and
// then told to install; it reports its progress through CardReport and its
// reboot through UnitRebooting. Set per model at start-up by the family's
// descriptor (RegisterUnitFamilies); the upgrade engine
// (firmware/Upgrade_Unit_Item.h) asks for a unit's steps by its type.
#include "settings/Unit_Types.h"

class TUpgradeUnitItem;

class IUnitUpgradeSteps {
public:
    virtual ~IUnitUpgradeSteps() = default;
    // Before the upload starts (the upload then waits 5 s longer).
    virtual void PrepareFirmwareUpload(TUpgradeUnitItem& item) = 0;
    // Starts the installation of the controller action; false when there is
    // nothing to install.
    virtual bool StartFirmwareUpgrade(TUpgradeUnitItem& item) = 0;
};

// Sets (null: removes) the steps of the model Type.
void SetUnitUpgradeSteps(TQelUnitType type, IUnitUpgradeSteps* steps);
// The steps of the model Type; null when its units install nothing themselves.
IUnitUpgradeSteps* UnitUpgradeSteps(TQelUnitType type);
