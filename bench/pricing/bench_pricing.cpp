// The price lists of 500 objects (collected and totalled) beside a loop that only reads their
// product descriptions: both walk one scene the same way and read the same fields (the texts
// down to their characters), so the ratio is the collection's own work. Each side is repeated
// in turns with the other and taken by its median.
#include "../include/Goal.h"
#include "../include/TimeKeeper.h"
#include "pricing/PriceLists.h"
#include "scene/FurnitureTree.h"

#include <cstdio>
#include <vector>

namespace {

struct TScene {
    CFurnitureTree Tree;
    explicit TScene(int count)
    {
        for (int i = 0; i < count; ++i) {
            CDataNode *leaf = Tree.AddData(new CFurnitureBrush());
            PRODUCTDESCRIPTION &p = leaf->GetAbout()->m_Product;
            p.name = QStringLiteral("Шкаф");
            // 50 articles in 3 colours, a long item in ten.
            p.article = QStringLiteral("A-%1").arg(i % 50);
            p.colour = QStringLiteral("C%1").arg(i % 3);
            p.catalogueType = i % 10 == 0 ? Pricing::KindLongItem : 0;
            p.height = 600 + i;
            p.price = 100 + i;
        }
    }
};

// One scene for both sides: the same descriptions at the same addresses.
TScene &SharedScene()
{
    static TScene scene(500);
    return scene;
}

// A text's length and first character: what reading it takes from memory.
unsigned TextSample(const QString &text) { return static_cast<unsigned>(text.size()) + (text.isEmpty() ? 0u : text.front().unicode()); }

void BM_ReadDescriptions(benchmark::State &state)
{
    TScene &scene = SharedScene();
    for (auto _ : state) {
        long double sum = 0;
        unsigned texts = 0;
        for (CFurnitureNode *node = scene.Tree.GetFirst(); node; node = node->GetNext()) {
            const PRODUCTDESCRIPTION &p = node->GetAbout()->m_Product;
            sum += p.price + p.height + p.width + p.depth;
            texts += TextSample(p.name) + TextSample(p.article) + TextSample(p.colour) + static_cast<unsigned>(p.catalogueType);
            texts += static_cast<unsigned>(node->ID());
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(texts);
    }
}
BENCHMARK(BM_ReadDescriptions)->MinTime(0.2);

void BM_CollectProject(benchmark::State &state)
{
    TScene &scene = SharedScene();
    const std::vector<Pricing::TSurcharge> surcharges{{QStringLiteral("A"), 10, true}, {QStringLiteral("B"), 5, true}};
    for (auto _ : state) {
        Pricing::TPriceLists lists;
        lists.CollectProject(scene.Tree, 1.5, {});
        lists.RecalcTotal(surcharges);
        benchmark::DoNotOptimize(lists.Total);
    }
}
BENCHMARK(BM_CollectProject)->MinTime(0.2);

}

int main(int argc, char **argv)
{
    // Repeated in turns, each side taken by its median, so that a load that comes and goes on a
    // shared machine does not fall on one side of the ratio only. Flags given on the command
    // line win.
    std::vector<char *> args(argv, argv + argc);
    char repetitions[] = "--benchmark_repetitions=21", interleaving[] = "--benchmark_enable_random_interleaving=true",
         aggregates[] = "--benchmark_display_aggregates_only=true";
    args.insert(args.begin() + 1, {repetitions, interleaving, aggregates});
    argc = static_cast<int>(args.size());
    argv = args.data();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    TTimeKeeper reporter([](const TTimeKeeper &times) {
        // Judged by CPU time: one thread on a machine that others share, where the wall clock
        // also counts their turns (the wall-clock ratio is shown beside it).
        const double read = times.CpuTime("BM_ReadDescriptions"), collect = times.CpuTime("BM_CollectProject");
        const double readWall = times.Time("BM_ReadDescriptions"), collectWall = times.Time("BM_CollectProject");
        if (read == 0 || collect == 0 || readWall == 0) return;
        // Times are in the benchmarks' unit (ns).
        PrintGoal("CollectProject + total, 500 objects", collectWall / 1e6, TGoalRelation::Below, 100, " ms");
        PrintGoal("CollectProject / plain read, CPU time", collect / read, TGoalRelation::AtMost, 10);
        std::printf("CollectProject / plain read, wall time: %.1f (no goal of its own)\n", collectWall / readWall);
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
