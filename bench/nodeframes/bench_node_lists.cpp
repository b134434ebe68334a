// The property pages' lists of a selected group of 1,000 panels with four edge slots each (the
// decor textures, none here, and the edge bands by segment and by name with their row texts),
// beside a plain pass: collecting the same slots and sorting their names with QCollator. Goal:
// under 16 ms and within 2 times the plain pass.
#include "BoardMeshes.h"

#include "infotree/InfoRegistry.h"
#include "infotree/InfoTree.h"
#include "infotree/PanelAnalysis.h"
#include "nodeframes/EdgeLists.h"
#include "nodeframes/TextureLists.h"
#include "scene/FurnitureBrush.h"
#include "scene/FurnitureTree.h"

#include "../include/Goal.h"
#include "../include/TimeKeeper.h"

#include <QCollator>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {
// Times two readings of the same group node and prints how their CPU times compare with the goals.
// The scene is built on the first call of Scene(), which both benchmarks make before their timed
// loop, and it is kept until the program ends. Its constructor analyses and names the panels, then
// selects them together to obtain the group. The main function runs the benchmarks through a
// reporter whose callback does the comparison.
struct TBenchScene {
    CFurnitureTree tree;
    TInfoFurnitureNode *group = nullptr;
    TBenchScene()
    {
        InfoFurniture::EnableInfoTrees();
        InfoAnalysis::ConnectPanelAnalysis(*InfoFurniture::CreateInfoTree(&tree));
        std::vector<CFurnitureNode *> leaves;
        for (int i = 0; i < 1000; ++i) {
            // The last two arguments lay the panels on a grid of 40 by 25: i = 85 gives 0.7 * 5
            // and 0.5 * 2, so no two panels share a place.
            CDataNode *leaf = tree.AddData(new CFurnitureBrush(Extrude(RectCap(0.6f, 0.4f), 0.018f, false, 0.7f * (i % 40), 0.5f * (i / 40))));
            InfoFurniture::AnalyseInfoNode(&tree, leaf->GetKey());
            TInfoFurnitureNode *node = GetInfoNode(leaf);
            // Slot 0 keeps its material. Names repeat after 20: panel 3, slot 2 gives (21 + 2) %
            // 20 = 3.
            for (int32_t slot = 1; slot < int32_t(node->GetMaterialCount()); ++slot)
                node->SetMaterial(QStringLiteral("Кромка %1 мм").arg((i * 7 + slot) % 20), slot);
            leaves.push_back(leaf);
        }
        tree.DeselectAll();
        for (CFurnitureNode *leaf : leaves) tree.Select(leaf);
        // Read while the panels are still selected; the benchmarks use this pointer after the
        // selection is dropped, so the group's node must outlive it.
        group = GetInfoNode(tree.Group());
        tree.DeselectAll();
    }
};

TBenchScene &Scene()
{
    static TBenchScene scene;
    return scene;
}

void BM_NodeLists(benchmark::State &state)
{
    TInfoFurnitureNode *group = Scene().group;
    for (auto _ : state) {
        const NodeFrames::TTextureLists textures = NodeFrames::BuildTextureLists(NodeFrames::TextureCandidates(group));
        const NodeFrames::TEdgeLists edges = NodeFrames::BuildEdgeLists(NodeFrames::EdgePanels(group));
        // Summing the name lengths gives the row texts a use, so that building them stays in the
        // measured work.
        std::size_t cells = 0;
        for (const auto &e : edges.BySegment) cells += NodeFrames::EdgeRowTexts(e).Name.size();
        for (const auto &e : edges.ByName) cells += NodeFrames::EdgeRowTexts(e).Name.size();
        benchmark::DoNotOptimize(textures.Groups.data());
        benchmark::DoNotOptimize(cells);
        // 1,000 panels with four edge slots each; another count means the scene or the lists
        // changed, and the timing is reported as an error.
        if (edges.BySegment.size() != 4000) state.SkipWithError("not 4,000 segments");
    }
}
BENCHMARK(BM_NodeLists)->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_CollectAndSort(benchmark::State &state)
{
    TInfoFurnitureNode *group = Scene().group;
    for (auto _ : state) {
        std::vector<TInfoFurnitureNode *> panels;
        group->CollectVisiblePanels(panels, false);
        // Filled anew in each iteration, so that no sort starts from an already sorted list.
        QStringList names;
        for (TInfoFurnitureNode *p : panels)
            for (int32_t slot = 1; slot < int32_t(p->GetMaterialCount()); ++slot) names << p->GetMaterialName(slot);
        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::sort(names.begin(), names.end(), [&](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
        benchmark::DoNotOptimize(names.data());
    }
}
BENCHMARK(BM_CollectAndSort)->Unit(benchmark::kMillisecond)->Repetitions(5);
}

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    TTimeKeeper reporter([](const TTimeKeeper &times) {
        const double lists = times.CpuTime("BM_NodeLists"), plain = times.CpuTime("BM_CollectAndSort");
        // With either time at zero neither goal is printed, which also keeps the ratio from
        // dividing by zero.
        if (lists == 0 || plain == 0) return;
        // The time is compared with 16 unconverted, so BM_NodeLists must keep its millisecond
        // unit.
        PrintGoal("node page lists of 1,000 panels", lists, TGoalRelation::Below, 16, " ms");
        PrintGoal("node page lists / collect and sort", lists / plain, TGoalRelation::AtMost, 2);
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
