// The Current Alarms list under a full network: 800 units (the unit factory's
// limit), each reporting about 30 alarm conditions on its status replies.
// Run: build/bench/bench_current_alarms   (Google Benchmark options apply)
// Measures the cost of one SetUnitAlarm call:
//   FirstRaise  - filling the empty list (24000 new entries)
//   ReRaise     - a condition already listed raised again (the usual case:
//                 every status reply repeats the unit's standing alarms)
//   RaiseClear  - conditions going and coming back, with one sound tick per
//                 report so the change queue drains as on the 250 ms tick
#include "Bench_Main.h"
#include "settings/KCS_Global.h"
#include "platform/Tick_Source.h"
#include "alarms/uCurrentAlarms.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int UnitCount = 800;
constexpr int ConditionsPerUnit = 30;

struct BenchUnit : IAlarmSource {
    QByteArray Name;
    TQelUnitType Type = utCassedo;
    TAlarmCategoryLists Lists;
    QByteArray ShortDescription() const override { return Name; }
    QByteArray IPAddress() const override { return "10.1.2.3"; }
    QByteArray SerialNumber() const override { return Name; }
    TQelUnitType QelUnitType() const override { return Type; }
    bool CanOpenView() const override { return true; }
    bool GetAlarmGradingLists(TAlarmCategoryLists& lists) const override
    {
        lists = Lists;
        return true;
    }
};

struct Report {
    BenchUnit* Unit;
    qint32 Slot;
    quint8 Code;
    QByteArray Text;
};

// Every fourth unit is a Kova rack graded from its lists; the others pass
// the family codes.
struct Network {
    std::vector<std::unique_ptr<BenchUnit>> Units;
    std::vector<Report> Reports;

    Network()
    {
        for (int u = 0; u < UnitCount; ++u) {
            auto unit = std::make_unique<BenchUnit>();
            unit->Name = "Unit " + QByteArray::number(u);
            if (u % 4 == 0) {
                unit->Type = utKova;
                unit->Lists.Minor = { 3, 4, 5 };
                unit->Lists.Critical = { 1, 2 };
            }
            for (int c = 0; c < ConditionsPerUnit; ++c) {
                const quint8 code = unit->Type == utKova ? quint8(c % 40) : quint8(253 + c % 3);
                Reports.push_back({ unit.get(), c % 10, code, "Alarm condition number " + QByteArray::number(c) });
            }
            Units.push_back(std::move(unit));
        }
    }

    bool Send(TAlarmCollection& alarms, size_t index, bool raised) const
    {
        const Report& r = Reports[index];
        return alarms.SetUnitAlarm(r.Unit, r.Slot, "Audio", r.Code, r.Text, raised);
    }

    // Every condition raised once, after the start-up lock-out.
    void RaiseAll(TAlarmCollection& alarms, platform::ScopedManualClock& clock) const
    {
        clock.Advance(TAlarmCollection::LockoutPeriodMs);
        for (size_t i = 0; i < Reports.size(); ++i)
            Send(alarms, i, true);
    }
};

void FirstRaise(benchmark::State& state)
{
    platform::ScopedManualClock clock;
    Network network;
    for (auto _ : state) {
        state.PauseTiming();
        auto alarms = std::make_unique<TAlarmCollection>();
        state.ResumeTiming();
        network.RaiseAll(*alarms, clock);
        benchmark::DoNotOptimize(alarms->Count());
        state.PauseTiming();
        alarms.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * qint64(network.Reports.size()));
}

void ReRaise(benchmark::State& state)
{
    platform::ScopedManualClock clock;
    Network network;
    TAlarmCollection alarms;
    network.RaiseAll(alarms, clock);
    size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(network.Send(alarms, next, true));
        if (++next == network.Reports.size())
            next = 0;
    }
    state.SetItemsProcessed(state.iterations());
}

void RaiseClear(benchmark::State& state)
{
    platform::ScopedManualClock clock;
    const bool audible = AudibleAlarmsEnabled;
    AudibleAlarmsEnabled = false;
    Network network;
    TAlarmCollection alarms;
    network.RaiseAll(alarms, clock);
    size_t next = 0;
    bool raised = false;
    for (auto _ : state) {
        benchmark::DoNotOptimize(network.Send(alarms, next, raised));
        alarms.PlayNextSound();
        if (++next == network.Reports.size()) {
            next = 0;
            raised = !raised;
        }
    }
    state.SetItemsProcessed(state.iterations());
    AudibleAlarmsEnabled = audible;
}

} // namespace

BENCHMARK(FirstRaise)->Unit(benchmark::kMillisecond);
BENCHMARK(ReRaise);
BENCHMARK(RaiseClear);

int main(int argc, char** argv) { return RunBenchmarks(argc, argv); }
