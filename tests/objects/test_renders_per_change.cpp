// The renders of the scene that one change of the user's costs in the real main window: each
// road (opening a project, the objects catalogue shown and hidden, a product inserted by the
// first move over a view and dropped, undo, redo, a mode page, a resize) draws the views once,
// counted after the window has settled.
#include "CatalogueDriver.h"
#include "catalogue/CatalogueSetup.h"
#include "controls/ui/MessageBox.h"
#include "engine/MyD3DApp.h"
#include "engine/ui/ViewHost.h"
#include "framework/Paths.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "mainwindow/ui/SDIAppForm.h"
#include "objects/ObjectDatabases.h"

#include <QAction>
#include <QElapsedTimer>
#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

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
