// The room plan in a scene tree: the walls' object, room floors and their picking tests.
#include "../engine/RecordingDevice.h"
#include "WallFixture.h"

#include "editing/SceneEdit.h"
#include "engine/Camera.h"
#include "engine/MyD3DApp.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "scene/FurnitureBrush.h"
#include "scene/FurnitureTree.h"
#include "scene/ModelParts.h"
#include "walls/RoomBuild.h"
#include "walls/WallScene.h"

#include <gtest/gtest.h>

namespace {
// Joins a wall list to a furniture tree in a one-view application on a recording device. After
// ConnectWallScene, calling Build3D on the services turns the plan into tree nodes, whose keys are
// written back to the list, its rooms and its openings; the tests follow those keys to reach the
// meshes.
struct WallScene : ::testing::Test, RecordedOneView {
    std::unique_ptr<CFurnitureTree> tree;
    TFakeTopView view;
    std::unique_ptr<CWallList> list;
    // Keeps the connections made by ConnectWallScene; they refer to both the list and the tree.
    std::vector<Events::TLink> links;

    void SetUp() override
    {
        UndoRedo::CreateUndoStack(100);
        ASSERT_TRUE(CreateOneView({0, 0, 400, 300}));
        app->SelectView(0);
        tree = std::make_unique<CFurnitureTree>(app.get());
        list = std::make_unique<CWallList>(&view.services, 0.24f, 2.8f, false, 0);
        list->newWallsOnAllLevels = false;
        // The plan's insert service is routed to the scene's own InsertObject, so built walls and
        // floors land in the real tree.
        view.services.InsertObject = [](CFurnitureTree *t, const shkaf &object, uint32_t flags) {
            InsertObject(t, &object, flags);
        };
        links = ConnectWallScene(*list, tree.get());
    }
    void TearDown() override
    {
        // The links go first, while the list and the tree they connect still exist.
        links.clear();
        list.reset();
        tree.reset();
        UndoRedo::ClearUndo();
    }
    // A 4 x 3 m room with a through opening of 0.9 x 2.1 in its first wall.
    void RoomWithDoor()
    {
        BuildRectRoom(*list, 4, 3, 2.8f, 0.24f);
        auto o = std::make_unique<CHole2D>();
        o->Owner = list.get();
        o->WallIndex = 0;
        o->Offset = 1;
        o->Width = 0.9f;
        o->Outline = {{0, 0}, {0.9f, 0}, {0.9f, 2.1f}, {0, 2.1f}};
        o->Pending = false;
        list->openings.push_back(std::move(o));
        view.services.Build3D();
    }
    // Takes the first mesh under a key: a child node is read directly, any other through its
    // children. An unknown key or an empty node gives null.
    ISceneMesh *FirstMesh(int32_t key)
    {
        CFurnitureNode *node = tree->FindNodeByKey(key);
        if (!node) return nullptr;
        CFurnitureIterator it(node->IsChild() ? node : node->GetChild());
        return it.Done() ? nullptr : it.GetBrush()->m_pMesh;
    }
    int TopLevelCount() const { return tree->Count(); }
};
}

TEST_F(WallScene, BuildInsertsWallsAndFloorOnce)
{
    RoomWithDoor();
    ASSERT_NE(list->wallsNodeKey, 0);
    ASSERT_EQ(list->rooms.size(), 1u);
    EXPECT_NE(list->rooms[0]->nodeKey, 0u);
    // One object holds the walls and one the floor; the opening has no model and so adds no node.
    EXPECT_EQ(TopLevelCount(), 2);
    CFurnitureNode *walls = tree->FindNodeByKey(list->wallsNodeKey);
    ASSERT_TRUE(walls);
    // The stored name begins with a carriage return, which is part of the comparison.
    EXPECT_EQ(walls->GetAbout()->m_Product.name, QStringLiteral("\rWalls"));
    CFurnitureIterator it(walls->GetChild());
    // The walls object has one child for each entry of wallMaterials, whatever the number of
    // walls.
    EXPECT_EQ(it.Count(), int(list->wallMaterials.size()));
    // Building again replaces both objects: nothing is left behind.
    const int32_t oldKey = list->wallsNodeKey;
    view.services.Build3D();
    EXPECT_EQ(TopLevelCount(), 2);
    // The old key was saved before the rebuild, because Build3D overwrites wallsNodeKey with the
    // key of the new object.
    EXPECT_FALSE(tree->FindNodeByKey(oldKey));
    // The 3D switch off takes everything away.
    list->show3D = false;
    view.services.Build3D();
    EXPECT_EQ(TopLevelCount(), 0);
    // Keys return to 0, the value that means no node, so that a later build has nothing stale to
    // look up.
    EXPECT_EQ(list->wallsNodeKey, 0);
    EXPECT_EQ(list->rooms[0]->nodeKey, 0u);
    EXPECT_TRUE(list->wallMaterials.empty());
}

