#pragma once
#include "ui/unit_window/Unit_Window_Host.h"

// Registers the Dunmore Lite window's opener with the unit window registry
// (the main window's constructor), and removes it.
void RegisterDunmoreLiteWindows(TUnit_Window_Host host);
void UnregisterDunmoreLiteWindows();
