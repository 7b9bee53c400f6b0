// Emulated codec units (Cassedo/Tallisar family) polled at the default
// rates: the CPU time the program spends and the share of units whose
// status replies came on time (see Bench_Emulated_Units.h), and how many
// units hold their MCU record by the end.
//
// Run inside a private network namespace (it binds ports 7777 and 7778):
//   unshare --net --fork bash -c 'ip link set lo up; build/bench/bench_cassedo_emulator [seconds] [units]'
#include "Bench_Emulated_Units.h"
#include "cassedo_tallisar/CassedoTallisar.h"

int main(int argc, char** argv)
{
    TEmulatorBench bench;
    bench.Type = utCassedo;
    bench.Name = "bench_cassedo_emulator";
    bench.AddressPrefix = "127.2.";
    bench.DefaultCount = 800;
    bench.Report = [](const std::vector<TAbstractQelUnit*>& units) {
        int withMcu = 0;
        for (TAbstractQelUnit* u : units) {
            if (auto* codec = qobject_cast<TCassedoTallisar*>(u); codec && codec->McuConfiguration())
                ++withMcu;
        }
        std::printf("units holding their MCU record %d\n", withMcu);
    };
    return RunEmulatorBench(argc, argv, bench);
}
