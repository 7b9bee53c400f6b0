#pragma once
// Emulated units polled at the default rates: the CPU time the program
// spends and the share of units whose status replies came on time.
//
// Every unit is a real unit of the given type made by the unit factory at
// its own 127.x address; its requests travel through the program's emulator
// socket (7777) and the replies through the reply socket (7778), as in the
// running program. The engine tick that drives polling is a timer here.
// A unit is on time when its first status reply came within 1.5 poll
// periods of the start and no two of its replies lay more than 1.5 periods
// apart. The family's program adds its own closing lines (Report).
// The units hang in the program's engine (THierarchy_Nodes), whose tick
// visits the units with something due, as in the running program.
//
// A bench may mix families (Families): each family's units get their own
// address range and their own lines of figures. The start-up (units made,
// activated, the first tick due) and the end on SIGTERM (the program's
// signal handling, every unit stopped and freed) are timed too.
#include "families/Unit_Families.h"
#include "base/Computer.h"
#include "settings/KCS_Global.h"
#include "base/Unit_Factory.h"
#include "hierarchy/Hierarchy_Nodes.h"
#include "platform/Tick_Source.h"
#include "platform/Unix_Signals.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

// One family's share of a mixed bench.
struct TEmulatorFamily {
    TQelUnitType Type = utKova;
    const char* Noun = "units";
    QByteArray AddressPrefix = "127.1.";
    int Count = 200;
};

struct TEmulatorBench {
    TQelUnitType Type = utKova;
    const char* Name = "bench_emulator"; // the data folders' names
    const char* Noun = "units";          // "racks"
    const char* OneNoun = "unit";        // "rack"
    QByteArray AddressPrefix = "127.1.";
    int DefaultCount = 800;
    // Set: the units of these families instead (the count argument then
    // applies to each family).
    std::vector<TEmulatorFamily> Families;
    // Runs once the units are made, before they are activated.
    std::function<void(const std::vector<TAbstractQelUnit*>&)> Prepare;
    // Lines of the family's own, once the run is over.
    std::function<void(const std::vector<TAbstractQelUnit*>&)> Report;
};

