// Every window the main window opens, open when the program ends (File >
// Exit, the window manager's close, the end of the desktop session), the
// viewers also with a log download running: the window goes with the
// closing sequence, before the session frees the units, stores and
// factories it shows, and nothing of it runs afterwards (its timers, a
// repaint). Under the address sanitizer a read of freed memory stops the
// test.
#include "Running_Main_Window.h"

#include "kova/Kova_Object.h"
#include "kova_window/Route_Monitor_Form.h"
#include "session/Nms_Session.h"
#include "ui/widgets/Modal_Loop.h"
#include "ui/widgets/Progress_Form.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QHash>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Slot 7 holds an IP card (its streams have monitors), slot 8 an E1 card
// (the time-slot editor).
constexpr std::array<int, 8> ClosingRackCards {1, 11, 19, 23, 26, 3, 9, 15};

// How the end reaches the main window.
enum class TEnd {
    Exit,        // File > Exit
    WindowClose, // the window manager's close button
    Termination, // SIGTERM, SIGHUP: the end of the desktop session
};

// When the end is asked: once the window is open, or while its opening
// still runs in a loop of its own (a modal dialog's, a log download's).
enum class TWhen { Opened, InDialog, InDownload };

class ClosingWindows;

struct TClosingCase {
    const char* Name;
    // Opens the window as the operator does; false (the row failing) when
    // it cannot be opened.
    bool (*Open)(ClosingWindows& test);
    TEnd End;
    TWhen When = TWhen::Opened;
};

// The windows of the program besides the main window: shown top-level
// windows (but the program-wide progress window, which lives for the run)
// and the work area's windows.
QList<QPointer<QWidget>> ProgramWindows(const TMain_Form& form)
{
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != &form && w->isVisible() && w != Progress_Form)
            windows << w;
    for (QMdiSubWindow* w : form.MdiArea->subWindowList())
        if (w != form.FamilyTreeWindow())
            windows << w;
    return windows;
}

// Whether each window watched was still open once the session had started
// to free its objects: the first of its hide, close or end counts.
class TCloseOrder : public QObject {
public:
    explicit TCloseOrder(const TMain_Form& form) : m_form(form) { }
    QStringList Outlived;
    void Watch(QWidget* window)
    {
        m_names.insert(window, QString::fromLatin1(window->metaObject()->className()));
        window->installEventFilter(this);
        connect(window, &QObject::destroyed, this, [this](QObject* gone) { Closed(gone); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Hide || event->type() == QEvent::Close)
            Closed(watched);
        return false;
    }

private:
    void Closed(QObject* window)
    {
        if (!m_names.contains(window))
            return;
        if (!m_form.Session() || m_form.Session()->Closed())
            Outlived << m_names.value(window);
        m_names.remove(window);
    }
    const TMain_Form& m_form;
    QHash<QObject*, QString> m_names; // open windows
};

class ClosingWindows : public TRunningMainWindowTest, public testing::WithParamInterface<TClosingCase> {
public:
    // An emulated rack at Address, selected, answering the polls.
    TKova* AddRack(const QByteArray& address)
    {
        auto* rack = qobject_cast<TKova*>(AddEmulatedUnit(utKova, address, ClosingRackCards));
        if (rack)
            form.UnitFactory()->SelectUnit(rack);
        return rack;
    }
    TTestMain_Form& Form() { return form; }

    void End(TEnd end)
    {
        switch (end) {
        case TEnd::Exit:
            form.actExitAppStandard->trigger();
            return;
        case TEnd::WindowClose:
            form.close();
            return;
        case TEnd::Termination:
            form.RequestTermination();
            return;
        }
    }

    // What still lives runs as the time goes on: each running timer of the
    // program's windows is brought due, and each shown window repaints.
    static void RunWindowsOn()
    {
        for (int round = 0; round < 6; ++round) {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                for (QTimer* timer : w->findChildren<QTimer*>())
                    if (timer->isActive())
                        timer->start(1);
                if (w->isVisible())
                    w->grab();
            }
            ProcessUntil([] { return false; }, 20);
        }
    }
};

TEST_P(ClosingWindows, TheWindowGoesBeforeTheSessionFreesWhatItShows)
{
    const TClosingCase& row = GetParam();
    const QList<QPointer<QWidget>> before = ProgramWindows(form);
    QList<QPointer<QWidget>> opened;
    TCloseOrder order(form);
    const auto watch = [&] {
        for (const QPointer<QWidget>& w : ProgramWindows(form))
            if (!before.contains(w) && !opened.contains(w)) {
                opened << w;
                order.Watch(w);
            }
    };
    bool endedInside = row.When == TWhen::Opened;
    QTimer inside;
    if (row.When != TWhen::Opened) {
        // The end arrives inside the opening's own loop.
        QObject::connect(&inside, &QTimer::timeout, [&] {
            const bool ready = row.When == TWhen::InDialog
                ? QApplication::activeModalWidget() != nullptr
                : form.UnitFactory() && form.UnitFactory()->LogScanRunning();
            if (!ready)
                return;
            inside.stop();
            watch();
            endedInside = true;
            End(row.End);
        });
        inside.start(5);
    }
    ASSERT_TRUE(row.Open(*this)) << form.Messages.join('|').toStdString();
    inside.stop();
    ASSERT_TRUE(endedInside) << "the end was not asked inside the opening's loop";
    watch();
    if (row.When == TWhen::Opened) {
        ASSERT_FALSE(opened.isEmpty()) << "no window opened";
        End(row.End);
    }
    ASSERT_TRUE(ProcessUntil([this] { return form.Stage() == TMain_Form::TStage::Ended; }, 10000));
    RunWindowsOn();
    EXPECT_TRUE(order.Outlived.isEmpty()) << "open when the session freed: " << order.Outlived.join(", ").toStdString();
    for (const QPointer<QWidget>& w : opened)
        EXPECT_TRUE(w.isNull()) << "still there after the end: " << w->metaObject()->className();
}

