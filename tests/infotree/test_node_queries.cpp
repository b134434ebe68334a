// Node queries over a subtree: zone tests, clipped bounds, collections, the line pick, the plate
// thickness rule, the end of zone scaling, the mesh undo of a dragged plane and the move hooks.
#include "BoardMeshes.h"
#include "PanelFixture.h"

#include "framework/Error.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "infotree/InfoJoint.h"
#include "infotree/InfoTree.h"

#include <cmath>
#include <functional>

using namespace InfoAnalysis;

namespace test_node_queries {

// Gives the tests in this namespace flat boards whose coordinates can be worked out by hand: a
// corner at (x0, 0, z0), 0.6 along x, 0.4 along y and T along z, with vertices only at the outer
// corners. Zone, clipping and pick expectations below rest on that: a range lying strictly between
// two faces holds no vertex.
class QueryFixture : public PanelFixture {
protected:
    // A 0.6 x 0.4 board lying in the xy plane from z = z0 to z0 + T.
    CDataNode *Flat(float z0 = 0, float x0 = 0)
    {
        // The height comes first in Flat's parameters and the x offset second, the other way round
        // from the x, y, z order passed here, so Flat(0, 5) is a board moved 5 along x, not up.
        return Board(Extrude(RectCap(0.6f, 0.4f), T, false, x0, 0, z0));
    }
    // Returns the live vertices of the first mesh part by reference. A test that needs the state
    // before a change has to copy them first.
    TRecordArray<ObjVertex> &Vertices(CFurnitureNode *leaf) { return leaf->GetData()->pData->parts.front().vertices; }
};

TEST_F(QueryFixture, AcrossAndZoneHits)
{
    CDataNode *board = Flat();
    CDataNode *decor = BoardAs(TInfoFurnitureNode::TypeDecor, Extrude(RectCap(0.2f, 0.2f), 0.3f, false, 2, 0, 0));
    ASSERT_EQ(Info(board)->GetType(), TInfoFurnitureNode::TypePanel);
    ASSERT_NE(Info(decor)->GetType(), TInfoFurnitureNode::TypePanel);
    CRootNode *group = Group({board, decor});
    TInfoFurnitureNode *panel = Info(board), *other = Info(decor), *g = Info(group);
    const D3DVECTOR x{1, 0, 0}, z{0, 0, 1}, slanted{1, 0, 1};
    struct {
        const char *name;
        TInfoFurnitureNode *node;
        D3DVECTOR direction;
        bool across;
    } across[] = {
        {"panel along its normal", panel, z, true},
        {"panel along its face", panel, x, false},
        {"panel slanted", panel, slanted, true},
        {"decor", other, z, false},
        {"group holding a panel, any direction", g, x, true},
    };
    for (const auto &c : across) EXPECT_EQ(c.node->IsAcross(c.direction), c.across) << c.name;

    struct {
        const char *name;
        D3DVECTOR direction, start, end;
        bool hit;
    } zones[] = {
        {"zone around the bottom face", z, {0, 0, -0.005f}, {0, 0, 0.005f}, true},
        {"zone inside the thickness holds no vertex", z, {0, 0, 0.005f}, {0, 0, 0.01f}, false},
        {"zone above it", z, {0, 0, 0.05f}, {0, 0, 0.1f}, false},
        {"zone ending exactly on its top face", z, {0, 0, 0.05f}, {0, 0, T}, true},
        {"zone given end first", z, {0, 0, 0.01f}, {0, 0, -0.5f}, true},
        {"zone along the face: the panel is not across", x, {-0.1f, 0, 0}, {0.2f, 0, 0}, false},
    };
    for (const auto &c : zones) {
        EXPECT_EQ(panel->ZoneHitsPanel(c.direction, c.start, c.end, false), c.hit) << c.name;
        EXPECT_EQ(g->ZoneHitsPanel(c.direction, c.start, c.end, false), c.hit) << c.name << " (group)";
    }
    // With the placement the zone is in the parent's space: a board placed 1 higher.
    TInfoFurnitureNode *placed = Info(Flat());
    placed->GetEngineNode()->GetAbout()->m_vPosition = {0, 0, 1};
    EXPECT_TRUE(placed->ZoneHitsPanel(z, {0, 0, 0.995f}, {0, 0, 1.005f}, true));
    EXPECT_FALSE(placed->ZoneHitsPanel(z, {0, 0, -0.005f}, {0, 0, 0.005f}, true));
    EXPECT_TRUE(placed->ZoneHitsPanel(z, {0, 0, -0.005f}, {0, 0, 0.005f}, false));
}

// Clipping selects vertices and doesn't cut faces at the volume's sides, so a box can come out
// smaller than the part of the board that really lies inside the volume.
TEST_F(QueryFixture, ClippedBoundsKeepToTheVolume)
{
    CDataNode *board = Flat();
    TInfoFurnitureNode *node = Info(board);
    node->SetVisible(false); // hidden parts count too
    const D3DVECTOR o{}, x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
    D3DVECTOR min, max;
    node->GetBoundsClipped(min, max, {{-1, -1, -1}, {0.3f, 1, 1}}, o, x, y, z, true);
    EXPECT_NEAR(min.x, 0, 1e-6);
    EXPECT_NEAR(max.x, 0, 1e-6); // only the vertices at x = 0 are inside: the board has none between
    // The limit y = 0.2 drops the two far corners at y = 0.4 but keeps both ends of the y = 0
    // side, so the full width of 0.6 remains while y shrinks to 0.
    node->GetBoundsClipped(min, max, {{-1, -1, -1}, {1, 0.2f, 1}}, o, x, y, z, true);
    EXPECT_NEAR(max.x - min.x, 0.6, 1e-6);
    EXPECT_NEAR(max.y, 0, 1e-6);
    node->GetBoundsClipped(min, max, {{5, 5, 5}, {6, 6, 6}}, o, x, y, z, true);
    // An empty result is told by min lying above max, so callers must test for that before using
    // the box as a size.
    EXPECT_GT(min.x, max.x); // nothing inside: the empty box
}

TEST_F(QueryFixture, CollectionsOfASubtree)
{
    CDataNode *a = Flat(), *b = Flat(0.1f);
    CRootNode *group = Group({a, b});
    TInfoFurnitureNode *g = Info(group);
    // The bits choose plane kinds: 0x1 the two main planes, 0x2 the four edges, 0x3 both. Zero
    // means no filter rather than nothing, so it also gives 6 per panel, or 12 for the group.
    struct {
        int32_t bits;
        std::size_t perPanel;
    } planes[] = {{0, 6}, {0x1, 2}, {0x2, 4}, {0x3, 6}};
    for (const auto &c : planes) {
        std::vector<TInfoPlane *> out;
        g->CollectPlanes(out, c.bits, false);
        EXPECT_EQ(out.size(), 2 * c.perPanel) << c.bits;
    }
    // From here on one board is hidden, so the counts show what the flag does: false leaves hidden
    // nodes out, true takes them in.
    Info(b)->SetVisible(false);
    std::vector<TInfoObj *> records;
    g->CollectObjects(records, false);
    EXPECT_EQ(records, (std::vector<TInfoObj *>{Info(a)->GetObject(0)}));
    records.clear();
    g->CollectObjects(records, true);
    EXPECT_EQ(records.size(), 2u);
    EXPECT_EQ(Info(a)->GetObjectCount(), 1u);
    // An index past the last record gives null instead of failing.
    EXPECT_EQ(Info(a)->GetObject(1), nullptr);

    std::vector<TInfoFigure *> figures;
    g->CollectFigures(figures, TInfoPlane::KindFace, false);
    // Two main faces of the visible board only; with the hidden one there would be four.
    EXPECT_EQ(figures.size(), 2u);
    std::vector<TInfoPolygon *> outlines;
    g->CollectOutlines(outlines, true);
    // Six planes on each of two boards with one outline apiece, the hidden board included.
    EXPECT_EQ(outlines.size(), 12u);
    std::vector<TInfoFurnitureNode *> panels;
    g->CollectVisiblePanels(panels, false);
    EXPECT_EQ(panels, (std::vector<TInfoFurnitureNode *>{Info(a)}));
    std::vector<TInfoFurnitureNode *> unclassified;
    g->CollectIfUnclassified(unclassified);
    EXPECT_TRUE(unclassified.empty());
}

TEST_F(QueryFixture, PickNodesNearestFirstEachOnce)
{
    CDataNode *low = Flat(0), *high = Flat(0.1f);
    CDataNode *aside = Flat(0, 5);
    TInfoFurnitureNode *l = Info(low), *h = Info(high), *s = Info(aside);
    const D3DVECTOR top{0.3f, 0.2f, 1}, bottom{0.3f, 0.2f, -1};
    // The line runs through the middle of both boards and crosses each of them twice, at its top
    // and bottom face, yet each node is listed once. The order is by distance from the first
    // point, so swapping the ends reverses the list.
    EXPECT_EQ(TInfoFurnitureNode::PickNodes({l, h, s}, top, bottom), (std::vector<TInfoFurnitureNode *>{h, l}));
    EXPECT_EQ(TInfoFurnitureNode::PickNodes({l, h, s}, bottom, top), (std::vector<TInfoFurnitureNode *>{l, h}));
    EXPECT_TRUE(TInfoFurnitureNode::PickNodes({l, h}, top, top).empty()); // no line
    // By direction: its length does not matter, and none without one.
    EXPECT_EQ(TInfoFurnitureNode::PickNodesAlongLine({l, h, s}, top, {0, 0, -0.01f}), (std::vector<TInfoFurnitureNode *>{h, l}));
    EXPECT_EQ(TInfoFurnitureNode::PickNodesAlongLine({l, h, s}, bottom, {0, 0, 40}), (std::vector<TInfoFurnitureNode *>{l, h}));
    EXPECT_TRUE(TInfoFurnitureNode::PickNodesAlongLine({l, h}, top, {0, 0, 0}).empty());
    // Given a group, every figure hit inside it answers for the group, once.
    CRootNode *group = Group({low, high});
    // The group stands in the result in place of its two boards, so a caller gets back only nodes
    // it passed in.
    EXPECT_EQ(TInfoFurnitureNode::PickNodes({Info(group), s}, top, bottom), (std::vector<TInfoFurnitureNode *>{Info(group)}));
}

TEST_F(QueryFixture, PlateThickness)
{
    struct {
        const char *name;
        bool visible;
        bool withRecord;
        long double recordThickness;
        double expected;
        bool fails;
    } cases[] = {
        {"record 25 mm", true, true, 0.025L, 0.025, false},
        {"record without a thickness keeps it", true, true, 0, T, false},
        {"hidden panel is left alone", false, false, 0.025L, T, false},
        {"visible panel without a record", true, false, 0, T, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CDataNode *board = Flat();
        CRootNode *group = Group({board, Flat(0.5f)});
        TInfoFurnitureNode *node = Info(board);
        // Every child first gets a valid record, so the sibling board can never be the cause of
        // the exception; only the board under test varies between the cases.
        for (TInfoFurnitureNode *child : Info(group)->Children()) {
            child->PlateMaterials.clear();
            child->PlateMaterials.emplace_back().SizeZ = 0.018L;
        }
        // Removes the record just given, so that a case without one really has an empty list
        // rather than a record of zero thickness. The two differ: zero keeps the present
        // thickness, while an empty list on a visible panel throws.
        node->PlateMaterials.clear();
        if (c.withRecord) node->PlateMaterials.emplace_back().SizeZ = c.recordThickness;
        node->SetVisible(c.visible);
        if (c.fails) {
            EXPECT_THROW(Info(group)->ApplyPlateThickness(), NkError);
        } else {
            Info(group)->ApplyPlateThickness();
        }
        // Checked after the throwing case as well: the panel that caused the failure must keep its
        // thickness T.
        EXPECT_NEAR(node->GetSize().z, c.expected, 1e-6);
        scene->DeleteAll();
    }
}

TEST_F(QueryFixture, RefreshAfterScalingBringsEngineBoundsAndDependentsAlong)
{
    CDataNode *board = Flat();
    TInfoFurnitureNode *node = Info(board);
    // What is bound to the node's figures (fittings, patterns) follows them once.
    int followed = 0;
    Links.push_back(tree->Notices.NodeChanged.Subscribe([&](TInfoFurnitureNode *n, uint32_t changes) {
        // Only a notice for this node whose mask is exactly ChangedFigures counts; one combined
        // with other bits would not, so the count of 1 below checks the mask as well as the number
        // of notices.
        followed += n == node && changes == TInfoTreeNotices::ChangedFigures;
    }));
    // The zone from 0.2 to 0.4 is doubled, which adds 0.2 to the board: 0.6 becomes the 0.8
    // expected below.
    node->Stretch({1, 0, 0}, {0.2f, 0, 0}, {0.4f, 0, 0}, 2.0, false, false);
    // The test engine's meshes have fixed bounds: the object's own are measured without one.
    ISceneMesh *mesh = board->GetData()->m_pMesh;
    board->GetData()->m_pMesh = nullptr;
    node->RefreshAfterScaling();
    // The mesh was taken away only for the measurement and goes back to the node before anything
    // else uses it.
    board->GetData()->m_pMesh = mesh;
    EXPECT_NEAR(board->GetAbout()->m_vMax.x - board->GetAbout()->m_vMin.x, 0.8, 1e-5);
    EXPECT_EQ(followed, 1);
    // The planes follow the stretched vertices.
    for (const auto &record : node->InfoObjs) EXPECT_TRUE(record->CheckPlanes());
}

TEST_F(QueryFixture, DraggedPlaneKeepsOneMeshSnapshotPerGroup)
{
    // The undo stack is reached through free functions and not through the fixture, so the test
    // creates it here and clears it at its end.
    UndoRedo::CreateUndoStack(100);
    CDataNode *board = Flat();
    TInfoFurnitureNode *node = Info(board);
    const TRecordArray<ObjVertex> original = Vertices(board);
    auto drag = [&] {
        UndoRedo::BeginAdd(TInfoFurnitureNode::UndoMesh, QStringLiteral("плоскость"));
        // Three moves inside one undo group, as in a drag with several mouse steps. Only the first
        // may store the mesh, which is why the group's count is 1 and one Undo returns to the
        // state before the whole drag.
        for (int step = 0; step < 3; ++step) node->PlanesEdge.front()->MoveAlongNormal(0.01, false);
        return UndoRedo::EndAdd(nullptr);
    };
    // Compares coordinates exactly, with no tolerance, because undo puts back stored vertices.
    // Moving the plane back by the same steps could leave rounding differences.
    auto same = [&](const TRecordArray<ObjVertex> &a, const TRecordArray<ObjVertex> &b) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].z != b[i].z) return false;
        return true;
    };
    UndoRedo::TCUndoRedos *group = drag();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->Count(), 1u);
    EXPECT_FALSE(same(Vertices(board), original));
    ASSERT_TRUE(UndoRedo::Undo());
    EXPECT_TRUE(same(Vertices(board), original));
    // The undo wrote a snapshot of its own: the next drag still records its before-state.
    group = drag();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->Count(), 1u);
    ASSERT_TRUE(UndoRedo::Undo());
    EXPECT_TRUE(same(Vertices(board), original));
    UndoRedo::ClearUndo();
}