namespace emulator_bench {

inline double CpuSeconds()
{
    rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

struct TUnitTrace {
    quint64 LastDeadline = 0;
    quint64 LastReply = 0;
    quint64 MaxGap = 0;
    quint64 MaxGapSettled = 0; // gaps that ended after the first third of the run
    quint64 MaxGapPolled = 0;  // gaps after the first watchdog poll's reply
    quint64 FirstReply = 0;
    int Replies = 0;
};

} // namespace emulator_bench

// argv: [seconds] [units]
inline int RunEmulatorBench(int argc, char** argv, const TEmulatorBench& bench)
{
    using namespace emulator_bench;
    RegisterUnitFamilies();
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
    const int count = std::clamp(argc > 2 ? std::atoi(argv[2]) : bench.DefaultCount, 1, TUnit_Factory::MaxUnits);
    qputenv("QUINTARA_DATA_DIR", QByteArray("/tmp/") + bench.Name + "_data");
    qputenv("QUINTARA_CONFIG_DIR", QByteArray("/tmp/") + bench.Name + "_config");
    PollRate = 10;  // the defaults: a status request per unit every second
    TickRate = 100;

    TComputer computer;
    if (!computer.OpenServers()) {
        std::fprintf(stderr, "cannot open the program's ports: %s\n", computer.ServerError().constData());
        return 1;
    }
    std::vector<TEmulatorFamily> families = bench.Families;
    if (families.empty())
        families.push_back({bench.Type, bench.Noun, bench.AddressPrefix, count});
    else if (argc > 2)
        for (TEmulatorFamily& family : families)
            family.Count = count;
    QElapsedTimer startUp;
    startUp.start();
    THierarchy_Nodes engine;
    auto factory = std::make_unique<TUnit_Factory>();
    factory->SetRenderEngine(&engine);
    std::vector<TAbstractQelUnit*> units;
    std::vector<size_t> familyOf;
    for (size_t f = 0; f < families.size(); ++f)
        for (int i = 0; i < families[f].Count; ++i) {
            TAbstractQelUnit* unit = factory->CreateUnit(families[f].Type);
            if (!unit)
                break;
            const QByteArray address = families[f].AddressPrefix + QByteArray::number(i / 250) + "."
                + QByteArray::number(i % 250 + 1);
            unit->AttachToComputer(&computer, true);
            unit->SetIPAddress(address);
            units.push_back(unit);
            familyOf.push_back(f);
        }
    factory->StaggerPolls();

    const quint64 period = quint64(PollRate) * quint64(TickRate);
    std::vector<TUnitTrace> traces(units.size());
    QTimer tick;
    QElapsedTimer ending;
    tick.setTimerType(Qt::PreciseTimer);
    const quint64 start = platform::GetTickCount64();
    const double cpuStart = CpuSeconds();
    const double emulatorCpuStart = computer.EmulatorCpuSeconds();
    // The first seconds carry every unit's full configuration refresh; the
    // steady polling after them is reported on its own.
    const quint64 settle = quint64(seconds) * 1000 / 3;
    double cpuSettled = -1;
    double emulatorSettled = 0;
    quint64 requestsSettled = 0, datagramsSettled = 0;
    quint64 settledAt = 0;
    quint64 visitsSettled = 0, ticksSettled = 0;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const quint64 now = platform::GetTickCount64();
        if (cpuSettled < 0 && now - start >= settle) {
            cpuSettled = CpuSeconds();
            emulatorSettled = computer.EmulatorCpuSeconds();
            requestsSettled = computer.EmulatorRequests();
            datagramsSettled = computer.DatagramsReceived();
            settledAt = now;
        }
        for (size_t i = 0; i < units.size(); ++i) {
            TAbstractQelUnit* u = units[i];
            TUnitTrace& t = traces[i];
            // A status reply moves the alive deadline on.
            if (u->AliveDeadline() != t.LastDeadline) {
                t.LastDeadline = u->AliveDeadline();
                if (t.Replies == 0)
                    t.FirstReply = now - start;
                else
                    t.MaxGap = std::max(t.MaxGap, now - t.LastReply);
                if (t.Replies > 1)
                    t.MaxGapPolled = std::max(t.MaxGapPolled, now - t.LastReply);
                if (t.Replies > 0 && cpuSettled >= 0)
                    t.MaxGapSettled = std::max(t.MaxGapSettled, now - t.LastReply);
                t.LastReply = now;
                ++t.Replies;
            }
        }
        engine.TimerTick();
        if (cpuSettled >= 0) {
            visitsSettled += quint64(engine.LastTickVisits());
            ++ticksSettled;
        }
        if (now - start >= quint64(seconds) * 1000 && !tick.property("ending").toBool()) {
            // The session ends as a desktop ends it.
            tick.setProperty("ending", true);
            ending.start();
            ::kill(::getpid(), SIGTERM);
        }
    });
    platform::TerminationSignals termination;
    QObject::connect(&termination, &platform::TerminationSignals::terminationRequested, &app, &QCoreApplication::quit);
    if (bench.Prepare)
        bench.Prepare(units);
    for (TAbstractQelUnit* u : units)
        u->SetActive(true);
    tick.start(TickRate);
    const double startUpMs = double(startUp.nsecsElapsed()) / 1e6;
    app.exec();
    const double cpuEnd = CpuSeconds();
    const double cpu = cpuEnd - cpuStart;
    const quint64 end = platform::GetTickCount64();
    const double wall = double(end - start) / 1000.0;

    struct TCounts {
        int OnTime = 0, OnTimeSettled = 0, OnTimePolled = 0, Units = 0;
        quint64 WorstGap = 0;
        long Replies = 0;
    };
    std::vector<TCounts> perFamily(families.size());
    TCounts all;
    for (size_t i = 0; i < traces.size(); ++i) {
        const TUnitTrace& t = traces[i];
        for (TCounts* c : {&all, &perFamily[familyOf[i]]}) {
            ++c->Units;
            c->Replies += t.Replies;
            c->WorstGap = std::max(c->WorstGap, t.MaxGap);
            if (t.Replies > 0 && t.FirstReply <= period * 3 / 2 && t.MaxGap <= period * 3 / 2)
                ++c->OnTime;
            if (t.Replies > 0 && t.MaxGapSettled > 0 && t.MaxGapSettled <= period * 3 / 2)
                ++c->OnTimeSettled;
            if (t.Replies > 2 && t.MaxGapPolled <= period * 3 / 2)
                ++c->OnTimePolled;
        }
    }
    const int onTime = all.OnTime, onTimeSettled = all.OnTimeSettled, onTimePolled = all.OnTimePolled;
    const quint64 worstGap = all.WorstGap;
    const long replies = all.Replies;
    std::printf("%s %zu, run %.1f s, poll period %llu ms\n", bench.Noun, units.size(), wall,
        static_cast<unsigned long long>(period));
    std::printf("CPU %.2f s = %.1f %% of one core\n", cpu, 100.0 * cpu / wall);
    const double emulatorCpu = computer.EmulatorCpuSeconds() - emulatorCpuStart;
    std::printf("  of which the emulated %s %.2f s (%llu requests answered); the program %.2f s = %.1f %%\n",
        bench.Noun, emulatorCpu, static_cast<unsigned long long>(computer.EmulatorRequests()), cpu - emulatorCpu,
        100.0 * (cpu - emulatorCpu) / wall);
    std::printf("datagrams received %llu\n", static_cast<unsigned long long>(computer.DatagramsReceived()));
    if (cpuSettled >= 0 && end > settledAt)
        std::printf("CPU after the first %llu s: %.1f %% of one core\n",
            static_cast<unsigned long long>(settle / 1000),
            100.0 * (cpuEnd - cpuSettled) / (double(end - settledAt) / 1000.0));
    if (cpuSettled >= 0 && end > settledAt)
        std::printf("  the program alone after the first %llu s: %.1f %% of one core\n",
            static_cast<unsigned long long>(settle / 1000),
            100.0 * (cpuEnd - cpuSettled - (computer.EmulatorCpuSeconds() - emulatorSettled))
                / (double(end - settledAt) / 1000.0));
    if (cpuSettled >= 0 && end > settledAt) {
        const double settledSeconds = double(end - settledAt) / 1000.0;
        std::printf("  datagrams per second after the first %llu s: %.0f sent to the units, %.0f received\n",
            static_cast<unsigned long long>(settle / 1000),
            double(computer.EmulatorRequests() - requestsSettled) / settledSeconds,
            double(computer.DatagramsReceived() - datagramsSettled) / settledSeconds);
    }
    std::printf("status replies %ld (%.1f per %s per second), worst gap %llu ms\n", replies,
        double(replies) / double(units.size()) / wall, bench.OneNoun, static_cast<unsigned long long>(worstGap));
    if (replies > 0)
        std::printf("the program's CPU per status reply %.1f us (all its work over the run, emulator excluded)\n",
            1e6 * (cpu - emulatorCpu) / double(replies));
    std::printf("%s polled on time: %d of %zu (%.1f %%)\n", bench.Noun, onTime, units.size(),
        100.0 * onTime / double(units.size()));
    // The first watchdog poll comes one poll period plus the unit's stagger
    // phase after the activation's status request (up to 2 periods less a
    // tick); from that poll on every gap counts.
    std::printf("%s polled on time from their first watchdog poll: %d of %zu (%.1f %%)\n", bench.Noun, onTimePolled,
        units.size(), 100.0 * onTimePolled / double(units.size()));
    std::printf("%s polled on time after the first %llu s: %d of %zu (%.1f %%)\n", bench.Noun,
        static_cast<unsigned long long>(settle / 1000), onTimeSettled, units.size(),
        100.0 * onTimeSettled / double(units.size()));
    if (families.size() > 1)
        for (size_t f = 0; f < families.size(); ++f) {
            const TCounts& c = perFamily[f];
            std::printf("  %-14s %4d: polled on time %d, from their first watchdog poll %d, after the first %llu s "
                        "%d; %.2f replies per unit per second, worst gap %llu ms\n",
                families[f].Noun, c.Units, c.OnTime, c.OnTimePolled, static_cast<unsigned long long>(settle / 1000),
                c.OnTimeSettled, c.Units ? double(c.Replies) / double(c.Units) / wall : 0.0,
                static_cast<unsigned long long>(c.WorstGap));
        }
    if (ticksSettled > 0)
        std::printf("engine tick: %.1f of %zu %s visited per tick after the first %llu s\n",
            double(visitsSettled) / double(ticksSettled), units.size(), bench.Noun,
            static_cast<unsigned long long>(settle / 1000));
    if (bench.Report)
        bench.Report(units);
    for (TAbstractQelUnit* u : units)
        u->SetActive(false);
    factory.reset();
    std::printf("start-up (%zu units made and activated) %.0f ms; SIGTERM to every unit stopped and freed %.0f ms\n",
        units.size(), startUpMs, ending.isValid() ? double(ending.nsecsElapsed()) / 1e6 : -1.0);
    return 0;
}
