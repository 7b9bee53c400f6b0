#pragma once
// The Kova family's windows in the unit window registry.
#include <QString>
#include <functional>

class QMdiArea;
class TAbstractQelUnit;

// What the Kova windows need of the main window.
struct TKova_Window_Host {
    QMdiArea* Area = nullptr;
    std::function<void(bool)> ShowHierarchyNavigation;
    std::function<void(const QString&)> SetCaption;
    // Opens the program's firmware update for a unit and a release file.
    std::function<void(TAbstractQelUnit& unit, const QString& releaseFile)> OpenFirmwareUpdate;
};

// Registers the opener: a Kova node's view opens its configuration window
// (TKova_Form) in the host's work area.
void RegisterKovaWindows(TKova_Window_Host host = {});
// Removes the opener (the host it holds is going).
void UnregisterKovaWindows();
