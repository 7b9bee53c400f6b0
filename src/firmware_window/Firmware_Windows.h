#pragma once
// The firmware windows of the program: the card reprogramming dialog, made
// once at start-up and opened by the Kova window's "Re-Program Card"
// buttons through TKovaCardFirmwarePage::OnReprogramStarted.
class TfrmReprogramCardProgress;

void RegisterFirmwareWindows();
void UnregisterFirmwareWindows();
// The program's reprogramming dialog; null when none is registered.
TfrmReprogramCardProgress* ReprogramCardProgressForm();
