/*
 * Fills the hook table through which Ombrell units open, close and release their web windows, and
 * holds the list of released windows that the hooks share. An opened window is bound to its unit,
 * sent to the unit's address and then either framed in the work area or shown by itself. Closing
 * runs at once for a given set of windows, while released ones are first cut off from their unit
 * and closed later in one batch.
 */
#include "ombrell_window/Ombrell_Windows.h"

#include "ombrell_window/Ombrell_Window.h"
#include "platform/Wait_Helper.h"
#include "settings/KCS_Global.h"
#include "ui/widgets/Modal_Loop.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

QList<TOmbrellWindowForm*> Forms(const QList<IOmbrellWebWindow*>& windows)
{
    QList<TOmbrellWindowForm*> forms;
    for (IOmbrellWebWindow* window : windows)
        if (auto* form = dynamic_cast<TOmbrellWindowForm*>(window))
            forms.append(form);
    return forms;
}

// Windows of units being freed, closed together once the units' code has returned.
QList<QPointer<TOmbrellWindowForm>>& Released()
{
    static QList<QPointer<TOmbrellWindowForm>> released;
    return released;
}

void CloseReleased()
{
    QList<TOmbrellWindowForm*> forms;
    for (const auto& form : Released())
        if (form)
            forms.append(form);
    // Emptied before the closing starts, so that a release arriving meanwhile finds an empty list
    // and schedules its own batch.
    Released().clear();
    CloseWebWindowsTogether(forms);
}

// Returns nullptr when there is no embedded browser, so callers must be ready for no window.
TOmbrellWindowForm* OpenWindow(const TUnit_Window_Host& host, TOmbrell& unit, bool free)
{
    if (!EmbeddedBrowserAvailable())
        return nullptr;
    QWidget* mainWindow = host.Area ? host.Area->window() : nullptr;
    TOmbrellWindowForm* form = free ? new TOmbrellFreeWindowForm(mainWindow) : new TOmbrellWindowForm();
    form->SetUnit(&unit);
    form->SetCaption(unit.WebCaption());
    form->Navigate(QUrl(QString::fromLatin1(unit.WebAddress())));
    if (!free && host.Area) {
        QMdiSubWindow* frame = host.Area->addSubWindow(form, Qt::SubWindow | Qt::FramelessWindowHint);
        form->SetSubWindow(frame);
        frame->installEventFilter(form);
        frame->setWindowTitle(form->windowTitle());
        // Inside the work area the frame is the window that closes, so delete-on-close goes on the
        // frame and not on the form.
        DeleteOnCloseAfterLoops(frame);
        frame->showMaximized();
    } else {
        DeleteOnCloseAfterLoops(form);
        if (free)
            form->show();
        else
            form->showMaximized();
    }
    return form;
}

} // namespace

void RegisterOmbrellWindows(TUnit_Window_Host host)
{
    TOmbrellWebHooks& hooks = OmbrellWebHooks();
    hooks.OpenWindow = [host](TOmbrell& unit, bool free) -> IOmbrellWebWindow* { return OpenWindow(host, unit, free); };
    hooks.OpenUrl = [](const QByteArray& url) { return QDesktopServices::openUrl(QUrl(QString::fromLatin1(url))); };
    hooks.CloseWindows = [](const QList<IOmbrellWebWindow*>& windows) { CloseWebWindowsTogether(Forms(windows)); };
    hooks.ReleaseWindows = [](const QList<IOmbrellWebWindow*>& windows) {
        // Read before appending: releasing three windows into an empty list schedules one
        // CloseReleased, and a later release before it runs only joins the list.
        const bool first = Released().isEmpty();
        for (TOmbrellWindowForm* form : Forms(windows)) {
            form->ForgetUnit();
            Released().append(form);
        }
        if (first && !Released().isEmpty())
            platform::TWaitHelper::WhenLoopsEnd(QCoreApplication::instance(), CloseReleased);
    };
    hooks.RestoreMainWindow = [host] {
        if (host.ShowHierarchyNavigation)
            host.ShowHierarchyNavigation(true);
        if (host.SetCaption)
            host.SetCaption(MainCaption(GetAppName(), BuildNumberText, IsPreReleaseBuild));
    };
}

void CloseAllOmbrellWebWindows()
{
    Released().clear();
    CloseWebWindowsTogether(TOmbrellWindowForm::OpenWindows());
}

void UnregisterOmbrellWindows()
{
    CloseReleased();
    OmbrellWebHooks() = TOmbrellWebHooks();
}
