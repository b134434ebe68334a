// The whole road on real (virtual-display) views: an object inserted from a 3DS file is
// picked, dragged, turned, scaled, grouped, copied and pasted, and deleted through mouse
// events sent to a view widget, and every step is undone and redone.
#include "engine/Camera.h"
#include "engine/Controler.h"
#include "engine/MyD3DApp.h"
#include "engine/SceneDrawing.h"
#include "engine/ui/ViewHost.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "scene/FurnitureTree.h"
#include "editing/LightShkaf.h"
#include "scene/ModelParts.h"
#include "scene/NodeGeometry.h"
#include "editing/SceneClipboard.h"
#include "editing/ui/SystemClipboard.h"
#include "editing/SceneEdit.h"
#include "DisplayTestMain.h"
#include "ScenePoints.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QSurfaceFormat>
#include <gtest/gtest.h>
#include <cmath>

namespace {
const QString kModel = QStringLiteral("/usr/share/assimp/models/3DS/test1.3ds");

class SceneViews : public ::testing::Test {
protected:
    void SetUp() override
    {
        host = std::make_unique<C3DViewHost>();
        host->resize(400, 300);
        app = std::make_unique<CMyD3DApp>();
        host->SetApplication(app.get());
        camera = std::make_unique<CCamera>(app.get());
        const RECT rects[1] = {{0, 0, 400, 300}};
        ASSERT_EQ(app->Create(rects, 1), S_OK);
        app->SetViewCamera(0, camera.get());
        app->SetViewRenderMode(0, 0);
        app->SelectView(0);
        camera->SetViewAndProjection(0, {0, 4, 6}, {0, 0.8f, 0}, {0, 1, 0}, 0.1f, 100);
        D3DLIGHT7 light;
        InitLight(light, D3DLIGHT_DIRECTIONAL, 0.3f, -1, 0.5f);
        app->SetLight(0, light);
        tree = std::make_unique<CFurnitureTree>(app.get());
        controler.m_pApp = app.get();
        tree->SetController(&controler);
        app->SetFurnitureTree(tree.get());
        // What the main window does with the mouse events of its views: the view under the
        // cursor becomes active, and every event is bracketed by the render lock.
        QObject::connect(host.get(), &C3DViewHost::ViewMousePress, [this](int x, int y, int button, int shift) {
            app->SelectViewAt(x, y);
            app->BeginUpdate();
            OnMouseDown(tree.get(), button, uint8_t(shift), x, y);
            app->EndUpdate();
        });
        QObject::connect(host.get(), &C3DViewHost::ViewMouseMove, [this](int x, int y, int shift) {
            app->BeginUpdate();
            OnMouseMove(tree.get(), true, uint8_t(shift), x, y);
            app->EndUpdate();
        });
        QObject::connect(host.get(), &C3DViewHost::ViewMouseRelease, [this](int x, int y, int button, int shift) {
            app->BeginUpdate();
            OnMouseUp(tree.get(), button, uint8_t(shift), x, y);
            app->EndUpdate();
        });
        host->LayoutViews();
        host->show();
        QApplication::processEvents();
        view = host->findChildren<C3DViewWidget *>().value(0);
        ASSERT_NE(view, nullptr);
    }
    void TearDown() override
    {
        controler.Select(nullptr);
        app->SetFurnitureTree(nullptr);
        tree.reset();
        UndoRedo::ClearUndo();
        SetMouseMode(0, 0);
        app->ReleaseEnvironment();
        camera.reset();
        app.reset();
        host.reset();
    }
    QPoint Screen(const D3DVECTOR &p) { return ScreenPoint(*app, p); }
    D3DVECTOR Centre(CFurnitureNode *node) { return NodeCentre(*tree, node); }
    void Send(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons,
              Qt::KeyboardModifiers keys = Qt::NoModifier)
    {
        QMouseEvent event(type, QPointF(p), view->mapToGlobal(QPointF(p)), button, buttons, keys);
        QApplication::sendEvent(view, &event);
    }
    void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers keys = Qt::NoModifier)
    {
        Send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, keys);
        for (int i = 1; i <= 5; ++i)
            Send(QEvent::MouseMove, from + (to - from) * i / 5, Qt::NoButton, Qt::LeftButton, keys);
        Send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, keys);
    }
    void Click(QPoint p, Qt::KeyboardModifiers keys = Qt::NoModifier)
    {
        Send(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton, keys);
        Send(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton, keys);
    }
    template <class F> void Step(const QString &name, uint32_t kind, F f)
    {
        UndoRedo::BeginAdd(kind, name);
        f();
        UndoRedo::EndAdd(nullptr);
    }

    std::unique_ptr<C3DViewHost> host;
    std::unique_ptr<CMyD3DApp> app;
    std::unique_ptr<CCamera> camera;
    CControler controler;
    std::unique_ptr<CFurnitureTree> tree;
    C3DViewWidget *view = nullptr;
};
}

