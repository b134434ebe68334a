// Redrawing the OpenGL views under a real (virtual) display: pictures kept and put back, drags
// drawn only where they changed, the views' windows on the screen and the painting over them.
#include "ViewsFixture.h"

#include <gtest/gtest.h>

namespace test_engine_view_redraws {

using namespace engine_views;

TEST_F(Views, SnapshotPutsTheViewsPictureBack)
{
    _COMPLEXMESH *cube = Add(Cube("cube", 0.5f, {1, 0, 0, 1}));
    app->Render();
    app->SnapshotViews();
    const QImage kept = host->Device().ViewImage(0);
    cube->GetMesh()->Matrix = TranslationMatrix({0.5f, 0, 0});
    app->Render();
    ASSERT_FALSE(host->Device().ViewImage(0) == kept);
    app->SelectView(0);
    app->RestoreViewSnapshot();
    EXPECT_TRUE(host->Device().ViewImage(0) == kept);
    app->ReleaseViewSnapshots();
}

TEST_F(Views, SnapshotKeepsDepthSoLinesBehindTheSavedObjectsStayHidden)
{
    Add(Cube("cube", 0.5f, {1, 0, 0, 1}));
    app->Render();
    app->SnapshotViews();
    app->SelectView(0);
    const QImage kept = host->Device().ViewImage(0);
    // A fresh scene: cleared, the picture put back, then a blue line behind the cube across the
    // view's centre (on the eye's ray through the cube's centre, two metres further).
    GLRenderDevice &device = host->Device();
    ASSERT_TRUE(device.BeginScene(0xFFFFFF));
    app->RestoreViewSnapshot();
    device.SetWorld(IdentityMatrix());
    device.SetDepthTest(true);
    const D3DVECTOR behind{4.0f / 3, -1, 2};
    device.DrawLines({{behind.x - 2, behind.y, behind.z}, {behind.x + 2, behind.y, behind.z}}, 0xFF0000FF);
    device.EndScene();
    const QImage after = device.ViewImage(0);
    const QPoint centre(kept.width() / 2, kept.height() / 2);
    for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx)
            EXPECT_EQ(after.pixel(centre + QPoint(dx, dy)), kept.pixel(centre + QPoint(dx, dy))) << dx << ", " << dy;
    app->ReleaseViewSnapshots();
}

