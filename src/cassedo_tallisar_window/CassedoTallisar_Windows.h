#pragma once
// The codec family's window in the unit window registry.
#include "ui/unit_window/Unit_Window_Host.h"

// Registers the opener: a codec unit's view opens its window
// (TCassedoTallisar_Form) in the host's work area.
void RegisterCassedoTallisarWindows(TUnit_Window_Host host = {});
// Removes the opener (the host it holds is going).
void UnregisterCassedoTallisarWindows();
