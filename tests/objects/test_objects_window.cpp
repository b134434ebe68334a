// The objects catalogue in the running main window, driven by mouse and keys: the catalogue
// button opens the browser at its bookmark, a double click opens a folder, a pressed product
// follows the mouse into a view and is dropped, a priced cell of the variant dialog gives it
// another variant, undo takes both back, and the project keeps the object through a save and
// a reopen.
#include "controls/ui/MessageBox.h"
#include "engine/Camera.h"
#include "engine/MyD3DApp.h"
#include "engine/ui/ViewHost.h"
#include "framework/Paths.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "mainwindow/ui/SDIAppForm.h"
#include "objects/ObjectDatabases.h"
#include "objects/ui/FormSelectVariant.h"
#include "objects/ui/ObjectsBrowser.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureTree.h"

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Objects;

namespace {

class ObjectsWindow : public ::testing::Test {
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
        QApplication::processEvents();
    }
    void TearDown() override
    {
        form.reset();
        CloseObjectDatabases();
        SetMessageHook({});
        UndoRedo::ClearUndo();
    }
    QAction *Command(const char *name) { return form->findChild<QAction *>(QString::fromLatin1(name)); }
    TFrameObjectsFolderTree *Browser() { return form->findChild<TFrameObjectsFolderTree *>(); }
    QListWidget *List() { return Browser()->FrameABaseFolderTree1->List->ListView; }
    QListWidgetItem *ItemNamed(const QString &name)
    {
        for (int i = 0; i < List()->count(); ++i)
            if (List()->item(i)->text() == name) return List()->item(i);
        return nullptr;
    }
    void ListMouse(QEvent::Type type, QListWidgetItem *item) { ListMouse(type, List()->visualItemRect(item).center()); }
    // A point, for presses that refill the list under them.
    void ListMouse(QEvent::Type type, QPoint p)
    {
        QMouseEvent e(type, p, List()->viewport()->mapToGlobal(p), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(List()->viewport(), &e);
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
    void Screenshot(const QString &name)
    {
        QApplication::processEvents();
        const QByteArray dir = qgetenv("NK3D_SCREENSHOTS");
        if (!dir.isEmpty()) form->grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + name);
    }

    QTemporaryDir root;
    std::unique_ptr<TSDIAppForm> form;
    QStringList messages;
};

TEST_F(ObjectsWindow, BrowseDropPickVariantUndoSaveAndReopen)
{
    // The catalogue button opens the browser at the top of the catalogue.
    QAction *catalogue = Command("BtnRoomCatalogue");
    ASSERT_TRUE(catalogue);
    catalogue->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(Browser()->isVisible());
    QListWidgetItem *folder = ItemNamed(QStringLiteral("Кухня - нижние модули"));
    ASSERT_TRUE(folder) << List()->count();
    EXPECT_GE(List()->count(), 10);

    // A double click opens the folder; the press that ends it selects nothing.
    const QPoint at = List()->visualItemRect(folder).center();
    ListMouse(QEvent::MouseButtonPress, at);
    ListMouse(QEvent::MouseButtonRelease, at);
    ListMouse(QEvent::MouseButtonDblClick, at);
    ListMouse(QEvent::MouseButtonRelease, at);
    // The press that ends a double click selects nothing in the new content.
    ListMouse(QEvent::MouseButtonPress, at);
    ListMouse(QEvent::MouseButtonRelease, at);
    EXPECT_FALSE(Browser()->PendingProduct);
    QListWidgetItem *unit = ItemNamed(QStringLiteral("Стол-тумба 600"));
    ASSERT_TRUE(unit);
    Screenshot("objects-browser.png");

    // Pressing the product arms it; the first move over a view inserts exactly one object.
    ListMouse(QEvent::MouseButtonPress, unit);
    ListMouse(QEvent::MouseButtonRelease, unit);
    ASSERT_TRUE(Browser()->PendingProduct);
    const QPoint centre = View()->geometry().center();
    ViewMouse(QEvent::MouseMove, centre, Qt::NoButton, Qt::NoButton);
    ViewMouse(QEvent::MouseMove, centre + QPoint(10, 5), Qt::NoButton, Qt::NoButton);
    ASSERT_EQ(TopCount(), 1);
    EXPECT_FALSE(Browser()->PendingProduct);
    ViewMouse(QEvent::MouseButtonPress, centre + QPoint(10, 5), Qt::LeftButton, Qt::LeftButton);
    ViewMouse(QEvent::MouseButtonRelease, centre + QPoint(10, 5), Qt::LeftButton, Qt::NoButton);
    ViewMouse(QEvent::MouseMove, centre + QPoint(40, 40), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(TopCount(), 1);
    CFurnitureNode *node = form->FurnitureTree()->GetFirst();
    const PRODUCTDESCRIPTION &d = node->GetAbout()->m_Product;
    EXPECT_EQ(d.article, QStringLiteral("НМ600"));
    EXPECT_EQ(d.colour, QStringLiteral("Классик/Дуб сонома/Белый"));
    EXPECT_EQ(double(d.width), 850);
    Screenshot("objects-dropped.png");

    // A priced cell of the variant dialog gives the object another variant and price.
    form->FurnitureTree()->Select(node);
    Command("BtnVariants")->trigger();
    QApplication::processEvents();
    auto *dialog = form->findChild<TFormSelectVariant *>();
    ASSERT_TRUE(dialog && dialog->isVisible());
    QTableWidget *grid = dialog->sgVariant;
    ASSERT_EQ(grid->columnCount(), 2);
    ASSERT_EQ(grid->rowCount(), 3);
    const double before = double(d.price);
    const QRect cell = grid->visualItemRect(grid->item(2, 1));
    QMouseEvent press(QEvent::MouseButtonPress, cell.center(), grid->viewport()->mapToGlobal(cell.center()), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, cell.center(), grid->viewport()->mapToGlobal(cell.center()),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(grid->viewport(), &press);
    QApplication::sendEvent(grid->viewport(), &release);
    EXPECT_EQ(d.colour, QStringLiteral("Модерн/Бук/Серый"));
    EXPECT_NE(double(d.price), before);
    Screenshot("objects-variant.png");
    dialog->close();

    // Undo: first the variant, then the insertion.
    form->UndoMenuClick();
    EXPECT_EQ(form->FurnitureTree()->GetFirst()->GetAbout()->m_Product.colour, QStringLiteral("Классик/Дуб сонома/Белый"));
    form->UndoMenuClick();
    EXPECT_EQ(TopCount(), 0);
    form->RedoMenuClick();
    ASSERT_EQ(TopCount(), 1);

    // The project keeps the product's description through a save and a reopen.
    const QString file = root.filePath(QStringLiteral("room.3di"));
    ASSERT_TRUE(form->SaveProjectFile(file));
    form->ClearProject();
    ASSERT_EQ(TopCount(), 0);
    ASSERT_TRUE(form->OpenProject(file));
    ASSERT_EQ(TopCount(), 1);
    EXPECT_EQ(form->FurnitureTree()->GetFirst()->GetAbout()->m_Product.article, QStringLiteral("НМ600"));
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