TEST_F(SceneViews, InsertPickDragTurnScaleGroupCopyPasteDeleteAndUndoEverything)
{
    if (!QFile::exists(kModel)) GTEST_SKIP() << "assimp-testmodels is not installed";
    Furnit item;
    item.modelFile = kModel;
    item.sizes = SizeFr{1000, 800, 600, {}};  // height, width, depth in millimetres
    Step(QStringLiteral("insert"), 1, [&] { ASSERT_TRUE(InsertFrom3DS(tree.get(), &item, 0)); });
    ASSERT_EQ(tree->Count(), 1);
    CFurnitureNode *model = tree->GetNodeAt(0);
    app->Render();
    const D3DVECTOR start = Centre(model);
    const QImage before = host->Device().ViewImage(0);
    // A point on the model: the centre of one of its boxes.
    const auto onModel = [&] { return Screen(Centre(model->GetChild())); };

    // Drag in the move mode: one undo step "Смещение объекта".
    SetMouseMode(5, 0);
    const D3DVECTOR grip = Centre(model->GetChild());
    Drag(Screen(grip), Screen({grip.x + 1, grip.y, grip.z}));
    const D3DVECTOR moved = Centre(model);
    EXPECT_NEAR(moved.x - start.x, 0.8, 0.1);  // the first of the five moves only grips
    EXPECT_NEAR(moved.y, start.y, 1e-3);
    EXPECT_EQ(UndoRedo::GetUndoName(), QStringLiteral("Смещение объекта"));
    app->Render();
    EXPECT_NE(host->Device().ViewImage(0), before) << "the views show the move";

    // Turn (mode 7) and scale (mode 8) with the mouse; each drag records its own undo step.
    SetMouseMode(7, 0);
    Drag(onModel(), onModel() - QPoint(0, 40));
    ASSERT_NE(controler.Common(), nullptr);
    EXPECT_NEAR(controler.Common()->m_vAngles.y, 0.4f, 1e-4);
    SetMouseMode(8, 0);
    Drag(onModel(), onModel() - QPoint(0, 20));
    ASSERT_NE(controler.Common(), nullptr);
    EXPECT_GT(controler.Common()->m_vScale.x, 1.15f);

    // A second object, picked with Shift beside the first, and both grouped.
    const auto box = MakeBoxObject(0.5f, -1.5f, 0.25f, 0);
    Furnit cubeItem;  // sizes 0: the cube keeps its own
    Step(QStringLiteral("insert"), 1, [&] { InsertObject(tree.get(), box.get(), &cubeItem, 0); });
    CFurnitureNode *cube = tree->GetNodeAt(0);
    SetMouseMode(5, 0);
    Click(onModel());
    Click(Screen(Centre(cube)), Qt::ShiftModifier);
    ASSERT_EQ(tree->Selection().size(), 2u);
    const D3DVECTOR cubeAt = Centre(cube);
    controler.Select(nullptr);
    Step(QStringLiteral("group"), 4, [&] { tree->Group(); });
    ASSERT_EQ(tree->Count(), 1);
    CFurnitureNode *group = tree->GetNodeAt(0);
    EXPECT_NEAR(Centre(cube).x, cubeAt.x, 1e-3);  // grouping keeps world places

    // Copy and paste through the system clipboard.
    Click(Screen(cubeAt));
    ASSERT_TRUE(tree->IsSelected(group));
    SceneClipboard clipboard(tree.get(), app.get());
    CopyToSystemClipboard(clipboard);
    ASSERT_TRUE(PasteFromSystemClipboard(clipboard));
    EXPECT_EQ(tree->Count(), 2);
    EXPECT_EQ(UndoRedo::GetUndoName(), QStringLiteral("Вставить"));

    // Delete the pasted copy.
    Click(Screen(cubeAt));
    Step(QStringLiteral("delete"), 3, [&] { tree->DeleteSelected(); });
    EXPECT_EQ(tree->Count(), 1);

    // Everything undone, step by step, and redone.
    const std::size_t meshes = app->SceneMeshes.size();
    ASSERT_TRUE(UndoRedo::Undo());  // delete
    EXPECT_EQ(tree->Count(), 2);
    ASSERT_TRUE(UndoRedo::Undo());  // paste
    EXPECT_EQ(tree->Count(), 1);
    ASSERT_TRUE(UndoRedo::Undo());  // group
    EXPECT_EQ(tree->Count(), 2);
    ASSERT_TRUE(UndoRedo::Undo());  // second insertion
    EXPECT_EQ(tree->Count(), 1);
    ASSERT_TRUE(UndoRedo::Undo());  // scale
    ASSERT_TRUE(UndoRedo::Undo());  // turn
    ASSERT_TRUE(UndoRedo::Undo());  // drag
    controler.Select(nullptr);
    CFurnitureNode *back = tree->GetNodeAt(0);
    EXPECT_NEAR(Centre(back).x, start.x, 1e-3);
    EXPECT_NEAR(back->GetAbout()->m_vScale.x, 1, 1e-5);
    ASSERT_TRUE(UndoRedo::Undo());  // insertion
    EXPECT_EQ(tree->Count(), 0);
    EXPECT_TRUE(app->SceneMeshes.empty());
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(UndoRedo::Redo()) << i;
    EXPECT_EQ(tree->Count(), 1);
    EXPECT_EQ(app->SceneMeshes.size(), meshes);
    app->Render();
}

int main(int argc, char **argv) { return RunDisplayTests(argc, argv, PrepareViewContexts); }
