// The waits of the user in the real main window at 1920 x 1080, each until the views' pictures
// are on the screen (paint, composition and swap), beside its anchor in the same run:
// - a kitchen of 30 products of the objects catalogue opened from its file, beside the plain
//   read of the same image (`LoadImage` into a document without views) and one full render;
//   goal: at most twice the read plus one render;
// - the objects catalogue shown and hidden; goal under 50 ms each;
// - a product inserted by the first move over a view, and its undo; goal under 50 ms each;
// - orbiting the perspective view around the kitchen: frames shown per second and renders per
//   frame shown; goal 30 frames a second (or the full redraw's rate, when that is lower) and
//   one render per frame.
// Needs a display: xvfb-run with a 1920 x 1080 screen.
#include "CatalogueDriver.h"
#include "DocumentFixture.h"

#include "catalogue/CatalogueSetup.h"
#include "controls/ui/MessageBox.h"
#include "engine/Camera.h"
#include "engine/MyD3DApp.h"
#include "engine/ui/ViewHost.h"
#include "framework/Paths.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "mainwindow/ui/SDIAppForm.h"
#include "objects/ObjectDatabases.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <memory>

namespace {
using namespace Objects;

double Ms(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

// The main window with the shipped objects catalogue, shown full screen, and a kitchen of 30
// products dropped from the catalogue into view 0 and saved.
struct TKitchen {
    QTemporaryDir root;
    std::unique_ptr<TSDIAppForm> form;
    TCatalogueDriver drive;
    std::vector<C3DViewWidget *> views;
    int swaps = 0, activeSwaps = 0; // of every view since a render after the mark, of view 0
    uint64_t rendersAtMark = 0;
    QString file;

    bool Make()
    {
        SetMessageHook([](QMessageBox::Icon, const QString &, const QString &) { return int(QMessageBox::Ok); });
        Paths::SetProgramFolder(root.path());
        SeedDefaultObjects(DefaultObjectsFolder(), root.path());
        OpenObjectDatabases({}, {}, {});
        if (!Objects::ObjectDatabases()) return false;
        form = std::make_unique<TSDIAppForm>();
        form->SafePromptHook = [] { return TSDIAppForm::SafeNo; };
        form->resize(1920, 1080);
        form->show();
        drive.Form = form.get();
        Settle();
        // A new project starts in the 3D planner, and the saved kitchen opens in it again.
        form->mi3DPlaneClick();
        for (C3DViewWidget *w : form->DrawPanel()->findChildren<C3DViewWidget *>()) {
            views.push_back(w);
            QObject::connect(w, &C3DViewWidget::frameSwapped, [this, w] {
                // A picture shown again before the change's render (a view's window exposed
                // at its new size) is not the change's.
                swaps += form->D3DApp()->RendersDone > rendersAtMark;
                activeSwaps += w->View() == 0;
            });
        }
        Catalogue(true);
        drive.OpenFolder(QStringLiteral("Кухня - нижние модули"));
        const QRect area = drive.View()->geometry();
        for (int i = 0; i < 30; ++i) {
            drive.PressProduct(QStringLiteral("Стол-тумба 600"));
            const QPoint at = area.topLeft() + QPoint(area.width() * (2 + i % 6) / 10, area.height() * (3 + i / 6) / 10);
            drive.ViewMouse(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
            drive.ViewMouse(QEvent::MouseMove, at + QPoint(1, 1), Qt::NoButton, Qt::NoButton);
            drive.Click(at + QPoint(1, 1));
        }
        Catalogue(false);
        file = root.filePath(QStringLiteral("kitchen.3di"));
        return Products() == 30 && form->SaveProjectFile(file);
    }
    ~TKitchen()
    {
        form.reset();
        CloseObjectDatabases();
        SetMessageHook({});
        UndoRedo::ClearUndo();
    }
    int Products() const { return drive.TopCount(); }
    static void Settle()
    {
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
    }
    // Swaps count from here on only once a render has begun.
    void Mark() { rendersAtMark = form->D3DApp()->RendersDone; }
    // Handles events until every view has swapped a picture since the count stood at `from`
    // (the views present as soon as they render, so the swaps may be in already); at most a
    // second.
    void AwaitScreen(int from)
    {
        const int wanted = from + int(views.size());
        QElapsedTimer wait;
        wait.start();
        while (swaps < wanted && wait.elapsed() < 1000) QApplication::processEvents(QEventLoop::AllEvents, 5);
        swaps = std::max(swaps, wanted);
    }
    // One change, timed until its pictures are on the screen.
    double Timed(const std::function<void()> &change)
    {
        AwaitIdle();
        QElapsedTimer t;
        t.start();
        const int from = swaps;
        Mark();
        change();
        AwaitScreen(from);
        return Ms(t);
    }
    void AwaitIdle()
    {
        Settle();
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 30) QApplication::processEvents(QEventLoop::AllEvents, 5);
        swaps = 0;
    }
    void Catalogue(bool shown)
    {
        if (drive.Command("BtnRoomCatalogue")->isChecked() != shown) drive.Command("BtnRoomCatalogue")->trigger();
        Settle();
    }
};

TKitchen *kitchen = nullptr;

bool Ready(benchmark::State &state)
{
    if (kitchen) return true;
    state.SkipWithError("no kitchen: the objects catalogue or the display is missing");
    return false;
}

void BM_OpenProject(benchmark::State &state)
{
    if (!Ready(state)) return;
    QFile in(kitchen->file);
    in.open(QIODevice::ReadOnly);
    const QByteArray image = in.readAll();
    double open = 0, read = 0, render = 0;
    bool opened = true;
    for (auto _ : state) {
        open += kitchen->Timed([&] { opened = kitchen->form->OpenProject(kitchen->file) && opened; });
        {
            TDocumentScene plain;
            QElapsedTimer t;
            t.start();
            plain.Doc->LoadImage(image);
            read += Ms(t);
        }
        CMyD3DApp &app = *kitchen->form->D3DApp();
        kitchen->AwaitIdle();
        QElapsedTimer t;
        t.start();
        app.Render();
        kitchen->form->DrawPanel()->Device().Finish();
        render += Ms(t);
    }
    if (!opened || kitchen->Products() != 30) state.SkipWithError("the kitchen did not open whole");
    const double n = double(state.iterations());
    state.counters["open_ms"] = open / n;
    state.counters["load_image_ms"] = read / n;
    state.counters["full_render_ms"] = render / n;
    state.counters["goal_ms"] = 2 * read / n + render / n;
}
BENCHMARK(BM_OpenProject)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_CatalogueShownAndHidden(benchmark::State &state)
{
    if (!Ready(state)) return;
    QAction *button = kitchen->drive.Command("BtnRoomCatalogue");
    double shown = 0, hidden = 0;
    for (auto _ : state) {
        shown += kitchen->Timed([&] { button->trigger(); });
        hidden += kitchen->Timed([&] { button->trigger(); });
    }
    const double n = double(state.iterations());
    state.counters["shown_ms"] = shown / n;
    state.counters["hidden_ms"] = hidden / n;
    state.counters["goal_ms"] = 50;
}
BENCHMARK(BM_CatalogueShownAndHidden)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_InsertAndUndo(benchmark::State &state)
{
    if (!Ready(state)) return;
    kitchen->Catalogue(true);
    kitchen->drive.OpenFolder(QStringLiteral("Кухня - нижние модули"));
    const QRect area = kitchen->drive.View()->geometry();
    const QPoint at = area.center() + QPoint(0, area.height() / 4);
    double insert = 0, undo = 0;
    const int before = kitchen->Products();
    bool inserted = true;
    for (auto _ : state) {
        kitchen->drive.PressProduct(QStringLiteral("Стол-тумба 600"));
        insert += kitchen->Timed([&] { kitchen->drive.ViewMouse(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton); });
        inserted = inserted && kitchen->Products() == before + 1;
        kitchen->drive.Click(at);
        undo += kitchen->Timed([&] { kitchen->drive.Command("mmaUndo")->trigger(); });
        inserted = inserted && kitchen->Products() == before;
    }
    kitchen->Catalogue(false);
    if (!inserted) state.SkipWithError("the product was not inserted and taken back");
    const double n = double(state.iterations());
    state.counters["insert_ms"] = insert / n;
    state.counters["undo_ms"] = undo / n;
    state.counters["goal_ms"] = 50;
}
BENCHMARK(BM_InsertAndUndo)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_Orbit(benchmark::State &state)
{
    if (!Ready(state)) return;
    CMyD3DApp &app = *kitchen->form->D3DApp();
    app.SelectView(0);
    CCamera *camera = app.GetViewCamera(0);
    if (!camera) {
        state.SkipWithError("no perspective camera");
        return;
    }
    const D3DVECTOR target = camera->m_vTarget, eye = camera->m_vEye, up = camera->m_vUp;
    const float dx = eye.x - target.x, dz = eye.z - target.z;
    // The full redraw's rate: the machine's limit when it is below 30 frames a second.
    kitchen->AwaitIdle();
    QElapsedTimer full;
    full.start();
    for (int i = 0; i < 5; ++i) {
        const int from = kitchen->swaps;
        kitchen->Mark();
        app.Render();
        kitchen->AwaitScreen(from);
    }
    const double fullRate = 5000 / Ms(full);
    // A turn of the camera per turn of the event loop, as mouse moves come; the pictures reach
    // the screen when the window composes.
    double frames = 0, renders = 0, seconds = 0;
    for (auto _ : state) {
        kitchen->AwaitIdle();
        const uint64_t rendersBefore = app.RendersDone;
        const int swapsBefore = kitchen->activeSwaps;
        QElapsedTimer t;
        t.start();
        for (int step = 0; t.elapsed() < 2000; ++step) {
            const float a = 0.02f * float(step);
            camera->SetLookAt({target.x + dx * std::cos(a) - dz * std::sin(a), eye.y, target.z + dx * std::sin(a) + dz * std::cos(a)},
                              target, up);
            app.RenderAllViews = false;
            app.Render();
            QApplication::processEvents();
        }
        while (t.elapsed() < 2100) QApplication::processEvents(QEventLoop::AllEvents, 5);
        seconds += Ms(t) / 1000;
        renders += double(app.RendersDone - rendersBefore);
        frames += double(kitchen->activeSwaps - swapsBefore);
    }
    state.counters["frames_per_s"] = frames / seconds;
    state.counters["full_redraw_per_s"] = fullRate;
    state.counters["frames_goal_per_s"] = std::min(30.0, fullRate);
    state.counters["renders_per_frame"] = frames > 0 ? renders / frames : 0;
    state.counters["renders_per_frame_goal"] = 1;
}
BENCHMARK(BM_Orbit)->Unit(benchmark::kMillisecond)->Iterations(2);
}

int main(int argc, char **argv)
{
    PrepareViewContexts();
    QApplication application(argc, argv);
    UndoRedo::CreateUndoStack(100);
    benchmark::Initialize(&argc, argv);
    {
        TKitchen made;
        if (made.Make()) kitchen = &made;
        benchmark::RunSpecifiedBenchmarks();
        kitchen = nullptr;
    }
    benchmark::Shutdown();
    return 0;
}
