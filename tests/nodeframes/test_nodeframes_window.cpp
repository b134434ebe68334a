// The node property panel in the real main window, by mouse and keys: a group of boards and a
// decor built in code is clicked in a view and "Панель объекта" pressed; "Общее" shows its size,
// a row of "Кромка" draws the edge bands green, "Текстуры" "Заменить на    ..." dresses the decor
// from the chooser and Ctrl+Z takes it back; off and on keep the tab; the parameters page is
// hosted as "Варианты" while the panel is on.
#include "BoardMeshes.h"
#include "DisplayTestMain.h"
#include "MainWindowTest.h"
#include "NodeShapes.h"
#include "ScenePoints.h"
#include "TestPaths.h"

#include "catalogue/CatalogueDatabases.h"
#include "catalogue/CatalogueSetup.h"
#include "engine/Camera.h"
#include "engine/MyD3DApp.h"
#include "mainwindow/ui/ObjectParamsFrame.h"
#include "engine/MouseModes.h"
#include "engine/ui/ViewHost.h"
#include "fittings/MasterFurniture.h"
#include "fittings/ui/FacialFittingFrame.h"
#include "fittings/ui/NodeFittingsFrame.h"
#include "framework/Paths.h"
#include "infotree/InfoRegistry.h"
#include "infotree/InfoTree.h"
#include "mainwindow/ui/MainToolBar.h"
#include "mainwindow/ui/SDIAppForm.h"
#include "mainwindow/ui/ToolPages.h"
#include "nodeframes/ui/FrameFittingsTab.h"
#include "nodeframes/ui/FrameMatEdge.h"
#include "nodeframes/ui/FrameMatPlate.h"
#include "nodeframes/ui/FrameMatSummary.h"
#include "nodeframes/ui/FrameMatTexture.h"
#include "nodeframes/ui/FrameNodeMaterials.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureBrush.h"
#include "scene/FurnitureTree.h"
#include "startup/TextureIndex.h"
#include "walls/ui/DecorChooser.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>

#include <gtest/gtest.h>

