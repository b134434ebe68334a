// Opening a project of 100 cabinets of about 30 boards each (a partition, shelves, drawers and
// doors): the stream read with the cabinets' blocks read and dissolved into boards, beside the
// plain read of its bytes (the project file read into memory, as the open does before parsing)
// and the same read with cabinet reading off (their blocks kept as bytes). Goal: at most 30 %
// more than the read without cabinets (medians of opens in turns), and under 0.5 s in all.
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
#include <algorithm>
#include <ctime>
#include <vector>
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

// The process's CPU time in milliseconds: the open runs on one thread, and on a shared machine
// the wall clock also counts the other processes' turns.
double CpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// One open of the project into a new scene; answers the read's time (only the read is timed).
// Without cabinet reading their block is not registered, and their bytes are kept as they are.
double OpenOnce(bool cabinets)
{
    const QByteArray &bytes = Project();
    if (!cabinets) TInfoFurnitureNode::UnregisterSubBlock(&TCupboard::Block());
    auto scene = std::make_unique<CFurnitureTree>();
    TInfoFurnitureTree *tree = InfoFurniture::CreateInfoTree(scene.get());
    InfoAnalysis::ConnectPanelAnalysis(*tree);
    TCupboardServices services;
    std::vector<Events::TLink> links;
    if (cabinets) links = Cupboard::ConnectCupboards(scene.get(), services);
    // The cabinets listen to the read either way; without their block there are none to read.
    for (Events::TLink &link : TCupboard::JoinInfoTree(*tree)) links.push_back(std::move(link));
    const double start = CpuMs();
    InfoFurniture::TMemoryCursor cursor = InfoFurniture::TMemoryCursor::ForRead(bytes);
    benchmark::DoNotOptimize(Objects::ReadModel(scene.get(), cursor, Objects::kModelFormatVersion));
    const double ms = CpuMs() - start;
    for (TCupboard *c : std::vector(TCupboard::Cupboards())) TCupboard::DeleteCupboard(c, true);
    scene.reset();
    links.clear();
    if (!cabinets) TInfoFurnitureNode::RegisterSubBlock(&TCupboard::Block());
    return ms;
}

// Both opens in turns, the side that goes first changing every round, so that a spell of load
// on the machine, the allocator's state and the caches fall on both alike. The ratio is the
// median of the rounds' own ratios (each compares two opens run one after the other); the times
// are the medians of each side.
void BM_OpenCabinetProjectInTurns(benchmark::State &state)
{
    std::vector<double> with, without, ratios;
    for (auto _ : state) {
        const bool cabinetsFirst = with.size() % 2 == 0;
        double ms[2] = {};
        for (const bool cabinets : {cabinetsFirst, !cabinetsFirst}) ms[cabinets] = OpenOnce(cabinets);
        with.push_back(ms[1]);
        without.push_back(ms[0]);
        ratios.push_back(ms[1] / ms[0]);
    }
    state.counters["with_ms"] = Median(with);
    state.counters["without_ms"] = Median(without);
    state.counters["ratio"] = Median(ratios);
    state.counters["bytes"] = double(Project().size());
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

BENCHMARK(BM_ReadProjectBytes)->Unit(benchmark::kMillisecond);
// 31 rounds of both opens.
BENCHMARK(BM_OpenCabinetProjectInTurns)->Unit(benchmark::kMillisecond)->Iterations(31);

void PrintOpenGoals(const TTimeKeeper &k)
{
    const std::string turns = "BM_OpenCabinetProjectInTurns";
    const double with = k.Counter(turns, "with_ms"), without = k.Counter(turns, "without_ms"),
                 ratio = k.Counter(turns, "ratio"), plain = k.Time("BM_ReadProjectBytes");
    if (with <= 0 || without <= 0) return;
    PrintGoal("open of " + std::to_string(Cabinets) + " cabinets", with, TGoalRelation::Below, 500, " ms");
    PrintGoal("open with / without cabinet reading", ratio, TGoalRelation::AtMost, 1.3);
    if (plain > 0)
        std::printf("  plain read of its bytes %.2f ms: with / plain = %.1f, without / plain = %.1f\n", plain,
                    with / plain, without / plain);
}

}
