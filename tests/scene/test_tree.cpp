// The hierarchy tree and the document scene tree: keys, cached access, selection, grouping,
// ungrouping, copying, the iterator, re-parenting and undo by identifier.
#include "SceneTestUtil.h"

#include "framework/UndoRedo/UndoRedo.h"
#include "scene/NodeDeletionBar.h"
#include "scene/SceneMath.h"

#include <gtest/gtest.h>

#include <numbers>

namespace {
// A host that keeps the last message.
struct TTreeTestMessageHost : ISceneHost {
    // The host keeps only a reference, so the QString has to be declared before the host and
    // outlive it; the test reads the last message straight from its own variable.
    explicit TTreeTestMessageHost(QString &shown) : Shown(shown) {}
    void ShowSceneMessage(const QString &text) override { Shown = text; }
    QString FindSceneTexture(const QString &) override { return QStringLiteral("-1"); }
    bool MeshEditingActive() override { return false; }
    void ReadProgress(std::size_t) override {}
    QString &Shown;
};
// Takes p in the node's own coordinates. The tests write m_vPosition and m_vAngles directly, so
// the matrices are rebuilt first; without that, m_mWorld would still describe the earlier
// placement.
D3DVECTOR WorldOf(CFurnitureTree &tree, CFurnitureNode *node, D3DVECTOR p)
{
    tree.ApplyAllMatrices();
    D3DVECTOR out;
    TransformPoint(out, p, node->GetAbout()->m_mWorld);
    return out;
}
// Compares axis by axis with a tolerance, because rotating into a group and back in float
// arithmetic does not return the exact bits.
void ExpectNear(const D3DVECTOR &a, const D3DVECTOR &b)
{
    EXPECT_NEAR(a.x, b.x, 1e-4);
    EXPECT_NEAR(a.y, b.y, 1e-4);
    EXPECT_NEAR(a.z, b.z, 1e-4);
}
}

// Expected keys are relative to the first leaf's key, since KeyInUse is asked without a tree and
// earlier tests may have moved the numbering on.
TEST(SceneNodes, KeysSkipKeysInUse)
{
    CFurnitureTree tree;
    CDataNode *a = AddLeaf(tree);
    const int32_t next = a->GetKey() + 1;
    CDataNode *b = AddLeaf(tree);
    EXPECT_EQ(b->GetKey(), next);
    CDataNode *c = AddLeaf(tree);
    // With a at key 10, next is 11: b gets 11, c gets 12 and is then moved to 13, so d has to step
    // over 13 and gets 14, which is next + 3.
    c->SetKey(next + 2);  // a reader restored a stored key
    CDataNode *d = AddLeaf(tree);
    EXPECT_EQ(d->GetKey(), next + 3);  // next + 1 went to c before SetKey; next + 2 is taken
    EXPECT_TRUE(CFurnitureNode::KeyInUse(next + 2));
    // The second argument true deletes the node as well as unlinking it, and that is what frees
    // its key.
    tree.Remove(c, true);
    EXPECT_FALSE(CFurnitureNode::KeyInUse(next + 2));
    EXPECT_EQ(CFurnitureNode::FindNodeById(d->ID()), d);
}

TEST(SceneNodes, CachedIndexAccessAndSelection)
{
    CFurnitureTree tree;
    CDataNode *a = AddLeaf(tree);
    CDataNode *b = AddLeaf(tree);
    // Valid indices run from 0 to Count() - 1. With two leaves both -1 and 2 are outside, and the
    // answer is null or false instead of an exception.
    EXPECT_EQ(tree.GetNodeAt(-1), nullptr);
    EXPECT_EQ(tree.GetNodeAt(2), nullptr);
    EXPECT_FALSE(tree.IsSelectedAt(2));
    // A new leaf goes to the head of the chain, so index 0 is the newest: the chain is b, a here.
    EXPECT_EQ(tree.GetNodeAt(1), a);
    // Added after indexed reads on purpose: a moves from index 1 to index 2, so a cached position
    // that survived the insertion would now give the wrong node.
    CDataNode *c = AddLeaf(tree);
    EXPECT_EQ(tree.GetNodeAt(0), c);
    EXPECT_EQ(tree.GetNodeAt(2), a);
    tree.Select(a);
    // Selecting a node a second time must not add a second entry, or one Deselect would leave it
    // half selected.
    tree.Select(a);
    EXPECT_EQ(tree.Selection().size(), 1u);
    tree.Select(b);
    // The index is a position in the chain, not in the selection. The chain is c, b, a, so 1 means
    // b; in the selection, shown as b, a, the same index would have hit a.
    tree.DeselectAt(1);
    EXPECT_FALSE(tree.IsSelected(b));
    tree.Remove(b, false);  // unlinked, alive, deselected
    EXPECT_EQ(tree.Count(), 2);
    EXPECT_EQ(tree.GetTopLevelNode(b), nullptr);
    tree.Remove(b, false);  // not in the chain: the count stays right
    EXPECT_EQ(tree.Count(), 2);
    // The node removed without deletion still belongs to the test; adding it back hands it to the
    // tree again and restores the count to three.
    tree.AddNode(b);
    EXPECT_EQ(tree.Count(), 3);
    // The qualified name calls the base class version directly, past the one the document tree
    // provides.
    EXPECT_THROW(tree.CHierarchyTree::Select(nullptr), NkBrokenCondition);  // the document tree ignores none
    EXPECT_THROW(tree.AddData(nullptr), NkBrokenCondition);
}

