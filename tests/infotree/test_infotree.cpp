// The information tree following its scene tree, its operations, node properties and undo.
#include "InfoTreeTestUtil.h"

#include "framework/UndoRedo/UndoRedo.h"

using namespace InfoFurniture;

namespace {
// Records the information tree's events as short texts.
struct EventLog {
    // Connects one handler to each of the eleven events, under the numbers 1 to 11. The handlers
    // hold this log's address and return false, so a log has to stay where it was built for as
    // long as the tree fires events.
    explicit EventLog(TInfoFurnitureTree *tree)
    {
        // A null node is written as "-", so a cleared selection reads "select -" and the top level
        // shows up as "-" in the regroup texts. The handlers copy this lambda, because they run
        // after the constructor's locals are gone.
        const auto named = [](TInfoFurnitureNode *n) { return n ? n->GetName() : QStringLiteral("-"); };
        tree->OnNodeAdded.Connect(new Events::TPEvent<TInfoFurnitureTree *, TInfoFurnitureNode *>::TPrEventFunctor(
            this, 1, [=, this](TInfoFurnitureTree *, TInfoFurnitureNode *n) { Log << "added " + named(n); return false; }));
        // The text leaves out the node's name, so tests see how many nodes went and when, but not
        // which ones.
        tree->OnNodeRemoved.Connect(new Events::TPEvent<TInfoFurnitureTree *, TInfoFurnitureNode *>::TPrEventFunctor(
            this, 2, [this](TInfoFurnitureTree *, TInfoFurnitureNode *) { Log << "removed"; return false; }));
        tree->OnSelect.Connect(new Events::TPEvent<TInfoFurnitureTree *, TInfoFurnitureNode *>::TPrEventFunctor(
            this, 3, [=, this](TInfoFurnitureTree *, TInfoFurnitureNode *n) { Log << "select " + named(n); return false; }));
        tree->OnNodeSelect.Connect(new Events::TPEvent<TInfoFurnitureTree *, TInfoFurnitureNode *>::TPrEventFunctor(
            this, 4, [=, this](TInfoFurnitureTree *, TInfoFurnitureNode *n) { Log << "node-select " + named(n); return false; }));
        tree->OnBeforeGroup.Connect(new Events::TPEvent<TInfoFurnitureTree *>::TPrEventFunctor(
            this, 5, [this](TInfoFurnitureTree *) { Log << "before-group"; return false; }));
        tree->OnGroup.Connect(new Events::TPEvent<TInfoFurnitureTree *, TInfoFurnitureNode *>::TPrEventFunctor(
            this, 6, [=, this](TInfoFurnitureTree *, TInfoFurnitureNode *n) { Log << "group " + named(n); return false; }));
        tree->OnBeforeUngroup.Connect(new Events::TPEvent<TInfoFurnitureTree *>::TPrEventFunctor(
            this, 7, [this](TInfoFurnitureTree *) { Log << "before-ungroup"; return false; }));
        tree->OnUngroup.Connect(new Events::TPEvent<TInfoFurnitureTree *>::TPrEventFunctor(
            this, 8, [this](TInfoFurnitureTree *) { Log << "ungroup"; return false; }));
        using TRegroup = Events::TPEvent<TInfoFurnitureNode *, TInfoFurnitureNode *, TInfoFurnitureNode *>;
        // The three nodes are logged in the order the event passes them. For c dragged from the
        // top level into a group the text is "before-regroup c - " followed by the group's name.
        tree->OnBeforeRegroup.Connect(new TRegroup::TPrEventFunctor(this, 9, [=, this](TInfoFurnitureNode *n, TInfoFurnitureNode *o, TInfoFurnitureNode *g) {
            Log << "before-regroup " + named(n) + " " + named(o) + " " + named(g);
            return false;
        }));
        tree->OnRegroup.Connect(new TRegroup::TPrEventFunctor(this, 10, [=, this](TInfoFurnitureNode *n, TInfoFurnitureNode *o, TInfoFurnitureNode *g) {
            Log << "regroup " + named(n) + " " + named(o) + " " + named(g);
            return false;
        }));
        tree->OnBeginTransform.Connect(new Events::TPEvent<TInfoFurnitureTree *>::TPrEventFunctor(
            this, 11, [this](TInfoFurnitureTree *) { Log << "begin-transform"; return false; }));
    }
    // Hands the log over and leaves it empty, so each expectation covers just the events since the
    // last call. A call whose result is dropped discards events the test does not check.
    QStringList Take() { return std::exchange(Log, {}); }
    QStringList Log;
};
}

