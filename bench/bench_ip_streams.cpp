// The PM (Streams/SIP) page and four Stream Monitors under load: an IP card
// whose 32 stream statistics records all change every second, the page's
// list (one row per listed stream, buffer meters painted in their cells)
// refilled and repainted on each update, and four monitors each taking its
// one-second tick and repainting, with their graphs stepping every 100 ms.
// Run: QT_QPA_PLATFORM=offscreen build/bench/bench_ip_streams [seconds]
// Prints the CPU and wall time of one update (page + four monitors), and
// the process CPU share over a live run.
#include "families/Unit_Families.h"
#include "Bench_Kova_IP_Rack.h"

#include "base/Unit_Factory.h"
#include "kova/Kova_Object.h"
#include "kova/Kova_Stream_Fields.h"
#include "kova_window/Kova_IP_Pages.h"
#include "kova_window/Kova_IP_Panel.h"
#include "kova_window/Kova_Window.h"
#include "kova_window/Route_Monitor_Form.h"
#include "ui/widgets/ListViewEx.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTabWidget>
#include <QTimer>
#include <cstdio>

namespace {

// Every counter of every stream moves on, as after a burst of replies.
void FreshStatistics(TKova& unit, int round)
{
    TKova_IP_Configuration* ip = unit.Model().GetIPConfiguration(7);
    ip->Statistics.resize(32 * StreamStatisticsSize);
    for (int s = 0; s < 32; ++s) {
        QByteArray wire(StreamStatisticsSize, '\0');
        auto put = [&](int offset, quint32 v, int width) {
            for (int i = 0; i < width; ++i)
                wire[offset + i] = char(v >> (8 * (width - 1 - i)));
        };
        const quint32 n = quint32(round) * 1000u + quint32(s);
        put(4, 3000000000u + n * 50, 4);  // received packets
        put(8, 4000000000u + n * 9000, 4); // received bytes
        put(12, n / 7, 4);                 // dropped
        put(16, n / 3, 4);                 // resequenced
        put(24, quint32(80 + (round + s) % 40), 2);
        put(26, 100, 2);
        put(68, n * 9000, 4);              // transmitted bytes
        put(72, n * 50, 4);                // transmitted packets
        put(84, 125000 + quint32(round % 10) * 1000, 4);
        put(92, 120000, 4);
        ip->Statistics.replace(s * StreamStatisticsSize, StreamStatisticsSize, ConvertStreamStatistics(wire));
    }
    ip->QuickStatistics = {quint8(round % 100), 0xB0, 0x04, 0xE8, 0x03, quint8(round * 13), 0x04};
}

} // namespace

int main(int argc, char** argv)
{
    RegisterUnitFamilies();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 10;

    TUnit_Factory factory;
    TKova* unit = CreateIPRack(factory);
    unit->Model().StoreConfiguration(7, TKova_IP_Configuration{});
    unit->Model().StoreConfiguration(9, TKova_MCU_Configuration{});
    for (int feature : {2, 3, 4, 5, 8, 18, 45, 72, 74, 80, 81, 83, 84})
        unit->SetFeature(7, feature);
    for (int i = 0; i < 32; ++i) {
        TKova_IP_Route s = TKova_Card_Model::GetDefaultStreamEntry();
        KovaStream::SetEnabled(s, -1);
        KovaStream::SetDirection(s, uint32_t(i % 3));
        KovaStream::SetRxLatency(s, 50);
        KovaStream::SetIPAddress(s, 0x0A00000Au + (quint32(i) << 24));
        KovaStream::SetName(s, "Stream " + QByteArray::number(i));
        unit->Model().SetStream(7, i, s);
    }
    unit->IPTables(7).StreamsReceived = 24;
    FreshStatistics(*unit, 0);

    TKova_Form form(*unit, TUnit_Window_Host{});
    form.ShowBox = [](QMessageBox::Icon, const QString&, QMessageBox::StandardButtons) { return QMessageBox::Yes; };
    form.resize(1010, 640);
    form.show();
    form.Open();
    form.SelectSlot(7);
    TKovaIPPanel* panel = KovaIPPanel(form);
    panel->IP_PageControl->setCurrentWidget(panel->IP_Performance_Monitoring_Routes_TabSheet);
    panel->StatisticsPage->ShowIPStreamStatistics();
    const int rows = panel->StatisticsPage->lvIPStats->topLevelItemCount();
    std::vector<QPointer<TRouteMonitor_Form>> monitors;
    for (int stream : {0, 1, 2, 5}) {
        monitors.push_back(TRouteMonitor_Form::CreateForStream(unit, 7, stream));
        if (!monitors.back()) {
            std::fprintf(stderr, "No IP configuration in slot 7\n");
            return 1;
        }
        monitors.back()->show();
    }

    // One update: fresh figures, the page's refill and paint, each monitor's tick and paint.
    double pageMs = 0;
    QElapsedTimer part;
    auto update = [&](int round) {
        FreshStatistics(*unit, round);
        part.start();
        panel->StatisticsPage->ShowIPStreamStatistics();
        panel->StatisticsPage->lvIPStats->viewport()->repaint();
        pageMs += part.nsecsElapsed() / 1e6;
        for (TRouteMonitor_Form* m : monitors) {
            if (!m)
                continue;
            m->tmrUpdateStatsTimer();
            m->repaint();
        }
    };
    const int updates = 200;
    const double cpu0 = CpuSeconds();
    QElapsedTimer t;
    t.start();
    for (int i = 1; i <= updates; ++i)
        update(i);
    const double wallPerUpdate = t.nsecsElapsed() / 1e6 / updates;
    const double cpuPerUpdate = (CpuSeconds() - cpu0) * 1000 / updates;

    // Live: the page's update every second, the monitors' own timers and graphs.
    for (TRouteMonitor_Form* m : monitors)
        if (m)
            m->tmrUpdateStats.start();
    int round = updates;
    QTimer statistics;
    QObject::connect(&statistics, &QTimer::timeout, [&] {
        FreshStatistics(*unit, ++round);
        panel->StatisticsPage->ShowIPStreamStatistics();
    });
    statistics.start(1000);
    const double cpuStart = CpuSeconds();
    QElapsedTimer wall;
    wall.start();
    QTimer::singleShot(seconds * 1000, &app, &QApplication::quit);
    app.exec();
    const double cpu = CpuSeconds() - cpuStart;
    const double elapsed = wall.nsecsElapsed() / 1e9;

    std::printf("Statistics page, 32 statistics records changing every update, %d rows listed, 4 monitors\n", rows);
    std::printf("  one update (page refill + paint, 4 monitor ticks + paint): %.3f ms wall, %.3f ms CPU (%d updates)\n",
        wallPerUpdate, cpuPerUpdate, updates);
    std::printf("  of which the page (refill + paint of %d rows): %.3f ms wall\n", rows, pageMs / updates);
    std::printf("  live, %d s (page every 1 s, monitors every 1 s, graphs every 100 ms): %.1f %% of one core "
                "(%.2f s CPU in %.2f s)\n", seconds, 100 * cpu / elapsed, cpu, elapsed);
    // Quitting closed the monitors, and each freed itself.
    for (TRouteMonitor_Form* m : monitors)
        delete m;
    form.close();
    return 0;
}