// The selection is kept oldest first and shown newest first; a node's picked description is
// found by the node and keeps the order of selection when one in the middle goes; grouping
// takes selected nodes from anywhere in the chain.
TEST(SceneNodes, TheSelectionShowsTheNewestFirstAndItsDescriptionsFollow)
{
    CFurnitureTree tree;
    CDataNode *a = AddLeaf(tree), *b = AddLeaf(tree), *c = AddLeaf(tree), *d = AddLeaf(tree), *e = AddLeaf(tree);
    // Reads the tree anew at each call and copies the result into a vector, so the whole order can
    // be compared at once.
    const auto selection = [&] { return std::vector<CFurnitureNode *>(tree.Selection()); };
    // The descriptions run oldest first, the reverse of Selection(), so each expected list below
    // is the other one read backwards.
    const auto described = [&] {
        std::vector<CFurnitureNode *> nodes;
        for (const auto &n : tree.SelectionDesc()) nodes.push_back(n.Node);
        return nodes;
    };
    for (CFurnitureNode *n : {a, b, c, d}) tree.Select(n);
    EXPECT_EQ(selection(), (std::vector<CFurnitureNode *>{d, c, b, a}));
    EXPECT_EQ(tree.Selection().front(), d);
    EXPECT_EQ(tree.Selection()[1], c);
    EXPECT_EQ(*tree.Selection().rbegin(), a);
    tree.Deselect(b);
    EXPECT_FALSE(tree.IsSelected(b));
    EXPECT_EQ(selection(), (std::vector<CFurnitureNode *>{d, c, a}));
    EXPECT_EQ(described(), (std::vector<CFurnitureNode *>{a, c, d}));
    // Coming back after a removal counts as a new selection: b does not return to its old place
    // between a and c but becomes the newest, at the front of one list and the end of the other.
    tree.Select(b);
    tree.Select(c);  // already selected: stays where it is
    EXPECT_EQ(selection(), (std::vector<CFurnitureNode *>{b, d, c, a}));
    EXPECT_EQ(described(), (std::vector<CFurnitureNode *>{a, c, d, b}));
    // Takes out the oldest entry, then d from the middle of c, d, b. The others must keep their
    // order, because it decides the order of the group's children.
    tree.Deselect(a);
    EXPECT_EQ(described(), (std::vector<CFurnitureNode *>{c, d, b}));
    tree.Deselect(d);
    EXPECT_EQ(described(), (std::vector<CFurnitureNode *>{c, b}));
    // d becomes the newest again, so the order of selection is now c, b, d, which is the child
    // order expected from Group().
    tree.Select(d);

    // Chain e, d, c, b, a: the group takes b, c and d from between e and a, first selected first.
    CRootNode *g = tree.Group();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(Chain(g->GetChild()), (std::vector<CFurnitureNode *>{c, b, d}));
    // The new group goes to the head of the chain, not to the place of any of its members; e and a
    // close up behind it in their old order.
    EXPECT_EQ(Chain(tree.GetFirst()), (std::vector<CFurnitureNode *>{g, e, a}));
    EXPECT_TRUE(tree.Selection().empty());
    EXPECT_TRUE(tree.SelectionDesc().empty());
    // c has moved inside g, and only nodes of the top-level chain can be selected, so the call
    // changes nothing and does not throw.
    tree.Select(c);  // no top-level node: not selected
    EXPECT_FALSE(tree.IsSelected(c));
    EXPECT_TRUE(tree.Selection().empty());
}

TEST(SceneNodes, GroupUngroupAndTheIterator)
{
    CFurnitureTree tree;
    CDataNode *a = AddLeaf(tree, 0, 1, QStringLiteral("A"));
    CDataNode *b = AddLeaf(tree, 2, 3, QStringLiteral("B"));
    CDataNode *c = AddLeaf(tree, 4, 5, QStringLiteral("C"));
    CDataNode *d = AddLeaf(tree, 6, 7, QStringLiteral("D"));
    EXPECT_EQ(tree.Group(), nullptr);  // nothing selected
    tree.Select(a);
    tree.Select(b);
    tree.Select(c);
    CRootNode *g = tree.Group();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(Chain(g->GetChild()), (std::vector<CFurnitureNode *>{a, b, c}));
    // Four top-level nodes less the three taken in, plus the group itself, leaves two.
    EXPECT_EQ(tree.Count(), 2);
    EXPECT_EQ(tree.GetNodeAt(0), g);
    EXPECT_TRUE(tree.Selection().empty());
    EXPECT_EQ(g->CountLeaves(), 3);
    // The leaves are called A to D, so number 001 is still free and the unnamed group takes it.
    EXPECT_EQ(g->GetAbout()->m_Product.name, QStringLiteral("Изделие001"));

    // [D, G(A, H(B, C))] walked depth-first: D, A, B, C.
    tree.Select(g);
    // Ungrouping puts the children at the end of the chain: g, d becomes d, a, b, c.
    tree.Ungroup();
    tree.Select(b);
    tree.Select(c);
    // b and c leave d, a, b, c, and the new group goes in front: h, d, a.
    CRootNode *h = tree.Group();
    tree.Select(a);
    tree.Select(h);
    // The outer group takes a first and h second and again goes to the head, so the chain is the
    // group (a, h(b, c)), then d. That gives the leaf order a, b, c, d.
    tree.Group();
    std::vector<CFurnitureNode *> seen;
    CFurnitureIterator it(tree.GetFirst());
    // Group nodes are descended into but not returned: the two groups in this tree do not appear
    // in the list.
    for (; !it.Done(); it.Next()) seen.push_back(it.GetNode());
    const std::vector<CFurnitureNode *> expected{a, b, c, d};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(it.Count(), 4);
    it.Reset();
    EXPECT_EQ(it.GetNode(), a);
    // c lies two groups deep, so the search from the first top-level node has to go down through
    // nested groups; a key nobody has gives null.
    EXPECT_EQ(CFurnitureNode::FindByKey(tree.GetFirst(), c->GetKey()), c);
    EXPECT_EQ(CFurnitureNode::FindByKey(tree.GetFirst(), -5), nullptr);
}

