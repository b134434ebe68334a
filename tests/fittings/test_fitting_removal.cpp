// A fitting goes with the panel it sits on: its object leaves the scene in the same removal, once,
// and undo brings the panel, the object and the fitting back.
#include "FittingsFixture.h"

#include "infotree/InfoNode.h"
#include "infotree/InfoTree.h"
#include "scene/FurnitureTree.h"

#include <set>

namespace test_fitting_removal {

class FittingRemoval : public FittingsFixture {
protected:
    // A handle on the left side of the cabinet of sides and bottom.
    TMasterFurniture *Handle()
    {
        BuildCabinet();
        auto *row = AddFitting(QStringLiteral("Ручка"), 1, 0);
        std::vector<TInfoPlane *> faces;
        Info(Left)->CollectPlanes(faces, 0x1, true);
        auto *m = new TMasterFurniture(tree, row, faces.at(0)->FFigures.at(0).get());
        m->Rebind(false);
        return m;
    }
    std::set<int32_t> Keys() const
    {
        std::set<int32_t> keys;
        for (CFurnitureNode *top = scene->GetFirst(); top; top = top->GetNext()) {
            std::vector<TInfoFurnitureNode *> nodes;
            if (TInfoFurnitureNode *n = tree->FindNode(top->GetKey())) n->CollectNodes(nodes, 0, true, true);
            for (TInfoFurnitureNode *n : nodes) keys.insert(n->GetKey());
        }
        return keys;
    }
    // As the program deletes the selection: one step of the scene's kind.
    void DeleteRecorded(CFurnitureNode *node)
    {
        UndoRedo::BeginAdd(3, QStringLiteral("Удаление объекта"));
        scene->DeleteNode(node);
        UndoRedo::EndAdd(nullptr);
    }
};

// The cabinet's group goes: its boards and the handle's object leave once, the handle is freed;
// undo gives back every node and the handle on its panel.
TEST_F(FittingRemoval, APanelTakesItsFittingAndUndoBringsBoth)
{
    TMasterFurniture *m = Handle();
    const uint64_t id = m->ID();
    const int32_t object = m->FNodeKey;
    const D3DVECTOR hole = HoleInWorld(m);
    ASSERT_NE(tree->FindNode(object), nullptr);
    const std::set<int32_t> before = Keys();
    ASSERT_TRUE(before.count(object));
    DeleteRecorded(scene->GetTopLevelNode(Left));
    EXPECT_EQ(TMasterFurniture::FindFittingById(id), nullptr);
    EXPECT_TRUE(TMasterFurniture::Masters().empty());
    EXPECT_TRUE(Keys().empty()); // nothing left behind: the object went too

    ASSERT_TRUE(UndoRedo::Undo());
    EXPECT_EQ(Keys(), before);
    TMasterFurniture *back = TMasterFurniture::FindFittingById(id);
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back->FNode, nullptr);
    EXPECT_EQ(back->FNode->GetKey(), object);
    const D3DVECTOR again = HoleInWorld(back);
    EXPECT_NEAR(again.x, hole.x, 1e-5);
    EXPECT_NEAR(again.y, hole.y, 1e-5);
    EXPECT_NEAR(again.z, hole.z, 1e-5);
}

// The fitting's own object deleted: the fitting goes, the panels stay; undo brings it back.
TEST_F(FittingRemoval, ItsObjectTakesTheFittingAndUndoBringsItBack)
{
    TMasterFurniture *m = Handle();
    const uint64_t id = m->ID();
    const int32_t object = m->FNodeKey;
    const std::set<int32_t> before = Keys();
    DeleteRecorded(scene->FindNodeByKey(object));
    EXPECT_EQ(TMasterFurniture::FindFittingById(id), nullptr);
    std::set<int32_t> panels = before;
    panels.erase(object);
    EXPECT_EQ(Keys(), panels);

    ASSERT_TRUE(UndoRedo::Undo());
    EXPECT_EQ(Keys(), before);
    ASSERT_NE(TMasterFurniture::FindFittingById(id), nullptr);
}

}
