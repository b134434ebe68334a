// The price lists of 500 objects (collected and totalled) beside a loop that only reads their
// product descriptions.
#include "../include/TimeKeeper.h"
#include "pricing/PriceLists.h"
#include "scene/FurnitureTree.h"

#include <cstdio>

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

void BM_ReadDescriptions(benchmark::State &state)
{
    TScene scene(500);
    for (auto _ : state) {
        long double sum = 0;
        int named = 0;
        for (int i = 0; i < scene.Tree.Count(); ++i) {
            const PRODUCTDESCRIPTION &p = scene.Tree.GetNodeAt(i)->GetAbout()->m_Product;
            sum += p.price;
            named += !p.article.isEmpty();
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(named);
    }
}
BENCHMARK(BM_ReadDescriptions);

void BM_CollectProject(benchmark::State &state)
{
    TScene scene(500);
    const std::vector<Pricing::TSurcharge> surcharges{{QStringLiteral("A"), 10, true}, {QStringLiteral("B"), 5, true}};
    for (auto _ : state) {
        Pricing::TPriceLists lists;
        lists.CollectProject(scene.Tree, 1.5, {});
        lists.RecalcTotal(surcharges);
        benchmark::DoNotOptimize(lists.Total);
    }
}
BENCHMARK(BM_CollectProject);

}

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    TTimeKeeper reporter([](const TTimeKeeper &times) {
        const double read = times.Time("BM_ReadDescriptions"), collect = times.Time("BM_CollectProject");
        if (read == 0 || collect == 0) return;
        // Times are in the benchmarks' unit (ns).
        std::printf("\nCollectProject + total, 500 objects: %.3f ms (goal < 100 ms) %s; %.1fx the plain read (goal <= 10x) %s\n",
                    collect / 1e6, collect / 1e6 < 100 ? "met" : "MISSED", collect / read,
                    collect / read <= 10 ? "met" : "MISSED");
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