// Only groups are dissolved, and their children go to the end of the chain, group by group,
// starting with the group selected last.
TEST(SceneNodes, UngroupJoinsChildrenNewestSelectionFirst)
{
    CFurnitureTree tree;
    CDataNode *a = AddLeaf(tree), *b = AddLeaf(tree), *c = AddLeaf(tree), *d = AddLeaf(tree), *e = AddLeaf(tree);
    tree.Select(a);
    tree.Select(b);
    CRootNode *g1 = tree.Group();
    tree.Select(c);
    tree.Select(d);
    CRootNode *g2 = tree.Group();
    tree.Select(g1);
    tree.Select(g2);
    tree.Select(e);  // a leaf: dropped from the selection, stays where it is
    tree.Ungroup();
    // Before the call the chain is g2, g1, e. Removing both groups leaves e; g2 was selected last,
    // so c, d are joined first, then a, b.
    EXPECT_EQ(Chain(tree.GetFirst()), (std::vector<CFurnitureNode *>{e, c, d, a, b}));
    EXPECT_EQ(tree.Count(), 5);
    EXPECT_TRUE(tree.Selection().empty());
}

// A group is never left empty. Removing its only child, removing a node that is not its child and
// adding a child to a leaf all throw, and the checks afterwards show that the structure was not
// touched.
TEST(SceneNodes, RemovingAGroupsOnlyChildIsRefusedBeforeAnyChange)
{
    CFurnitureTree tree;
    CDataNode *a = AddLeaf(tree);
    CDataNode *stranger = AddLeaf(tree);
    tree.Select(a);
    CRootNode *g = tree.Group();
    EXPECT_THROW(g->RemoveChild(a), NkBrokenCondition);
    EXPECT_EQ(g->GetChild(), a);
    EXPECT_THROW(g->RemoveChild(stranger), NkBrokenCondition);
    EXPECT_THROW(a->AddChild(stranger), NkBrokenCondition);
    EXPECT_EQ(g->CountLeaves(), 1);
}

TEST(SceneNodes, CopySharesOrCopiesContents)
{
    CFurnitureTree source;
    CDataNode *a = AddLeaf(source), *b = AddLeaf(source), *c = AddLeaf(source);
    source.Select(a);
    source.Select(b);
    source.Select(c);
    source.Group();
    // A second top-level node, so that the copy has to reproduce a chain and not just one subtree.
    // It goes to the head, which puts the group at index 1.
    AddLeaf(source);
    for (bool share : {false, true}) {
        CFurnitureTree copy;
        copy.Copy(&source, share);
        ASSERT_EQ(copy.Count(), 2);
        CFurnitureNode *group = copy.GetNodeAt(1);
        // Keys are carried over into the copy, so the same key then exists in both trees. The
        // placement object is new in either mode and has an identifier of its own.
        EXPECT_EQ(group->GetKey(), source.GetNodeAt(1)->GetKey());
        EXPECT_EQ(group->CountLeaves(), 3);
        EXPECT_NE(group->GetAbout()->ID(), source.GetNodeAt(1)->GetAbout()->ID());
        // Tests both modes in one line: the content pointers must be equal when sharing and
        // different when copying.
        EXPECT_EQ(group->GetChild()->GetData() == a->GetData(), share);
        if (share) copy.DetachData();  // the contents belong to the source
    }
}

TEST(SceneTree, CurrentTreeAndEvents)
{
    auto first = std::make_unique<CFurnitureTree>();
    // The first tree becomes current only if no other tree was current already, which depends on
    // what ran before in this process. The last check is made only when it did.
    const bool wasCurrent = CFurnitureTree::Current() == first.get();
    auto second = std::make_unique<CFurnitureTree>();
    // A tree created while another is current does not take its place, but it can still be found
    // by its identifier.
    EXPECT_NE(CFurnitureTree::Current(), second.get());
    EXPECT_EQ(CFurnitureTree::FindTreeById(second->ID()), second.get());
    int deleted = 0;
    second->OnNodeDeleted.Connect(
        new Events::TPEvent<CFurnitureTree *, CFurnitureNode *>::TPrEventFunctor(nullptr, 1, [&](CFurnitureTree *, CFurnitureNode *) {
            ++deleted;
            return false;
        }));
    CDataNode *a = AddLeaf(*second);
    AddLeaf(*second);
    second->Select(a);
    second->Group();
    second->Clear();
    // Two leaves and the group made around one of them: Clear reports nodes inside groups as well
    // as top-level ones.
    EXPECT_EQ(deleted, 3);
    EXPECT_EQ(second->Count(), 0);
    if (wasCurrent) {
        first.reset();
        EXPECT_EQ(CFurnitureTree::Current(), nullptr);  // no dangling current tree
    }
}