// A drag drawn from the saved pictures redraws each view only where it changed: its steps
// (small moves, a step without a move, a jump across the views, and a mark painted over the
// views that moves on its own far from the object) give the pictures of the same steps drawn
// wholly from the saved pictures, pixel for pixel.
TEST_F(Views, DragStepsDrawnWhereTheyChangedMatchTheStepsDrawnWholly)
{
    CFurnitureTree tree(app.get());
    const std::vector<CDataNode *> leaves = DragScene(tree);
    ASSERT_EQ(leaves.size(), 2u);
    app->SelectView(1);
    cameras[1]->SetViewAndProjection(1, {0, 5, -0.001f}, {0, 0, 0}, {0, 1, 0}, 0.1f, 100);
    app->SelectView(0);
    // Lines across the floor drawn over the saved pictures at every step: they stay, so they
    // widen no step's area.
    app->DrawGrids = [](CMyD3DApp &a) {
        std::vector<D3DVECTOR> lines;
        for (float z = -2; z <= 2; z += 0.5f)
            lines.insert(lines.end(), {{-3, 0, z}, {3, 0, z}});
        a.Device()->SetWorld(IdentityMatrix());
        a.Device()->DrawLines(lines, 0xFF808080);
    };
    int markX = 0;
    app->AddCanvasPaintHandler(this, &markX, [&markX](QPainter &p) {
        p.fillRect(markX, 120, 12, 8, QColor(0, 120, 0));
        p.setPen(Qt::black);
        p.drawText(150, 20, QStringLiteral("A"));
    }, 1);
    tree.Select(leaves[0]);
    SetMouseMode(MOUSE_MODE_MOVE, 0);
    struct Step {
        D3DVECTOR at;
        int mark;
    };
    const std::vector<Step> steps = {{{-0.95f, 0, 0}, 4},     {{-0.9f, 0, 0.05f}, 8}, {{-0.9f, 0, 0.05f}, 8},
                                     {{-0.85f, 0, 0.05f}, 8},  {{0.8f, 0, 0.4f}, 12},  {{0.75f, 0, 0.4f}, 170},
                                     {{-1, 0, 0}, 170}};
    struct Drag {
        std::vector<std::array<QImage, 4>> pictures;
        std::vector<std::array<QRect, 4>> areas;
    };
    const auto drag = [&](bool partial) {
        host->Device().PartialScenes = partial;
        leaves[0]->GetAbout()->m_vPosition = {-1, 0, 0};
        markX = 0;
        tree.ApplyAllMatrices();
        app->Render();
        app->SnapshotViews();
        Drag d;
        for (const Step &step : steps) {
            leaves[0]->GetAbout()->m_vPosition = step.at;
            markX = step.mark;
            tree.ApplyAllMatrices();
            app->Render();
            d.pictures.emplace_back();
            d.areas.emplace_back();
            for (int v = 0; v < 4; ++v) {
                d.pictures.back()[size_t(v)] = host->Device().ViewImage(v);
                d.areas.back()[size_t(v)] = host->Device().LastDrawnArea(v);
            }
        }
        app->ReleaseViewSnapshots();
        return d;
    };
    const Drag wholly = drag(false), partly = drag(true);
    const QRect view(0, 0, 200, 150);
    for (size_t s = 0; s < steps.size(); ++s)
        for (size_t v = 0; v < 4; ++v) {
            EXPECT_EQ(wholly.areas[s][v], view) << s << ", " << v;
            EXPECT_TRUE(partly.pictures[s][v] == wholly.pictures[s][v]) << "step " << s << ", view " << v;
        }
    // Past the first step only the moving frame's and mark's surroundings are drawn: from the
    // second on, the lines the saved picture's scene drew alike (the grid) widen no area.
    for (size_t v = 0; v < 4; ++v) {
        EXPECT_EQ(partly.areas[0][v], view) << v;
        for (const size_t s : {size_t(1), size_t(3)})
            EXPECT_LT(partly.areas[s][v].width() * partly.areas[s][v].height(), view.width() * view.height() / 2)
                << s << ", " << v;
    }
    for (size_t s = 0; s < steps.size(); ++s)
        TestShots::Save(partly.pictures[s][0], QStringLiteral("partial-%1.png").arg(s));
    SetMouseMode(0, 0);
    app->DrawGrids = nullptr;
    app->RemoveCanvasPaintHandlers(&markX);
    app->SetFurnitureTree(nullptr);
}

