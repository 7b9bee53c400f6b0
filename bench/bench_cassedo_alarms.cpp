// Codec unit status evaluations under a full network: 800 Pellaro units (the
// unit factory's limit) in IP mode, every alarm bit of the status toggling
// from one reply of a unit to the next, so each evaluation raises or clears
// all eleven of the unit's alarms (four MCU, two connection, five audio) in
// the Current Alarms list connected through the unit alarm sinks.
// Run: build/bench/bench_cassedo_alarms   (Google Benchmark options apply)
//   Evaluation/N       - the three evaluations of one status reply of one of
//                        N units, round robin (MCU, connection, audio)
//   StatusAndPoll/N    - the status reply itself and the fast-poll tick that
//                        runs the evaluations
#include "Bench_Main.h"
#include "alarms/uCurrentAlarms.h"
#include "base/Unit_Alarm_Wiring.h"
#include "cassedo_tallisar/CassedoTallisar.h"
#include "cassedo_tallisar/CassedoTallisar_Status.h"
#include "wire/Datagram_Stream.h"

#include <QCoreApplication>

#include <memory>
#include <vector>

namespace {

class BenchCodec : public TCassedoTallisar {
public:
    BenchCodec()
        : TCassedoTallisar(nullptr, utPellaro)
    {
    }
    bool CanOpenView() const override { return true; }
};

// Sets (or clears) every bit the three evaluations read as an alarm.
void SetAlarmBits(TCassedoTallisar& unit, bool on)
{
    const quint8 v = on ? 0xFF : 0x00;
    unit.CardTable[1][4] = on ? 0x33 : 0x00; // silence, autosync, digital loss
    unit.CardTable[1][5] = on ? 0x03 : 0x00; // output alarms
    unit.CardTable[8][4] = on ? 0x00 : 0x03; // both streams down
    unit.CardTable[9][3] = on ? 0x0F : 0x00; // PSUs and fans
    unit.CardTable[9][4] = v;                // summary
    unit.CardTable[9][5] = 2;                // IP
}

// A status reply (ten 12-byte records) with every alarm bit set or clear.
QByteArray StatusReply(bool on)
{
    QByteArray p(8 + 120, '\0');
    p[0] = 'K';
    p[4] = 2; // type
    auto put = [&](int slot, int wire, quint8 value) { p[8 + slot * 12 + wire] = char(value); };
    put(1, 4, on ? 0x33 : 0x00);
    put(1, 8, on ? 0x03 : 0x00); // entry byte 5
    put(8, 4, on ? 0x00 : 0x03);
    put(9, 3, on ? 0x0F : 0x00);
    put(9, 4, on ? 0xFF : 0x00);
    put(9, 8, 2); // entry byte 5: the connection mode
    return p;
}

struct Network {
    std::vector<std::unique_ptr<BenchCodec>> Units;
    std::vector<bool> On;
    TAlarmCollection Alarms;
    explicit Network(int count)
    {
        ConnectUnitAlarmSinks(Alarms);
        for (int i = 0; i < count; ++i) {
            auto u = std::make_unique<BenchCodec>();
            u->SetIPAddress("10.0." + QByteArray::number(i / 250) + "." + QByteArray::number(i % 250 + 1));
            u->StoreFeatures("430", 0, 0, 0, 0x80000000u);
            TCassedoTallisar_MCU_Configuration mcu;
            mcu.PrimaryMode = 2;
            u->StoreReceivedMcuConfiguration(mcu);
            TCassedoTallisar_IP_Card_Configuration ip;
            ip.ReceiveEnabled = 1;
            ip.TxRoutes[0].Enabled = 1;
            u->StoreReceivedIPCardConfiguration(ip);
            u->StoreReceivedCodecConfiguration({});
            Units.push_back(std::move(u));
        }
        On.assign(size_t(count), false);
        // Every unit has reported every condition once.
        for (size_t i = 0; i < Units.size(); ++i)
            Evaluate(i);
    }
    ~Network() { DisconnectUnitAlarmSinks(); }
    void Evaluate(size_t i)
    {
        TCassedoTallisar& u = *Units[i];
        On[i] = !On[i];
        SetAlarmBits(u, On[i]);
        u.Status().UpdateMcuAlarms();
        u.Status().UpdateConnectionStatus();
        u.Status().UpdateAudioAlarms();
    }
};

void Evaluation(benchmark::State& state)
{
    Network net(int(state.range(0)));
    size_t i = 0;
    for (auto _ : state) {
        net.Evaluate(i);
        if (++i == net.Units.size())
            i = 0;
    }
    state.counters["entries"] = net.Alarms.Count();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(Evaluation)->Arg(100)->Arg(800);

void StatusAndPoll(benchmark::State& state)
{
    Network net(int(state.range(0)));
    const QByteArray replies[2] = { StatusReply(false), StatusReply(true) };
    size_t i = 0;
    for (auto _ : state) {
        TCassedoTallisar& u = *net.Units[i];
        net.On[i] = !net.On[i];
        const QByteArray& reply = replies[net.On[i] ? 1 : 0];
        TDatagramStream s(reply.constData(), int(reply.size()));
        s.Seek(8);
        u.HandleStatusReply(s);
        u.FastPoll();
        if (++i == net.Units.size())
            i = 0;
    }
    state.counters["entries"] = net.Alarms.Count();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(StatusAndPoll)->Arg(100)->Arg(800);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return RunBenchmarks(argc, argv);
}