// Neither grouping nor ungrouping may move anything on screen. A point of b is followed through
// both, first with a fresh group and then with one that has been turned and shifted.
TEST(SceneTree, GroupPlacementAndUngroupKeepWorldPositions)
{
    CFurnitureTree tree;
    CDataNode *a = AddLeaf(tree, 0, 1);
    CDataNode *b = AddLeaf(tree, 2, 4);
    b->GetAbout()->m_vPosition = {0, 1, 0};
    const D3DVECTOR probe{2, 0, 0};
    const D3DVECTOR before = WorldOf(tree, b, probe);
    tree.Select(a);
    tree.Select(b);
    CRootNode *g = tree.Group();
    CFurnitureAbout *ga = g->GetAbout();
    // The two leaves were made with 0 to 1 and 2 to 4, together 0 to 4, so the pivot's x is the
    // midpoint 2. The fresh group has no offset and unit scale, so its children stay where they
    // were.
    EXPECT_EQ(ga->m_vPivot.x, 2.0f);
    EXPECT_EQ(ga->m_vPivot.y, 0.0f);
    EXPECT_EQ(ga->m_vPosition.x, 0.0f);
    EXPECT_EQ(ga->m_vScale.x, 1.0f);
    ExpectNear(WorldOf(tree, b, probe), before);

    // A turn of 60 degrees about y and a shift together: ungrouping has to fold both into the
    // children, and carrying over the shift alone would put the probe elsewhere.
    ga->m_vAngles = {0, std::numbers::pi_v<float> / 3, 0};
    ga->m_vPosition = {1, 0, 2};
    const D3DVECTOR turned = WorldOf(tree, b, probe);
    tree.Select(g);
    tree.Ungroup();
    ExpectNear(WorldOf(tree, b, probe), turned);
}

TEST(SceneTree, TheTreeDeletesItsNodesAndHearsOfEachWhole)
{
    auto tree = std::make_unique<CFurnitureTree>();
    CDataNode *a = AddLeaf(*tree), *b = AddLeaf(*tree);
    tree->Select(a);
    tree->Select(b);
    CRootNode *group = tree->Group();
    // Children first, then the group; each still whole when the tree hears of it.
    std::vector<std::pair<bool, bool>> seen;  // leaf, with content
    tree->OnNodeDeleted.Connect(new Events::TPEvent<CFurnitureTree *, CFurnitureNode *>::TPrEventFunctor(
        nullptr, 1, [&](CFurnitureTree *, CFurnitureNode *n) {
            // Records what can still be read from the node inside the handler. A leaf whose
            // content had been released before the notice would show up as {true, false}.
            seen.emplace_back(n->IsChild(), n->GetData() != nullptr);
            return false;
        }));
    tree->DeleteNode(group);
    EXPECT_EQ(seen, (std::vector<std::pair<bool, bool>>{{true, true}, {true, true}, {false, false}}));

    // A node taken out belongs to whoever took it: deleted after its tree went, it tells nobody.
    CDataNode *c = AddLeaf(*tree);
    tree->Remove(c, false);
    tree.reset();
    delete c;
}

// Deletion accepts only members of this tree's own top-level chain. For anything else DeleteNode
// does nothing: no notice, no change of count, and the node stays alive.
TEST(SceneTree, OnlyATopLevelNodeIsDeleted)
{
    // Tops first and last in the chain; children first and later in a group, and in a group
    // within a group; a node taken out, and one of another tree: only the tops go.
    enum Which { FirstTop, LastTop, FirstChild, LaterChild, DeepChild, TakenOut, OtherTree };
    for (const Which which : {FirstTop, LastTop, FirstChild, LaterChild, DeepChild, TakenOut, OtherTree}) {
        SCOPED_TRACE(which);
        CFurnitureTree tree, other;
        CDataNode *last = AddLeaf(tree), *a = AddLeaf(tree), *b = AddLeaf(tree), *c = AddLeaf(tree);
        tree.Select(b);
        tree.Select(c);
        // The chain c, b, a, last becomes inner(b, c), a, last, and the second Group makes it
        // outer(inner, a), last. So inner is the first child, a the later one and c the deep one.
        CRootNode *inner = tree.Group();
        tree.Select(inner);
        tree.Select(a);
        CRootNode *outer = tree.Group();
        CDataNode *out = AddLeaf(tree);
        tree.Remove(out, false);
        CDataNode *foreign = AddLeaf(other);
        CDataNode *first = AddLeaf(tree);
        ASSERT_EQ(tree.GetFirst(), first);
        ASSERT_EQ(first->GetNext(), outer);
        ASSERT_EQ(outer->GetNext(), last);
        ASSERT_EQ(last->GetNext(), nullptr);
        CFurnitureNode *firstChild = outer->GetChild(), *laterChild = firstChild->GetNext();
        ASSERT_TRUE(laterChild);
        CFurnitureNode *deep = inner->GetChild()->GetNext();  // the later of b and c
        ASSERT_TRUE(deep);

        // The order must match the enumerators of Which, because the enumerator is used as the
        // index.
        CFurnitureNode *const nodes[] = {first, last, firstChild, laterChild, deep, out, foreign};
        CFurnitureNode *node = nodes[which];
        // The neighbour and the key are read before the deletion; afterwards first or node may no
        // longer exist.
        CFurnitureNode *const second = first->GetNext();
        const int32_t key = node->GetKey();
        std::vector<int32_t> cupboardsAsked;
        // Collects the keys announced before a removal. A refused node must not be announced,
        // since listeners would then act on a deletion that never happens.
        const Events::TLink removing = tree.Notices().NodesRemoving.Subscribe(
            [&](CFurnitureTree &, const std::vector<int32_t> &keys, TRemoval &) {
                cupboardsAsked.insert(cupboardsAsked.end(), keys.begin(), keys.end());
            });
        const int before = tree.Count();
        tree.DeleteNode(node);
        const bool top = which == FirstTop || which == LastTop;
        EXPECT_EQ(tree.Count(), top ? before - 1 : before);
        EXPECT_EQ(cupboardsAsked, top ? std::vector<int32_t>{key} : std::vector<int32_t>{});
        // The lookup goes down into groups, so a refused child is still found. The node taken out
        // and the one in the other tree were never to be found here.
        EXPECT_EQ(tree.FindNodeByKey(key) != nullptr, !top && which != TakenOut && which != OtherTree);
        if (which == OtherTree) {
            EXPECT_EQ(other.FindNodeByKey(key), foreign);
        }
        EXPECT_EQ(tree.GetFirst(), which == FirstTop ? second : first);
        // Removed from the tree without being deleted, so the test owns it. This also relies on
        // DeleteNode having left it alone in the TakenOut pass.
        delete out;
    }
}

