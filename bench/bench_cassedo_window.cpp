// The codec unit window on an emulated unit (127.0.0.5): the unit is polled
// at the default rates through the program's own emulator, its window open
// on the system setup panel, for a number of seconds.
// Run inside a private network namespace (it binds ports 7777 and 7778):
//   unshare --net --fork bash -c 'ip link set lo up; QT_QPA_PLATFORM=offscreen build/bench/bench_cassedo_window [seconds]'
// A second argument names a PNG file the window is saved to at the end.
// Prints the process CPU share over the run, the time to open the window
// (the unit's opening steps with the window's construction) and the time
// of a full fill (the four tile clicks with their panels' fills, once the
// unit holds its records).
#include "Bench_Cpu.h"
#include "families/Unit_Families.h"

#include "base/Computer.h"
#include "base/Unit_Factory.h"
#include "cassedo_tallisar/CassedoTallisar.h"
#include "cassedo_tallisar/CassedoTallisar_Status.h"
#include "cassedo_tallisar_window/CassedoTallisar_Form.h"
#include "cassedo_tallisar_window/CassedoTallisar_Windows.h"
#include "settings/KCS_Global.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv)
{
    RegisterUnitFamilies();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QUINTARA_DATA_DIR", "/tmp/bench_cassedo_window_data");
    qputenv("QUINTARA_CONFIG_DIR", "/tmp/bench_cassedo_window_config");
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 10;
    CurrentUserLevel = utAdmin;

    TComputer computer;
    if (!computer.OpenServers()) {
        std::fprintf(stderr, "cannot open the program's ports: %s\n", computer.ServerError().constData());
        return 1;
    }
    TUnit_Factory factory;
    auto* unit = qobject_cast<TCassedoTallisar*>(factory.CreateUnit(utCassedo));
    unit->AttachToComputer(&computer, true);
    unit->SetIPAddress("127.0.0.5");
    unit->SetShortDescription("Bench");
    unit->SetActive(true);
    RegisterCassedoTallisarWindows();

    // The engine's tick drives the polling.
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [unit] { unit->Tick(); });
    tick.start(TickRate);

    QElapsedTimer t;
    t.start();
    unit->CreateUnitWindow();
    const double openMs = t.nsecsElapsed() / 1e6;
    auto* form = dynamic_cast<TCassedoTallisar_Form*>(TUnit_Window_Frame::OpenFor(*unit));
    if (!form) {
        std::fprintf(stderr, "the window did not open\n");
        return 1;
    }
    QPointer<TCassedoTallisar_Form> guard = form;
    form->ShowBox = [](QMessageBox::Icon, const QString&, QMessageBox::StandardButtons) { return QMessageBox::Ok; };
    unit->RequestAllConfiguration();

    // Wait (at most 20 s) for the emulated unit's records and the end of its
    // waiting-for-status state (the tile ignores clicks meanwhile).
    QElapsedTimer wait;
    wait.start();
    while (!(unit->HasMcuConfiguration() && unit->HasCodecConfiguration() && unit->HasIPCardConfiguration()
               && !unit->WaitingForStatus && unit->Status().GetLinkState() == 0)
        && wait.elapsed() < 20000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    const double waitedSeconds = wait.elapsed() / 1000.0;

    const int fills = 100;
    t.restart();
    for (int i = 0; i < fills; ++i)
        for (int slot : {9, 1, 8, 6})
            unit->IsSlotOccupied(slot);
    const double fillMs = t.nsecsElapsed() / 1e6 / fills;
    unit->IsSlotOccupied(9);

    const double cpuStart = CpuSeconds();
    QElapsedTimer wall;
    wall.start();
    // exit, not quit: quit would close the window before it is pictured.
    QTimer::singleShot(seconds * 1000, &app, [] { QApplication::exit(0); });
    app.exec();
    const double cpu = CpuSeconds() - cpuStart;
    const double elapsed = wall.nsecsElapsed() / 1e9;

    std::printf("Codec unit window on an emulated unit (127.0.0.5), system setup panel, %d s\n", seconds);
    std::printf("  records held:     MCU %s, codec %s, IP card %s (after %.1f s)\n",
        unit->HasMcuConfiguration() ? "yes" : "no", unit->HasCodecConfiguration() ? "yes" : "no",
        unit->HasIPCardConfiguration() ? "yes" : "no", waitedSeconds);
    std::printf("  window CPU:       %.1f %% of one core (%.2f s CPU in %.2f s)\n", 100 * cpu / elapsed, cpu,
        elapsed);
    std::printf("  window opening:   %.2f ms\n", openMs);
    std::printf("  full fill:        %.3f ms (the four panels, %d rounds)\n", fillMs, fills);
    // [picture.png]: the window as the run left it.
    if (argc > 2 && guard)
        guard->grab().save(QString::fromLocal8Bit(argv[2]));
    else if (argc > 2)
        std::fprintf(stderr, "the window has gone\n");
    unit->CloseView();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    UnregisterCassedoTallisarWindows();
    return 0;
}
