// Loading a settings file of 80,000 keys. Goal: well under a second per megabyte; the counter
// "ratio" is the measured seconds per megabyte beside that goal of 1 (goal: ratio < 1).
#include "../include/Goal.h"
#include "../include/TimeKeeper.h"
#include "framework/IniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

// Writes a generated settings file into a temporary folder, then times building a TIniFile over it
// and reading one key of the last section. The benchmark leaves the file's size in the counter MB,
// and the reporter callback in main looks up that counter and the measured time under the name
// BM_LoadLargeIni/80000 to print the goal line. A change of the argument therefore has to be made
// in both places.
static void BM_LoadLargeIni(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/big.ini");
    QByteArray text;
    const int keys = int(state.range(0));
    for (int s = 0; s < 4; ++s) {
        text += "[Section" + QByteArray::number(s) + "]\r\n";
        for (int k = 0; k < keys / 4; ++k)
            text += "Key" + QByteArray::number(k) + "=Value " + QByteArray::number(k * 7) + "\r\n";
    }
    {
        // The inner scope closes the file, so its buffered bytes are written out before the timed
        // loop opens it.
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(text);
    }
    for (auto _ : state) {
        TIniFile ini(path);
        benchmark::DoNotOptimize(ini.ReadString(QStringLiteral("Section3"), QStringLiteral("Key1"), {}));
    }
    const double megabytes = text.size() / 1e6;
    state.counters["MB"] = megabytes;
    // The size times the iterations over the time, inverted, is seconds per megabyte: passes of
    // 500 ms over 2 MB give 0.25.
    state.counters["ratio"] = benchmark::Counter(megabytes,
                                                 benchmark::Counter::kIsIterationInvariantRate |
                                                     benchmark::Counter::kInvert);
    state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_LoadLargeIni)->Arg(80000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    TTimeKeeper reporter([](const TTimeKeeper &times) {
        const double ms = times.Time("BM_LoadLargeIni/80000"), megabytes = times.Counter("BM_LoadLargeIni/80000", "MB");
        if (ms > 0 && megabytes > 0)
            PrintGoal("settings file load, seconds per megabyte", ms / 1000 / megabytes, TGoalRelation::Below, 1, " s");
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
