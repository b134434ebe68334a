// The scene tree's notices: a removal in two phases, vetoes and questions, named chunk owners.
#include "SceneTestUtil.h"

#include "framework/UndoRedo/UndoRedo.h"

#include <gtest/gtest.h>

namespace test_tree_notices {

// A chunk owner that answers with its own number.
class TNumberedChunk : public ISceneChunkOwner {
public:
    explicit TNumberedChunk(uint32_t number) : Number(number) {}
    uint32_t MemoryChunk(CFurnitureTree &, InfoFurniture::TMemoryCursor *, int, uint32_t) override { return Number; }
    uint32_t Number;
};

TEST(SceneNotices, ARemovalTakesWhatListenersAddRoundByRoundAndRecordsOnlyTheNamed)
{
    UndoRedo::CreateUndoStack(100);
    {
        CFurnitureTree tree;
        CDataNode *a = AddLeaf(tree), *b = AddLeaf(tree, 1, 2), *c = AddLeaf(tree, 2, 3), *d = AddLeaf(tree, 3, 4);
        const int32_t ka = a->GetKey(), kb = b->GetKey(), kc = c->GetKey(), kd = d->GetKey();
        std::vector<std::vector<int32_t>> rounds;
        std::vector<int32_t> removed;
        // The first listener takes b along with a; the second takes c along with b, which it is
        // told of only in the round after b was added.
        const Events::TLink first = tree.Notices().NodesRemoving.Subscribe(
            [&](CFurnitureTree &t, const std::vector<int32_t> &keys, TRemoval &removal) {
                rounds.push_back(keys);
                for (int32_t key : keys) {
                    EXPECT_NE(t.FindNodeByKey(key), nullptr);  // nothing has gone yet
                    if (key == ka) removal.Add(kb);
                }
            });
        const Events::TLink second = tree.Notices().NodesRemoving.Subscribe(
            [&](CFurnitureTree &, const std::vector<int32_t> &keys, TRemoval &removal) {
                for (int32_t key : keys)
                    if (key == kb) removal.Add(kc);
            });
        const Events::TLink after = tree.Notices().NodesRemoved.Subscribe(
            [&](CFurnitureTree &, const std::vector<int32_t> &keys) { removed = keys; });
        UndoRedo::BeginAdd(3, QStringLiteral("Удалить"));
        tree.DeleteNode(a);
        UndoRedo::EndAdd(nullptr);
        EXPECT_EQ(rounds, (std::vector<std::vector<int32_t>>{{ka}, {kb}, {kc}}));
        EXPECT_EQ(removed, (std::vector<int32_t>{ka, kb, kc}));
        EXPECT_EQ(tree.Count(), 1);
        EXPECT_NE(tree.FindNodeByKey(kd), nullptr);
        // The undo step brings back the named node alone: those added keep their own.
        ASSERT_TRUE(UndoRedo::CanUndo());
        UndoRedo::Undo();
        EXPECT_NE(tree.FindNodeByKey(ka), nullptr);
        EXPECT_EQ(tree.FindNodeByKey(kb), nullptr);
        EXPECT_EQ(tree.FindNodeByKey(kc), nullptr);
        EXPECT_EQ(tree.Count(), 2);
    }
    UndoRedo::DestroyUndoStack();
}

// An owner that brings a node back itself deletes it without an undo step of the tree's; the
// other undo kinds stay as they were.
TEST(SceneNotices, ANodeDeletedUnrecordedLeavesNoUndoStep)
{
    UndoRedo::CreateUndoStack(100);
    {
        CFurnitureTree tree;
        CDataNode *a = AddLeaf(tree), *b = AddLeaf(tree, 1, 2);
        const bool kindEnabled = UndoRedo::IsKindEnabled(3);
        UndoRedo::BeginAdd(3, QStringLiteral("Удалить"));
        tree.DeleteNode(a, false);
        UndoRedo::EndAdd(nullptr);
        EXPECT_FALSE(UndoRedo::CanUndo());
        EXPECT_EQ(UndoRedo::IsKindEnabled(3), kindEnabled);
        UndoRedo::BeginAdd(3, QStringLiteral("Удалить"));
        tree.DeleteNode(b);
        UndoRedo::EndAdd(nullptr);
        EXPECT_TRUE(UndoRedo::CanUndo());
        EXPECT_EQ(tree.Count(), 0);
    }
    UndoRedo::DestroyUndoStack();
}

TEST(SceneNotices, VetoesAndQuestionsAreAnsweredByTheListenersThatHoldTheirLinks)
{
    CFurnitureTree tree;
    CDataNode *a = AddLeaf(tree), *b = AddLeaf(tree, 1, 2);
    EXPECT_TRUE(tree.MayMoveAlone(a));
    EXPECT_FALSE(tree.OtherLayerSelected());
    {
        const Events::TLink held = tree.Notices().MayMoveAlone.SubscribeStopping(
            [a](CFurnitureTree &, CFurnitureNode &node) { return &node == a; });
        const Events::TLink selected = tree.Notices().OtherLayerSelected.SubscribeStopping([](CFurnitureTree &) { return true; });
        const Events::TLink refused = tree.Notices().MayGroup.SubscribeStopping([](CFurnitureTree &) { return true; });
        EXPECT_FALSE(tree.MayMoveAlone(a));
        EXPECT_TRUE(tree.MayMoveAlone(b));
        EXPECT_TRUE(tree.OtherLayerSelected());
        tree.Select(a);
        tree.Select(b);
        EXPECT_EQ(tree.Group(), nullptr);
        EXPECT_EQ(tree.Count(), 2);
    }
    // The links gone, nobody answers.
    EXPECT_TRUE(tree.MayMoveAlone(a));
    EXPECT_FALSE(tree.OtherLayerSelected());
    tree.Select(a);
    tree.Select(b);
    EXPECT_NE(tree.Group(), nullptr);
}

TEST(SceneNotices, AChunkOwnerHoldsItsNameAsLongAsItsLinkAndALaterOwnerTakesOver)
{
    Events::TLink outlived;
    {
        CFurnitureTree tree;
        EXPECT_EQ(tree.ChunkOwner(LightSourcesChunk), nullptr);
        Events::TLink first = tree.OwnChunk(std::string(LightSourcesChunk), std::make_unique<TNumberedChunk>(1));
        ASSERT_NE(tree.ChunkOwner(LightSourcesChunk), nullptr);
        EXPECT_EQ(tree.ChunkOwner(LightSourcesChunk)->MemoryChunk(tree, nullptr, 0, 0), 1u);
        Events::TLink second = tree.OwnChunk(std::string(LightSourcesChunk), std::make_unique<TNumberedChunk>(2));
        EXPECT_EQ(tree.ChunkOwner(LightSourcesChunk)->MemoryChunk(tree, nullptr, 0, 0), 2u);
        first.Reset();
        ASSERT_NE(tree.ChunkOwner(LightSourcesChunk), nullptr);
        EXPECT_EQ(tree.ChunkOwner(LightSourcesChunk)->MemoryChunk(tree, nullptr, 0, 0), 2u);
        EXPECT_EQ(tree.ChunkOwner("OTHER"), nullptr);
        second.Reset();
        EXPECT_EQ(tree.ChunkOwner(LightSourcesChunk), nullptr);
        outlived = tree.OwnChunk(std::string(LightSourcesChunk), std::make_unique<TNumberedChunk>(3));
    }
    // The tree went first: the link ends nothing.
    EXPECT_FALSE(outlived.Connected());
    outlived.Reset();
}

} // namespace test_tree_notices