// A press that narrows the views (a pane opened beside them, then a render) before the drag's
// first step: the steps draw from pictures of the views' new size, as a drag begun at that size
// draws them; whether the views open at their new size at once or when the press's change ends,
// with the change's render or without one.
TEST_F(Views, ADragResizedBeforeItsFirstStepDrawsFromPicturesOfTheNewSize)
{
    CFurnitureTree tree(app.get());
    const std::vector<CDataNode *> leaves = DragScene(tree);
    ASSERT_EQ(leaves.size(), 2u);
    tree.Select(leaves[0]);
    SetMouseMode(MOUSE_MODE_MOVE, 0);
    const RECT wide[4] = {{0, 0, 200, 150}, {200, 0, 400, 150}, {0, 150, 200, 300}, {200, 150, 400, 300}};
    const RECT narrow[4] = {{0, 0, 140, 150}, {140, 0, 280, 150}, {0, 150, 140, 300}, {140, 150, 280, 300}};
    const auto layout = [&](const RECT(&rects)[4]) {
        for (uint32_t v = 0; v < 4; ++v)
            app->SetViewRect(v, &rects[v]);
        host->LayoutViews();
        app->SelectView(0); // the active view again, as the main window's layout leaves it
    };
    enum class Resize { None, AtOnce, HeldInTheChange, HeldWithoutARender };
    const std::map<Resize, const char *> names = {
        {Resize::AtOnce, "at once"}, {Resize::HeldInTheChange, "held"}, {Resize::HeldWithoutARender, "held, no render"}};
    const auto drag = [&](Resize resize) {
        layout(resize == Resize::None ? narrow : wide);
        leaves[0]->GetAbout()->m_vPosition = {-1, 0, 0};
        tree.ApplyAllMatrices();
        app->Render();
        app->SnapshotViews(); // the press
        if (resize == Resize::AtOnce) {
            layout(narrow);
            app->Render();
        } else if (resize != Resize::None) {
            app->BeginUpdate();
            layout(narrow);
            if (resize == Resize::HeldInTheChange)
                app->Render();
            app->EndUpdate();
        }
        std::vector<std::array<QImage, 4>> pictures;
        for (float x : {-0.9f, -0.8f}) {
            leaves[0]->GetAbout()->m_vPosition = {x, 0, 0.05f};
            tree.ApplyAllMatrices();
            app->Render();
            pictures.emplace_back();
            for (int v = 0; v < 4; ++v)
                pictures.back()[size_t(v)] = host->Device().ViewImage(v);
        }
        app->ReleaseViewSnapshots();
        return pictures;
    };
    const auto begunNarrow = drag(Resize::None);
    for (const auto &[resize, name] : names) {
        const auto resized = drag(resize);
        for (size_t s = 0; s < begunNarrow.size(); ++s)
            for (size_t v = 0; v < 4; ++v) {
                SCOPED_TRACE(testing::Message() << name << ", step " << s << ", view " << v);
                EXPECT_EQ(resized[s][v].size(), QSize(140, 150));
                EXPECT_TRUE(resized[s][v] == begunNarrow[s][v]);
                {
                    TestShots::Save(resized[s][v], QStringLiteral("resized-%1-%2-%3.png").arg(int(resize)).arg(s).arg(v));
                    TestShots::Save(begunNarrow[s][v], QStringLiteral("narrow-%1-%2.png").arg(s).arg(v));
                }
            }
    }
    SetMouseMode(0, 0);
    app->SetFurnitureTree(nullptr);
}

// The windows put on the screen only what changed of a drag's pictures: after every step, after
// two steps drawn before the windows showed either, and after a band drawn over the active view
// and taken away again, each window shows its view's picture as the device holds it.
TEST_F(Views, TheScreenShowsEachViewsPictureWhenOnlyPartsOfThemChanged)
{
    CFurnitureTree tree(app.get());
    const std::vector<CDataNode *> leaves = DragScene(tree);
    ASSERT_EQ(leaves.size(), 2u);
    const QList<C3DViewWidget *> views = host->findChildren<C3DViewWidget *>();
    ASSERT_EQ(views.size(), 4);
    std::map<C3DViewWidget *, int> swaps;
    for (C3DViewWidget *w : views)
        QObject::connect(w, &C3DViewWidget::frameSwapped, [&swaps, w] { ++swaps[w]; });
    const auto settle = Settle;
    // Each window shows what it was given, and nothing more comes.
    const auto shown = [&](const char *when) {
        SCOPED_TRACE(when);
        host->raise();
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 10000 && std::any_of(views.begin(), views.end(), [&](C3DViewWidget *w) { return swaps[w] == 0; }))
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        settle(50);
        swaps.clear();
        for (C3DViewWidget *w : views)
            EXPECT_EQ(DifferingOnScreen(w, QString::fromLatin1(when)), 0) << "view " << w->View();
    };
    const auto place = [&](float x) {
        leaves[0]->GetAbout()->m_vPosition = {x, 0, 0.05f};
        tree.ApplyAllMatrices();
        app->Render();
    };
    tree.Select(leaves[0]);
    SetMouseMode(MOUSE_MODE_MOVE, 0);
    settle(300); // the windows first show once the server maps them
    place(-1);
    shown("drawn wholly");
    app->SnapshotViews();
    for (float x : {-0.95f, -0.9f, -0.85f}) {
        place(x);
        shown("a step");
    }
    place(-0.5f); // two steps before the windows show: both areas go to the screen
    place(-0.45f);
    shown("two steps at once");
    int band = 1;
    host->SelectionBand = [&band](int &x1, int &y1, int &x2, int &y2) {
        x1 = 20, y1 = 20, x2 = 120, y2 = 90;
        return band != 0;
    };
    host->BandChanged();
    settle(50);
    band = 0;
    place(-0.4f);
    shown("the band gone");
    // Smaller views (a dock shown below them) draw wholly, then in part again.
    const RECT smaller[4] = {{0, 0, 200, 100}, {200, 0, 400, 100}, {0, 100, 200, 200}, {200, 100, 400, 200}};
    for (uint32_t v = 0; v < 4; ++v)
        app->SetViewRect(v, &smaller[v]);
    host->LayoutViews();
    settle(100);
    place(-0.35f);
    shown("resized");
    place(-0.3f);
    shown("resized, a step");
    host->SelectionBand = nullptr;
    app->ReleaseViewSnapshots();
    SetMouseMode(0, 0);
    app->SetFurnitureTree(nullptr);
}

