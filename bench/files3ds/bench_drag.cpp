// Frame time while dragging a selection with the mouse in a scene of 202,500 triangles (50
// objects of 4,050 triangles each) shown in four OpenGL views: one mouse move of the drag,
// with its render of every view, per iteration. Needs a display (xvfb-run).
#include "engine/Camera.h"
#include "engine/Controler.h"
#include "engine/MyD3DApp.h"
#include "engine/SceneDrawing.h"
#include "engine/ui/ViewHost.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "scene/FurnitureTree.h"
#include "scene/NodeGeometry.h"
#include "editing/SceneEdit.h"

#include <QApplication>
#include <QSurfaceFormat>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>

namespace {
// A wavy patch of n x n quads (2 n^2 triangles) lying on the floor.
shkaf Patch(int n, float size, float x0, float z0)
{
    shkaf object;
    Obj part;
    part.name = QStringLiteral("patch");
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            ObjVertex v;
            v.x = x0 + size * float(i) / float(n);
            v.z = z0 + size * float(j) / float(n);
            v.y = 0.05f + 0.05f * std::sin(v.x * 20) * std::cos(v.z * 20);
            part.vertices.push_back(v);
        }
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const int a = j * (n + 1) + i, b = a + 1, c = a + n + 1, d = c + 1;
            ObjFace f1, f2;
            f1.a = a, f1.b = d, f1.c = c;
            f2.a = a, f2.b = b, f2.c = d;
            part.faces.push_back(f1);
            part.faces.push_back(f2);
        }
    object.parts.push_back(std::move(part));
    return object;
}
}

void BM_DragFrame(benchmark::State &state)
{
    UndoRedo::CreateUndoStack(100);
    C3DViewHost host;
    auto app = std::make_unique<CMyD3DApp>();
    host.SetApplication(app.get());
    const RECT rects[4] = {{0, 0, 400, 300}, {400, 0, 800, 300}, {0, 300, 400, 600}, {400, 300, 800, 600}};
    if (app->Create(rects, 4) != S_OK) {
        state.SkipWithError("no OpenGL device");
        return;
    }
    std::vector<std::unique_ptr<CCamera>> cameras;
    for (uint32_t i = 0; i < 4; ++i) {
        cameras.push_back(std::make_unique<CCamera>(app.get()));
        app->SetViewCamera(i, cameras.back().get());
        app->SetViewRenderMode(i, 0);
        app->SelectView(i);
        cameras.back()->SetViewAndProjection(0, {0.5f * float(i), 9, -9}, {0, 0, 0}, {0, 1, 0}, 0.1f, 100);
    }
    D3DLIGHT7 light;
    InitLight(light, D3DLIGHT_DIRECTIONAL, 0.2f, -1, 0.5f);
    app->SetLight(0, light);
    app->SelectView(0);
    {
        CControler controler;
        controler.m_pApp = app.get();
        CFurnitureTree tree(app.get());
        tree.SetController(&controler);
        BindFurnitureTree(*app, &tree);
        for (int k = 0; k < 50; ++k) {
            const shkaf patch = Patch(45, 0.9f, float(k % 8) - 4, float(k / 8) - 3);  // 4,050 triangles
            InsertObject(&tree, &patch, 0);
        }
        host.LayoutViews();
        host.show();
        QApplication::processEvents();
        CFurnitureNode *object = tree.GetNodeAt(0);
        D3DVECTOR hi, lo;
        GetNodeBounds(object, hi, lo);
        float x = 0, y = 0;
        app->ProjectToScreen({(hi.x + lo.x) / 2, hi.y, (hi.z + lo.z) / 2}, x, y);
        SetMouseMode(5, 0);
        app->Render();
        host.Device().Finish();
        OnMouseDown(&tree, 0, 0x08, int(x), int(y));
        double total = 0;
        int step = 0;
        for (auto _ : state) {
            const auto t0 = std::chrono::steady_clock::now();
            app->BeginUpdate();
            OnMouseMove(&tree, true, 0x08, int(x) + (step % 40), int(y) + (step % 20));
            app->EndUpdate();
            host.Device().Finish();
            total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            ++step;
        }
        OnMouseUp(&tree, 0, 0, int(x), int(y));
        state.counters["frame_ms"] = total / double(state.iterations());
        state.counters["triangles"] = double(app->DrawCounts[2]);
        controler.Select(nullptr);
        BindFurnitureTree(*app, nullptr);
    }
    app->ReleaseEnvironment();
    SetMouseMode(0, 0);
}
BENCHMARK(BM_DragFrame)->Unit(benchmark::kMillisecond)->Iterations(40);

int main(int argc, char **argv)
{
    PrepareViewContexts();
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
