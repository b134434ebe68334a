// The selection controller: the common placement of the selected objects.
#include "engine/Controler.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "scene/FurnitureAbout.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

void ExpectMatrixNear(const D3DMATRIX &a, const D3DMATRIX &b, float tolerance = 1e-4f)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(a(r, c), b(r, c), tolerance) << r << "," << c;
}

// The pivot is the middle of the box's base: (0.5, 0, 0.5) for a unit cube at the origin. The
// matrix is rebuilt last, because it has to agree with the fields set before it.
std::unique_ptr<CFurnitureAbout> Box(const D3DVECTOR &mn, const D3DVECTOR &mx, const D3DVECTOR &position = {})
{
    auto a = std::make_unique<CFurnitureAbout>();
    a->m_vMin = mn;
    a->m_vMax = mx;
    a->m_vPivot = {(mn.x + mx.x) / 2, mn.y, (mn.z + mx.z) / 2};
    a->m_vPosition = position;
    a->UpdateMatrix();
    return a;
}

TEST(Controler, CommonPlacementIsCommittedWhenTheSetChanges)
{
    CControler controler;
    auto first = Box({0, 0, 0}, {1, 1, 1}, {1, 0, 0});
    auto second = Box({0, 0, 0}, {1, 1, 1}, {3, 0, 0});
    // Taken before the selection, which moves the placement out of the object and zeroes its own
    // position.
    const D3DMATRIX before = first->m_mLocal;

    controler.Select(first.get());
    ASSERT_TRUE(controler.Common());
    EXPECT_FLOAT_EQ(first->m_vPosition.x, 0); // its placement is held by the common description
    ExpectMatrixNear(controler.Common()->m_mLocal, before);

    controler.Common()->m_vPosition.z += 2; // a tool moves the selection
    controler.Common()->UpdateMatrix();
    // Changing the set first writes the common placement back to its members: the first object had
    // x 1 and was moved by 2 along z, so its translation reads 1 and 2.
    controler.AddToSelection(second.get());
    EXPECT_NEAR(first->m_mLocal._43, 2, 1e-5);
    EXPECT_NEAR(first->m_mLocal._41, 1, 1e-5);
    // The set's box covers both objects.
    EXPECT_NEAR(controler.Common()->m_vMin.x, 1, 1e-5);
    // The first box spans x 1 to 2 and the second, placed at 3, spans 3 to 4, so together they
    // reach from 1 to 4.
    EXPECT_NEAR(controler.Common()->m_vMax.x, 4, 1e-5);
    EXPECT_TRUE(controler.IsSelected(second.get()));

    controler.RemoveFromSelection(first.get());
    EXPECT_FALSE(controler.IsSelected(first.get()));
    controler.Select(nullptr);
    EXPECT_EQ(controler.Common(), nullptr);
    // Rebuilding the matrix from the fields shows that the position itself came back, not just an
    // old matrix.
    second->UpdateMatrix();
    EXPECT_NEAR(second->m_mLocal._41, 3, 1e-5);

    g_bNavigationBusy = true; // while the navigation frame works, selection changes wait
    controler.Select(first.get());
    // The flag is global, so it is lowered before the check and cannot affect later tests.
    // Lowering it does not by itself carry out the refused selection.
    g_bNavigationBusy = false;
    EXPECT_FALSE(controler.IsSelected(first.get()));
}

TEST(Controler, UndoRecordRestoresTheCommonPlacement)
{
    UndoRedo::CreateUndoStack(100);
    CControler controler;
    auto object = Box({0, 0, 0}, {1, 1, 1});
    controler.Select(object.get());
    UndoRedo::BeginAdd(2, QStringLiteral("Смещение объекта"));
    // The record must be added before the change, between BeginAdd and EndAdd: it keeps position 0
    // for the undo, and the redo brings back 5.
    ASSERT_TRUE(AddControlerUndoRecord(2, &controler, 31));
    controler.Common()->m_vPosition = {5, 0, 0};
    controler.Common()->UpdateMatrix();
    UndoRedo::EndAdd(nullptr);
    UndoRedo::Undo();
    ASSERT_TRUE(controler.Common());
    EXPECT_FLOAT_EQ(controler.Common()->m_vPosition.x, 0);
    EXPECT_TRUE(controler.IsSelected(object.get()));
    UndoRedo::Redo();
    EXPECT_FLOAT_EQ(controler.Common()->m_vPosition.x, 5);
    controler.Select(nullptr);
    // The stack is global and its record was given the address of the local controller, so it is
    // emptied before that controller is destroyed.
    UndoRedo::ClearUndo();
}

TEST(Controler, NavigationFrameShowsTheSelection)
{
    CControler controler;
    TNavigationFrame frame;
    // The global pointer now refers to a local frame, so it has to be set back to null before the
    // test ends.
    NavigationFrame() = &frame;
    auto object = Box({0, 0, 0}, {0.6f, 0.72f, 0.5004f}, {1, 0, 0});
    object->m_vAngles = {0, float(M_PI / 2), 0};
    object->UpdateMatrix();
    controler.Select(object.get());
    EXPECT_TRUE(frame.Enabled);
    // The frame counts in thousandths: position 1 plus half the width, 0.3, gives 1300. The
    // quarter turn is about the pivot, so it does not shift this value.
    EXPECT_NEAR(frame.Position[0], 1300, 1e-2);
    EXPECT_FLOAT_EQ(frame.Size[0], 600);
    // 0.5004 is 500.4 thousandths and is shown as the whole number 500.
    EXPECT_FLOAT_EQ(frame.Size[2], 500);
    EXPECT_FLOAT_EQ(frame.Rotation[1], 0);
    EXPECT_NEAR(frame.RotationBase[1], 90, 1e-3);
    // With rebasing off the base stays at 90 degrees, so an angle of 180 shows as a rotation of
    // 90.
    controler.m_bRebaseRotation = 0;
    controler.Common()->m_vAngles.y = float(M_PI); // turned by another 90 degrees
    controler.RefreshNavigationFrame();
    EXPECT_NEAR(frame.Rotation[1], 90, 1e-3);
    controler.Select(nullptr);
    EXPECT_FALSE(frame.Enabled);
    NavigationFrame() = nullptr;
}

} // namespace
