#pragma once
#include "ui/unit_window/Unit_Window_Host.h"

// Gives the Ombrell units their web windows (the main window's constructor):
// embedded windows in the host's work area, free windows on their own, the
// desktop's browser when the embedded browser is off or missing, and the
// main window's caption and navigation back when a window closes.
void RegisterOmbrellWindows(TUnit_Window_Host host);
// Closes every open web window of every unit, their logouts together (at
// most 5 s in all): the program is closing.
void CloseAllOmbrellWebWindows();
// Takes the hooks back (the web windows still open are closed first).
void UnregisterOmbrellWindows();
