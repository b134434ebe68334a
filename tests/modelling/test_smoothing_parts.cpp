// The smoothing tool's hand-over from the scene (the parts of the selected objects, a group's
// leaves depth first, every vertex flagged) and its undo record.
#include "SceneTestUtil.h"
#include "modelling/SmoothingParts.h"
#include "scene/FurnitureBrush.h"
#include "scene/FurnitureTree.h"

#include <gtest/gtest.h>

namespace {
// A leaf whose object has `parts` parts of 3 vertices each, told apart by their first x.
CDataNode *SmoothPartsLeaf(CFurnitureTree &tree, float x, int parts)
{
    shkaf object = MakeObject(x, 0, 0, x + 1, 1, 1);
    // The count starts at 1 because MakeObject already brings one part. Part i begins at x + 0.1 *
    // i, so a leaf at 0 with three parts has first x values 0, 0.1 and 0.2.
    for (int i = 1; i < parts; ++i) object.parts.push_back(MakeObject(x + float(i) * 0.1f, 0, 0, x + 1, 1, 1).parts[0]);
    return tree.AddData(new CFurnitureBrush(object));
}
float SmoothPartsFirstX(CFurnitureNode *leaf, int part) { return leaf->GetData()->pData->parts[size_t(part)].vertices[0].x; }
}

TEST(SmoothingParts, SelectedObjectsGiveEveryPartOfEveryLeafDepthFirst)
{
    CFurnitureTree tree;
    CDataNode *a = SmoothPartsLeaf(tree, 0, 3);
    CDataNode *b = SmoothPartsLeaf(tree, 10, 1);
    CDataNode *alone = SmoothPartsLeaf(tree, 20, 2);
    EXPECT_TRUE(CollectSmoothingParts(tree).Meshes.empty()) << "nothing selected";

    tree.Select(a);
    tree.Select(b);
    CRootNode *group = tree.Group();
    tree.DeselectAll();
    // Only the group is selected now, so its leaves can come only from walking down into it.
    tree.Select(group);
    TSmoothingParts parts = CollectSmoothingParts(tree);
    ASSERT_EQ(parts.Meshes.size(), 4u);
    // Leaves runs parallel to Meshes, one entry for each part, so a leaf with three parts appears
    // three times.
    const std::vector<CFurnitureNode *> leaves{a, a, a, b};
    EXPECT_EQ(parts.Leaves, leaves);
    // Addresses are compared, not contents: the meshes are the scene's own parts, and writing
    // through them changes the objects directly.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(parts.Meshes[size_t(i)], &a->GetData()->pData->parts[size_t(i)]);
    EXPECT_EQ(parts.Meshes[3], &b->GetData()->pData->parts[0]);
    ASSERT_EQ(parts.Flags.size(), 4u);
    for (const VertexFlags &f : parts.Flags) EXPECT_EQ(f, VertexFlags(3, 1));

    tree.Select(alone);
    // Selecting adds to the selection, so the group's four parts are joined by the two of the lone
    // leaf.
    EXPECT_EQ(CollectSmoothingParts(tree).Meshes.size(), 6u);
}

TEST(SmoothingParts, UndoAndRedoExchangeThePartsOfTheRun)
{
    CFurnitureTree tree;
    CDataNode *a = SmoothPartsLeaf(tree, 0, 2);
    CDataNode *b = SmoothPartsLeaf(tree, 10, 1);
    tree.Select(a);
    tree.Select(b);
    TSmoothingParts parts = CollectSmoothingParts(tree);
    ASSERT_EQ(parts.Meshes.size(), 3u);
    std::vector<Obj> before;
    // Copied by value and in the order of Meshes, because the pointers show the changed parts from
    // the next loop on.
    for (Obj *m : parts.Meshes) before.push_back(*m);
    // The run's result: every part one more face and moved by 100.
    for (Obj *m : parts.Meshes) {
        m->faces.push_back(m->faces[0]);
        for (auto &v : m->vertices) v.x += 100;
    }
    TCURMeshParts record(parts, std::move(before));
    EXPECT_EQ(record.Kind(), TCURMeshParts::UndoKind);
    const std::vector<CFurnitureNode *> changed{b, a};  // the selection runs newest first
    // Here each leaf appears once: three meshes, two of them in the same object, give two changed
    // leaves.
    EXPECT_EQ(record.Leaves(), changed);

    record.Undo();
    EXPECT_EQ(SmoothPartsFirstX(a, 0), 0);
    EXPECT_EQ(SmoothPartsFirstX(a, 1), 0.1f);
    EXPECT_EQ(SmoothPartsFirstX(b, 0), 10);
    EXPECT_EQ(a->GetData()->pData->parts[1].FaceCount(), 2);
    record.Redo();
    // The record was handed only the old parts, so the moved ones must have been taken from the
    // scene: 0.1 + 100.
    EXPECT_EQ(SmoothPartsFirstX(a, 1), 100.1f);
    EXPECT_EQ(SmoothPartsFirstX(b, 0), 110);
    EXPECT_EQ(b->GetData()->pData->parts[0].FaceCount(), 3);
}

TEST(SmoothingParts, ALeafGoneFailsTheRecordAndLeavesTheOtherPartsAlone)
{
    CFurnitureTree tree;
    CDataNode *a = SmoothPartsLeaf(tree, 0, 1);
    CDataNode *b = SmoothPartsLeaf(tree, 10, 1);
    tree.Select(b);
    tree.Select(a);  // newest first: a's part comes first, b's last
    TSmoothingParts parts = CollectSmoothingParts(tree);
    // With the missing leaf last, a record that restored part by part would already have changed
    // the first object before failing.
    ASSERT_EQ(parts.Leaves.back(), b);
    std::vector<Obj> before;
    for (Obj *m : parts.Meshes) before.push_back(*m);
    for (Obj *m : parts.Meshes)
        for (auto &v : m->vertices) v.x += 100;
    TCURMeshParts record(parts, std::move(before));
    // Both leaves are still selected, and DeleteSelected would take the surviving one too.
    tree.DeselectAll();
    tree.Select(b);
    tree.DeleteSelected();
    EXPECT_THROW(record.Undo(), UndoRedo::TUndoRecordFailure);
    EXPECT_EQ(SmoothPartsFirstX(a, 0), 100) << "a failed undo changes nothing";
}
