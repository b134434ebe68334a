// The outline of a node seen along a direction, and the node replaced by its outline extruded.
#include "InfoTreeTestUtil.h"
#include "NodeShapes.h"
#include "framework/Error.h"
#include "regimes/NodeContour.h"
#include "regimes/NodeRegime.h"
#include "regimes/PlannerLabels.h"
#include "regimes/ViewRegime.h"
#include "scene/FurnitureAbout.h"

#include <gtest/gtest.h>

using InfoInstrument::TIANode;
using InfoInstrument::TINodeContour;
using InfoInstrument::TINodeSimplify;

namespace test_node_contour {
// Builds small meshes in a scene, takes their outline along a direction and checks it against
// worked coordinates in x and z. The first tests call TINodeContour and TINodeSimplify directly;
// the later ones reach the same outline through a product's regime object and then through the
// view's switches. Those share one cycle: analyse the scene node to get a product, let the outline
// take the node's place, bring the node back and compare byte images from before and after. Across
// the cycle the key and the information node stay, while the pointer to the scene node may change.
const D3DVECTOR Up{0, 1, 0};

class NodeContour : public InfoTreeFixture {
protected:
    void SetUp() override
    {
        // The base fixture goes first: tree comes from it and is dereferenced below.
        InfoTreeFixture::SetUp();
        Regime::InstallNodeRegimes();
        tree->Parts.Regimes = &Regime::InfoTreeRegimes();
    }
    // Puts one object into the scene as a leaf with its own mesh and product name. Tests that need
    // a product as well pass the returned node's key to AnalyseInfoNode.
    CDataNode *Add(shkaf object, const QString &name = QStringLiteral("Тумба"))
    {
        CDataNode *leaf = scene->AddData(new CFurnitureBrush(std::move(object)));
        // The object was moved into the brush above, so the mesh has to be built from the data the
        // node now holds.
        leaf->GetData()->m_pMesh = engine.AddComplexMesh(*leaf->GetData()->pData, 0);
        leaf->GetAbout()->m_Product.name = name;
        return leaf;
    }
    // The outline as (x, z) pairs, rounded to millimetres.
    static std::vector<std::pair<int, int>> Plan(const std::vector<D3DVECTOR> &points)
    {
        std::vector<std::pair<int, int>> out;
        // Rounding to the nearest absorbs a float error of either sign; a plain cast would turn
        // 399.9999 into 399. The y coordinate is dropped.
        for (const D3DVECTOR &p : points) out.emplace_back(int(std::lround(p.x * 1000)), int(std::lround(p.z * 1000)));
        return out;
    }
};

// A leaf collects itself, and a group collects the leaves below it at any depth without the groups
// between.
TEST_F(NodeContour, LeavesAreCollectedDepthFirst)
{
    CDataNode *a = Add(BoxShape(0, 0, 0, 1, 1, 1));
    CDataNode *b = Add(BoxShape(2, 0, 0, 3, 1, 1));
    CDataNode *c = Add(BoxShape(4, 0, 0, 5, 1, 1));
    CRootNode *inner = Group({a, b});
    CRootNode *outer = Group({inner, c});
    TIANode leaf(nullptr, scene.get(), c);
    leaf.CollectLeaves();
    EXPECT_EQ(leaf.FLeaves, std::vector<CFurnitureNode *>{c});
    TIANode all(nullptr, scene.get(), outer);
    all.CollectLeaves();
    all.CollectLeaves(); // a second run starts again
    // a, b and c: the inner group is not in the list, and without clearing it the second run would
    // leave six entries.
    ASSERT_EQ(all.FLeaves.size(), 3u);
    EXPECT_EQ(std::count(all.FLeaves.begin(), all.FLeaves.end(), c), 1);
    // A group without children must not be taken for a leaf itself, so the list stays empty.
    CRootNode empty(nullptr);
    TIANode none(nullptr, scene.get(), &empty);
    none.CollectLeaves();
    EXPECT_TRUE(none.FLeaves.empty());
}

TEST_F(NodeContour, BoxFromAboveGivesItsFourCornersAndItsHeight)
{
    CDataNode *box = Add(BoxShape(0, 0.1f, 0, 0.6f, 0.9f, 0.4f));
    TINodeContour contour(nullptr, scene.get(), box);
    std::vector<D3DVECTOR> points;
    // The result is the node's extent along the direction, 0.9 - 0.1 = 0.8. The last argument
    // chooses the walk: false takes the convex hull, true follows the edges.
    const double h = contour.Build(points, Up, {0, 0, 0}, false);
    EXPECT_NEAR(h, 0.8, 1e-6);
    // Top and bottom project onto the same four points; the walk starts at the largest first
    // plane coordinate (-z), the first such vertex met.
    EXPECT_EQ(contour.FPoints.size(), 4u);
    // In -z the corners at z = 0 score 0 and those at z = 0.4 score -0.4. The two at z = 0 tie,
    // (0, 0) is met first, and the walk goes on through z = 400 and back at x = 600.
    const std::vector<std::pair<int, int>> expected{{0, 0}, {0, 400}, {600, 400}, {600, 0}};
    EXPECT_EQ(Plan(points), expected);
    // The outline lies at y = 0 although the box starts at y = 0.1.
    for (const D3DVECTOR &p : points) EXPECT_FLOAT_EQ(p.y, 0);
    // The frame of the vertical direction.
    EXPECT_FLOAT_EQ(contour.vOX.z, -1);
    // With these axes the first plane coordinate of a point is its -z and the second its -x.
    EXPECT_FLOAT_EQ(contour.vOY.x, -1);
}

// Vertices that fall together in the projection count as one point; the gap decides whether the
// fourth vertex survives.
TEST_F(NodeContour, PointsMergeBelowOneMillimetre)
{
    struct Case {
        float gap;
        size_t points;
    };
    // A gap of 0.9 mm folds the extra vertex into the corner and leaves 3 points, 1 mm keeps all
    // 4, and 0 is the plain duplicate.
    for (const Case c : {Case{0.0009f, 3}, Case{0.001f, 4}, Case{0.0f, 3}}) {
        // A triangle plus one vertex beside its first corner.
        CDataNode *leaf = Add(ShapeObject({{0, 0, 0, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 1, 0, 0, 0, 0, 0},
                                           {c.gap, 0, 0, 0, 0, 0, 0, 0}},
                                          {ShapeFace(0, 1, 2)}));
        // The only face uses vertices 0 to 2, so a count of 4 shows that the points come from the
        // vertex list and not from the faces.
        TINodeContour contour(nullptr, scene.get(), leaf);
        std::vector<D3DVECTOR> points;
        contour.Build(points, Up, {0, 0, 0}, false);
        EXPECT_EQ(contour.FPoints.size(), c.points) << "gap " << c.gap;
    }
}

// The same node is outlined in both modes, since only a concave shape tells them apart.
TEST_F(NodeContour, EdgesKeepANotchTheHullCuts)
{
    CDataNode *l = Add(LShape());
    std::vector<D3DVECTOR> edges, hull;
    TINodeContour(nullptr, scene.get(), l).Build(edges, Up, {0, 0, 0}, true);
    TINodeContour(nullptr, scene.get(), l).Build(hull, Up, {0, 0, 0}, false);
    // The inner corner (1000, 1000) can be reached only by following the edges.
    const std::vector<std::pair<int, int>> withNotch{{0, 0}, {0, 2000}, {1000, 2000}, {1000, 1000}, {2000, 1000}, {2000, 0}};
    // The hull runs straight from (1000, 2000) to (2000, 1000) and so takes in a triangle of half
    // a square metre that the node does not cover.
    const std::vector<std::pair<int, int>> convex{{0, 0}, {0, 2000}, {1000, 2000}, {2000, 1000}, {2000, 0}};
    EXPECT_EQ(Plan(edges), withNotch);
    EXPECT_EQ(Plan(hull), convex);
}

TEST_F(NodeContour, NodesWithoutAnOutlineGiveNothing)
{
    // No vertices, and vertices all above one another (one point seen from above).
    CDataNode *bare = Add(ShapeObject({}, {}));
    // The three vertices differ in y alone, so from above they merge into the single point (1, 1).
    CDataNode *post = Add(ShapeObject({{1, 0, 1, 0, 0, 0, 0, 0}, {1, 2, 1, 0, 0, 0, 0, 0}, {1, 1, 1, 0, 0, 0, 0, 0}},
                                      {ShapeFace(0, 1, 2)}));
    for (CDataNode *node : {bare, post}) {
        std::vector<D3DVECTOR> points;
        // The post is 2 high and still gives 0: without an outline no height is reported, and
        // callers can take 0 as "nothing there".
        EXPECT_EQ(TINodeContour(nullptr, scene.get(), node).Build(points, Up, {0, 0, 0}, true), 0);
        EXPECT_TRUE(points.empty());
        EXPECT_EQ(TINodeSimplify(nullptr, scene.get(), node).Simplify(Up), nullptr);
    }
    // Just the two nodes added above: a Simplify that returns null leaves nothing behind in the
    // scene.
    EXPECT_EQ(scene->Count(), 2);
    std::vector<D3DVECTOR> points;
    // A zero direction defines no plane to project on, so it is an error and not an empty result.
    EXPECT_THROW(TINodeContour(nullptr, scene.get(), post).Build(points, {0, 0, 0}, {0, 0, 0}, false), NkError);
}

// The source is turned and moved first, so that a prism left in scene coordinates could not pass
// for one in the node's own.
TEST_F(NodeContour, SimplifiedNodeIsTheOutlineExtrudedInPlace)
{
    CDataNode *box = Add(BoxShape(-0.3f, 0, -0.2f, 0.3f, 0.8f, 0.2f));
    CFurnitureAbout *about = box->GetAbout();
    about->m_vMin = {-0.3f, 0, -0.2f};
    about->m_vMax = {0.3f, 0.8f, 0.2f};
    about->m_vPosition = {2, 0.5f, 1};
    about->m_vAngles = {0, 0.5f, 0};
    // Called once the fields above are filled, so that the placement is in force before the
    // outline is taken.
    scene->ApplyMatrix(box, nullptr);

    CFurnitureNode *made = TINodeSimplify(nullptr, scene.get(), box).Simplify(Up);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(scene->Count(), 2); // the source stays for the caller
    // Source and prism are in the scene together here, so they cannot share a key.
    EXPECT_NE(made->GetKey(), box->GetKey());
    EXPECT_EQ(made->GetAbout()->m_Product.name, QStringLiteral("Тумба"));
    // In its own coordinates the prism is the box again: the outline came back through the
    // inverse placement and the height spans the node's extent.
    const Obj &part = made->GetData()->pData->parts.front();
    D3DVECTOR lo, hi;
    part.GetBounds(lo, hi);
    // Left in scene coordinates the bounds would lie around x = 2, where the box was moved, and
    // not between -0.3 and 0.3.
    EXPECT_NEAR(lo.x, -0.3f, 1e-5f);
    EXPECT_NEAR(hi.x, 0.3f, 1e-5f);
    EXPECT_NEAR(lo.y, 0, 1e-5f);
    EXPECT_NEAR(hi.y, 0.8f, 1e-5f);
    EXPECT_NEAR(lo.z, -0.2f, 1e-5f);
    EXPECT_NEAR(hi.z, 0.2f, 1e-5f);
    // A fan over a four-cornered outline needs 4 - 2 = 2 triangles, so the sum is 2 * 2 + 4 * 2 =
    // 12.
    EXPECT_EQ(part.FaceCount(), 12); // two fans of two and four sides of two
    // Every face's winding normal points into the prism (the engine's convention).
    const D3DVECTOR centre{0, 0.4f, 0};
    for (const ObjFace &f : part.faces) {
        const ObjVertex &a = part.vertices[f.a], &b = part.vertices[f.b], &c = part.vertices[f.c];
        const D3DVECTOR ab{b.x - a.x, b.y - a.y, b.z - a.z}, ac{c.x - a.x, c.y - a.y, c.z - a.z};
        // The cross product of ab and ac; swapping two of the face's indices would reverse it.
        const D3DVECTOR n{ab.y * ac.z - ab.z * ac.y, ab.z * ac.x - ab.x * ac.z, ab.x * ac.y - ab.y * ac.x};
        // The normal's share along the way from a to the centre. For the bottom face the normal is
        // (0, k, 0) and the centre lies 0.4 higher, which gives 0.4k, positive only if the normal
        // points up into the prism.
        const float toward = n.x * (centre.x - a.x) + n.y * (centre.y - a.y) + n.z * (centre.z - a.z);
        EXPECT_GT(toward, 0);
    }
    // Placed where the source stands.
    const D3DMATRIX &w = made->GetAbout()->m_mWorld, &s = about->m_mWorld;
    for (int r = 0; r < 4; ++r)
        for (int col = 0; col < 4; ++col) EXPECT_FLOAT_EQ(w(r, col), s(r, col));
}

TEST_F(NodeContour, TwoDPlannerPutsTheOutlineInThePlaceOfTheProduct)
{
    CDataNode *box = Add(BoxShape(0, 0, 0, 0.6f, 0.8f, 0.4f));
    InfoFurniture::AnalyseInfoNode(scene.get(), box->GetKey());
    TInfoFurnitureNode *product = Info(box);
    ASSERT_NE(product, nullptr);
    // Saved now because box leaves the scene in Simplify and is not read after that.
    const int32_t key = box->GetKey();
    // Kind(1) is the 2D planner's part of the product's regime; the cast gives access to its
    // buffer and swap fields.
    auto *planner = dynamic_cast<Regime::TInfoNodeRegime2DPlaner *>(Regime::GetNodeRegime(product, false)->Kind(1));
    ASSERT_NE(planner, nullptr);

    planner->Simplify();
    // Unlike TINodeSimplify, which leaves the source standing, the planner takes it out, so one
    // node remains.
    ASSERT_EQ(scene->Count(), 1);
    CFurnitureNode *outline = scene->GetNodeAt(0);
    // Only the addresses are compared; box is not dereferenced.
    EXPECT_NE(outline, box);
    EXPECT_EQ(outline->GetKey(), key);            // the product keeps its key
    EXPECT_EQ(Info(outline), product);            // and its information node
    EXPECT_EQ(product->GetKey(), key);
    EXPECT_EQ(tree->FindNode(key), product);
    EXPECT_EQ(outline->GetData()->pData->parts.front().FaceCount(), 12);
    // The replaced node waits in the swap file (or in memory where no swap file can be made).
    EXPECT_GT(planner->FSizeRestore, 0);
    EXPECT_TRUE(planner->FSwap.Holds() || planner->FDataRestore.size() == planner->FSizeRestore);
    // A second run would replace the held product with the image of its own outline, so it is
    // refused while something is held.
    EXPECT_THROW(planner->Simplify(), NkError);

    planner->Restore();
    EXPECT_EQ(planner->FSizeRestore, 0);
    EXPECT_THROW(planner->Restore(), NkError); // nothing left to restore
}

// The scene node's image as the undo records and the restore buffer take it.
QByteArray NodeImage(CFurnitureTree *scene, CFurnitureNode *node)
{
    // The first pass has no cursor and only counts; the second fills a buffer of exactly that
    // size. Both need the same options, or the size would not fit.
    QByteArray image(int(scene->MemoryNode(node, nullptr, InfoFurniture::MEMORY_COUNT, 0, 0)), '\0');
    auto cursor = InfoFurniture::TMemoryCursor::ForWrite(image);
    scene->MemoryNode(node, &cursor, InfoFurniture::MEMORY_WRITE, 0, 0);
    return image;
}

TEST_F(NodeContour, TwoDPlannerRestoreBringsTheProductBackInTheOutlinesPlace)
{
    CDataNode *box = Add(BoxShape(0, 0, 0, 0.6f, 0.8f, 0.4f));
    box->GetAbout()->m_vPosition = {1, 0.25f, 2};
    scene->ApplyMatrix(box, nullptr);
    Add(BoxShape(3, 0, 0, 3.5f, 0.5f, 0.5f), QStringLiteral("Стол")); // a neighbour the restore leaves alone
    InfoFurniture::AnalyseInfoNode(scene.get(), box->GetKey());
    TInfoFurnitureNode *product = Info(box);
    ASSERT_NE(product, nullptr);
    const int32_t key = box->GetKey();
    auto *planner = dynamic_cast<Regime::TInfoNodeRegime2DPlaner *>(Regime::GetNodeRegime(product, false)->Kind(1));
    ASSERT_NE(planner, nullptr);
    // Taken once, before the first round, and compared in both, so a change that builds up with
    // each cycle shows as well.
    const QByteArray before = NodeImage(scene.get(), box); // with its regime block

    for (int round = 0; round < 2; ++round) { // and again on the restored node
        planner->Simplify();
        ASSERT_EQ(scene->Count(), 2);
        planner->Restore();
        ASSERT_EQ(scene->Count(), 2) << "the outline goes, the product comes back";
        // Reached through the product, since the restored node need not be the object box points
        // to.
        CFurnitureNode *restored = product->GetEngineNode();
        ASSERT_NE(restored, nullptr);
        EXPECT_EQ(restored->GetKey(), key);
        EXPECT_EQ(Info(restored), product);
        EXPECT_EQ(tree->FindNode(key), product);
        EXPECT_EQ(restored->GetData()->pData->parts.front().FaceCount(), 12);
        const QByteArray after = NodeImage(scene.get(), restored);
        // Ends as the offset of the first differing byte, or as the shorter length when one image
        // is the beginning of the other.
        int diff = 0;
        while (diff < std::min(after.size(), before.size()) && after[diff] == before[diff]) ++diff;
        EXPECT_EQ(after, before) << round << " first difference at " << diff << " of " << before.size() << "/" << after.size();
        EXPECT_EQ(planner->FSizeRestore, 0);
        EXPECT_FALSE(planner->FSwap.Holds());
    }
    // The neighbour was never analysed, so the one information node is the product's.
    EXPECT_EQ(tree->GetNodes().size(), 1u); // no information node left over from the read
}

// A held image that cannot be read must cost the product nothing further: the outline stays in the
// scene with the key and the information node.
TEST_F(NodeContour, TwoDPlannerRestoreOfADamagedBufferKeepsTheOutline)
{
    CDataNode *box = Add(BoxShape(0, 0, 0, 0.6f, 0.8f, 0.4f));
    InfoFurniture::AnalyseInfoNode(scene.get(), box->GetKey());
    TInfoFurnitureNode *product = Info(box);
    const int32_t key = box->GetKey();
    auto *planner = dynamic_cast<Regime::TInfoNodeRegime2DPlaner *>(Regime::GetNodeRegime(product, false)->Kind(1));
    QStringList messages;
    // messages is declared before the link and so outlives it; the handler refers to it.
    Events::TLink told = tree->Notices.Telling.Subscribe([&](const QString &text) { messages << text; });

    struct Case {
        const char *what;
        std::function<void(QByteArray &)> damage;
    };
    const std::vector<Case> cases{
        {"cut in half", [](QByteArray &b) { b.truncate(b.size() / 2); }},
        {"cut short by one byte", [](QByteArray &b) { b.chop(1); }},
    };
    for (const Case &c : cases) {
        // The second case simplifies the outline that the first one left standing. That is
        // possible only because the failed restore gave up its buffer.
        planner->Simplify();
        CFurnitureNode *outline = product->GetEngineNode();
        // The image may be in the swap file; it has to be back in FDataRestore before it can be
        // damaged.
        ASSERT_TRUE(planner->SwapIn());
        c.damage(planner->FDataRestore);
        // The size follows the shortened buffer, so the damage is met while reading the content
        // and not as a mismatch of the two.
        planner->FSizeRestore = int32_t(planner->FDataRestore.size());
        messages.clear();
        planner->Restore();
        // Damage is reported in one message and does not throw, unlike a Restore with nothing
        // held.
        EXPECT_EQ(messages.size(), 1) << c.what;
        ASSERT_EQ(scene->Count(), 1) << c.what;
        EXPECT_EQ(scene->GetNodeAt(0), outline) << c.what;
        EXPECT_EQ(product->GetEngineNode(), outline) << c.what;
        EXPECT_EQ(outline->GetKey(), key) << c.what;
        EXPECT_EQ(tree->FindNode(key), product) << c.what;
        // The unreadable image is dropped and not kept for another attempt.
        EXPECT_EQ(planner->FSizeRestore, 0) << c.what;
        EXPECT_EQ(tree->GetNodes().size(), 1u) << c.what;
    }
}

TEST_F(NodeContour, PlannerLabelsNameProductsInTheTwoDPlannerOnly)
{
    CDataNode *box = Add(BoxShape(0, 0, 0, 0.6f, 0.8f, 0.4f));
    InfoFurniture::AnalyseInfoNode(scene.get(), box->GetKey());
    CFurnitureAbout *about = box->GetAbout();
    about->m_vMin = {0, 0, 0};
    about->m_vMax = {0.6f, 0.8f, 0.4f};
    about->m_vPosition = {1, 0, 2};
    about->m_Product.height = 800;
    about->m_Product.width = 600;
    // A fractional depth, to show the decimal comma in the label.
    about->m_Product.depth = 400.5L;
    scene->ApplyMatrix(box, nullptr);
    TInfoFurnitureNode *product = Info(box);
    Regime::TInfoNodeRegime *regime = Regime::GetNodeRegime(product, false);

    struct Case {
        int32_t regime, heightAboveFloor;
        bool labelled;
        D3DVECTOR anchor;
    };
    // With -1 the anchor is the placement (1, 0, 2). With 300 it is the middle of the extents
    // moved there: 1 + 0.6 / 2 = 1.3, 0.8 / 2 = 0.4 and 2 + 0.4 / 2 = 2.2.
    for (const Case c : {Case{2, -1, false, {}}, Case{0, -1, false, {}}, Case{1, -1, true, {1, 0, 2}},
                         Case{1, 300, true, {1.3f, 0.4f, 2.2f}}}) {
        regime->SetRegime(c.regime);
        product->SetHeightAboveFloor(c.heightAboveFloor);
        const std::vector<Regime::TPlannerLabel> labels = Regime::PlannerLabels(scene.get());
        ASSERT_EQ(labels.size(), c.labelled ? 1u : 0u) << c.regime;
        // Without a label, labels[0] below would be out of range.
        if (!c.labelled) continue;
        EXPECT_EQ(labels[0].Name, QStringLiteral("Тумба"));
        // The second line holds height, width and depth in that order.
        EXPECT_EQ(labels[0].Full, QStringLiteral("Тумба\n800x600x400,5"));
        EXPECT_NEAR(labels[0].Anchor.x, c.anchor.x, 1e-5f);
        EXPECT_NEAR(labels[0].Anchor.y, c.anchor.y, 1e-5f);
        EXPECT_NEAR(labels[0].Anchor.z, c.anchor.z, 1e-5f);
    }
    // The font grows with the square root of the zoom.
    EXPECT_EQ(Regime::PlannerLabelHeight(1), 51);
    // The root of 0.25 is 0.5, and half of 51 is 25.5, which is rounded up to 26.
    EXPECT_EQ(Regime::PlannerLabelHeight(0.25f), 26);
}

// The view regime of the fixture's engine for the switches; released between tests.
struct TViewRegime {
    // The regimes are released without naming an owner, so they outlive this object: released here
    // to start clean, and in the destructor so that the next test does too.
    explicit TViewRegime(const ISceneEngine *engine) : Engine(engine) { Regime::ReleaseRegimes(); }
    ~TViewRegime() { Regime::ReleaseRegimes(); }
    int Switch(TInfoFurnitureTree *tree, uint32_t regime)
    {
        // The engine is given the new regime first; SwitchRegime then brings the tree's products
        // to it and returns how many it switched.
        Regime::SetRegime(Engine, regime);
        return Regime::SwitchRegime(tree);
    }
    const ISceneEngine *Engine;
};

TEST_F(NodeContour, SwitchesPrepareAndRestoreTheProductsByteForByte)
{
    TViewRegime view(&engine);
    CDataNode *box = Add(BoxShape(0, 0, 0, 0.6f, 0.8f, 0.4f));
    box->GetAbout()->m_vPosition = {1, 0.25f, 2};
    scene->ApplyMatrix(box, nullptr);
    InfoFurniture::AnalyseInfoNode(scene.get(), box->GetKey());
    TInfoFurnitureNode *product = Info(box);
    ASSERT_NE(product, nullptr);
    const int32_t key = box->GetKey();
    Regime::TInfoNodeRegime *regime = Regime::GetNodeRegime(product, false);
    const QByteArray before = NodeImage(scene.get(), box); // regime 0 recorded in it

    // Routes through the regimes back to 0: the 2D planner puts the outline in the product's
    // place; every later switch gives the product back before the next kind prepares it.
    const std::vector<std::vector<uint32_t>> routes{{1, 0}, {1, 2, 0}, {2, 1, 3, 0}, {1, 1, 0}};
    for (const std::vector<uint32_t> &route : routes) {
        SCOPED_TRACE(::testing::PrintToString(route));
        for (uint32_t to : route) {
            view.Switch(tree, to);
            EXPECT_EQ(regime->GetRegime(), int32_t(to));
            // Equal ends mean that no switch is left half done.
            EXPECT_EQ(regime->FFrom, regime->FTo);
            CFurnitureNode *shown = product->GetEngineNode();
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(shown->GetKey(), key);
            EXPECT_EQ(tree->FindNode(key), product);
            // Only the 2D planner's part holds something, and only while the view is in it; {1, 1,
            // 0} shows that a repeated switch keeps it so.
            EXPECT_EQ(regime->Kind(1)->Prepared(), to == 1);
            // Whenever the product itself is back, box is renewed, because the next comparison
            // needs the node that now stands in the scene.
            if (to == 1) EXPECT_NE(shown, box) << "the outline stands in the product's place";
            else box = static_cast<CDataNode *>(shown);
        }
        const QByteArray after = NodeImage(scene.get(), product->GetEngineNode());
        EXPECT_EQ(after, before);
        EXPECT_EQ(scene->Count(), 1);
        EXPECT_EQ(tree->GetNodes().size(), 1u);
        // After each route no kind may still hold a preparation, or the next route would start
        // from a different state.
        for (uint32_t kind : {0u, 1u, 2u, 3u}) EXPECT_FALSE(regime->Kind(kind)->Prepared()) << kind;
    }
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('|').toStdString();
}

TEST_F(NodeContour, ProductsRecordedInARegimeWithoutPreparationSwitchAsTheyAre)
{
    TViewRegime view(&engine);
    CDataNode *box = Add(BoxShape(0, 0, 0, 0.6f, 0.8f, 0.4f));
    InfoFurniture::AnalyseInfoNode(scene.get(), box->GetKey());
    TInfoFurnitureNode *product = Info(box);
    // Inserted while the view was in the 2D planner (or read so from a project): the value is
    // recorded, nothing was prepared, so nothing is restored.
    Regime::GetNodeRegime(product, false)->SetRegime(1);
    view.Switch(tree, 0);
    EXPECT_EQ(product->GetRegime(), 0);
    // The same pointer shows that the node was not replaced and read back on the way.
    EXPECT_EQ(product->GetEngineNode(), box);
    EXPECT_TRUE(Messages.isEmpty());

    // An undo of a regime record changes the value alone: the outline still comes back as the
    // product on the next switch.
    view.Switch(tree, 1);
    ASSERT_NE(product->GetEngineNode(), box);
    // The recorded value now says 3 while the planner still holds the product, so the switch has
    // to go by what is prepared and not by the number.
    Regime::GetNodeRegime(product, false)->SetRegime(3);
    view.Switch(tree, 0);
    EXPECT_FALSE(Regime::GetNodeRegime(product, false)->Kind(1)->Prepared());
    EXPECT_EQ(product->GetEngineNode()->GetData()->pData->parts.front().FaceCount(), 12);
    EXPECT_EQ(scene->Count(), 1);
}

TEST_F(NodeContour, WholeProductsStandInTheSceneWhileTheProjectIsWritten)
{
    TViewRegime view(&engine);
    CDataNode *box = Add(BoxShape(0, 0, 0, 0.6f, 0.8f, 0.4f));
    CDataNode *table = Add(BoxShape(3, 0, 0, 3.5f, 0.5f, 0.5f), QStringLiteral("Стол"));
    for (CDataNode *n : {box, table}) InfoFurniture::AnalyseInfoNode(scene.get(), n->GetKey());
    TInfoFurnitureNode *product = Info(box);
    Regime::TInfoNodeRegime *regime = Regime::GetNodeRegime(product, false);
    const QByteArray whole = NodeImage(scene.get(), box);
    // Both analysed products are counted.
    ASSERT_EQ(view.Switch(tree, 1), 2);
    {
        // Works by its lifetime: the products stand in the scene while it exists and the outlines
        // return when it is destroyed. The braces end it before the checks below.
        const Regime::TWholeProducts kept(tree);
        // The image was taken in regime 0 and includes the regime, so equality also proves that 0
        // is written while the view is in 1.
        EXPECT_EQ(NodeImage(scene.get(), product->GetEngineNode()), whole) << "the file gets the product, in regime 0";
    }
    EXPECT_EQ(regime->GetRegime(), 1);
    EXPECT_TRUE(regime->Kind(1)->Prepared()) << "the outline is back after the write";
    view.Switch(tree, 0);
    // The extra round trip through kept has left the product's bytes as they were.
    EXPECT_EQ(NodeImage(scene.get(), product->GetEngineNode()), whole);
}

} // namespace test_node_contour