TEST(SceneTree, UngroupChecksEveryGroupBeforeChangingAny)
{
    // In either selection order a refusal leaves every group, placement and record as it was.
    for (const bool catalogueFirst : {true, false}) {
        UndoRedo::CreateUndoStack(100);
        CFurnitureTree tree;
        QString shown;
        TTreeTestMessageHost host(shown);
        tree.SetSceneHost(&host);
        CDataNode *a = AddLeaf(tree), *b = AddLeaf(tree, 2, 3), *c = AddLeaf(tree), *d = AddLeaf(tree);
        tree.Select(a);
        tree.Select(b);
        CRootNode *plain = tree.Group();
        // A placed group: dissolving it would move its children's own placements.
        plain->GetAbout()->m_vPosition = {1, 0, 2};
        plain->GetAbout()->m_vAngles = {0, 0.5f, 0};
        plain->GetAbout()->UpdateMatrix();
        tree.Select(c);
        tree.Select(d);
        CRootNode *catalogue = tree.Group();
        // The article is what makes this group a catalogue object, which cannot be dissolved; the
        // plain group has none.
        catalogue->GetAbout()->m_Product.article = QStringLiteral("K-1");
        int before = 0;
        // The comma expression counts the call and then returns false. The event must not fire at
        // all, because one of the selected groups is refused.
        tree.OnBeforeUngroup.Connect(
            new Events::TPEvent<CFurnitureTree *>::TPrEventFunctor(nullptr, 1, [&](CFurnitureTree *) { return ++before, false; }));
        const D3DVECTOR aPosition = a->GetAbout()->m_vPosition, bAngles = b->GetAbout()->m_vAngles;
        const D3DMATRIX aLocal = a->GetAbout()->m_mLocal;
        tree.DeselectAll();
        // Both orders are needed: when groups are checked and dissolved one at a time, the plain
        // one would already be gone in the order where it is reached first.
        tree.Select(catalogueFirst ? catalogue : plain);
        tree.Select(catalogueFirst ? plain : catalogue);
        UndoRedo::BeginAdd(5, QStringLiteral("Разгруппировать"));
        tree.Ungroup();
        UndoRedo::EndAdd(nullptr);
        EXPECT_EQ(shown, QStringLiteral("Невозможно разгруппировать объект каталога")) << catalogueFirst;
        EXPECT_EQ(tree.Count(), 2) << catalogueFirst;
        EXPECT_EQ(plain->CountLeaves(), 2) << catalogueFirst;
        EXPECT_EQ(catalogue->CountLeaves(), 2) << catalogueFirst;
        EXPECT_EQ(before, 0) << catalogueFirst;
        EXPECT_FALSE(UndoRedo::CanUndo()) << catalogueFirst;   // no record of a half-done ungroup
        EXPECT_EQ(a->GetAbout()->m_vPosition.x, aPosition.x) << catalogueFirst;
        EXPECT_EQ(a->GetAbout()->m_vPosition.z, aPosition.z) << catalogueFirst;
        EXPECT_EQ(b->GetAbout()->m_vAngles.y, bAngles.y) << catalogueFirst;
        // Exact comparison of the sixteen matrix elements, starting at _11. No tolerance is
        // wanted, because a refused ungroup must not even recompute the matrix to a nearly equal
        // one.
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ((&a->GetAbout()->m_mLocal._11)[i], (&aLocal._11)[i]) << catalogueFirst << " " << i;
        // Taken down inside the loop, so that the second order starts with an empty stack.
        UndoRedo::DestroyUndoStack();
    }
}

