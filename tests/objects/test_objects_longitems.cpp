// Long items run between two picked ends: the run's sides, its refusal without direction, and
// the insertion that stretches, seats, pushes and undoes as one step.
#include "ObjectsFixture.h"

#include "infotree/InfoRegistry.h"
#include "objects/Anchors.h"
#include "objects/LongItems.h"
#include "objects/ObjectTables.h"

#include <cmath>

using namespace Objects;

namespace {
// The object's box in the room (its own box through its world matrix).
void WorldBox(CFurnitureNode *n, D3DVECTOR &lo, D3DVECTOR &hi)
{
    StartEmptyBox(lo, hi);
    const CFurnitureAbout *a = n->GetAbout();
    // The bits of i choose the corner: 5 is largest x, smallest y, largest z. All eight are
    // carried into the room because a turned object may have its extreme point at any of them.
    for (int i = 0; i < 8; ++i) {
        const D3DVECTOR c{(i & 1) ? a->m_vMax.x : a->m_vMin.x, (i & 2) ? a->m_vMax.y : a->m_vMin.y,
                          (i & 4) ? a->m_vMax.z : a->m_vMin.z};
        WidenBox(lo, hi, WorldPoint(n, c));
    }
}

TRunEnd Wall(D3DVECTOR a, D3DVECTOR b)
{
    TRunEnd e;
    e.P[0] = a;
    e.P[1] = b;
    e.OnWall = true;
    return e;
}

// A unit 0.6 wide and 0.56 deep whose box starts at x on the floor.
TRunEnd Unit(float x)
{
    TRunEnd e;
    e.P[0] = D3DVECTOR{0, 0, 0};
    e.P[1] = D3DVECTOR{0.6f, 0.85f, 0.56f};
    e.Matrix = TranslationMatrix(D3DVECTOR{x, 0, 0});
    return e;
}

void ExpectPoint(const D3DVECTOR &p, float x, float z, const char *what)
{
    EXPECT_NEAR(p.x, x, 1e-5) << what;
    EXPECT_NEAR(p.y, 0, 1e-6) << what;
    EXPECT_NEAR(p.z, z, 1e-5) << what;
}
}

TEST(LongItemRun, ObjectEndsAreTheirOuterSidesWhicheverOrderTheyArePicked)
{
    // Units at 0 and 1.8 cover 0 to 0.6 and 1.8 to 2.4, so the run goes from 0 to 2.4. Picking
    // them the other way round exchanges A and B but not the span.
    struct {
        float First, Second, Ax, Bx;
    } cases[] = {{0, 1.8f, 0, 2.4f}, {1.8f, 0, 2.4f, 0}, {0, 0.6f, 0, 1.2f}};
    for (const auto &c : cases) {
        const auto run = ComputeRun(Unit(c.First), Unit(c.Second));
        ASSERT_TRUE(run);
        ExpectPoint(run->A1, c.Ax, 0, "A1");
        ExpectPoint(run->A2, c.Ax, 0.56f, "A2");
        ExpectPoint(run->B1, c.Bx, 0, "B1");
        ExpectPoint(run->B2, c.Bx, 0.56f, "B2");
        EXPECT_FALSE(run->Swapped);
    }
}

TEST(LongItemRun, CrossedWallEdgesAreUncrossedAndAnUprightEdgeGivesNoRun)
{
    const TRunEnd first = Wall({0, 0, 0}, {0, 0, 0.6f});
    const auto straight = ComputeRun(first, Wall({3, 0, 0}, {3, 0, 0.6f}));
    const auto crossed = ComputeRun(first, Wall({3, 0, 0.6f}, {3, 0, 0}));
    ASSERT_TRUE(straight && crossed);
    EXPECT_FALSE(straight->Swapped);
    // Joining z 0 to 0.6 and 0.6 to 0 would cross the two long sides. The first end gives way: A1
    // moves to 0.6, A2 to 0, and Swapped records it.
    EXPECT_TRUE(crossed->Swapped);
    ExpectPoint(crossed->A1, 0, 0.6f, "A1");
    ExpectPoint(crossed->A2, 0, 0, "A2");

    // An upright wall edge (a corner) meets the floor in one point: the run has no direction.
    const TRunEnd corner = Wall({1, 0, 0}, {1, 2.5f, 0});
    EXPECT_FALSE(EndHasDirection(corner));
    EXPECT_FALSE(ComputeRun(corner, Unit(2)));
    // As the second end it only marks where the run stops.
    EXPECT_TRUE(ComputeRun(Unit(2), corner));
    // Without depth the two points on the object's side fall together, so its width of 0.6 does
    // not help.
    TRunEnd flat = Unit(0);
    flat.P[1].z = 0;
    EXPECT_FALSE(EndHasDirection(flat));
}

