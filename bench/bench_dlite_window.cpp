// The Dunmore Lite window on an emulated unit (127.0.0.6): the unit polled
// through the program's own emulator, its window open on the Connection
// Setup panel's "Performance Monitoring" page with the automatic statistics
// refresh at 200 ms, and a status request every fast poll, for a number of
// seconds.
// Run inside a private network namespace (it binds ports 7777 and 7778):
//   unshare --net --fork bash -c 'ip link set lo up; QT_QPA_PLATFORM=offscreen build/bench/bench_dlite_window [seconds] [picture.png] [slot]'
// Prints the process CPU share over the run, the time to open the window
// and the time of a full fill (the four panels, once the unit holds its
// records). A second argument names a PNG file the window is saved to at
// the end, a third the panel shown then (9, 8, 1 or 6; 8 by default).
#include "families/Unit_Families.h"

#include "base/Computer.h"
#include "base/Unit_Factory.h"
#include "dunmore_lite/DLite.h"
#include "dunmore_lite_window/DunmoreLite_Form.h"
#include "dunmore_lite_window/DunmoreLite_Windows.h"
#include "settings/KCS_Global.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QPixmap>
#include <QPointer>
#include <QTabWidget>
#include <QTimer>
#include <cstdio>
#include <sys/resource.h>

namespace {

double CpuSeconds()
{
    rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    RegisterUnitFamilies();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QUINTARA_DATA_DIR", "/tmp/bench_dlite_window_data");
    qputenv("QUINTARA_CONFIG_DIR", "/tmp/bench_dlite_window_config");
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 10;
    const int shownSlot = argc > 3 ? atoi(argv[3]) : TDLite::IPSlot;
    CurrentUserLevel = utAdmin;

    TComputer computer;
    if (!computer.OpenServers()) {
        std::fprintf(stderr, "cannot open the program's ports: %s\n", computer.ServerError().constData());
        return 1;
    }
    TUnit_Factory factory;
    factory.SetUserAccessLevel(utAdmin);
    auto* unit = qobject_cast<TDLite*>(factory.CreateUnit(utZenthar));
    unit->AttachToComputer(&computer, true);
    unit->SetIPAddress("127.0.0.6");
    unit->SetShortDescription("Bench");
    unit->SetActive(true);
    RegisterDunmoreLiteWindows(TUnit_Window_Host {});

    // The engine's tick drives the polling (the fast poll among it).
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [unit] { unit->Tick(); });
    tick.start(TickRate);

    // Wait (at most 20 s) for the unit to answer, as before a double click.
    QElapsedTimer wait;
    wait.start();
    while (!(unit->CanOpenView() && unit->FeatureWordReceived) && wait.elapsed() < 20000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);

    QElapsedTimer t;
    t.start();
    unit->CreateUnitWindow();
    const double openMs = t.nsecsElapsed() / 1e6;
    auto* form = dynamic_cast<TDunmoreLite_Form*>(TUnit_Window_Frame::OpenFor(*unit));
    if (!form) {
        std::fprintf(stderr, "the window did not open\n");
        return 1;
    }
    QPointer<TDunmoreLite_Form> guard = form;
    form->ShowBox = [](QMessageBox::Icon, const QString&, QMessageBox::StandardButtons) { return QMessageBox::Ok; };
    form->resize(1024, 560);
    unit->RequestAllConfiguration();
    while (!(unit->McuConfiguration() && unit->IPConfiguration() && unit->GetAudioCardRecord()
               && unit->AuxConfiguration())
        && wait.elapsed() < 20000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    const double waitedSeconds = wait.elapsed() / 1000.0;

    const int fills = 100;
    t.restart();
    for (int i = 0; i < fills; ++i)
        for (int slot : { 9, 1, 8, 6 })
            unit->IsSlotOccupied(slot);
    const double fillMs = t.nsecsElapsed() / 1e6 / fills;

    // The performance page with the automatic refresh at 200 ms.
    unit->IsSlotOccupied(TDLite::IPSlot);
    form->AutoUpdate_PM_CheckBox->setChecked(true);
    form->pgcIPSetup->setCurrentWidget(TDunmoreLite_Form::PageByCaption(form->pgcIPSetup, "Performance Monitoring"));
    form->Performance_Monitoring_Update_Timer.setInterval(200);
    const bool refreshing = form->Performance_Monitoring_Update_Timer.isActive();

    const double cpuStart = CpuSeconds();
    QElapsedTimer wall;
    wall.start();
    QTimer::singleShot(seconds * 1000, &app, [] { QApplication::exit(0); });
    app.exec();
    const double cpu = CpuSeconds() - cpuStart;
    const double elapsed = wall.nsecsElapsed() / 1e9;

    std::printf("Dunmore Lite window on an emulated unit (127.0.0.6), Performance Monitoring, %d s\n", seconds);
    std::printf("  records held:     MCU %s, IP %s, audio %s, aux %s (after %.1f s)\n",
        unit->McuConfiguration() ? "yes" : "no", unit->IPConfiguration() ? "yes" : "no",
        unit->GetAudioCardRecord() ? "yes" : "no", unit->AuxConfiguration() ? "yes" : "no", waitedSeconds);
    std::printf("  statistics timer: %s, %d ms\n", refreshing ? "running" : "stopped",
        form->Performance_Monitoring_Update_Timer.interval());
    std::printf("  window CPU:       %.1f %% of one core (%.2f s CPU in %.2f s)\n", 100 * cpu / elapsed, cpu,
        elapsed);
    std::printf("  window opening:   %.2f ms\n", openMs);
    std::printf("  full fill:        %.3f ms (the four panels, %d rounds)\n", fillMs, fills);
    if (argc > 2 && guard) {
        unit->IsSlotOccupied(shownSlot);
        guard->grab().save(QString::fromLocal8Bit(argv[2]));
    }
    unit->CloseView();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    UnregisterDunmoreLiteWindows();
    return 0;
}
