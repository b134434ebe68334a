// The renders of the scene that one change of the user's costs in the real main window: each
// road (opening a project, the objects catalogue shown and hidden, a product inserted by the
// first move over a view and dropped, undo, redo, a mode page, a resize) draws the views once,
// counted after the window has settled.
#include "CatalogueDriver.h"
#include "catalogue/CatalogueSetup.h"
#include "controls/ui/MessageBox.h"
#include "engine/MyD3DApp.h"
#include "engine/ui/GLRenderDevice.h"
#include "engine/ui/ViewHost.h"
#include "framework/Paths.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "mainwindow/ui/SDIAppForm.h"
#include "objects/ObjectDatabases.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureTree.h"

#include <QAction>
#include <QElapsedTimer>
#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <array>
#include <functional>
#include <gtest/gtest.h>

using namespace Objects;

namespace {

class RendersPerChange : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetMessageHook([this](QMessageBox::Icon, const QString &, const QString &text) {
            messages << text;
            return int(QMessageBox::Ok);
        });
        Paths::SetProgramFolder(root.path());
        SeedDefaultObjects(DefaultObjectsFolder(), root.path());
        OpenObjectDatabases({}, {}, {});
        ASSERT_TRUE(ObjectDatabases());
        form = std::make_unique<TSDIAppForm>();
        form->SafePromptHook = [] { return TSDIAppForm::SafeNo; };
        form->resize(1000, 760);
        form->show();
        drive.Form = form.get();
        Settle();
    }
    void TearDown() override
    {
        form.reset();
        CloseObjectDatabases();
        SetMessageHook({});
        UndoRedo::ClearUndo();
    }
    // Lets the window handle what it posted (layouts, resizes, paints) until nothing is left: the
    // renders stay the same over several turns of the loop. A loaded machine delivers the X
    // server's answers (exposures, the window's first size) later, so a fixed wait is not enough.
    void Settle()
    {
        uint64_t renders = form ? form->D3DApp()->RendersDone : 0;
        int quietTurns = 0;
        QElapsedTimer waited;
        waited.start();
        while (quietTurns < 5 && waited.elapsed() < 5000) {
            for (int i = 0; i < 5; ++i) {
                QApplication::processEvents();
                QApplication::sendPostedEvents();
            }
            // Timers of no delay run on the next turn of the loop.
            QEventLoop loop;
            QTimer::singleShot(20, &loop, &QEventLoop::quit);
            loop.exec();
            QApplication::processEvents();
            const uint64_t now = form ? form->D3DApp()->RendersDone : 0;
            quietTurns = now == renders ? quietTurns + 1 : 0;
            renders = now;
        }
    }
    // The renders that one change draws, counted until the window has settled.
    int RendersOf(const std::function<void()> &change)
    {
        const uint64_t before = form->D3DApp()->RendersDone;
        change();
        Settle();
        return int(form->D3DApp()->RendersDone - before);
    }
    // A product of the catalogue dropped in view 0 at `at`, the catalogue hidden again.
    void DropProduct(QPoint at)
    {
        QAction *catalogue = drive.Command("BtnRoomCatalogue");
        ASSERT_TRUE(catalogue);
        catalogue->trigger();
        ASSERT_TRUE(drive.OpenFolder(QStringLiteral("Кухня - нижние модули")));
        ASSERT_TRUE(drive.PressProduct(QStringLiteral("Стол-тумба 600")));
        drive.ViewMouse(QEvent::MouseMove, at - QPoint(1, 1), Qt::NoButton, Qt::NoButton);
        drive.ViewMouse(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
        drive.Click(at);
        catalogue->trigger();
        Settle();
        ASSERT_EQ(drive.TopCount(), 1);
    }
    // The pictures of the four views as their device holds them.
    std::vector<QImage> Pictures()
    {
        std::vector<QImage> pictures;
        for (int view = 0; view < 4; ++view) pictures.push_back(form->DrawPanel()->Device().ViewImage(view));
        return pictures;
    }
    QTemporaryDir root;
    std::unique_ptr<TSDIAppForm> form;
    TCatalogueDriver drive;
    QStringList messages;
};

// The window shown for the first time: the scene's first picture, then one render of the
// objects mode and the window's switches together, and one of the window's first layout once
// it has settled.
TEST_F(RendersPerChange, TheFirstShowRendersThrice)
{
    EXPECT_EQ(form->D3DApp()->RendersDone, 3u);
}

