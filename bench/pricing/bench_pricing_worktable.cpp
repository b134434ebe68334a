// A work table of 1,000 lines with five script columns, computed by the script engine, beside
// the same formulas written in C++.
#include "../include/Goal.h"
#include "../include/TimeKeeper.h"
#include "pricing/WorkTable.h"
#include "scripting/ScriptEngine.h"

#include <QCoreApplication>
#include <cmath>
#include <cstdio>

namespace {

std::vector<Pricing::CWorkTableData> WorkLines()
{
    std::vector<Pricing::CWorkTableData> lines;
    for (int i = 0; i < 1000; ++i) lines.push_back({QStringLiteral("Кромка %1").arg(i), 0.5 + i * 0.01});
    return lines;
}

Pricing::CWorkCalculatedSetiings FiveScripts()
{
    using Pricing::FIELDSETTINGS;
    Pricing::CWorkCalculatedSetiings s;
    // The order matters: Glue, Labour and Waste read Edge, and Cost reads the three of them, so
    // each formula names only columns listed before it. Name has no script text, which leaves five
    // formulas to compute.
    s.Fields = {{QStringLiteral("Name"), FIELDSETTINGS::Script, 0, {}},
                {QStringLiteral("Count"), FIELDSETTINGS::Number, 0, {}},
                {QStringLiteral("Rate"), FIELDSETTINGS::Number, 12.5f, {}},
                {QStringLiteral("Edge"), FIELDSETTINGS::Script, 0, QStringLiteral("Edge = Count * 2 + 0.1;")},
                {QStringLiteral("Glue"), FIELDSETTINGS::Script, 0, QStringLiteral("Glue = Edge * 0.03;")},
                {QStringLiteral("Labour"), FIELDSETTINGS::Script, 0, QStringLiteral("if (Edge > 10) Labour = Edge * Rate; else Labour = 10 * Rate;")},
                {QStringLiteral("Waste"), FIELDSETTINGS::Script, 0, QStringLiteral("Waste = Math.ceil(Edge / 2.8) * 2.8 - Edge;")},
                {QStringLiteral("Cost"), FIELDSETTINGS::Script, 0, QStringLiteral("Cost = Labour + Glue * 40 + Waste * Rate;")}};
    return s;
}

void BM_WorkTableScripts(benchmark::State &state)
{
    const auto lines = WorkLines();
    const auto settings = FiveScripts();
    // Engine, settings and table are made before the loop, so making them is not timed, and every
    // pass works with the same engine and table.
    Scripting::TScriptEngine engine;
    Pricing::TWorkTable table;
    for (auto _ : state) {
        Pricing::ComputeWorkTable(lines, settings, engine, table, {});
        benchmark::DoNotOptimize(table.CostTotal());
    }
}
BENCHMARK(BM_WorkTableScripts)->Unit(benchmark::kMillisecond);

void BM_WorkTableFormulas(benchmark::State &state)
{
    const auto lines = WorkLines();
    for (auto _ : state) {
        Pricing::TWorkTable table;
        table.BuildFields(FiveScripts());
        for (const auto &line : lines) {
            // 12.5 is exact as a float, so widening it to double changes nothing.
            const double count = Pricing::RoundTo3(line.Count), rate = 12.5f;
            // Each result is rounded before the next formula uses it. For count 0.5: edge 1.1,
            // glue 0.033, labour 125 (10 * 12.5), waste 1.7 (2.8 - 1.1), cost 125 + 1.32 + 21.25 =
            // 147.57.
            const double edge = Pricing::RoundTo3(count * 2 + 0.1), glue = Pricing::RoundTo3(edge * 0.03);
            const double labour = Pricing::RoundTo3(edge > 10 ? edge * rate : 10 * rate);
            const double waste = Pricing::RoundTo3(std::ceil(edge / 2.8) * 2.8 - edge);
            const double cost = Pricing::RoundTo3(labour + glue * 40 + waste * rate);
            // The cells follow the order of the fields in FiveScripts; a column added or moved
            // there must be changed here too.
            table.Records.push_back({line.Name, count, rate, edge, glue, labour, waste, cost});
        }
        benchmark::DoNotOptimize(table.CostTotal());
    }
}
BENCHMARK(BM_WorkTableFormulas)->Unit(benchmark::kMillisecond);

}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    TTimeKeeper reporter([](const TTimeKeeper &times) {
        // The names must match the registered functions, and both are registered in milliseconds,
        // which the goal of 200 relies on.
        const double scripts = times.Time("BM_WorkTableScripts"), formulas = times.Time("BM_WorkTableFormulas");
        // A zero on either side prints nothing, which also keeps the division below from a zero
        // divisor.
        if (scripts == 0 || formulas == 0) return;
        // Times are in the benchmarks' unit (ms).
        PrintGoal("1,000 work lines x 5 script columns", scripts, TGoalRelation::Below, 200, " ms");
        std::printf("scripts / the same formulas in C++: %.0f (no goal of its own)\n", scripts / formulas);
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
