#pragma once
// The firmware windows of the program: the card reprogramming dialog, made
// once at start-up and opened by a unit window's "Re-Program Card" buttons
// through CardReprogramStarted (ui/unit_window/Card_Reprogram_Hook.h), and
// the one batch firmware update window, which the main window opens.
#include "firmware_window/Batch_Firmware_Update_Form.h"

class TfrmReprogramCardProgress;
class TAbstractQelUnit;
class TComputer_Factory;
class TUnit_Factory;
class QString;

void RegisterFirmwareWindows();
void UnregisterFirmwareWindows();
// The program's reprogramming dialog; null when none is registered.
TfrmReprogramCardProgress* ReprogramCardProgressForm();
// The older units' firmware dialog ([ConfigOptions] FolderFirmwareDialog):
// when the setting chooses it and Unit's model has a one-package upgrade
// (its firmware planner names a package unit type), opens it for the
// package of ReleaseFile that suits the unit and
// answers true; otherwise false (the batch firmware update takes over).
bool OpenOlderUnitFirmwareDialog(TAbstractQelUnit& unit, const QString& releaseFile);

// The batch firmware update window in batch mode; an open one (of either
// mode) is only brought to the front.
TBatch_Firmware_Update_Form* OpenBatchFirmwareUpdate(TUnit_Factory* unitFactory, TComputer_Factory* computerFactory,
    const TBatchFirmwareHost& host);
// The same window in single-unit mode for Unit and ReleaseFile (it goes on
// to scanning at once); an open one is only brought to the front.
TBatch_Firmware_Update_Form* OpenFirmwareUpdateForUnit(TAbstractQelUnit& unit, const QString& releaseFile,
    TUnit_Factory* unitFactory, TComputer_Factory* computerFactory, const TBatchFirmwareHost& host);
// The open window; null when none.
TBatch_Firmware_Update_Form* BatchFirmwareUpdateForm();
// Frees the open window without asking (the end of the run): its
// temporary units are deleted and running uploads told to stop.
void CloseBatchFirmwareUpdate();
