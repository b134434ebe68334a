// A drag in a perspective view with "Выравнивание к стенам": the object pushed through the wall
// face under the cursor comes to lie flat against it instead of piercing it.
#include "SceneEditFixture.h"
#include "regimes/SceneBinds3D.h"

#include <gtest/gtest.h>
#include <cmath>

namespace {
// A wall along x whose room-side face stands at z = -1.9, as the walls would give it.
void OneWall()
{
    Regime::TCBindsFurnitureTree::WallsOf() = [](CFurnitureTree *) {
        return std::vector<Regime::TBindWall>{{-3, -2, 3, -2, 0.05f, 2.5f}};
    };
}

void NoBinds(CFurnitureTree *tree)
{
    Regime::TCBindsFurnitureTree::WallsOf() = nullptr;
    SetBindMode(tree, 0);
    SceneBindsFactory() = nullptr;
}

// A product standing turned: its faces never meet the wall square, so only the wall face under
// the cursor can lay it flat.
CFurnitureNode *TurnedProduct(CFurnitureTree *tree, CFurnitureNode *cube)
{
    CFurnitureAbout *about = cube->GetAbout();
    about->m_Product.name = QStringLiteral("Тумба");
    about->m_vAngles = {0, 0.5f, 0};
    about->UpdateMatrix();
    tree->ApplyMatrix(cube, nullptr);
    return cube;
}
}

TEST_F(SceneEdit, DraggedIntoAWallFaceItLiesFlatAgainstIt)
{
    Regime::InstallSceneBinds();
    OneWall();
    CFurnitureNode *cube = TurnedProduct(tree.get(), AddCube(0, 0));
    SetMouseMode(5, 0);
    SetBindMode(tree.get(), 2);
    // The cube's centre dragged onto the wall's face: left alone it would stand half in the wall.
    Drag(Screen(Centre(cube)), Screen({0, 0.5f, -1.9f}), 8);
    tree->ApplyAllMatrices();
    D3DVECTOR hi, lo;
    GetNodeBounds(cube, hi, lo);
    EXPECT_GT(lo.z, -1.9f - 0.002f) << lo.z << " " << hi.z;
    EXPECT_NEAR(lo.z, -1.9f, 0.01f); // against the face, not short of it
    EXPECT_NEAR(hi.z - lo.z, 1, 0.01f); // square to the wall
    EXPECT_NEAR(hi.x - lo.x, 1, 0.01f);
    NoBinds(tree.get());
}


// Placing a new product with "Выравнивание к стенам": moved over the floor to the wall, it goes
// onto the wall face under the cursor at once, square and flat against it, and the left press
// leaves it there. The wall was drawn after the bind mode was chosen, so placing has to gather
// the candidates itself.
TEST_F(SceneEdit, APlacedProductGoesFlatOntoTheWallUnderTheCursor)
{
    Regime::InstallSceneBinds();
    SetBindMode(tree.get(), 2);
    OneWall();
    CFurnitureNode *cube = TurnedProduct(tree.get(), AddCube(0, 0));
    StartPlacing(tree.get(), cube);
    const QPoint floor = Screen({0, 0, 0});
    OnMouseMove(tree.get(), false, 0, floor.x(), floor.y()); // the box centre under the cursor
    const QPoint wall = Screen({0.3f, 0.5f, -1.9f});
    OnMouseMove(tree.get(), false, 0, floor.x() + (wall.x() - floor.x()) / 2, floor.y() + (wall.y() - floor.y()) / 2);
    OnMouseMove(tree.get(), false, 0, wall.x(), wall.y());
    const auto bounds = [&] {
        tree->ApplyAllMatrices();
        D3DVECTOR hi, lo;
        GetNodeBounds(cube, hi, lo);
        return std::pair{hi, lo};
    };
    for (const char *when : {"while placing", "placed"}) {
        SCOPED_TRACE(when);
        const auto [hi, lo] = bounds();
        EXPECT_NEAR(lo.z, -1.9f, 0.01f);    // against the face
        EXPECT_NEAR(hi.z - lo.z, 1, 0.01f); // square to the wall
        EXPECT_NEAR(hi.x - lo.x, 1, 0.01f);
        // Where the cursor met the wall: the turn keeps the centre of the back face there.
        EXPECT_NEAR((hi.x + lo.x) / 2, 0.3f + 0.5f * std::sin(0.5f), 0.02f);
        EXPECT_NEAR(lo.y, 0, 1e-4f);                  // still on the floor
        OnMouseDown(tree.get(), 0, SS_LEFT, wall.x(), wall.y());
    }
    EXPECT_EQ(GetMouseMode(), 0);
    NoBinds(tree.get());
}

