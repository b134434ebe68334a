// Scene tree nodes and their engine meshes: rebuilding a leaf's mesh, gathering nodes into one
// object, nodes left out of drawing, boxes following mesh updates, and the render dialog's
// copy of a scene.
#include "RecordingDevice.h"

#include "engine/Controler.h"
#include "engine/MyD3DApp.h"
#include "engine/SceneDrawing.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureBrush.h"
#include "scene/FurnitureTree.h"
#include "scene/NodeObjects.h"
#include "scene/SceneServices.h"
#include "SceneInformationStub.h"
#include "scene/Shkaf.h"

#include <gtest/gtest.h>

#include <limits>

namespace test_engine_node_geometry {

// A plate of two triangles with one material group per name given.
shkaf Plate(std::vector<QString> names, float x = 0)
{
    // Expects at least one name if the faces are to be drawn: with an empty list both loops are
    // skipped and the plate has no groups and no table rows.
    shkaf object;
    Obj part;
    part.name = "plate";
    // All corners lie at y 0. Corners 1 and 3 form the edge at x + 1, and the last two leave out
    // texture coordinates. The x argument tells plates apart: one made with 7 starts at 7.
    part.vertices = {{x, 0, 0, 0.1f, 0.2f}, {x + 1, 0, 0, 0.3f, 0.4f}, {x, 0, 0.5f}, {x + 1, 0, 0.5f}};
    part.faces = {{0, 1, 2}, {1, 3, 2}};
    for (size_t g = 0; g < names.size(); ++g) {
        fmat group;
        group.name = names[g];
        // The two faces are dealt out in turn. One name takes both faces; with two names face 0
        // goes to the first and face 1 to the second; a third name would get an empty group.
        for (int f = 0; f < 2; ++f)
            if (size_t(f) % names.size() == g)
                group.indices.push_back(f);
        part.materials.Add(group);
        object.materials.push_back({names[g], "", {}});
    }
    object.parts.push_back(part);
    return object;
}

// The scene only passes information nodes on, so an address stands in for one.
TInfoFurnitureNode *InfoToken()
{
    // Static, so repeated calls give the same address and a callback can compare against it. It
    // points to an int, so nothing may read a node through it.
    static int token = 0;
    return reinterpret_cast<TInfoFurnitureNode *>(&token);
}

class NodeGeometry : public ::testing::Test {
protected:
    void SetUp() override
    {
        app.SetDevice(&device);
        device.Opened = true;
        app.SetFurnitureTree(&tree);
    }
    void TearDown() override
    {
        // Members are destroyed in reverse order, the tree before the application, so the
        // application has to let go of the tree first.
        app.SetFurnitureTree(nullptr);
    }
    CDataNode *Leaf(shkaf object)
    {
        CDataNode *leaf = tree.AddData(new CFurnitureBrush(std::move(object)));
        // The argument was moved into the brush on the line before, so the mesh is built from the
        // node's own data.
        leaf->GetData()->m_pMesh = app.AddComplexMesh(*leaf->GetData()->pData, 5);
        leaf->GetData()->UpdateAbout(*leaf->GetAbout());
        return leaf;
    }
    // Rebuilding replaces the handle stored in the node, so fetch the entry again afterwards
    // instead of keeping an earlier pointer.
    static _COMPLEXMESH *Entry(CFurnitureNode *leaf) { return AsComplexMesh(leaf->GetData()->m_pMesh); }

