// 200 cabinets of 8 analysed boards with a step pattern on every joint: re-applying every
// pattern after the cabinets moved, beside the joint search over the same cabinets (goal: under
// 100 ms and no slower than the joint search, the best of five runs each; the first placement,
// cold, within 3 times the first joint search over the freshly made cabinets, cold too). A drag
// step of one cabinet among 2,000 facial fittings (the hide bracket closed, the fittings on the
// cabinet re-bound), beside a plain loop over the registry (goal: under 1 ms, within 10 times).
#include "../include/Goal.h"
#include "BoardMeshes.h"
#include "FittingRows.h"

#include "catalogue/CatalogueDatabases.h"
#include "fittings/FittingCatalogue.h"
#include "fittings/MasterFurniture.h"
#include "fittings/PatternFurniture.h"
#include "infotree/InfoJoint.h"
#include "infotree/InfoRegistry.h"
#include "infotree/InfoTree.h"
#include "infotree/PanelAnalysis.h"
#include "scene/FurnitureBrush.h"
#include "scene/FurnitureTree.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>

namespace {
// Board thickness: the x size of the two sides and the y size of the shelves below.
constexpr float T = 0.016f;

// thin is the index of the axis the board is thin along: 0 for the sides, whose x size is T, and 1
// for the shelves, whose y size is T.
shkaf Box(float x, float y, float z, float sx, float sy, float sz, int thin) { return BoxBoard(x, y, z, sx, sy, sz, thin); }

double Ms(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Members are destroyed in reverse order, so the order here matters: the patterns and links go
// before the tree they were made on, the tree before the database, and the database before the
// folder that holds its files.
struct Scene {
    QTemporaryDir Dir;
    std::unique_ptr<Catalogue::TCatalogueDatabases> Db;
    CFurnitureTree Tree;
    Events::TLink TablesLink;
    std::vector<Events::TLink> FittingLinks;
    std::vector<TInfoFurnitureNode *> Cabinets;
    std::vector<std::unique_ptr<TAPatternFurniture>> Patterns;
    std::vector<Events::TLink> Links;
    double FirstPlacement = 0, FirstSearch = 0; // cold, each the first of its kind
    Scene()
    {
        Db = std::make_unique<Catalogue::TCatalogueDatabases>(Dir.path());
        Db->Open();
        TablesLink = Fittings::ProvideFittingTables(Tree, *Db);
        AddFitting(QStringLiteral("Конфирмат"), 0, 0);
        AddFitting(QStringLiteral("Ручка"), 1, 0);
        InfoFurniture::EnableInfoTrees();
        TMasterFurniture::RegisterBlocks();
        TInfoFurnitureTree *info = InfoFurniture::CreateInfoTree(&Tree);
        InfoAnalysis::ConnectPanelAnalysis(*info);
        Links = TMasterFurniture::JoinInfoTree(*info);
        for (Events::TLink &link : TAPatternFurniture::JoinInfoTree(*info)) Links.push_back(std::move(link));
        FittingLinks = TMasterFurniture::ListenTo(Tree);
        // Cabinets stand in rows of 20 at a pitch of 1, so c = 27 lands at x = 7, z = 1. Each is
        // 0.6 wide and 0.5 deep, which leaves gaps of 0.4 and 0.5 and keeps boards of different
        // cabinets from touching.
        for (int c = 0; c < 200; ++c) {
            const float x = 1.0f * float(c % 20), z = 1.0f * float(c / 20);
            std::vector<CFurnitureNode *> parts;
            const auto add = [&](shkaf object) {
                CDataNode *leaf = Tree.AddData(new CFurnitureBrush(std::move(object)));
                InfoFurniture::AnalyseInfoNode(&Tree, leaf->GetKey());
                parts.push_back(leaf);
            };
            add(Box(x, 0, z, T, 0.72f, 0.5f, 0));
            add(Box(x + 0.6f - T, 0, z, T, 0.72f, 0.5f, 0));
            // A shelf is 0.6 - 2 * 0.016 = 0.568 long and exactly fills the space between the
            // sides, so its ends meet their inner faces. Shelves rise by 0.14; the last is lowered
            // from 0.7 to about 0.684, so its top stays below the sides' 0.72.
            for (int s = 0; s < 6; ++s) add(Box(x + T, 0.7f * float(s) / 5.0f * (s == 5 ? 0.977f : 1.0f), z, 0.6f - 2 * T, T, 0.5f, 1));
            // Group takes the selection, so it must hold this cabinet's boards and nothing else.
            Tree.DeselectAll();
            for (CFurnitureNode *p : parts) Tree.Select(p);
            Cabinets.push_back(GetInfoNode(Tree.Group()));
            Tree.DeselectAll();
        }
        Tree.ApplyAllMatrices();
        const auto search = std::chrono::steady_clock::now();
        InfoJoints::AnalyseJoints(Cabinets);
        FirstSearch = Ms(search);
        const auto start = std::chrono::steady_clock::now();
        // The joint list is filled by the search above, so the patterns can only be made after it.
        // The time taken here covers creating and binding each pattern.
        for (TInfoJoint *joint : Info()->Joints) {
            auto p = std::make_unique<TPatternFurnitureBinding1>(nullptr);
            p->FFurnitureName = QStringLiteral("Конфирмат");
            p->Bind(joint);
            Patterns.push_back(std::move(p));
        }
        FirstPlacement = Ms(start);
    }
    TInfoFurnitureTree *Info() { return InfoFurniture::FindInfoTree(&Tree); }
    void AddFitting(const QString &name, int32_t type, int32_t typeFurn)
    {
        AddFittingRow(*Db, name, type, typeFurn, Box(0, 0, 0, 0.01f, 0.01f, 0.01f, 2));
    }
};

// Built on the first call, before the caller's timed loop, and then shared: moves and fittings
// made by one benchmark are still there for the next. The application object is constructed before
// the scene and so outlives it; it keeps a reference to argc, hence the statics.
Scene &TheScene()
{
    static int argc = 1;
    static char name[] = "bench_fittings";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static Scene scene;
    return scene;
}

void BM_ReapplyPatterns(benchmark::State &state)
{
    Scene &scene = TheScene();
    // Start values above any real time, so the first run always replaces them.
    double reapply = 1e300, search = 1e300;
    float step = 0.001f;
    for (auto _ : state) {
        // The step changes sign each run, so the cabinets swing between two places 0.001 apart
        // instead of drifting, and every run has a real move to follow.
        for (TInfoFurnitureNode *c : scene.Cabinets) c->MoveBy({step, 0, 0});
        step = -step;
        // Done before the clock starts: the matrix update belongs to neither figure.
        scene.Tree.ApplyAllMatrices();
        auto start = std::chrono::steady_clock::now();
        for (auto &p : scene.Patterns) p->Apply();
        reapply = std::min(reapply, Ms(start));
        start = std::chrono::steady_clock::now();
        InfoJoints::AnalyseJoints(scene.Cabinets);
        search = std::min(search, Ms(start));
        // The joints were made anew: the patterns find theirs again by their figures.
    }
    state.counters["patterns"] = static_cast<double>(scene.Patterns.size());
    state.counters["fittings"] = static_cast<double>(TMasterFurniture::AttachedMasters().size());
    state.counters["reapply_ms"] = reapply;
    state.counters["joint_search_ms"] = search;
    state.counters["first_placement_ms"] = scene.FirstPlacement;
    state.counters["first_search_ms"] = scene.FirstSearch;
    PrintGoal("patterns re-applied after a move", reapply, TGoalRelation::Below, 100, " ms");
    PrintGoal("patterns re-applied / joint search (best of five each)", reapply / search, TGoalRelation::AtMost, 1);
    PrintGoal("first placement / first joint search (both cold)", scene.FirstPlacement / scene.FirstSearch, TGoalRelation::AtMost, 3);
}
// The goal's text says best of five, so this count and that text change together.
BENCHMARK(BM_ReapplyPatterns)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_DragStep(benchmark::State &state)
{
    Scene &scene = TheScene();
    // Made once, however often the function is entered, so a repeated run does not add another
    // 2,000 fittings.
    static std::vector<TMasterFurniture *> handles = [&] {
        std::vector<TMasterFurniture *> made;
        auto *row = scene.Db->TableFurnitures->FindByName(QStringLiteral("Ручка"));
        for (std::size_t i = 0; made.size() < 2000; ++i) {
            // The first 200 fittings go to child 0 of each cabinet, the next 200 to child 1, and
            // so on in turn: i = 207 gives cabinet 7, child 1. Each cabinet ends up with ten, five
            // on each of the two boards.
            TInfoFurnitureNode *cabinet = scene.Cabinets[i % scene.Cabinets.size()];
            TInfoFurnitureNode *side = cabinet->Children()[i / scene.Cabinets.size() % 2];
            std::vector<TInfoPlane *> faces;
            side->CollectPlanes(faces, 0x1, true);
            // at() throws if the board yields no plane or the plane no figure, so a badly built
            // scene stops here.
            made.push_back(new TMasterFurniture(scene.Info(), row, faces.at(0)->FFigures.at(0).get()));
        }
        return made;
    }();
    // Carries ten of the 2,000 handles, so the step should cost far less than re-binding them all.
    TInfoFurnitureNode *dragged = scene.Cabinets[7];
    double drag = 1e300, plain = 1e300;
    int64_t sum = 0;
    for (auto _ : state) {
        // Always the same way: 20 runs add up to 0.02, well inside the 0.4 gap to the next
        // cabinet.
        dragged->MoveBy({0.001f, 0, 0});
        scene.Tree.ApplyAllMatrices();
        auto start = std::chrono::steady_clock::now();
        TMasterFurniture::EndHideFittings(nullptr);
        TMasterFurniture::UpdateOnNode(dragged, true);
        drag = std::min(drag, Ms(start));
        start = std::chrono::steady_clock::now();
        // Reads two fields of every attached fitting, so the baseline touches each object and not
        // just the list of pointers. The sum is handed to DoNotOptimize below, which keeps the
        // loop from being removed.
        for (TMasterFurniture *m : TMasterFurniture::AttachedMasters()) sum += m->FNodeKey + (m->FFigures.empty() ? 0 : 1);
        plain = std::min(plain, Ms(start));
        benchmark::DoNotOptimize(sum);
    }
    state.counters["fittings"] = static_cast<double>(TMasterFurniture::AttachedMasters().size());
    state.counters["drag_ms"] = drag;
    state.counters["plain_ms"] = plain;
    PrintGoal("fittings drag step among 2,000 fittings", drag, TGoalRelation::Below, 1, " ms");
    PrintGoal("fittings drag step / plain loop over the registry", drag / plain, TGoalRelation::AtMost, 10);
}
BENCHMARK(BM_DragStep)->Unit(benchmark::kMillisecond)->Iterations(20);
}

// Debian's benchmark library is built without NDEBUG and says "Library was built as DEBUG"
// whatever we build: the line below tells how this program's own code was compiled.
int main(int argc, char **argv)
{
#ifdef NDEBUG
    benchmark::AddCustomContext("nk3d_build", "optimised (NDEBUG)");
#else
    benchmark::AddCustomContext("nk3d_build", "DEBUG: figures not comparable");
#endif
    benchmark::Initialize(&argc, argv);
    // A mistyped option ends the run with code 1 before the scene is built.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