// The process-wide current tree never outlives its tree. Checked in a fresh process, where no
// other test's tree can be current already.
TEST(SceneTree, CurrentTreeIsClearedWhenItGoes)
{
    // In this style googletest starts the test binary again for the child process and runs only
    // this test there, so the first check can demand that no tree is current. The child reports
    // through its exit code: 0 only if every step held.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            bool ok = CFurnitureTree::Current() == nullptr;
            auto first = std::make_unique<CFurnitureTree>();
            ok = ok && CFurnitureTree::Current() == first.get();
            {
                CFurnitureTree second;
                ok = ok && CFurnitureTree::Current() == first.get();   // the first one stays current
            }
            ok = ok && CFurnitureTree::Current() == first.get();
            first.reset();
            ok = ok && CFurnitureTree::Current() == nullptr;
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(SceneTree, SetParentKeepsWorldPlaceAndGuardsGroups)
{
    CFurnitureTree tree;
    CDataNode *a = AddLeaf(tree, 0, 1), *b = AddLeaf(tree, 2, 3), *c = AddLeaf(tree, 5, 6);
    tree.Select(a);
    tree.Select(b);
    CRootNode *g = tree.Group();
    g->GetAbout()->m_vAngles = {0, 0.7f, 0};
    g->GetAbout()->m_vPosition = {3, 0, 1};
    const D3DVECTOR probe{5.5f, 0.5f, 0.5f};
    // Taken after g has been turned and moved, so moving c into g forces a new local placement:
    // keeping the old one would turn the probe by 0.7 radians along with the group.
    const D3DVECTOR before = WorldOf(tree, c, probe);
    tree.SetParent(c, g);
    EXPECT_EQ(tree.GetParent(c), g);
    // c leaves the top-level chain when it joins g, so only g is counted.
    EXPECT_EQ(tree.Count(), 1);
    ExpectNear(WorldOf(tree, c, probe), before);
    tree.SetParent(c, nullptr);
    EXPECT_EQ(tree.GetParent(c), nullptr);
    ExpectNear(WorldOf(tree, c, probe), before);
    // g holds a and b at this point, so a may leave. That makes b the only child, and the next
    // move is refused with b still in place.
    tree.SetParent(a, nullptr);
    EXPECT_THROW(tree.SetParent(b, nullptr), NkBrokenCondition);  // would leave g empty
    EXPECT_EQ(g->GetChild(), b);
    EXPECT_THROW(tree.SetParent(c, reinterpret_cast<CRootNode *>(a)), NkBrokenCondition);
}

// A placement applied without a parent's matrix is for a top-level node only: a node inside a
// group (however deep) is refused.
TEST(SceneTree, AMatrixWithoutParentIsAppliedToTopLevelNodesOnly)
{
    CFurnitureTree tree;
    CDataNode *a = AddLeaf(tree, 0, 1), *b = AddLeaf(tree, 2, 3), *c = AddLeaf(tree, 5, 6);
    tree.Select(a);
    tree.Select(b);
    CRootNode *inner = tree.Group();
    tree.DeselectAll();
    tree.Select(inner);
    tree.Select(c);
    CRootNode *outer = tree.Group();
    CDataNode *d = AddLeaf(tree, 7, 8);
    EXPECT_NO_THROW(tree.ApplyMatrix(outer, nullptr));
    for (CFurnitureNode *inside : {static_cast<CFurnitureNode *>(inner), static_cast<CFurnitureNode *>(a),
                                   static_cast<CFurnitureNode *>(c)})
        EXPECT_THROW(tree.ApplyMatrix(inside, nullptr), NkBrokenCondition);
    EXPECT_NO_THROW(tree.ApplyMatrix(d, nullptr));
    // The same leaf that was refused above is accepted once its parent's world matrix is supplied.
    EXPECT_NO_THROW(tree.ApplyMatrix(a, &inner->GetAbout()->m_mWorld));
}

// A likely parent that does not hold the node is no parent: the node's real group is found, and
// a top-level node stays without one.
TEST(SceneTree, AWrongLikelyParentIsLookedPast)
{
    CFurnitureTree tree;
    CDataNode *a = AddLeaf(tree, 0, 1), *b = AddLeaf(tree, 2, 3), *c = AddLeaf(tree, 5, 6), *d = AddLeaf(tree, 7, 8);
    tree.Select(a);
    tree.Select(b);
    CRootNode *g = tree.Group();
    tree.DeselectAll();
    tree.Select(c);
    tree.Select(d);
    CRootNode *h = tree.Group();
    tree.DeselectAll();
    // a sits in g; named h, the move out of g still leaves g whole and a at the top.
    tree.SetParent(a, h, h);
    EXPECT_EQ(tree.GetParent(a), h);
    EXPECT_EQ(g->GetChild(), b);
    // b must end the chain: a has been unlinked from its real group g, although h was named as the
    // likely one.
    EXPECT_EQ(g->GetChild()->GetNext(), nullptr);
    // The right one is taken as it is.
    tree.SetParent(c, g, h);
    EXPECT_EQ(tree.GetParent(c), g);
    EXPECT_EQ(tree.GetParent(d), h);
    // After the two moves g holds b and c, and h holds d and a. So g is a wrong hint for d, and d
    // may leave h because a remains there.
    tree.SetParent(d, nullptr, g);
    EXPECT_EQ(tree.GetParent(d), nullptr);
}

// A mirroring placement reverses the winding of the faces, so the vertex order in the content is
// swapped to match. KindFlipped remembers that this was done, and the swap depends on a change of
// handedness, not on each call.
TEST(SceneTree, MirroringMatrixFlipsFacesOnce)
{
    CFurnitureTree tree;
    CDataNode *a = AddLeaf(tree);
    // A copy, because the faces are changed in place below.
    const ObjFace before = a->GetData()->pData->parts[0].faces[0];
    D3DMATRIX mirror = IdentityMatrix();
    // One negated axis makes the determinant -1, which is what marks the matrix as mirroring.
    mirror._11 = -1;
    tree.SetNodeMatrix(a, mirror);
    EXPECT_EQ(a->GetAbout()->m_bKind & CFurnitureAbout::KindFlipped, CFurnitureAbout::KindFlipped);
    EXPECT_EQ(a->GetData()->pData->parts[0].faces[0].a, before.c);
    tree.SetNodeMatrix(a, mirror);  // no change of handedness
    EXPECT_EQ(a->GetAbout()->m_bKind & CFurnitureAbout::KindFlipped, CFurnitureAbout::KindFlipped);
    tree.SetNodeMatrix(a, IdentityMatrix());
    EXPECT_EQ(a->GetAbout()->m_bKind & CFurnitureAbout::KindFlipped, 0);
    // Swapped, left alone, swapped back: a is the original corner again. Had the repeated mirror
    // swapped as well, three swaps would leave before.c here.
    EXPECT_EQ(a->GetData()->pData->parts[0].faces[0].a, before.a);
}

// ---------------------------------------------------------------- undo by identifier

class SceneUndo : public ::testing::Test {
protected:
    // Every test gets an empty undo stack with the kinds used below switched on: 1 creation, 2
    // matrix, 3 deletion, 4 grouping, 5 ungrouping.
    void SetUp() override
    {
        UndoRedo::CreateUndoStack(100);
        for (uint32_t kind = 1; kind <= 5; ++kind) UndoRedo::EnableKind(kind);
    }
    void TearDown() override { UndoRedo::DestroyUndoStack(); }
    // Everything recorded while change runs between BeginAdd and EndAdd becomes one step, taken
    // back by a single Undo. Changes made outside Step are not part of it.
    template <class F> void Step(uint32_t kind, F &&change)
    {
        UndoRedo::BeginAdd(kind, QStringLiteral("шаг"));
        change();
        UndoRedo::EndAdd(nullptr);
    }
    // As a member of the fixture the tree is destroyed after TearDown, so the undo stack goes
    // first, while the nodes it refers to still have their tree.
    CFurnitureTree Tree;
};

TEST_F(SceneUndo, MatrixChangeAlternates)
{
    CDataNode *a = AddLeaf(Tree);
    a->GetAbout()->m_Product.name = QStringLiteral("имя");
    D3DMATRIX moved = IdentityMatrix();
    moved._41 = 2;
    moved._11 = 3;
    Step(2, [&] { Tree.SetNodeMatrix(a, moved); });
    // Changed outside any step and after the record was made. Undo and redo of the matrix must
    // leave it alone, not bring back the name the node had when it was moved.
    a->GetAbout()->m_Product.name = QStringLiteral("другое");
    // Several rounds, because the record has to serve in both directions repeatedly, and an error
    // in swapping the old and new state may show only on the second pass.
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(UndoRedo::Undo());
        EXPECT_EQ(a->GetAbout()->m_vPosition.x, 0.0f);
        EXPECT_EQ(a->GetAbout()->m_vScale.x, 1.0f);
        ASSERT_TRUE(UndoRedo::Redo());
        EXPECT_NEAR(a->GetAbout()->m_mLocal._41, 2.0f, 1e-5);  // the matrix comes back about the pivot
        EXPECT_NEAR(a->GetAbout()->m_vScale.x, 3.0f, 1e-6);
    }
    EXPECT_EQ(a->GetAbout()->m_Product.name, QStringLiteral("другое"));  // mask 31 has no name
}