    // The order of these members matters: the tree takes the application's address when it is
    // built, and the application uses the device, so each is declared after what it depends on.
    RecordingDevice device;
    CMyD3DApp app;
    TSceneInformationStub information;
    CFurnitureTree tree{&app};
};

TEST_F(NodeGeometry, RebuildingAMeshKeepsItsMaterialsWhenAsked)
{
    CDataNode *leaf = Leaf(Plate({"Oak"}));
    _COMPLEXMESH *old = Entry(leaf);
    // Written to the engine mesh only, not to the object's table, so the green of 0.2 shows later
    // which of the two a rebuilt mesh took its material from.
    old->GetMesh()->Materials[0].Material.diffuse = {0.1f, 0.2f, 0.3f, 1};

    RebuildNodeMesh(tree, leaf, false, 0x4); // only missing meshes: nothing happens
    EXPECT_EQ(Entry(leaf), old);

    RebuildNodeMesh(tree, leaf, true, 0);
    _COMPLEXMESH *kept = Entry(leaf);
    ASSERT_NE(kept, nullptr);
    EXPECT_TRUE(app.IsSceneMesh(kept));
    EXPECT_EQ(app.SceneMeshes.size(), 1u) << "the old mesh is removed";
    EXPECT_FLOAT_EQ(kept->GetMesh()->Materials[0].Material.diffuse.g, 0.2f);
    EXPECT_EQ(kept->GetMesh()->Materials[0].Name, "Oak");
    EXPECT_EQ(kept->Node, leaf);

    RebuildNodeMesh(tree, leaf, false, 0);
    EXPECT_NE(Entry(leaf)->GetMesh()->Materials[0].Material.diffuse.g, 0.2f) << "rebuilt from the object's table";
}

TEST_F(NodeGeometry, RebuildingWithMoreGroupsKeepsTheOldOnesAndTheNewFaces)
{
    CDataNode *leaf = Leaf(Plate({"Oak"}));
    // The red of 0.5 marks the old group. The object is then replaced in place while the engine
    // still holds the one-group mesh, so the rebuild has to match one old group against two new
    // ones.
    Entry(leaf)->GetMesh()->Materials[0].Material.diffuse = {0.5f, 0.5f, 0.5f, 1};
    *leaf->GetData()->pData = Plate({"Oak", "Glass"});
    RebuildNodeMesh(tree, leaf, true, 0);
    CD3DMesh &mesh = *Entry(leaf)->GetMesh();
    ASSERT_EQ(mesh.MaterialCount, 2u);
    EXPECT_FLOAT_EQ(mesh.Materials[0].Material.diffuse.r, 0.5f);
    EXPECT_EQ(mesh.Materials[1].Name, "Glass");
    // Each group draws only its own face of the new object.
    EXPECT_EQ(mesh.Materials[0].Indices->size(), 3u);
    // Two faces over two groups leave one triangle, three indices, in each. A list carried over
    // from the old mesh would hold both triangles, six indices.
    EXPECT_EQ(mesh.Materials[1].Indices->size(), 3u);
}

TEST_F(NodeGeometry, RebuildingKeepsAHiddenLeafHiddenAndTurnsFlippedNormalsOver)
{
    information.Shown = [](TInfoFurnitureNode *) { return false; };
    tree.SetInformation(&information);
    CDataNode *leaf = Leaf(Plate({"Oak"}));
    leaf->SetInfoNode(InfoToken());
    // Copied as a number before the rebuild, because the mesh it is read from is replaced.
    const float ny = Entry(leaf)->GetMesh()->Vertices[0].ny;
    leaf->GetAbout()->m_bKind |= CFurnitureAbout::KindFlipped;
    RebuildNodeMesh(tree, leaf, false, 0);
    EXPECT_TRUE(Entry(leaf)->Hidden());
    EXPECT_FLOAT_EQ(Entry(leaf)->GetMesh()->Vertices[0].ny, -ny);
    // The token is no real node, so it is taken off before the tree is torn down.
    leaf->SetInfoNode(nullptr);
}

TEST_F(NodeGeometry, InformationTreeHidesEngineMeshesThroughTheSceneInterface)
{
    CDataNode *leaf = Leaf(Plate({"Oak"}));
    ISceneEngine *engine = &app;
    engine->HideMesh(leaf->GetData()->m_pMesh);
    EXPECT_TRUE(Entry(leaf)->IsHidden);
    engine->ShowMesh(leaf->GetData()->m_pMesh);
    EXPECT_FALSE(Entry(leaf)->IsHidden);
}

TEST_F(NodeGeometry, NodesGatheredIntoOneObject)
{
    CDataNode *first = Leaf(Plate({"Oak"}));
    CDataNode *hidden = Leaf(Plate({"OAK", "Ёлка"}, 5));
    CDataNode *third = Leaf(Plate({"ёлка"}, 7));
    hidden->SetInfoNode(InfoToken());
    information.Shown = [](TInfoFurnitureNode *i) { return i != InfoToken(); };
    tree.SetInformation(&information);
    // The position alone does not place the plate; the matrices are applied after it so that
    // gathering in world space finds the shift of 2.
    first->GetAbout()->m_vPosition = {2, 0, 0};
    tree.ApplyAllMatrices();
    // The object itself still has 0.3 for this corner, so finding 0.75 in the result proves that
    // the coordinate was read from the engine mesh.
    Entry(first)->GetMesh()->Vertices[1].tu = 0.75f;

    CFurnitureNode *nodes[] = {first, hidden, third};
    shkaf object;
    // The result gets one part for each node asked for, but the parts are filled without gaps. The
    // first leaf goes to part 0, the hidden one is skipped, the third goes to part 1, and part 2
    // stays empty.
    GetNodesObject(tree, object, nodes, 3, true);
    ASSERT_EQ(object.parts.size(), 3u);
    EXPECT_FLOAT_EQ(object.parts[0].vertices[0].x, 2) << "placed in the world";
    EXPECT_FLOAT_EQ(object.parts[0].vertices[1].u, 0.75f) << "texture coordinates of the engine mesh";
    EXPECT_FLOAT_EQ(object.parts[1].vertices[0].x, 7) << "the hidden leaf is left out";
    EXPECT_TRUE(object.parts[2].vertices.empty());
    // Oak and ёлка only: the hidden leaf's OAK is not there, and ёлка differs from Ёлка only
    // by a Cyrillic letter's case.
    ASSERT_EQ(object.materials.size(), 2u);

    // The same object is passed again and ends with one part, so earlier contents are replaced.
    // With false the vertices stay in the node's own space: x is 0 although the node stands at 2.
    GetNodeObject(tree, object, first, false);
    ASSERT_EQ(object.parts.size(), 1u);
    EXPECT_FLOAT_EQ(object.parts[0].vertices[0].x, 0);
    EXPECT_EQ(object.LastMaterial(), 0);

    // Latin letters fold, others do not.
    hidden->SetInfoNode(nullptr);
    GetNodesObject(tree, object, nodes, 3, false);
    QStringList names;
    for (const MaterialStruct &m : object.materials)
        names << m.name;
    // OAK joins Oak and the spelling met first is kept. The two Cyrillic names stay separate, in
    // the order of the nodes.
    EXPECT_EQ(names, QStringList({"Oak", "Ёлка", "ёлка"}));

    tree.SelectAt(2);
    std::vector<CFurnitureNode *> leaves;
    CollectObjects(tree, object, leaves, true);
    EXPECT_EQ(object.parts.size(), 1u);
    EXPECT_EQ(leaves, std::vector<CFurnitureNode *>({tree.GetNodeAt(2)}));
    // The list of leaves is refilled, not added to: it held one leaf from the call for the
    // selection and now holds three, not four.
    CollectObjects(tree, object, leaves, false);
    EXPECT_EQ(leaves.size(), 3u);
}

TEST_F(NodeGeometry, MaterialTableFollowsTheMeshGroupNames)
{
    CDataNode *leaf = Leaf(Plate({"Oak", "Pine"}));
    shkaf &object = *leaf->GetData()->pData;
    // These values belong to Oak. The group is renamed to Beech below, and they must not pass to
    // the new name.
    object.materials[0].colours = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    object.materials.push_back({"Pine", "", {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9}}); // the last of the name wins
    Entry(leaf)->GetMesh()->Materials[0].Name = "Beech";
    Entry(leaf)->GetMesh()->Materials[0].TextureName = "beech.jpg";
    // Names and textures go from the engine mesh to the part's groups, and the table is then
    // reduced to one row per group name. Three rows, Oak and two of Pine, become Beech and Pine.
    leaf->GetData()->SyncMaterialTable();
    ASSERT_EQ(object.materials.size(), 2u);
    EXPECT_EQ(object.parts[0].materials[0].name, "Beech");
    EXPECT_EQ(object.parts[0].materials[0].textureName, "beech.jpg");
    EXPECT_EQ(object.materials[0].name, "Beech");
    EXPECT_EQ(object.materials[0].colours[0], 0) << "a new name starts with default settings";
    EXPECT_EQ(object.materials[0].colours[3], 255);
    EXPECT_EQ(object.materials[1].name, "Pine");
    EXPECT_EQ(object.materials[1].colours[0], 9);
}

TEST_F(NodeGeometry, DrawExclusionCoversTheLeavesUnderAGroup)
{
    CDataNode *a = Leaf(Plate({"Oak"}));
    CDataNode *b = Leaf(Plate({"Oak"}, 3));
    tree.SelectAt(0);
    tree.SelectAt(1);
    CRootNode *group = tree.Group();
    ASSERT_NE(group, nullptr);
    EXPECT_FALSE(IsMeshOfDrawExcluded(tree, Entry(a)->GetMesh()));
    // Only the group is excluded, yet the mesh queries below answer true for both leaves, so the
    // lookup has to take a leaf's parents into account.
    ExcludeFromDrawing(tree, group);
    EXPECT_TRUE(IsDrawExcluded(tree, group));
    EXPECT_TRUE(IsMeshOfDrawExcluded(tree, Entry(a)->GetMesh()));
    EXPECT_TRUE(IsMeshOfDrawExcluded(tree, Entry(b)->GetMesh()));
    ClearDrawExcluded(tree);
    EXPECT_FALSE(IsDrawExcluded(tree, group));
    EXPECT_FALSE(IsMeshOfDrawExcluded(tree, Entry(a)->GetMesh()));
    EXPECT_FALSE(IsMeshOfDrawExcluded(tree, nullptr));
}

TEST_F(NodeGeometry, MeshUpdatesRecomputeTheTopLevelBox)
{
    CDataNode *leaf = Leaf(Plate({"Oak"}));
    tree.UpdateNodeBounds(leaf);
    EXPECT_FLOAT_EQ(leaf->GetAbout()->m_vMax.x, 1);
    shkaf wider = Plate({"Oak"});
    // Both corners of the far edge move from 1 to 4, which makes 4 the new maximum of the box.
    wider.parts[0].vertices[1].x = wider.parts[0].vertices[3].x = 4;
    // Nothing is called on the tree here. The application has to reach it through the link made in
    // SetUp and bring the box up to date itself.
    app.UpdateComplexMesh(Entry(leaf), &wider, 0);
    EXPECT_FLOAT_EQ(leaf->GetAbout()->m_vMax.x, 4);
    // A removed mesh leads to no node any more.
    _COMPLEXMESH *entry = Entry(leaf);
    EXPECT_EQ(FindNodeByMesh(tree, entry), leaf);
    app.RemoveComplexMesh(entry);
    EXPECT_EQ(FindNodeByMesh(tree, entry), nullptr);
    // The leaf still holds the handle of the removed mesh, so it is cleared before the tree is
    // destroyed.
    leaf->GetData()->m_pMesh = nullptr;
}

TEST_F(NodeGeometry, PlacementQueries)
{
    CDataNode *a = Leaf(Plate({"Oak"}));
    CDataNode *b = Leaf(Plate({"Oak"}, 3));
    tree.SelectAt(0);
    tree.SelectAt(1);
    CRootNode *group = tree.Group();
    group->GetAbout()->m_vPosition = {1, 0, 0};
    // Marks the stored matrix as out of date, so the next call has to work it out again. The leaf
    // adds no shift of its own, and the group's 1 ends up in _41, the x translation.
    a->GetAbout()->m_bWorldValid = 0;
    EnsureWorldMatrix(tree, a); // a node inside a group gets its matrix from the group's walk
    EXPECT_FLOAT_EQ(a->GetAbout()->m_mWorld._41, 1);
    EXPECT_EQ(a->GetAbout()->m_bWorldValid, 1);

    EXPECT_TRUE(AllPositionsDefined(tree));
    // The lowest float in the coordinates marks a node that has not been placed. One such node,
    // even inside a group, makes the answer false for the whole tree.
    const float undefined = -std::numeric_limits<float>::max();
    b->GetAbout()->m_vPosition = {undefined, undefined, undefined};
    EXPECT_FALSE(AllPositionsDefined(tree));
}

TEST_F(NodeGeometry, SelectedObjectsFollowTheCommonPlacement)
{
    CControler controler;
    tree.SetController(&controler);
    CDataNode *leaf = Leaf(Plate({"Oak"}));
    leaf->GetAbout()->m_bKind = CFurnitureAbout::KindOrdinary;
    tree.SelectAt(0);
    controler.Select(leaf->GetAbout());
    // The move is made on the common placement, not on the leaf. It reaches the leaf's world
    // matrix only when the selected matrices are applied, here as 0 + 2.
    controler.Common()->m_vPosition.x += 2;
    ApplySelectedMatrices(tree);
    EXPECT_FLOAT_EQ(leaf->GetAbout()->m_mWorld._41, 2);
    controler.Select(nullptr);
    // The controller is local and the tree outlives it, so the link is cut before the function
    // ends.
    tree.SetController(nullptr);
}

TEST_F(NodeGeometry, CatalogueProductsKeepTheirSizesInTheNavigationFrame)
{
    ASSERT_EQ(CFurnitureTree::Current(), &tree);
    CControler controler;
    TNavigationFrame frame;
    // The accessor gives a reference to a shared pointer. It is aimed at a local frame here and
    // must be set back to null before that frame goes.
    NavigationFrame() = &frame;
    CDataNode *leaf = Leaf(Plate({"Oak"}));
    leaf->SetInfoNode(InfoToken());
    tree.SelectAt(0);
    struct Case {
        QString article;
        int16_t type;
        // No article leaves all three sizes open, an article with type 0 closes all three, and
        // type 4 leaves only the width open. The flags are in the order of SizeEnabled.
        bool width, height, depth;
    } cases[] = {{"", 0, true, true, true}, {"A-100", 0, false, false, false}, {"A-100", 4, true, false, false}};
    for (const Case &c : cases) {
        leaf->GetAbout()->m_Product.article = c.article;
        leaf->GetAbout()->m_Product.catalogueType = c.type;
        // The frame takes its state at the moment of selection, so the product fields are set
        // first and the selection is dropped again before the next case.
        controler.Select(leaf->GetAbout());
        EXPECT_TRUE(frame.Enabled);
        EXPECT_EQ(frame.SizeEnabled[0], c.width) << c.article.toStdString() << " " << c.type;
        EXPECT_EQ(frame.SizeEnabled[1], c.height);
        EXPECT_EQ(frame.SizeEnabled[2], c.depth);
        controler.Select(nullptr);
    }
    // Without an information node the rule does not apply.
    leaf->SetInfoNode(nullptr);
    // The product is still the last case, A-100 with type 4, which had the height closed. It is
    // open now only because the information node is gone.
    controler.Select(leaf->GetAbout());
    EXPECT_TRUE(frame.SizeEnabled[1]);
    controler.Select(nullptr);
    NavigationFrame() = nullptr;
}

TEST_F(NodeGeometry, RenderDialogBorrowsTheSceneAndStepsItsProgress)
{
    CDataNode *leaf = Leaf(Plate({"Oak"}));
    D3DLIGHT7 light;
    InitLight(light, D3DLIGHT_POINT, 0, 1, 0);
    app.SetLight(2, light);
    app.CapsFlags = 0x6;

    // Declared outside the block so that it outlives the dialog's application, which draws on it.
    RecordingDevice dialogDevice;
    dialogDevice.Opened = true;
    {
        CMyD3DApp dialog;
        dialog.SetDevice(&dialogDevice);
        dialog.ShareScene(&app);
        EXPECT_EQ(dialog.SceneMeshes, app.SceneMeshes);
        ASSERT_TRUE(dialog.Lights[2]);
        EXPECT_NE(dialog.Lights[2].get(), app.Lights[2].get()) << "lights are copied";
        EXPECT_EQ(dialog.CapsFlags, 0x6u);

        int steps = 0;
        bool cancel = false;
        RenderDialog().App = &dialog;
        RenderDialog().ShowsProgress = true;
        // Called as a mesh is about to be drawn; returning true cancels the render. Both variables
        // are captured by reference, so changing cancel below acts on the next draw.
        RenderDialog().StepMesh = [&] {
            ++steps;
            return cancel;
        };
        dialog.SetViewRenderMode(0, 0);
        dialog.DrawComplexMesh(Entry(leaf), nullptr, 0);
        EXPECT_EQ(steps, 1);
        EXPECT_EQ(dialog.DrawCounts[0], 1);
        cancel = true;
        dialog.DrawComplexMesh(Entry(leaf), nullptr, 0);
        EXPECT_EQ(dialog.DrawCounts[0], 1) << "a cancelled render draws nothing more";
        // Lamp bodies stay out of the dialog's pictures.
        cancel = false;
        // Cancel is false again, so the flag alone is what keeps the count at 1.
        Entry(leaf)->IsFlag8 = true;
        dialog.DrawComplexMesh(Entry(leaf), nullptr, 0);
        EXPECT_EQ(dialog.DrawCounts[0], 1);
        Entry(leaf)->IsFlag8 = false;

        dialog.ShareScene(nullptr);
        EXPECT_TRUE(dialog.SceneMeshes.empty());
        EXPECT_FALSE(dialog.Lights[2]);
    } // the dialog's application goes; the link forgets it
    EXPECT_EQ(RenderDialog().App, nullptr);
    EXPECT_TRUE(app.IsSceneMesh(Entry(leaf))) << "the borrowed meshes stay with their owner";
    // The edges hang on the shared entry, so this also shows that the end of the borrowing
    // application did not release them.
    EXPECT_NE(Entry(leaf)->Edges, nullptr);
}

// A selected object drawn by two applications in turn (the views and a print's own scene): each
// canvas keeps one frame of it, the frame of one application never reaches into the other's
// drawings, and an application gone takes its frames with it.
TEST_F(NodeGeometry, EachCanvasKeepsItsOwnSelectionFrames)
{
    CDataNode *leaf = Leaf(Plate({"Oak"}));
    CFurnitureAbout &about = *leaf->GetAbout();
    about.m_bKind = CFurnitureAbout::KindOrdinary;
    tree.SelectAt(0);
    ASSERT_TRUE(tree.IsSelected(leaf));
    // The logs are compared with a list of exactly this one line, so a frame drawn twice, or a
    // stale one drawn beside the new one, would fail.
    const QString frameLines = QStringLiteral("lines 12 colour=00ff0000 ztest=1");

    // Held by pointers so that the application and its device can be destroyed in the middle of
    // the test.
    auto other = std::make_unique<RecordingDevice>();
    auto second = std::make_unique<CMyD3DApp>();
    second->SetDevice(other.get());
    other->Opened = true;
    // A drawing of the second canvas's own, which must outlive every frame change.
    second->Canvas().Colour = 0xFF00FF00;
    _SIMPLEMESH *guide = second->Canvas().BeginMesh(0);
    second->Canvas().Points = {{0, 0, 0}, {1, 0, 0}};
    second->Canvas().EndMesh();

    size_t firstHeld = 0, secondHeld = 0;
    // Round 0 makes the frames and sets the expected counts, round 1 draws with them in place,
    // round 2 ends by clearing the node's frame pointer, and round 3 has to replace the frames
    // without the counts growing.
    for (int round = 0; round < 4; ++round) {
        device.Log.clear();
        other->Log.clear();
        // Both applications draw the same leaf, which has a single frame pointer. Drawing in turn
        // makes each find what the other left there.
        DrawSelectionBox(app, tree, leaf, nullptr);
        DrawSelectionBox(*second, tree, leaf, nullptr);
        EXPECT_EQ(device.Log, QStringList{frameLines}) << "round " << round;
        EXPECT_EQ(other->Log, QStringList{frameLines}) << "round " << round;
        if (round == 0) {
            firstHeld = app.Canvas().Drawings().size();
            secondHeld = second->Canvas().Drawings().size();
        }
        // The box changes: the tree forgets the frame and each canvas makes its own again.
        if (round == 2)
            about.m_pFrame = nullptr;
        EXPECT_EQ(app.Canvas().Drawings().size(), firstHeld) << "round " << round;
        EXPECT_EQ(second->Canvas().Drawings().size(), secondHeld) << "round " << round;
        EXPECT_TRUE(second->Canvas().IsDrawing(guide));
    }

    // The second application goes; a third one drawing the same object makes a frame of its own
    // and leaves its other drawings alone.
    second.reset();
    // The device goes after the application that was using it.
    other.reset();
    RecordingDevice thirdDevice;
    thirdDevice.Opened = true;
    CMyD3DApp third;
    third.SetDevice(&thirdDevice);
    std::vector<_SIMPLEMESH *> thirdOwn;
    // Eight drawings fill the third canvas before the frame is made, so a frame that took the
    // place of one of them would be noticed. The expected total is 8 + 1.
    for (int i = 0; i < 8; ++i) {
        thirdOwn.push_back(third.Canvas().BeginMesh(0));
        third.Canvas().Points = {{0, 0, 0}, {float(i), 1, 0}};
        third.Canvas().EndMesh();
    }
    about.m_pFrame = nullptr;
    DrawSelectionBox(third, tree, leaf, nullptr);
    EXPECT_EQ(thirdDevice.Log, QStringList{frameLines});
    EXPECT_EQ(third.Canvas().Drawings().size(), thirdOwn.size() + 1);
    for (_SIMPLEMESH *own : thirdOwn)
        EXPECT_TRUE(third.Canvas().IsDrawing(own));
    // The first application draws once more after the third. Its count is unchanged, so its
    // earlier frame was reused or replaced, not joined by another.
    DrawSelectionBox(app, tree, leaf, nullptr);
    EXPECT_EQ(app.Canvas().Drawings().size(), firstHeld);
}

} // namespace test_engine_node_geometry
