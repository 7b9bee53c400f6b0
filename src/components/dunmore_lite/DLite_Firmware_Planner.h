#pragma once
// The Dunmore Lite (Zenthar) unit's side of the firmware upgrade: its
// package by the sub-type of its audio interface with its sizes file, the
// active-stream question of the batch, and its one-package upgrade rules.
#include "firmware/Unit_Firmware_Planner.h"

const IUnitFirmwarePlanner& DLiteFirmwarePlanner();
