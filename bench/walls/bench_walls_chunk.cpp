// Opening a plan of 4,000 walls: the "WALLDSC." payload read, the joins and rooms made and the
// 3D build put into a scene tree, as opening a project does; beside a plain loop that copies the
// same payload and sums its floats. Goal: under 2 s (joins over all pairs took 52 s). Plans of
// 200 and 2,000 separate four-wall rooms open in times that grow as n log n at most.
#include "../../tests/engine/RecordingDevice.h"
#include "editing/SceneEdit.h"
#include "engine/Camera.h"
#include "engine/MyD3DApp.h"
#include "framework/Serialization/MemoryCursor.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "scene/FurnitureTree.h"
#include "walls/WallList.h"
#include "walls/WallScene.h"

#include "../include/Goal.h"
#include "../include/Goal.h"
#include "TimesReporter.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include <cmath>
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

// `rooms` separate 3 x 3 m rooms of four walls each, in rows of 50 at a 4 m pitch.
QByteArray RoomsPayload(int rooms, int *walls)
{
    CWallList list(&gServices, 0.24f, 2.8f, false, 0);
    list.newWallSide = 0;
    list.newWallsOnAllLevels = false;
    for (int k = 0; k < rooms; ++k) {
        const float x = 4.0f * float(k % 50), y = 4.0f * float(k / 50);
        const FPOINT corners[4] = {{x, y}, {x + 3, y}, {x + 3, y + 3}, {x, y + 3}};
        for (int side = 0; side < 4; ++side) list.AddWallSegment(corners[side], corners[(side + 1) % 4]);
    }
    *walls = list.GetWallCount();
    return list.Image();
}

// Opens the payload as a project does: read, joins, rooms, the 3D build into a scene tree.
void OpenPlan(benchmark::State &state, const QByteArray &payload)
{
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
        const auto wallLinks = ConnectWallScene(list, &tree);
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
    state.counters["rooms"] = double(rooms);
    UndoRedo::ClearUndo();
}

void BM_OpenPlanOf4000Walls(benchmark::State &state)
{
    int walls = 0;
    const QByteArray payload = PlanPayload(&walls);
    OpenPlan(state, payload);
    state.counters["walls"] = walls;
}

void BM_OpenSeparateRooms(benchmark::State &state)
{
    int walls = 0;
    const QByteArray payload = RoomsPayload(int(state.range(0)), &walls);
    OpenPlan(state, payload);
    state.counters["walls"] = walls;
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
BENCHMARK(BM_OpenSeparateRooms)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(3);

void PrintGoals(TimesReporter::Times &times)
{
    if (times.count("BM_OpenPlanOf4000Walls/iterations:3"))
        PrintGoal("open of a plan of 4,079 walls", times["BM_OpenPlanOf4000Walls/iterations:3"], TGoalRelation::Below, 2000, " ms");
    if (!times.count("BM_OpenSeparateRooms/200/iterations:3") || !times.count("BM_OpenSeparateRooms/2000/iterations:3")) return;
    // Ten times the rooms: n log n takes 10 x log(2000) / log(200) = 14.3 times as long, an
    // exponent of 1.16; the goal leaves room for the timer's noise.
    const double small = times["BM_OpenSeparateRooms/200/iterations:3"], large = times["BM_OpenSeparateRooms/2000/iterations:3"];
    const double exponent = small > 0 && large > 0 ? std::log10(large / small) : 0;
    std::printf("BM_OpenSeparateRooms 200 rooms %.1f ms, 2,000 rooms %.1f ms: exponent %.2f\n", small, large, exponent);
    PrintGoal("separate rooms' open, exponent from 200 to 2,000 rooms", exponent, TGoalRelation::AtMost, 1.25);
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
