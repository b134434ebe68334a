// Mouse modes that act on parts of the selection: spreading the leaves of a selected group
// (mode 9), and picking single vertices or faces (mode parameters 3 and 4).
#include "SceneEditFixture.h"

#include "scene/FurnitureBrush.h"

namespace {
// The world positions of the selected part's picked vertices or faces' vertices.
const CFurnitureTree::_MESH *PickedPart(CFurnitureTree &tree)
{
    if (tree.SelectionDesc().empty() || tree.SelectionDesc().front().Parts.empty()) return nullptr;
    return &tree.SelectionDesc().front().Parts.back();
}

D3DVECTOR MouseElementsVertex(CFurnitureNode *node, int32_t index)
{
    const Obj &part = node->GetData()->pData->parts.front();
    const ObjVertex &v = part.vertices.at(size_t(index));
    D3DVECTOR p{v.x, v.y, v.z};
    const D3DMATRIX &m = node->GetAbout()->m_mWorld;
    return {p.x * m._11 + p.y * m._21 + p.z * m._31 + m._41, p.x * m._12 + p.y * m._22 + p.z * m._32 + m._42,
            p.x * m._13 + p.y * m._23 + p.z * m._33 + m._43};
}
}

TEST_F(SceneEdit, SpreadModeMovesTheLeavesOfASelectedGroupApartAndStopsAtZero)
{
    CFurnitureNode *a = AddCube(-1.5f, 0);
    CFurnitureNode *b = AddCube(1.5f, 0);
    const D3DVECTOR ca = Centre(a), cb = Centre(b);
    tree->Select(a);
    tree->Select(b);
    CRootNode *group = tree->Group();
    ASSERT_NE(group, nullptr);
    controler.Select(nullptr);
    tree->DeselectAll();
    SetMouseMode(9, 0);
    const QPoint at = Screen(ca);
    OnMouseDown(tree.get(), 0, SS_LEFT, at.x(), at.y());
    ASSERT_TRUE(tree->IsSelected(group));
    // 50 pixels up: a step of 0.5, each leaf moving by half its centre's offset from the foot
    // of the group's box (x and z of its centre, y of its floor).
    OnMouseMove(tree.get(), true, SS_LEFT, at.x(), at.y() - 50);
    EXPECT_NEAR(group->GetAbout()->m_fSpread, 0.5f, 1e-5);
    EXPECT_NEAR(Centre(a).x, ca.x * 1.5f, 1e-3);
    EXPECT_NEAR(Centre(a).y, ca.y * 1.5f, 1e-3);
    EXPECT_NEAR(Centre(b).x, cb.x * 1.5f, 1e-3);
    // 100 pixels down asks for -1: the step stops at the spread's 0.5. Each leaf moves by the
    // step times its offset from the foot of the box as it now is (its floor lifted to 0.25):
    // x comes to three quarters of where it started, y back to its start.
    OnMouseMove(tree.get(), true, SS_LEFT, at.x(), at.y() + 50);
    EXPECT_NEAR(group->GetAbout()->m_fSpread, 0.0f, 1e-6);
    EXPECT_NEAR(Centre(a).x, ca.x * 0.75f, 1e-3);
    EXPECT_NEAR(Centre(a).y, ca.y, 1e-3);
    EXPECT_NEAR(Centre(b).x, cb.x * 0.75f, 1e-3);
    // At 0 further down changes nothing; without the left button nothing moves either.
    OnMouseMove(tree.get(), true, SS_LEFT, at.x(), at.y() + 100);
    OnMouseMove(tree.get(), true, 0, at.x(), at.y() - 100);
    EXPECT_NEAR(Centre(a).x, ca.x * 0.75f, 1e-3);
    OnMouseUp(tree.get(), 0, 0, at.x(), at.y());
}

TEST_F(SceneEdit, ElementParametersPickTheVertexOrTheFaceUnderThePoint)
{
    CFurnitureNode *cube = AddCube(0, 0);
    // Parameter 3: the top corner nearest the viewer.
    const D3DVECTOR corner{0.5f, 1, 0.5f};
    SetMouseMode(4, 3);
    Click(Screen(corner));
    ASSERT_TRUE(tree->IsSelected(cube));
    const CFurnitureTree::_MESH *part = PickedPart(*tree);
    ASSERT_NE(part, nullptr);
    ASSERT_EQ(part->Vertices.size(), 1u);
    EXPECT_TRUE(part->Faces.empty());
    const D3DVECTOR picked = MouseElementsVertex(cube, part->Vertices.front());
    EXPECT_LT(std::hypot(picked.x - corner.x, picked.y - corner.y, picked.z - corner.z), 0.01);

    // Parameter 4: a face of the top, every corner of it at the cube's height.
    controler.Select(nullptr);
    tree->DeselectAll();
    SetMouseMode(4, 4);
    Click(Screen({0.1f, 1, 0.2f}));
    part = PickedPart(*tree);
    ASSERT_NE(part, nullptr);
    ASSERT_EQ(part->Faces.size(), 1u);
    const ObjFace &face = cube->GetData()->pData->parts.front().faces.at(size_t(part->Faces.front()));
    for (int32_t v : {face.a, face.b, face.c}) EXPECT_NEAR(MouseElementsVertex(cube, v).y, 1.0f, 1e-4);

    // Without a parameter no element is taken.
    controler.Select(nullptr);
    tree->DeselectAll();
    SetMouseMode(4, 0);
    Click(Screen({0.1f, 1, 0.2f}));
    part = PickedPart(*tree);
    ASSERT_NE(part, nullptr);
    EXPECT_TRUE(part->Vertices.empty());
    EXPECT_TRUE(part->Faces.empty());
}

// A band in vertex mode takes the vertices inside it.
TEST_F(SceneEdit, ARubberBandWithTheVertexParameterTakesTheVerticesInside)
{
    CFurnitureNode *cube = AddCube(0, 0);
    SetMouseMode(4, 3);
    const QPoint c = Screen({0, 0.5f, 0});
    const QPoint from(c.x() - 150, c.y() - 150), to(c.x() + 150, c.y() + 150);
    OnMouseDown(tree.get(), 0, SS_LEFT, from.x(), from.y());
    OnMouseMove(tree.get(), true, SS_LEFT, to.x(), to.y());
    OnMouseUp(tree.get(), 0, 0, to.x(), to.y());
    ASSERT_TRUE(tree->IsSelected(cube));
    const CFurnitureTree::_MESH *part = PickedPart(*tree);
    ASSERT_NE(part, nullptr);
    EXPECT_GE(part->Vertices.size(), 8u);
}
