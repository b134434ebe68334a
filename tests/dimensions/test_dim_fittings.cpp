// The fitting item and its instruments: the record against hand-built bytes, the copy in the
// scene tree, moving with the line of sight and the axis locks, the arrow keys, turning about
// the base point, copies stamped and a mirrored copy that is the true reflection.
#include "DimFixture.h"

#include "dimensions/FittingInstruments.h"
#include "dimensions/DimensionBase.h"
#include "dimensions/SizeFurniture.h"
#include "dimensions/SizeNote.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureBrush.h"
#include "scene/FurnitureTree.h"
#include "scene/ModelParts.h"
#include "scene/Shkaf.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Dimensions;

namespace test_dim_fittings {

CDataNode *AddFittingBox(CFurnitureTree &tree, float size, float x = 0, const char *name = "Box")
{
    CDataNode *leaf = tree.AddData(new CFurnitureBrush(std::move(*MakeBoxObject(size, 0, 0, 0))));
    leaf->GetAbout()->m_Product.name = QString::fromLatin1(name);
    leaf->GetAbout()->m_vPosition.x = x;
    leaf->GetAbout()->UpdateMatrix();
    tree.ApplyAllMatrices();
    return leaf;
}

std::vector<D3DVECTOR> WorldVertices(CFurnitureNode *node)
{
    std::vector<D3DVECTOR> out;
    for (const ObjVertex &v : node->GetData()->pData->parts[0].vertices) {
        D3DVECTOR p{v.x, v.y, v.z};
        TransformPoint(p, p, node->GetAbout()->m_mWorld);
        out.push_back(p);
    }
    return out;
}

TDimMouse MouseOn(const DimFixture::TTopView &views, int x, int y)
{
    TDimMouse m;
    m.X = x;
    m.Y = y;
    views.Ray(x, y, m.Origin, m.Direction);
    return m;
}

// A base over a scene with a 200 mm box at the origin and a fitting item (a 20 mm cube with
// two holes) whose copy stands at x = 50 mm, inside the box.
struct TFittingScene : ::testing::Test {
    DimFixture::TTopView Views;
    CFurnitureTree Scene;
    CDataNode *Box = AddFittingBox(Scene, 0.2f);
    std::unique_ptr<TSizeBaze> Base = std::make_unique<TSizeBaze>(&Views);
    TSizeFurniture *Item = nullptr;

