#pragma once
// The Kova family's windows in the unit window registry.
#include "operator_tools/New_Unit.h"
#include "ui/unit_window/Unit_Window_Host.h"

#include <functional>
#include <optional>

class QDialog;
class QWidget;

// Registers the opener: a Kova node's view opens its configuration window
// (TKova_Form) in the host's work area; with it the backup windows and the
// time-slot editor (in the same work area, showing the host's
// ShowTimeSlotEditorClose button while open).
void RegisterKovaWindows(TUnit_Window_Host host = {});
// Removes the opener, the backup windows and the time-slot editor's host
// (the host they hold is going).
void UnregisterKovaWindows();

class TAbstractQelUnit;
// The time-slot editor on a slot of a Kova unit (the main window's "TSA"
// button); false when the unit is no Kova.
bool OpenKovaTimeSlotEditor(TAbstractQelUnit& unit, int slot);
// Closes the open time-slot editor (Confirm: only when its operator agrees).
void CloseKovaTimeSlotEditor(bool confirm);

class TComputer;
class TUnit_Factory;
// The backup monitor (the main window's "Backup Monitor" button): brings the
// open one to the front, or makes and shows it as a dialog of Owner.
void OpenKovaBackupMonitor(TUnit_Factory* factory, TComputer* computer, QWidget* owner);
// Closes the windows that live outside the work area (the stream
// monitors); the program is closing.
void CloseAllKovaWindows();
// Frees the open backup monitor without asking (the program is closing):
// monitoring stops, and says so in the event log, before the stores are saved.
void CloseKovaMonitors();

// The cards of an emulated Kova rack being added (the main window's "Add
// Unit.." for a model with ucEmulatedCards at an emulator address): runs
// "Card Selection for an Emulated Kova.." through Run and answers its
// choice. The dialog is kept by Parent, so the next add offers the last
// choice. No value when the model is not a Kova.
std::optional<TEmulatedRackCards> PickKovaEmulatedCards(
    TQelUnitType model, QWidget& parent, const std::function<int(QDialog&)>& run);

// The front panel's pictures, read from the graphics folder once when the
// program starts and freed when it ends; every rack window draws from them.
void LoadKovaPictures();
void FreeKovaPictures();
