#pragma once
// The Kova family's windows in the unit window registry.
#include "ui/unit_window/Unit_Window_Host.h"

// Registers the opener: a Kova node's view opens its configuration window
// (TKova_Form) in the host's work area.
void RegisterKovaWindows(TUnit_Window_Host host = {});
// Removes the opener (the host it holds is going).
void UnregisterKovaWindows();

class TAbstractQelUnit;
// The time-slot editor on a slot of a Kova unit (the main window's "TSA"
// button); false when the unit is no Kova.
bool OpenKovaTimeSlotEditor(TAbstractQelUnit& unit, int slot);
// Closes the open time-slot editor (Confirm: only when its operator agrees).
void CloseKovaTimeSlotEditor(bool confirm);
