// The board meshes of a cabinet: BuildObject of 30 boards beside a plain loop writing the same
// records into a shkaf (goal: within 3 times the loop and under 1 ms), and the builder's pass
// over a whole cabinet: rules evaluated, boards placed, their nodes analysed and their joints
// found (goal: under 16 ms).
#include "Goal.h"
#include "TimeKeeper.h"
#include "cupboard/CarcassParts.h"
#include "cupboard/CupboardBuilder.h"
#include "cupboard/CupboardServices.h"
#include "cupboard/Panels/PolygonPanel.h"
#include "cupboard/TCupboard.h"
#include "infotree/InfoRegistry.h"
#include "infotree/InfoTree.h"
#include "infotree/PanelAnalysis.h"
#include "scene/FurnitureTree.h"
#include "scene/Shkaf.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace {
// Both the panel builder and the plain loop run over this one count, so their ratio compares equal
// work.
constexpr int Boards = 30;

// Filled on the first call and kept until the program ends, so later calls only test for an empty
// vector and BuildObject is measured over the same panels in every iteration.
std::vector<std::unique_ptr<DFMaterialPanel>> &Panels()
{
    static std::vector<std::unique_ptr<DFMaterialPanel>> panels;
    if (panels.empty())
        for (int i = 0; i < Boards; ++i) {
            auto p = std::make_unique<DFMaterialPanel>();
            // Every board gets a size of its own: board 0 is 0.3 by 0.5, board 29 is 0.88 by 0.79.
            // BM_PlainRecords repeats these formulas and the 0.016 thickness, so a change here
            // belongs there too.
            const float w = 0.3f + 0.02f * i, h = 0.5f + 0.01f * i;
            p->SetContour({{0, 0, 0}, {w, 0, 0}, {w, h, 0}, {0, h, 0}}, QString(), 0.016);
            panels.push_back(std::move(p));
        }
    return panels;
}

// One iteration builds all the boards, so the reported time is for the whole set, not for one
// board.
void BM_BuildObject(benchmark::State &state)
{
    for (auto _ : state)
        for (const auto &p : Panels()) benchmark::DoNotOptimize(p->BuildObject());
}
BENCHMARK(BM_BuildObject)->Unit(benchmark::kMicrosecond);

// The same records written straight: 8 vertices, 12 faces, 3 material groups and their names.
void BM_PlainRecords(benchmark::State &state)
{
    for (auto _ : state)
        for (int i = 0; i < Boards; ++i) {
            const float w = 0.3f + 0.02f * i, h = 0.5f + 0.01f * i;
            auto object = std::make_unique<shkaf>();
            Obj part;
            std::vector<ObjVertex> v;
            const float xs[4] = {w, w, 0, 0}, ys[4] = {0, h, h, 0};
            // Face 0 writes vertices 0 to 3 at z = 0, face 1 writes vertices 4 to 7 at z = -0.016.
            for (int face = 0; face < 2; ++face)
                for (int k = 0; k < 4; ++k) v.push_back({xs[k], ys[k], face ? -0.016f : 0.0f, xs[k], ys[k], 0, 0, 0});
            std::vector<ObjFace> f(12);
            for (int k = 0; k < 12; ++k) {
                // The remainders keep every index within the 8 vertices: k = 11 gives 3, 4 and 7.
                f[k].a = k % 8;
                f[k].b = (k + 1) % 8;
                f[k].c = (k + 4) % 8;
            }
            part.vertices.assign(v.begin(), v.end());
            part.faces.assign(f.begin(), f.end());
            // Half-open face ranges of 2, 2 and 8 faces, which together cover all 12 once.
            const int first[3] = {0, 2, 4}, last[3] = {2, 4, 12};
            for (int g = 0; g < 3; ++g) {
                fmat group;
                group.name = group.textureName = QStringLiteral("mat") + QString::number(g);
                for (int k = first[g]; k < last[g]; ++k) group.indices.push_back(k);
                part.materials.Add(group);
                MaterialStruct entry;
                entry.name = entry.textureName = group.name;
                object->materials.push_back(entry);
            }
            object->parts.push_back(std::move(part));
            benchmark::DoNotOptimize(object);
        }
}
BENCHMARK(BM_PlainRecords)->Unit(benchmark::kMicrosecond);

