// The wall tool in the views: one mouse move while drawing, while dragging a joined corner and
// while moving a selection, over 200 walls repeated on 2 storeys, with the plan painted into a
// 1920 x 1080 picture (the GL pass aside); and the meshes of the full 3D rebuild of that plan
// with a door in every second wall, alone and with the objects put into a scene tree (walls,
// floors and our door models, as a rebuild in the program does). Prints each time beside its goal.
#include "../../tests/engine/RecordingDevice.h"
#include "editing/SceneEdit.h"
#include "engine/Camera.h"
#include "engine/MyD3DApp.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "scene/FurnitureTree.h"
#include "scene/ModelParts.h"
#include "walls/OpeningModels.h"
#include "walls/WallList.h"
#include "walls/WallScene.h"
#include "walls/ui/WallPlanPainter.h"

#include <QGuiApplication>
#include <QImage>
#include "../include/Goal.h"
#include "TimesReporter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>

namespace {
struct TPlan {
    WallServices services;
    std::unique_ptr<CWallList> list;
    QImage image{1920, 1080, QImage::Format_RGB32};
    TPlanView view;

    TPlan()
    {
        // 2 cm a pixel, the plan's origin near the picture's lower left corner.
        services.ProjectPlanPoint = [](FPOINT p) { return QPointF(40 + p.x * 50.0, 1040 - p.y * 50.0); };
        services.PixelToFloor = [](QPointF q) { return FPOINT{float((q.x() - 40) / 50), float((1040 - q.y()) / 50)}; };
        services.MetresPerPixel = [] { return 0.02f; };
        services.IsTopView = [] { return true; };
        list = std::make_unique<CWallList>(&services, 0.24f, 2.8f, true, 0);
        list->levelCount = 2;
        list->newWallsOnAllLevels = true;
        // 50 rooms of two joined walls each on a 10 x 5 grid: 100 walls, each on 2 storeys.
        for (int k = 0; k < 50; ++k) {
            const float x = 3.5f * float(k % 10), y = 3.5f * float(k / 10);
            list->AddWallSegment({x, y}, {x + 3, y});
            list->AddWallSegment({x + 3, y}, {x + 3, y + 3});
        }
        list->UpdateWallJoinsAll();
        view.size = image.size();
    }
    QPoint Pixel(FPOINT p) const
    {
        const QPointF q = services.Project(p);
        return QPoint(int(std::lround(q.x())), int(std::lround(q.y())));
    }
    void Paint()
    {
        image.fill(Qt::white);
        QPainter painter(&image);
        DrawPlan(*list, painter, view);
    }
};

void BM_MoveWhileDrawing(benchmark::State &state)
{
    TPlan plan;
    plan.list->SetDrawingMode(true);
    const QPoint start = plan.Pixel({1, 20});
    plan.list->MouseMove(start.x(), start.y(), 0);
    plan.list->MouseDown(start.x(), start.y(), 0, 0);
    int k = 0;
    for (auto _ : state) {
        ++k;
        plan.list->MouseMove(start.x() + 40 + (k & 63), start.y() - 30, 0);
        plan.Paint();
    }
    state.counters["walls"] = plan.list->GetWallCount();
}

void BM_MoveDraggingCorner(benchmark::State &state)
{
    TPlan plan;
    // The grip on the joined corner of the first room; its two walls' ends move.
    plan.list->SelectWall(1, true);
    plan.Paint();
    const FPOINT corner = plan.list->GetWall(1)->start;
    plan.list->bindGrips[0] = {255, corner.x, corner.y, true, 2, 1, 0, false};
    const QPoint p = plan.Pixel(corner);
    plan.list->MouseDown(p.x(), p.y(), 0, 0);
    int k = 0;
    for (auto _ : state) {
        ++k;
        plan.list->MouseMove(p.x() + (k & 15), p.y() + ((k >> 4) & 15), 8);
        plan.Paint();
    }
    plan.list->MouseUp(p.x(), p.y(), 0, 0);
}

void BM_MoveDraggingSelection(benchmark::State &state)
{
    TPlan plan;
    for (int i = 0; i < 20; ++i) plan.list->SelectWall(i, true);
    const FPOINT mid{1.5f, 0};
    const QPoint p = plan.Pixel(mid);
    plan.list->dragStart = mid;
    int k = 0;
    plan.list->MouseMove(p.x(), p.y(), 8);
    for (auto _ : state) {
        ++k;
        plan.list->MouseMove(p.x() + (k & 1 ? 7 : -7), p.y(), 8);
        plan.Paint();
    }
}

void BM_Rebuild3DMeshes(benchmark::State &state)
{
    TPlan plan;
    for (int w = 0; w < plan.list->GetWallCount(); w += 2) {
        auto o = std::make_unique<CHole2D>();
        o->Owner = plan.list.get();
        o->WallIndex = w;
        o->Offset = 1;
        o->Width = 0.9f;
        o->Outline = {{0, 0}, {0.9f, 0}, {0.9f, 2.1f}, {0, 2.1f}};
        o->Pending = false;
        plan.list->openings.push_back(std::move(o));
    }
    std::size_t parts = 0;
    for (auto _ : state) {
        plan.list->RefreshOpenings();
        plan.list->AttachOpeningFloors();
        auto object = plan.list->BuildWallsObject();
        for (int r = 0; r < int(plan.list->rooms.size()); ++r) benchmark::DoNotOptimize(plan.list->BuildRoomFloorObject(r));
        parts = object ? object->parts.size() : 0;
    }
    state.counters["parts"] = double(parts);
    state.counters["openings"] = double(plan.list->openings.size());
}

// The rebuild as the program runs it: openings fitted, the walls' object, floors and door
// models replaced in a scene tree (a device that draws nothing stands in for the GL one).
void BM_Rebuild3DScene(benchmark::State &state)
{
    TPlan plan;
    RegisterStandardFillingNames();
    UndoRedo::CreateUndoStack(100);
    RecordingDevice device;
    CMyD3DApp app;
    app.SetDevice(&device);
    CCamera camera(&app);
    const RECT rects[1] = {{0, 0, 1920, 1080}};
    app.Create(rects, 1);
    app.SetViewCamera(0, &camera);
    app.SelectView(0);
    CFurnitureTree tree(&app);
    plan.services.InsertObject = [](CFurnitureTree *t, const shkaf &object, uint32_t flags) { InsertObject(t, &object, flags); };
    const auto wallLinks = ConnectWallScene(*plan.list, &tree);
    const std::unique_ptr<shkaf> door = MakeOpeningModel(2, 0.9f, 2.1f);
    for (int w = 0; w < plan.list->GetWallCount(); w += 2) {
        auto o = std::make_unique<CHole2D>();
        o->Owner = plan.list.get();
        o->Kind = 2;
        o->SetModel(door.get());
        o->WallIndex = w;
        o->Offset = 1;
        o->Pending = false;
        plan.list->openings.push_back(std::move(o));
    }
    plan.list->RebuildRooms();
    for (auto _ : state) WallsBuild3D(*plan.list, &tree);
    int models = 0;
    for (const auto &o : plan.list->openings) models += o->NodeKey != 0;
    state.counters["door models"] = models;
    state.counters["rooms"] = double(plan.list->rooms.size());
    state.counters["nodes"] = tree.Count();
    RemoveWallObjects(*plan.list, &tree);
    plan.list.reset();
    UndoRedo::ClearUndo();
}

BENCHMARK(BM_MoveWhileDrawing)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MoveDraggingCorner)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MoveDraggingSelection)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rebuild3DMeshes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rebuild3DScene)->Unit(benchmark::kMillisecond);

void PrintGoals(TimesReporter::Times &times)
{
    for (const char *name : {"BM_MoveWhileDrawing", "BM_MoveDraggingCorner", "BM_MoveDraggingSelection"})
        if (times.count(name)) PrintGoal(name, times[name], TGoalRelation::Below, 16, " ms");
    for (const char *name : {"BM_Rebuild3DMeshes", "BM_Rebuild3DScene"})
        if (times.count(name)) PrintGoal(name, times[name], TGoalRelation::Below, 50, " ms");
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