TEST_F(QueryFixture, MoveHooksRenderAndFollow)
{
    CDataNode *a = Flat(), *b = Flat(0.5f);
    std::vector<TInfoFurnitureNode *> followed;
    int bases = 0;
    Links.push_back(tree->Notices.NodeChanged.Subscribe([&](TInfoFurnitureNode *n, uint32_t changes) {
        if (changes == TInfoTreeNotices::Dragging) followed.push_back(n);
    }));
    // The handler returns true each time, which marks the notice as answered. The link is kept in
    // a local variable and not in Links so that it can be dropped halfway through the test.
    Events::TLink placed = tree->Notices.NodesPlaced.SubscribeStopping([&](TInfoFurnitureTree *) { return ++bases > 0; });
    Info(b)->SetSelected(true);
    EXPECT_TRUE(tree->UpdateAnchors(true));
    EXPECT_EQ(followed, (std::vector<TInfoFurnitureNode *>{Info(b)}));
    followed.clear();
    tree->UpdateAnchors(false);
    // With false every node follows, in tree order, whether selected or not; with true above only
    // the selected one did.
    EXPECT_EQ(followed, (std::vector<TInfoFurnitureNode *>{Info(a), Info(b)}));
    const int renders = engine.Renders;
    tree->AfterMove(false);
    EXPECT_EQ(engine.Renders, renders + 1);
    EXPECT_TRUE(tree->AfterMoveEnd(false));
    EXPECT_EQ(engine.Renders, renders + 2);
    // The four calls above raise the notice three times in all.
    EXPECT_EQ(bases, 3);
    // Without a dimension base there is nothing to lay out.
    placed.Reset();
    EXPECT_FALSE(tree->AfterMoveEnd(false));
}

