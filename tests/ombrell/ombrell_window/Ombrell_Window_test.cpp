// The Ombrell web windows through the program's own wiring: the desktop's
// browser when the embedded one is off, the embedded and free windows with
// their captions, the two-window limit and ViewOpen, and the close of every
// window of a unit.
#include "Ombrell_Window_Support.h"
#include "ombrell_window/Ombrell_Windows.h"
#include "util/Console.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <gtest/gtest.h>

// Catches the addresses the desktop's browser is given.
class TUrlCatcher : public QObject {
    Q_OBJECT
public:
    QStringList Urls;
public slots:
    void Catch(const QUrl& url) { Urls.append(url.toString()); }
};

namespace {

class OmbrellWindows : public OmbrellWindowTest {
};

TEST_F(OmbrellWindows, WithTheEmbeddedBrowserOffTheDesktopHandlerGetsTheAddress)
{
    TUrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "Catch");
    EmbeddedBrowser = false;
    unit.CreateUnitWindow();
    TSilentHost host;
    unit.RunModelMenuItem(TOmbrell::OpenFreeViewCaption, host);
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    EXPECT_EQ(catcher.Urls, (QStringList { "https://10.0.0.7", "https://10.0.0.7" }));
    EXPECT_TRUE(unit.WebWindows.isEmpty());
    EXPECT_FALSE(unit.IsViewOpen());
    EXPECT_TRUE(TOmbrellWindowForm::OpenWindows().isEmpty());
}

// A machine with no desktop browser: the desktop services take the address
// nowhere (the offscreen platform has none, and no handler is set), and the
// console names the address and the setting that opens the page in the
// program, for the node and for "Open Free View..." alike.
TEST_F(OmbrellWindows, WithNoDesktopBrowserTheConsoleNamesTheAddressAndTheEmbeddedBrowserSetting)
{
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        GTEST_SKIP() << "the desktop services of this platform may open a browser";
    EmbeddedBrowser = false;
    const qsizetype from = Console().Lines().size();
    unit.CreateUnitWindow();
    TSilentHost host;
    unit.RunModelMenuItem(TOmbrell::OpenFreeViewCaption, host);
    const QByteArray line = "Ombrell 10.0.0.7: no desktop browser opened https://10.0.0.7; set EmbeddedBrowser=1 in the "
                            "[ConfigOptions] section of ConfigOptions.ini to open the unit's pages in a window of the program";
    QByteArrayList lines;
    for (const QByteArray& l : Console().Lines().mid(from))
        if (l.contains("Ombrell 10.0.0.7"))
            lines << l;
    ASSERT_EQ(lines.size(), 2) << lines.join('\n').constData();
    for (const QByteArray& l : lines)
        EXPECT_TRUE(l.endsWith(line)) << l.constData();
    EXPECT_TRUE(unit.WebWindows.isEmpty());
    EXPECT_FALSE(unit.IsViewOpen());
}

TEST_F(OmbrellWindows, TwoWindowsAtMostWithTheirCaptionsAndPlaces)
{
    if (const char* why = EmbeddedBrowserSkipReason())
        GTEST_SKIP() << why;
    EmbeddedBrowser = true;
    unit.CreateUnitWindow();
    TSilentHost host;
    unit.RunModelMenuItem(TOmbrell::OpenFreeViewCaption, host);
    unit.OpenWebWindow(true); // a third: refused silently
    const QList<TOmbrellWindowForm*> windows = TOmbrellWindowForm::OpenWindows();
    ASSERT_EQ(windows.size(), 2);
    ASSERT_EQ(unit.WebWindows.size(), 2);
    EXPECT_TRUE(unit.IsViewOpen());

    // The embedded one fills the work area; the free one stands on its own.
    TOmbrellWindowForm* embedded = windows[0];
    TOmbrellWindowForm* free = windows[1];
    ASSERT_NE(qobject_cast<QMdiSubWindow*>(embedded->Frame()), nullptr);
    EXPECT_TRUE(embedded->Frame()->isMaximized());
    EXPECT_EQ(area->subWindowList().size(), 1);
    EXPECT_TRUE(free->isWindow());
    EXPECT_EQ(free->size(), QSize(1024, 768));
    EXPECT_NE(qobject_cast<TOmbrellFreeWindowForm*>(free), nullptr);
    for (TOmbrellWindowForm* w : windows) {
        EXPECT_EQ(w->windowTitle(), "Studio 3 - H123456789");
        EXPECT_EQ(w->Browser()->LastUrl(), QUrl("https://10.0.0.7"));
    }
    EXPECT_EQ(embedded->Frame()->windowTitle(), "Studio 3 - H123456789");

    // A rename retitles both.
    unit.SetShortDescription("Studio 4");
    unit.DescriptionChanged();
    for (TOmbrellWindowForm* w : windows)
        EXPECT_EQ(w->windowTitle(), "Studio 4 - H123456789");

    // Closing one keeps the view open; the main window has its caption back.
    free->close();
    ProcessUntil([] { return TOmbrellWindowForm::OpenWindows().size() == 1; }, 3000);
    EXPECT_EQ(TOmbrellWindowForm::OpenWindows().size(), 1);
    EXPECT_TRUE(unit.IsViewOpen());
    EXPECT_EQ(unit.WebWindows.size(), 1);
    EXPECT_TRUE(mainCaption.startsWith("Network Management System (Build #"));
    unit.CloseView();
    ProcessUntil([] { return TOmbrellWindowForm::OpenWindows().isEmpty(); }, 3000);
    EXPECT_FALSE(unit.IsViewOpen());
    EXPECT_TRUE(unit.WebWindows.isEmpty());
    EXPECT_TRUE(TOmbrellWindowForm::OpenWindows().isEmpty());
}

TEST_F(OmbrellWindows, CloseViewClosesASingleFreeWindowToo)
{
    if (const char* why = EmbeddedBrowserSkipReason())
        GTEST_SKIP() << why;
    EmbeddedBrowser = true;
    unit.OpenWebWindow(true);
    ASSERT_EQ(unit.WebWindows.size(), 1);
    EXPECT_FALSE(unit.IsViewOpen());
    unit.CloseView();
    ProcessUntil([] { return TOmbrellWindowForm::OpenWindows().isEmpty(); }, 3000);
    EXPECT_TRUE(unit.WebWindows.isEmpty());
    EXPECT_TRUE(TOmbrellWindowForm::OpenWindows().isEmpty());
}

TEST_F(OmbrellWindows, AUnitFreedWithWindowsOpenLeavesThemClosedLater)
{
    if (const char* why = EmbeddedBrowserSkipReason())
        GTEST_SKIP() << why;
    EmbeddedBrowser = true;
    auto other = std::make_unique<TCapturing<TZentharNG>>();
    other->Open("10.0.0.8");
    other->OpenWebWindow(true);
    other->OpenWebWindow(false);
    ASSERT_EQ(TOmbrellWindowForm::OpenWindows().size(), 2);
    other.reset();
    // No window refers to the unit any more; both go from the event loop.
    for (TOmbrellWindowForm* w : TOmbrellWindowForm::OpenWindows())
        EXPECT_EQ(w->Unit(), nullptr);
    ASSERT_TRUE(ProcessUntil([] { return TOmbrellWindowForm::OpenWindows().isEmpty(); }, 8000));
}

} // namespace

#include "Ombrell_Window_test.moc"
