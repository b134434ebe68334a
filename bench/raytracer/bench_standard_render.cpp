// The standard render of 2 x 1024 x 768 (shadows of two lamps, mirrors, read-back, the JPEG of
// the print picture), from the render's start time, beside one plain frame of 2048 x 1536 of the
// same 200,000-triangle scene read back. Goals: within 3x of the plain frame, under 3 s. The
// whole call, with the window's setup and the plain frame before the start time, is shown too.
// Needs a display (xvfb-run).
#include "engine/Camera.h"
#include "engine/MyD3DApp.h"
#include "engine/ui/GLRenderDevice.h"
#include "engine/ui/ViewHost.h"
#include "framework/Paths.h"
#include "raytracer/RenderSettings.h"
#include "raytracer/ui/RenderWindow.h"

#include "Goal.h"
#include "TimeKeeper.h"
#include "WavyPatch.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>

namespace {

using BenchMeshes::Patch;

double gWholeMs = 0; // the last run's whole call, first plain frame and setup included

struct TScene {
    GLRenderDevice device;
    std::unique_ptr<CMyD3DApp> app;
    std::unique_ptr<CCamera> camera;
    TRenderServices services;

    bool Build(int w, int h)
    {
        app = std::make_unique<CMyD3DApp>();
        app->SetDevice(&device);
        const RECT rect{0, 0, w, h};
        if (app->Create(&rect, 1) != S_OK) return false;
        camera = std::make_unique<CCamera>(app.get());
        app->SetViewCamera(0, camera.get());
        app->SetViewRenderMode(0, 0);
        app->SelectView(0);
        camera->SetViewAndProjection(0, {0.5f, 2.0f, -9}, {0, 0, 0}, {0, 1, 0}, 0.1f, 100);
        camera->Resize(unsigned(w), unsigned(h));
        // 100 meshes of 2000 triangles: 200,000.
        for (int k = 0; k < 100; ++k) {
            auto entry = std::make_unique<_COMPLEXMESH>();
            entry->SetMesh(Patch(32, 0.9f));
            entry->GetMesh()->Matrix = TranslationMatrix({float(k % 10) - 4.5f, float(k / 10) - 4.5f, 0});
            app->AddSceneMesh(std::move(entry));
        }
        for (uint32_t slot : {6u, 7u}) {
            D3DLIGHT7 light;
            InitLight(light, D3DLIGHT_POINT, slot == 6 ? -3.0f : 3.0f, 3, -6);
            app->SetLight(slot, light);
        }
        services.App = app.get();
        services.ShadowLampSlots = [] { return std::vector<int32_t>{6, 7}; };
        return true;
    }
};

void BM_PlainFrame(benchmark::State &state)
{
    TScene scene;
    if (!scene.Build(2048, 1536)) {
        state.SkipWithError("no OpenGL device");
        return;
    }
    // Not timed: the first frame compiles the shaders and uploads the meshes.
    scene.app->RenderNow();
    for (auto _ : state) {
        scene.app->RenderNow();
        benchmark::DoNotOptimize(scene.device.ViewImage(0));
    }
}
// Enough frames and renders that a single slow one (another process's turn) weighs little.
BENCHMARK(BM_PlainFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

// Timed from the render's start time (after its first plain frame, where the render window's
// own time starts) to the print picture written and shown halved; whole_ms is the whole call.
void BM_StandardRender(benchmark::State &state)
{
    TScene scene;
    if (!scene.Build(1024, 768)) {
        state.SkipWithError("no OpenGL device");
        return;
    }
    TRenderDlg window(scene.services);
    RenderSettings().StandardAntialias = true;
    // Not timed, as the plain frame's first: the shadow passes' shaders and buffers are made.
    if (!window.RenderPicture(1024, 768)) {
        state.SkipWithError("the render failed");
        return;
    }
    double whole = 0;
    for (auto _ : state) {
        QElapsedTimer call;
        call.start();
        if (!window.RenderPicture(1024, 768)) {
            state.SkipWithError("the render failed");
            return;
        }
        state.SetIterationTime(double(window.StartTime().nsecsElapsed()) / 1e9);
        whole += double(call.nsecsElapsed()) / 1e6;
    }
    state.counters["whole_ms"] = gWholeMs = whole / double(state.iterations());
}
BENCHMARK(BM_StandardRender)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(4);

} // namespace

int main(int argc, char **argv)
{
    PrepareViewContexts();
    QApplication application(argc, argv);
    QTemporaryDir root;
    Paths::SetProgramFolder(root.path());
    benchmark::Initialize(&argc, argv);
    TTimeKeeper keeper([](const TTimeKeeper &k) {
        const double plain = k.Time("BM_PlainFrame"), render = k.Time("BM_StandardRender");
        if (plain <= 0 || render <= 0) return;
        PrintGoal("standard render 2 x 1024 x 768 from its start time", render, TGoalRelation::Below, 3000, " ms");
        PrintGoal("standard render / plain 2048 x 1536 frame", render / plain, TGoalRelation::AtMost, 3);
        std::printf("the whole call (setup and the first plain frame too): %.0f ms, %.2f x the plain frame\n", gWholeMs,
                    gWholeMs / plain);
    });
    benchmark::RunSpecifiedBenchmarks(&keeper);
    benchmark::Shutdown();
    return 0;
}