bool Trigger(QAction* action)
{
    action->trigger();
    return true;
}

// A stream's monitor, as a double-click on the stream in the IP card's
// statistics opens it.
bool OpenRouteMonitor(ClosingWindows& t)
{
    TKova* rack = t.AddRack("127.0.0.71");
    if (!rack || !ProcessUntil([rack] { return rack->Model().GetIPConfiguration(7) != nullptr; }, 5000))
        return false;
    TRouteMonitor_Form* monitor = TRouteMonitor_Form::CreateForStream(rack, 7, 0);
    if (!monitor)
        return false;
    monitor->show();
    return true;
}

bool OpenUnitWindow(ClosingWindows& t)
{
    TKova* rack = t.AddRack("127.0.0.72");
    if (!rack)
        return false;
    t.Form().actTree->trigger();
    return ProcessUntil([rack] { return rack->Viewing(); }, 3000);
}

bool OpenTimeSlotEditor(ClosingWindows& t)
{
    TKova* rack = t.AddRack("127.0.0.73");
    if (!rack)
        return false;
    t.Form().TSA_SpeedButton->trigger();
    return ProcessUntil([&t] { return t.Form().sbToggleTSAAction->isVisible(); }, 3000);
}

// The selected unit may be dialled: a rack in a connection with SIP.
bool OpenSipDialer(ClosingWindows& t)
{
    auto* kova = qobject_cast<TKova*>(t.Form().UnitFactory()->CreateUnit(utKova));
    if (!kova)
        return false;
    kova->SetShortDescription("Studio Rack");
    kova->SetSerialNumber("M0000042");
    kova->SetConnectionState(TAbstractQelUnit::csConnected);
    kova->SetFeature(8, 12);
    t.Form().UnitFactory()->SelectUnit(kova);
    t.Form().Drive = [](QDialog& dialog) { return ExecModal(dialog); };
    return Trigger(t.Form().tbtSipDialer);
}

// A unit to download from: the viewers scan every unit for new log lines.
template <QAction* TMain_Form::*Viewer>
bool OpenDownloading(ClosingWindows& t)
{
    return t.AddRack("127.0.0.74") && Trigger(t.Form().*Viewer);
}

const TClosingCase ClosingCases[] = {
    {"LogViewer", [](ClosingWindows& t) { return Trigger(t.Form().actLogs); }, TEnd::Exit},
    {"AlarmViewer", [](ClosingWindows& t) { return Trigger(t.Form().actAlarms); }, TEnd::Exit},
    {"CurrentAlarms", [](ClosingWindows& t) { return Trigger(t.Form().actCurrentAlarms); }, TEnd::WindowClose},
    {"ActiveConnections", [](ClosingWindows& t) { return Trigger(t.Form().tbtActiveConnections); }, TEnd::Termination},
    {"NetworkUsage", [](ClosingWindows& t) { return Trigger(t.Form().mniNetworkUsage); }, TEnd::Exit},
    {"SipCalls", [](ClosingWindows& t) { return Trigger(t.Form().tbtSipCalls); }, TEnd::Exit},
    {"SipDialer", &OpenSipDialer, TEnd::Termination, TWhen::InDialog},
    {"AlarmConfig", [](ClosingWindows& t) { return t.AddRack("127.0.0.75") && Trigger(t.Form().actAlarmConfig); },
        TEnd::Termination, TWhen::InDialog},
    // With no unit to configure, the editor warns from inside its showing,
    // before its own loop: the end arrives in that warning's loop.
    {"AlarmConfigWarning", [](ClosingWindows& t) { return Trigger(t.Form().actAlarmConfig); }, TEnd::Termination,
        TWhen::InDialog},
    {"Firmware", [](ClosingWindows& t) { return Trigger(t.Form().tbtFirmwareUpgrade); }, TEnd::Exit},
    {"BackupMonitor", [](ClosingWindows& t) { return Trigger(t.Form().tbtAutoBackup); }, TEnd::Exit},
    {"RouteMonitor", &OpenRouteMonitor, TEnd::Exit},
    {"UnitWindow", &OpenUnitWindow, TEnd::Exit},
    {"TimeSlotEditor", &OpenTimeSlotEditor, TEnd::Termination},
    {"LogViewerDownloading", &OpenDownloading<&TMain_Form::actLogs>, TEnd::WindowClose, TWhen::InDownload},
    {"LogViewerDownloadingSessionEnd", &OpenDownloading<&TMain_Form::actLogs>, TEnd::Termination,
        TWhen::InDownload},
    {"AlarmViewerDownloading", &OpenDownloading<&TMain_Form::actAlarms>, TEnd::WindowClose, TWhen::InDownload},
    {"AlarmViewerDownloadingSessionEnd", &OpenDownloading<&TMain_Form::actAlarms>, TEnd::Termination,
        TWhen::InDownload},
};

INSTANTIATE_TEST_SUITE_P(EachWindow, ClosingWindows, testing::ValuesIn(ClosingCases),
    [](const testing::TestParamInfo<TClosingCase>& info) { return std::string(info.param.Name); });

} // namespace