class TObjectsLongItems : public TObjectsTest {
protected:
    // Info trees have to be enabled before one is created for the tree, and TearDown goes the
    // other way round. It clears the undo list first, while the info tree still exists.
    void SetUp() override
    {
        TObjectsTest::SetUp();
        InfoFurniture::EnableInfoTrees();
        ASSERT_TRUE(InfoFurniture::CreateInfoTree(&tree));
        units = Folder(QString::fromUtf8("Модули"));
        tops = Folder(QString::fromUtf8("Столешницы"), 4);
        unit = Product(QString::fromUtf8("Тумба"), "U", units);
        unit->SetModelStream(BoxStream(0, 0, 0, 0.6f, 0.85f, 0.56f), kModelFormatVersion);
        top = Product(QString::fromUtf8("Столешница 1200"), "TOP", tops);
        top->SetModelStream(BoxStream(0, 0, 0, 1.2f, 0.038f, 0.6f), kModelFormatVersion);
    }
    void TearDown() override
    {
        UndoRedo::ClearUndo();
        InfoFurniture::DeleteInfoTree(&tree);
        InfoFurniture::DisableInfoTrees();
        TObjectsTest::TearDown();
    }
    // Inserts the product and then shifts it so that the lowest corner of its room box is at x, 0,
    // 0, wherever insertion placed it.
    CFurnitureNode *UnitAt(TDBRowObjectProduct *product, float x)
    {
        CFurnitureNode *n = TopLevelNode(&tree, InsertToScene(*product, &tree, 0));
        D3DVECTOR lo, hi;
        WorldBox(n, lo, hi);
        D3DMATRIX m = n->GetAbout()->m_mLocal;
        m(3, 0) += x - lo.x;
        m(3, 1) -= lo.y;
        m(3, 2) -= lo.z;
        tree.SetNodeMatrix(n, m);
        tree.ApplyMatrix(n, nullptr);
        return n;
    }
    TRunEnd EndOf(CFurnitureNode *n)
    {
        TRunEnd e;
        e.P[0] = n->GetAbout()->m_vMin;
        e.P[1] = n->GetAbout()->m_vMax;
        e.Matrix = n->GetAbout()->m_mWorld;
        return e;
    }
    // up and depth lead from the unit's top corner at its largest z to the item's centre. With the
    // unit 0.85 high and 0.56 deep, 0.019 and -0.26 give y 0.869 and z 0.30, which puts a 0.6 deep
    // item at z 0 to 0.6. The turn is the identity.
    TDBRowAnchor *Row(const QString &base, const QString &item, int32_t priority, float up, float depth, float offsetX = 0)
    {
        TDBRowAnchor *a = db->DBTableAnchors->NewRow(nullptr);
        a->Article = base;
        a->AnchorArticle = item;
        a->OX[0] = a->OY[1] = a->OZ[2] = 1;
        a->AnchorY = up;
        a->AnchorZ = depth;
        a->Offset[0] = offsetX;
        a->SetPriority(priority);
        a->IsModified = true;
        a->Post();
        return a;
    }
    std::vector<CFurnitureNode *> Insert(CFurnitureNode *first, CFurnitureNode *second, std::vector<TDBRowObjectProduct *> items,
                                         bool rows = true)
    {
        const auto run = ComputeRun(EndOf(first), EndOf(second));
        // The fatal ASSERT macros need a void function, so a missing run is reported here and
        // answered with an empty list.
        EXPECT_TRUE(run);
        return run ? InsertLongItems(anchors, items, *run, rows ? db->DBTableAnchors : nullptr, {}) : std::vector<CFurnitureNode *>{};
    }
    CFurnitureTree tree;
    TAnchorsInfo anchors{&tree};
    TDBRowObjectCatalogue *units = nullptr, *tops = nullptr;
    TDBRowObjectProduct *unit = nullptr, *top = nullptr;
};

