// Pushing overlapping objects aside and cutting long items back.
#include "ObjectsFixture.h"

#include "infotree/InfoNode.h"
#include "infotree/InfoRegistry.h"
#include "objects/Anchors.h"
#include "objects/PushAside.h"
#include "scene/FurnitureAbout.h"

#include <cmath>

using namespace Objects;

namespace {
// Only the local minimum corner is mapped, so this is the box's smallest world X just as long as
// the unit is not turned. UnitAt shifts its units without turning them.
float MinX(CFurnitureNode *n) { return WorldPoint(n, n->GetAbout()->m_vMin).x; }
float MinZ(CFurnitureNode *n) { return WorldPoint(n, n->GetAbout()->m_vMin).z; }
}

class TObjectsPush : public TObjectsTest {
protected:
    // The base fixture goes first because Product needs the catalogue it opens, and the
    // information trees are enabled before one is created for this tree.
    void SetUp() override
    {
        TObjectsTest::SetUp();
        InfoFurniture::EnableInfoTrees();
        ASSERT_TRUE(InfoFurniture::CreateInfoTree(&tree));
        unit = Product(QString::fromUtf8("Тумба"), "BASE", nullptr);
        // The box is 0.6 wide, 0.85 high and 0.56 deep. The expected positions in the tests below
        // are sums of these sizes.
        unit->SetModelStream(BoxStream(0, 0, 0, 0.6f, 0.85f, 0.56f), kModelFormatVersion);
    }
    void TearDown() override
    {
        // The reverse of SetUp: undo steps go while the tree they may refer to is still whole, and
        // the base fixture closes last.
        UndoRedo::ClearUndo();
        InfoFurniture::DeleteInfoTree(&tree);
        InfoFurniture::DisableInfoTrees();
        TObjectsTest::TearDown();
    }
    // A unit whose box starts at (x, z) on the floor.
    CFurnitureNode *UnitAt(float x, float z = 0)
    {
        const int index = InsertToScene(*unit, &tree, 0);
        CFurnitureNode *n = TopLevelNode(&tree, index);
        D3DMATRIX m = n->GetAbout()->m_mLocal;
        // Row 3 of the matrix holds the translation. Adding the gap between the wanted and the
        // present corner places the unit exactly wherever the insertion put it: a corner at -0.3
        // wanted at 0.58 moves by 0.88.
        m(3, 0) += x - MinX(n);
        m(3, 2) += z - MinZ(n);
        tree.SetNodeMatrix(n, m);
        tree.ApplyMatrix(n, nullptr);
        return n;
    }
    CFurnitureTree tree;
    TDBRowObjectProduct *unit = nullptr;
};

// The second unit overlaps the first by 0.02 and moves from 0.58 to 0.60. It first ended at 1.18,
// just touching the third; now it ends at 1.20 and overlaps it by 0.02, so the third moves only
// because the push is carried on.
TEST_F(TObjectsPush, PushesAChainAlongTheDirectionAndNeverTheFirst)
{
    TAnchorsInfo anchors(&tree);
    CFurnitureNode *first = UnitAt(0), *second = UnitAt(0.58f), *third = UnitAt(1.18f);
    PushAside(anchors, first, {1, 0, 0});
    EXPECT_NEAR(MinX(first), 0, 1e-5);
    EXPECT_NEAR(MinX(second), 0.60f, 1e-4);
    EXPECT_NEAR(MinX(third), 1.20f, 1e-4);
}

