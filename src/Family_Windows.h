#pragma once
// The window side of every unit family, one row each: the registration of
// its windows (and its features' windows) with the unit window registry,
// its removal, what closes its free windows when the program closes, the
// pictures it adds to the program's picture table, the family's own
// windows the main window opens for a selected unit, the monitors the
// main window opens from its tool bar and closes before saving, and the
// dialog that picks the cards of an emulated unit being added. The main
// window and the picture start-up loop over the rows; a new family adds its
// row in Family_Windows.cpp, naming the fields it fills (designated
// initializers); a field it leaves out stays null.
#include "operator_tools/New_Unit.h"
#include "ui/pictures/Program_Pictures.h"
#include "ui/unit_window/Unit_Window_Host.h"

#include <functional>
#include <optional>

class IUnitMenuHost;
class QDialog;
class QWidget;
class TAbstractQelUnit;
class TComputer;
class TUnit_Factory;

// Runs a modal dialog the way the main window runs its own (tests drive it);
// answers its result.
using TRunDialog = std::function<int(QDialog&)>;

struct TFamilyWindows {
    void (*Register)(TUnit_Window_Host host) = nullptr;
    void (*Unregister)() = nullptr;
    // Closes the family's windows that live outside the work area (null:
    // none); the program is closing.
    void (*CloseAll)() = nullptr;
    TPictureSet Pictures = nullptr;
    // Opens the family's time-slot editor on a slot of the unit (the main
    // window's "TSA" button, for a model with ucTimeSlotEditor); false when
    // the unit is not the family's. Null: the family has none.
    bool (*OpenTimeSlotEditor)(TAbstractQelUnit& unit, int slot) = nullptr;
    // Closes the family's open time-slot editor (the main window's "Close
    // TSA Window.." button); with Confirm only when its operator agrees.
    void (*CloseTimeSlotEditor)(bool confirm) = nullptr;
    // Opens the family's connection wizard for the unit (the main window's
    // "Cnx Wizard", for a model with ucConnectionWizard), telling the
    // operator through Host why it does not open; false when the unit is
    // not the family's. Null: the family has none.
    bool (*OpenConnectionWizard)(TAbstractQelUnit& unit, IUnitMenuHost& host) = nullptr;
    // Opens the family's backup monitor (the main window's "Backup Monitor"
    // button) on the session's units and computer, as a dialog of Owner (the
    // main window: a window manager keeps it in front). Null: the family has
    // none.
    void (*OpenBackupMonitor)(TUnit_Factory* factory, TComputer* computer, QWidget* owner) = nullptr;
    // Frees the family's open monitors without asking; the closing sequence
    // calls it before the stores are saved, so monitoring stops (and logs
    // so) first. Null: none.
    void (*CloseMonitors)() = nullptr;
    // Asks the operator for the cards of an emulated unit of Model being
    // added (the main window's "Add Unit.." for a model with
    // ucEmulatedCards at an emulator address), running the family's dialog
    // through Run, kept by Parent for the next add. No value when the model
    // is not the family's. Null: the family has none.
    std::optional<TEmulatedRackCards> (*PickEmulatedCards)(
        TQelUnitType model, QWidget& parent, const TRunDialog& run) = nullptr;
    // Reads the pictures the family's windows draw from the graphics folder,
    // once when the program starts (after the program's pictures are
    // drawn), and frees them when it ends. Null: the family keeps none.
    void (*LoadPictures)() = nullptr;
    void (*FreePictures)() = nullptr;
};

// Every family's row: the program's, then any added while it runs.
const std::vector<TFamilyWindows>& FamilyWindows();
// Adds the row of a family registered while the program runs (a test's,
// with RegisterExtraUnitFamily): the main window started after it
// registers its windows with the others. A row already there (the same
// Register) is not added twice.
void AddFamilyWindows(const TFamilyWindows& row);
// Takes such a row out again (by its Register).
void RemoveFamilyWindows(const TFamilyWindows& row);

// Each family's Register with Host, in the order of the rows.
void RegisterFamilyWindows(const TUnit_Window_Host& host);
void UnregisterFamilyWindows();
void CloseAllFamilyWindows();
// Adds each family's pictures to the picture table (before
// DrawMissingPictures or ProgramPictures).
void AddFamilyPictures();
// Each family's LoadPictures (the program's start-up) and FreePictures
// (its end).
void LoadFamilyPictures();
void FreeFamilyPictures();
// The unit's family's time-slot editor on Slot; false when its family has
// none.
bool OpenFamilyTimeSlotEditor(TAbstractQelUnit& unit, int slot);
// Closes every family's open time-slot editor (Confirm as above).
void CloseFamilyTimeSlotEditors(bool confirm);
// The unit's family's connection wizard; false when its family has none.
bool OpenFamilyConnectionWizard(TAbstractQelUnit& unit, IUnitMenuHost& host);
// Every family's backup monitor (in practice the one family with backup
// switching).
void OpenFamilyBackupMonitors(TUnit_Factory* factory, TComputer* computer, QWidget* owner);
// Every family's CloseMonitors.
void CloseFamilyMonitors();
// The cards the model's family picks for an emulated unit being added; no
// value when its family has no such dialog.
std::optional<TEmulatedRackCards> PickFamilyEmulatedCards(TQelUnitType model, QWidget& parent, const TRunDialog& run);
