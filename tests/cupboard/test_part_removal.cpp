// Removing cabinet parts and whole cabinets: every node that goes leaves the scene once, none is
// left behind, and undo brings everything back.
#include "InteriorFixture.h"

#include "cupboard/CupboardBuilder.h"
#include "cupboard/Interior/BoxPanel.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoTree.h"
#include "scene/FurnitureTree.h"

#include <QRegularExpression>
#include <algorithm>
#include <set>

namespace test_part_removal {

class PartRemoval : public InteriorSceneFixture {
protected:
    // Every node of the scene, from the top.
    std::vector<TInfoFurnitureNode *> AllNodes() const
    {
        std::vector<TInfoFurnitureNode *> all;
        for (CFurnitureNode *top = scene->GetFirst(); top; top = top->GetNext()) {
            TInfoFurnitureNode *n = tree->FindNode(top->GetKey());
            if (n) n->CollectNodes(all, 0, true, true); // the node itself first
        }
        return all;
    }
    std::set<int32_t> Keys(const std::vector<TInfoFurnitureNode *> &nodes) const
    {
        std::set<int32_t> keys;
        for (TInfoFurnitureNode *n : nodes) keys.insert(n->GetKey());
        return keys;
    }
    std::set<int32_t> KeysUnder(TInfoFurnitureNode *node) const
    {
        std::vector<TInfoFurnitureNode *> nodes;
        node->CollectNodes(nodes, 0, true, true);
        return Keys(nodes);
    }
    // The scene as sorted lines of depth, name, kind and visibility (a group's running number
    // left out: a group made again counts on).
    std::vector<QString> Lines() const
    {
        std::vector<QString> lines;
        for (TInfoFurnitureNode *n : AllNodes()) {
            int depth = 0;
            for (TInfoFurnitureNode *p = n->GetParent(); p; p = p->GetParent()) ++depth;
            QString name = n->GetName();
            if (n->IsGroup()) name.remove(QRegularExpression(QStringLiteral("\\s*\\d+$")));
            lines.push_back(QString::number(depth) + QLatin1Char(' ') + name + (n->IsGroup() ? " group" : " board") +
                            (n->IsVisible() ? "" : " hidden"));
        }
        std::sort(lines.begin(), lines.end());
        return lines;
    }
    void ExpectGone(const std::set<int32_t> &keys) const
    {
        for (int32_t key : keys) EXPECT_EQ(tree->FindNode(key), nullptr) << key;
    }
};

// A drawer, a shelf and a partition removed from the cabinet take their groups, boards, hidden
// elements and the drawer's facade out of the scene, each exactly once, and nothing else; undo
// gives the same scene back.
TEST_F(PartRemoval, APartTakesItsNodesAndUndoBringsThemBack)
{
    struct TCase {
        const char *Name;
        std::function<std::set<int32_t>(TCupboard *)> Doomed;
        std::function<void(TCupboard *)> Remove;
    };
    const TCase cases[] = {
        {"drawer",
         [&](TCupboard *c) {
             TBoxPanel *box = static_cast<TBoxPanel *>(Root(c)->FChilds[1]->FBoxs[1]);
             std::set<int32_t> keys = KeysUnder(box->GetNode());
             keys.insert(box->FFacade->GetNode()->GetKey());
             return keys;
         },
         [](TCupboard *c) { Root(c)->FChilds[1]->DeleteBox(Root(c)->FChilds[1]->FBoxs[1]); }},
        {"shelf", [&](TCupboard *c) { return KeysUnder(Root(c)->FChilds[0]->FSheets[0]->GetNode()); },
         [](TCupboard *c) { Root(c)->FChilds[0]->DeleteSheet(Root(c)->FChilds[0]->FSheets[0]); }},
        {"partition",
         [&](TCupboard *c) {
             // The partition, both sections and all within them, and the door hung on the
             // partition: the root keeps its group.
             std::set<int32_t> keys = KeysUnder(Root(c)->FBorders[0]->GetNode());
             for (TSectionCupboard *s : Root(c)->FChilds) keys.merge(KeysUnder(s->GetNode()));
             for (TFrontPanel *f : Fronts(c)->FFronts)
                 if (!f->IsDrawerFront()) keys.insert(f->GetNode()->GetKey());
             return keys;
         },
         [](TCupboard *c) { Root(c)->DeleteBorder(Root(c)->FBorders[0]); }},
    };
    for (const TCase &k : cases) {
        SCOPED_TRACE(k.Name);
        TCupboard *c = Build(ShelvesAndDrawers);
        const std::vector<QString> before = Lines();
        const std::set<int32_t> all = Keys(AllNodes());
        const std::set<int32_t> doomed = k.Doomed(c);
        ASSERT_FALSE(doomed.empty());
        // As the cabinet editor records a removal: the fronts that go with a part come back.
        UndoRedo::BeginAdd(1, QStringLiteral("remove"));
        for (uint32_t kind : {25u, 27u, 29u, TFrontPanels::UndoFrontDeleted}) UndoRedo::EnableKind(kind);
        k.Remove(c);
        ASSERT_NE(UndoRedo::EndAdd(nullptr), nullptr);
        ExpectGone(doomed);
        std::set<int32_t> left;
        std::set_difference(all.begin(), all.end(), doomed.begin(), doomed.end(), std::inserter(left, left.end()));
        EXPECT_EQ(Keys(AllNodes()), left); // nothing else went, nothing was left behind

        ASSERT_TRUE(UndoRedo::Undo());
        TCupboardBuilder(tree).Update3D(c);
        EXPECT_EQ(Lines(), before);
        TCupboard::DeleteCupboard(c, false);
        scene->DeleteAll();
        UndoRedo::ClearUndo();
    }
}

// A cabinet goes with its group node: all its nodes leave once and a second cabinet keeps all of
// its own. Undo brings the group back with its boards (the cabinets are dissolved after the read,
// as after every read: their hidden boards then go).
TEST_F(PartRemoval, ACabinetGoesWithItsGroupAndUndoBringsItBack)
{
    TCupboard *c = Build(ShelvesAndDrawers);
    TCupboard *other = Build(PartitionShelfAndDoors);
    const std::set<int32_t> mine = KeysUnder(c->GetNode()), others = KeysUnder(other->GetNode());
    const auto boards = [&](const std::set<int32_t> &keys) {
        std::set<int32_t> shown;
        for (int32_t key : keys)
            if (TInfoFurnitureNode *n = tree->FindNode(key); n->IsVisible() && !n->IsGroup()) shown.insert(key);
        return shown;
    };
    const std::set<int32_t> visible = boards(mine), otherVisible = boards(others);
    const int32_t group = c->FGroupID;
    UndoRedo::BeginAdd(3, QStringLiteral("delete"));
    scene->DeleteNode(scene->FindNodeByKey(group));
    UndoRedo::EndAdd(nullptr);
    ASSERT_EQ(TCupboard::Cupboards().size(), 1u);
    EXPECT_EQ(TCupboard::Cupboards().front(), other);
    ExpectGone(mine);
    EXPECT_EQ(Keys(AllNodes()), others);

    ASSERT_TRUE(UndoRedo::Undo());
    ASSERT_NE(tree->FindNode(group), nullptr);
    for (int32_t key : visible) EXPECT_NE(tree->FindNode(key), nullptr) << key;
    for (int32_t key : otherVisible) EXPECT_NE(tree->FindNode(key), nullptr) << key;
}

// A dissolved cabinet leaves its visible boards as plain objects and takes its hidden ones.
TEST_F(PartRemoval, ADissolvedCabinetKeepsOnlyItsVisibleBoards)
{
    TCupboard *c = Build(ShelvesAndDrawers);
    std::set<int32_t> hidden, visible;
    for (TInfoFurnitureNode *n : AllNodes())
        if (!n->IsGroup()) (n->IsVisible() ? visible : hidden).insert(n->GetKey());
    ASSERT_FALSE(hidden.empty());
    TCupboard::DeleteCupboard(c, false);
    EXPECT_TRUE(TCupboard::Cupboards().empty());
    ExpectGone(hidden);
    for (int32_t key : visible) EXPECT_NE(tree->FindNode(key), nullptr) << key;
}

}