    void SetUp() override
    {
        Base->SetTree(&Scene);
        Base->SetBindTree(&Scene);
        Item = static_cast<TSizeFurniture *>(Base->CreateSize(9, nullptr));
        AddFittingBox(Item->PrivateTree(), 0.02f, 0, "Hinge");
        Item->Holes = {{{0, 0.01f, 0}, {0, -1, 0}}, {{0.005f, 0, 0}, {1, 0, 0}}};
        Item->Offset = {0.05f, 0, 0};
        Item->Visible = true;
        Item->Rebuild(&Scene);
    }
    void TearDown() override { Base.reset(); }
};

TEST_F(TFittingScene, TheCopyStandsInTheSceneAsAServiceObjectAndGoesWithTheItem)
{
    ASSERT_TRUE(Item->CopyNode());
    EXPECT_EQ(Scene.Count(), 2);
    EXPECT_EQ(Item->CopyNode()->GetAbout()->m_Product.name, QStringLiteral("\n"));
    EXPECT_TRUE(Item->StandsForNode(Item->CopyKey));
    EXPECT_NEAR(Item->GetCenter().x, 0.05, 1e-6);
    EXPECT_TRUE(Item->IsInView(0));
    // Attached again: still one copy.
    Item->AttachToTree(&Scene, 0);
    EXPECT_EQ(Scene.Count(), 2);
    // A world hole goes through the placement.
    const TWorldHole h = Item->GetWorldHole(1);
    EXPECT_NEAR(h.Point.x, 0.055, 1e-6);
    EXPECT_NEAR(h.Direction.x, 1, 1e-6);
    Base->DeleteSize(Item);
    EXPECT_EQ(Scene.Count(), 1);
}

TEST_F(TFittingScene, ACopyOverlappingNothingWhoseOwnerIsGoneLeavesAtTheNextAttach)
{
    Item->OwnerKey = 987654;
    Item->Offset = {1, 0, 0};
    Item->AttachToTree(&Scene, 0);
    EXPECT_FALSE(Item->CopyNode());
    EXPECT_EQ(Scene.Count(), 1);
    EXPECT_EQ(Base->Items().size(), 1u);
    // Inside the box it stays whoever owns it.
    Item->Offset = {0.05f, 0, 0};
    Item->AttachToTree(&Scene, 0);
    EXPECT_TRUE(Item->CopyNode());
}

TEST_F(TFittingScene, TheRecordMatchesItsTableAndReadsBackWhole)
{
    Item->ScaleA = {1, 2, 3};
    Item->RotationA = {0.5f, 0, 0};
    Item->ScaleB = {1, 1, 1};
    Item->RotationB = {0, 0.25f, 0};
    Item->DragOffset = {0.001f, 0, 0};
    Item->OwnerKey = Box->GetKey();
    // The tree image as the scene writes it (its own format, checked with the scene).
    CFurnitureTree &same = Item->PrivateTree();
    const int32_t imageSize = same.MemorySize(CFurnitureTree::WithContent);
    const QByteArray image = DimFixture::Written(imageSize, [&](TMemoryCursor &c) { same.WriteObjects(c, CFurnitureTree::WithContent); });
    using DimFixture::Le;
    using DimFixture::Point;
    const QByteArray body = image + Point(1, 2, 3) + Point(0.05f, 0, 0) + Point(0.5f, 0, 0) + Point(1, 1, 1) +
                            Point(0, 0.25f, 0) + Point(0.001f, 0, 0) + Le<int32_t>(Item->CopyKey) + Le<int32_t>(Box->GetKey()) +
                            Le<uint32_t>(2) + Point(0, 0.01f, 0) + Point(0, -1, 0) + Point(0.005f, 0, 0) + Point(1, 0, 0);
    const QByteArray expected = DimFixture::Hex("09 FFFFFFFF 00000000 15000000 00000000 FFFFFFFF") + body;
    ASSERT_EQ(Item->GetStreamSize(0), expected.size());
    EXPECT_EQ(Item->StreamSize(0), imageSize + 84 + 48);
    const QByteArray written = DimFixture::Written(Item->GetStreamSize(0), [&](TMemoryCursor &c) { Item->Write(c, 0); });
    EXPECT_EQ(written.toHex(), expected.toHex());

    // Read into another base over another scene: the copy comes again, placed the same.
    CFurnitureTree other;
    AddFittingBox(other, 0.2f);
    TSizeBaze base(&Views);
    base.SetTree(&other);
    TMemoryCursor r = TMemoryCursor::ForRead(expected);
    auto *read = static_cast<TSizeFurniture *>(base.CreateSize(9, nullptr));
    read->Read(r, 0);
    EXPECT_TRUE(r.AtEnd());
    ASSERT_EQ(read->Holes.size(), 2u);
    EXPECT_EQ(read->Holes[1].Direction.x, 1.f);
    EXPECT_EQ(read->ScaleA.z, 3.f);
    EXPECT_EQ(read->RotationB.y, 0.25f);
    EXPECT_TRUE(read->Visible);
    ASSERT_TRUE(read->CopyNode());
    EXPECT_EQ(other.Count(), 2);
    // The copy got a fresh key in the other scene; the record keeps the key it was read with,
    // read and written again, drawn in between or not.
    EXPECT_NE(read->CopyKey, Item->CopyKey);
    const auto rewritten = [](TSizeMinimum &item) { return DimFixture::Written(item.GetStreamSize(0), [&](TMemoryCursor &c) { item.Write(c, 0); }); };
    EXPECT_EQ(rewritten(*read).toHex(), expected.toHex());
    for (const bool draw : {false, true}) {
        QByteArray last = expected;
        for (int round = 0; round < 3; ++round) {
            TSizeBaze next(&Views);
            next.SetTree(&other);
            TMemoryCursor c = TMemoryCursor::ForRead(last);
            auto *item = static_cast<TSizeFurniture *>(next.CreateSize(9, nullptr));
            item->Read(c, 0);
            if (draw) DimFixture::PaintBase(next);
            last = rewritten(*item);
            EXPECT_EQ(last.toHex(), expected.toHex()) << draw << " " << round;
        }
    }
    // A copy made by the stamp instrument is a new item: its record holds its own copy's key.
    auto *stamped = CopyFittingItem(base, *read);
    ASSERT_TRUE(stamped->CopyNode());
    const QByteArray stampedRecord = rewritten(*stamped);
    const int keyAt = 21 + imageSize + 72;
    int32_t stampedKey = 0;
    std::memcpy(&stampedKey, stampedRecord.constData() + keyAt, 4);
    EXPECT_EQ(stampedKey, stamped->CopyKey);

    // Every cut record is refused.
    for (int n = 0; n < expected.size(); ++n) {
        TSizeBaze cut(&Views);
        const QByteArray prefix = expected.left(n);
        TMemoryCursor c = TMemoryCursor::ForRead(prefix);
        EXPECT_ANY_THROW(cut.CreateSize(9, nullptr)->Read(c, 0)) << n;
    }
}

TEST_F(TFittingScene, DraggingNeverMovesAlongTheLineOfSightAndTheLocksHoldIt)
{
    // The base point on the copy's corner, then the mouse 30 px right and 40 px down.
    Item->PickBasePoint(MouseOn(Views, 160, 110));
    const D3DVECTOR start = Item->CopyNode()->GetAbout()->m_vPosition;
    struct TCase {
        uint8_t Locks;
        double Dx, Dz;
    } const cases[] = {{0, 0.03, 0.04}, {TSizeFurniture::LockX, 0.03, 0}, {TSizeFurniture::LockZ, 0, 0.04},
                       {TSizeFurniture::LockX | TSizeFurniture::LockY, 0, 0}};
    for (const TCase &c : cases) {
        TSizeFurniture::AxisLocks = c.Locks;
        Item->MoveStep(MouseOn(Views, 190, 150));
        const D3DVECTOR p = Item->CopyNode()->GetAbout()->m_vPosition;
        EXPECT_NEAR(p.x - start.x, c.Dx, 1e-3) << int(c.Locks);
        EXPECT_NEAR(p.z - start.z, c.Dz, 1e-3) << int(c.Locks);
        EXPECT_EQ(p.y, start.y) << int(c.Locks);
    }
    TSizeFurniture::AxisLocks = 0;
    // X held and released through the keys.
    Base->CurrentItem = Item;
    int key = 0x58;
    Item->KeyDown(key, 0);
    EXPECT_EQ(TSizeFurniture::AxisLocks, TSizeFurniture::LockX);
    Base->KeyUp(key, 0);
    EXPECT_EQ(TSizeFurniture::AxisLocks, 0);
}

TEST_F(TFittingScene, EachArrowKeyMovesTheSelectedCopyOneMillimetreOnTheScreen)
{
    Base->CurrentItem = Item;
    struct TCase {
        int Key;
        double Dx, Dy;  // screen pixels at 1 px/mm
    } const cases[] = {{0x25, -1, 0}, {0x26, 0, -1}, {0x27, 1, 0}, {0x28, 0, 1}};
    for (const TCase &c : cases) {
        QPointF before, after;
        Views.Project(Item->GetCenter(), before);
        int key = c.Key;
        Base->KeyDown(key, 0);
        Views.Project(Item->GetCenter(), after);
        EXPECT_NEAR(after.x() - before.x(), c.Dx, 1e-3) << c.Key;
        EXPECT_NEAR(after.y() - before.y(), c.Dy, 1e-3) << c.Key;
    }
    // Not the selected item: keys do nothing.
    Base->CurrentItem = nullptr;
    const D3DVECTOR before = Item->DragOffset;
    int key = 0x27;
    Base->KeyDown(key, 0);
    EXPECT_EQ(Item->DragOffset.x, before.x);
}

TEST_F(TFittingScene, TurningKeepsTheBasePointOnItsSpotOfTheFitting)
{
    Item->BasePoint = {0.06f, 0.01f, 0.01f};
    D3DMATRIX inverse;
    ASSERT_GE(InvertMatrix(inverse, Item->PlacementMatrix()), 0);
    D3DVECTOR local;
    TransformPoint(local, Item->BasePoint, inverse);
    Item->SetRotation({0.3f, 1.1f, -0.4f});
    ASSERT_GE(InvertMatrix(inverse, Item->PlacementMatrix()), 0);
    D3DVECTOR now;
    TransformPoint(now, Item->BasePoint, inverse);
    EXPECT_NEAR(now.x, local.x, 1e-5);
    EXPECT_NEAR(now.y, local.y, 1e-5);
    EXPECT_NEAR(now.z, local.z, 1e-5);
    EXPECT_NEAR(Item->CopyNode()->GetAbout()->m_vAngles.y, 1.1, 1e-6);
}

TEST_F(TFittingScene, InstrumentsNeedASelectedFittingItem)
{
    // The plain instrument: true only once after another one ran.
    EXPECT_FALSE(Base->SelectInstrument(0));
    for (int mode : {1, 2, 3}) {
        Base->CurrentItem = nullptr;
        EXPECT_FALSE(Base->SelectInstrument(mode)) << mode;
        EXPECT_EQ(Base->InstrumentIndex(), 0);
    }
    Base->CurrentItem = Base->CreateSize(2, nullptr);
    EXPECT_FALSE(Base->SelectInstrument(2));
    EXPECT_EQ(Base->InstrumentIndex(), 0);
    Base->CurrentItem = Item;
    for (int mode : {1, 2, 3}) {
        EXPECT_TRUE(Base->SelectInstrument(mode)) << mode;
        EXPECT_EQ(Base->InstrumentIndex(), mode);
        EXPECT_TRUE(Base->SelectInstrument(0));
        EXPECT_FALSE(Base->SelectInstrument(0));
    }
    // Cancel only switches a running instrument off.
    Base->StartCreate(3, 0, 1);
    Base->CurrentItem = Item;
    Base->SelectInstrument(5);
    Base->Cancel();
    EXPECT_EQ(GetSizeState(), 1);
    Base->Cancel();
    EXPECT_EQ(GetSizeState(), 0);
}

TEST_F(TFittingScene, MovingPicksABasePointThenFollowsTheMouseAndEnds)
{
    Base->CurrentItem = Item;
    ASSERT_TRUE(Base->SelectInstrument(1));
    const float x0 = Item->CopyNode()->GetAbout()->m_vPosition.x;
    Base->MouseMove(0, 160, 110);
    Base->MouseUp(0, 0, 160, 110);
    Base->MouseMove(0, 180, 110);
    EXPECT_NEAR(Item->CopyNode()->GetAbout()->m_vPosition.x - x0, 0.02, 1e-3);
    Base->MouseUp(0, 0, 180, 110);
    EXPECT_EQ(Base->InstrumentIndex(), 0);
    EXPECT_EQ(Base->Items().size(), 1u);
}

TEST_F(TFittingScene, CopiesAccumulateAndLeavingTheModeDropsTheOneFollowingTheMouse)
{
    Base->CurrentItem = Item;
    ASSERT_TRUE(Base->SelectInstrument(2));
    Base->MouseMove(0, 160, 110);
    Base->MouseUp(0, 0, 160, 110);
    for (int i = 1; i <= 3; ++i) {
        Base->MouseMove(0, 160, 110 + 50 * i);
        Base->MouseUp(0, 0, 160, 110 + 50 * i);
    }
    // The source, three placed copies and one following the mouse.
    EXPECT_EQ(Base->Items().size(), 5u);
    EXPECT_EQ(Scene.Count(), 6);
    Base->SelectInstrument(0);
    EXPECT_EQ(Base->Items().size(), 4u);
    EXPECT_EQ(Scene.Count(), 5);
    // The placed copies stand 50 mm apart down the view.
    for (int i = 1; i <= 3; ++i) {
        auto *copy = static_cast<TSizeFurniture *>(Base->Items()[size_t(i)].get());
        EXPECT_NEAR(copy->GetCenter().z - Item->GetCenter().z, 0.05 * i, 1e-3) << i;
    }
}

// Delete on the selected item while an instrument works on it: the instrument ends with the
// item, and the next mouse move reaches the items, not the freed one.
TEST_F(TFittingScene, DeletingTheItemEndsTheInstrumentThatHoldsIt)
{
    struct TCase {
        int Mode;
        int Releases; // before the key: 0 picks nothing yet, 1 has the base point (and a copy)
        size_t Left;  // items after the key: a mirrored copy begun stays, a stamped one follows its source
    };
    for (const TCase c : {TCase{1, 0, 0}, TCase{1, 1, 0}, TCase{2, 0, 0}, TCase{2, 1, 0}, TCase{3, 0, 0}, TCase{3, 1, 1}}) {
        SCOPED_TRACE(testing::Message() << "mode " << c.Mode << ", releases " << c.Releases);
        Base->ClearSizes();
        SetUp();
        Base->BeginEdit();
        Base->CurrentItem = Item;
        ASSERT_TRUE(Base->SelectInstrument(c.Mode));
        Base->MouseMove(0, 160, 110);
        for (int i = 0; i < c.Releases; ++i) Base->MouseUp(0, 0, 160, 110 + 40 * i);
        int key = 46;
        Base->KeyUp(key, 0);
        EXPECT_EQ(Base->InstrumentIndex(), 0);
        EXPECT_EQ(Base->Items().size(), c.Left);
        EXPECT_EQ(Scene.Count(), int(1 + c.Left));
        Base->MouseMove(0, 200, 140);
        Base->MouseUp(0, 0, 200, 140);
        EXPECT_EQ(Base->Items().size(), c.Left);
    }
}

TEST_F(TFittingScene, TheMirroredCopyIsTheTrueReflectionAcrossTheDrawnPlane)
{
    // A turned and scaled source: the turn by pi with a negative Y scale would not do here.
    Item->RotationA = {0.4f, 0.7f, 0.2f};
    Item->ScaleA = {1, 1.5f, 0.5f};
    Item->ApplyPlacement();
    Base->CurrentItem = Item;
    ASSERT_TRUE(Base->SelectInstrument(3));
    // P0 at (300, 150) px = (0.2, 0.05) m in x, z; the line drawn down the view, so the plane is x = 0.2.
    Base->MouseMove(0, 300, 150);
    Base->MouseUp(0, 0, 300, 150);
    auto *copy = static_cast<TSizeFurniture *>(Base->Items().back().get());
    ASSERT_NE(copy, Item);
    Base->MouseMove(0, 300, 350);
    Base->MouseUp(0, 0, 300, 350);
    EXPECT_EQ(Base->InstrumentIndex(), 0);
    const auto source = WorldVertices(Item->CopyNode()), mirrored = WorldVertices(copy->CopyNode());
    ASSERT_EQ(source.size(), mirrored.size());
    for (size_t i = 0; i < source.size(); ++i) {
        EXPECT_NEAR(mirrored[i].x, 0.4 - source[i].x, 1e-5) << i;
        EXPECT_NEAR(mirrored[i].y, source[i].y, 1e-5) << i;
        EXPECT_NEAR(mirrored[i].z, source[i].z, 1e-5) << i;
    }
    // A release with the mouse on P0 finishes nothing.
    Base->CurrentItem = Item;
    ASSERT_TRUE(Base->SelectInstrument(3));
    Base->MouseMove(0, 300, 150);
    Base->MouseUp(0, 0, 300, 150);
    Base->MouseMove(0, 300, 150);
    Base->MouseUp(0, 0, 300, 150);
    EXPECT_EQ(Base->InstrumentIndex(), 3);
}

TEST_F(TFittingScene, HoleMarksShowWhereAHoleLooksAlongTheLineOfSight)
{
    Views.PixelsPerMm = 4;
    Item->HoleMarkSize = 0.005;
    const QImage image = DimFixture::PaintBase(*Base);
    // The hole along -y at (50, 0) mm: a black cross of half size 2 px at (300, 100).
    EXPECT_EQ(image.pixelColor(300, 100), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(302, 102), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(302, 100), QColor(Qt::white));
    // The hole along x looks across the view: no mark at (70, 0) mm.
    EXPECT_EQ(image.pixelColor(320, 100), QColor(Qt::white));
    // Zoomed so far in that the marks lie beyond the painter's integers: painted within reach
    // (off the picture), the picture untouched.
    Views.PixelsPerMm = 1e9;
    const QImage far = DimFixture::PaintBase(*Base);
    EXPECT_EQ(far.pixelColor(300, 100), QColor(Qt::white));
}

}