// Drives the scene and checks that the information tree follows. The steps build on each other:
// the group made from a and b is later joined by c, left by it, and then dissolved, so the node
// counts further down depend on the earlier steps.
TEST_F(InfoTreeFixture, MirrorsInsertSelectGroupRegroupUngroupAndRemove)
{
    EventLog log(tree);
    CDataNode *a = Leaf("a"), *b = Leaf("b"), *c = Leaf("c");
    EXPECT_EQ(log.Take(), (QStringList{"added a", "added b", "added c"}));
    ASSERT_TRUE(Info(a) && Info(b) && Info(c));
    EXPECT_EQ(Info(a)->GetEngineNode(), a);
    EXPECT_EQ(Info(a)->GetType(), TInfoFurnitureNode::TypeDecor);  // no panel analysis: decor
    // Three nodes were added, yet the counter stands at 1: it does not count single nodes.
    EXPECT_EQ(InfoTreeChanged, 1);

    // Selection: a picked object, again, then a cleared selection.
    scene->OnSelectNode.Fire(scene.get(), a);
    EXPECT_TRUE(Info(a)->GetSelectedFlag());
    scene->OnSelectNode.Fire(scene.get(), a);
    // The first pick gives "node-select a" and "select a", the second adds just "select a". The
    // node event thus marks a change of the selected node, while the tree event repeats for the
    // same one.
    EXPECT_EQ(log.Take(), (QStringList{"node-select a", "select a", "select a"}));
    scene->OnSelectNode.Fire(scene.get(), nullptr);
    EXPECT_FALSE(Info(a)->GetSelectedFlag());
    EXPECT_EQ(log.Take(), (QStringList{"node-select -", "select -"}));

    // The scene groups a and b: the group gets its node before the event names it.
    CRootNode *group = Group({a, b});
    // The group is dereferenced below, so a null stops the test here instead of crashing it.
    ASSERT_NE(group, nullptr);
    TInfoFurnitureNode *g = Info(group);
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(g->IsGroup());
    EXPECT_EQ(g->GetType(), TInfoFurnitureNode::TypeGroup);
    EXPECT_EQ(g->Children().size(), 2u);
    EXPECT_EQ(Info(a)->GetParent(), g);
    // The test gives the group no name, so the expected texts are built from the one it received.
    const QString groupName = g->GetName();
    EXPECT_EQ(log.Take(), (QStringList{"before-group", "added " + groupName, "group " + groupName}));

    // c moves into the group, then back to the top level.
    scene->SetParent(c, group);
    EXPECT_EQ(Info(c)->GetParent(), g);
    // A node that joins a group goes behind the children already there.
    EXPECT_EQ(g->Children().back(), Info(c));
    EXPECT_EQ(log.Take(), (QStringList{"before-regroup c - " + groupName, "regroup c - " + groupName}));
    scene->SetParent(c, nullptr);
    EXPECT_EQ(Info(c)->GetParent(), nullptr);
    EXPECT_EQ(g->Children().size(), 2u);
    // The events of the move back are not checked. They are dropped so that the next expectation
    // starts with the ungrouping.
    log.Take();

    // Ungrouping removes the group's node; its children move up and stay.
    scene->DeselectAll();
    scene->Select(group);
    scene->Ungroup();
    // The group's node goes between the two ungroup events, so a handler of the second one no
    // longer finds it.
    EXPECT_EQ(log.Take(), (QStringList{"before-ungroup", "removed", "ungroup"}));
    EXPECT_EQ(Info(a)->GetParent(), nullptr);
    EXPECT_EQ(tree->GetNodes().size(), 3u);

    // Deleting an object removes its node.
    TInfoFurnitureNode *infoB = Info(b);
    scene->DeleteNode(b);
    EXPECT_EQ(log.Take(), (QStringList{"removed"}));
    EXPECT_EQ(std::count(tree->GetNodes().begin(), tree->GetNodes().end(), infoB), 0);
    EXPECT_EQ(tree->GetNodes().size(), 2u);
}

