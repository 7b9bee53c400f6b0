#pragma once
// The firmware windows of the program: the card reprogramming dialog, made
// once at start-up and opened by the Kova window's "Re-Program Card"
// buttons through TKovaCardFirmwarePage::OnReprogramStarted.
class TfrmReprogramCardProgress;
class TAbstractQelUnit;
class QString;

void RegisterFirmwareWindows();
void UnregisterFirmwareWindows();
// The program's reprogramming dialog; null when none is registered.
TfrmReprogramCardProgress* ReprogramCardProgressForm();
// The older units' firmware dialog ([ConfigOptions] FolderFirmwareDialog):
// when the setting chooses it and Unit is a Zenthar or Cassedo/Tallisar
// model, opens it for the package of ReleaseFile that suits the unit and
// answers true; otherwise false (the batch firmware update takes over).
bool OpenOlderUnitFirmwareDialog(TAbstractQelUnit& unit, const QString& releaseFile);
