#pragma once
// The Ombrell models' side of the batch firmware plan: the package whose
// unit type is the unit's model (the Pewtra models take each other's), its
// images prepared by the unit, which installs them itself.
#include "firmware/Unit_Firmware_Planner.h"

class IUnitUpgradeSteps;

const IUnitFirmwarePlanner& OmbrellFirmwarePlanner();
// The models' own steps in the batch firmware update (Ombrell_Upgrade.cpp).
IUnitUpgradeSteps* OmbrellUpgradeSteps();
