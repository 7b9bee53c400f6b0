#pragma once
// The window side of every unit family, one row each: the registration of
// its windows with the unit window registry, its removal, what closes its
// free windows when the program closes, and the pictures it adds to the
// program's picture table. The main window and the picture start-up loop
// over the rows; a new family adds its row in Family_Windows.cpp.
#include "ui/pictures/Program_Pictures.h"
#include "ui/unit_window/Unit_Window_Host.h"

struct TFamilyWindows {
    void (*Register)(TUnit_Window_Host host) = nullptr;
    void (*Unregister)() = nullptr;
    // Closes the family's windows that live outside the work area (null:
    // none); the program is closing.
    void (*CloseAll)() = nullptr;
    TPictureSet Pictures = nullptr;
};

// Every family's row.
const std::vector<TFamilyWindows>& FamilyWindows();

// Each family's Register with Host, in the order of the rows.
void RegisterFamilyWindows(const TUnit_Window_Host& host);
void UnregisterFamilyWindows();
void CloseAllFamilyWindows();
// Adds each family's pictures to the picture table (before
// DrawMissingPictures or ProgramPictures).
void AddFamilyPictures();