// The dock is laid out and the views rendered at their new size before the click returns, both
// ways: no picture of the old size is shown first, and none waits for the event loop.
TEST_F(RendersPerChange, TheCatalogueRendersWithinTheClick)
{
    QAction *catalogue = drive.Command("BtnRoomCatalogue");
    ASSERT_TRUE(catalogue);
    for (const bool shown : {true, false}) {
        const uint64_t before = form->D3DApp()->RendersDone;
        catalogue->trigger();
        EXPECT_EQ(form->D3DApp()->RendersDone - before, 1u) << "shown " << shown;
        EXPECT_EQ(drive.Browser()->isVisible(), shown);
        Settle();
        EXPECT_EQ(form->D3DApp()->RendersDone - before, 1u) << "shown " << shown;
    }
}

TEST_F(RendersPerChange, EveryRoadRendersOnce)
{
    QAction *catalogue = drive.Command("BtnRoomCatalogue");
    ASSERT_TRUE(catalogue);
    EXPECT_EQ(RendersOf([&] { catalogue->trigger(); }), 1) << "catalogue shown";
    ASSERT_TRUE(drive.Browser()->isVisible());
    ASSERT_TRUE(drive.OpenFolder(QStringLiteral("Кухня - нижние модули")));

    // The pressed product goes into the room with the first move over a view, and stays where
    // the press drops it.
    ASSERT_TRUE(drive.PressProduct(QStringLiteral("Стол-тумба 600")));
    ASSERT_TRUE(drive.Browser()->PendingProduct);
    const QPoint centre = drive.View()->geometry().center();
    EXPECT_EQ(RendersOf([&] { drive.ViewMouse(QEvent::MouseMove, centre, Qt::NoButton, Qt::NoButton); }), 1)
        << "insertion";
    ASSERT_EQ(drive.TopCount(), 1);
    EXPECT_EQ(RendersOf([&] { drive.ViewMouse(QEvent::MouseMove, centre + QPoint(8, 4), Qt::NoButton, Qt::NoButton); }), 1)
        << "the product following the mouse";
    EXPECT_EQ(RendersOf([&] { drive.Click(centre + QPoint(8, 4)); }), 2)
        << "drop: the press and the release are an event each";

    EXPECT_EQ(RendersOf([&] { drive.Command("mmaUndo")->trigger(); }), 1) << "undo";
    EXPECT_EQ(drive.TopCount(), 0);
    EXPECT_EQ(RendersOf([&] { drive.Command("mmaRedo")->trigger(); }), 1) << "redo";
    EXPECT_EQ(drive.TopCount(), 1);

    EXPECT_EQ(RendersOf([&] { catalogue->trigger(); }), 1) << "catalogue hidden";
    EXPECT_FALSE(drive.Browser()->isVisible());

    QAction *planer = drive.Command("BtnPlanerMode");
    ASSERT_TRUE(planer);
    EXPECT_EQ(RendersOf([&] { planer->trigger(); }), 1) << "mode page shown";
    // Nothing in the views changes when the page goes: no render is due then.
    EXPECT_LE(RendersOf([&] { planer->trigger(); }), 1) << "mode page hidden";

    EXPECT_EQ(RendersOf([&] { form->resize(1100, 800); }), 1) << "resize";

    const QString file = root.filePath(QStringLiteral("room.3di"));
    ASSERT_TRUE(form->SaveProjectFile(file));
    form->ClearProject();
    Settle();
    bool opened = false;
    EXPECT_EQ(RendersOf([&] { opened = form->OpenProject(file); }), 1) << "open";
    EXPECT_TRUE(opened);
    EXPECT_EQ(drive.TopCount(), 1);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

// Opening lays the views out maximised and back within its change: no view's window leaves the
// screen (to be exposed and drawn again once the open is over). A maximise of its own still
// takes the other views away before its click returns, and the restore brings them back.
TEST_F(RendersPerChange, AnOpenKeepsTheViewsWindowsAndAMaximiseHidesTheOthersWithinTheClick)
{
    const QList<C3DViewWidget *> views = form->DrawPanel()->findChildren<C3DViewWidget *>();
    ASSERT_EQ(views.size(), 4);
    struct THides : QObject {
        int count = 0;
        bool eventFilter(QObject *, QEvent *e) override
        {
            count += e->type() == QEvent::Hide;
            return false;
        }
    } hides;
    for (C3DViewWidget *w : views) w->Surface()->installEventFilter(&hides);
    const QString file = root.filePath(QStringLiteral("room.3di"));
    ASSERT_TRUE(form->SaveProjectFile(file));
    form->ClearProject();
    Settle();
    hides.count = 0;
    EXPECT_EQ(RendersOf([&] { EXPECT_TRUE(form->OpenProject(file)); }), 1) << "open";
    EXPECT_EQ(hides.count, 0);
    for (C3DViewWidget *w : views) EXPECT_TRUE(w->isVisible()) << "view " << w->View();

    QAction *zoom = drive.Command("BtnZoomWindow");
    ASSERT_TRUE(zoom);
    zoom->trigger();
    EXPECT_EQ(hides.count, 3);
    for (C3DViewWidget *w : views) EXPECT_EQ(w->isVisible(), w->View() == 0) << "maximised, view " << w->View();
    Settle();
    zoom->trigger();
    for (C3DViewWidget *w : views) EXPECT_TRUE(w->isVisible()) << "restored, view " << w->View();
    for (C3DViewWidget *w : views) w->Surface()->removeEventFilter(&hides);
}

}

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    PrepareOpenGLViews();
    QApplication application(argc, argv);
    UndoRedo::CreateUndoStack(100);
    return RUN_ALL_TESTS();
}

