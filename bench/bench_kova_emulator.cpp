// Emulated Kova racks polled at the default rates: the CPU time the program
// spends and the share of racks whose status replies came on time (see
// Bench_Emulated_Units.h), and how far the racks' tables were read.
//
// Run inside a private network namespace (it binds ports 7777 and 7778):
//   unshare --net --fork bash -c 'ip link set lo up; build/bench/bench_kova_emulator [seconds] [racks]'
#include "Bench_Emulated_Units.h"
#include "kova/Kova_Object.h"

int main(int argc, char** argv)
{
    TEmulatorBench bench;
    bench.Type = utKova;
    bench.Name = "bench_kova_emulator";
    bench.Noun = "racks";
    bench.OneNoun = "rack";
    bench.AddressPrefix = "127.1.";
    bench.DefaultCount = TUnit_Factory::MaxUnits;
    bench.Report = [](const std::vector<TAbstractQelUnit*>& units) {
        int incompleteStreams = 0, incompleteBooks = 0, configured = 0;
        for (TAbstractQelUnit* u : units) {
            auto* kova = qobject_cast<TKova*>(u);
            if (!kova)
                continue;
            incompleteStreams += kova->IPTables(7).StreamTableIncomplete ? 1 : 0;
            incompleteBooks += kova->IPTables(7).AddressBookIncomplete ? 1 : 0;
            configured += kova->Model().HasConfiguration(9) ? 1 : 0;
        }
        std::printf("racks with the control card configuration %d, stream table incomplete %d, address book "
                    "incomplete %d\n",
            configured, incompleteStreams, incompleteBooks);
    };
    return RunEmulatorBench(argc, argv, bench);
}