// Supplies the two overrides with the least work: the shared base settings and no dependences.
class TStandIn : public TDependPanel {
public:
    using TDependPanel::TDependPanel;
    TSettings *GetClassSettings() override { return &BaseSettings(); }
    void BuildDependences() override {}
};

void BM_BuilderUpdate3D(benchmark::State &state)
{
    CFurnitureTree scene;
    InfoFurniture::EnableInfoTrees();
    TInfoFurnitureTree *tree = InfoFurniture::CreateInfoTree(&scene);
    InfoAnalysis::ConnectPanelAnalysis(*tree);
    TDependPanel::TSettings interior[5];
    TCupboardServices services;
    services.Interior.emplace().MakePart = [](TCupboard *c, int) {
        auto *p = new TStandIn(c, &c->FSizes, c->FTree);
        for (int i = 0; i < 3; ++i) p->FSize.Axis(i)->SetAbsValue(0);
        return p;
    };
    // The lambda holds `interior` by reference and hands out pointers into it, so the array is
    // declared before `services` and outlives it.
    services.Interior->Settings = [&interior](TCabinetDefaults &) {
        std::vector<TDependPanel::TSettings *> all;
        for (auto &s : interior) all.push_back(&s);
        return all;
    };
    const Events::TLink provided = ProvideCupboardServices(scene, services);
    TCupboard *c = TCupboardBuilder(tree).Build([](TCupboard *c) {
        for (int slot : {TCupboard::Plinth, TCupboard::SideBar, TCupboard::SlatBack, TCupboard::SlatFront})
            c->FPanels[slot]->SetPresent(true);
    });
    double width = 0.8;
    for (auto _ : state) {
        // Consecutive passes never see the same width: it goes 0.81, 0.82 and so on until it has
        // passed 1.0, then starts again at 0.8.
        width = width > 1.0 ? 0.8 : width + 0.01;
        c->FSizes.X.SetValue(width);
        TCupboardBuilder::Update3D(c);
        // Comes after Update3D, so the fittings follow the new width, and counts towards the
        // measured pass.
        for (int i = 0; i < TCupboard::dCountStaticPanel; ++i) c->FPanels[i]->UpdateFittings();
    }
    // Deleted outside the timed loop, while the scene, the services and their link still exist.
    TCupboard::DeleteCupboard(c, true);
}
BENCHMARK(BM_BuilderUpdate3D)->Unit(benchmark::kMillisecond);
}

namespace bench_cupboard_open {
// Defined in bench_cupboard_open.cpp. It needs a named namespace, since a function in an unnamed
// one could not be reached from another source file.
void PrintOpenGoals(const TTimeKeeper &k);
}

namespace {
void PrintGoals(const TTimeKeeper &k)
{
    // A goal is printed only when its times are above zero, which also keeps the ratio from
    // dividing by zero.
    const double build = k.Time("BM_BuildObject"), plain = k.Time("BM_PlainRecords");
    // This benchmark reports in microseconds: 500 becomes 0.5 ms. The builder pass below is
    // already in milliseconds.
    if (build > 0) PrintGoal("BuildObject of 30 boards", build / 1000, TGoalRelation::Below, 1, " ms");
    if (build > 0 && plain > 0) PrintGoal("BuildObject / plain records", build / plain, TGoalRelation::AtMost, 3);
    if (const double update = k.Time("BM_BuilderUpdate3D"); update > 0)
        PrintGoal("builder pass over a cabinet", update, TGoalRelation::Below, 16, " ms");
    bench_cupboard_open::PrintOpenGoals(k);
}
}

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    TTimeKeeper reporter(PrintGoals);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