// With the binds on, a dragged object stops at the one it runs into when the drag ends: during
// the drag it follows the cursor and the stop waits in the snap matrix; the release applies it
// and undo takes the object back to where the drag started.
TEST_F(SceneEdit, ABoxDraggedIntoAnotherStopsAtItWhenReleased)
{
    Regime::InstallSceneBinds();
    CFurnitureNode *standing = AddCube(1.55f, 0); // x 1.05 .. 2.05
    CFurnitureNode *cube = AddCube(0, 0);
    for (CFurnitureNode *n : {standing, cube}) n->GetAbout()->m_Product.name = QStringLiteral("Тумба");
    SetBindMode(tree.get(), 2);
    SetMouseMode(5, 0);
    const QPoint from = Screen({0, 0.5f, 0.2f}), to = Screen({0.6f, 0.5f, 0.2f}); // 5 cm into it
    OnMouseDown(tree.get(), 0, SS_LEFT, from.x(), from.y());
    OnMouseMove(tree.get(), true, SS_LEFT, from.x(), from.y()); // grips
    for (int i = 1; i <= 4; ++i)
        OnMouseMove(tree.get(), true, SS_LEFT, from.x() + (to.x() - from.x()) * i / 4, from.y() + (to.y() - from.y()) * i / 4);
    const auto maxX = [&] {
        tree->ApplyAllMatrices();
        D3DVECTOR hi, lo;
        GetNodeBounds(cube, hi, lo);
        return hi.x;
    };
    EXPECT_NEAR(maxX(), 1.1f, 0.02f); // under the cursor, in the standing box
    EXPECT_NEAR(tree->m_Edit.SnapMatrix._41, 1.05f - maxX(), 1e-3f);
    OnMouseUp(tree.get(), 0, 0, to.x(), to.y());
    EXPECT_NEAR(maxX(), 1.05f, 1e-3f); // touching it
    EXPECT_EQ(UndoRedo::GetUndoName(), QStringLiteral("Смещение объекта"));
    ASSERT_TRUE(UndoRedo::Undo());
    EXPECT_NEAR(maxX(), 0.5f, 1e-3f);
    NoBinds(tree.get());
}

// The gizmo's moves snap to the binds like a drag: a box moved by the x axis, the floor plane or
// the centre 5 cm into one standing beside it follows the cursor, the stop waits in the snap
// matrix along the moved axes, the release makes it touch and undo takes it back. The standing
// box comes after the bind mode was chosen, so the drag's first step has to gather it.
TEST_F(SceneEdit, AGizmoMovedBoxStopsAtTheOneItRunsInto)
{
    Regime::InstallSceneBinds();
    const struct {
        const char *name;
        int part;
    } parts[] = {{"x axis", 4}, {"floor plane", 2}, {"centre", 7}};
    for (const auto &p : parts) {
        SCOPED_TRACE(p.name);
        CFurnitureNode *cube = AddCube(0, 0);
        cube->GetAbout()->m_Product.name = QStringLiteral("Тумба");
        SetMouseMode(5, 0);
        SetBindMode(tree.get(), 2);
        CFurnitureNode *standing = AddCube(1.55f, 0); // x 1.05 .. 2.05
        standing->GetAbout()->m_Product.name = QStringLiteral("Тумба");
        Click(Screen(Centre(cube)));
        ASSERT_NE(controler.Common(), nullptr);
        const CFurnitureAbout *common = controler.Common();
        D3DVECTOR grip;
        TransformPoint(grip, common->m_vPivot, common->m_mLocal);
        const QPointF from = Screen(grip), to = Screen({grip.x + 0.6f, grip.y, grip.z});
        tree->m_Edit.LastX = float(from.x());
        tree->m_Edit.LastY = float(from.y());
        OnGizmoPartDrag(tree.get(), p.part, 0, SS_LEFT, 0, 0); // grips
        for (int i = 0; i < 4; ++i)
            OnGizmoPartDrag(tree.get(), p.part, 0, SS_LEFT, float(to.x() - from.x()) / 4, float(to.y() - from.y()) / 4);
        const auto bounds = [&] {
            tree->ApplyAllMatrices();
            D3DVECTOR hi, lo;
            GetNodeBounds(cube, hi, lo);
            return std::pair{hi, lo};
        };
        const float moved = bounds().first.x;
        EXPECT_NEAR(moved, 1.1f, 0.02f); // under the cursor, in the standing box
        const D3DMATRIX &snap = tree->m_Edit.SnapMatrix;
        EXPECT_NEAR(snap._41, 1.05f - moved, 1e-3f);
        EXPECT_NEAR(snap._42, 0, 1e-4f);
        EXPECT_NEAR(snap._11, 1, 1e-5f); // no turn
        OnMouseUp(tree.get(), 0, 0, int(to.x()), int(to.y()));
        const auto [hi, lo] = bounds();
        EXPECT_NEAR(hi.x, 1.05f, 1e-3f); // touching it
        EXPECT_NEAR(lo.y, 0, 1e-4f);
        EXPECT_NEAR((hi.z + lo.z) / 2, 0, 0.02f);
        EXPECT_EQ(UndoRedo::GetUndoName(), QStringLiteral("Смещение объекта"));
        ASSERT_TRUE(UndoRedo::Undo());
        EXPECT_NEAR(bounds().first.x, 0.5f, 1e-3f);
        NoBinds(tree.get());
        controler.Select(nullptr);
        tree->DeleteAll();
        UndoRedo::ClearUndo();
    }
}
