// The segments and animation pages in the real main window: a box is selected and "Панель
// объекта" pressed; "Сегменты" lists its faces and draws the chosen one over the views;
// "Анимация" takes a finish placement and five frames, plays them, and the saved settings come
// back with the project.
#include "BoardMeshes.h"
#include "DisplayTestMain.h"
#include "MainWindowTest.h"
#include "NodeShapes.h"
#include "TestPaths.h"

#include "catalogue/CatalogueDatabases.h"
#include "catalogue/CatalogueSetup.h"
#include "controls/ui/FloatEdit.h"
#include "engine/Camera.h"
#include "engine/MyD3DApp.h"
#include "framework/Paths.h"
#include "infotree/InfoRegistry.h"
#include "infotree/InfoTree.h"
#include "mainwindow/ui/MainToolBar.h"
#include "mainwindow/ui/SDIAppForm.h"
#include "mainwindow/ui/ToolPages.h"
#include "nodeframes/ui/FrameMatAnimation.h"
#include "nodeframes/ui/FrameMatFigures.h"
#include "nodeframes/ui/FrameNodeMaterials.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureBrush.h"
#include "scene/FurnitureTree.h"

#include <QApplication>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

namespace test_motion_pages_window {

// Sends the press and release straight to the widget, so their handlers run before each sendEvent
// returns; the closing processEvents then handles what those handlers queued, such as repaints. A
// caller can check the result on its next line.
void MotionWindowClick(QWidget *widget, QPoint at = QPoint(-1, -1))
{
    // Only x is tested: a point with a negative x, like the default (-1, -1), becomes the widget's
    // centre. Points are in the widget's own coordinates.
    if (at.x() < 0) at = widget->rect().center();
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    // The buttons argument holds the state after the event, so a release of the left button passes
    // NoButton where the press passed LeftButton.
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
    QApplication::processEvents();
}

class MotionPagesWindow : public TMainWindowTest {
protected:
    void SetUp() override
    {
        TMainWindowTest::SetUp();
        // The catalogue is seeded before it is opened, and both come after the base set-up.
        Catalogue::SeedDefaultCatalogue(TestPaths::Built("catalogue"), Paths::ProgramFolder());
        Catalogue::OpenCatalogueDatabases(nullptr, nullptr, nullptr);
    }
    void TearDown() override
    {
        TMainWindowTest::TearDown();
        // The databases outlast the base tear-down and are closed last, the reverse of SetUp.
        Catalogue::CloseCatalogueDatabases();
    }
    CFurnitureTree &Tree() { return *form->FurnitureTree(); }
    CMyD3DApp &App() { return *form->D3DApp(); }
    TFrameNodeMaterials *Panel() { return form->NodeMaterials(); }
    // Writes pictures only when NK3D_SHOTS names a folder; otherwise it returns at once. A failed
    // save is not reported, so pictures never decide a test's outcome.
    void Shot(const char *name)
    {
        const QString folder = qEnvironmentVariable("NK3D_SHOTS");
        if (folder.isEmpty()) return;
        GrabWithViews(form.get()).save(folder + QStringLiteral("/") + QString::fromLatin1(name) + QStringLiteral(".png"));
        if (QDockWidget *dock = form->findChild<QDockWidget *>(QStringLiteral("NodeMaterialsDock")))
            dock->grab().save(folder + QStringLiteral("/") + QString::fromLatin1(name) + QStringLiteral("-panel.png"));
    }
    // A decor box in view 0, selected.
    CDataNode *Box()
    {
        CDataNode *leaf = Tree().AddData(new CFurnitureBrush(BoxShape(0, 0, 0, 0.4f, 0.3f, 0.3f)));
        leaf->GetAbout()->m_Product.name = QStringLiteral("box");
        leaf->GetData()->m_pMesh = Tree().Engine()->AddComplexMesh(*leaf->GetData()->pData, 5);
        // The leaf has its name, shape and mesh by now; the info node that the rest of the test
        // fetches with GetInfoNode is used only after this call.
        InfoFurniture::AnalyseInfoNode(&Tree(), leaf->GetKey());
        Tree().ApplyAllMatrices();
        form->ApplyLayout(1);
        QApplication::processEvents();
        form->ViewCamera(0)->SetViewAndProjection(0, {0.6f, 0.8f, -2.2f}, {0.5f, 0.15f, 0.2f}, {0, 1, 0}, 0.1f, 100);
        App().SelectView(0);
        Tree().DeselectAll();
        Tree().Select(leaf);
        // The selection is set in two places, on the tree and on the info node.
        GetInfoNode(leaf)->SetSelected(true);
        form->findChild<TToolPages *>()->ShowToolTab(QString());
        App().Render();
        QApplication::processEvents();
        return leaf;
    }
    // Clicks the visible tab with this caption. A missing or hidden tab records a failure without
    // stopping the caller, which is why the test asserts that the page is visible afterwards.
    void ClickTab(const QString &caption)
    {
        QTabBar *bar = Panel()->Pages->tabBar();
        for (int i = 0; i < bar->count(); ++i)
            if (bar->tabText(i) == caption && bar->isTabVisible(i)) {
                MotionWindowClick(bar, bar->tabRect(i).center());
                return;
            }
        ADD_FAILURE() << "no tab " << caption.toStdString();
    }
    // Hidden tabs are left out, so the list holds what a user can see and not every page the panel
    // owns.
    QStringList Tabs()
    {
        QStringList out;
        for (int i = 0; i < Panel()->Pages->count(); ++i)
            if (Panel()->Pages->isTabVisible(i)) out << Panel()->Pages->tabText(i);
        return out;
    }
};

TEST_F(MotionPagesWindow, TheSegmentsAndAnimationPagesOfASelectedObject)
{
    CDataNode *leaf = Box();
    QToolButton *button = form->findChild<TMainToolBar *>()->Button(QStringLiteral("btnSettingsMaterial"));
    ASSERT_NE(button, nullptr);
    MotionWindowClick(button);
    ASSERT_TRUE(Panel()->IsActive());
    ASSERT_EQ(Panel()->Node(), GetInfoNode(leaf));
    const QStringList tabs = Tabs();
    EXPECT_TRUE(tabs.contains(QStringLiteral("Сегменты")) && tabs.contains(QStringLiteral("Анимация"))) << tabs.join(',').toStdString();
    for (const char *never : {"Примитивы", "Рамочные объекты", "Купе"}) EXPECT_FALSE(tabs.contains(QString::fromUtf8(never))) << never;

    // "Сегменты": the box's faces by object and number; a chosen row is drawn over the views.
    ClickTab(QStringLiteral("Сегменты"));
    TFrameMatFigures *figures = Panel()->FrameMatFigures1;
    ASSERT_TRUE(figures->isVisible());
    // A box has six faces. This is an assertion because the lines below dereference items in rows
    // 0 to 2, and item() gives null for a row that does not exist.
    ASSERT_GE(figures->sgSegments->rowCount(), 6);
    EXPECT_EQ(figures->sgSegments->item(0, 0)->text(), GetInfoNode(leaf)->GetName());
    // Numbers count from 1 while rows count from 0, so row 1 shows "2".
    EXPECT_EQ(figures->sgSegments->item(1, 1)->text(), QStringLiteral("2"));
    // Taken before a row is chosen, as the picture to compare with.
    const QImage plain = RenderedViews(form->DrawPanel());
    // visualItemRect is in viewport coordinates, so the click goes to the viewport and not to the
    // table around it.
    MotionWindowClick(figures->sgSegments->viewport(), figures->sgSegments->visualItemRect(figures->sgSegments->item(2, 0)).center());
    EXPECT_EQ(figures->sgSegments->currentRow(), 2);
    const QImage outlined = RenderedViews(form->DrawPanel());
    int differing = 0;
    // Compares the area both pictures share, adding 1 for each pixel that differs.
    for (int y = 0; y < std::min(plain.height(), outlined.height()); ++y)
        for (int x = 0; x < std::min(plain.width(), outlined.width()); ++x) differing += plain.pixel(x, y) != outlined.pixel(x, y);
    EXPECT_GT(differing, 20);
    Shot("motion1-segments");

    // "Анимация": the finish half a metre to the right, five frames, saved and played.
    ClickTab(QStringLiteral("Анимация"));
    TFrameMatAnimation *animation = Panel()->FrameMatAnimation1;
    ASSERT_TRUE(animation->isVisible());
    EXPECT_EQ(animation->edAnimationStep->Value(), 0.0);
    const D3DMATRIX start = GetInfoNode(leaf)->GetMatrix();
    // A radio button reacts on its indicator and label only, and the centre of a wide one can miss
    // both, so the click lands 8 pixels from the left edge.
    MotionWindowClick(animation->rbFinish, QPoint(8, animation->rbFinish->height() / 2));
    const D3DMATRIX finish = TranslationMatrix({0.5f, 0, 0});
    // Moved while the finish is chosen, so the new matrix counts as the finish and the start stays
    // as it was.
    GetInfoNode(leaf)->SetMatrix(finish);
    animation->edAnimationStep->WriteValue(5);
    MotionWindowClick(animation->btnSave);
    MotionWindowClick(animation->rbStart, QPoint(8, animation->rbStart->height() / 2));
    // Choosing the start puts the object back, so the 0.5 checked after playback must come from
    // playing.
    EXPECT_FLOAT_EQ(GetInfoNode(leaf)->GetMatrix()._41, start._41);
    MotionWindowClick(animation->btnTest);
    // Playback needs the event loop, so events are pumped until it ends or five seconds pass; on a
    // timeout the checks below judge wherever the object stands.
    QElapsedTimer clock;
    clock.start();
    while (animation->IsPlaying() && clock.elapsed() < 5000) QApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_FLOAT_EQ(GetInfoNode(leaf)->GetMatrix()._41, 0.5f);
    EXPECT_TRUE(animation->rbFinish->isChecked());
    Shot("motion2-animation");
    EXPECT_EQ(leaf->GetAbout()->AnimFrames, 5);

    // Saved and opened again: the object keeps its animation.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("animated.3di"));
    ASSERT_TRUE(form->SaveProjectFile(file));
    form->ClearProject();
    ASSERT_TRUE(form->OpenProject(file));
    // The project was cleared, so the node is fetched from the tree again; leaf must not be used
    // from here on.
    CFurnitureNode *back = Tree().GetNodeAt(0);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetAbout()->AnimFrames, 5);
    // _41 is the x translation, the half metre set for the finish.
    EXPECT_FLOAT_EQ(back->GetAbout()->AnimFinish._41, 0.5f);
}

}
