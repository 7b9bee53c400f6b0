#pragma once
// The Kova rack's side of the batch firmware plan: its cards by their
// package sub-type (codec, E1/T1, IP, aux and voice cards) and its
// controller with the sizes file of a controller with slot-9 feature 53.
#include "firmware/Unit_Firmware_Planner.h"

const IUnitFirmwarePlanner& KovaFirmwarePlanner();