// A change is drawn in every view that shows it, and a view it does not reach keeps its picture:
// selecting a product and dragging it change all four pictures at once (before the release),
// while orbiting view 0's camera redraws view 0 alone at each step.
TEST_F(RendersPerChange, AProductsSelectionAndDragReachEveryViewAndAnOrbitItsOwnViewOnly)
{
    ASSERT_NO_FATAL_FAILURE(DropProduct(drive.View()->geometry().center() + QPoint(8, 4)));
    CMyD3DApp &app = *form->D3DApp();
    form->FurnitureTree()->DeselectAll();
    app.Render();
    Settle();
    const auto changedInEveryView = [&](const std::vector<QImage> &before, const char *what) {
        const std::vector<QImage> now = Pictures();
        for (int view = 0; view < 4; ++view) EXPECT_FALSE(now[size_t(view)] == before[size_t(view)]) << what << ", view " << view;
    };

    std::vector<QImage> before = Pictures();
    // Where view 0 shows the product: the middle of its grey pixels (away from the frame and caption).
    const QImage &shown = before[0];
    QPoint sum;
    int count = 0;
    for (int y = 30; y < shown.height() - 2; ++y)
        for (int x = 2; x < shown.width() - 2; ++x)
            if (qGray(shown.pixel(x, y)) < 240) {
                sum += QPoint(x, y);
                ++count;
            }
    ASSERT_GT(count, 100) << "the product shows in view 0";
    const QPoint at = drive.View()->geometry().topLeft() + sum / count;
    drive.ViewMouse(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
    drive.Click(at);
    Settle();
    ASSERT_FALSE(form->FurnitureTree()->Selection().empty());
    changedInEveryView(before, "selected");

    before = Pictures();
    drive.ViewMouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    for (int step = 1; step <= 3; ++step)
        drive.ViewMouse(QEvent::MouseMove, at + QPoint(10 * step, 0), Qt::NoButton, Qt::LeftButton);
    Settle();
    changedInEveryView(before, "dragged");
    drive.ViewMouse(QEvent::MouseButtonRelease, at + QPoint(30, 0), Qt::LeftButton, Qt::NoButton);
    Settle();

    // The right button orbits the active view's camera.
    const QPoint start = drive.View()->geometry().center() - QPoint(60, 40);
    drive.ViewMouse(QEvent::MouseButtonPress, start, Qt::RightButton, Qt::RightButton);
    Settle();
    before = Pictures();
    const auto renders = app.ViewRenders;
    // What goes to the screen again: the views' pictures presented with a changed area.
    GLRenderDevice &device = form->DrawPanel()->Device();
    std::array<int, 4> presented{};
    const auto present = device.OnPresent;
    device.OnPresent = [&](int view, const QRect &changed) {
        if (!changed.isEmpty()) ++presented[size_t(view & 3)];
        present(view, changed);
    };
    for (int step = 1; step <= 4; ++step) {
        drive.ViewMouse(QEvent::MouseMove, start + QPoint(15 * step, 4 * step), Qt::NoButton, Qt::RightButton);
        Settle();
    }
    const std::vector<QImage> orbited = Pictures();
    EXPECT_EQ(app.ViewRenders[0] - renders[0], 4u) << "a render of view 0 per step";
    EXPECT_FALSE(orbited[0] == before[0]);
    device.OnPresent = present;
    EXPECT_EQ(presented[0], 4);
    for (size_t view = 1; view < 4; ++view) {
        EXPECT_EQ(presented[view], 0) << "view " << view << " shown again";
        EXPECT_EQ(app.ViewRenders[view], renders[view]) << "view " << view;
        EXPECT_TRUE(orbited[view] == before[view]) << "view " << view;
    }
    drive.ViewMouse(QEvent::MouseButtonRelease, start + QPoint(60, 16), Qt::RightButton, Qt::NoButton);
    Settle();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

// Saving renders the project's preview in the active view only and shows nothing of it: the
// other views are not drawn, and the active view's picture is again the one it showed, with its
// frame and caption.
TEST_F(RendersPerChange, ASaveRendersOnlyThePreviewAndTheViewKeepsItsPicture)
{
    ASSERT_NO_FATAL_FAILURE(DropProduct(drive.View()->geometry().center()));
    CMyD3DApp &app = *form->D3DApp();
    const std::vector<QImage> before = Pictures();
    const auto renders = app.ViewRenders;
    const int active = app.ActiveView;
    ASSERT_TRUE(form->SaveProjectFile(root.filePath(QStringLiteral("room.3di"))));
    Settle();
    for (size_t view = 0; view < 4; ++view)
        EXPECT_EQ(app.ViewRenders[view] - renders[view], view == size_t(active) ? 1u : 0u) << "view " << view;
    EXPECT_TRUE(Pictures() == before) << "the views show what they showed";
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

// After an undo leaves the objects mode, the first move over a view with a pressed product both
// releases the objects button and inserts the product: one render for the two.
TEST_F(RendersPerChange, TheFirstMoveAfterAnUndoRendersOnce)
{
    ASSERT_NO_FATAL_FAILURE(DropProduct(drive.View()->geometry().center()));
    drive.Command("mmaUndo")->trigger();
    Settle();
    ASSERT_EQ(drive.TopCount(), 0);
    QAction *catalogue = drive.Command("BtnRoomCatalogue");
    catalogue->trigger();
    Settle();
    ASSERT_TRUE(drive.PressProduct(QStringLiteral("Стол-тумба 600")));
    const QPoint at = drive.View()->geometry().center() + QPoint(0, 20);
    EXPECT_EQ(RendersOf([&] { drive.ViewMouse(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton); }), 1);
    EXPECT_EQ(drive.TopCount(), 1);
}

// A view laid out back at a size it had keeps the picture it drew at that size while nothing it
// shows changed since; a change in between (the scene, the active view's frame) draws it anew.
// Either way every view then shows what a fresh render of all of them draws.
TEST_F(RendersPerChange, AViewBackAtAFormerSizeKeepsItsPictureOnlyWhileNothingChanged)
{
    QAction *catalogue = drive.Command("BtnRoomCatalogue");
    ASSERT_TRUE(catalogue);
    ASSERT_NO_FATAL_FAILURE(DropProduct(drive.View()->geometry().center()));
    CMyD3DApp &app = *form->D3DApp();
    form->FurnitureTree()->DeselectAll();
    app.Render();
    Settle();
    struct TCase {
        const char *What;
        std::function<void()> Change; // made while the catalogue is shown
        bool Kept;
    };
    const TCase cases[] = {
        {"nothing", [] {}, true},
        {"the product moved",
         [&] {
             CFurnitureTree &tree = *form->FurnitureTree();
             CFurnitureNode *product = tree.GetFirst();
             ASSERT_TRUE(product && product->GetAbout());
             D3DMATRIX m = product->GetAbout()->m_mLocal;
             m(3, 0) += 0.3f;
             tree.SetNodeMatrix(product, m);
             tree.ApplyMatrix(product, nullptr);
             app.Render();
         },
         false},
        {"another view made active", [&] { drive.Click(drive.View()->geometry().topRight() + QPoint(40, 60)); }, false},
    };
    // Both sizes drawn once.
    catalogue->trigger();
    Settle();
    catalogue->trigger();
    Settle();
    for (const TCase &c : cases) {
        const QRect first = drive.View()->geometry();
        const std::vector<QImage> before = Pictures();
        catalogue->trigger();
        Settle();
        ASSERT_NE(drive.View()->geometry().size(), first.size()) << c.What;
        c.Change();
        Settle();
        const auto renders = app.ViewRenders;
        catalogue->trigger();
        Settle();
        const std::vector<QImage> back = Pictures();
        if (c.Kept) {
            ASSERT_EQ(drive.View()->geometry().size(), first.size()) << c.What;
            EXPECT_TRUE(back == before) << c.What;
            EXPECT_TRUE(app.ViewRenders == renders) << c.What;
        }
        app.Render();
        Settle();
        const std::vector<QImage> fresh = Pictures();
        for (size_t view = 0; view < 4; ++view) EXPECT_TRUE(back[view] == fresh[view]) << c.What << ", view " << view;
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}
