// Random runs over an information tree with a fixed seed: leaves added, grouped, ungrouped,
// moved between groups, deleted; work made through the node's own operations and its flags;
// masters and update hooks set and taken away; top-level updates. After each step the tree's
// nodes marked with work name every top-level node with work, in list order, as the walk over
// every node finds them.
#include "InfoTreeTestUtil.h"

#include "infotree/InfoTree.h"

#include <random>

namespace test_node_work_runs {

class NodeWorkRuns : public InfoTreeFixture {
protected:
    std::mt19937 Random{20261220};
    uint32_t Pick(uint32_t n) { return static_cast<uint32_t>(Random() % n); }
    template <class T> T Any(const std::vector<T> &list) { return list.empty() ? T{} : list[Pick(uint32_t(list.size()))]; }
    std::vector<TInfoFurnitureNode *> Listed() { return tree->GetNodes(); }
    std::vector<TInfoFurnitureNode *> TopLevel()
    {
        std::vector<TInfoFurnitureNode *> top;
        for (TInfoFurnitureNode *n : tree->GetNodes())
            if (!n->GetParent() && n->GetEngineNode()) top.push_back(n);
        return top;
    }
    std::vector<TInfoFurnitureNode *> Groups()
    {
        std::vector<TInfoFurnitureNode *> groups;
        for (TInfoFurnitureNode *n : tree->GetNodes())
            if (n->IsGroup() && n->GetEngineNode()) groups.push_back(n);
        return groups;
    }
    // One random step; false when it had nothing to work on.
    bool Step()
    {
        TInfoFurnitureNode *node = Any(Listed());
        switch (Pick(11)) {
        case 0:
            Leaf();
            return true;
        case 1: {
            const std::vector<TInfoFurnitureNode *> top = TopLevel();
            if (top.size() < 2) return false;
            TInfoFurnitureNode *a = Any(top), *b = Any(top);
            if (a == b) return false;
            Group({a->GetEngineNode(), b->GetEngineNode()});
            return true;
        }
        case 2: {
            TInfoFurnitureNode *group = Any(Groups());
            if (!group || group->GetParent()) return false;
            scene->DeselectAll();
            scene->Select(group->GetEngineNode());
            scene->Ungroup();
            return true;
        }
        case 3: {
            // Pending work set as the model's many setters set it.
            if (!node) return false;
            TNodeWork *flags[] = {&node->FUpdateGeometry, &node->FUpdateAnalysis, &node->FUpdateMesh, &node->FUpdateMatrix,
                                  &node->FUpdateMaterials, &node->FUpdateMaterialNames, &node->FUpdateObjects};
            TNodeWork &flag = *flags[Pick(7)];
            // Now and then the chained form: a = b = true.
            if (Pick(2)) flag = true;
            else flag = node->FUpdateObjects = true;
            return true;
        }
        case 4:
            if (!node) return false;
            node->MoveBy({0.01f, 0, 0});
            return true;
        case 5:
            if (!node) return false;
            node->SetMaster(Pick(3) ? std::make_unique<TKeptMaster>(99, QByteArray()) : nullptr);
            return true;
        case 6:
            if (!node) return false;
            if (Pick(3)) node->SetBeforeUpdate([](TInfoFurnitureNode *) {});
            else node->SetBeforeUpdate(nullptr);
            return true;
        case 7: {
            TInfoFurnitureNode *top = Any(TopLevel());
            if (!top) return false;
            scene->DeleteNode(top->GetEngineNode());
            return true;
        }
        case 8: {
            // Into another group, or out to the top.
            TInfoFurnitureNode *group = Pick(3) ? Any(Groups()) : nullptr;
            if (!node || node == group) return false;
            node->Regroup(group);
            return true;
        }
        default:
            tree->UpdateTopLevelNodes();
            return true;
        }
    }
    void ExpectMarksCoverTheWork(const std::string &where)
    {
        std::vector<TInfoFurnitureNode *> truth;
        for (TInfoFurnitureNode *n : tree->GetNodes())
            if (!n->GetParent() && n->HasPendingUpdate()) truth.push_back(n);
        EXPECT_EQ(tree->TopLevelNodesWithWork(), truth) << where;
    }
};

TEST_F(NodeWorkRuns, TheMarkedNodesNameEveryTopLevelNodeWithWork)
{
    for (int i = 0; i < 6; ++i) Leaf();
    // A settled start: nothing has work.
    tree->UpdateTopLevelNodes();
    for (TInfoFurnitureNode *n : Listed()) n->SetMaster(nullptr);
    ExpectMarksCoverTheWork("start");
    int done = 0;
    for (int step = 0; step < 600 && !HasFailure(); ++step)
        if (Step()) {
            ++done;
            ExpectMarksCoverTheWork("step " + std::to_string(step));
        }
    EXPECT_GT(done, 300);
}

// A walk over marked nodes updates what the walk over every top-level node would: a node given
// work by an update before its turn is updated in the same walk, one listed before it waits.
TEST_F(NodeWorkRuns, WorkMadeDuringTheWalkIsTakenAsItsTurnComes)
{
    CDataNode *a = Leaf(QStringLiteral("a"));
    CDataNode *b = Leaf(QStringLiteral("b"));
    CDataNode *c = Leaf(QStringLiteral("c"));
    tree->UpdateTopLevelNodes();
    TInfoFurnitureNode *ia = GetInfoNode(a), *ib = GetInfoNode(b), *ic = GetInfoNode(c);
    std::vector<TInfoFurnitureNode *> order;
    // b's update gives work to a (before it) and to c (after it).
    ib->SetBeforeUpdate([&](TInfoFurnitureNode *n) {
        order.push_back(n);
        ia->FUpdateMesh = true;
        ic->FUpdateMesh = true;
    });
    tree->UpdateTopLevelNodes();
    EXPECT_EQ(order, (std::vector<TInfoFurnitureNode *>{ib}));
    EXPECT_TRUE(ia->FUpdateMesh);
    EXPECT_FALSE(ic->FUpdateMesh);
    ib->SetBeforeUpdate(nullptr);
    tree->UpdateTopLevelNodes();
    EXPECT_FALSE(ia->FUpdateMesh);
    EXPECT_TRUE(tree->TopLevelNodesWithWork().empty());
}

}
