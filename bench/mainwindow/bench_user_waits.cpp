// The waits of the user in the real main window at 1920 x 1080 with its four views, over a kitchen
// of 30 products put in by the mouse from the shipped objects catalogue (the four board-built
// cabinets with their fittings among kitchen units, two worktop runs and a plinth run over the
// base units, tables and chairs). Each wait is timed until its pictures are on the screen, beside its anchor in the same
// run where it has one:
// - a kitchen unit dragged by the mouse in the perspective view, one mouse move: goal < 16 ms;
// - orbiting the perspective view through the mouse moves of the camera's rotate tool: frames
//   shown per second, goal >= 30, and one render a frame;
// - the kitchen opened from its file, beside the plain read of the same image (`LoadImage` into a
//   document without views) and one full render: goal at most twice the read plus one render;
// - the objects catalogue shown and hidden; a product inserted by the first move over a view,
//   and its undo: goals under 50 ms each;
// - "Каталоги" > "Фурнитура" opened, until the catalogue's window is painted: goal < 1 s;
// - with 270 more products (300 in all), a board cabinet dragged by the mouse: goal < 33 ms.
// Needs a display: xvfb-run -s "-screen 0 1920x1080x24".
#include "../include/Goal.h"
#include "../include/MainWindowBench.h"
#include "CatalogueDriver.h"
#include "DocumentFixture.h"
#include "ScenePoints.h"
#include "ShippedCatalogues.h"

#include "fittings/ui/FittingsDBForm.h"
#include "geometry/D3DMath.h"
#include "objects/ui/FormInsertVarLength.h"
#include "framework/Paths.h"
#include "scene/FurnitureAbout.h"

#include <QAction>
#include <QFile>
#include <QTemporaryDir>
#include <QToolButton>

#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>

namespace {
using namespace Objects;

struct TDrop {
    const char *Folder, *Product;
    float X, Y; // where it is dropped: fractions of view 0's width and height
};
// The kitchen: a row of base units (two of them board-built cabinets), wall units above a second
// row with the two other board-built cabinets, the dining corner; then the long items run
// over the base row.
constexpr const char *kBase = "Кухня - нижние модули", *kWall = "Кухня - верхние модули", *kBoards = "Корпусная мебель";
constexpr TDrop kKitchen[] = {
    {kBase, "Стол-тумба 600", 0.12f, 0.5f},        {kBase, "Стол-тумба 400", 0.2f, 0.5f},
    {kBoards, "Тумба с полкой 600", 0.28f, 0.5f},  {kBase, "Стол-тумба под мойку 800", 0.36f, 0.5f},
    {kBase, "Стол-тумба 600", 0.44f, 0.5f},        {kBase, "Стол-тумба 600", 0.56f, 0.5f},
    {kBoards, "Тумба с ящиками 400", 0.64f, 0.5f}, {kBase, "Стол-тумба 800", 0.72f, 0.5f},
    {kBase, "Стол-тумба 400", 0.8f, 0.5f},         {kBase, "Стол-тумба 600", 0.88f, 0.5f},
    {kWall, "Шкаф навесной 600", 0.12f, 0.3f},     {kWall, "Шкаф навесной 600", 0.24f, 0.3f},
    {kBoards, "Шкаф навесной 800", 0.36f, 0.3f},   {kWall, "Шкаф навесной 400", 0.48f, 0.3f},
    {kWall, "Шкаф навесной 600", 0.6f, 0.3f},      {kWall, "Шкаф навесной 600", 0.72f, 0.3f},
    {kBoards, "Шкаф платяной 1000", 0.9f, 0.3f},   {"Столы", "Стол обеденный 1200", 0.3f, 0.8f},
    {"Столы", "Стол круглый", 0.7f, 0.8f},         {"Стулья", "Стул", 0.2f, 0.8f},
    {"Стулья", "Стул", 0.4f, 0.8f},                {"Стулья", "Стул", 0.3f, 0.7f},
    {"Стулья", "Стул", 0.3f, 0.92f},               {"Стулья", "Стул высокий", 0.6f, 0.8f},
    {"Стулья", "Стул высокий", 0.8f, 0.8f},        {"Стулья", "Табурет барный", 0.7f, 0.7f},
    {"Стулья", "Табурет барный", 0.7f, 0.92f}};
// The long items: each runs from the unit `from` to the unit `to` of the base row.
struct TRun {
    const char *Folder, *Product;
    int From, To;
};
constexpr TRun kRuns[] = {{"Столешницы", "Столешница 2400", 0, 4}, {"Столешницы", "Столешница 2400", 5, 9},
                          {"Цоколи и панели", "Цоколь 2000", 0, 9}};

// The main window with the shipped catalogues, and the kitchen dropped into view 0 and saved.
struct TKitchen {
    QTemporaryDir root;
    TBenchWindow window;
    TCatalogueDriver drive;
    QString file;

