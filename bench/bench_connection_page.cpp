// The codec unit window's connection panel at the unit's status rate: the
// eight B-channel lamps flashing (each fast-poll tick, 100 ms), the channel
// states, stream lamps, health and buffer bar of every status (1,000 ms),
// and the tile's level meters, on the Mode / Status page; then the same on
// the IP Connect page. No unit on a network: the displays are called as the
// unit's fan-out calls them.
// Run: QT_QPA_PLATFORM=offscreen build/bench/bench_connection_page [seconds [picture.png]]
// Prints the process CPU share over each run and the longest repaint of the
// panel (each update is followed by a synchronous repaint, timed).
#include "Bench_Cpu.h"
#include "families/Unit_Families.h"

#include "base/Unit_Factory.h"
#include "cassedo_tallisar/CassedoTallisar.h"
#include "cassedo_tallisar_window/CassedoTallisar_Form.h"
#include "settings/KCS_Global.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>
#include <cstdio>

namespace {

struct TRun {
    double CpuShare = 0;
    double LongestRepaintMs = 0;
    double MeanRepaintMs = 0;
    int Repaints = 0;
};

TRun Run(QApplication& app, TCassedoTallisar& unit, TCassedoTallisar_Form& form, int seconds)
{
    TRun run;
    double total = 0;
    auto repaint = [&] {
        QElapsedTimer t;
        t.start();
        form.Connection_Panel->repaint();
        const double ms = t.nsecsElapsed() / 1e6;
        run.LongestRepaintMs = std::max(run.LongestRepaintMs, ms);
        total += ms;
        ++run.Repaints;
    };
    int tick = 0;
    QTimer fast;
    QObject::connect(&fast, &QTimer::timeout, [&] {
        ++tick;
        // Every fast-poll tick the lamps flash; every tenth a status arrives.
        form.FlashIsdnLeds();
        if (unit.Tile) {
            const quint8 levels = quint8((tick * 37) & 0xFF);
            quint8 record[12] = { 0, 0xFF, 0, 0, levels, quint8(~levels), 0, 0, 0, 0, 0, 0 };
            unit.Tile->SetStatusRecord(1, record);
        }
        if (tick % 10 == 0) {
            // B1-B4 waiting, B5-B8 connecting: all eight flash.
            form.ShowIsdnChannelStates(0x55, 0xAA);
            form.ShowIPStreamLeds(1, tick % 20 == 0, 1, 1);
            form.ShowIPBufferLevel(tick * 50, tick * 50, 4000, (tick * 131) % 8000);
            form.ShowConnectionHealth(3, 3, 2, 0, false, false, true, 0, true);
        }
        repaint();
    });
    fast.start(100);
    const double cpuStart = CpuSeconds();
    QElapsedTimer wall;
    wall.start();
    QTimer::singleShot(seconds * 1000, &app, [] { QApplication::exit(0); });
    app.exec();
    fast.stop();
    run.CpuShare = 100 * (CpuSeconds() - cpuStart) / (wall.nsecsElapsed() / 1e9);
    run.MeanRepaintMs = run.Repaints ? total / run.Repaints : 0;
    return run;
}

} // namespace

int main(int argc, char** argv)
{
    RegisterUnitFamilies();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QUINTARA_DATA_DIR", "/tmp/bench_connection_page_data");
    qputenv("QUINTARA_CONFIG_DIR", "/tmp/bench_connection_page_config");
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 10;
    CurrentUserLevel = utAdmin;

    TUnit_Factory factory;
    auto* unit = qobject_cast<TCassedoTallisar*>(factory.CreateUnit(utCassedo));
    unit->SetIPAddress("10.1.1.1");
    TCassedoTallisar_MCU_Configuration mcu;
    mcu.PrimaryMode = 3;
    unit->StoreReceivedMcuConfiguration(mcu);
    unit->StoreReceivedIPCardConfiguration({});
    unit->StoreReceivedCodecConfiguration({});
    TCassedoTallisar_Form form(*unit, TUnit_Window_Host {});
    form.ShowBox = [](QMessageBox::Icon, const QString&, QMessageBox::StandardButtons) { return QMessageBox::Ok; };
    form.Open();
    form.CreateTile();
    form.resize(1100, 560);
    form.show();
    form.ShowSlotPanel(TCassedoTallisar::IPCardSlot);
    form.ShowActiveConnection(3, 3, 2, true, false);

    std::printf("Connection panel at the status rate (8 flashing B-channel lamps, level meters, buffer bar), %d s "
                "per page\n",
        seconds);
    for (QWidget* page : { form.tshModeStatus, form.tshIPConnect }) {
        form.pgcConnectionSetup->setCurrentWidget(page);
        const TRun run = Run(app, *unit, form, seconds);
        std::printf("  %-14s CPU %.1f %% of one core, repaint longest %.2f ms, mean %.2f ms (%d repaints)\n",
            qPrintable(form.pgcConnectionSetup->tabText(form.pgcConnectionSetup->currentIndex()) + ':'),
            run.CpuShare, run.LongestRepaintMs, run.MeanRepaintMs, run.Repaints);
    }
    // [picture.png]: the window as the run left it (the IP Connect page).
    if (argc > 2)
        form.grab().save(QString::fromLocal8Bit(argv[2]));
    form.close();
    unit->CloseView();
    // The factory frees the unit.
    return 0;
}