TEST_F(TObjectsLongItems, AWorktopSpansTheRunAtItsAnchorRowAndUndoesAsOneStep)
{
    CFurnitureNode *left = UnitAt(unit, 0), *right = UnitAt(unit, 1.8f);
    Row("U", "TOP", 0, 0.019f, -0.26f);
    UndoRedo::ClearUndo();
    const auto items = Insert(right, left, {top});
    ASSERT_EQ(items.size(), 1u);
    D3DVECTOR lo, hi;
    WorldBox(items[0], lo, hi);
    // From the outer side of one unit to the outer side of the other, on their tops, flush
    // with their backs.
    EXPECT_NEAR(lo.x, 0, 1e-4);
    EXPECT_NEAR(hi.x, 2.4, 1e-4);
    EXPECT_NEAR(lo.y, 0.85, 1e-4);
    EXPECT_NEAR(hi.y, 0.888, 1e-4);
    EXPECT_NEAR(lo.z, 0, 1e-4);
    EXPECT_NEAR(hi.z, 0.6, 1e-4);
    const PRODUCTDESCRIPTION &d = items[0]->GetAbout()->m_Product;
    EXPECT_EQ(d.catalogueType, 4);
    // The sizes describe the stretched item, not the product's 1200: height is the length along X,
    // 2400, and width the thickness, 38.
    EXPECT_EQ(double(d.height), 2400);
    EXPECT_EQ(double(d.width), 38);
    EXPECT_EQ(double(d.depth), 600);
    EXPECT_EQ(TopCount(tree), 3);

    UndoRedo::Undo();
    EXPECT_EQ(TopCount(tree), 2);
    UndoRedo::Redo();
    EXPECT_EQ(TopCount(tree), 3);
}

TEST_F(TObjectsLongItems, PlacementFollowsTheBestRowsOrTheFloorWithoutAny)
{
    // CentreY follows from the unit's height of 0.85: the higher priority number wins and gives
    // 0.85 + 0.019 = 0.869, two equal rows give 0.85 + (0 + 0.1) / 2 = 0.9. Without rows the
    // item's centre, not its underside, lies at floor level.
    struct {
        const char *Name;
        std::vector<std::pair<int32_t, float>> Rows; // priority, height above the unit's top corner
        float CentreY;
    } cases[] = {{"no rows", {}, 0},
                 {"priority 2 over 1", {{1, 0.5f}, {2, 0.019f}}, 0.869f},
                 {"equal rows averaged", {{0, 0.0f}, {0, 0.1f}}, 0.9f}};
    for (const auto &c : cases) {
        // The loop runs over a copy, because DeleteRow changes the list of rows while it is
        // walked.
        for (TDBRowAnchor *r : std::vector<TDBRowAnchor *>(db->DBTableAnchors->Rows)) db->DBTableAnchors->DeleteRow(r);
        for (const auto &[priority, up] : c.Rows) Row("U", "TOP", priority, up, -0.26f);
        while (tree.GetFirst()) tree.DeleteNode(tree.GetFirst());
        CFurnitureNode *left = UnitAt(unit, 0), *right = UnitAt(unit, 0.6f);
        const auto items = Insert(left, right, {top});
        ASSERT_EQ(items.size(), 1u) << c.Name;
        D3DVECTOR lo, hi;
        WorldBox(items[0], lo, hi);
        EXPECT_NEAR((lo.x + hi.x) / 2, 0.6, 1e-4) << c.Name;
        EXPECT_NEAR(hi.x - lo.x, 1.2, 1e-4) << c.Name;
        EXPECT_NEAR((lo.y + hi.y) / 2, c.CentreY, 1e-4) << c.Name;
    }
}

TEST_F(TObjectsLongItems, AnOffsetRowMovesItsUnitPushesTheNextAndLengthensTheItem)
{
    auto *first = Product(QString::fromUtf8("Тумба угловая"), "U1", units);
    first->SetModelStream(BoxStream(0, 0, 0, 0.6f, 0.85f, 0.56f), kModelFormatVersion);
    CFurnitureNode *a = UnitAt(first, 0), *b = UnitAt(unit, 0.6f);
    // The offset of 0.05 moves U1 to 0.05 to 0.65, which pushes the next unit from 0.6 to 0.65 and
    // its end to 1.25. The item still starts at 0, so it grows from 1.2 to 1.25.
    Row("U1", "TOP", 0, 0.019f, -0.26f, 0.05f);
    Row("U", "TOP", 0, 0.019f, -0.26f);
    const auto items = Insert(a, b, {top});
    ASSERT_EQ(items.size(), 1u);
    D3DVECTOR lo, hi;
    WorldBox(a, lo, hi);
    EXPECT_NEAR(lo.x, 0.05, 1e-4);
    WorldBox(b, lo, hi);
    EXPECT_NEAR(lo.x, 0.65, 1e-4);
    WorldBox(items[0], lo, hi);
    EXPECT_NEAR(lo.x, 0, 1e-4);
    EXPECT_NEAR(hi.x, 1.25, 1e-4);
    // One undo step takes the item away and puts both units back.
    UndoRedo::Undo();
    EXPECT_EQ(TopCount(tree), 2);
    // The world matrices that WorldBox reads have to be worked out again after the undo, before
    // anything is measured.
    tree.ApplyAllMatrices();
    WorldBox(a, lo, hi);
    EXPECT_NEAR(lo.x, 0, 1e-5);
    WorldBox(b, lo, hi);
    EXPECT_NEAR(lo.x, 0.6, 1e-5);
}

