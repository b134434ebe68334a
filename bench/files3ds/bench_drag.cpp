// Frame time while dragging a selection with the mouse in a scene of 202,500 triangles (50
// objects of 4,050 triangles each) shown in four OpenGL views of a 1920 x 1080 window: one
// mouse move of the drag, with its render of every view, until the pictures are on the screen
// (the views' paint and swap), beside the same step redrawing the
// whole scene, the two interleaved; a drag step follows another one, as the user's do. Goals: a step under 16 ms, at least 15 times faster than
// the full redraw. Needs a display (xvfb-run with a 1920 x 1080 screen).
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
#include <QElapsedTimer>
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

// Waits until every shown view has put its picture on the screen since the count stood at
// `from` (the views present as soon as they render), handling events meanwhile; false when
// one did not within a second.
bool AwaitSwaps(const std::vector<C3DViewWidget *> &views, int from, int &swaps)
{
    const int wanted = from + int(views.size());
    QElapsedTimer wait;
    wait.start();
    while (swaps < wanted && wait.elapsed() < 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    swaps = wanted;
    return wait.elapsed() < 1000;
}

void BM_DragFrame(benchmark::State &state)
{
    UndoRedo::CreateUndoStack(100);
    // Four views filling a full-screen window, as the user meets them.
    constexpr int W = 1920, H = 1080;
    C3DViewHost host;
    host.resize(W, H);
    auto app = std::make_unique<CMyD3DApp>();
    host.SetApplication(app.get());
    const RECT rects[4] = {{0, 0, W / 2, H / 2}, {W / 2, 0, W, H / 2}, {0, H / 2, W / 2, H}, {W / 2, H / 2, W, H}};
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
        app->SetFurnitureTree(&tree);
        for (int k = 0; k < 50; ++k) {
            const shkaf patch = Patch(45, 0.9f, float(k % 8) - 4, float(k / 8) - 3);  // 4,050 triangles
            InsertObject(&tree, &patch, 0);
        }
        host.LayoutViews();
        host.show();
        std::vector<C3DViewWidget *> views;
        int swaps = 0;
        for (C3DViewWidget *w : host.findChildren<C3DViewWidget *>()) {
            views.push_back(w);
            QObject::connect(w, &C3DViewWidget::frameSwapped, [&swaps] { ++swaps; });
        }
        // The views' windows show once the server exposes them; each presents then, and once
        // more when its geometry has settled (a timer after the expose). The timed steps start
        // after that: its pictures counted as a step's made each later step return before its
        // own pictures reached the screen.
        QElapsedTimer shown;
        shown.start();
        while (swaps < int(views.size()) && shown.elapsed() < 2000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        for (const qint64 settled = shown.elapsed() + 500; shown.elapsed() < settled;)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        int from = swaps;
        app->Render();
        AwaitSwaps(views, from, swaps);
        CFurnitureNode *object = tree.GetNodeAt(0);
        float x = 0, y = 0;
        // The press point: the middle of the object's top, where it stands now.
        tree.ApplyAllMatrices();
        D3DVECTOR hi, lo;
        GetNodeBounds(object, hi, lo);
        app->ProjectToScreen({(hi.x + lo.x) / 2, hi.y, (hi.z + lo.z) / 2}, x, y);
        // One drag step: a mouse move and its render of every view, until the four pictures
        // are on the screen.
        int step = 0;
        bool swapped = true;
        const auto dragStep = [&] {
            const auto t0 = std::chrono::steady_clock::now();
            const int from = swaps;
            app->BeginUpdate();
            OnMouseMove(&tree, true, SS_LEFT, int(x) + (step % 40), int(y) + (step % 20));
            app->EndUpdate();
            swapped = AwaitSwaps(views, from, swaps) && swapped;
            ++step;
            return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        };
        SetMouseMode(MOUSE_MODE_MOVE, 0);
        OnMouseDown(&tree, 0, SS_LEFT, int(x), int(y));
        dragStep(); // grips: nothing moves yet, so no view need show a new picture
        swapped = true;
        // Steps from the views' pictures saved at the press, each after a step that redraws
        // the whole scene (the pictures dropped, then saved again), so both meet the same
        // state of the machine. The first step after the pictures are saved draws each view
        // wholly from them; the steps after it only where the pictures changed: the drag's
        // figure is such a step, the first one's is given beside it.
        constexpr int DragSteps = 3;
        double full = 0, total = 0, first = 0, fullTriangles = 0;
        bool held = !tree.Selection().empty();
        for (auto _ : state) {
            app->ReleaseViewSnapshots();
            full += dragStep();
            fullTriangles = double(app->DrawCounts[2]);
            app->SnapshotViews();
            held = held && app->HasViewSnapshot();
            first += dragStep();
            for (int k = 0; k < DragSteps; ++k)
                total += dragStep();
        }
        held = held && !tree.Selection().empty();
        OnMouseUp(&tree, 0, 0, int(x), int(y));
        const double frame = total / double(state.iterations() * DragSteps);
        full /= double(state.iterations());
        first /= double(state.iterations());
        if (!held)
            state.SkipWithError("the drag did not hold the object with the views' pictures");
        else if (!swapped)
            state.SkipWithError("a view's picture did not reach the screen");
        state.counters["frame_ms"] = frame;
        state.counters["frame_goal_ms"] = 16;
        state.counters["first_step_ms"] = first;
        state.counters["full_redraw_ms"] = full;
        state.counters["speedup"] = frame > 0 ? full / frame : 0;
        state.counters["speedup_goal"] = 15;
        state.counters["triangles"] = fullTriangles;
        controler.Select(nullptr);
        app->SetFurnitureTree(nullptr);
    }
    app->ReleaseEnvironment();
    SetMouseMode(0, 0);
}
BENCHMARK(BM_DragFrame)->Unit(benchmark::kMillisecond)->Iterations(30);

int main(int argc, char **argv)
{
    PrepareViewContexts();
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