namespace test_nodeframes_window {
constexpr float T = 0.018f;
const QString White = QStringLiteral("Стена белая"), Brick = QStringLiteral("Стена кирпич");

void NodeWindowClick(QWidget *widget, QPoint at = QPoint(-1, -1))
{
    if (at.x() < 0) at = widget->rect().center();
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
    QApplication::processEvents();
}

class NodeFramesWindow : public TMainWindowTest {
protected:
    void SetUp() override
    {
        TMainWindowTest::SetUp();
        Catalogue::SeedDefaultCatalogue(TestPaths::Built("catalogue"), Paths::ProgramFolder());
        Catalogue::OpenCatalogueDatabases(nullptr, nullptr, nullptr);
        TextureIndex().ScanTextures();
        ASSERT_TRUE(Catalogue::CatalogueDatabases());
    }
    void TearDown() override
    {
        TMainWindowTest::TearDown();
        Catalogue::CloseCatalogueDatabases();
    }
    CFurnitureTree &Tree() { return *form->FurnitureTree(); }
    CMyD3DApp &App() { return *form->D3DApp(); }
    TFrameNodeMaterials *Panel() { return form->NodeMaterials(); }
    QAction *Command(const char *name) { return form->findChild<QAction *>(QString::fromLatin1(name)); }
    static QString Shots() { return qEnvironmentVariable("NK3D_SHOTS"); }
    void Shot(const QString &name)
    {
        if (Shots().isEmpty()) return;
        GrabWithViews(form.get()).save(Shots() + QLatin1Char('/') + name + QStringLiteral("-window.png"));
        form->findChild<QDockWidget *>(QStringLiteral("NodeMaterialsDock"))->grab().save(Shots() + QLatin1Char('/') + name + QStringLiteral("-panel.png"));
    }
    CDataNode *Add(shkaf object, const QString &name)
    {
        CDataNode *leaf = Tree().AddData(new CFurnitureBrush(std::move(object)));
        leaf->GetAbout()->m_Product.name = name;
        leaf->GetData()->m_pMesh = Tree().Engine()->AddComplexMesh(*leaf->GetData()->pData, 5);
        InfoFurniture::AnalyseInfoNode(&Tree(), leaf->GetKey());
        return leaf;
    }
    // A shelf lying flat, an upright on it and a white box beside them, as one object.
    void Build()
    {
        shkaf shelf = Extrude(RectCap(0.6f, 0.4f), T);
        for (ObjVertex &v : shelf.parts[0].vertices) {
            const float y = v.y, z = v.z;
            v.y = z;
            v.z = 0.4f - y;
        }
        shkaf upright = Extrude(RectCap(T, 0.4f), 0.3f, false, 0.2f, 0, 0);
        for (ObjVertex &v : upright.parts[0].vertices) {
            v.y += T;
            v.z += 0.05f;
        }
        shkaf box = BoxShape(0.7f, 0, 0, 1.0f, 0.3f, 0.3f);
        box.parts[0].materials[0].name = White;
        box.ApplyMaterialNames();
        CDataNode *a = Add(shelf, QStringLiteral("shelf")), *b = Add(upright, QStringLiteral("upright"));
        {
            const TForcedNodeType forced(InfoFurniture::FindInfoTree(&Tree()), TInfoFurnitureNode::TypeDecor);
            decor = Add(box, QStringLiteral("box"));
        }
        Tree().DeselectAll();
        for (CFurnitureNode *n : {static_cast<CFurnitureNode *>(a), static_cast<CFurnitureNode *>(b), static_cast<CFurnitureNode *>(decor)})
            Tree().Select(n);
        object = Tree().Group();
        Tree().DeselectAll();
        Tree().ApplyAllMatrices();
        form->ApplyLayout(1);
        QApplication::processEvents();
        form->ViewCamera(0)->SetViewAndProjection(0, {0.5f, 0.6f, -2.2f}, {0.5f, 0.15f, 0.2f}, {0, 1, 0}, 0.1f, 100);
        App().SelectView(0);
        App().Render();
    }
    void ClickAt(const D3DVECTOR &p)
    {
        const QPoint s = ScreenPoint(App(), p);
        Send(QEvent::MouseButtonPress, s, Qt::LeftButton, Qt::LeftButton);
        Send(QEvent::MouseButtonRelease, s, Qt::LeftButton, Qt::NoButton);
        QApplication::processEvents();
    }
    void ClickTab(const QString &caption)
    {
        QTabBar *bar = Panel()->Pages->tabBar();
        for (int i = 0; i < bar->count(); ++i)
            if (bar->tabText(i) == caption && bar->isTabVisible(i)) {
                NodeWindowClick(bar, bar->tabRect(i).center());
                return;
            }
        ADD_FAILURE() << "no tab " << caption.toStdString();
    }
    void ClickRow(QTableWidget *grid, int row)
    {
        NodeWindowClick(grid->viewport(), grid->visualItemRect(grid->item(row, 0)).center());
    }
    QImage Views()
    {
        return RenderedViews(form->DrawPanel());
    }
    static int GreenPixels(const QImage &shot)
    {
        int n = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                n += c.green() > 100 && c.green() < 160 && c.red() < 40 && c.blue() < 40;
            }
        return n;
    }
    static int Differing(const QImage &a, const QImage &b)
    {
        int n = 0;
        for (int y = 0; y < std::min(a.height(), b.height()); ++y)
            for (int x = 0; x < std::min(a.width(), b.width()); ++x) n += a.pixel(x, y) != b.pixel(x, y);
        return n;
    }
    QString DecorName() { return GetInfoNode(decor)->GetMaterialName(0); }

    CDataNode *decor = nullptr;
    CFurnitureNode *object = nullptr;
};

