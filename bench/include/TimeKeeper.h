#pragma once
// A console reporter that also keeps each benchmark's time by function name, so that a
// program can print its ratios beside their goals once the run is over.
#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

class TTimeKeeper : public benchmark::ConsoleReporter {
public:
    explicit TTimeKeeper(std::function<void(const TTimeKeeper &)> onFinish) : FOnFinish(std::move(onFinish)) {}

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            if (!run.error_occurred) FTimes[run.run_name.function_name] = run.GetAdjustedRealTime();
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

private:
    std::function<void(const TTimeKeeper &)> FOnFinish;
    std::map<std::string, double> FTimes;
};