TEST_F(TObjectsPush, SparesProtectedObjectsAndThinOverlaps)
{
    // What the second unit is decides whether it moves.
    enum What { Plain, Plinth, LongItem, Anchored, Thin };
    struct TCase {
        What Kind;
        // The plain overlap is 0.6 - 0.58 = 0.02 and is pushed. The thin one is 0.6 - 0.5997 =
        // 0.0003 and is let be.
        bool Moves;
    } cases[] = {{Plain, true}, {Plinth, false}, {LongItem, false}, {Anchored, false}, {Thin, false}};
    for (const TCase &c : cases) {
        TAnchorsInfo anchors(&tree);
        CFurnitureNode *first = UnitAt(0), *second = UnitAt(c.Kind == Thin ? 0.5997f : 0.58f);
        // The holder stands far from the pushed pair, so it plays a part only in the anchored
        // case.
        CFurnitureNode *holder = UnitAt(5);
        if (c.Kind == Plinth) second->GetInfoNode()->SetName(QString::fromUtf8("Цоколь кухни"));
        if (c.Kind == LongItem) second->GetAbout()->m_Product.catalogueType = 4;
        if (c.Kind == Anchored) anchors.Anchor(holder, second, *db->DBTableAnchors->NewRow(nullptr));
        // Taken after anchoring, so that a move made by Anchor itself is not counted as a push.
        const float before = MinX(second);
        PushAside(anchors, first, {1, 0, 0});
        // The threshold lies below the thin overlap of 0.0003, so pushing even that unit would be
        // noticed.
        EXPECT_EQ(std::abs(MinX(second) - before) > 1e-4f, c.Moves) << int(c.Kind);
        EXPECT_NEAR(MinX(first), 0, 1e-5) << int(c.Kind);
        tree.DeleteAll();
    }
}

TEST_F(TObjectsPush, CoincidingBoxesPushByTheBoxExtent)
{
    TAnchorsInfo anchors(&tree);
    // With the two boxes in one place no side is nearer, so the direction alone decides: the
    // second moves along Z by the full depth of 0.56.
    CFurnitureNode *first = UnitAt(0), *second = UnitAt(0);
    PushAside(anchors, first, {0, 0, 1});
    EXPECT_NEAR(MinZ(second), 0.56f, 1e-4);
    EXPECT_NEAR(MinZ(first), 0, 1e-5);
}