TEST_F(NodeFramesWindow, TheSelectedObjectsPagesByMouseAndKeys)
{
    Build();
    ASSERT_EQ(GetInfoNode(decor)->GetType(), TInfoFurnitureNode::TypeDecor);
    ASSERT_NE(Panel(), nullptr);
    QDockWidget *dock = form->findChild<QDockWidget *>(QStringLiteral("NodeMaterialsDock"));
    ASSERT_NE(dock, nullptr);
    EXPECT_TRUE(dock->isHidden());

    // A click on the shelf selects the object; the tree's page that comes up is put away.
    ClickAt({0.1f, T / 2, 0.05f});
    ASSERT_TRUE(Tree().IsSelected(object));
    form->findChild<TToolPages *>()->ShowToolTab(QString());
    QApplication::processEvents();
    const int greenBefore = GreenPixels(Views());

    // "Панель объекта" on the tool bar.
    QToolButton *button = form->findChild<TMainToolBar *>()->Button(QStringLiteral("btnSettingsMaterial"));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isVisible());
    NodeWindowClick(button);
    ASSERT_TRUE(Panel()->IsActive());
    EXPECT_TRUE(Command("miSettingsMaterial")->isChecked());
    EXPECT_TRUE(dock->isVisible());
    EXPECT_EQ(Panel()->Node(), GetInfoNode(object));
    EXPECT_TRUE(Panel()->FrameMatSummary1->isVisible());
    EXPECT_TRUE(Panel()->FrameMatSummary1->gbGlobal->title().startsWith(QStringLiteral("Объект (1000x")))
        << Panel()->FrameMatSummary1->gbGlobal->title().toStdString();
    // The parameters page is hosted as "Варианты".
    EXPECT_EQ(form->ObjectParamsFrame()->parentWidget(), Panel()->TabVariant);
    Shot(QStringLiteral("nodeframes1-summary"));

    // "Кромка": a row's segments drawn green over the views.
    ClickTab(QStringLiteral("Кромка"));
    QTableWidget *edges = Panel()->FrameMatEdge1->sgEdges;
    ASSERT_TRUE(edges->isVisible());
    ASSERT_EQ(edges->rowCount(), 8);
    ClickRow(edges, 2);
    EXPECT_EQ(edges->currentRow(), 2);
    const int greenEdges = GreenPixels(Views());
    EXPECT_GT(greenEdges, greenBefore + 20) << greenBefore << " " << greenEdges;
    Shot(QStringLiteral("nodeframes2-edges"));

    // "Текстуры": the box's white decor replaced from the chooser; the view changes.
    ClickTab(QStringLiteral("Текстуры"));
    QTableWidget *textures = Panel()->FrameMatTexture1->sgTextures;
    ASSERT_EQ(textures->rowCount(), 1);
    EXPECT_EQ(textures->item(0, 0)->text(), White);
    ClickRow(textures, 0);
    const QImage white = Views();
    NodeWindowClick(Panel()->FrameMatTexture1->btnChange);
    TFormDBSelWallMaterial *chooser = TFormDBSelWallMaterial::Existing();
    ASSERT_TRUE(chooser && chooser->isVisible());
    chooser->SelectMaterial(Brick);
    NodeWindowClick(chooser->SelectButton);
    EXPECT_EQ(DecorName(), Brick);
    EXPECT_EQ(textures->item(textures->currentRow(), 0)->text(), Brick);
    const QImage brick = Views();
    EXPECT_GT(Differing(white, brick), 200);
    Shot(QStringLiteral("nodeframes3-brick"));
    chooser->CloseButton->click();

    // Ctrl+Z: the white decor is back, in the model, the list and the view.
    QKeyEvent undo(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier);
    form->DrawPanel()->setFocus();
    QApplication::sendEvent(form->DrawPanel(), &undo);
    QApplication::processEvents();
    EXPECT_EQ(DecorName(), White);
    ASSERT_EQ(textures->rowCount(), 1);
    EXPECT_EQ(textures->item(0, 0)->text(), White);
    EXPECT_LT(Differing(white, Views()), Differing(white, brick) / 4);
    Shot(QStringLiteral("nodeframes4-undone"));

    // Off and on by the "Вид" menu: the node and the tab stay; the parameters page goes back.
    Command("miSettingsMaterial")->trigger();
    EXPECT_FALSE(Panel()->IsActive());
    EXPECT_FALSE(button->isChecked());
    EXPECT_TRUE(dock->isHidden());
    EXPECT_NE(form->ObjectParamsFrame()->parentWidget(), Panel()->TabVariant);
    Command("miSettingsMaterial")->trigger();
    EXPECT_EQ(Panel()->Pages->currentWidget(), Panel()->FrameMatTexture1);
    EXPECT_EQ(Panel()->Node(), GetInfoNode(object));

    // The objects catalogue takes the place: the panel closes.
    Command("BtnRoomCatalogue")->trigger();
    EXPECT_FALSE(Panel()->IsActive());
    EXPECT_FALSE(Command("btnSettingsMaterial")->isChecked());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

