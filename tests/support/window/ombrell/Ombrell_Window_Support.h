#pragma once
// What the Ombrell window and web session tests share: the window hooks
// registered on a work area of the test's own, a connected unit described
// as Studio 3.
#include "ombrell/Ombrell.h"
#include "ombrell_window/Ombrell_Window.h"
#include "ombrell_window/Ombrell_Windows.h"

#include "Test_Environment.h"
#include "Unit_Test_Support.h"
#include "settings/KCS_Global.h"

#include "web_browser/Embedded_Browser.h"

#include <QMdiArea>
#include <QObject>
#include <QStringList>
#include <gtest/gtest.h>

// The embedded browser runs without its sandbox inside the test's network
// namespace and without a GPU; set before the application starts.
struct TBrowserEnvironment {
    TBrowserEnvironment()
    {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu --disable-dev-shm-usage");
    }
};
inline const TBrowserEnvironment BrowserEnvironment;

class TSilentHost : public IUnitMenuHost {
public:
    void Message(TBox, const QByteArray&) override { }
    bool Question(TBox, const QByteArray&) override { return false; }
    bool InputQuery(const QByteArray&, const QByteArray&, QByteArray&) override { return false; }
    void ConfigurationDialog(TAbstractQelUnit&, TConfigurationMode) override { }
};

class OmbrellWindowTest : public ::testing::Test {
protected:
    OmbrellWindowTest()
    {
        area = new QMdiArea;
        area->resize(1000, 700);
        area->show();
        TUnit_Window_Host host;
        host.Area = area;
        host.SetCaption = [this](const QString& caption) { mainCaption = caption; };
        host.ShowHierarchyNavigation = [this](bool show) { navigationShown = show; };
        RegisterOmbrellWindows(host);
        unit.Open("10.0.0.7");
        unit.SetSerialNumber("H123456789");
        unit.SetConnectionState(TAbstractQelUnit::csConnected);
        unit.SetShortDescription("Studio 3");
    }
    ~OmbrellWindowTest() override
    {
        CloseAllOmbrellWebWindows();
        ProcessUntil([] { return TOmbrellWindowForm::OpenWindows().isEmpty(); }, 3000);
        UnregisterOmbrellWindows();
        EmbeddedBrowser = false;
        delete area;
    }
    ScopedUnitSinks sinks;
    QMdiArea* area = nullptr;
    QString mainCaption;
    bool navigationShown = false;
    TCapturing<TZentharNG> unit;
};

// Why a test of the embedded browser cannot run here (null: it can). Under
// AddressSanitizer the browser engine's own allocations trip the sanitizer's
// new/delete pairing check inside the engine's library, and its start-up runs
// past the test time-out; those tests run in the plain build.
inline const char* EmbeddedBrowserSkipReason()
{
    if (!EmbeddedBrowserAvailable())
        return "This build has no embedded browser (Qt WebEngine was not found)";
#if defined(__SANITIZE_ADDRESS__)
    return "The embedded browser engine is not run under AddressSanitizer (its library fails the new/delete "
           "pairing check); its tests run in the plain build";
#else
    return nullptr;
#endif
}
