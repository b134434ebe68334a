// Opening a project of 100 cabinets of about 30 boards each (a partition, shelves, drawers and
// doors): the stream read with the cabinets' blocks read and dissolved into boards, beside the
// plain read of its bytes (the project file read into memory, as the open does before parsing)
// and the same read with cabinet reading off (their blocks kept as bytes). Goal: at most 30 %
// more than the read without cabinets, and under 0.5 s in all.
#include "Goal.h"
#include "TimeKeeper.h"
#include "cupboard/CupboardBuilder.h"
#include "cupboard/CupboardServices.h"
#include "cupboard/Interior/Fronts.h"
#include "cupboard/Interior/Interior.h"
#include "cupboard/Interior/Sections.h"
#include "cupboard/TCupboard.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoRegistry.h"
#include "infotree/PanelAnalysis.h"
#include "geometry/D3DMath.h"
#include "objects/ProductModel.h"
#include "scene/FurnitureTree.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <optional>

namespace bench_cupboard_open {

constexpr int Cabinets = 100;

// The project's model stream, made once.
const QByteArray &Project()
{
    static QByteArray stream;
    if (!stream.isEmpty()) return stream;
    InfoFurniture::EnableInfoTrees();
    CFurnitureTree scene;
    TInfoFurnitureTree *tree = InfoFurniture::CreateInfoTree(&scene);
    InfoAnalysis::ConnectPanelAnalysis(*tree);
    // The program's catalogue answers, as connecting the cabinets installs them.
    TCupboardServices services;
    const auto links = Cupboard::ConnectCupboards(&scene, services);
    const std::vector<Events::TLink> infoLinks = TCupboard::JoinInfoTree(*tree);
    for (int i = 0; i < Cabinets; ++i) {
        TCupboard *made = TCupboardBuilder(tree).Build([](TCupboard *c) {
            c->FSizes.X.SetValue(1.0);
            c->FSizes.Y.SetValue(2.0);
            c->FSizes.Z.SetValue(0.6);
            for (int p = 0; p < TCupboard::dCountStaticPanel; ++p)
                if (c->FPanels[p] && p != TCupboard::Section) c->FPanels[p]->SetPlateMaterial(QStringLiteral("ЛДСП 16"));
            TSectionCupboard *root = Interior::RootSection(c);
            root->AddBorder(true, 0.492);
            for (double y : {0.9, 1.3, 1.7}) root->FChilds[0]->AddSheet(y);
            for (int d = 0; d < 3; ++d) root->FChilds[1]->AddBox();
            auto *fronts = static_cast<TFrontPanels *>(c->FPanels[TCupboard::Fronts]);
            fronts->AddFront(root->FChilds[0]);
        });
        // Side by side, so that no two cabinets' boards meet.
        if (TInfoFurnitureNode *node = made->GetNode()) node->SetMatrix(TranslationMatrix({1.1f * float(i), 0, 0}));
    }
    stream = Objects::WriteModelStream(&scene);
    for (TCupboard *c : std::vector(TCupboard::Cupboards())) TCupboard::DeleteCupboard(c, true);
    return stream;
}

void Open(benchmark::State &state, bool cabinets)
{
    const QByteArray &bytes = Project();
    if (!cabinets) TInfoFurnitureNode::UnregisterSubBlock(&TCupboard::Block());
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = std::make_unique<CFurnitureTree>();
        TInfoFurnitureTree *tree = InfoFurniture::CreateInfoTree(scene.get());
        InfoAnalysis::ConnectPanelAnalysis(*tree);
        TCupboardServices services;
        std::vector<Events::TLink> links;
        if (cabinets) links = Cupboard::ConnectCupboards(scene.get(), services);
        // The cabinets listen to the read either way; without their block there are none to read.
        for (Events::TLink &link : TCupboard::JoinInfoTree(*tree)) links.push_back(std::move(link));
        state.ResumeTiming();
        InfoFurniture::TMemoryCursor cursor = InfoFurniture::TMemoryCursor::ForRead(bytes);
        benchmark::DoNotOptimize(Objects::ReadModel(scene.get(), cursor, Objects::kModelFormatVersion));
        state.PauseTiming();
        for (TCupboard *c : std::vector(TCupboard::Cupboards())) TCupboard::DeleteCupboard(c, true);
        scene.reset();
        links.clear();
        state.ResumeTiming();
    }
    if (!cabinets) TInfoFurnitureNode::RegisterSubBlock(&TCupboard::Block());
    state.counters["bytes"] = double(bytes.size());
}

// The project's bytes read from a file into memory, as the open reads the file it is given.
void BM_ReadProjectBytes(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cabinets.3di"));
    {
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(Project()) != Project().size()) {
            state.SkipWithError("the project file could not be written");
            return;
        }
    }
    for (auto _ : state) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("the project file could not be read");
            return;
        }
        benchmark::DoNotOptimize(file.readAll());
    }
    state.counters["bytes"] = double(Project().size());
}

void BM_OpenCabinetProject(benchmark::State &state) { Open(state, true); }
void BM_OpenCabinetProjectWithoutCabinets(benchmark::State &state) { Open(state, false); }
BENCHMARK(BM_ReadProjectBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCabinetProject)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCabinetProjectWithoutCabinets)->Unit(benchmark::kMillisecond);

void PrintOpenGoals(const TTimeKeeper &k)
{
    const double with = k.Time("BM_OpenCabinetProject"), without = k.Time("BM_OpenCabinetProjectWithoutCabinets"),
                 plain = k.Time("BM_ReadProjectBytes");
    if (with <= 0 || without <= 0) return;
    PrintGoal("open of " + std::to_string(Cabinets) + " cabinets", with, TGoalRelation::Below, 500, " ms");
    PrintGoal("open with / without cabinet reading", with / without, TGoalRelation::AtMost, 1.3);
    if (plain > 0)
        std::printf("  plain read of its bytes %.2f ms: with / plain = %.1f, without / plain = %.1f\n", plain,
                    with / plain, without / plain);
}

}
