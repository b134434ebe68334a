// Frame time of four views of a 200,000-triangle scene beside a minimal reference renderer
// that draws the same buffers with one shader and no state changes, and the time of one
// pick against 500,000 triangles. The frame benchmark needs a display (xvfb-run).
#include "engine/Camera.h"
#include "engine/MyD3DApp.h"
#include "engine/ui/ViewHost.h"
#include "../include/Goal.h"
#include "../include/TimeKeeper.h"
#include "../include/WavyPatch.h"

#include <QApplication>
#include <QPainter>
#include <QSurfaceFormat>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

using BenchMeshes::Patch;

// Holds the application with the cameras and patches put into it. `app` must be set before Build
// or Cameras runs, as both use it at once; the cameras are declared after it and so are destroyed
// first.
struct Scene {
    std::unique_ptr<CMyD3DApp> app;
    std::vector<std::unique_ptr<CCamera>> cameras;

    void Build(int meshes, int n)
    {
        // The smallest square grid that takes all the patches, centred on the origin with a pitch
        // of 1. For 50 meshes that is 8 columns: x runs from -3.5 to 3.5, and the last patch, k =
        // 49, stands at (-2.5, 2.5).
        const int columns = int(std::ceil(std::sqrt(double(meshes))));
        for (int k = 0; k < meshes; ++k) {
            auto entry = std::make_unique<_COMPLEXMESH>();
            entry->SetMesh(Patch(n, 0.9f));
            entry->GetMesh()->Matrix = TranslationMatrix(
                {float(k % columns) - (columns - 1) / 2.0f, float(k / columns) - (columns - 1) / 2.0f, 0});
            // The edges are computed from the entry's own mesh, so SetMesh comes first; the entry
            // is given away on the next line and cannot be used after it.
            entry->Edges = app->Canvas().AdoptMeshEdges(BuildMeshEdges(*entry->GetMesh()));
            app->AddSceneMesh(std::move(entry));
        }
    }
    void Cameras(const RECT *rects, uint32_t count, float distance)
    {
        for (uint32_t i = 0; i < count; ++i) {
            cameras.push_back(std::make_unique<CCamera>(app.get()));
            app->SetViewCamera(i, cameras.back().get());
            app->SetViewRenderMode(i, 0);
            app->SelectView(i);
            // The views differ only in the x of the first vector: 0, 0.5, 1 and 1.5 for four
            // views, so each shows the same patches from a slightly different place.
            cameras.back()->SetViewAndProjection(0, {0.5f * float(i), 0.3f, -distance}, {0, 0, 0}, {0, 1, 0}, 0.1f, 100);
        }
    }
};

