#pragma once
// The Cassedo/Tallisar and Pellaro/Mivane units' side of the firmware
// upgrade: their package by unit type with the ISDN image of their
// interface and their sizes file, the enhanced control interface of a QX40
// Pellaro, the stand-by rule, the long reboot of the Cassedo and Pellaro,
// and their one-package upgrade rules.
#include "firmware/Unit_Firmware_Planner.h"

const IUnitFirmwarePlanner& CassedoTallisarFirmwarePlanner();