// Covers two kinds of input the tree must not take in: a motion event whose sender is a different
// scene tree, and a scene object that is to have no information node.
TEST_F(InfoTreeFixture, ScannerEventsOfAnotherSceneTreeAreRefusedAndServiceObjectsGetNoNode)
{
    EventLog log(tree);
    CFurnitureTree other;
    EXPECT_THROW(scene->OnBeginMotion.Fire(&other), NkError);
    EXPECT_FALSE(scene->OnBeginMotion.Fire(scene.get()));
    // Just one entry: the refused event threw before "begin-transform" could be logged.
    EXPECT_EQ(log.Take(), (QStringList{"begin-transform"}));

    // Reset so that the check below sees the effect of the service object alone.
    InfoTreeChanged = 0;
    // The name starts with a line break. The object enters the scene, but no node is made for it,
    // no event is fired and the change counter stays at 0.
    CDataNode *service = Leaf(QStringLiteral("\nсетка"));
    EXPECT_EQ(Info(service), nullptr);
    EXPECT_EQ(InfoTreeChanged, 0);
    EXPECT_TRUE(log.Take().isEmpty());
}

TEST_F(InfoTreeFixture, DestroyedTreeLeavesNoSubscriptionBehind)
{
    CDataNode *a = Leaf("a");
    // One subscriber before the deletion shows that the zero counts below come from the tree
    // unsubscribing, not from events that had no subscriber to begin with.
    EXPECT_EQ(scene->OnSelectNode.Count(), 1u);
    DeleteInfoTree(scene.get());
    EXPECT_EQ(FindInfoTree(scene.get()), nullptr);
    EXPECT_EQ(Info(a), nullptr);
    for (std::size_t n : {scene->OnSelectNode.Count(), scene->OnBeforeGroup.Count(), scene->OnGroup.Count(),
                          scene->OnBeforeUngroup.Count(), scene->OnUngroup.Count(), scene->OnSetParent.Count(),
                          scene->OnBeforeSetParent.Count(), scene->OnNodeDeleted.Count()})
        EXPECT_EQ(n, 0u);
    // The scene's own two motion subscribers stay.
    EXPECT_EQ(scene->OnBeginMotion.Count(), 1u);
    // Fired once more with the tree gone: a handler left behind would now run on a destroyed
    // object.
    scene->OnSelectNode.Fire(scene.get(), a);
    scene->OnBeginMotion.Fire(scene.get());
    EXPECT_EQ(TInfoFurnitureTree::FindById(0), nullptr);
}

TEST_F(InfoTreeFixture, RegistryRefusesWhileFrozenAndCountsFaces)
{
    // A scene tree destroyed while the mirror is frozen takes its information tree along.
    auto other = std::make_unique<CFurnitureTree>();
    // Kept as a plain address, because after the reset it serves just as a key for the lookup and
    // must not be dereferenced.
    const CFurnitureTree *otherAddress = other.get();
    ASSERT_NE(CreateInfoTree(other.get()), nullptr);
    SuspendInfoTrees();
    other.reset();
    EXPECT_EQ(FindInfoTree(otherAddress), nullptr);
    ResumeInfoTrees();

    // Asking again for a scene that already has an information tree returns the same one instead
    // of making a second.
    EXPECT_EQ(CreateInfoTree(scene.get()), tree);
    SuspendInfoTrees();
    CFurnitureTree frozen;
    // While the trees are suspended creation gives null, and the lookup below confirms that
    // nothing was registered.
    EXPECT_EQ(CreateInfoTree(&frozen), nullptr);
    EXPECT_EQ(FindInfoTree(&frozen), nullptr);
    CDataNode *a = AddLeaf(*scene);
    // The suspension also covers a tree that already exists: the analysis call returns without
    // making a node for a.
    AnalyseInfoNode(scene.get(), a->GetKey());
    EXPECT_EQ(Info(a), nullptr);
    ResumeInfoTrees();

    CDataNode *b = AddLeaf(*scene);
    // Just the number of faces matters here, not their contents. The group's count is the sum over
    // its leaves, 12 + 8 = 20.
    b->GetData()->pData->parts.front().faces.resize(12);
    a->GetData()->pData->parts.front().faces.resize(8);
    CRootNode *group = Group({a, b});
    EXPECT_EQ(CountNodeFaces(group), 20);
    // A node whose data has no parts counts as 0 faces.
    b->GetData()->pData->parts.clear();
    EXPECT_EQ(CountNodeFaces(b), 0);
}

