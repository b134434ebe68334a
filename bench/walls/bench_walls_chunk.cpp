// Opening a plan of 4,000 walls: the "WALLDSC." payload read, the joins and rooms made and the
// 3D build put into a scene tree, as opening a project does; beside a plain loop that copies the
// same payload and sums its floats. Goal: under 2 s (joins over all pairs took 52 s).
#include "../../tests/engine/RecordingDevice.h"
#include "editing/SceneEdit.h"
#include "engine/Camera.h"
#include "engine/MyD3DApp.h"
#include "framework/Serialization/MemoryCursor.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "scene/FurnitureTree.h"
#include "walls/WallList.h"
#include "walls/WallScene.h"

#include "TimesReporter.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {
WallServices gServices;

// A 20 x 99 grid of 3 x 3 m rooms: 20 x 100 + 21 x 99 = 4,079 walls, each cell side one wall.
QByteArray PlanPayload(int *walls)
{
    CWallList list(&gServices, 0.24f, 2.8f, false, 0);
    list.newWallSide = 0;
    list.newWallsOnAllLevels = false;
    constexpr int rows = 99, cols = 20;
    for (int r = 0; r <= rows; ++r)
        for (int c = 0; c < cols; ++c) list.AddWallSegment({3.0f * c, 3.0f * r}, {3.0f * (c + 1), 3.0f * r});
    for (int c = 0; c <= cols; ++c)
        for (int r = 0; r < rows; ++r) list.AddWallSegment({3.0f * c, 3.0f * r}, {3.0f * c, 3.0f * (r + 1)});
    *walls = list.GetWallCount();
    return list.Image();
}

void BM_OpenPlanOf4000Walls(benchmark::State &state)
{
    int walls = 0;
    const QByteArray payload = PlanPayload(&walls);
    UndoRedo::CreateUndoStack(100);
    RecordingDevice device;
    CMyD3DApp app;
    app.SetDevice(&device);
    CCamera camera(&app);
    const RECT rects[1] = {{0, 0, 1920, 1080}};
    app.Create(rects, 1);
    app.SetViewCamera(0, &camera);
    app.SelectView(0);
    std::size_t rooms = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CFurnitureTree tree(&app);
        WallServices services;
        services.InsertObject = [](CFurnitureTree *t, const shkaf &object, uint32_t flags) { InsertObject(t, &object, flags); };
        CWallList list(&services, 0.24f, 2.8f, false, 0);
        ConnectWallScene(list, &tree);
        state.ResumeTiming();
        auto cursor = InfoFurniture::TMemoryCursor::ForRead(payload);
        list.Read(cursor);
        list.UpdateWallJoinsAll();
        list.RebuildRooms();
        WallsBuild3D(list, &tree);
        state.PauseTiming();
        rooms = list.rooms.size();
        RemoveWallObjects(list, &tree);
        state.ResumeTiming();
    }
    state.counters["walls"] = walls;
    state.counters["rooms"] = double(rooms);
    UndoRedo::ClearUndo();
}

// The same bytes copied and their 32-bit words summed as floats.
void BM_PlainPayloadLoop(benchmark::State &state)
{
    int walls = 0;
    const QByteArray payload = PlanPayload(&walls);
    for (auto _ : state) {
        QByteArray copy(payload.constData(), payload.size());
        double sum = 0;
        for (qsizetype at = 0; at + 4 <= copy.size(); at += 4) {
            float f;
            std::memcpy(&f, copy.constData() + at, 4);
            if (f == f) sum += f;
        }
        benchmark::DoNotOptimize(sum);
    }
}

BENCHMARK(BM_OpenPlanOf4000Walls)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlainPayloadLoop)->Unit(benchmark::kMillisecond);

void PrintGoals(TimesReporter::Times &times)
{
    std::printf("\nBM_OpenPlanOf4000Walls %10.1f ms  goal < 2000 ms  ratio %.2f\n", times["BM_OpenPlanOf4000Walls/iterations:3"],
                times["BM_OpenPlanOf4000Walls/iterations:3"] / 2000.0);
}
}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    TimesReporter reporter(PrintGoals);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
