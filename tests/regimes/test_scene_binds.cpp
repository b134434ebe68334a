// The bind object of a scene tree: which objects and faces become candidates, and the stop of
// a dragged box at a standing one.
#include "InfoTreeTestUtil.h"
#include "editing/SceneEdit.h"
#include "infotree/InfoNode.h"
#include "regimes/SceneBinds3D.h"
#include "scene/FurnitureAbout.h"

#include <gtest/gtest.h>

using namespace Geometry3D;
using Regime::TCBindsFurnitureTree;

namespace test_scene_binds {
class SceneBinds : public InfoTreeFixture {
protected:
    CDataNode *Box(float x0, float x1, const QString &name = QStringLiteral("box"))
    {
        CDataNode *leaf = Leaf(name);
        CFurnitureAbout *about = leaf->GetAbout();
        about->m_vMin = {x0, 0, 0};
        about->m_vMax = {x1, 1, 1};
        about->m_mLocal = about->m_mWorld = IdentityMatrix();
        return leaf;
    }
    size_t Count(const std::vector<std::unique_ptr<TBind3D>> &list, int32_t kind)
    {
        size_t n = 0;
        for (const auto &b : list) n += b->Kind == kind ? 1 : 0;
        return n;
    }
};

TEST_F(SceneBinds, CandidatesFollowTheModeAndTheFilter)
{
    CDataNode *standing = Box(0, 1);
    CDataNode *hidden = Box(2, 3);
    Box(4, 5, QStringLiteral("\ninternal"));
    CDataNode *owned = Box(6, 7);
    CDataNode *dragged = Box(8, 9);
    Info(owned)->Settings.Flags |= TInfoFurnitureNode::RoleOwned;
    static_cast<FakeMesh *>(hidden->GetData()->m_pMesh)->IsHidden = true;
    scene->Select(dragged);

    TCBindsFurnitureTree binds(scene.get());
    binds.Refresh(7, false);
    EXPECT_TRUE(binds.Binds.Fixed().empty()); // bind mode without bit 2
    scene->m_Edit.BindFlags = 2;
    binds.Refresh(7, false);
    // Only the standing box is fixed: 6 faces and 24 edge strips; the dragged one has 6 faces.
    EXPECT_EQ(Count(binds.Binds.Fixed(), TBind3D::KindFace), 6u);
    EXPECT_EQ(Count(binds.Binds.Fixed(), TBind3D::KindEdge), 24u);
    EXPECT_EQ(binds.Binds.Moving().size(), 6u);
    for (const auto &b : binds.Binds.Fixed()) EXPECT_EQ(std::abs(b->Key), standing->GetKey());

    // A top view moves along X and Z: faces looking up or down and their strips drop out.
    binds.Refresh(5, false);
    EXPECT_EQ(Count(binds.Binds.Fixed(), TBind3D::KindFace), 4u);
    EXPECT_EQ(Count(binds.Binds.Fixed(), TBind3D::KindEdge), 16u);
    for (const auto &b : binds.Binds.Fixed()) EXPECT_LT(std::fabs(b->Normal.y), 0.0001f);

    scene->m_Edit.BindFlags = 0;
    EXPECT_FLOAT_EQ(binds.GetCorrection(0, 0).x, 0);
}

TEST_F(SceneBinds, DraggedBoxStopsAtTheStandingOneAndWallsTakePart)
{
    Box(0, 1);
    CDataNode *dragged = Box(0.999f, 2); // 1 mm in
    scene->Select(dragged);
    scene->m_Edit.BindFlags = 2;
    TCBindsFurnitureTree binds(scene.get());
    binds.Refresh(5, false);
    const D3DVECTOR c = binds.GetCorrection(0, 0);
    EXPECT_NEAR(c.x, 0.001f, 1e-5f);
    EXPECT_NEAR(c.z, 0, 1e-6f);

    // A wall along x: its two faces take part in a top view, not in a front view along z
    // (whose movement cannot reach the wall's side normal).
    TCBindsFurnitureTree::WallsOf() = [](CFurnitureTree *) {
        return std::vector<Regime::TBindWall>{{-2, 3, 2, 3, 0.05f, 2.5f}};
    };
    binds.RefreshFixed(5, false);
    EXPECT_EQ(Count(binds.Binds.Fixed(), TBind3D::KindWall), 2u);
    binds.RefreshFixed(3, false);
    EXPECT_EQ(Count(binds.Binds.Fixed(), TBind3D::KindWall), 0u);
    TCBindsFurnitureTree::WallsOf() = nullptr;
}

TEST(SceneBindsReach, EdgeStripsReachFortyPixels)
{
    EXPECT_FLOAT_EQ(TCBindsFurnitureTree::SnapReach(2), 0.02f);
    // A 0.6 m deep box's strip reaches 0.02 m, a 0.05 m deep one 0.015 m.
    for (const auto &[size, depth] : {std::pair{0.6f, 0.02f}, std::pair{0.05f, 0.015f}}) {
        CFurnitureTree tree(nullptr);
        CDataNode *leaf = AddLeaf(tree, 0, 1);
        leaf->GetAbout()->m_vMin = {0, 0, 0};
        leaf->GetAbout()->m_vMax = {size, size, size};
        TCBindsFurnitureTree binds(&tree);
        binds.AddNodeBinds(leaf, TBinds3D::ListFixed, 7, 0, TCBindsFurnitureTree::SnapReach(2));
        for (const auto &b : binds.Binds.Fixed()) {
            if (b->Kind == TBind3D::KindEdge) {
                EXPECT_NEAR(b->Depth, -depth, 1e-6f) << size;
            }
        }
    }
}

TEST_F(SceneBinds, WallFaceUnderTheCursorTakesTheDraggedBoxFlat)
{
    // A wall along x at z = 3 (its near face), 0.1 m thick; the box stands turned, its back
    // (+Z) face pushed through the wall's near face.
    TCBindsFurnitureTree::WallsOf() = [](CFurnitureTree *) {
        return std::vector<Regime::TBindWall>{{-2, 3, 2, 3, 0.05f, 2.5f}};
    };
    CDataNode *dragged = Box(0, 1);
    CFurnitureAbout *about = dragged->GetAbout();
    about->m_vPosition = {0, 0, 2.5f};
    about->m_vAngles = {0, 0.3f, 0};
    about->UpdateMatrix();
    about->m_mWorld = about->m_mLocal;
    scene->Select(dragged);

    TCBindsFurnitureTree binds(scene.get());
    binds.Refresh(7, true);
    // A ray missing the wall marks nothing; one towards it marks the near face only.
    EXPECT_FALSE(binds.MarkFixed({0, 1, 0}, {0, 0, -1}, TBind3D::KindWall, TBind3D::KindPicked));
    ASSERT_TRUE(binds.MarkFixed({0, 1, 0}, {0, 0, 1}, TBind3D::KindWall, TBind3D::KindPicked));
    ASSERT_EQ(Count(binds.Binds.Fixed(), TBind3D::KindPicked), 1u);
    for (const auto &b : binds.Binds.Fixed())
        if (b->Kind == TBind3D::KindPicked) {
            EXPECT_NEAR(b->Corners[0].z, 3, 1e-6f);
        }

    binds.RefreshMoving(7, true);
    D3DMATRIX align;
    ASSERT_TRUE(binds.GetAlignMatrix(align, TBind3D::KindPicked, 0));
    D3DMATRIX placed;
    MultiplyMatrix(placed, about->m_mWorld, align);
    // Turned square to the wall, its back face's centre on the wall's face.
    EXPECT_NEAR(placed._31, 0, 1e-5f);
    EXPECT_NEAR(placed._33, 1, 1e-5f);
    D3DVECTOR back;
    TransformPoint(back, {0.5f, 0.5f, 1}, placed);
    EXPECT_NEAR(back.z, 3, 1e-5f);

    binds.UnmarkFixed();
    EXPECT_EQ(Count(binds.Binds.Fixed(), TBind3D::KindPicked), 0u);
    EXPECT_EQ(Count(binds.Binds.Fixed(), TBind3D::KindWall), 2u);
    // A refresh drops a mark with its candidates; unmarking afterwards touches nothing freed.
    ASSERT_TRUE(binds.MarkFixed({0, 1, 0}, {0, 0, 1}, TBind3D::KindWall, TBind3D::KindPicked));
    binds.RefreshFixed(7, true);
    binds.UnmarkFixed();
    EXPECT_EQ(Count(binds.Binds.Fixed(), TBind3D::KindWall), 2u);
    TCBindsFurnitureTree::WallsOf() = nullptr;
}

// A floor drag that starts over the edge of a standing box grips the dragged objects on the
// ray a tenth of the edge strip's depth past the strip; over a face or nothing the hit stays.
TEST_F(SceneBinds, ARayOverAnEdgeStripFindsItsPlaneAndTheDragGripsPastIt)
{
    CDataNode *standing = Box(0, 1);
    auto walls = std::make_unique<TCBindsFurnitureTree>(scene.get());
    TCBindsFurnitureTree *binds = walls.get();
    binds->AddNodeBinds(standing, TBinds3D::ListFixed, 7, 0, 0.02f);
    scene->m_Edit.Binds[1] = std::move(walls);

    // The front face's lower strip: z = 0, x 0..1, y 0..-0.5 mm, facing -z, reaching 2 cm in.
    const D3DVECTOR along{0, 0, 1}, edge{0.5f, -0.00025f, -5};
    D3DVECTOR s{}, n{};
    float d = 0;
    ASSERT_TRUE(binds->RayPickBindPlane(s, n, d, along, edge));
    EXPECT_NEAR(s.x, 0.5f, 1e-6f);
    EXPECT_NEAR(s.y, -0.00025f, 1e-6f);
    EXPECT_NEAR(s.z, 0, 1e-6f);
    EXPECT_NEAR(n.z, -1, 1e-6f);
    EXPECT_NEAR(d, -0.02f, 1e-6f);
    // The ray through the face's middle meets a face, not a strip.
    const D3DVECTOR middle{0.5f, 0.5f, -5};
    EXPECT_FALSE(binds->RayPickBindPlane(s, n, d, along, middle));
    // The pick of any kind finds the face there; a ray past the box finds nothing.
    EXPECT_TRUE(binds->RayPickBind(s, along, middle, TBind3D::KindFace));
    EXPECT_NEAR(s.z, 0, 1e-6f);
    EXPECT_FALSE(binds->RayPickBind(s, along, {3, 0.5f, -5}, TBind3D::KindFace | TBind3D::KindEdge));

    const D3DVECTOR floorHit{7, 8, 9};
    const D3DVECTOR grip = BindPlaneGrip(scene.get(), edge, along, floorHit);
    EXPECT_NEAR(grip.x, 0.5f, 1e-6f);
    EXPECT_NEAR(grip.y, -0.00025f, 1e-6f);
    EXPECT_NEAR(grip.z, 0.002f, 1e-6f);
    const D3DVECTOR kept = BindPlaneGrip(scene.get(), middle, along, floorHit);
    EXPECT_EQ(kept.x, 7);
    EXPECT_EQ(kept.z, 9);
}

} // namespace test_scene_binds
