#pragma once
// The memcpy a serializer's speed is compared with: the same number of bytes copied into a
// buffer the process has touched before, timed many times and the best kept. A single timing
// or a median swings with the other processes of a shared machine; the best copy does not, and
// it is what the hardware gives for those bytes.
#include "Goal.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <map>
#include <vector>

// The best time in milliseconds of `runs` copies of the `size` bytes at `source`, and of every
// earlier call for the same size in this run: the benchmarks compared with it call it before
// their own timing, so that a spell of load on the machine while the anchor is taken does not
// make the anchor slow.
inline double BestMemcpyMs(const void *source, std::size_t size, int runs = 200)
{
    static std::map<std::size_t, double> bestOfRun;
    std::vector<unsigned char> target(size, 1); // every page touched before the first copy
    using Clock = std::chrono::steady_clock;
    double best = 1e300;
    for (int run = 0; run < runs + 5; ++run) {
        const auto start = Clock::now();
        std::memcpy(target.data(), source, size);
        // The copy must land before the clock is read again.
        asm volatile("" : : "r"(target.data()) : "memory");
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (run >= 5) best = std::min(best, ms); // the first copies warm the caches
    }
    const auto [kept, first] = bestOfRun.emplace(size, best);
    if (!first) kept->second = std::min(kept->second, best);
    return kept->second;
}

// One benchmark's time as a multiple of memcpy's, with its goal (at most `Goal` times memcpy's;
// 0 shows the figure without a goal of its own).
struct TMemcpyRow {
    const char *Name;
    double Goal;
};
// Each row's time (in ms, by `time`; 0 when it did not run) beside the best memcpy's `memcpyMs`.
inline void PrintMemcpyRows(double memcpyMs, std::initializer_list<TMemcpyRow> rows,
                            const std::function<double(const char *)> &time)
{
    for (const TMemcpyRow &row : rows) {
        const double ms = time(row.Name);
        if (ms <= 0 || memcpyMs <= 0) continue;
        const std::string what = std::string(row.Name) + " time / memcpy's";
        if (row.Goal > 0) PrintGoal(what, ms / memcpyMs, TGoalRelation::AtMost, row.Goal);
        else std::printf("%s: %.4g (no goal of its own)\n", what.c_str(), ms / memcpyMs);
    }
}
