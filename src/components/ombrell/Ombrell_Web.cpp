// The unit's side of its web windows: opening them (embedded or in the
// desktop's browser), the two-window limit, ViewOpen and closing.
#include "ombrell/Ombrell_Object.h"

#include "util/Console.h"

TOmbrellWebHooks& OmbrellWebHooks()
{
    static TOmbrellWebHooks hooks;
    return hooks;
}

void TOmbrell::CreateUnitWindow()
{
    // The base's part without a configuration window of its own: the menu,
    // the remote lock and the lock query.
    BuildPopupMenu();
    m_remoteLock = false;
    SendLockQuery();
    if (EmbeddedBrowser) {
        // The view counts as open only with a window of the program's own:
        // a page handed to the desktop's browser is not this program's view.
        if (OpenWebWindow(false))
            ViewOpen = true;
    } else {
        OpenInSystemBrowser();
    }
}

bool TOmbrell::OpenWebWindow(bool free)
{
    if (WebWindows.size() >= MaxWebWindows)
        return false;
    const auto& hooks = OmbrellWebHooks();
    IOmbrellWebWindow* window = hooks.OpenWindow ? hooks.OpenWindow(*this, free) : nullptr;
    if (!window) {
        Console().AddWarning("Ombrell " + IPAddress() + ": no embedded browser; opening " + WebAddress()
            + " in the desktop's browser");
        OpenInSystemBrowser();
        return false;
    }
    window->SetCaption(WebCaption());
    WebWindows.append(window);
    if (WebWindows.size() == MaxWebWindows)
        ViewOpen = true;
    return true;
}

// A machine with no desktop browser opens nothing: the console says so,
// with the address and the setting that opens the page in the program.
void TOmbrell::OpenInSystemBrowser()
{
    const auto& hooks = OmbrellWebHooks();
    if (hooks.OpenUrl && hooks.OpenUrl(WebAddress()))
        return;
    const QByteArray head = "Ombrell " + IPAddress() + ": no desktop browser opened " + WebAddress();
    if (EmbeddedBrowser)
        Console().AddWarning(head + ", and this build has no embedded browser for the EmbeddedBrowser setting");
    else
        Console().AddWarning(head + "; set EmbeddedBrowser=1 in the [ConfigOptions] section of ConfigOptions.ini "
                                    "to open the unit's pages in a window of the program");
}

void TOmbrell::WebWindowClosed(IOmbrellWebWindow* window)
{
    if (OmbrellWebHooks().RestoreMainWindow)
        OmbrellWebHooks().RestoreMainWindow();
    WebWindows.removeAll(window);
    WebWindows.removeIf([](IOmbrellWebWindow* w) { return w->Closing(); });
    if (WebWindows.isEmpty())
        ViewOpen = false;
}

void TOmbrell::CloseView()
{
    TUnitModelBase::CloseView();
    // Every window of the unit, the free one too, and their logouts at once.
    if (!WebWindows.isEmpty()) {
        const QList<IOmbrellWebWindow*> windows = WebWindows;
        if (OmbrellWebHooks().CloseWindows)
            OmbrellWebHooks().CloseWindows(windows);
        else
            WebWindows.clear();
    }
    if (WebWindows.isEmpty())
        ViewOpen = false;
    SetBusy(false);
}

void TOmbrell::RetitleWebWindows()
{
    const QByteArray caption = WebCaption();
    for (IOmbrellWebWindow* window : WebWindows)
        window->SetCaption(caption);
}
