// The renders of the scene that one change of the user's costs in the real main window: each
// road (opening a project, the objects catalogue shown and hidden, a product inserted by the
// first move over a view and dropped, undo, redo, a mode page, a resize) draws the views once,
// counted after the window has settled.
#include "catalogue/CatalogueSetup.h"
#include "controls/ui/MessageBox.h"
#include "engine/MyD3DApp.h"
#include "engine/ui/ViewHost.h"
#include "framework/Paths.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "mainwindow/ui/SDIAppForm.h"
#include "objects/ObjectDatabases.h"
#include "objects/ui/ObjectsBrowser.h"
#include "catalogue/ui/FrameABaseTree.h"
#include "scene/FurnitureTree.h"

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>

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
        Settle();
    }
    void TearDown() override
    {
        form.reset();
        CloseObjectDatabases();
        SetMessageHook({});
        UndoRedo::ClearUndo();
    }
    // Lets the window handle what it posted (layouts, resizes, paints) until nothing is left.
    static void Settle()
    {
        for (int i = 0; i < 5; ++i) {
            QApplication::processEvents();
            QApplication::sendPostedEvents();
        }
        // Timers of no delay run on the next turn of the loop.
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
        QApplication::processEvents();
    }
    // The renders that one change draws, counted until the window has settled.
    int RendersOf(const std::function<void()> &change)
    {
        const uint64_t before = form->D3DApp()->RendersDone;
        change();
        Settle();
        return int(form->D3DApp()->RendersDone - before);
    }
    QAction *Command(const char *name) { return form->findChild<QAction *>(QString::fromLatin1(name)); }
    TFrameObjectsFolderTree *Browser() { return form->findChild<TFrameObjectsFolderTree *>(); }
    QListWidget *List() { return Browser()->FrameABaseFolderTree1->List->ListView; }
    void ListMouse(QEvent::Type type, QPoint p)
    {
        QMouseEvent e(type, p, List()->viewport()->mapToGlobal(p), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(List()->viewport(), &e);
    }
    QPoint ItemAt(const QString &name)
    {
        for (int i = 0; i < List()->count(); ++i)
            if (List()->item(i)->text() == name) {
                List()->scrollToItem(List()->item(i));
                return List()->visualItemRect(List()->item(i)).center();
            }
        ADD_FAILURE() << "no item " << name.toStdString();
        return {};
    }
    void OpenFolder(const QString &name)
    {
        const QPoint at = ItemAt(name);
        for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                               QEvent::MouseButtonRelease, QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
            ListMouse(t, at);
    }
    C3DViewWidget *View()
    {
        for (C3DViewWidget *w : form->DrawPanel()->findChildren<C3DViewWidget *>())
            if (w->View() == 0) return w;
        return nullptr;
    }
    void ViewMouse(QEvent::Type type, QPoint panel, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        C3DViewWidget *view = View();
        const QPointF p(panel - view->pos());
        QMouseEvent event(type, p, view->mapToGlobal(p), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(view, &event);
    }
    int TopCount()
    {
        int n = 0;
        for (CFurnitureNode *x = form->FurnitureTree()->GetFirst(); x; x = x->GetNext()) ++n;
        return n;
    }

    QTemporaryDir root;
    std::unique_ptr<TSDIAppForm> form;
    QStringList messages;
};

TEST_F(RendersPerChange, EveryRoadRendersOnce)
{
    QAction *catalogue = Command("BtnRoomCatalogue");
    ASSERT_TRUE(catalogue);
    EXPECT_EQ(RendersOf([&] { catalogue->trigger(); }), 1) << "catalogue shown";
    ASSERT_TRUE(Browser()->isVisible());
    OpenFolder(QStringLiteral("Кухня - нижние модули"));

    // The pressed product goes into the room with the first move over a view, and stays where
    // the press drops it.
    const QPoint at = ItemAt(QStringLiteral("Стол-тумба 600"));
    ListMouse(QEvent::MouseButtonPress, at);
    ListMouse(QEvent::MouseButtonRelease, at);
    ASSERT_TRUE(Browser()->PendingProduct);
    const QPoint centre = View()->geometry().center();
    EXPECT_EQ(RendersOf([&] { ViewMouse(QEvent::MouseMove, centre, Qt::NoButton, Qt::NoButton); }), 1) << "insertion";
    ASSERT_EQ(TopCount(), 1);
    EXPECT_EQ(RendersOf([&] { ViewMouse(QEvent::MouseMove, centre + QPoint(8, 4), Qt::NoButton, Qt::NoButton); }), 1)
        << "the product following the mouse";
    EXPECT_EQ(RendersOf([&] {
                  ViewMouse(QEvent::MouseButtonPress, centre + QPoint(8, 4), Qt::LeftButton, Qt::LeftButton);
                  ViewMouse(QEvent::MouseButtonRelease, centre + QPoint(8, 4), Qt::LeftButton, Qt::NoButton);
              }),
              2)
        << "drop: the press and the release are an event each";

    EXPECT_EQ(RendersOf([&] { Command("mmaUndo")->trigger(); }), 1) << "undo";
    EXPECT_EQ(TopCount(), 0);
    EXPECT_EQ(RendersOf([&] { Command("mmaRedo")->trigger(); }), 1) << "redo";
    EXPECT_EQ(TopCount(), 1);

    EXPECT_EQ(RendersOf([&] { catalogue->trigger(); }), 1) << "catalogue hidden";
    EXPECT_FALSE(Browser()->isVisible());

    QAction *planer = Command("BtnPlanerMode");
    ASSERT_TRUE(planer);
    EXPECT_EQ(RendersOf([&] { planer->trigger(); }), 1) << "mode page shown";
    // Nothing in the views changes when the page goes: no render is due then.
    EXPECT_LE(RendersOf([&] { planer->trigger(); }), 1) << "mode page hidden";

    EXPECT_EQ(RendersOf([&] { form->resize(1100, 800); }), 1) << "resize";

    const QString file = root.filePath(QStringLiteral("room.3di"));
    ASSERT_TRUE(form->SaveProjectFile(file));
    form->ClearProject();
    Settle();
    EXPECT_EQ(RendersOf([&] { ASSERT_TRUE(form->OpenProject(file)); }), 1) << "open";
    EXPECT_EQ(TopCount(), 1);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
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
