#pragma once
// The Kova family's windows in the unit window registry.
void RegisterKovaWindows();
