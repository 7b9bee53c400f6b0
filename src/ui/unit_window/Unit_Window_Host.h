#pragma once
// What a unit's configuration window needs of the main window, whatever the
// unit's family: the work area it opens in, the hierarchy navigation it
// hides while open, the main caption it names the unit in, the program's
// firmware update, and the main window's button that closes a family's
// time-slot editor (the work area shows it over the window that opened it).
#include <QString>
#include <functional>

class QMdiArea;
class QWidget;
class TAbstractQelUnit;

// The main window's caption, which a unit window names its unit after and
// gives back when it closes: name + " (Build #" + build + [" Pre-release"]
// + ")".
QString MainCaption(const QString& appName, const QString& buildNumber, bool preRelease);

struct TUnit_Window_Host {
    QMdiArea* Area = nullptr;
    std::function<void(bool)> ShowHierarchyNavigation;
    std::function<void(const QString&)> SetCaption;
    // Opens the program's firmware update for a unit and a release file.
    std::function<void(TAbstractQelUnit& unit, const QString& releaseFile)> OpenFirmwareUpdate;
    // A family's time-slot editor opened (its window) or closed (null): the
    // main window shows its "Close TSA Window.." button while it is open.
    std::function<void(QWidget* editor)> ShowTimeSlotEditorClose;
};