// "Фурнитура" through the panel in the real window: a handle made on a lone panel from
// "Материалы" brings the tab; its page draws the handle's box and its face's corners over the
// views, and a press on a corner in the view goes to the page, which turns the handle.
TEST_F(NodeFramesWindow, TheFittingsTabDrawsOverTheViewsAndTakesAPressOnACorner)
{
    shkaf slab = Extrude(RectCap(0.6f, 0.4f), T);
    CDataNode *shelf = Add(slab, QStringLiteral("shelf"));
    Tree().DeselectAll();
    Tree().ApplyAllMatrices();
    form->ApplyLayout(1);
    QApplication::processEvents();
    form->ViewCamera(0)->SetViewAndProjection(0, {0.3f, 0.2f, -1.6f}, {0.3f, 0.2f, 0}, {0, 1, 0}, 0.1f, 100);
    App().SelectView(0);
    App().Render();

    ClickAt({0.3f, 0.2f, T / 2});
    ASSERT_TRUE(Tree().IsSelected(shelf));
    form->findChild<TToolPages *>()->ShowToolTab(QString());
    NodeWindowClick(form->findChild<TMainToolBar *>()->Button(QStringLiteral("btnSettingsMaterial")));
    ASSERT_TRUE(Panel()->IsActive());
    ASSERT_EQ(Panel()->Node(), GetInfoNode(shelf));
    const auto tabShown = [&](const QString &caption) {
        for (int i = 0; i < Panel()->Pages->count(); ++i)
            if (Panel()->Pages->tabText(i) == caption) return Panel()->Pages->isTabVisible(i);
        return false;
    };
    EXPECT_FALSE(tabShown(QStringLiteral("Фурнитура")));
    const auto red = [](const QImage &shot) {
        int n = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                n += c.red() > 200 && c.green() < 60 && c.blue() < 60;
            }
        return n;
    };
    const QImage before = Views();
    const int greenBefore = GreenPixels(before), redBefore = red(before);

    // "Материалы": the handle made on the panel.
    ClickTab(QStringLiteral("Материалы"));
    TFrameMatPlate *plates = Panel()->FrameMatPlate1;
    plates->FrameMatFurnitureFacial1->SetFurnitureName(QStringLiteral("Ручка скоба 128"));
    plates->btnAddFurnitureClick();
    ASSERT_EQ(TMasterFurniture::AttachedMasters().size(), 1u);
    TMasterFurniture *handle = TMasterFurniture::AttachedMasters().front();
    ASSERT_TRUE(tabShown(QStringLiteral("Фурнитура")));

    // "Фурнитура": the handle's row chosen, its box and corners over the views.
    ClickTab(QStringLiteral("Фурнитура"));
    Fittings::TFrameMatFurniture *page = Panel()->FrameMatFurniture1->Page;
    ASSERT_TRUE(page->isVisible());
    ASSERT_EQ(page->sgFurnitures->rowCount(), 1);
    ClickRow(page->sgFurnitures, 0);
    ASSERT_EQ(page->Pages->currentWidget(), page->tcFacial);
    const QImage marked = Views();
    EXPECT_GT(red(marked), redBefore + 10) << redBefore;
    EXPECT_GT(GreenPixels(marked), greenBefore + 20) << greenBefore;
    Shot(QStringLiteral("nodeframes5-fittings"));

    // A press on the far corner turns the handle both ways; the panel keeps its node.
    D3DVECTOR corners[4];
    ASSERT_TRUE(page->FrameMatFurnitureFacial1->MarkerCorners(corners));
    const bool x = handle->FReverseX, y = handle->FReverseY;
    ClickAt(corners[3]);
    EXPECT_NE(handle->FReverseX, x);
    EXPECT_NE(handle->FReverseY, y);
    EXPECT_EQ(Panel()->Node(), GetInfoNode(shelf));
    EXPECT_TRUE(Tree().IsSelected(shelf));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