TEST_F(TObjectsLongItems, AnItemWithoutLengthIsSkippedAndTheOthersGoOn)
{
    auto *flat = Product(QString::fromUtf8("Планка"), "FLAT", tops);
    // Both x values are 0.3, so the model has no length that could be scaled to the run of 1.2. It
    // comes first in the list, which shows that skipping it does not stop the rest.
    flat->SetModelStream(BoxStream(0.3f, 0, 0, 0.3f, 0.04f, 0.6f), kModelFormatVersion);
    CFurnitureNode *left = UnitAt(unit, 0), *right = UnitAt(unit, 0.6f);
    const auto items = Insert(left, right, {flat, top});
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->GetAbout()->m_Product.article, QStringLiteral("TOP"));
    EXPECT_EQ(TopCount(tree), 3);
    UndoRedo::Undo();
    EXPECT_EQ(TopCount(tree), 2);
}

TEST_F(TObjectsLongItems, OffersTheProductsOfLongItemFoldersButNotVirtualOnes)
{
    auto *panels = Folder(QString::fromUtf8("Панели"), 7);
    // The inner folder has type 0 itself and counts as a long-item folder through its parent of
    // type 4.
    auto *inner = Folder(QString::fromUtf8("Узкие"), 0, tops);
    auto *panel = Product(QString::fromUtf8("Панель"), "P", panels);
    auto *narrow = Product(QString::fromUtf8("Узкая"), "N", inner);
    Product("Virtual", "V", tops);
    const auto offered = LongItemsOnOffer(*db);
    // The comparison includes the order. The unit is missing because its folder is no long-item
    // folder, and the product named Virtual is missing although its folder is one.
    EXPECT_EQ(offered, (std::vector<TDBRowObjectProduct *>{top, panel, narrow}));
}

TEST_F(TObjectsLongItems, PickingRefusesAnUprightFirstEndAndGoesOn)
{
    TLongItemPicker picker(&tree);
    QStringList said;
    std::vector<TRun> runs;
    picker.ShowMessage = [&](const QString &text) { said << text; };
    picker.OnRun = [&](TDBRowObjectProduct *product, const TRun &run) {
        EXPECT_EQ(product, top);
        runs.push_back(run);
    };
    // Not armed: a press is not the picker's.
    EXPECT_FALSE(picker.TakeEnd(Unit(0)));
    TDBRowObjectProduct *chosen = top;
    EXPECT_FALSE(picker.OnBeforeInsertProduct(&tree, chosen, units)); // not a long-item folder
    EXPECT_EQ(chosen, top);
    // Arming takes the product over: chosen becomes null, leaving the caller nothing to insert in
    // the ordinary way, and OnRun gets the product later. State is 1 while the first end is
    // awaited, 2 for the second and 0 when idle.
    ASSERT_TRUE(picker.OnBeforeInsertProduct(&tree, chosen, tops));
    EXPECT_EQ(chosen, nullptr);
    EXPECT_EQ(picker.State(), 1);

    // True means the press was used up, not that the end was accepted. The refused corner leaves
    // the state at 1 and produces one message.
    EXPECT_TRUE(picker.TakeEnd(Wall({1, 0, 0}, {1, 2.5f, 0})));
    EXPECT_EQ(picker.State(), 1);
    EXPECT_EQ(said.size(), 1);
    EXPECT_TRUE(picker.TakeEnd(Wall({0, 0, 0}, {0, 0, 0.6f})));
    EXPECT_EQ(picker.State(), 2);
    // The second end may be upright: it only marks where the run stops.
    EXPECT_TRUE(picker.TakeEnd(Wall({3, 0, 0.3f}, {3, 2.5f, 0.3f})));
    EXPECT_EQ(picker.State(), 0);
    ASSERT_EQ(runs.size(), 1u);
    ExpectPoint(runs[0].B1, 3, 0.3f, "B1");
}
