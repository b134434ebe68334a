/*
 * Checks how a front takes its four bounding parts from a section, how its depth base is picked,
 * which fronts leave with a deleted partition, and how fronts and front sets are written and read.
 * Most tests work on the cabinet, root section and front set that the fixture holds, setting
 * values by hand; the last one runs a full build and checks the resulting places and sizes. The
 * block tests compare written bytes with blocks put together by helpers, then read such blocks
 * into new objects. A block names its bounding parts by number, and they must belong to the
 * reading front's cabinet, so a test that expects a read into a second cabinet to succeed first
 * lends it the parts through FCupboard and later gives them back.
 */
#include "InteriorFixture.h"

#include "infotree/InfoNode.h"

using namespace InfoFurniture;
using namespace InteriorBytes;

namespace test_fronts {



class Fronts : public InteriorCabinet {};

// Only the left bound comes from the new partition: the right-hand section touches the cabinet's
// own side, cover and bottom on its other three edges.
TEST_F(Fronts, AFrontFillsItsSectionsOpening)
{
    ASSERT_NE(fronts, nullptr);
    EXPECT_EQ(fronts->FName, QStringLiteral("Фасады"));
    root->AddBorder(true, 0.3);
    TSectionCupboard *right = root->FChilds[1];
    TFrontPanel *f = fronts->AddFront(right);
    EXPECT_EQ(f->FName, QStringLiteral("Фасад"));
    EXPECT_EQ(f->FPanelKind, 6);
    // Both sides are pointers, so this asks for one shared dimension object: a thickness set
    // through either name is also the front's Z size.
    EXPECT_EQ(f->FThickness, f->FSize.Z);
    EXPECT_EQ(f->FOwner, fronts);
    EXPECT_EQ(f->BorderLeft, root->FBorders[0]);
    EXPECT_EQ(f->BorderRight, cabinet->FPanels[TCupboard::SideRight]);
    EXPECT_EQ(f->BorderTop, cabinet->FPanels[TCupboard::Cover]);
    EXPECT_EQ(f->BorderBottom, cabinet->FPanels[TCupboard::Bottom]);
    EXPECT_FALSE(f->IsInset());
    EXPECT_TRUE(f->IsPresent());
    EXPECT_DOUBLE_EQ(f->FTextureAngle, 90.0);
    EXPECT_EQ(f->FHingeSide, TFrontPanel::HingeLeft);
    EXPECT_TRUE(fronts->HasFront(f));
    // In a corner cabinet the sides bound it whatever the section's neighbours.
    cabinet->FIsAngle = true;
    // The same section as before, whose left neighbour is still the partition, now yields the left
    // side, so the flag is looked at when the front is added.
    TFrontPanel *corner = fronts->AddFront(right);
    EXPECT_EQ(corner->BorderLeft, cabinet->FPanels[TCupboard::SideLeft]);
    EXPECT_EQ(corner->BorderRight, cabinet->FPanels[TCupboard::SideRight]);
}

// The setbacks are given different values so that a wrong source shows up in the number. The
// cover's overhang of 0.01 counts for the parts below it: the partition has 0.03 + 0.01 = 0.04,
// the bottom 0.05 + 0.01 = 0.06, and a side just 0.01.
TEST_F(Fronts, DepthBaseByModeAndTheInsideTests)
{
    TBorderSection *b = root->AddBorder(false, 0.3);
    b->FRubric->SetAbsValue(0.03);
    cabinet->CoverPanel()->FOverhangFront->SetAbsValue(0.01);
    cabinet->BottomPanel()->FRecess->SetAbsValue(0.05);
    // Above the horizontal partition: left and right sides, the cover, the partition.
    TFrontPanel *f = fronts->AddFront(root->FChilds[1]);
    ASSERT_EQ(f->BorderBottom, b);
    EXPECT_DOUBLE_EQ(TFrontPanel::GetBorderSetback(b), 0.04);
    EXPECT_DOUBLE_EQ(TFrontPanel::GetBorderSetback(cabinet->FPanels[TCupboard::Cover]), 0.0); // an overlay cover has no front offset
    EXPECT_DOUBLE_EQ(TFrontPanel::GetBorderSetback(cabinet->FPanels[TCupboard::Bottom]), 0.06);
    EXPECT_DOUBLE_EQ(TFrontPanel::GetBorderSetback(cabinet->FPanels[TCupboard::SideLeft]), 0.01);
    // 0.2 equals none of the setbacks, so a base of 0.2 can only have come from this field; mode 7
    // is the one that returns it.
    f->FDepth = 0.2;
    struct {
        int mode;
        double base;
        int source;
    } cases[] = {{0, 0.0, TFrontPanel::SourceTop},    {1, 0.04, TFrontPanel::SourceBottom}, {2, 0.01, TFrontPanel::SourceLeft},
                 {3, 0.01, TFrontPanel::SourceLeft},  {4, 0.0, TFrontPanel::SourceTop},     {5, 0.04, TFrontPanel::SourceBottom},
                 {6, 0.0, TFrontPanel::SourceTop},    {7, 0.2, TFrontPanel::SourceBottom},  {9, 0.0, TFrontPanel::SourceTop}};
    // The front's bounds have setbacks of 0.01 left and right, 0 at the top and 0.04 at the
    // bottom. Modes 0, 1 and 2 take the top, bottom and left one; mode 4 gives the smallest of the
    // four, 0, and mode 5 the largest, 0.04. Mode 9 ends with the same answer as mode 0.
    for (const auto &c : cases) {
        f->FDepthMode = c.mode;
        int source = 0;
        EXPECT_DOUBLE_EQ(f->GetDepthBase(&source), c.base) << c.mode;
        EXPECT_EQ(source, c.source) << c.mode;
    }
    // Overlay on the partition's set-back 0.04: inside the sides and the cover, level with the
    // partition and so not inside it.
    f->FDepthMode = 1;
    EXPECT_TRUE(f->IsInsideLeft());
    EXPECT_TRUE(f->IsInsideRight());
    EXPECT_TRUE(f->IsInsideTop());
    EXPECT_FALSE(f->IsInsideBottom());
    // The base drops to 0, which is not deeper than the side's 0.01, so an overlay front is no
    // longer inside it. Once inset, the front counts as inside the side and the partition although
    // the base is still 0.
    f->FDepthMode = 4;
    EXPECT_FALSE(f->IsInsideLeft());
    f->SetInset(true);
    EXPECT_TRUE(f->IsInsideLeft());
    EXPECT_TRUE(f->IsInsideBottom());
    // An inset cover sets back by its front offset.
    cabinet->CoverPanel()->SetInset(true);
    cabinet->CoverPanel()->FFrontOffset->SetAbsValue(0.02);
    // The overhang of 0.01 set earlier is not added for an inset cover: the result is 0.02, not
    // 0.03.
    EXPECT_DOUBLE_EQ(TFrontPanel::GetBorderSetback(cabinet->FPanels[TCupboard::Cover]), 0.02);
}

// Partitions at 0.3 and 0.6 make three sections. Deleting the first must remove the fronts on both
// sides of it, here three entries in a row in the list, while the front of the third section stays
// and the order of the rest is kept.
TEST_F(Fronts, ADeletedPartitionTakesItsFronts)
{
    TBorderSection *b = root->AddBorder(true, 0.3);
    root->AddBorder(true, 0.6);
    TFrontPanel *left = fronts->AddFront(root->FChilds[0]);
    TFrontPanel *middle = fronts->AddFront(root->FChilds[1]);
    TFrontPanel *middle2 = fronts->AddFront(root->FChilds[1]);
    TFrontPanel *right = fronts->AddFront(root->FChilds[2]);
    (void)middle;
    (void)middle2;
    // A drawer front stays with its box.
    TFrontPanel *drawer = fronts->AddFront(root->FChilds[0]);
    // This front has the deleted partition as its right bound, just like the first one, so the box
    // owner mark alone is what keeps it in the list.
    drawer->FBoxOwners = 1;
    // A front set reaches the root section's event once it was updated.
    fronts->Update3D(nullptr);
    // The left and middle pointers must not be used after this call, since their fronts have gone
    // from the set.
    root->DeleteBorder(b);
    EXPECT_EQ(fronts->FFronts, (std::vector<TFrontPanel *>{right, drawer}));
    (void)left;
    // It names the set as its owner but was never added to the list, so DeleteFront has to go by
    // membership; a null front is refused the same way.
    TFrontPanel stranger(cabinet, &cabinet->FSizes, fronts, tree);
    EXPECT_THROW(fronts->DeleteFront(&stranger), NkBrokenCondition);
    EXPECT_THROW(fronts->DeleteFront(nullptr), NkBrokenCondition);
}

// The values set here differ from those of a new front, so a field that is skipped or read out of
// order shows up. The current layout is checked in both directions, the older ones by reading
// only.
TEST_F(Fronts, FrontBlocksOfEveryVersion)
{
    root->AddBorder(true, 0.3);
    TFrontPanel *f = fronts->AddFront(root->FChilds[1]);
    f->FInset = true;
    f->RubricLeft->SetAbsValue(0.002);
    f->RubricTop->SetAbsValue(0.003);
    f->FDepthMode = 6;
    f->FHingePattern = QStringLiteral("Петля");
    f->FHingeSide = TFrontPanel::HingeTop;
    f->FHasHandle = true;
    f->FHandleX = -0.5;
    f->FHandleY = -0.1;
    f->FHandleName = QStringLiteral("Ручка 96");
    f->FDepth = 0.3;
    EXPECT_EQ(Written(f).toHex(), FrontBytes(f).toHex());

    TCupboard *other = NewCupboard(GroupKey());
    TFrontPanels *set = InteriorCabinet::Fronts(other);
    TFrontPanel read(other, &other->FSizes, set, tree);
    // The bounding parts are found by their numbers; here they are the first cabinet's.
    for (TDependPanel *b : {f->BorderLeft, f->BorderRight, f->BorderTop, f->BorderBottom}) b->FCupboard = other;
    ReadInto(&read, FrontBytes(f));
    EXPECT_EQ(read.BorderLeft, f->BorderLeft);
    EXPECT_TRUE(read.FInset);
    EXPECT_DOUBLE_EQ(read.RubricTop->Value(), 0.003);
    EXPECT_EQ(read.FHingePattern, QStringLiteral("Петля"));
    EXPECT_EQ(read.FHandleName, QStringLiteral("Ручка 96"));
    EXPECT_EQ(read.FHandleKey, -1);
    EXPECT_DOUBLE_EQ(read.FDepth, 0.0); // never stored
    EXPECT_EQ(Written(&read).toHex(), FrontBytes(&read).toHex());
    // Older blocks: hinge names per side (the first one set wins), no handle key.
    const QString hinges[4] = {QString(), QStringLiteral("Правая"), QStringLiteral("Верхняя"), QString()};
    // The first name that is not empty has index 1, so versions 1 and 2 give that name with side 2
    // and ignore the one at index 2. Version 4 already holds a single pattern and side, so it
    // gives the values set on the front above, with side 3 for HingeTop.
    struct {
        uint32_t version;
        QString pattern;
        int32_t side, handleKey;
    } cases[] = {{1, QStringLiteral("Правая"), 2, TFrontPanel::HandleByName},
                 {2, QStringLiteral("Правая"), 2, TFrontPanel::HandleByName},
                 {4, QStringLiteral("Петля"), 3, TFrontPanel::HandleByName}};
    for (const auto &c : cases) {
        TFrontPanel old(other, &other->FSizes, set, tree);
        ReadInto(&old, FrontBytes(f, c.version, 0, hinges));
        EXPECT_EQ(old.FHingePattern, c.pattern) << c.version;
        EXPECT_EQ(old.FHingeSide, c.side) << c.version;
        EXPECT_EQ(old.FHandleKey, c.handleKey) << c.version;
    }
    // With no name on any side there is no pattern, and the side falls back to the left one; the
    // source front's HingeTop must not come through.
    const QString none[4];
    TFrontPanel blank(other, &other->FSizes, set, tree);
    ReadInto(&blank, FrontBytes(f, 1, 0, none));
    EXPECT_TRUE(blank.FHingePattern.isEmpty());
    EXPECT_EQ(blank.FHingeSide, TFrontPanel::HingeLeft);
    // The parts still belong to the first cabinet's panels, so their back pointers have to be
    // restored before the test ends.
    for (TDependPanel *b : {f->BorderLeft, f->BorderRight, f->BorderTop, f->BorderBottom}) b->FCupboard = cabinet;
}

TEST_F(Fronts, FrontsWithoutTheirOpeningAreRefused)
{
    TFrontPanel *f = fronts->AddFront(root);
    QByteArray bytes = FrontBytes(f);
    // A number no part has; then a bounding part of another cabinet.
    const QByteArray number = TFixture().I32(f->BorderTop->FNumber).Bytes;
    QByteArray unknown = bytes;
    // After the header (30 bytes), the base block, four indents and the inset byte.
    const int at = 30 + static_cast<int>(PartBytes(f, 0).size()) + 40 + 1;
    // Guards the computed offset: if the block layout changes, the test stops here instead of
    // overwriting some other field and passing or failing for the wrong reason.
    ASSERT_EQ(unknown.mid(at, 4), TFixture().I32(f->BorderLeft->FNumber).Bytes);
    unknown.replace(at, 4, TFixture().I32(9999).Bytes);
    TFrontPanel read(cabinet, &cabinet->FSizes, fronts, tree);
    TMemoryCursor in = TMemoryCursor::ForRead(unknown);
    EXPECT_THROW(read.Serialize(&in, MEMORY_READ, 0), NkBrokenCondition);
    TCupboard *other = NewCupboard(GroupKey());
    // These bytes are unaltered and their numbers name real parts, but the parts belong to the
    // first cabinet and are not lent to this one, so the read must be refused.
    TFrontPanel foreign(other, &other->FSizes, InteriorCabinet::Fronts(other), tree);
    TMemoryCursor in2 = TMemoryCursor::ForRead(bytes);
    EXPECT_THROW(foreign.Serialize(&in2, MEMORY_READ, 0), NkBrokenCondition);
    // The writer does not put 0 (a real number) for a missing part.
    f->BorderTop = nullptr;
    QByteArray out(4096, '\0');
    TMemoryCursor w = TMemoryCursor::ForWrite(out);
    EXPECT_THROW(f->Serialize(&w, MEMORY_WRITE, 0), NkBrokenCondition);
    (void)number;
}

// The drawer front is added between the other two, so the block must count 2 rather than 3 and
// keep the order around the one left out. The inset flag on the last front tells the two apart
// after reading.
TEST_F(Fronts, FrontSetBlockKeepsDrawerFrontsOut)
{
    TFrontPanel *a = fronts->AddFront(root);
    TFrontPanel *drawer = fronts->AddFront(root);
    drawer->FBoxOwners = 1;
    TFrontPanel *b = fronts->AddFront(root);
    b->FInset = true;
    const QByteArray expected = Block("TFrontPanels", 1, 0,
                                      PartBytes(fronts, 0) + TFixture().I32(2).Bytes + FrontBytes(a) + FrontBytes(b) +
                                          TFixture().I32(-1).Bytes);
    EXPECT_EQ(Written(fronts).toHex(), expected.toHex());
    TCupboard *other = NewCupboard(GroupKey());
    TFrontPanels *read = InteriorCabinet::Fronts(other);
    // All the fronts were added to the undivided root section and share the same four bounds, so
    // lending those of the first one covers the second as well.
    for (TDependPanel *p : {a->BorderLeft, a->BorderRight, a->BorderTop, a->BorderBottom}) p->FCupboard = other;
    ReadInto(read, expected);
    ASSERT_EQ(read->FFronts.size(), 2u);
    EXPECT_TRUE(read->FFronts[1]->FInset);
    EXPECT_EQ(read->FFronts[0]->FOwner, read);
    for (TDependPanel *p : {a->BorderLeft, a->BorderRight, a->BorderTop, a->BorderBottom}) p->FCupboard = cabinet;
    for (int n = 0; n < expected.size(); ++n) {
        // A new set for each length keeps whatever one shortened read left behind out of the next.
        TFrontPanels cut(other, &other->FSizes, tree);
        TMemoryCursor part = TMemoryCursor::ForRead(expected.constData(), n);
        EXPECT_THROW(cut.Serialize(&part, MEMORY_READ, 0), NkError) << n;
    }
}

// Unlike the suite above, the cabinet here goes through Build, so the numbers checked are computed
// ones.
class FrontRules : public InteriorFixture {};

TEST_F(FrontRules, OverlayDoorsCoverTheCarcassEdges)
{
    // The fronts are added inside the callback so that the build takes them into account. The
    // partition at 0.424 leaves a left section 0.424 wide.
    TCupboard *c = Build([](TCupboard *c) {
        TSectionCupboard *root = Interior::RootSection(c);
        root->AddBorder(true, 0.424);
        auto *set = static_cast<TFrontPanels *>(c->FPanels[TCupboard::Fronts]);
        set->AddFront(root);
        set->AddFront(root->FChilds[0])->SetInset(true);
    });
    TFrontPanels *set = InteriorCabinet::Fronts(c);
    ASSERT_EQ(set->FFronts.size(), 2u);
    TFrontPanel *door = set->FFronts[0];
    EXPECT_NEAR(door->FOffset.X->Value(), 0.0, 1e-9);
    // The overlay door runs over both sides: 0.896 is three boards of 0.016 and two sections of
    // 0.424.
    EXPECT_NEAR(door->FSize.X->Value(), 0.896, 1e-9);
    EXPECT_NEAR(door->FOffset.Y->Value(), 0.0, 1e-9);
    EXPECT_NEAR(door->FSize.Y->Value(), 0.7, 1e-9);
    // The cabinet's depth takes the doors in: the carcass starts behind them.
    EXPECT_NEAR(c->FPanels[TCupboard::SideLeft]->FOffset.Z->Value(), 0.016, 1e-9);
    EXPECT_NEAR(door->FOffset.Z->Value(), 0.0, 1e-9);
    EXPECT_NEAR(door->FSize.Z->Value(), 0.016, 1e-9);
    // The inset one sits between the left side, the partition, the bottom and the cover.
    TFrontPanel *inset = set->FFronts[1];
    EXPECT_NEAR(inset->FOffset.X->Value(), 0.016, 1e-9);
    EXPECT_NEAR(inset->FSize.X->Value(), 0.424, 1e-9);
    EXPECT_NEAR(inset->FOffset.Y->Value(), 0.016, 1e-9);
    // The inset front fills the clear height only: from the bottom's upper face at 0.016 to the
    // cover's lower face at 0.684, which is 0.668 of the 0.7.
    EXPECT_NEAR(inset->FSize.Y->Value(), 0.684 - 0.016, 1e-9);
    EXPECT_NEAR(inset->FOffset.Z->Value(), 0.016, 1e-9); // flush with the carcass edges
    // Grouped as "Фасады" in the cabinet, with the hidden element.
    ASSERT_NE(set->FNode, nullptr);
    EXPECT_EQ(set->FNode->GetName(), QStringLiteral("Фасады"));
    EXPECT_EQ(set->FNode->GetParent(), c->FNode);
    EXPECT_EQ(door->FNode->GetParent(), set->FNode);
    ASSERT_NE(set->GetElementNode(), nullptr);
    EXPECT_EQ(set->FElementNode->GetName(), QStringLiteral("Элемент для фасадов"));
    EXPECT_FALSE(set->FElementNode->IsVisible());
    // The outline leaves out the two sides that the door covers, 0.896 - 0.032 = 0.864, so it is
    // narrower than the board's own X size.
    EXPECT_NEAR(door->max.x - door->min.x, 0.896 - 0.016 * 2, 1e-6); // the outline is the opening
}

}