TEST_F(TObjectsPush, TrimsALongItemInItsOwnAxisKeepingTheFarEnd)
{
    auto *top = Product(QString::fromUtf8("Столешница"), "TOP", nullptr);
    top->SetModelStream(BoxStream(0, 0, 0, 2.0f, 0.04f, 0.6f), kModelFormatVersion);
    // The overlap runs over its right end (own X 1.4 .. 2.4) or its left (-0.4 .. 0.6).
    struct TCase {
        float Turn;
        bool RightEnd;
    } cases[] = {{0, true}, {0, false}, {float(M_PI / 2), true}, {float(M_PI / 6), true}, {float(-M_PI / 3), false}};
    for (const TCase &c : cases) {
        CFurnitureNode *item = TopLevelNode(&tree, InsertToScene(*top, &tree, 0));
        D3DMATRIX m;
        SetRotateYMatrix(m, c.Turn);
        // Standing away from the origin, a turned item keeps its far end only if the trim corrects
        // the translation too.
        m(3, 0) = 1, m(3, 2) = 2;
        tree.SetNodeMatrix(item, m);
        tree.ApplyMatrix(item, nullptr);
        const CFurnitureAbout *a = item->GetAbout();
        const D3DVECTOR lo = a->m_vMin, hi = a->m_vMax;
        // The end that must stay is the one opposite the cut, noted in world space before the trim
        // changes the matrix.
        const D3DVECTOR kept = WorldPoint(item, c.RightEnd ? lo : hi);
        // In the item's own X the box is 2.0 long. Cutting from 1.4 to the end, or from the start
        // to 0.6, leaves 1.4 either way.
        const float x0 = c.RightEnd ? lo.x + 1.4f : lo.x - 0.4f;
        std::vector<D3DVECTOR> points;
        // The cutting box shares the item's world matrix, so the overlap follows the item's own
        // axis at every turn. The 0.1 margins make it cover the whole height and depth.
        ASSERT_TRUE(BoxesOverlap({x0, lo.y - 0.1f, lo.z - 0.1f}, {x0 + 1.0f, hi.y + 0.1f, hi.z + 0.1f}, a->m_mWorld, lo, hi,
                                 a->m_mWorld, &points));
        ASSERT_TRUE(TrimLongItem(&tree, item, points));
        const D3DVECTOR p = WorldPoint(item, item->GetAbout()->m_vMin), q = WorldPoint(item, item->GetAbout()->m_vMax);
        const D3DVECTOR now = c.RightEnd ? p : q;
        EXPECT_NEAR(now.x, kept.x, 1e-4) << c.Turn;
        EXPECT_NEAR(now.z, kept.z, 1e-4) << c.Turn;
        // The corners noted before the trim, mapped by the matrix after it, lie 1.4 apart: the
        // trim shortens the item by scaling its matrix by 1.4 / 2.0 = 0.7.
        const D3DVECTOR u = WorldPoint(item, {lo.x, lo.y, lo.z}), v = WorldPoint(item, {hi.x, lo.y, lo.z});
        EXPECT_NEAR(std::hypot(v.x - u.x, v.z - u.z), 1.4f, 1e-4) << c.Turn;
        // Its length is the description's first size, then its height and depth.
        EXPECT_EQ(double(item->GetAbout()->m_Product.height), 1400) << c.Turn;
        // Sizes are whole thousandths of a scene unit: 0.04 gives 40 and 0.6 gives 600. Rounding
        // takes up the float error of the corners.
        EXPECT_EQ(double(item->GetAbout()->m_Product.width), std::nearbyint((hi.y - lo.y) * 1000.0)) << c.Turn;
        EXPECT_EQ(double(item->GetAbout()->m_Product.depth), std::nearbyint((hi.z - lo.z) * 1000.0)) << c.Turn;
        tree.DeleteAll();
    }
    // Points that make no overlap with it, or would swallow it whole, change nothing.
    CFurnitureNode *item = TopLevelNode(&tree, InsertToScene(*top, &tree, 0));
    const D3DMATRIX before = item->GetAbout()->m_mWorld;
    EXPECT_FALSE(TrimLongItem(&tree, item, {}));
    EXPECT_FALSE(TrimLongItem(&tree, item, {{0, 0, 0}, {3, 0, 0}}));
    std::vector<D3DVECTOR> whole;
    const CFurnitureAbout *a = item->GetAbout();
    // The item's box against itself gives points over its full length, which would leave nothing
    // to keep.
    BoxesOverlap(a->m_vMin, a->m_vMax, a->m_mWorld, a->m_vMin, a->m_vMax, a->m_mWorld, &whole);
    EXPECT_FALSE(TrimLongItem(&tree, item, whole));
    // All sixteen floats are compared byte for byte, so a refused trim may not even rewrite the
    // matrix with rounded values.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(&before), 64),
              QByteArray(reinterpret_cast<const char *>(&item->GetAbout()->m_mWorld), 64));
}

TEST(ObjectsBoxes, OverlapAndItsPoints)
{
    const D3DMATRIX one = IdentityMatrix();
    D3DMATRIX moved = TranslationMatrix({0.5f, 0, 0}), apart = TranslationMatrix({2, 0, 0}), turned;
    SetRotateYMatrix(turned, float(M_PI / 4));
    struct TCase {
        D3DMATRIX Second;
        bool Overlap;
        // Boxes that only touch, as with the shift of 1, count as overlapping, and their points
        // have no extent along X.
        float Ex; // extent of the points along X
    } cases[] = {{one, true, 1}, {moved, true, 0.5f}, {apart, false, 0}, {TranslationMatrix({1, 0, 0}), true, 0}};
    for (const TCase &c : cases) {
        std::vector<D3DVECTOR> points;
        EXPECT_EQ(BoxesOverlap({0, 0, 0}, {1, 1, 1}, one, {0, 0, 0}, {1, 1, 1}, c.Second, &points), c.Overlap);
        if (!c.Overlap) continue;
        // With no points at all these start values give a negative extent, so an overlap reported
        // without points fails too.
        float lo = 1e9f, hi = -1e9f;
        for (const D3DVECTOR &p : points) lo = std::min(lo, p.x), hi = std::max(hi, p.x);
        EXPECT_NEAR(hi - lo, c.Ex, 1e-4);
    }
    // A box turned inside a larger one overlaps it though no corner of the larger is inside.
    EXPECT_TRUE(BoxesOverlap({-5, -5, -5}, {5, 5, 5}, one, {0, 0, 0}, {1, 1, 1}, turned, nullptr));
}