TEST_F(SceneUndo, DeletionComesBackWithItsIdentifiers)
{
    CDataNode *a = AddLeaf(Tree, 0, 1, QStringLiteral("Стол"));
    AddLeaf(Tree);
    // Identifiers are taken while the node exists. The pointer is dead after the deletion, and
    // undo brings the node back under the same identifiers, so from here on it is reached only
    // through them.
    const uint64_t nodeId = a->ID(), aboutId = a->GetAbout()->ID();
    Step(3, [&] { Tree.DeleteNode(a); });
    EXPECT_EQ(CFurnitureNode::FindNodeById(nodeId), nullptr);
    EXPECT_EQ(Tree.Count(), 1);
    ASSERT_TRUE(UndoRedo::Undo());
    CFurnitureNode *back = CFurnitureNode::FindNodeById(nodeId);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetAbout()->ID(), aboutId);
    EXPECT_EQ(back->GetAbout()->m_Product.name, QStringLiteral("Стол"));
    EXPECT_EQ(back->GetData()->pData->parts[0].FaceCount(), 2);
    EXPECT_EQ(Tree.Count(), 2);
    // Redo has to find the restored node by its identifier, since the pointer from the first
    // deletion no longer refers to anything.
    ASSERT_TRUE(UndoRedo::Redo());
    EXPECT_EQ(CFurnitureNode::FindNodeById(nodeId), nullptr);
    EXPECT_EQ(Tree.Count(), 1);
}

TEST_F(SceneUndo, CreationUndoAndRedoByIdentifier)
{
    CDataNode *a = nullptr;
    Step(1, [&] {
        a = AddLeaf(Tree, 0, 1, QStringLiteral("Полка"));
        // The creation is recorded explicitly, with the same kind as the step, once the leaf is in
        // the tree and complete.
        Tree.AddUndoNodeCreated(1, a, CFurnitureTree::WholeNode);
    });
    const uint64_t id = a->ID();
    ASSERT_TRUE(UndoRedo::Undo());
    EXPECT_EQ(CFurnitureNode::FindNodeById(id), nullptr);
    EXPECT_EQ(Tree.Count(), 0);
    ASSERT_TRUE(UndoRedo::Redo());
    ASSERT_NE(CFurnitureNode::FindNodeById(id), nullptr);
    EXPECT_EQ(Tree.Count(), 1);
}

TEST_F(SceneUndo, GroupAndUngroupUndo)
{
    CDataNode *a = AddLeaf(Tree), *b = AddLeaf(Tree), *c = AddLeaf(Tree);
    CRootNode *g = nullptr;
    Step(4, [&] {
        Tree.Select(a);
        Tree.Select(b);
        Tree.Select(c);
        g = Tree.Group();
    });
    const uint64_t groupId = g->ID();
    ASSERT_TRUE(UndoRedo::Undo());
    EXPECT_EQ(Tree.Count(), 3);
    EXPECT_EQ(CFurnitureNode::FindNodeById(groupId), nullptr);
    ASSERT_TRUE(UndoRedo::Redo());
    EXPECT_EQ(Tree.Count(), 1);
    // The group is fetched again by identifier: undo deleted the object g pointed to, and redo
    // brought the group back under the same identifier.
    CFurnitureNode *again = CFurnitureNode::FindNodeById(groupId);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->CountLeaves(), 3);

    Step(5, [&] {
        Tree.Select(again);
        Tree.Ungroup();
    });
    EXPECT_EQ(Tree.Count(), 3);
    ASSERT_TRUE(UndoRedo::Undo());
    EXPECT_EQ(Tree.Count(), 1);
    ASSERT_NE(CFurnitureNode::FindNodeById(groupId), nullptr);
    ASSERT_TRUE(UndoRedo::Redo());
    EXPECT_EQ(Tree.Count(), 3);
    // The pointers from the start must still be the registered nodes: grouping, ungrouping and
    // their undo relink the leaves and do not replace them by new objects.
    for (CFurnitureNode *leaf : {static_cast<CFurnitureNode *>(a), static_cast<CFurnitureNode *>(b),
                                 static_cast<CFurnitureNode *>(c)})
        EXPECT_EQ(CFurnitureNode::FindNodeById(leaf->ID()), leaf);
}