// A joint stores its figures by their position among the node's figures and finds them again by
// it: both walks agree with the collected list at every position, and refuse what is not there.
TEST_F(QueryFixture, FigurePositionsAgreeWithTheCollectedFigures)
{
    CDataNode *board = Flat();
    CDataNode *other = Flat(1);
    TInfoFurnitureNode *node = Info(board);
    const std::vector<TInfoFigure *> figures = InfoJoints::NodeFigures(node);
    ASSERT_GT(figures.size(), 2u);
    for (std::size_t i = 0; i < figures.size(); ++i) {
        EXPECT_EQ(InfoJoints::NodeFigureAt(node, static_cast<int32_t>(i)), figures[i]) << i;
        EXPECT_EQ(InfoJoints::FigureIndexInNode(node, figures[i]), static_cast<int32_t>(i)) << i;
    }
    const std::vector<TInfoFigure *> foreign = InfoJoints::NodeFigures(Info(other));
    ASSERT_FALSE(foreign.empty());
    EXPECT_EQ(InfoJoints::FigureIndexInNode(node, foreign.front()), -1);
    EXPECT_EQ(InfoJoints::FigureIndexInNode(nullptr, figures.front()), -1);
    // Positions count from 0, so the list's size is already the first one outside; negative values
    // are refused too.
    for (const int32_t outside : {-1, static_cast<int32_t>(figures.size()), static_cast<int32_t>(figures.size()) + 5})
        EXPECT_EQ(InfoJoints::NodeFigureAt(node, outside), nullptr) << outside;
    EXPECT_EQ(InfoJoints::NodeFigureAt(nullptr, 0), nullptr);
}

