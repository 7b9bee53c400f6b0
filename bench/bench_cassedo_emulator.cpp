// Emulated codec units (Cassedo/Tallisar family) polled at the default
// rates: the CPU time the program spends and the share of units whose
// status replies came on time.
//
// Every unit is a real TCassedoTallisar made by the unit factory at its own
// 127.x address; its requests travel through the program's emulator socket
// (7777) and the replies through the reply socket (7778), as in the running
// program. The engine tick that drives polling (and the units' fast poll) is
// a timer here.
//
// Run inside a private network namespace (it binds ports 7777 and 7778):
//   unshare --net --fork bash -c 'ip link set lo up; build/bench/bench_cassedo_emulator [seconds] [units]'
// A unit is on time when its first status reply came within 1.5 poll periods
// of the start and no two of its replies lay more than 1.5 periods apart.
#include "families/Unit_Families.h"
#include "base/Computer.h"
#include "settings/KCS_Global.h"
#include "base/Unit_Factory.h"
#include "cassedo_tallisar/CassedoTallisar.h"
#include "platform/Tick_Source.h"

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <vector>

namespace {

double CpuSeconds()
{
    rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

struct UnitTrace {
    quint64 LastDeadline = 0;
    quint64 LastReply = 0;
    quint64 FirstReply = 0;
    quint64 MaxGap = 0;
    int Replies = 0;
};

} // namespace

int main(int argc, char** argv)
{
    RegisterUnitFamilies();
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
    const int count = argc > 2 ? std::clamp(std::atoi(argv[2]), 1, TUnit_Factory::MaxUnits)
                               : std::min(800, TUnit_Factory::MaxUnits);
    qputenv("QUINTARA_DATA_DIR", QByteArray("/tmp/bench_cassedo_emulator_data"));
    qputenv("QUINTARA_CONFIG_DIR", QByteArray("/tmp/bench_cassedo_emulator_config"));
    PollRate = 10; // the defaults: a status request per unit every second
    TickRate = 100;

    TComputer computer;
    if (!computer.OpenServers()) {
        std::fprintf(stderr, "cannot open the program's ports: %s\n", computer.ServerError().constData());
        return 1;
    }
    TUnit_Factory factory;
    std::vector<TAbstractQelUnit*> units;
    for (int i = 0; i < count; ++i) {
        TAbstractQelUnit* unit = factory.CreateUnit(utCassedo);
        if (!unit)
            break;
        unit->AttachToComputer(&computer, true);
        unit->SetIPAddress("127.2." + QByteArray::number(i / 250) + "." + QByteArray::number(i % 250 + 1));
        units.push_back(unit);
    }
    factory.StaggerPolls();

    const quint64 period = quint64(PollRate) * quint64(TickRate);
    std::vector<UnitTrace> traces(units.size());
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    const quint64 start = platform::GetTickCount64();
    const double cpuStart = CpuSeconds();
    const double emulatorCpuStart = computer.EmulatorCpuSeconds();
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const quint64 now = platform::GetTickCount64();
        for (size_t i = 0; i < units.size(); ++i) {
            UnitTrace& t = traces[i];
            // A status reply moves the alive deadline on.
            if (units[i]->AliveDeadline() != t.LastDeadline) {
                t.LastDeadline = units[i]->AliveDeadline();
                if (t.Replies == 0)
                    t.FirstReply = now - start;
                else
                    t.MaxGap = std::max(t.MaxGap, now - t.LastReply);
                t.LastReply = now;
                ++t.Replies;
            }
            units[i]->Tick();
        }
        if (now - start >= quint64(seconds) * 1000)
            app.quit();
    });
    for (TAbstractQelUnit* u : units)
        u->SetActive(true);
    tick.start(TickRate);
    app.exec();
    const double cpu = CpuSeconds() - cpuStart;
    const double wall = double(platform::GetTickCount64() - start) / 1000.0;
    const double emulatorCpu = computer.EmulatorCpuSeconds() - emulatorCpuStart;

    int onTime = 0;
    int withMcu = 0;
    long replies = 0;
    for (size_t i = 0; i < units.size(); ++i) {
        const UnitTrace& t = traces[i];
        replies += t.Replies;
        if (t.Replies > 0 && t.FirstReply <= period * 3 / 2 && t.MaxGap <= period * 3 / 2)
            ++onTime;
        if (auto* codec = qobject_cast<TCassedoTallisar*>(units[i]); codec && codec->McuConfiguration())
            ++withMcu;
    }
    std::printf("units %zu, run %.1f s, poll period %llu ms\n", units.size(), wall,
        static_cast<unsigned long long>(period));
    std::printf("CPU %.2f s = %.1f %% of one core; the emulated units %.2f s (%llu requests); the program %.2f s = "
                "%.1f %%\n",
        cpu, 100.0 * cpu / wall, emulatorCpu, static_cast<unsigned long long>(computer.EmulatorRequests()),
        cpu - emulatorCpu, 100.0 * (cpu - emulatorCpu) / wall);
    std::printf("datagrams received %llu, status replies %ld (%.2f per unit per second)\n",
        static_cast<unsigned long long>(computer.DatagramsReceived()), replies,
        double(replies) / double(units.size()) / wall);
    std::printf("units answered on time: %d of %zu (%.1f %%); units holding their MCU record %d\n", onTime,
        units.size(), 100.0 * onTime / double(units.size()), withMcu);
    for (TAbstractQelUnit* u : units)
        u->SetActive(false);
    return 0;
}