// The mouse guards return true to hold the views back while a node has no type. The test first
// shows them letting events through, then builds the unassigned state by hand, and finally assigns
// a type to release them.
TEST_F(InfoTreeFixture, UnassignedNodesStopTheViewsUntilAssigned)
{
    int pageShown = 0;
    InfoTreeWindow().ShowInfoTreePage = [&] { ++pageShown; };
    CDataNode *a = Leaf("a");
    EXPECT_FALSE(InfoTreeMouseDownGuard());
    // A node of type 0 inside a group (read from an old file, say).
    SuspendInfoTrees();
    // Added while the trees are suspended, so that neither b nor the group gets an information
    // node and both can be built by hand below.
    CDataNode *b = AddLeaf(*scene, 0, 1, "b");
    CRootNode *group = Group({a, b});
    ResumeInfoTrees();
    // Built directly instead of by the analysis, so the node keeps type 0. The lookup by scene
    // node finds it straight after construction, though it is not in the tree's list yet.
    auto *unassigned = new TInfoFurnitureNode(tree, b->GetKey());
    ASSERT_EQ(Info(b), unassigned);
    // GetNodes gives read-only access, hence the cast. The node has to be listed before its group
    // is added.
    const_cast<std::vector<TInfoFurnitureNode *> &>(tree->GetNodes()).push_back(unassigned);
    tree->AddNode(group);
    std::vector<TInfoFurnitureNode *> found;
    tree->CollectUnassigned(found);
    // The group is reported as well, ahead of the unassigned node inside it.
    EXPECT_EQ(found, (std::vector<TInfoFurnitureNode *>{Info(group), unassigned}));
    EXPECT_TRUE(InfoTreeMouseDownGuard());
    EXPECT_TRUE(InfoTreeMouseMoveGuard());
    // The press and the move were both held back, but the page was shown once, not once for each
    // event.
    EXPECT_EQ(pageShown, 1);
    EXPECT_TRUE(InfoTreeMouseUpGuard());
    EXPECT_EQ(Messages, QStringList{"Есть не заданные элементы.Необходимо назначить - (?)"});
    // Giving the leaf a type is enough. The group needs no assignment of its own for the guard to
    // let the release through.
    unassigned->SetType(TInfoFurnitureNode::TypeFitting);
    EXPECT_FALSE(InfoTreeMouseUpGuard());
    // The hook set above refers to a local counter, so it is cleared before the test returns.
    InfoTreeWindow() = {};
}

// The brackets are counters. Events fire for the outermost pair only, and an end without a begin
// throws. The first half checks this on the tree, the second on a group and the nodes below it.
TEST_F(InfoTreeFixture, UpdateBracketsNestOverTheSubtree)
{
    EXPECT_FALSE(tree->IsUpdating());
    int begins = 0, ends = 0;
    // The comma expression counts the call and then returns false, the same result as the other
    // handlers give.
    tree->OnBeginUpdate.Connect(new Events::TPEvent<TInfoFurnitureTree *>::TPrEventFunctor(this, 1, [&](auto) { return ++begins, false; }));
    tree->OnEndUpdate.Connect(new Events::TPEvent<TInfoFurnitureTree *>::TPrEventFunctor(this, 2, [&](auto) { return ++ends, false; }));
    tree->BeginUpdate();
    tree->BeginUpdate();
    tree->EndUpdate();
    EXPECT_EQ(ends, 0);
    tree->EndUpdate();
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(ends, 1);
    // Both brackets are closed by now, so a third end has nothing to match and throws.
    EXPECT_THROW(tree->EndUpdate(), NkBrokenCondition);

    CDataNode *a = Leaf("a"), *b = Leaf("b"), *c = Leaf("c");
    TInfoFurnitureNode *g = Info(Group({a, b}));
    std::map<TInfoFurnitureNode *, int> nodeEnds;
    // c is included although it is still at the top level, because it joins the group while the
    // brackets are open. A map entry starts at 0 on first use.
    for (TInfoFurnitureNode *n : {g, Info(a), Info(b), Info(c)})
        n->OnEndUpdate.Connect(new Events::TPEvent<TInfoFurnitureNode *>::TPrEventFunctor(this, 3, [&](TInfoFurnitureNode *x) {
            ++nodeEnds[x];
            return false;
        }));
    g->BeginUpdate();
    g->BeginUpdate();
    // Two begins on the group count on its children too, so a stands at 2.
    EXPECT_EQ(Info(a)->GetUpdateCount(), 2u);
    // Moving a node under a group with open brackets gives it those brackets.
    scene->SetParent(c, static_cast<CRootNode *>(g->GetEngineNode()));
    EXPECT_EQ(Info(c)->GetUpdateCount(), 2u);
    g->EndUpdate();
    g->EndUpdate();
    // c was given 2 open brackets on joining, so the group's two ends bring it to 0 along with the
    // others, and each node reports its end once. Had it joined with 0, the first end would have
    // had nothing to close.
    for (TInfoFurnitureNode *n : {g, Info(a), Info(b), Info(c)}) EXPECT_EQ(nodeEnds[n], 1);
    EXPECT_THROW(g->EndUpdate(), NkBrokenCondition);
    // The refused end has not touched the children: a is still at 0.
    EXPECT_EQ(Info(a)->GetUpdateCount(), 0u);
}

