#pragma once
// A console reporter that also keeps each benchmark's time by function name, so that a
// program can print its ratios beside their goals once the run is over. Run with
// --benchmark_repetitions=N for ratios of medians.
#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

class TTimeKeeper : public benchmark::ConsoleReporter {
public:
    explicit TTimeKeeper(std::function<void(const TTimeKeeper &)> onFinish) : FOnFinish(std::move(onFinish)) {}

    void ReportRuns(const std::vector<Run> &runs) override
    {
        // With repetitions the median stands for the function: the shared machine's load
        // makes single runs and means swing.
        for (const Run &run : runs) {
            if (run.error_occurred) continue;
            // Kept by function name and, for benchmarks with arguments, also as "name/args".
            const std::string &function = run.run_name.function_name;
            std::vector<std::string> names{function};
            if (!run.run_name.args.empty()) names.push_back(function + "/" + run.run_name.args);
            for (const std::string &name : names) {
                if (run.run_type == Run::RT_Aggregate) {
                    if (run.aggregate_name == "median") {
                        Keep(name, run);
                        FMedians.insert(name);
                    }
                } else if (!FMedians.count(name)) {
                    Keep(name, run);
                }
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        if (FOnFinish) FOnFinish(*this);
    }
    // The time per iteration of a benchmark function, 0 when it did not run or failed.
    double Time(const std::string &name) const
    {
        const auto found = FTimes.find(name);
        return found == FTimes.end() ? 0 : found->second;
    }

    // The same in the process's CPU time (page faults included): for one-thread work on a
    // machine that other processes share, where the wall clock also counts their turns.
    double CpuTime(const std::string &name) const
    {
        const auto found = FCpuTimes.find(name);
        return found == FCpuTimes.end() ? 0 : found->second;
    }

    // A user counter of a benchmark function (the median's with repetitions), 0 when missing.
    double Counter(const std::string &name, const std::string &counter) const
    {
        const auto found = FCounters.find(name + "#" + counter);
        return found == FCounters.end() ? 0 : found->second;
    }

private:
    void Keep(const std::string &name, const Run &run)
    {
        FTimes[name] = run.GetAdjustedRealTime();
        FCpuTimes[name] = run.GetAdjustedCPUTime();
        for (const auto &[counter, value] : run.counters) FCounters[name + "#" + counter] = value.value;
    }

    std::function<void(const TTimeKeeper &)> FOnFinish;
    std::map<std::string, double> FCounters;
    std::map<std::string, double> FTimes;
    std::map<std::string, double> FCpuTimes;
    std::set<std::string> FMedians;
};