TEST_F(WallScene, PickingTellsThePlanFromFurniture)
{
    RoomWithDoor();
    const auto box = MakeBoxObject(0.5f, 2, 0.25f, 1.5f);
    InsertObject(tree.get(), box.get(), 0);
    // The freshly inserted box is expected at the head of the tree; the ASSERT_NE below stops the
    // test if that node turns out to be the walls.
    ISceneMesh *furniture = FirstMesh(tree->GetFirst()->GetKey());
    ISceneMesh *wall = FirstMesh(list->wallsNodeKey);
    ISceneMesh *floor = FirstMesh(int32_t(list->rooms[0]->nodeKey));
    ASSERT_TRUE(furniture && wall && floor);
    ASSERT_NE(furniture, wall);
    struct Case {
        ISceneMesh *mesh;
        bool isWall, isFloor, owned;
    };
    // OwnsMesh covers both kinds of plan mesh, so it is true for the wall and the floor and false
    // for the box.
    const Case cases[] = {{wall, true, false, true}, {floor, false, true, true}, {furniture, false, false, false}};
    for (const Case &c : cases) {
        EXPECT_EQ(IsWallMesh(*list, tree.get(), c.mesh), c.isWall);
        EXPECT_EQ(IsFloorMesh(*list, tree.get(), c.mesh), c.isFloor);
        EXPECT_EQ(OwnsMesh(*list, tree.get(), c.mesh), c.owned);
    }
}

TEST_F(WallScene, TransparentWallsAndBack)
{
    BuildRectRoom(*list, 4, 3, 2.8f, 0.24f);
    ElemMat elem;
    elem.name = "Краска";
    elem.diffuse_r = elem.diffuse_g = elem.diffuse_b = 0.9f;
    list->GetWall(0)->rect.GetEdge(1).SetPartElemMat(0, elem);
    // Gathers pointers to the material groups of the current wall meshes. A rebuild replaces those
    // meshes, so the lambda is called again after each Build3D instead of reusing an earlier
    // result.
    auto groups = [&] {
        std::vector<const MeshMaterialData *> out;
        CFurnitureNode *walls = tree->FindNodeByKey(list->wallsNodeKey);
        for (CFurnitureIterator it(walls->GetChild()); !it.Done(); it.Next())
            if (auto *mesh = AsComplexMesh(it.GetBrush()->m_pMesh))
                for (int g = 0; g < mesh->MaterialCount(); ++g) out.push_back(&mesh->GetMesh()->Materials[std::size_t(g)]);
        return out;
    };
    list->transparentWalls = true;
    view.services.Build3D();
    auto all = groups();
    ASSERT_FALSE(all.empty());
    for (const MeshMaterialData *m : all) {
        // Transparency is held twice, in the group's own value and in the diffuse alpha, and both
        // must be one half.
        EXPECT_FLOAT_EQ(m->Transparence, 0.5f);
        EXPECT_FLOAT_EQ(m->Material.diffuse.a, 0.5f);
    }
    list->transparentWalls = false;
    view.services.Build3D();
    int painted = 0;
    for (const MeshMaterialData *m : groups()) {
        EXPECT_FLOAT_EQ(m->Transparence, 0);
        if (m->Name != elem.name) continue;
        ++painted;
        EXPECT_FLOAT_EQ(m->Material.diffuse.r, 0.9f);
    }
    // One wall part was painted, so one group carries its name; the covering has come through the
    // transparent build unharmed.
    EXPECT_EQ(painted, 1);
}

TEST_F(WallScene, SelectedRoomsStaySelected)
{
    BuildRectRoom(*list, 4, 3, 2.8f, 0.24f);
    // Set before the build, so the check that follows shows that rebuilding the floors keeps a
    // room's selection.
    list->rooms[0]->selected = true;
    view.services.Build3D();
    EXPECT_TRUE(list->rooms[0]->selected);
    // The tree learns of selected rooms through its other-layer query, although they are marked in
    // the wall list.
    EXPECT_TRUE(tree->OtherLayerSelected());
    tree->DeselectOtherLayers();
    EXPECT_FALSE(tree->OtherLayerSelected());
    // A key that finds no node is cleared without harm.
    list->rooms[0]->nodeKey = 987654;
    RemoveFloors(*list, tree.get(), true);
    EXPECT_EQ(list->rooms[0]->nodeKey, 0u);
}