// Every node stands in its parent's children once, and parent links lead to a root.
void ExpectConsistentLinks(TInfoFurnitureTree *tree)
{
    for (TInfoFurnitureNode *node : tree->GetNodes()) {
        int steps = 0;
        // The limit ends the walk if the parent links form a loop: 99 ancestors pass, the
        // hundredth fails. ASSERT leaves just this helper, so the calling test goes on.
        for (TInfoFurnitureNode *p = node->GetParent(); p; p = p->GetParent()) ASSERT_LT(++steps, 100) << "parent loop";
        if (TInfoFurnitureNode *parent = node->GetParent()) {
            // Exactly 1 rules out both a child its parent does not list and one it lists twice.
            EXPECT_EQ(std::count(parent->Children().begin(), parent->Children().end(), node), 1);
        }
        // The same link checked from the other end, which catches a child still listed by a former
        // parent.
        for (TInfoFurnitureNode *child : node->Children()) EXPECT_EQ(child->GetParent(), node);
    }
}

// Selects a group together with one of its own children and groups them. The child must stay in
// the inner group, leaving the new group with the inner one as its single child, whichever of the
// two comes first in the tree's list.
TEST_F(InfoTreeFixture, GroupingAGroupWithOneOfItsChildren)
{
    struct Case {
        const char *Name;
        bool ChildFirst;  // the child stands before its group in the tree's nodes
    } cases[] = {{"child made before its group", true}, {"child dragged in later", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        CDataNode *a = Leaf("a"), *b = Leaf("b");
        Info(a)->SetSelected(true);
        Info(b)->SetSelected(true);
        TInfoFurnitureNode *inner = tree->GroupSelected();
        // The inner group is to be selected with one chosen child only, so the earlier selection
        // must be gone first.
        tree->ClearSelection();
        CDataNode *late = Leaf("late");
        // late is created after the inner group and so is listed behind it, while a was there
        // before it. The two cases use this to put the selected child on either side of its group.
        Info(late)->Regroup(inner);
        inner->SetSelected(true);
        Info(c.ChildFirst ? a : late)->SetSelected(true);
        TInfoFurnitureNode *outer = tree->GroupSelected();
        ExpectConsistentLinks(tree);
        EXPECT_EQ(outer->GetParent(), nullptr);
        EXPECT_EQ(outer->Children(), (std::vector<TInfoFurnitureNode *>{inner}));
        EXPECT_EQ(inner->GetParent(), outer);
        // a, b and late: the selected child was not pulled out into the outer group.
        EXPECT_EQ(inner->Children().size(), 3u);
        ASSERT_NE(outer->GetEngineNode(), nullptr);
        // The scene has to show the same nesting as the information tree, leaf in inner and inner
        // in outer.
        EXPECT_EQ(scene->GetParent(a), inner->GetEngineNode());
        EXPECT_EQ(scene->GetParent(inner->GetEngineNode()), outer->GetEngineNode());
        tree->ClearSelection();
        // Removes this case's group from the scene before the next case builds its own.
        scene->DeleteNode(outer->GetEngineNode());
    }
}

// Here the changes start in the information tree and the scene has to follow, the reverse of the
// mirroring test.
TEST_F(InfoTreeFixture, InformationGroupingRebuildsTheEngineGroups)
{
    CDataNode *a = Leaf("a"), *b = Leaf("b"), *c = Leaf("c");
    Info(a)->SetSelected(true);
    Info(b)->SetSelected(true);
    TInfoFurnitureNode *g = tree->GroupSelected();
    ASSERT_NE(g->GetEngineNode(), nullptr);
    EXPECT_EQ(g->Children(), (std::vector<TInfoFurnitureNode *>{Info(a), Info(b)}));
    EXPECT_EQ(g->GetParent(), nullptr);
    // Count covers the top level only: the group and c make 2. It drops to 1 once c joins the
    // group and rises to 3 after the ungrouping.
    EXPECT_EQ(scene->Count(), 2);
    EXPECT_EQ(scene->GetParent(a), g->GetEngineNode());
    EXPECT_EQ(tree->FindNode(g->GetKey()), g);

    // Dragging c into the group keeps the group's key, identity, name and colour.
    g->SetName(QStringLiteral("Шкаф"));
    g->SetColour(0.25f, 0.5f, 0.75f);
    const int32_t key = g->GetKey();
    const uint64_t engineId = g->GetEngineNode()->ID();
    Info(c)->Regroup(g);
    EXPECT_EQ(g->Children().back(), Info(c));
    EXPECT_EQ(scene->GetParent(c), g->GetEngineNode());
    EXPECT_EQ(g->GetKey(), key);
    EXPECT_EQ(g->GetEngineNode()->ID(), engineId);
    EXPECT_EQ(g->GetName(), QStringLiteral("Шкаф"));
    EXPECT_FLOAT_EQ(g->GetColour().z, 0.75f);
    EXPECT_EQ(scene->Count(), 1);
    Info(a)->Regroup(Info(b));  // onto a leaf: nothing
    EXPECT_EQ(Info(a)->GetParent(), g);

    std::vector<TInfoFurnitureNode *> all;
    tree->CollectNodes(all, 0xFFFF, false);
    // The group itself and its three leaves.
    EXPECT_EQ(all.size(), 4u);

    // Selects the group and deselects every other node in one pass, so that the ungrouping acts on
    // the group alone.
    for (TInfoFurnitureNode *n : tree->GetNodes()) n->SetSelected(n == g);
    tree->UngroupSelected();
    EXPECT_EQ(tree->GetNodes().size(), 3u);
    EXPECT_EQ(scene->Count(), 3);
    for (CDataNode *leaf : {a, b, c}) EXPECT_EQ(Info(leaf)->GetParent(), nullptr);

    // Deleting through the tree removes the object and its node.
    tree->DeleteNode(Info(c));
    EXPECT_EQ(scene->Count(), 2);
    EXPECT_EQ(tree->GetNodes().size(), 2u);
}

// Follows one group through changes of visibility, name, type and regime, and then destroys it
// with a bracket still open. The running counters carry over from step to step, so the order of
// the calls matters.
TEST_F(InfoTreeFixture, VisibilityNameTypeAndDestruction)
{
    int dependents = 0;
    // Counts a notice only if its change word equals ChangedFigures exactly; one that carries
    // further changes as well is not counted. The link goes into the fixture's list to keep the
    // subscription alive.
    Links.push_back(tree->Notices.NodeChanged.Subscribe([&](TInfoFurnitureNode *, uint32_t changes) {
        dependents += changes == TInfoTreeNotices::ChangedFigures;
    }));
    CDataNode *a = Leaf("a"), *b = Leaf("b"), *c = Leaf("c");
    static_cast<FakeMesh *>(c->GetData()->m_pMesh)->IsHidden = true;
    TInfoFurnitureNode *g = Info(Group({a, b, c}));
    int visibleEvents = 0;
    tree->OnVisible.Connect(new Events::TPEvent<TInfoFurnitureNode *>::TPrEventFunctor(this, 1, [&](auto) { return ++visibleEvents, false; }));
    g->SetVisible(false);
    // One event for each of the four nodes, the group and its three leaves.
    EXPECT_EQ(visibleEvents, 4);
    EXPECT_EQ(dependents, 1);  // only the outermost call re-analyses
    EXPECT_FALSE(g->IsVisible());
    Info(a)->SetVisible(false);  // already hidden: no re-analysis
    EXPECT_EQ(dependents, 1);
    // After this call, showing a raises no further re-analysis, so the counter stays at 1.
    Info(a)->SetStandalone(false);
    Info(a)->SetVisible(true);
    EXPECT_EQ(dependents, 1);
    // Showing a single child is enough to make the group count as visible again.
    EXPECT_TRUE(g->IsVisible());

    // Name: equal names change nothing.
    int changed = 0;
    Events::TLink named = tree->Notices.NodePropertyChanged.Subscribe([&](TInfoFurnitureNode *, uint32_t) { ++changed; });
    Info(b)->SetName("b");
    EXPECT_EQ(changed, 0);
    Info(b)->SetName(QStringLiteral("Полка"));
    EXPECT_EQ(changed, 1);
    // The new name also reaches the scene object, where the first part carries it.
    EXPECT_EQ(b->GetData()->pData->parts.front().name, QStringLiteral("Полка"));
    // Without two main faces a node cannot become a panel.
    Info(b)->SetType(TInfoFurnitureNode::TypePanel);
    EXPECT_EQ(Info(b)->GetType(), TInfoFurnitureNode::TypeDecor);
    // The refused type change sends no notice, so the count still stems from the renaming.
    EXPECT_EQ(changed, 1);
    // Ends the subscription here, so the later steps no longer touch the counter.
    named.Reset();
    // A node inside a group can't take a regime of its own. It is set on the group, which passes
    // it down, as the next two lines show.
    EXPECT_THROW(Info(b)->SetRegime(2), NkBrokenCondition);
    g->SetRegime(3);
    EXPECT_EQ(Info(b)->GetRegime(), 3);

    // Destroying the group with an open bracket moves its children up and closes the bracket.
    g->BeginUpdate();
    Info(c)->SetVisible(false, false);
    scene->DeselectAll();
    scene->Select(g->GetEngineNode());
    scene->Ungroup();
    EXPECT_EQ(Info(a)->GetParent(), nullptr);
    EXPECT_EQ(Info(a)->GetUpdateCount(), 0u);
    // c was hidden just above, inside the group. Once the group is gone it is visible again.
    EXPECT_TRUE(Info(c)->IsVisible());

    // Index 1 gives "c", not "b": the text before the first separator is not counted, so "b" would
    // be index 0. A field also needs a separator behind it, which is why the same text without the
    // last line break gives an empty string.
    EXPECT_EQ(ExtractField("a\nb\nc\n", '\n', 1), "c");
    EXPECT_EQ(ExtractField("a\nb\nc", '\n', 1), "");
}

// Records five changes of one node as five steps, takes them all back in reverse order and repeats
// the first two. The steps find their node by its identity, which the end of the test relies on.
TEST_F(InfoTreeFixture, PropertyChangesUndoAndRedoByIdentity)
{
    UndoRedo::CreateUndoStack(100);
    CDataNode *a = Leaf("a");
    TInfoFurnitureNode *node = Info(a);
    // Wraps one change in its own begin and end, so that each Undo below takes back exactly one
    // property.
    const auto step = [](uint32_t kind, const std::function<void()> &change) {
        UndoRedo::BeginAdd(kind, QStringLiteral("шаг"));
        change();
        UndoRedo::EndAdd(nullptr);
    };
    step(TInfoFurnitureNode::UndoName, [&] { node->SetName(QStringLiteral("Дверь")); });
    step(TInfoFurnitureNode::UndoKind, [&] { node->SetKind(12); });
    step(TInfoFurnitureNode::UndoType, [&] { node->SetType(TInfoFurnitureNode::TypeFitting); });
    step(TInfoFurnitureNode::UndoPosition, [&] { node->MoveBy({0.5f, 0, 0}); });
    step(TInfoFurnitureNode::UndoRegime, [&] { node->SetRegime(1); });

    ASSERT_TRUE(UndoRedo::Undo());
    EXPECT_EQ(node->GetRegime(), 0);
    ASSERT_TRUE(UndoRedo::Undo());
    EXPECT_FLOAT_EQ(a->GetAbout()->m_vPosition.x, 0.0f);
    ASSERT_TRUE(UndoRedo::Undo());
    EXPECT_EQ(node->GetType(), TInfoFurnitureNode::TypeDecor);
    ASSERT_TRUE(UndoRedo::Undo());
    // -1 is the kind the node had before the step set it to 12.
    EXPECT_EQ(node->GetKind(), -1);
    ASSERT_TRUE(UndoRedo::Undo());
    EXPECT_EQ(node->GetName(), "a");
    // Redo runs in the original order, so two calls bring back the name and the kind while type,
    // position and regime stay undone.
    ASSERT_TRUE(UndoRedo::Redo());
    ASSERT_TRUE(UndoRedo::Redo());
    EXPECT_EQ(node->GetName(), QStringLiteral("Дверь"));
    EXPECT_EQ(node->GetKind(), 12);
    EXPECT_EQ(TInfoFurnitureNode::FindById(node->ID()), node);

    // A node that is gone is not guessed at: the stack refuses.
    const uint64_t id = node->ID();
    ClearInfoTree(scene.get());
    EXPECT_EQ(TInfoFurnitureNode::FindById(id), nullptr);
    // Three undone steps are still waiting, so the call has work to do and fails because the node
    // can't be found, not because the stack is empty.
    EXPECT_THROW(UndoRedo::Redo(), NkError);
    UndoRedo::DestroyUndoStack();
}

TEST_F(InfoTreeFixture, NodesRemovedInABatchLeaveTheListInOrderWithoutGaps)
{
    CDataNode *a = Leaf("a"), *b = Leaf("b"), *c = Leaf("c"), *d = Leaf("d"), *e = Leaf("e");
    TInfoFurnitureNode *ia = Info(a), *ic = Info(c), *ie = Info(e);
    // A null entry would appear as "(gap)", so comparing the names checks the order and the
    // absence of holes at once.
    const auto names = [&] {
        QStringList out;
        for (TInfoFurnitureNode *n : tree->GetNodes()) out << (n ? n->GetName() : QStringLiteral("(gap)"));
        return out;
    };
    {
        // The batch lasts until the end of this block. The nodes are deleted out of list order, d
        // before b, and the list is compared again once the batch has closed.
        const TInfoFurnitureTree::TRemovalBatch batch(tree);
        scene->DeleteNode(d);
        scene->DeleteNode(b);
        // Read in the middle of the batch: the list as it would be without it.
        EXPECT_EQ(names(), (QStringList{"a", "c", "e"}));
        // A node listed after the last read, and one taken out after it, keep their places.
        CDataNode *f = Leaf("f");
        const auto keyOfC = ic->GetKey();
        scene->DeleteNode(c);
        scene->DeleteNode(f);
        // The lookup by key must already miss c while the batch is still open.
        EXPECT_EQ(tree->FindNode(keyOfC), nullptr);
    }
    EXPECT_EQ(names(), (QStringList{"a", "e"}));
    // e has moved from place 4 to place 1, and the lookup by key must still lead to it.
    EXPECT_EQ(tree->FindNode(ia->GetKey()), ia);
    EXPECT_EQ(tree->FindNode(ie->GetKey()), ie);
    // Out of a batch a node leaves at once, found from its own place.
    scene->DeleteNode(a);
    EXPECT_EQ(names(), (QStringList{"e"}));
}

// While an object of a tree is being analysed, the updates of that tree's nodes wait for the
// analysis to end; the tree of another document updates its nodes at once.
TEST_F(InfoTreeFixture, NodeUpdatesWaitForTheAnalysisOfTheirOwnTreeOnly)
{
    // Declared before the scene that uses it, so it is destroyed after that scene.
    InfoEngine otherEngine;
    CFurnitureTree otherScene(&otherEngine);
    ASSERT_NE(CreateInfoTree(&otherScene), nullptr);
    CDataNode *otherLeaf = AddLeaf(otherScene, 0, 1, QStringLiteral("theirs"));
    // This leaf is not made by the fixture's helper, so its mesh is added to the other engine and
    // its analysis started by hand.
    otherLeaf->GetData()->m_pMesh = otherEngine.AddComplexMesh(*otherLeaf->GetData()->pData, 0);
    AnalyseInfoNode(&otherScene, otherLeaf->GetKey());
    TInfoFurnitureNode *mine = Info(Leaf(QStringLiteral("mine"))), *theirs = GetInfoNode(otherLeaf);
    ASSERT_TRUE(mine && theirs);
    QStringList updated, duringAnalysis;
    mine->SetBeforeUpdate([&](TInfoFurnitureNode *) { updated << QStringLiteral("mine"); });
    theirs->SetBeforeUpdate([&](TInfoFurnitureNode *) { updated << QStringLiteral("theirs"); });
    // The callback runs inside the analysis of an object in the fixture's tree and asks both nodes
    // to update. The list is copied there and then, since the update that had to wait may be added
    // to it once the analysis ends.
    const TestAnalysis analysis(*tree, [&](TInfoFurnitureNode &) {
        mine->Update();
        theirs->Update();
        duringAnalysis = updated;
    });
    // Adding a leaf is what starts the analysis, and with it the callback above.
    Leaf(QStringLiteral("new"));
    EXPECT_EQ(duringAnalysis, QStringList{QStringLiteral("theirs")});
    // Drops whatever has been recorded so far, so that the last check sees only the direct update,
    // which no longer has to wait.
    updated.clear();
    mine->Update();
    EXPECT_EQ(updated, QStringList{QStringLiteral("mine")});
}