// A hidden leaf keeps its pending changes through Update (its placement and its mesh wait);
// shown and updated, it applies them and clears them.
TEST_F(QueryFixture, HiddenLeafKeepsItsPendingChangesUntilShown)
{
    CDataNode *board = Flat();
    TInfoFurnitureNode *node = Info(board);
    ISceneMesh *mesh = board->GetData()->m_pMesh;
    board->GetAbout()->m_vPosition = {1, 0, 0};
    // The position was written straight into the engine node, so the test raises both flags itself
    // to make the changes pending.
    node->FUpdateMatrix = true;
    node->FUpdateMesh = true;
    node->SetVisible(false);
    node->Update();
    EXPECT_TRUE(node->FUpdateMatrix);
    EXPECT_TRUE(node->FUpdateMesh);
    // The x translation of the world matrix is still 0 although the position is already 1: the two
    // disagree until the leaf is shown and updated.
    EXPECT_FLOAT_EQ(board->GetAbout()->m_mWorld._41, 0.0f);
    EXPECT_EQ(board->GetData()->m_pMesh, mesh);
    node->SetVisible(true);
    node->Update();
    EXPECT_FALSE(node->FUpdateMatrix);
    EXPECT_FALSE(node->FUpdateMesh);
    EXPECT_FLOAT_EQ(board->GetAbout()->m_mWorld._41, 1.0f);
    EXPECT_NE(board->GetData()->m_pMesh, mesh);
}

