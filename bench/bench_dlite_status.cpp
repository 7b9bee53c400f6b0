// Emulated Dunmore Lite units polled at the default rates (a status request
// per unit every second; see Bench_Emulated_Units.h), with the Current
// Alarms list connected, so every sixth status reply of a unit reports its
// twelve alarm conditions there. Five seconds in, every unit's receive is
// switched on; the emulated units report no receive activity, so each then
// holds a raised "Receive Active" entry that its reports keep.
//
// After the run the status handling alone is timed: every unit is handed
// 60 status replies (ten alarm reports each) through its receive entry.
//
// Run inside a private network namespace (it binds ports 7777 and 7778):
//   unshare --net --fork bash -c 'ip link set lo up; build/bench/bench_dlite_status [seconds] [units]'
#include "Bench_Emulated_Units.h"
#include "alarms/uCurrentAlarms.h"
#include "base/Unit_Alarm_Wiring.h"
#include "dunmore_lite/DLite.h"
#include "wire/Datagram_Stream.h"

namespace {

QByteArray StatusFrame()
{
    QByteArray frame(8 + 120, '\0');
    frame.replace(0, 5, QByteArray("KOVA\0", 5));
    frame[5] = 2;
    for (int slot : { 1, 6, 8, 9 })
        frame[8 + slot * 12 + 1] = char(0xFF);
    frame[8 + 8 * 12 + 4] = 0x01; // transmitting, not receiving
    frame[8 + 1 * 12 + 4] = 0x10; // silence on the left input
    return frame;
}

} // namespace

int main(int argc, char** argv)
{
    TAlarmCollection alarms;
    ConnectUnitAlarmSinks(alarms);
    TEmulatorBench bench;
    bench.Type = utZenthar;
    bench.Name = "bench_dlite_status";
    bench.AddressPrefix = "127.3.";
    bench.DefaultCount = 800;
    bench.Prepare = [](const std::vector<TAbstractQelUnit*>& units) {
        QTimer::singleShot(5000, [units] {
            for (TAbstractQelUnit* u : units) {
                auto* unit = qobject_cast<TDLite*>(u);
                if (!unit || !unit->IPConfiguration())
                    continue;
                TDLite_IP_Configuration ip = *unit->IPConfiguration();
                ip.ReceiveEnabled = true;
                unit->SetIPCardConfiguration(ip);
            }
        });
    };
    bench.Report = [&alarms](const std::vector<TAbstractQelUnit*>& units) {
        int complete = 0;
        int withWord = 0;
        for (TAbstractQelUnit* u : units) {
            auto* unit = qobject_cast<TDLite*>(u);
            if (!unit)
                continue;
            withWord += unit->FeatureWordReceived ? 1 : 0;
            if (unit->McuConfiguration() && unit->IPConfiguration() && unit->GetAudioCardRecord()
                && unit->AuxConfiguration())
                ++complete;
        }
        std::printf("units holding their four records %d, their feature word %d; Current Alarms entries %d\n",
            complete, withWord, alarms.Count());

        const QByteArray frame = StatusFrame();
        constexpr int rounds = 60;
        const double before = emulator_bench::CpuSeconds();
        for (int round = 0; round < rounds; ++round)
            for (TAbstractQelUnit* u : units) {
                TDatagramStream stream(frame.constData(), int(frame.size()));
                u->ReceiveDatagram(stream);
            }
        const double cpu = emulator_bench::CpuSeconds() - before;
        const double handled = double(rounds) * double(units.size());
        std::printf("status handling alone: %.0f replies in %.3f s CPU = %.2f us per reply "
                    "(alarm reports on every sixth); Current Alarms entries %d\n",
            handled, cpu, 1e6 * cpu / handled, alarms.Count());
    };
    const int result = RunEmulatorBench(argc, argv, bench);
    DisconnectUnitAlarmSinks();
    return result;
}
