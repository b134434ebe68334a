#pragma once
// The console reporter of the wall benchmarks: it keeps each run's time by name and, after the
// table, hands them to a summary that prints them beside their goals.
#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <string>

class TimesReporter : public benchmark::ConsoleReporter {
public:
    using Times = std::map<std::string, double>;
    explicit TimesReporter(std::function<void(Times &)> summary) : FSummary(std::move(summary)) {}
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            if (run.run_type != Run::RT_Aggregate) FTimes[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        FSummary(FTimes);
    }

private:
    std::function<void(Times &)> FSummary;
    Times FTimes;
};
