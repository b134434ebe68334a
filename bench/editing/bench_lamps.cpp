// Lamps: 10,000 lamp records with their 20,000 marker objects read as a project reads them
// (objects, then the lamp image binding each lamp to its markers), beside a plain loop that
// copies the same records into a vector. Goal: the read grows linearly, under 0.5 s.
#include "../include/Goal.h"
#include "../include/TimeKeeper.h"
#include "editing/LightShkaf.h"
#include "editing/SceneEdit.h"
#include "engine/MyD3DApp.h"
#include "framework/Serialization/MemoryCursor.h"
#include "scene/FurnitureTree.h"
#include "scene/ModelParts.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <memory>
#include <vector>

using InfoFurniture::TMemoryCursor;

namespace {

struct TImage {
    QByteArray Objects, Lamps;
};

// The objects and lamp images of `count` spot lamps, as the program writes them.
TImage MakeImage(int count)
{
    CMyD3DApp app;
    CFurnitureTree tree(&app);
    TLamps lamps;
    for (int i = 0; i < count; ++i) {
        LightShkaf *lamp = lamps.Add(std::make_unique<LightShkaf>(lamps));
        lamp->SetEngine(&app, &tree);
        lamp->Light.dvPosition = {float(i % 100), 2, float(i / 100)};
        lamp->Light.dvDirection = {float(i % 100), 0, float(i / 100)};
        lamp->SetType(D3DLIGHT_SPOT);
        lamp->CreateNodes();
    }
    TImage image;
    image.Objects = QByteArray(tree.MemorySize(1), '\0');
    auto objects = TMemoryCursor::ForWrite(image.Objects);
    tree.WriteObjects(objects, 1);
    image.Lamps = QByteArray(LightsImageSize(&lamps, false), '\0');
    auto cursor = TMemoryCursor::ForWrite(image.Lamps);
    WriteLights(cursor, &lamps, false);
    lamps.Clear();
    return image;
}

void BM_ReadLamps(benchmark::State &state)
{
    const TImage image = MakeImage(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        CMyD3DApp app;
        auto tree = std::make_unique<CFurnitureTree>(&app);
        TLamps lamps;
        auto objects = TMemoryCursor::ForRead(image.Objects);
        tree->ReadObjects(objects, 0, 6);
        state.ResumeTiming();
        auto cursor = TMemoryCursor::ForRead(image.Lamps);
        ReadLights(cursor, &lamps, &app, tree.get());
        state.PauseTiming();
        lamps.Clear();
        tree.reset();
        state.ResumeTiming();
    }
}

// The same records copied into a vector: what the bytes themselves cost.
void BM_PlainRecordLoop(benchmark::State &state)
{
    const TImage image = MakeImage(int(state.range(0)));
    for (auto _ : state) {
        auto cursor = TMemoryCursor::ForRead(image.Lamps);
        int32_t count = 0;
        cursor.Get(&count, 4);
        std::vector<std::array<char, LightShkaf::RecordSize>> records(std::size_t(count & 0xFFFF));
        for (auto &r : records) cursor.Get(r.data(), r.size());
        benchmark::DoNotOptimize(records.data());
    }
}

}

BENCHMARK(BM_ReadLamps)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlainRecordLoop)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    TTimeKeeper reporter([](const TTimeKeeper &times) {
        const double small = times.Time("BM_ReadLamps/1000"), large = times.Time("BM_ReadLamps/10000");
        if (large > 0) PrintGoal("reading 10,000 lamps", large, TGoalRelation::Below, 500, " ms");
        // Linear: ten times the lamps take at most about ten times as long.
        if (small > 0 && large > 0)
            PrintGoal("lamp read growth per lamp, 1,000 to 10,000", large / small / 10, TGoalRelation::AtMost, 2);
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
