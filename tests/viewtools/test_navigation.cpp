// The navigation frame's actions on a real scene tree: typed rotations accumulate, mirroring is
// one undo step that reverses the faces back, sizes and positions go through the controller.
#include "SceneEditFixture.h"
#include "viewtools/AxesController.h"
#include "viewtools/Mirror.h"
#include "viewtools/Navigation.h"

#include <cmath>

namespace {

// Drives the navigation actions on a cube in a real tree and reads the outcome from the
// controller, the mesh faces and the undo list. SelectedCube prepares both selections, the tree's
// and the controller's, before an action runs. A mirrored object has to agree in three places: the
// flipped flag, the order of face corners and the sign of the world matrix's determinant. The
// tests compare these after mirroring, undo and redo.
class Navigation : public SceneEdit {
protected:
    CFurnitureNode *SelectedCube(float x = 0)
    {
        CFurnitureNode *node = AddCube(x, 0);
        tree->DeselectAll();
        tree->Select(node);
        // Drops whatever was controlled before, so that the new cube is the only controlled
        // object.
        controler.Select(nullptr);
        controler.AddToSelection(node->GetAbout());
        return node;
    }
    // Walks down the first children to the node that carries the mesh; the result is null if the
    // chain ends before one.
    static CFurnitureNode *Leaf(CFurnitureNode *node)
    {
        while (node && !node->IsChild()) node = node->GetChild();
        return node;
    }
    // The winding of the leaf's first face, and whether it is flagged mirrored.
    static int32_t FirstCorner(CFurnitureNode *node) { return Leaf(node)->GetData()->pData->parts[0].faces[0].a; }
    static bool Flipped(CFurnitureNode *node)
    {
        return Leaf(node)->GetAbout()->m_bKind & CFurnitureAbout::KindFlipped;
    }
    // Expands the upper 3 by 3 part along its first row, so translation has no effect. Scaling by
    // -1, 1, 1 gives -1: a negative sign means mirrored.
    static float Determinant(const D3DMATRIX &m)
    {
        return m._11 * (m._22 * m._33 - m._23 * m._32) - m._12 * (m._21 * m._33 - m._23 * m._31) +
               m._13 * (m._21 * m._32 - m._22 * m._31);
    }
    // Leaves the controller with nothing selected, so an action on the selection needs a new
    // selection after this call.
    float WorldDeterminant(CFurnitureNode *node)
    {
        controler.Select(nullptr); // commit the shared placement
        tree->ApplyAllMatrices();
        return Determinant(Leaf(node)->GetAbout()->m_mWorld);
    }
};

TEST_F(Navigation, TypedRotationsTurnByTheDifferenceToTheLastValue)
{
    SelectedCube();
    // Holds the last typed degrees for each axis and must live across calls. The second call turns
    // by 45 - 30 = 15; without the stored value the angle would reach 75.
    float applied[3] = {0, 0, 0};
    ViewTools::RotateFromField(tree.get(), 1, 30, applied, nullptr);
    EXPECT_NEAR(controler.Common()->m_vAngles.y * 180 / M_PI, 30, 1e-3);
    ViewTools::RotateFromField(tree.get(), 1, 45, applied, nullptr); // 15 more, not 45
    EXPECT_NEAR(controler.Common()->m_vAngles.y * 180 / M_PI, 45, 1e-3);
    EXPECT_FLOAT_EQ(applied[1], 45);
    ASSERT_TRUE(UndoRedo::Undo());
    // Each typed value is its own undo step, so one undo returns to 30 and leaves the first
    // rotation on the list.
    EXPECT_NEAR(controler.Common()->m_vAngles.y * 180 / M_PI, 30, 1e-3);
    EXPECT_EQ(UndoRedo::GetUndoName(), QStringLiteral("Поворот объекта"));

    // The gizmo follows; a reset brings every angle to 0.
    ViewTools::ResetRotation(tree.get(), nullptr);
    EXPECT_FLOAT_EQ(controler.Common()->m_vAngles.y, 0);
}

TEST_F(Navigation, YFieldWraps)
{
    // The field runs from 0 to 359, so stepping past either end continues at the other.
    EXPECT_EQ(ViewTools::WrapRotationY(-1), 359);
    EXPECT_EQ(ViewTools::WrapRotationY(360), 0);
    EXPECT_EQ(ViewTools::WrapRotationY(200), 200);
}

TEST_F(Navigation, MirroringIsOneUndoStepThatReversesTheFacesBack)
{
    CFurnitureNode *node = SelectedCube();
    const int32_t corner = FirstCorner(node);
    UndoRedo::BeginAdd(2, QStringLiteral("move")); // an earlier step
    MoveSelection(tree.get(), 1, 0, 0);
    UndoRedo::EndAdd(nullptr);
    ASSERT_TRUE(ViewTools::ScaleSelectedObjects(tree.get(), -1, 1, 1));
    EXPECT_TRUE(Flipped(node));
    // A mirroring matrix turns the winding around, so the faces are reversed too, which shows as
    // another first corner index.
    EXPECT_NE(FirstCorner(node), corner);
    EXPECT_EQ(UndoRedo::GetUndoName(), QStringLiteral("Масштабирование объекта"));

    ASSERT_TRUE(UndoRedo::Undo()); // the mirroring
    EXPECT_FALSE(Flipped(node));
    EXPECT_EQ(FirstCorner(node), corner);
    ASSERT_TRUE(UndoRedo::Undo()); // the move: faces and scale agree
    EXPECT_FALSE(Flipped(node));
    EXPECT_GT(WorldDeterminant(node), 0);

    // Redo runs in the original order, the move first and then the mirroring.
    ASSERT_TRUE(UndoRedo::Redo());
    ASSERT_TRUE(UndoRedo::Redo());
    EXPECT_TRUE(Flipped(node));
    EXPECT_LT(WorldDeterminant(node), 0);
}

TEST_F(Navigation, MirroringTwiceRestoresAndOtherFactorsAreRefused)
{
    CFurnitureNode *node = SelectedCube();
    const int32_t corner = FirstCorner(node);
    // Two negative factors amount to a half turn with a positive determinant, not a mirroring.
    // Refused calls must leave no undo step.
    EXPECT_FALSE(ViewTools::ScaleSelectedObjects(tree.get(), -1, -1, 1));
    EXPECT_FALSE(ViewTools::ScaleSelectedObjects(tree.get(), 2, 1, 1));
    EXPECT_FALSE(UndoRedo::CanUndo());
    ASSERT_TRUE(ViewTools::ScaleSelectedObjects(tree.get(), 1, 1, -1));
    ASSERT_TRUE(ViewTools::ScaleSelectedObjects(tree.get(), 1, 1, -1));
    EXPECT_FALSE(Flipped(node));
    EXPECT_EQ(FirstCorner(node), corner);
    EXPECT_GT(WorldDeterminant(node), 0);
    controler.Select(nullptr);
    EXPECT_FALSE(ViewTools::ScaleSelectedObjects(tree.get(), -1, 1, 1)); // nothing controlled
}

TEST_F(Navigation, GizmoFollowsTheControlledObject)
{
    SelectedCube(2);
    // Fixed answers are enough here, since only the gizmo's angles and pivot are checked. The view
    // is declared before the gizmo, which holds a pointer to it, and so outlives it.
    struct View : IGizmoView {
        float ScreenScale(const D3DVECTOR &) override { return 1; }
        QPoint Project(const D3DVECTOR &) override { return {}; }
        QPoint ViewOrigin() override { return {}; }
    } view;
    CAxesController gizmo(&view, 35, 10);
    float applied[3] = {0, 0, 0};
    ViewTools::RotateFromField(tree.get(), 2, 90, applied, &gizmo);
    EXPECT_NEAR(gizmo.Angles[2], M_PI / 2, 1e-5);
    const CFurnitureAbout &a = *controler.Common();
    // The controlled object's pivot is an offset from its position, so the gizmo stands at their
    // sum.
    EXPECT_FLOAT_EQ(gizmo.Pivot.x, a.m_vPosition.x + a.m_vPivot.x);
}

}