// Views resized and drawn at their new size in one change (a dock shown below them, then hidden)
// put the new picture on the screen once each: the exposes the resize brings, read only after the
// pictures were shown, show nothing again. The screen holds each view's picture.
TEST_F(Views, AResizedViewShowsItsNewPictureOnce)
{
    CFurnitureTree tree(app.get());
    ASSERT_EQ(DragScene(tree).size(), 2u);
    const QList<C3DViewWidget *> views = host->findChildren<C3DViewWidget *>();
    ASSERT_EQ(views.size(), 4);
    std::map<C3DViewWidget *, int> swaps;
    for (C3DViewWidget *w : views)
        QObject::connect(w, &C3DViewWidget::frameSwapped, [&swaps, w] { ++swaps[w]; });
    app->Render();
    Settle(500); // mapped, shown and settled
    struct Layout {
        const char *name;
        std::array<RECT, 4> rects;
    };
    const Layout layouts[] = {
        {"smaller", {{{0, 0, 200, 100}, {200, 0, 400, 100}, {0, 100, 200, 200}, {200, 100, 400, 200}}}},
        {"larger again", {{{0, 0, 200, 150}, {200, 0, 400, 150}, {0, 150, 200, 300}, {200, 150, 400, 300}}}},
    };
    for (const Layout &layout : layouts) {
        SCOPED_TRACE(layout.name);
        swaps.clear();
        app->BeginUpdate();
        for (uint32_t v = 0; v < 4; ++v)
            app->SetViewRect(v, &layout.rects[v]);
        host->LayoutViews();
        app->Render();
        app->EndUpdate();
        // Less than the time after which a resized window shows its picture once more.
        Settle(200);
        for (C3DViewWidget *w : views) {
            EXPECT_EQ(swaps[w], 1) << "view " << w->View();
            EXPECT_EQ(DifferingOnScreen(w, QString::fromLatin1(layout.name)), 0) << "view " << w->View();
        }
        Settle(400);
    }
    app->SetFurnitureTree(nullptr);
}

