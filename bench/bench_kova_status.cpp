// Kova status replies under a full network: 800 racks (the unit factory's
// limit), each with six codec cards, a two-line E1 card and an IP card, and
// every alarm condition of every card set, so each sixth status reply of a
// rack reports all of them (102 SetUnitAlarm calls) to the Current Alarms
// list connected through the unit alarm sinks.
// Run: build/bench/bench_kova_status   (Google Benchmark options apply)
//   StatusReply/N     - one status reply of one of N racks, round robin (the
//                       reporting sixth reply included in its share)
//   ReportingReply/N  - only the sixth replies (the parse plus 102 reports)
//   SetUnitAlarm/N    - one report of a standing condition, N racks listed
#include "families/Unit_Families.h"
#include "wire/Datagram_Stream.h"
#include "kova/Kova_Object.h"
#include "base/Unit_Alarm_Wiring.h"
#include "base/Unit_Event_Sinks.h"
#include "alarms/uCurrentAlarms.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

class BenchKova : public TKova {
public:
    BenchKova() : TKova(nullptr) { }
    bool CanOpenView() const override { return true; }
};

QByteArray Payload()
{
    QByteArray p(200, '\0');
    auto rec = [&](int slot, quint8 type, quint8 flags) {
        char* r = p.data() + slot * 20;
        r[0] = char(slot);
        r[1] = char(255);
        r[2] = char(type);
        r[3] = 1;
        r[4] = char(flags);
        r[5] = char(0xFF);
        r[6] = char(0xFF);
        r[8] = char(0xFF);
        r[9] = char(0xFF);
        r[18] = char(0x80);
        r[19] = char(0x80);
    };
    rec(0, 0, 0);
    for (int slot = 1; slot <= 6; ++slot)
        rec(slot, 3, 0xFF);
    rec(7, 15, 0xFF);
    rec(8, 9, 0xFF);
    rec(9, 0, 0x7F);
    return p;
}

struct Network {
    std::vector<std::unique_ptr<BenchKova>> Units;
    TAlarmCollection Alarms;
    QByteArray Reply = Payload();
    explicit Network(int count)
    {
        ConnectUnitAlarmSinks(Alarms);
        for (int i = 0; i < count; ++i) {
            auto u = std::make_unique<BenchKova>();
            u->SetIPAddress("10.0." + QByteArray::number(i / 250) + "." + QByteArray::number(i % 250 + 1));
            TKova_MCU_Configuration mcu;
            mcu.AlarmCategories[0][0] = 17;
            mcu.AlarmCategories[1][0] = 21;
            mcu.AlarmCategories[2][0] = 11;
            u->Model().StoreConfiguration(9, mcu);
            Units.push_back(std::move(u));
        }
        // Six rounds: every rack has reported every condition once.
        for (int round = 0; round < 6; ++round)
            for (auto& u : Units)
                Apply(*u);
    }
    ~Network() { DisconnectUnitAlarmSinks(); }
    void Apply(TKova& unit)
    {
        TDatagramStream s(Reply.constData(), int(Reply.size()));
        unit.HandleStatusReply(s);
    }
};

void StatusReply(benchmark::State& state)
{
    Network net(int(state.range(0)));
    size_t i = 0;
    for (auto _ : state) {
        net.Apply(*net.Units[i]);
        if (++i == net.Units.size())
            i = 0;
    }
    state.counters["entries"] = net.Alarms.Count();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(StatusReply)->Arg(100)->Arg(800);

void ReportingReply(benchmark::State& state)
{
    Network net(int(state.range(0)));
    size_t i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TKova& u = *net.Units[i];
        while (u.AlarmReportCountdown() != 0)
            net.Apply(u);
        state.ResumeTiming();
        net.Apply(u);
        if (++i == net.Units.size())
            i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ReportingReply)->Arg(100)->Arg(800);

void SetUnitAlarm(benchmark::State& state)
{
    Network net(int(state.range(0)));
    auto& sinks = UnitEventSinks();
    const QByteArray slotName = "Digital Duplex";
    const QByteArray text = "Audio Alarm Ch D";
    size_t i = 0;
    int slot = 1;
    for (auto _ : state) {
        sinks.SetUnitAlarm(net.Units[i].get(), slot, slotName, 14, text, true);
        if (++i == net.Units.size()) {
            i = 0;
            slot = slot % 6 + 1;
        }
    }
    state.counters["entries"] = net.Alarms.Count();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(SetUnitAlarm)->Arg(100)->Arg(800);

} // namespace

int main(int argc, char** argv)
{
    RegisterUnitFamilies();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
