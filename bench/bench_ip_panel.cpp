// The IP card panel under load: a rack whose IP card has 24 streams in use
// (statistics kept for all 32 entries), its window open on the panel with
// both scopes stepping every 75 ms, quick statistics every second and the
// statistics list refilled from fresh statistics every second, while the
// rack's status replies arrive every 100 ms.
// Run: QT_QPA_PLATFORM=offscreen build/bench/bench_ip_panel [seconds]
// Prints the process CPU share over the run, and the time per panel refill
// and per statistics refill.
#include "families/Unit_Families.h"
#include "Bench_Kova_IP_Rack.h"

#include "base/Unit_Factory.h"
#include "kova/Kova_IP_Card.h"
#include "kova/Kova_Object.h"
#include "kova_window/Kova_IP_Pages.h"
#include "kova_window/Kova_IP_Panel.h"
#include "kova_window/Kova_Window.h"
#include "ui/widgets/Scope_Widget.h"
#include "wire/Datagram_Stream.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTabWidget>
#include <QTimer>
#include <cstdio>

namespace {

void FreshStatistics(TKova& unit, int round)
{
    TKova_IP_Configuration* ip = unit.Model().GetIPConfiguration(7);
    ip->Statistics.resize(32 * StreamStatisticsSize);
    for (int s = 0; s < 32; ++s)
        for (int b = 4; b < 24; ++b)
            ip->Statistics[s * StreamStatisticsSize + b] = char((round * 7 + s + b) & 0xFF);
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
    TKova_IP_Configuration ip;
    for (auto& port : ip.Ports) {
        port.Address = "10.0.0.2";
        port.SubnetMask = "255.255.255.0";
        port.Gateway = "10.0.0.1";
    }
    unit->Model().StoreConfiguration(7, ip);
    unit->Model().StoreConfiguration(9, TKova_MCU_Configuration{});
    for (int feature : {2, 3, 4, 5, 8, 18, 72, 74, 80, 83, 84})
        unit->SetFeature(7, feature);
    TKova_IP_Tables& tables = unit->IPTables(7);
    for (int i = 0; i < 24; ++i) {
        TKova_IP_Route s = TKova_Card_Model::GetDefaultStreamEntry();
        s.SetU32(KovaRoute::Enabled, 0xFFFFFFFF);
        s.SetU32(KovaRoute::Direction, 2);
        s.SetU32(KovaRoute::Destination, 0x0A000000u + quint32(i));
        unit->Model().SetStream(7, i, s);
    }
    tables.StreamsReceived = 24;
    FreshStatistics(*unit, 0);

    TKova_Form form(*unit, TUnit_Window_Host{});
    form.ShowBox = [](QMessageBox::Icon, const QString&, QMessageBox::StandardButtons) { return QMessageBox::Yes; };
    form.resize(1010, 640);
    form.show();
    form.Open();
    form.SelectSlot(7);
    TKovaIPPanel* panel = KovaIPPanel(form);
    panel->IP_PageControl->setCurrentWidget(panel->IP_Performance_Monitoring_TabSheet);

    // Time per refill of the whole panel and of the statistics list.
    const int refills = 200;
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < refills; ++i)
        panel->ShowIPTransportConfiguration();
    const double perRefill = t.nsecsElapsed() / 1e6 / refills;
    t.restart();
    for (int i = 0; i < refills; ++i) {
        FreshStatistics(*unit, i);
        panel->StatisticsPage->ShowIPStreamStatistics();
    }
    const double perStatistics = t.nsecsElapsed() / 1e6 / refills;

    // The window running: scopes every 75 ms (the PM (General) page), quick
    // statistics and the statistics list every second, status every 100 ms.
    int round = 0;
    QTimer statistics;
    QObject::connect(&statistics, &QTimer::timeout, [&] {
        FreshStatistics(*unit, ++round);
        panel->StatisticsPage->ShowIPStreamStatistics();
    });
    statistics.start(1000);
    QTimer status;
    QObject::connect(&status, &QTimer::timeout, [&] { Status(*unit, round % 2 ? 0x4A4A : 0x8080); });
    status.start(100);
    const qint64 stepsBefore = panel->GeneralPage->IP_VCXO_SimScope->StepCount();
    const double cpuStart = CpuSeconds();
    QElapsedTimer wall;
    wall.start();
    QTimer::singleShot(seconds * 1000, &app, &QApplication::quit);
    app.exec();
    const double cpu = CpuSeconds() - cpuStart;
    const double elapsed = wall.nsecsElapsed() / 1e9;

    std::printf("IP panel, 24 streams in use, statistics of 32, scopes every 75 ms, statistics every 1 s, "
                "status every 100 ms, %d s\n", seconds);
    std::printf("  window CPU:              %.1f %% of one core (%.2f s CPU in %.2f s)\n", 100 * cpu / elapsed, cpu,
        elapsed);
    std::printf("  scope steps taken:       %d (VCXO scope, expected about %d)\n",
        int(panel->GeneralPage->IP_VCXO_SimScope->StepCount() - stepsBefore), int(elapsed * 1000 / 75));
    std::printf("  panel refill:            %.3f ms each (%d refills)\n", perRefill, refills);
    std::printf("  statistics list refill:  %.3f ms each (%d refills, 24 rows)\n", perStatistics, refills);
    form.close();
    return 0;
}