// A new covering of one part dresses that part's mesh alone, without a rebuild.
TEST_F(WallScene, NewCoveringOfOnePartReachesItsMeshOnly)
{
    BuildRectRoom(*list, 4, 3, 2.8f, 0.24f);
    view.services.Build3D();
    ElemMat elem;
    elem.name = "Плитка";
    elem.diffuse_g = 0.7f;
    list->GetWall(2)->rect.GetEdge(1).SetPartElemMat(0, elem);
    // The arguments name wall 2, edge 1, part 0, the same part whose covering was set just above;
    // that setter alone leaves the built mesh as it was.
    ApplyPartMaterialTo3D(*list, tree.get(), 2, 1, 0);
    const SLine s = list->GetEdgeSegment(2, 1, 0);
    int dressed = 0;
    CFurnitureNode *walls = tree->FindNodeByKey(list->wallsNodeKey);
    for (CFurnitureIterator it(walls->GetChild()); !it.Done(); it.Next()) {
        auto *mesh = AsComplexMesh(it.GetBrush()->m_pMesh);
        if (!mesh || mesh->GetMesh()->Materials.empty() || mesh->GetMesh()->Materials[0].Name != elem.name) continue;
        ++dressed;
        // Its side stands on the wall part's plan segment.
        const ObjVertex &v = it.GetBrush()->pData->parts[0].vertices[0];
        // Plan y is scene z. The cross product is the vertex's distance from the segment's line
        // times the segment's length: for a segment from (0, 0) to (4, 0) and a vertex at z = 0.1
        // it is 0.4, and on the line it is 0.
        const float cross = (s.x2 - s.x1) * (v.z - s.y1) - (s.y2 - s.y1) * (v.x - s.x1);
        EXPECT_NEAR(cross, 0, 1e-3);
    }
    EXPECT_EQ(dressed, 1);
}

// A door's model node is built again after every change of the plan: the material and texture
// placement the user gave it stay, and the texture turns with the door when it moves to a wall
// at a right angle.
TEST_F(WallScene, DoorModelKeepsItsMaterialAcrossRebuilds)
{
    BuildRectRoom(*list, 4, 3, 2.8f, 0.24f);
    auto o = std::make_unique<CHole2D>();
    o->Owner = list.get();
    o->Kind = 2;
    o->WallIndex = 0;
    o->Offset = 1;
    o->Width = 0.9f;
    o->Outline = {{0, 0}, {0.9f, 0}, {0.9f, 2.1f}, {0, 2.1f}};
    o->Model = MakeBoxObject(0.5f, 0, 0, 0);
    o->Pending = false;
    list->openings.push_back(std::move(o));
    view.services.Build3D();
    CHole2D &door = *list->openings[0];
    // Looks the mesh up by the door's present key each time, since a rebuild makes a new node and
    // leaves earlier mesh pointers stale.
    auto doorMesh = [&]() -> _COMPLEXMESH * {
        CFurnitureNode *node = tree->FindNodeByKey(int32_t(door.NodeKey));
        if (!node) return nullptr;
        CFurnitureIterator it(node->IsChild() ? node : node->GetChild());
        return it.Done() ? nullptr : AsComplexMesh(it.GetBrush()->m_pMesh);
    };
    _COMPLEXMESH *mesh = doorMesh();
    ASSERT_TRUE(mesh && mesh->GetMesh() && mesh->MaterialCount() > 0);
    MeshMaterialData &m = mesh->GetMesh()->GetMaterial(0);
    m.Name = QStringLiteral("Дуб");
    m.Material.diffuse = {0.6f, 0.4f, 0.2f, 1};
    // The texture's U axis starts along x, which makes a later quarter turn visible as a move to
    // z.
    mesh->TextureState(0).AxisU = {1, 0, 0};
    mesh->TextureState(0).TileSizeU = 0.3f;
    const uint32_t firstKey = door.NodeKey;

    view.services.Build3D();
    mesh = doorMesh();
    ASSERT_NE(door.NodeKey, firstKey);  // a node of its own, built afresh
    ASSERT_TRUE(mesh && mesh->GetMesh());
    EXPECT_EQ(mesh->GetMesh()->GetMaterial(0).Name, QStringLiteral("Дуб"));
    EXPECT_FLOAT_EQ(mesh->GetMesh()->GetMaterial(0).Material.diffuse.r, 0.6f);
    EXPECT_FLOAT_EQ(mesh->TextureState(0).TileSizeU, 0.3f);
    EXPECT_NEAR(mesh->TextureState(0).AxisU.x, 1, 1e-5);

    door.WallIndex = 1;  // the wall going up the plan, turned a quarter
    view.services.Build3D();
    mesh = doorMesh();
    ASSERT_TRUE(mesh && mesh->GetMesh());
    EXPECT_EQ(mesh->GetMesh()->GetMaterial(0).Name, QStringLiteral("Дуб"));
    // Copied by value, because the next rebuild replaces the mesh it was read from.
    const D3DVECTOR u = mesh->TextureState(0).AxisU;
    // A quarter turn carries the axis from x to z; the test accepts either sign here.
    EXPECT_NEAR(std::fabs(u.z), 1, 1e-5);
    EXPECT_NEAR(u.x, 0, 1e-5);
    // Built again on the same wall, it does not turn further.
    view.services.Build3D();
    mesh = doorMesh();
    ASSERT_TRUE(mesh && mesh->GetMesh());
    // The sign must match this time: another quarter turn would bring z back to 0 and x to 1 or
    // -1.
    EXPECT_NEAR(mesh->TextureState(0).AxisU.z, u.z, 1e-5);
    EXPECT_NEAR(mesh->TextureState(0).AxisU.x, 0, 1e-5);
}
