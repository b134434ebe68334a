#pragma once
// Runs the registered benchmarks through the reporter, each repeated, in turns with the others,
// and taken by its median: on a shared machine a load that comes and goes would otherwise fall
// on one side of a comparison only. Flags given on the command line win.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

inline void RunInTurns(int argc, char **argv, benchmark::BenchmarkReporter &reporter, int repetitions)
{
    std::string repeat = "--benchmark_repetitions=" + std::to_string(repetitions);
    char interleaving[] = "--benchmark_enable_random_interleaving=true", aggregates[] = "--benchmark_display_aggregates_only=true";
    std::vector<char *> args(argv, argv + argc);
    args.insert(args.begin() + (argc > 0 ? 1 : 0), {repeat.data(), interleaving, aggregates});
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}
