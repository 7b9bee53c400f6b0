#pragma once
// What an Ombrell unit needs of its web windows, which the window library
// makes (ombrell_window/): the unit keeps them as IOmbrellWebWindow and
// opens, closes and retitles them through the hooks below, so the model
// holds no widget. RegisterOmbrellWindows fills the hooks in.
#include <QByteArray>
#include <QList>
#include <functional>

class TOmbrell;

// One embedded web window of a unit, as the unit sees it.
class IOmbrellWebWindow {
public:
    virtual ~IOmbrellWebWindow() = default;
    virtual void SetCaption(const QByteArray& caption) = 0;
    // The window is being closed (its logout has run).
    virtual bool Closing() const = 0;
};

struct TOmbrellWebHooks {
    // Makes, shows and navigates an embedded window of the unit (Free: the
    // free-floating one); null when none can be made.
    std::function<IOmbrellWebWindow*(TOmbrell& unit, bool free)> OpenWindow;
    // Opens an address in the desktop's own browser; false when the desktop
    // took it nowhere (no browser on the machine).
    std::function<bool(const QByteArray& url)> OpenUrl;
    // Closes the windows together: their logouts run at once and are waited
    // for together, at most 5 s in all; each closed window tells its unit
    // (TOmbrell::WebWindowClosed).
    std::function<void(const QList<IOmbrellWebWindow*>& windows)> CloseWindows;
    // The unit is being freed: the windows forget it and are closed
    // together from the event loop, once the unit's code has returned.
    std::function<void(const QList<IOmbrellWebWindow*>& windows)> ReleaseWindows;
    // A web window closed: the main window gets its caption and hierarchy
    // navigation back.
    std::function<void()> RestoreMainWindow;
};

TOmbrellWebHooks& OmbrellWebHooks();