    bool Make()
    {
        Paths::SetProgramFolder(root.path());
        OpenShippedCatalogues(root.path());
        if (!Catalogue::CatalogueDatabases() || !Objects::ObjectDatabases()) return false;
        if (!window.Open()) return false;
        drive.Form = window.Form.get();
        std::vector<CFurnitureNode *> dropped;
        for (const TDrop &d : kKitchen) {
            CFurnitureNode *made = Drop(d.Folder, d.Product, d.X, d.Y);
            if (!made) return false;
            dropped.push_back(made);
        }
        // The two rows straightened along the wall, side by side, the wardrobe after them.
        float baseX = -2.9f, wallX = -2.9f;
        for (std::size_t i = 0; i < dropped.size(); ++i) {
            if (i < 10) baseX = PlaceAt(dropped[i], baseX);
            else if (i < 16) wallX = PlaceAt(dropped[i], wallX);
            else if (i == 16) PlaceAt(dropped[i], 3.2f);
        }
        window.App().Render();
        const std::vector<CFurnitureNode *> base(dropped.begin(), dropped.begin() + 10);
        for (const TRun &r : kRuns)
            if (!Run(r.Folder, r.Product, base[std::size_t(r.From)], base[std::size_t(r.To)])) return false;
        Catalogue(false);
        file = root.filePath(QStringLiteral("kitchen.3di"));
        return Products() == 30 && window.Form->SaveProjectFile(file);
    }
    ~TKitchen() { window.Form.reset(); CloseShippedCatalogues(); }
    int Products() const { return drive.TopCount(); }
    void Catalogue(bool shown)
    {
        if (drive.Command("BtnRoomCatalogue")->isChecked() != shown) drive.Command("BtnRoomCatalogue")->trigger();
        QApplication::processEvents();
    }
    // The folder opened from the catalogue's top, where the last one was opened.
    bool OpenFolder(const QString &folder)
    {
        for (int up = 0; up < 3 && !drive.ItemAt(folder); ++up) drive.Browser()->btnUp->click();
        return drive.OpenFolder(folder);
    }
    // The product of the folder pressed in the catalogue's list.
    bool Press(const char *folder, const char *product)
    {
        Catalogue(true);
        const QString name = QString::fromUtf8(product);
        if (!drive.ItemAt(name)) OpenFolder(QString::fromUtf8(folder));
        if (drive.PressProduct(name)) return true;
        std::fprintf(stderr, "no product \"%s\" in \"%s\"\n", product, folder);
        return false;
    }
    QPoint InView(float x, float y) const
    {
        const QRect area = drive.View()->geometry();
        return area.topLeft() + QPoint(int(float(area.width()) * x), int(float(area.height()) * y));
    }
    std::vector<CFurnitureNode *> Objects() const
    {
        std::vector<CFurnitureNode *> all;
        for (CFurnitureNode *n = window.Form->FurnitureTree()->GetFirst(); n; n = n->GetNext()) all.push_back(n);
        return all;
    }
    // The product dropped at a point of a view (fractions of its size); the new object.
    CFurnitureNode *Drop(const char *folder, const char *product, float x, float y, int view = 0)
    {
        const std::vector<CFurnitureNode *> before = Objects();
        if (!Press(folder, product)) return nullptr;
        const QRect area = window.View(view)->geometry();
        const QPoint p = area.topLeft() + QPoint(int(float(area.width()) * x), int(float(area.height()) * y));
        window.Mouse(view, QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
        window.Mouse(view, QEvent::MouseMove, p + QPoint(1, 1), Qt::NoButton, Qt::NoButton);
        window.Mouse(view, QEvent::MouseButtonPress, p + QPoint(1, 1), Qt::LeftButton, Qt::LeftButton);
        window.Mouse(view, QEvent::MouseButtonRelease, p + QPoint(1, 1), Qt::LeftButton, Qt::NoButton);
        const std::vector<CFurnitureNode *> after = Objects();
        if (after.size() == before.size() + 1)
            for (CFurnitureNode *n : after)
                if (std::find(before.begin(), before.end(), n) == before.end()) return n;
        std::fprintf(stderr, "\"%s\" was not dropped\n", product);
        return nullptr;
    }
    // A click of the left button at a point of the drawing panel over a view, after the double
    // click interval since the last.
    void Click(int view, QPoint at, Qt::KeyboardModifiers keys = Qt::NoModifier) const
    {
        TBenchWindow::Idle(QApplication::doubleClickInterval() + 50);
        window.Mouse(view, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, keys);
        window.Mouse(view, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, keys);
        TBenchWindow::Idle();
    }
    // The objects' mode ("Объекты" down): the mouse picks and moves objects.
    void ObjectsMode()
    {
        for (int press = 0; press < 2 && GetMouseMode() != MOUSE_MODE_MOVE; ++press) drive.Command("BtnObjects")->trigger();
    }
    // 270 stools beside the kitchen: 27 dropped in the plan view in three rows, then taken,
    // copied and pasted nine times.
    void AddStools()
    {
        CFurnitureTree &tree = *window.Form->FurnitureTree();
        std::vector<CFurnitureNode *> stools;
        for (int i = 0; i < 27; ++i) {
            CFurnitureNode *stool = Drop("Стулья", "Табурет", 0.55f + 0.045f * float(i % 9), 0.12f + 0.07f * float(i / 9), 2);
            if (!stool) return;
            stools.push_back(stool);
        }
        Catalogue(false);
        ObjectsMode();
        tree.DeselectAll();
        for (CFurnitureNode *stool : stools)
            Click(2, OnScreen(stool, {0.5f, 1, 0.5f}, 2), stool == stools.front() ? Qt::NoModifier : Qt::ShiftModifier);
        const int taken = int(tree.Selection().size());
        drive.Command("mmaCopy")->trigger();
        while (taken > 0 && Products() + taken <= 300) drive.Command("mmaInsert")->trigger();
        tree.DeselectAll();
        for (int i = 0; Products() < 300 && i < 30; ++i)
            if (!Drop("Стулья", "Табурет", 0.55f + 0.045f * float(i % 9), 0.33f + 0.07f * float(i / 9), 2)) return;
    }
    // The object moved along x to start at `x`, its back at the wall (z = 1); where it ends.
    float PlaceAt(CFurnitureNode *node, float x) const
    {
        CFurnitureTree &tree = *window.Form->FurnitureTree();
        D3DVECTOR lo, hi;
        StartEmptyBox(lo, hi);
        node->GetAbout()->AddCarriedBox(lo, hi);
        D3DMATRIX m = node->GetAbout()->m_mLocal;
        m(3, 0) += x - lo.x;
        m(3, 2) += 1 - lo.z;
        tree.SetNodeMatrix(node, m);
        tree.ApplyMatrix(node, nullptr);
        return x + (hi.x - lo.x);
    }
    // Where a point of the object's box shows in view 0 (fractions of the box), panel pixels.
    QPoint OnScreen(CFurnitureNode *node, const D3DVECTOR &f, int view = 0) const
    {
        D3DVECTOR lo, hi;
        StartEmptyBox(lo, hi);
        node->GetAbout()->AddCarriedBox(lo, hi);
        window.App().SelectView(uint32_t(view));
        return ScreenPoint(window.App(), {lo.x + (hi.x - lo.x) * f.x, lo.y + (hi.y - lo.y) * f.y, lo.z + (hi.z - lo.z) * f.z});
    }
    // A long item run from one unit to another: its ends picked by clicks on the two units, then
    // inserted from the dialog of its length.
    bool Run(const char *folder, const char *product, CFurnitureNode *from, CFurnitureNode *to)
    {
        const int before = Products();
        if (!Press(folder, product)) return false;
        drive.ViewMouse(QEvent::MouseMove, InView(0.5f, 0.1f), Qt::NoButton, Qt::NoButton);
        for (CFurnitureNode *end : {to, from}) {
            const QPoint at = OnScreen(end, {0.5f, 0.5f, 0});
            drive.ViewMouse(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
            drive.Click(at);
        }
        auto *dialog = window.Form->findChild<TFormInsertVarLength *>();
        if (dialog && dialog->isVisible()) dialog->btnInsert->click();
        QApplication::processEvents();
        if (dialog) dialog->close();
        if (Products() == before + 1) return true;
        std::fprintf(stderr, "\"%s\" was not run\n", product);
        return false;
    }
    // The object of the product whose middle shows nearest the middle of view 0.
    CFurnitureNode *Named(const QString &name) const
    {
        const QPoint middle = drive.View()->geometry().center();
        CFurnitureNode *best = nullptr;
        int nearest = 0;
        for (CFurnitureNode *n = window.Form->FurnitureTree()->GetFirst(); n; n = n->GetNext()) {
            if (!n->GetAbout() || n->GetAbout()->m_Product.name != name) continue;
            const int off = (OnScreen(n, {0.5f, 0.5f, 0.5f}) - middle).manhattanLength();
            if (!best || off < nearest) best = n, nearest = off;
        }
        return best;
    }
};

TKitchen *kitchen = nullptr;

bool Ready(benchmark::State &state)
{
    if (kitchen) return true;
    state.SkipWithError("no kitchen: the catalogues, the display or its four views are missing");
    return false;
}

// The named product selected by a click in view 0 and dragged by the mouse, `steps` moves of a
// few pixels; the mean time of a move from the third on, until every view has shown its new
// picture. False when it did not follow the mouse.
bool DragInView(const QString &product, int steps, double &stepMs)
{
    TBenchWindow &w = kitchen->window;
    CFurnitureNode *node = kitchen->Named(product);
    if (!node) return false;
    w.App().SelectView(0);
    CFurnitureTree &tree = *w.Form->FurnitureTree();
    // The middle of its front (the side towards the camera): its top may lie under a worktop.
    const QPoint from = kitchen->OnScreen(node, {0.5f, 0.5f, 0});
    kitchen->ObjectsMode();
    // Nothing selected, then a click on it: the drag moves what the click picked.
    tree.DeselectAll();
    kitchen->Click(0, from);
    TBenchWindow::Idle(QApplication::doubleClickInterval() + 50);
    const D3DVECTOR start = NodeCentre(tree, node);
    double total = 0;
    float moved = 0;
    w.Mouse(0, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    QPoint at = from;
    for (int i = 0; i < steps; ++i) {
        // Out from the wall towards the camera and back, 3 pixels a move, as a hand drags.
        at += QPoint(0, i / 20 % 2 ? -3 : 3);
        const auto move = [&] { w.Mouse(0, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton); };
        // The first moves grip (a few pixels before the drag begins): no picture need change.
        if (i < 2) {
            move();
            TBenchWindow::Idle(100);
        } else {
            total += w.Timed(move);
        }
        const D3DVECTOR now = NodeCentre(tree, node);
        moved = std::max(moved, std::abs(now.x - start.x) + std::abs(now.z - start.z));
    }
    w.Mouse(0, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    TBenchWindow::Idle(100);
    stepMs = total / (steps - 2);
    return moved > 0.05f;
}

// One drag of the product, its step beside the goal.
void MeasureDrag(benchmark::State &state, const QString &product, const char *goal, double boundMs)
{
    double step = 0;
    bool followed = true;
    for (auto _ : state) followed = DragInView(product, 60, step) && followed;
    if (!followed) state.SkipWithError("the object did not follow the mouse");
    if (kitchen->window.Late) state.SkipWithError("a view's picture did not reach the screen");
    state.counters["step_ms"] = step;
    PrintGoal(goal, step, TGoalRelation::Below, boundMs, " ms");
}

void BM_KitchenUnitDrag(benchmark::State &state)
{
    if (Ready(state))
        MeasureDrag(state, QStringLiteral("Стол-тумба 600"), "kitchen unit drag step, mouse move to the pictures on the screen", 16);
}
// One drag of 60 moves: the first from the kitchen as it was made.
BENCHMARK(BM_KitchenUnitDrag)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Orbit(benchmark::State &state)
{
    if (!Ready(state)) return;
    TBenchWindow &w = kitchen->window;
    QAction *rotate = kitchen->drive.Command("BtnRotate");
    w.App().SelectView(0);
    rotate->trigger();
    const QPoint centre = w.View(0)->geometry().center();
    // A first turn outside the count: the tool's first use.
    w.Mouse(0, QEvent::MouseButtonPress, centre, Qt::LeftButton, Qt::LeftButton);
    w.Mouse(0, QEvent::MouseButtonRelease, centre, Qt::LeftButton, Qt::NoButton);
    TBenchWindow::Idle(200);
    double frames = 0, renders = 0, seconds = 0;
    for (auto _ : state) {
        w.Mouse(0, QEvent::MouseButtonPress, centre, Qt::LeftButton, Qt::LeftButton);
        TBenchWindow::Idle();
        QPoint at = centre;
        QElapsedTimer t;
        t.start();
        double ms = 0;
        for (int i = 0; t.elapsed() < 2000; ++i) {
            // A mouse move after the last one's picture is shown, 4 pixels each, right then left.
            at += QPoint(i / 100 % 2 ? -4 : 4, 0);
            ms += w.Timed([&] { w.Mouse(0, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton); }, {0});
            renders += double(w.RendersSinceMark());
            ++frames;
        }
        seconds += ms / 1000;
        w.Mouse(0, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
        TBenchWindow::Idle();
    }
    rotate->trigger();
    kitchen->drive.Command("BtnObjects")->setChecked(true);
    if (w.Late) state.SkipWithError("the perspective view's picture did not reach the screen");
    state.counters["frames_per_s"] = frames / seconds;
    state.counters["renders_per_frame"] = renders / frames;
    PrintGoal("orbit by the mouse, frames shown a second", frames / seconds, TGoalRelation::AtLeast, 30);
    PrintGoal("orbit by the mouse, renders a frame", renders / frames, TGoalRelation::AtMost, 1);
}
BENCHMARK(BM_Orbit)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_OpenProject(benchmark::State &state)
{
    if (!Ready(state)) return;
    TBenchWindow &w = kitchen->window;
    QFile in(kitchen->file);
    in.open(QIODevice::ReadOnly);
    const QByteArray image = in.readAll();
    double open = 0, read = 0, render = 0;
    bool opened = true;
    for (auto _ : state) {
        TBenchWindow::Idle();
        open += w.Timed([&] { opened = w.Form->OpenProject(kitchen->file) && opened; });
        {
            TDocumentScene plain;
            QElapsedTimer t;
            t.start();
            plain.Doc->LoadImage(image);
            read += double(t.nsecsElapsed()) / 1e6;
        }
        TBenchWindow::Idle();
        QElapsedTimer t;
        t.start();
        w.App().Render();
        w.Form->DrawPanel()->Device().Finish();
        render += double(t.nsecsElapsed()) / 1e6;
    }
    if (!opened || kitchen->Products() != 30) state.SkipWithError("the kitchen did not open whole");
    const double n = double(state.iterations());
    state.counters["open_ms"] = open / n;
    state.counters["load_image_ms"] = read / n;
    state.counters["full_render_ms"] = render / n;
    PrintGoal("kitchen opened, to its pictures on the screen", open / n, TGoalRelation::AtMost, (2 * read + render) / n, " ms");
}
BENCHMARK(BM_OpenProject)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_CatalogueShownAndHidden(benchmark::State &state)
{
    if (!Ready(state)) return;
    TBenchWindow &w = kitchen->window;
    QAction *button = kitchen->drive.Command("BtnRoomCatalogue");
    double shown = 0, hidden = 0;
    for (auto _ : state) {
        TBenchWindow::Idle();
        shown += w.Timed([&] { button->trigger(); });
        TBenchWindow::Idle();
        hidden += w.Timed([&] { button->trigger(); });
    }
    const double n = double(state.iterations());
    state.counters["shown_ms"] = shown / n;
    state.counters["hidden_ms"] = hidden / n;
    PrintGoal("objects catalogue shown", shown / n, TGoalRelation::Below, 50, " ms");
    PrintGoal("objects catalogue hidden", hidden / n, TGoalRelation::Below, 50, " ms");
}
BENCHMARK(BM_CatalogueShownAndHidden)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_InsertAndUndo(benchmark::State &state)
{
    if (!Ready(state)) return;
    TBenchWindow &w = kitchen->window;
    kitchen->Catalogue(true);
    kitchen->OpenFolder(QStringLiteral("Кухня - нижние модули"));
    const QRect area = kitchen->drive.View()->geometry();
    const QPoint at = area.center() + QPoint(0, area.height() / 4);
    double insert = 0, undo = 0;
    const int before = kitchen->Products();
    bool inserted = true;
    for (auto _ : state) {
        kitchen->drive.PressProduct(QStringLiteral("Стол-тумба 600"));
        TBenchWindow::Idle();
        insert += w.Timed([&] { kitchen->drive.ViewMouse(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton); });
        inserted = inserted && kitchen->Products() == before + 1;
        kitchen->drive.Click(at);
        TBenchWindow::Idle();
        undo += w.Timed([&] { kitchen->drive.Command("mmaUndo")->trigger(); });
        inserted = inserted && kitchen->Products() == before;
    }
    kitchen->Catalogue(false);
    if (!inserted) state.SkipWithError("the product was not inserted and taken back");
    const double n = double(state.iterations());
    state.counters["insert_ms"] = insert / n;
    state.counters["undo_ms"] = undo / n;
    PrintGoal("product inserted by the first move over a view", insert / n, TGoalRelation::Below, 50, " ms");
    PrintGoal("insertion undone", undo / n, TGoalRelation::Below, 50, " ms");
}
BENCHMARK(BM_InsertAndUndo)->Unit(benchmark::kMillisecond)->Iterations(10);

// Notes the first paint of a widget of the fittings catalogue's window.
struct TPaintWatch : QObject {
    bool Painted = false;
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            if (auto *widget = qobject_cast<QWidget *>(object); widget && qobject_cast<Fittings::TFormDBFurniture *>(widget->window()))
                Painted = true;
        return false;
    }
};

// The user's first open of the catalogue in the session, as the menu command opens it.
void BM_FittingsCatalogueOpen(benchmark::State &state)
{
    if (!Ready(state)) return;
    QAction *command = kitchen->drive.Command("mmaFurnitures");
    if (!command) {
        state.SkipWithError("no \"Фурнитура\" command");
        return;
    }
    double ms = 0;
    for (auto _ : state) {
        TBenchWindow::Idle();
        TPaintWatch watch;
        qApp->installEventFilter(&watch);
        QElapsedTimer t;
        t.start();
        command->trigger();
        while (!watch.Painted && t.elapsed() < 60000) QApplication::processEvents(QEventLoop::AllEvents, 1);
        ms = double(t.nsecsElapsed()) / 1e6;
        qApp->removeEventFilter(&watch);
        if (!watch.Painted) state.SkipWithError("the fittings catalogue was not painted within a minute");
        if (auto *form = kitchen->window.Form->findChild<Fittings::TFormDBFurniture *>()) form->close();
        TBenchWindow::Idle(200);
    }
    state.counters["open_ms"] = ms;
    PrintGoal("\"Каталоги\" > \"Фурнитура\" opened, to its first paint", ms, TGoalRelation::Below, 1000, " ms");
}
BENCHMARK(BM_FittingsCatalogueOpen)->Unit(benchmark::kMillisecond)->Iterations(1);

// Last: 270 small products more make 300, and a board cabinet is dragged among them.
void BM_BoardCabinetDragAmong300(benchmark::State &state)
{
    if (!Ready(state)) return;
    QElapsedTimer dropping;
    dropping.start();
    kitchen->AddStools();
    kitchen->window.App().SelectView(0);
    std::fprintf(stderr, "270 products added in %.0f s\n", double(dropping.elapsed()) / 1000);
    TBenchWindow::Idle(500);
    if (kitchen->Products() != 300) {
        state.SkipWithError("the 270 products were not dropped");
        return;
    }
    // The wardrobe, built of boards, stands free at the kitchen's end.
    MeasureDrag(state, QStringLiteral("Шкаф платяной 1000"), "board cabinet drag step among 300 products", 33);
}
BENCHMARK(BM_BoardCabinetDragAmong300)->Unit(benchmark::kMillisecond)->Iterations(1);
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
        else std::fprintf(stderr, "the kitchen was not made: %d products\n", made.Products());
        benchmark::RunSpecifiedBenchmarks();
        kitchen = nullptr;
    }
    benchmark::Shutdown();
    return 0;
}
