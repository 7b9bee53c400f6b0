#pragma once
// The Kova family's windows in the unit window registry.
#include <QString>
#include <functional>

class QMdiArea;

// What the Kova windows need of the main window.
struct TKova_Window_Host {
    QMdiArea* Area = nullptr;
    std::function<void(bool)> ShowHierarchyNavigation;
    std::function<void(const QString&)> SetCaption;
};

// Registers the opener: a Kova node's view opens its configuration window
// (TKova_Form) in the host's work area.
void RegisterKovaWindows(TKova_Window_Host host = {});