// A node's name, panel kind and type changing are told by its own tree, the notice before the
// change first (it still sees the old name), both with the change's mask; a value set again
// tells nothing, and a locked notice calls nobody while the other still tells.
TEST_F(QueryFixture, ANodesNameKindAndTypeChangesAreToldByItsTree)
{
    using Node = TInfoFurnitureNode;
    Node *node = Info(Flat());
    ASSERT_EQ(node->GetType(), Node::TypePanel);
    std::vector<std::pair<char, uint32_t>> told;
    QStringList namesBefore;
    const Events::TLink changing = tree->Notices.NodePropertyChanging.Subscribe([&](Node *n, uint32_t mask) {
        EXPECT_EQ(n, node);
        told.push_back({'<', mask});
        namesBefore << n->GetName();
    });
    const Events::TLink changed = tree->Notices.NodePropertyChanged.Subscribe([&](Node *n, uint32_t mask) {
        EXPECT_EQ(n, node);
        told.push_back({'>', mask});
    });
    const struct {
        const char *what;
        std::function<void()> change;
        uint32_t mask;
    } cases[] = {{"name", [&] { node->SetName(QStringLiteral("Полка")); }, Node::ChangeName},
                 {"kind", [&] { node->SetKind(7); }, Node::ChangeKind},
                 {"type", [&] { node->SetType(Node::TypeDecor); }, Node::ChangeType}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        told.clear();
        c.change();
        EXPECT_EQ(told, (std::vector<std::pair<char, uint32_t>>{{'<', c.mask}, {'>', c.mask}}));
        told.clear();
        c.change();
        EXPECT_TRUE(told.empty());
    }
    EXPECT_EQ(namesBefore.front(), QStringLiteral("board"));
    EXPECT_EQ(node->GetKind(), 7);
    EXPECT_EQ(node->GetType(), Node::TypeDecor);

    told.clear();
    tree->Notices.NodePropertyChanged.Lock();
    node->SetName(QStringLiteral("Дно"));
    tree->Notices.NodePropertyChanged.Unlock();
    EXPECT_EQ(told, (std::vector<std::pair<char, uint32_t>>{{'<', Node::ChangeName}}));
    EXPECT_EQ(node->GetName(), QStringLiteral("Дно"));
}