// Keys typed and released while the drawing panel has the focus go to the node panel: the
// character for a press, the key and its shift state for a release; with the focus elsewhere,
// or for a key that types nothing, none.
TEST_F(NodeFramesWindow, TheDrawingPanelsKeysReachTheNodePanel)
{
    Build();
    ClickAt({0.1f, T / 2, 0.05f});
    ASSERT_TRUE(Tree().IsSelected(object));
    NodeWindowClick(form->findChild<TMainToolBar *>()->Button(QStringLiteral("btnSettingsMaterial")));
    ASSERT_TRUE(Panel()->IsActive());
    TViewInputTools &tools = form->Input().Tools;
    ASSERT_TRUE(tools.NodeMaterialsKeyPress && tools.NodeMaterialsKeyUp);
    QStringList heard;
    const auto press = tools.NodeMaterialsKeyPress;
    const auto up = tools.NodeMaterialsKeyUp;
    tools.NodeMaterialsKeyPress = [&](int c) {
        heard << QStringLiteral("press %1").arg(c);
        return press(c);
    };
    tools.NodeMaterialsKeyUp = [&](int key, int shift) {
        heard << QStringLiteral("up %1 %2").arg(key).arg(shift);
        return up(key, shift);
    };
    const auto keys = [&](QWidget *to, int key, Qt::KeyboardModifiers mods, const QString &text) {
        QKeyEvent down(QEvent::KeyPress, key, mods, text);
        QApplication::sendEvent(to, &down);
        QKeyEvent release(QEvent::KeyRelease, key, mods, text);
        QApplication::sendEvent(to, &release);
    };
    // A loaded machine may take a while to activate the window.
    QElapsedTimer waited;
    waited.start();
    while (!form->DrawPanel()->hasFocus() && waited.elapsed() < 10000) {
        if (!form->isActiveWindow()) form->activateWindow();
        form->DrawPanel()->setFocus();
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    ASSERT_TRUE(form->DrawPanel()->hasFocus());
    keys(form->DrawPanel(), Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    keys(form->DrawPanel(), Qt::Key_B, Qt::ShiftModifier, QStringLiteral("B"));
    keys(form->DrawPanel(), Qt::Key_F5, Qt::NoModifier, QString());
    EXPECT_EQ(heard, (QStringList{QStringLiteral("press 97"), QStringLiteral("up %1 0").arg(Qt::Key_A),
                                  QStringLiteral("press 66"), QStringLiteral("up %1 %2").arg(Qt::Key_B).arg(SS_SHIFT),
                                  QStringLiteral("up %1 0").arg(Qt::Key_F5)}));

    heard.clear();
    form->DrawPanel()->clearFocus();
    QApplication::processEvents();
    ASSERT_FALSE(form->DrawPanel()->hasFocus());
    keys(form->DrawPanel(), Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    keys(Panel()->Pages, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    EXPECT_TRUE(heard.isEmpty()) << heard.join(QLatin1Char(',')).toStdString();
}

} // namespace test_nodeframes_window

int main(int argc, char **argv) { return RunDisplayTests(argc, argv, PrepareOpenGLViews); }