// Each iteration renders the four views with the engine, then draws the same meshes with the same
// camera matrices through DrawReference. The figures compared are medians from this function's own
// clock; the library's time covers both halves together.
void BM_FourViewsFrame(benchmark::State &state)
{
    // Declared before the scene, so the host outlives the application it was given.
    C3DViewHost host;
    Scene scene;
    scene.app = std::make_unique<CMyD3DApp>();
    host.SetApplication(scene.app.get());
    const RECT rects[4] = {{0, 0, 400, 300}, {400, 0, 800, 300}, {0, 300, 400, 600}, {400, 300, 800, 600}};
    if (scene.app->Create(rects, 4) != S_OK) {
        state.SkipWithError("no OpenGL device");
        return;
    }
    scene.Cameras(rects, 4, 9);
    D3DLIGHT7 light;
    InitLight(light, D3DLIGHT_DIRECTIONAL, 0.2f, -0.5f, 1);
    scene.app->SetLight(0, light);
    scene.Build(50, 45); // 50 x 4050 = 202,500 triangles
    GLRenderDevice &device = host.Device();
    std::vector<CD3DMesh *> meshes;
    for (_COMPLEXMESH *m : scene.app->SceneMeshes)
        meshes.push_back(m->GetMesh());
    using Clock = std::chrono::steady_clock;
    std::vector<double> engine, reference;
    // Warm up: buffers uploaded, shaders compiled.
    scene.app->Render();
    // Work left over from the warm-up must be done before the first clock reading, or the first
    // engine frame would pay for it.
    device.Finish();
    for (auto _ : state) {
        auto t0 = Clock::now();
        // Set again for every frame, so the measurement does not depend on what the previous
        // Render left in the flag.
        scene.app->RenderAllViews = true;
        scene.app->Render();
        // Finish stands before each closing clock reading, so that drawing still queued is charged
        // to the side that issued it. The reading t1 ends the engine's interval and starts the
        // reference's.
        device.Finish();
        auto t1 = Clock::now();
        for (uint32_t i = 0; i < 4; ++i) {
            scene.app->SelectView(i);
            device.BeginScene(0xFFFFFF);
            D3DMATRIX vp;
            MultiplyMatrix(vp, scene.cameras[i]->m_matView, scene.cameras[i]->m_matProj);
            device.DrawReference(meshes, vp);
        }
        device.Finish();
        auto t2 = Clock::now();
        engine.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        reference.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    }
    // Medians: a shared machine's stalls do not move them.
    auto median = [](std::vector<double> v) {
        // Sorts its own copy, as the vector comes by value. With 31 frames it returns element 15,
        // which has 15 frames on either side; an empty vector gives 0.
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    const double engineMs = median(engine), referenceMs = median(reference);
    state.counters["engine_ms"] = engineMs;
    state.counters["reference_ms"] = referenceMs;
    const double ratio = referenceMs > 0 ? engineMs / referenceMs : 0;
    state.counters["ratio"] = ratio;
    std::printf("four views: medians of %zu frames\n", engine.size());
    PrintGoal("four views: engine / reference frame time", ratio, TGoalRelation::AtMost, 1.5);
    state.counters["triangles"] = double(scene.app->DrawCounts[2]);
    // Takes the front entry until none is left, rather than iterating over a container that the
    // call changes. The raw pointers in `meshes` must not be used from here on.
    while (!scene.app->SceneMeshes.empty())
        scene.app->RemoveSceneMesh(scene.app->SceneMeshes.front());
    scene.app->ReleaseEnvironment();
}
BENCHMARK(BM_FourViewsFrame)->Unit(benchmark::kMillisecond)->Iterations(31);

// A device that draws nothing: picking needs only the cameras and the meshes.
class NoDevice : public IRenderDevice {
public:
    // Open, OpenView and IsOpen report success without making any graphics context, so the
    // application can be set up on this device.
    HRESULT Open(const std::vector<RECT> &) override { return S_OK; }
    HRESULT OpenView(int, const RECT &) override { return S_OK; }
    void Release() override {}
    bool IsOpen() const override { return true; }
    TDeviceCaps Caps() const override { return {4096, 4096}; }
    void SelectView(int) override {}
    HRESULT Present(int) override { return S_OK; }
    // Reports that no scene was begun, in keeping with the empty drawing methods.
    bool BeginScene(uint32_t) override { return false; }
    void EndScene() override {}
    void SetViewProjection(const D3DMATRIX &, const D3DMATRIX &) override {}
    void SetWorld(const D3DMATRIX &) override {}
    void SetLight(int, const D3DLIGHT7 *) override {}
    void SetLighting(bool) override {}
    void SetLocalViewer(bool) override {}
    void SetDepthTest(bool) override {}
    bool DepthTest() const override { return true; }
    void SetDepthWrite(bool) override {}
    void SetBlend(bool) override {}
    void DrawTriangles(CD3DMesh &, uint32_t, uint32_t, const TDrawMaterial &) override {}
    void DrawLines(const std::vector<D3DVECTOR> &, uint32_t) override {}
    std::unique_ptr<TDeviceResource> MakeTexture(const TextureContainer &) override { return nullptr; }
    void Paint(const std::function<void(QPainter &)> &, const QRegion &) override {}
    bool SnapshotView(int) override { return false; }
    bool RestoreSnapshot(int) override { return false; }
    void ReleaseSnapshot(int) override {}
};

// Times one pick in a single 800 x 600 view, with the triangles in one mesh or spread over 100.
// The device is declared before the scene because the application is handed its bare address.
void BM_Pick(benchmark::State &state)
{
    NoDevice device;
    Scene scene;
    scene.app = std::make_unique<CMyD3DApp>();
    scene.app->SetDevice(&device);
    const RECT rect{0, 0, 800, 600};
    scene.app->Create(&rect, 1);
    scene.Cameras(&rect, 1, 12);
    const int meshes = int(state.range(0));
    // Keeps the total the same for each argument: 1 mesh gives n = 500, and 100 meshes give n = 50
    // with 5,000 triangles each, 500,000 in both cases.
    const int n = int(std::lround(std::sqrt(500000.0 / 2 / meshes))); // 2 n^2 triangles per mesh
    scene.Build(meshes, n);
    int hits = 0;
    for (auto _ : state) {
        scene.app->OnViewNotify(1, 1); // forget the cached pick
        // The pixel lies 5 away from the view's centre (400, 300) in each direction. Counting the
        // hits also uses the result of the call.
        hits += scene.app->PickMesh(395, 305) != nullptr;
    }
    state.counters["triangles"] = double(meshes) * 2 * n * n;
    // Is 1 if at least one pick found a mesh, which tells a timed hit from a timed miss.
    state.counters["hit"] = hits > 0;
    scene.app->RemoveAllComplexMeshes();
}
BENCHMARK(BM_Pick)->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    PrepareViewContexts();
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    TTimeKeeper reporter([](const TTimeKeeper &times) {
        // These names must match the arguments BM_Pick is registered with. A benchmark without a
        // positive time, such as one left out by a filter, prints no goal.
        for (const char *meshes : {"1", "100"})
            if (const double pick = times.Time(std::string("BM_Pick/") + meshes); pick > 0)
                PrintGoal(std::string("pick against 500,000 triangles in ") + meshes + " meshes", pick, TGoalRelation::Below, 30,
                          " ms");
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
