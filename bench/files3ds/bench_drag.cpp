// Frame time while dragging a selection with the mouse in a scene of 202,500 triangles (50
// objects of 4,050 triangles each) in the program's main window at 1920 x 1080 with its four
// views: one mouse move of the drag, sent to the perspective view as the mouse sends it, with
// its render of every view, until the pictures are on the screen (the views' paint and swap),
// beside the same step redrawing the whole scene, the two interleaved; a drag step follows
// another one, as the user's do. Goals: a step under 16 ms, at least 15 times faster than the
// full redraw. Needs a display (xvfb-run -s "-screen 0 1920x1080x24").
#include "../include/Goal.h"
#include "../include/MainWindowBench.h"
#include "engine/Camera.h"
#include "engine/MyD3DApp.h"
#include "engine/ui/ViewHost.h"
#include "framework/Paths.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "scene/FurnitureTree.h"
#include "scene/NodeGeometry.h"
#include "editing/SceneEdit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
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
    TBenchWindow window;
    if (!window.Open()) {
        state.SkipWithError("no main window with four views (no display or OpenGL)");
        return;
    }
    CMyD3DApp &app = window.App();
    CFurnitureTree &tree = *window.Form->FurnitureTree();
    for (int k = 0; k < 50; ++k) {
        const shkaf patch = Patch(45, 0.9f, float(k % 8) - 4, float(k / 8) - 3);  // 4,050 triangles
        InsertObject(&tree, &patch, 0);
    }
    // Every view looks at the whole scene from above and in front.
    for (uint32_t i = 0; i < 4; ++i) {
        app.SetViewRenderMode(i, 0);
        app.SelectView(i);
        app.GetViewCamera(i)->SetViewAndProjection(0, {0.5f * float(i), 9, -9}, {0, 0, 0}, {0, 1, 0}, 0.1f, 100);
    }
    app.SelectView(0);
    tree.DeselectAll();
    TBenchWindow::Idle(100);
    window.Timed([&] { app.Render(); });
    CFurnitureNode *object = tree.GetNodeAt(0);
    // The press point: the middle of the object's top, where it stands now.
    tree.ApplyAllMatrices();
    D3DVECTOR hi, lo;
    GetNodeBounds(object, hi, lo);
    float x = 0, y = 0;
    app.ProjectToScreen({(hi.x + lo.x) / 2, hi.y, (hi.z + lo.z) / 2}, x, y);
    const QPoint press{int(x), int(y)};
    window.Mouse(0, QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
    window.Mouse(0, QEvent::MouseButtonRelease, press, Qt::LeftButton, Qt::NoButton);
    TBenchWindow::Idle(100);
    const bool picked = tree.IsSelected(object);
    // One drag step: a mouse move and its render of every view, until the four pictures are
    // on the screen.
    int step = 0;
    const auto dragStep = [&] {
        const QPoint at = press + QPoint(step % 40, step % 20);
        ++step;
        return window.Timed([&] { window.Mouse(0, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton); });
    };
    window.Mouse(0, QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
    dragStep(); // grips
    window.Late = false;
    // Steps from the views' pictures saved at the press, each after a step that redraws the
    // whole scene (the pictures dropped, then saved again), so both meet the same state of the
    // machine. The first step after the pictures are saved draws each view wholly from them;
    // the steps after it only where the pictures changed: the drag's figure is such a step,
    // the first one's is given beside it.
    constexpr int DragSteps = 3;
    double full = 0, total = 0, first = 0, fullTriangles = 0;
    bool held = picked;
    const D3DVECTOR start{(hi.x + lo.x) / 2, 0, (hi.z + lo.z) / 2};
    for (auto _ : state) {
        app.ReleaseViewSnapshots();
        full += dragStep();
        fullTriangles = double(app.DrawCounts[2]);
        app.SnapshotViews();
        held = held && app.HasViewSnapshot();
        first += dragStep();
        for (int k = 0; k < DragSteps; ++k) total += dragStep();
    }
    tree.ApplyAllMatrices();
    GetNodeBounds(object, hi, lo);
    const bool moved = std::abs((hi.x + lo.x) / 2 - start.x) + std::abs((hi.z + lo.z) / 2 - start.z) > 1e-3f;
    held = held && tree.IsSelected(object);
    window.Mouse(0, QEvent::MouseButtonRelease, press, Qt::LeftButton, Qt::NoButton);
    const double frame = total / double(state.iterations() * DragSteps);
    full /= double(state.iterations());
    first /= double(state.iterations());
    if (!held || !moved)
        state.SkipWithError("the drag did not hold and move the object with the views' pictures");
    else if (window.Late)
        state.SkipWithError("a view's picture did not reach the screen");
    state.counters["frame_ms"] = frame;
    state.counters["first_step_ms"] = first;
    state.counters["full_redraw_ms"] = full;
    state.counters["triangles"] = fullTriangles;
    PrintGoal("drag step in the main window's four views", frame, TGoalRelation::Below, 16, " ms");
    PrintGoal("full redraw step / drag step", frame > 0 ? full / frame : 0, TGoalRelation::AtLeast, 15);
}
BENCHMARK(BM_DragFrame)->Unit(benchmark::kMillisecond)->Iterations(30);

int main(int argc, char **argv)
{
    PrepareViewContexts();
    QApplication application(argc, argv);
    UndoRedo::CreateUndoStack(100);
    // The window's settings and files in a folder of the run's own.
    QTemporaryDir programFolder;
    Paths::SetProgramFolder(programFolder.path());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
