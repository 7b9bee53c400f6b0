#pragma once
// The main of the Google Benchmark programs: the unit families are
// registered first, as in the program.
#include "families/Unit_Families.h"

#include <benchmark/benchmark.h>

inline int RunBenchmarks(int argc, char** argv)
{
    RegisterUnitFamilies();
    ::benchmark::Initialize(&argc, argv);
    if (::benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
