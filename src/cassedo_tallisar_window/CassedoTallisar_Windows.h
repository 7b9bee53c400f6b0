#pragma once
// The codec family's window in the unit window registry.
#include "ui/unit_window/Unit_Window_Host.h"

// Registers the opener: a codec unit's view opens its window
// (TCassedoTallisar_Form) in the host's work area.
void RegisterCassedoTallisarWindows(TUnit_Window_Host host = {});
// Removes the opener (the host it holds is going).
void UnregisterCassedoTallisarWindows();

class IUnitMenuHost;
class TAbstractQelUnit;
// The Connection Wizard of a codec unit (the main window's "Cnx Wizard"):
// an open one comes to the front; a configuring unit says how long to wait
// through Host. False when the unit is no codec.
bool OpenCassedoTallisarConnectionWizard(TAbstractQelUnit& unit, IUnitMenuHost& host);