// A layout changed and changed back within one change (a maximise and restore) moves no window
// and makes no buffer: inside the lock the windows and buffers stay as they were, and the change
// renders the same pictures as without the detour. A layout changed for good takes its sizes when
// the lock ends; a view opened again at its size keeps its buffer and starts white.
TEST_F(Views, ALayoutUndoneWithinOneChangeKeepsTheViewsWindowsAndBuffers)
{
    CFurnitureTree tree(app.get());
    ASSERT_EQ(DragScene(tree).size(), 2u);
    app->Render();
    Settle(500);
    std::array<C3DViewWidget *, 4> views{};
    for (C3DViewWidget *w : host->findChildren<C3DViewWidget *>()) views[size_t(w->View())] = w;
    const RECT quarters[4] = {{0, 0, 200, 150}, {200, 0, 400, 150}, {0, 150, 200, 300}, {200, 150, 400, 300}};
    const RECT whole{0, 0, 400, 300};
    std::array<QImage, 4> before;
    std::array<unsigned, 4> textures{};
    for (int v = 0; v < 4; ++v) {
        ASSERT_TRUE(views[size_t(v)]);
        before[size_t(v)] = host->Device().ViewImage(v);
        textures[size_t(v)] = host->Device().ViewTexture(v);
    }
    const auto maximise = [&] {
        app->SetViewRect(0, &whole);
        app->SetViewRect(1, nullptr);
        host->LayoutViews();
    };
    const auto placedAsBefore = [&](const char *when) {
        for (int v = 0; v < 4; ++v) {
            const RECT &r = quarters[v];
            EXPECT_EQ(views[size_t(v)]->geometry(), QRect(r.left, r.top, r.Width(), r.Height())) << when << ", view " << v;
            EXPECT_TRUE(views[size_t(v)]->isVisible()) << when << ", view " << v;
            EXPECT_EQ(host->Device().ViewSize(v), QSize(200, 150)) << when << ", view " << v;
        }
    };

    app->BeginUpdate();
    maximise();
    placedAsBefore("maximised inside the lock");
    for (uint32_t v = 0; v < 4; ++v) app->SetViewRect(v, &quarters[v]);
    host->LayoutViews();
    app->SelectView(0);
    app->Render();
    app->EndUpdate();
    placedAsBefore("restored");
    for (int v = 0; v < 4; ++v) {
        EXPECT_EQ(host->Device().ViewTexture(v), textures[size_t(v)]) << "view " << v;
        EXPECT_EQ(host->Device().ViewImage(v), before[size_t(v)]) << "view " << v;
    }

    app->BeginUpdate();
    maximise();
    app->Render();
    app->EndUpdate();
    Settle(50);
    EXPECT_EQ(host->Device().ViewSize(0), QSize(400, 300));
    EXPECT_EQ(views[0]->geometry(), QRect(0, 0, 400, 300));
    for (int v = 1; v < 4; ++v) EXPECT_FALSE(views[size_t(v)]->isVisible()) << "view " << v;

    const unsigned texture = host->Device().ViewTexture(0);
    ASSERT_EQ(host->Device().OpenView(0, whole), S_OK);
    EXPECT_EQ(host->Device().ViewTexture(0), texture);
    // White in colour (a new buffer's alpha is not the colour's).
    const QImage opened = host->Device().ViewImage(0);
    int coloured = 0;
    for (int y = 0; y < opened.height(); ++y)
        for (int x = 0; x < opened.width(); ++x) coloured += (opened.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
    EXPECT_EQ(opened.size(), QSize(400, 300));
    EXPECT_EQ(coloured, 0);
    app->SetFurnitureTree(nullptr);
}

// The views' windows lie on the screen where the views are after the layout moved and resized
// them, and under a widget of its own window raised over a view (as the main window's buttons
// over the views are).
TEST_F(Views, TheViewsWindowsLieAtTheirViewsAndUnderAWidgetRaisedOverThem)
{
    Add(Cube("cube", 0.5f, {1, 0, 0, 1}));
    app->Render();
    Settle(300);
    QWidget cover(host.get());
    cover.setAttribute(Qt::WA_NativeWindow);
    cover.setAutoFillBackground(true);
    QPalette green;
    green.setColor(QPalette::Window, QColor(0, 255, 0));
    cover.setPalette(green);
    const QRect covered(150, 90, 30, 20); // inside view 0 once moved
    cover.setGeometry(covered);
    cover.show();
    const RECT moved[4] = {{10, 5, 190, 120}, {200, 5, 390, 120}, {10, 130, 190, 290}, {200, 130, 390, 290}};
    for (uint32_t v = 0; v < 4; ++v)
        app->SetViewRect(v, &moved[v]);
    host->LayoutViews();
    cover.raise();
    app->Render();
    Settle(500);
    host->raise();
    const QImage screen = host->screen()->grabWindow(host->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(screen.size(), host->size());
    for (int v = 0; v < 4; ++v) {
        const QRect r(moved[v].left, moved[v].top, moved[v].Width(), moved[v].Height());
        const QImage picture = host->Device().ViewImage(v).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(picture.size(), r.size()) << "view " << v;
        int differing = 0, uncovered = 0;
        for (int y = 0; y < r.height(); ++y)
            for (int x = 0; x < r.width(); ++x) {
                const QPoint at = r.topLeft() + QPoint(x, y);
                const QRgb shown = screen.pixel(at) & 0xFFFFFF;
                if (covered.contains(at))
                    uncovered += shown != 0x00FF00;
                else
                    differing += shown != (picture.pixel(x, y) & 0xFFFFFF);
            }
        EXPECT_EQ(differing, 0) << "view " << v;
        EXPECT_EQ(uncovered, 0) << "view " << v;
        TestShots::Save(screen, QStringLiteral("moved-views.png"));
    }
}

// The views look for paint only inside the areas the paint handlers report: paint a handler
// puts outside its area shows neither in that render nor in a later one that looks there.
TEST_F(Views, PaintOutsideAHandlersAreaNeverShows)
{
    bool stray = true;
    QRect area(20, 30, 40, 20);
    app->AddCanvasPaintHandler(
        this, &stray,
        [&stray](QPainter &p) {
            p.fillRect(QRect(25, 35, 10, 10), QColor(0, 200, 0));
            if (stray)
                p.fillRect(QRect(120, 100, 12, 12), QColor(250, 0, 0));
        },
        1, [&area] { return area; });
    const QColor green(0, 200, 0), red(250, 0, 0);
    app->Render();
    for (int v = 0; v < 4; ++v) {
        const QImage picture = host->Device().ViewImage(v);
        EXPECT_EQ(picture.pixelColor(30, 40), green) << v;
        EXPECT_NE(picture.pixelColor(125, 105), red) << v;
    }
    // Next the handler paints nothing astray and reports the whole view.
    stray = false;
    area = QRect(0, 0, 200, 150);
    app->Render();
    for (int v = 0; v < 4; ++v) {
        const QImage picture = host->Device().ViewImage(v);
        EXPECT_EQ(picture.pixelColor(30, 40), green) << v;
        EXPECT_NE(picture.pixelColor(125, 105), red) << v;
    }
}

// Frames, captions (active and not) and the handlers' paint inside their areas come out as when
// the whole view is painted and looked at (a handler that reports no area).
TEST_F(Views, PaintingInsideTheReportedAreasEqualsPaintingTheWholeView)
{
    Add(Cube("cube", 0.5f, {1, 0, 0, 1}));
    int mark = 0;
    app->AddCanvasPaintHandler(
        this, &mark,
        [](QPainter &p) {
            p.setPen(QPen(Qt::black, 3));
            p.drawLine(40, 60, 90, 80);
            p.drawText(QRect(100, 100, 60, 30), Qt::AlignCenter, QStringLiteral("Шкаф"));
        },
        1, [] { return QRect(38, 58, 124, 74); });
    const auto pictures = [&] {
        app->SelectView(1);
        app->Render();
        std::vector<QImage> all;
        for (int v = 0; v < 4; ++v)
            all.push_back(host->Device().ViewImage(v));
        return all;
    };
    const std::vector<QImage> inside = pictures();
    app->AddCanvasPaintHandler(this, &inside, [](QPainter &) {}, 1);
    const std::vector<QImage> whole = pictures();
    for (size_t v = 0; v < 4; ++v) {
        EXPECT_TRUE(inside[v] == whole[v]) << v;
        {
            TestShots::Save(inside[v], QStringLiteral("inside-%1.png").arg(v));
            TestShots::Save(whole[v], QStringLiteral("whole-%1.png").arg(v));
        }
    }
    // The active view's caption and every frame are there.
    EXPECT_EQ(whole[1].pixelColor(0, 75), QColor(0, 0, 255));
    EXPECT_EQ(whole[0].pixelColor(199, 75), QColor(255, 255, 255));
}

} // namespace test_engine_view_redraws
