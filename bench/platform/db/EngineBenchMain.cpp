// The main of the engine benchmarks: the drivers registered, as every
// program does at its start.

#include "BuiltInDrivers.h"

#include <benchmark/benchmark.h>

using namespace orvoquery;

int main(int argc, char** argv)
{
    RegisterBuiltInDrivers();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
