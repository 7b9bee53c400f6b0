// A mixed network in one program: 800 emulated units, 200 of each family
// (Kova racks, Cassedo codecs, Dunmore Lite and Ombrell units), polled at
// the default rates: the program's CPU time, the share of units polled on
// time, per family too, and the start-up and the end on SIGTERM (see
// Bench_Emulated_Units.h). Then, for comparison, the same program with
// Kova racks only (800 unless a count is given) over the same time.
//
// Run inside a private network namespace (it binds ports 7777 and 7778):
//   unshare --net --fork bash -c 'ip link set lo up; build/bench/bench_mixed_fleet [seconds] [units per family]'
//   build/bench/bench_mixed_fleet --kova-only [seconds] [racks]   the comparison alone
#include "Bench_Emulated_Units.h"

#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    TEmulatorBench bench;
    bench.Name = "bench_mixed_fleet";
    if (argc > 1 && std::strcmp(argv[1], "--kova-only") == 0) {
        bench.Type = utKova;
        bench.Noun = "racks";
        bench.OneNoun = "rack";
        bench.AddressPrefix = "127.1.";
        bench.DefaultCount = TUnit_Factory::MaxUnits;
        return RunEmulatorBench(argc - 1, argv + 1, bench);
    }
    bench.Families = {
        {utKova, "Kova", "127.1.", 200},
        {utCassedo, "Cassedo", "127.2.", 200},
        {utZenthar, "Dunmore Lite", "127.3.", 200},
        {utZentharNG, "Ombrell", "127.4.", 200},
    };
    std::printf("---- mixed network ----\n");
    std::fflush(stdout);
    const int result = RunEmulatorBench(argc, argv, bench);
    if (result != 0)
        return result;
    std::printf("\n---- Kova racks only ----\n");
    std::fflush(stdout);
    char self[4096] = {};
    if (::readlink("/proc/self/exe", self, sizeof self - 1) <= 0)
        return 1;
    const std::string command
        = std::string(self) + " --kova-only " + std::to_string(argc > 1 ? std::max(1, std::atoi(argv[1])) : 60);
    return std::system(command.c_str()) == 0 ? 0 : 1;
}