TEST_F(SceneUndo, UndoOfADeletionRefusesAnExistingIdentifier)
{
    CDataNode *a = AddLeaf(Tree);
    const uint64_t id = a->ID();
    Step(3, [&] { Tree.DeleteNode(a); });
    CDataNode *impostor = AddLeaf(Tree);
    // Takes the deleted node's identifier, so bringing that node back would give two nodes one
    // identifier, and lookup by identifier could no longer tell them apart. Undo must refuse.
    impostor->SetID(id);
    EXPECT_THROW(UndoRedo::Undo(), NkError);
}

namespace test_tree_free_names {

// The first "Изделие<k>" (three digits at least) that no node of the tree carries, found by
// asking every top-level node's subtree for each k in turn.
QString FreeNameByAsking(CFurnitureTree &tree)
{
    // Ends because a tree has finitely many names. Slow but simple, it serves as the yardstick for
    // NextFreeName.
    for (int k = 1;; ++k) {
        // The width 3 is a minimum: 7 gives 007, while 1000 keeps its four digits.
        const QString candidate = QStringLiteral("Изделие") + QStringLiteral("%1").arg(k, 3, 10, QLatin1Char('0'));
        bool used = false;
        for (CFurnitureNode *n = tree.GetFirst(); n && !used; n = n->GetNext()) used = CFurnitureTree::NameInUse(n, candidate);
        if (!used) return candidate;
    }
}

TEST(SceneNodes, ANewGroupTakesTheFirstFreeProductNumber)
{
    const struct {
        const char *name;
        // Names in top are given to top-level leaves; those in nested go to leaves that are then
        // put into one group.
        std::vector<QString> top, nested;
        const char *expected;
    } cases[] = {
        {"empty tree", {}, {}, "Изделие001"},
        {"a gap", {"Изделие001", "Изделие003"}, {}, "Изделие002"},
        {"taken inside a group", {"Изделие001"}, {"Изделие002", "x"}, "Изделие003"},
        {"other spellings do not count", {"Изделие01", "Изделие0001", "Изделие+01", " Изделие001", "Изделие001x"}, {}, "Изделие001"},
        {"past three digits", {}, {}, "Изделие1000"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CFurnitureTree tree;
        std::vector<QString> top = c.top;
        // This case is recognised by its expected result, and its names are generated: 001 to 999
        // are all taken, so the first free number is 1000.
        if (QString::fromUtf8(c.expected) == QStringLiteral("Изделие1000"))
            for (int k = 1; k <= 999; ++k) top.push_back(QStringLiteral("Изделие%1").arg(k, 3, 10, QLatin1Char('0')));
        for (const QString &name : top) AddLeaf(tree, 0, 1, name);
        if (!c.nested.empty()) {
            for (const QString &name : c.nested) tree.Select(AddLeaf(tree, 0, 1, name));
            // Gives the group a name outside the numbering. Otherwise it would take Изделие003
            // itself in the nested case, and the first free name would become Изделие004.
            tree.SetPendingGroupName(QStringLiteral("группа"));
            ASSERT_NE(tree.Group(), nullptr);
        }
        EXPECT_EQ(FreeNameByAsking(tree), QString::fromUtf8(c.expected));
        // Checked against both the slow search and the fixed answer, so the two searches cannot
        // agree on a wrong name unnoticed.
        EXPECT_EQ(tree.NextFreeName(), QString::fromUtf8(c.expected));
    }
    // A pending name goes first, once.
    CFurnitureTree tree;
    tree.SetPendingGroupName(QStringLiteral("Шкаф"));
    EXPECT_EQ(tree.NextFreeName(), QStringLiteral("Шкаф"));
    // The pending name was used up by the first call, so the numbering starts, in an empty tree at
    // 001.
    EXPECT_EQ(tree.NextFreeName(), QStringLiteral("Изделие001"));
}

}

// While a model object's destructor holds the bar, a removal of top-level nodes is a fault the
// checked build stops at; once the bar is gone the same deletion goes through.
TEST(SceneTree, NoNodeIsDeletedWhileADestructorHoldsTheBar)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    CFurnitureTree tree;
    CDataNode *a = AddLeaf(tree);
    const int32_t key = a->GetKey();
    {
        // The bar holds for as long as this object lives; the end of the block lifts it.
        const TNodeDeletionBar bar;
        EXPECT_TRUE(TNodeDeletionBar::Held());
#ifndef NDEBUG
        // The statement runs in a child process, which dies there. In this process the leaf is
        // untouched, so it can be found and deleted after the block. Both ways of removing
        // top-level nodes are tried.
        EXPECT_DEATH(tree.DeleteNode(a), "a destructor of a model object deletes scene nodes");
        EXPECT_DEATH(tree.RemoveTopNodes({key}, false), "a destructor of a model object deletes scene nodes");
#endif
    }
    EXPECT_FALSE(TNodeDeletionBar::Held());
    ASSERT_EQ(tree.FindNodeByKey(key), a);
    tree.DeleteNode(a, false);
    EXPECT_EQ(tree.FindNodeByKey(key), nullptr);
}