// A panel whose kind the catalogue does not know takes the kind named as the panel; a known kind
// stays, and a name the catalogue has no row for changes nothing.
TEST_F(QueryFixture, PanelTakesTheKindNamedAsItWhenItsOwnIsUnknown)
{
    TestCatalogue catalogue;
    catalogue.KindExists = [](int32_t kind) { return kind == 9 || kind == 2; };
    catalogue.KindOfName = [](const QString &name) { return name == QStringLiteral("Полка") ? 9 : -1; };
    tree->Parts.Catalogue = &catalogue;
    const struct {
        const char *name;
        int32_t kind, expected;
    } cases[] = {{"Полка", -1, 9}, {"Полка", 2, 2}, {"Стенка", -1, -1}, {"Полка", 44, 9}};
    // In the second row the name leads to kind 9, but kind 2 is known and stays. In the last, 44
    // is set but unknown to the catalogue, so it is replaced just as -1 is.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CDataNode *board = Board(Extrude(RectCap(0.6f, 0.4f), T), QString::fromUtf8(c.name));
        TInfoFurnitureNode *node = Info(board);
        ASSERT_EQ(node->GetType(), TInfoFurnitureNode::TypePanel);
        // Set after the board is made, so that Classify starts from the case's kind whatever
        // creation gave the node.
        node->SetKind(c.kind);
        node->Classify();
        EXPECT_EQ(node->GetKind(), c.expected);
        scene->DeleteAll();
    }
    // The catalogue is a local object and the tree holds only a pointer to it, so the pointer is
    // cleared before the object goes out of scope.
    tree->Parts.Catalogue = nullptr;
}

} // namespace test_node_queries
