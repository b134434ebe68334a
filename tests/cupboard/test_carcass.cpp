/*
 * Builds cabinets through the fixture and checks their carcass parts: positions and sizes of the
 * boards, clamping of user values, scene nodes, defaults, undo, stored blocks and change notices.
 * Most tests follow one path: BuildCarcass takes a callback that sets options on the new cabinet,
 * the layout is worked out from them, and the test reads the parts' dimensions or the corners of
 * their nodes. Tests that need a part before its bounds are evaluated use NewCupboard instead and
 * call Update3D on the part themselves. Setters also write to the shared defaults, so the order of
 * setting and building inside a test matters.
 */
#include "CupboardFixture.h"

#include "cupboard/CupboardBuilder.h"
#include "infotree/InfoMaterials.h"
#include "infotree/InfoNode.h"

#include <cmath>

using namespace InfoFurniture;

namespace test_carcass {

// The later namespaces bring this class in with a using-declaration instead of defining their own,
// because GoogleTest demands one and the same fixture class for tests that share a suite name.
class Carcass : public CupboardFixture {
protected:
    void SetUp() override
    {
        // The base set-up has to run first, since the catalogue is installed into the scene just
        // after it.
        CupboardFixture::SetUp();
        // The expected numbers below follow from this thickness and a cabinet of 0.8 x 2.0 x 0.6:
        // a side under the cover is 2.0 - 0.016 = 1.984 high, and a board between the sides is 0.8
        // - 2 * 0.016 = 0.768 wide.
        catalogue.Plates[QStringLiteral("ЛДСП 16")] = 0.016;
        catalogue.Install(scene.get());
        EmptyInterior();
    }
    // Compares the offset (x, y, z) and then the size (w, h, d) of a part. The checks are
    // non-fatal, so one run reports each coordinate that is off, and the text in what tells which
    // board it was.
    static void ExpectBox(TDependPanel *p, double x, double y, double z, double w, double h, double d, const char *what)
    {
        EXPECT_NEAR(p->FOffset.X->Value(), x, 1e-9) << what;
        EXPECT_NEAR(p->FOffset.Y->Value(), y, 1e-9) << what;
        EXPECT_NEAR(p->FOffset.Z->Value(), z, 1e-9) << what;
        EXPECT_NEAR(p->FSize.X->Value(), w, 1e-9) << what;
        EXPECT_NEAR(p->FSize.Y->Value(), h, 1e-9) << what;
        EXPECT_NEAR(p->FSize.Z->Value(), d, 1e-9) << what;
    }

    TTestCatalogue catalogue;
};

TEST_F(Carcass, BuilderPlacesTheBoards)
{
    TCupboard *c = BuildCarcass();
    // Overlay cover on the sides, bottom between them, back inset behind the bottom.
    ExpectBox(c->FPanels[TCupboard::Cover], 0, 1.984, 0, 0.8, 0.016, 0.6, "cover");
    ExpectBox(c->FPanels[TCupboard::SideLeft], 0, 0, 0, 0.016, 1.984, 0.6, "left side");
    // The offset is that of the board's lower corner, so the right side starts one thickness
    // before the outer edge: 0.8 - 0.016 = 0.784.
    ExpectBox(c->FPanels[TCupboard::SideRight], 0.784, 0, 0, 0.016, 1.984, 0.6, "right side");
    ExpectBox(c->FPanels[TCupboard::Bottom], 0.016, 0, 0, 0.768, 0.016, 0.6, "bottom");
    TDependPanel *back = c->FPanels[TCupboard::Back];
    EXPECT_NEAR(back->FSize.X->Value(), 0.768, 1e-9);
    EXPECT_NEAR(back->FOffset.X->Value(), 0.016, 1e-9);
    // The cover and the bottom each take one thickness from the height, which leaves 1.968 for the
    // back.
    EXPECT_NEAR(back->FSize.Y->Value(), 2.0 - 0.032, 1e-9);
    EXPECT_NEAR(back->FOffset.Z->Value(), 0.6 - 0.016, 1e-9);
    // The borders are the inner faces.
    EXPECT_NEAR(c->FPanels[TCupboard::BorderLeft]->FOffset.X->Value(), 0.016, 1e-9);
    EXPECT_NEAR(c->FPanels[TCupboard::BorderRight]->FOffset.X->Value(), 0.784, 1e-9);
    EXPECT_NEAR(c->FPanels[TCupboard::BorderTop]->FOffset.Y->Value(), 1.984, 1e-9);
    EXPECT_NEAR(c->FPanels[TCupboard::BorderBottom]->FOffset.Y->Value(), 0.016, 1e-9);
    // The boards lie in the cabinet's group node, as its children.
    ASSERT_NE(c->FNode, nullptr);
    EXPECT_EQ(c->FPanels[TCupboard::Cover]->FNode->GetParent(), c->FNode);
    TDependPanel *side = c->FPanels[TCupboard::SideRight];
    D3DVECTOR lo, hi;
    side->GetLowerCorner(lo);
    side->GetUpperCorner(hi);
    // Corners come back as single-precision floats from the node, hence 1e-4 here against 1e-9 for
    // the dimensions, which are doubles.
    EXPECT_NEAR(lo.x, 0.784, 1e-4);
    EXPECT_NEAR(hi.y, 1.984, 1e-4);
    EXPECT_TRUE(c->ContainsNodeKey(side->FNode->GetKey()));
}

// A board made for a part keeps the part's plate on its face slot: the node's making passes
// the part's own plate name, which must survive the slot's renaming.
TEST_F(Carcass, EveryBuiltBoardCarriesItsPlate)
{
    TCupboard *c = BuildCarcass();
    for (int slot : {int(TCupboard::Cover), int(TCupboard::SideLeft), int(TCupboard::SideRight), int(TCupboard::Bottom),
                     int(TCupboard::Back)}) {
        TDependPanel *p = c->FPanels[slot];
        // The checks in the loop are the same for each board, so the trace adds the part's name to
        // a failure message.
        SCOPED_TRACE(p->FName.toStdString());
        ASSERT_NE(p->FNode, nullptr);
        // Slot 0 is read next, so a node without materials must end the test here.
        ASSERT_GT(p->FNode->GetMaterialCount(), 0u);
        EXPECT_EQ(p->FNode->GetMaterialName(0), QStringLiteral("ЛДСП 16"));
        QString plate;
        p->GetPlateMaterial(plate);
        EXPECT_EQ(plate, QStringLiteral("ЛДСП 16"));
    }
}

// An inset cover swaps who gives way at the corner: it starts at 0.016 and shrinks to 0.768, while
// the sides grow from 1.984 to the full 2.0. Its height above the floor stays 1.984.
TEST_F(Carcass, InsetCoverStandsBetweenTheSides)
{
    TCupboard *c = BuildCarcass([](TCupboard *c) { c->CoverPanel()->SetInset(true); });
    ExpectBox(c->FPanels[TCupboard::Cover], 0.016, 1.984, 0, 0.768, 0.016, 0.6, "cover");
    EXPECT_NEAR(c->FPanels[TCupboard::SideLeft]->FSize.Y->Value(), 2.0, 1e-9);
}

// The same update is run on a cabinet whose layout was not evaluated and on a built one. Only the
// second may change the user's position, because clamping against bounds that were never computed
// would destroy a value just read from storage.
TEST_F(Carcass, SideBarClampsOnlyWithEvaluatedBounds)
{
    auto *bare = NewCupboard(GroupKey());
    TSideBarPanel *unbuilt = bare->Part<TSideBarPanel>(TCupboard::SideBar);
    unbuilt->FMoveY->SetAbsValue(5.0);
    unbuilt->Update3D(nullptr);
    EXPECT_DOUBLE_EQ(unbuilt->FMoveY->Value(), 5.0); // no bounds yet: a read position stays

    TCupboard *c = BuildCarcass([](TCupboard *c) {
        auto *bar = c->Part<TSideBarPanel>(TCupboard::SideBar);
        bar->SetPresent(true);
        // Both values are out of range on purpose: 5.0 lies far above a cabinet 2.0 high, and
        // 0.005 is below the smallest bar height of 0.01.
        bar->FMoveY->SetAbsValue(5.0);
        bar->FSizeY->SetAbsValue(0.005);
    });
    auto *bar = c->Part<TSideBarPanel>(TCupboard::SideBar);
    // The lowest position is the upper face of the bottom board, one thickness above the floor.
    EXPECT_NEAR(bar->FMinMoveY, 0.016, 1e-9);
    EXPECT_NEAR(bar->FMinSizeY, 0.01, 1e-12);
    // Building evaluates the bounds; this update applies them and writes the clamped values back,
    // so the height becomes 0.01 and the position 1.979, which is 0.005 under the cover's lower
    // face at 1.984.
    bar->Update3D(nullptr);
    EXPECT_NEAR(bar->FSizeY->Value(), 0.01, 1e-9);
    EXPECT_NEAR(bar->FMoveY->Value(), bar->FMaxMoveY, 1e-9);
    EXPECT_NEAR(bar->FMaxMoveY, 1.984 - 0.005, 1e-9);
}

TEST_F(Carcass, PlinthRecessKeepsUntilItsBoundsAreKnown)
{
    TCupboard *bare = NewCupboard(GroupKey());
    TSoclePanel *plinth = bare->PlinthPanel();
    // A cabinet fresh from NewCupboard has no evaluated recess bounds, so the update must leave
    // 0.05 as it was set.
    plinth->FRecess->SetAbsValue(0.05);
    plinth->Update3D(nullptr);
    EXPECT_DOUBLE_EQ(plinth->FRecess->Value(), 0.05);

    // The plinth's height while absent is still the default of the next plinth.
    plinth->FSize.Y->SetAbsValue(0.08);
    EXPECT_DOUBLE_EQ(defaults.Plinth.Height, 0.08);
    // Only presence and recess are set here, so the height of 0.08 found afterwards can come only
    // from the default recorded above.
    TCupboard *c = BuildCarcass([](TCupboard *c) {
        c->PlinthPanel()->SetPresent(true);
        c->PlinthPanel()->FRecess->SetAbsValue(-0.02);
    });
    EXPECT_DOUBLE_EQ(c->PlinthPanel()->FSize.Y->Value(), 0.08);
    EXPECT_NEAR(c->PlinthPanel()->FRecessMin, 0, 1e-12);
    // The evaluated minimum is 0, so the update lifts the recess from -0.02 to 0.
    c->PlinthPanel()->Update3D(nullptr);
    EXPECT_NEAR(c->PlinthPanel()->FRecess->Value(), 0, 1e-12);
    // The bottom stands on the plinth.
    EXPECT_NEAR(c->BottomPanel()->FOffset.Y->Value(), 0.08, 1e-9);
}

TEST_F(Carcass, BackGrooveWidensThroughThePlacement)
{
    TCupboard *c = BuildCarcass([](TCupboard *c) {
        c->BackPanel()->FGroove = true;
        c->BackPanel()->FGrooveDepth = 0.008;
    });
    TBackPanel *back = c->BackPanel();
    const double sx = back->FSize.X->Value(), sy = back->FSize.Y->Value();
    // Repeated updates would show a widening that builds on the previous one: after three rounds
    // it must still be 0.016 and not 0.048.
    for (int i = 0; i < 3; ++i) back->Update3D(nullptr);
    EXPECT_DOUBLE_EQ(back->FSize.X->Value(), sx); // sizes never grow
    EXPECT_DOUBLE_EQ(back->FSize.Y->Value(), sy);
    D3DVECTOR lo, hi;
    back->GetLowerCorner(lo);
    back->GetUpperCorner(hi);
    EXPECT_NEAR(hi.x - lo.x, sx + 0.016, 1e-4);
    EXPECT_NEAR(hi.y - lo.y, sy + 0.016, 1e-4);
    // The back's visible edge is at 0.016, the inner face of the side, and the groove moves the
    // node's corner out to 0.008.
    EXPECT_NEAR(lo.x, 0.016 - 0.008, 1e-4);
    EXPECT_NEAR(lo.y, 0.016 - 0.008, 1e-4);
    // The stored placement is the part's own.
    EXPECT_EQ(back->FPlacement._11, 1.0f);
}

// Hiding is done on the node and not by clearing the presence, so the user's choice survives the
// build.
TEST_F(Carcass, SecondBackHiddenButKeepsItsPresence)
{
    TCupboard *c = BuildCarcass([](TCupboard *c) { c->FPanels[TCupboard::SecondBack]->SetPresent(true); });
    TDependPanel *second = c->FPanels[TCupboard::SecondBack];
    EXPECT_TRUE(second->IsPresent());
    ASSERT_NE(second->FNode, nullptr);
    EXPECT_FALSE(second->FNode->IsVisible());
}

TEST_F(Carcass, HidingTheSecondBackLeavesTheDefaultsAlone)
{
    // The second cabinet starts from the defaults the first one left behind. If hiding the second
    // back wrote into the defaults of the back, the second pass would lose its back or get a
    // different thickness.
    for (int i = 0; i < 2; ++i) {
        TCupboard *c = BuildCarcass();
        EXPECT_TRUE(c->BackPanel()->IsPresent()) << i;
        EXPECT_NEAR(c->BackPanel()->FSize.Z->Value(), 0.016, 1e-9) << i;
        EXPECT_NEAR(c->BackPanel()->FOffset.Z->Value(), 0.584, 1e-9) << i;
        EXPECT_TRUE(defaults.Back.Presence) << i;
    }
}

TEST_F(Carcass, SettersRecordTheirKindsForUndo)
{
    // One cabinet serves the whole table, and each redo leaves its change in place, so later cases
    // run on a part already altered by earlier ones.
    TCupboard *c = NewCupboard(GroupKey());
    struct TCase {
        const char *Name;
        uint32_t Kind;
        std::function<void()> Change;
        // Reads the change back from the part. The case of the bottom's recess needs
        // StoredValue(): the case before it leaves the bottom under the sides, where Value() gives
        // 0 whatever is stored.
        std::function<bool()> Changed;
    } cases[] = {
        // First: an undo with nothing recorded has no earlier change to fall back on.
        {"bottom's second recess", 19, [&] { c->BottomPanel()->FRecess2->SetAbsValue(0.07); },
         [&] { return c->BottomPanel()->FRecess2->StoredValue() == 0.07; }},
        {"presence", 16, [&] { c->FPanels[TCupboard::SideBar]->SetPresent(true); },
         [&] { return c->FPanels[TCupboard::SideBar]->IsPresent(); }},
        {"cover", 17, [&] { c->CoverPanel()->SetInset(true); }, [&] { return c->CoverPanel()->FInset; }},
        {"sides", 18, [&] { c->LeftSide()->SetDilute(true); }, [&] { return c->LeftSide()->FIsDilute; }},
        {"bottom", 19, [&] { c->BottomPanel()->SetBetweenSides(false); }, [&] { return !c->BottomPanel()->FBetweenSides; }},
        {"bottom's recess", 19, [&] { c->BottomPanel()->FRecess->SetAbsValue(0.03); },
         [&] { return c->BottomPanel()->FRecess->StoredValue() == 0.03; }},
        {"back", 21, [&] { c->BackPanel()->FGapLeft->SetAbsValue(0.003); },
         [&] { return c->BackPanel()->FGapLeft->Value() == 0.003; }},
        {"plinth", 22, [&] { c->PlinthPanel()->FRecess->SetAbsValue(0.05); },
         [&] { return c->PlinthPanel()->FRecess->StoredValue() == 0.05; }},
        {"side bar", 23, [&] { c->Part<TSideBarPanel>(TCupboard::SideBar)->FMoveY->SetAbsValue(0.5); },
         [&] { return c->Part<TSideBarPanel>(TCupboard::SideBar)->FMoveY->Value() == 0.5; }},
    };
    for (const TCase &k : cases) {
        UndoRedo::BeginAdd(1, QString::fromLatin1(k.Name));
        // Each case switches on just the kind it expects and switches it off at the end, so a
        // setter that records under a different kind does not pass by accident.
        UndoRedo::EnableKind(k.Kind);
        k.Change();
        UndoRedo::EndAdd(nullptr);
        // Proves that the setter took effect; otherwise the check after the undo would hold
        // without anything having been undone.
        ASSERT_TRUE(k.Changed()) << k.Name;
        // In the first case an unrecorded change makes Undo() fail. In later ones Undo() would
        // take back an earlier case's change instead, and the next check catches that because this
        // case's change is still there.
        ASSERT_TRUE(UndoRedo::Undo()) << k.Name;
        EXPECT_FALSE(k.Changed()) << k.Name;
        ASSERT_TRUE(UndoRedo::Redo()) << k.Name;
        EXPECT_TRUE(k.Changed()) << k.Name;
        UndoRedo::DisableKind(k.Kind);
    }
}

TEST_F(Carcass, TheBottomsRecessBecomesTheDefaultAlsoWhileSwitchedOff)
{
    TBottomPanel *bottom = NewCupboard(GroupKey())->BottomPanel();
    // The test depends on starting with the bottom between the sides, the state in which its
    // recess is in force.
    ASSERT_TRUE(bottom->FBetweenSides);
    bottom->FRecess->SetAbsValue(0.03);
    EXPECT_DOUBLE_EQ(defaults.Bottom.Recess, 0.03);
    bottom->FRecess2->SetAbsValue(0.07); // the second recess is no default
    EXPECT_DOUBLE_EQ(defaults.Bottom.Recess, 0.03);
    // Under the sides the recess is off and reads 0; what the user sets is still the default.
    bottom->SetBetweenSides(false);
    EXPECT_DOUBLE_EQ(bottom->FRecess->Value(), 0.0);
    // This value has no visible effect, since Value() still reads 0, yet it must reach the
    // defaults.
    bottom->FRecess->SetAbsValue(0.04);
    EXPECT_DOUBLE_EQ(bottom->FRecess->Value(), 0.0);
    EXPECT_DOUBLE_EQ(defaults.Bottom.Recess, 0.04);
}

// The four legs are placed from the footprint, the insets and the leg's own size, and the work is
// done by Update3D on the group part.
TEST_F(Carcass, LegsStandAtTheCornersOfTheirFootprint)
{
    TCupboard *c = NewCupboard(GroupKey());
    TLegsPanel *legs = c->LegsPanel();
    legs->SetPresent(true);
    legs->FOffset.X->SetAbsValue(0);
    legs->FOffset.Z->SetAbsValue(0);
    legs->FSize.X->SetAbsValue(0.6);
    legs->FSize.Z->SetAbsValue(0.5);
    legs->FSize.Y->SetAbsValue(0.1);
    legs->SetInsetX(0.03);
    legs->SetInsetZ(0.04);
    legs->Update3D(nullptr);
    // With a leg 0.02 wide and deep, the far positions are 0.6 - 0.03 - 0.02 = 0.55 along X and
    // 0.5 - 0.04 - 0.02 = 0.44 along Z. The index runs along X first, then along Z.
    const double expected[4][2] = {{0.03, 0.04}, {0.55, 0.04}, {0.03, 0.44}, {0.55, 0.44}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(legs->FLegs[i]->FOffset.X->Value(), expected[i][0], 1e-9) << i;
        EXPECT_NEAR(legs->FLegs[i]->FOffset.Z->Value(), expected[i][1], 1e-9) << i;
        EXPECT_NEAR(legs->FLegs[i]->FSize.Y->Value(), 0.1, 1e-9) << i;
    }
    // The group part has no node of its own; it only steers the four leg panels.
    EXPECT_EQ(legs->FNode, nullptr);
    // A height of zero means there are no legs: the update clears the presence of the group and of
    // its four panels.
    legs->FSize.Y->SetAbsValue(0.0);
    legs->Update3D(nullptr);
    EXPECT_FALSE(legs->IsPresent());
    for (TAssignPanel *leg : legs->FLegs) EXPECT_FALSE(leg->IsPresent());
}

TEST_F(Carcass, BevelledSideRebuildsItsBoard)
{
    TCupboard *c = BuildCarcass([](TCupboard *c) {
        c->BottomPanel()->SetBetweenSides(true);
        c->LeftSide()->SetDilute(true);
        c->LeftSide()->FDiluteY->SetAbsValue(0.1);
        c->LeftSide()->FDiluteZ->SetAbsValue(0.05);
    });
    TSidePanel *left = c->LeftSide();
    // The bevel cuts one corner of the rectangle and puts two points in its place: 4 - 1 + 2 = 5.
    EXPECT_EQ(left->FContour.size(), 5u);
    left->SetDilute(false);
    left->Update3D(nullptr);
    EXPECT_EQ(left->FContour.size(), 4u);
    EXPECT_TRUE(left->FNode->IsVisible());
}

TEST_F(Carcass, ARebuiltLeftSideKeepsItsTexturesTurn)
{
    TCupboard *c = BuildCarcass([](TCupboard *c) {
        c->BottomPanel()->SetBetweenSides(true);
        // The casts give the braced list a single element type, which the range-based loop needs
        // in order to deduce it.
        for (TSidePanel *side : {static_cast<TSidePanel *>(c->LeftSide()), static_cast<TSidePanel *>(c->RightSide())}) {
            side->SetDilute(true);
            side->FDiluteY->SetAbsValue(0.1);
            side->FDiluteZ->SetAbsValue(0.05);
        }
    });
    const auto angle = [](TDependPanel *part) {
        TInfoMaterial::TDataState state;
        part->FNode->GetObject(0)->Materials.Get(0)->GetDataState(state);
        return state.Angle;
    };
    // The whole state is read, one field changed and the state written back, so the slot's other
    // settings stay as they are.
    const auto turn = [](TDependPanel *part, float degrees) {
        TInfoMaterial *slot = part->FNode->GetObject(0)->Materials.Get(0);
        TInfoMaterial::TDataState state;
        slot->GetDataState(state);
        state.Angle = degrees;
        slot->SetDataState(state);
    };
    // The user turned the texture on the board; the bevel goes and the board is made again.
    for (TSidePanel *side : {static_cast<TSidePanel *>(c->LeftSide()), static_cast<TSidePanel *>(c->RightSide())}) {
        turn(side, 40);
        side->SetDilute(false);
        side->Update3D(nullptr);
        // Eight vertices are the four outline points on both faces. The check shows that the
        // bevelled mesh has really been replaced, so the angle read below belongs to the new
        // board.
        ASSERT_EQ(side->FNode->GetObject(0)->GetObj()->VertexCount(), 8);
    }
    EXPECT_FLOAT_EQ(angle(c->LeftSide()), 40);
}

TEST_F(Carcass, BevelEditedTwiceKeepsItsNode)
{
    // Makes a callback for BuildCarcass with a given bevel. The inner lambda copies a and c,
    // because it is used after this one has returned.
    const auto bevelled = [](double a, double c) {
        return [a, c](TCupboard *cupboard) {
            cupboard->BottomPanel()->SetBetweenSides(true);
            cupboard->LeftSide()->SetDilute(true);
            cupboard->LeftSide()->FDiluteY->SetAbsValue(a);
            cupboard->LeftSide()->FDiluteZ->SetAbsValue(c);
        };
    };
    TSidePanel *left = BuildCarcass(bevelled(0.1, 0.05))->LeftSide();
    TInfoFurnitureNode *node = left->FNode;
    // Ten vertices are the five outline points of a bevelled board on both faces.
    ASSERT_EQ(node->GetObject(0)->GetObj()->VertexCount(), 10);
    // Changing the size of a bevel keeps the number of vertices, so the corners can be moved in
    // the existing mesh and the node must stay the same object.
    for (double a : {0.2, 0.3}) {
        left->FDiluteY->SetAbsValue(a);
        left->Update3D(nullptr);
        EXPECT_EQ(left->FNode, node) << a;
    }
    // The moved corners are those a board made afresh for that bevel has.
    TSidePanel *fresh = BuildCarcass(bevelled(0.3, 0.05))->LeftSide();
    // If both sides shared one node, the comparison below would hold the mesh against itself and
    // prove nothing.
    ASSERT_NE(fresh->FNode, node);
    const Obj &moved = *node->GetObject(0)->GetObj(), &made = *fresh->FNode->GetObject(0)->GetObj();
    ASSERT_EQ(made.VertexCount(), 10);
    // Comparing by index also requires the moved mesh to keep the vertex order of a newly made
    // one.
    for (int i = 0; i < 10; ++i) {
        EXPECT_NEAR(moved.vertices[i].x, made.vertices[i].x, 1e-6) << i;
        EXPECT_NEAR(moved.vertices[i].y, made.vertices[i].y, 1e-6) << i;
        EXPECT_NEAR(moved.vertices[i].z, made.vertices[i].z, 1e-6) << i;
    }
    D3DVECTOR lo, hi, freshLo, freshHi;
    left->GetLowerCorner(lo);
    left->GetUpperCorner(hi);
    fresh->GetLowerCorner(freshLo);
    fresh->GetUpperCorner(freshHi);
    // Extents are compared here, not corners, so the result does not depend on where either board
    // stands.
    EXPECT_NEAR(hi.y - lo.y, freshHi.y - freshLo.y, 1e-5);
    EXPECT_NEAR(hi.z - lo.z, freshHi.z - freshLo.z, 1e-5);
    // Without the bevel the plain board comes back.
    left->SetDilute(false);
    left->Update3D(nullptr);
    EXPECT_EQ(left->FNode->GetObject(0)->GetObj()->VertexCount(), 8);
}

// The front slat keeps behind the fronts that overlap it, by the user's shift at least and
// never past the back.
TEST_F(Carcass, FrontSlatKeepsBehindOverlappingFronts)
{
    // The expected shift is the larger of the user's MoveZ and the depth an overlapping front
    // reaches to, capped at 0.584, the back's offset. So 0.02 beats 0.01, 0.05 beats 0.02, and a
    // front 0.9 deep ends at 0.584. A front moved down by 1.0, or one that the slat itself bounds,
    // is left out and MoveZ stands.
    struct TCase {
        const char *What;
        double FrontY, FrontZ, FrontDepth, MoveZ; // FrontY: the front moved up (+) or down
        bool Bounding;
        double Expected;
    } cases[] = {
        {"an inset front reaching 0.02 back", 0.0, 0.0, 0.02, 0.01, false, 0.02},
        {"the shift beyond the front", 0.0, 0.0, 0.02, 0.05, false, 0.05},
        {"a front below the slat", -1.0, 0.0, 0.3, 0.01, false, 0.01},
        {"a front the slat bounds", 0.0, 0.0, 0.3, 0.01, true, 0.01},
        {"a front deeper than the carcass", 0.0, 0.0, 0.9, 0.01, false, 0.584},
    };
    std::vector<std::unique_ptr<TDependPanel>> made;
    for (const TCase &k : cases) {
        TDependPanel *front = nullptr;
        // The closure captures front by reference because the panel does not exist yet; the
        // callback of BuildCarcass below fills it in, and the closure sees the value at the time
        // it is called.
        StandIn().Fronts = [&](TCupboard *c) {
            std::vector<TCupboard::TInterior::TFront> fronts(1);
            fronts[0].Part = front;
            // Names the slat as one of the front's bounds. Such a front takes its place from the
            // slat, so it must not push the slat back in turn.
            if (k.Bounding) fronts[0].Bounds[3] = c->FPanels[TCupboard::SlatFront];
            return fronts;
        };
        TCupboard *c = BuildCarcass([&](TCupboard *c) {
            auto *slat = c->Part<TSlatFrontPanel>(TCupboard::SlatFront);
            slat->SetPresent(true);
            slat->FMoveZ->SetAbsValue(k.MoveZ);
            front = made.emplace_back(std::make_unique<TStandInPart>(c, &c->FSizes, tree)).get();
            // A front 0.4 high, its top under the cover (moved by FrontY).
            const double box[6] = {0.016, 1.584 + k.FrontY, k.FrontZ, 0.768, 0.4, k.FrontDepth};
            for (int i = 0; i < 3; ++i) {
                front->FOffset.Axis(i)->SetAbsValue(box[i]);
                front->FSize.Axis(i)->SetAbsValue(box[3 + i]);
            }
        });
        auto *slat = c->Part<TSlatFrontPanel>(TCupboard::SlatFront);
        EXPECT_NEAR(slat->FEffectiveMoveZ, k.Expected, 1e-9) << k.What;
        EXPECT_NEAR(slat->FOffset.Z->Value(), k.Expected, 1e-9) << k.What;
        // The build leaves its result in FEffectiveMoveZ and the offset; after this update the
        // user's own dimension FMoveZ must hold it too.
        slat->Update3D(nullptr);
        EXPECT_NEAR(slat->FMoveZ->Value(), k.Expected, 1e-9) << k.What;
        // The closure refers to front and k, which end with this pass, so it has to go before the
        // next one starts.
        StandIn().Fronts = {};
    }
}

TEST_F(Carcass, SlatWriteBacksWaitForTheConcreteClass)
{
    TCupboard *c = NewCupboard(GroupKey());
    auto *slat = c->Part<TSlatPanel>(TCupboard::SlatFront);
    // FThickness is a pointer to one of the three size members, so these checks compare which
    // member it points at and not the values.
    EXPECT_EQ(slat->FThickness, slat->FSize.Y);
    slat->SetStanding(true);
    EXPECT_EQ(slat->FThickness, slat->FSize.Z);
    // The choice goes to the defaults of the front slat alone, although the setter is called
    // through the common slat class.
    EXPECT_TRUE(defaults.SlatFront.Standing);
    EXPECT_FALSE(defaults.SlatBack.Standing);
    EXPECT_FALSE(defaults.Base.Presence);
    // The front slat's shift is written back only once its rule was evaluated.
    slat->FMoveZ->SetAbsValue(0.3);
    slat->Update3D(nullptr);
    EXPECT_DOUBLE_EQ(slat->FMoveZ->Value(), 0.3);
}

}

namespace test_carcass {

// The plane of the type decides which axis carries the thickness: XZ gives Y and XY gives Z. The
// thickness value of 0.016 travels with the pointer to the new axis.
TEST_F(Carcass, AssignPanelTypesMoveTheThickness)
{
    TGDimension3D sizes;
    TAssignPanel panel(nullptr, &sizes, TAssignPanel::AP_XZ, tree);
    EXPECT_EQ(panel.FThickness, panel.FSize.Y);
    EXPECT_DOUBLE_EQ(panel.FSize.Y->Value(), 0.016);
    EXPECT_DOUBLE_EQ(panel.FSize.X->Value(), 1.0);
    panel.SetType(TAssignPanel::AP_XY);
    EXPECT_EQ(panel.FThickness, panel.FSize.Z);
    EXPECT_DOUBLE_EQ(panel.FSize.Z->Value(), 0.016);
    // A stored type is written as it is and read back; the panel keeps its own.
    QByteArray bytes(panel.Serialize(nullptr, MEMORY_COUNT, 0), '\0');
    // Writing takes two passes: the count pass above needs no cursor and returns the size, and the
    // buffer must have that size before the write pass fills it.
    TMemoryCursor out = TMemoryCursor::ForWrite(bytes);
    panel.Serialize(&out, MEMORY_WRITE, 0);
    EXPECT_EQ(panel.FType, TAssignPanel::AP_XY);
    // The type is the last byte of the panel's block.
    EXPECT_EQ(bytes.back(), char(TAssignPanel::AP_XY));
}

}

namespace test_carcass_bar_legs {

using test_carcass::Carcass;

// Older side bar blocks: v0 takes the bar's own values from its stored height and offset; v1 has
// no kind byte, so the bar keeps its own.
TEST_F(Carcass, SideBarReadsItsOlderBlocks)
{
    TCupboard *c = NewCupboard(GroupKey());
    auto *bar = c->Part<TSideBarPanel>(TCupboard::SideBar);
    bar->FSize.Y->SetAbsValue(0.07);
    bar->FOffset.Y->SetAbsValue(0.3);
    const uint32_t o = 0x48;
    TDimension sizeY, moveY;
    sizeY.SetAbsValue(0.09);
    moveY.SetAbsValue(0.4);
    // PartBytes runs while this table is built, so both blocks carry the height 0.07 and the
    // offset 0.3 set above. Version 1 adds its own 0.09 and 0.4, and these must win over the
    // part's values.
    const struct {
        uint32_t Version;
        QByteArray Fields;
        double SizeY, MoveY;
    } cases[] = {
        {0, PartBytes(bar, o), 0.07, 0.3},
        {1, PartBytes(bar, o) + DimBytes(&sizeY) + DimBytes(&moveY), 0.09, 0.4},
    };
    for (const auto &k : cases) {
        // Different values are set before each read, so a result can't be left over from the
        // set-up or from the previous case.
        bar->FSizeY->SetAbsValue(0.5);
        bar->FMoveY->SetAbsValue(0.6);
        const QByteArray bytes = Block("TSideBarPanel", k.Version, o, k.Fields);
        TMemoryCursor in = TMemoryCursor::ForRead(bytes);
        EXPECT_NO_THROW(bar->Serialize(&in, MEMORY_READ, 0)) << k.Version;
        EXPECT_DOUBLE_EQ(bar->FSizeY->Value(), k.SizeY) << k.Version;
        EXPECT_DOUBLE_EQ(bar->FMoveY->Value(), k.MoveY) << k.Version;
        EXPECT_EQ(bar->FBarType, 1) << k.Version;
    }
}

// The position is clamped only past the tolerance, and never in a corner cabinet.
TEST_F(Carcass, SideBarClampsPastItsToleranceOutsideCorners)
{
    // A miss of 0.00005 on either side is tolerated and the position stays as it was, while 0.10
    // against a minimum of 0.2 is moved to 0.2. The last case breaks its minimum just as clearly,
    // but the corner cabinet keeps 0.10.
    const struct {
        bool Angle;
        double Move, Min, Max, Expected;
    } cases[] = {
        {false, 0.10, 0.10005, NoUpperBound, 0.10}, {false, 0.10, 0.2, NoUpperBound, 0.2},
        {false, 0.50, NoLowerBound, 0.4, 0.4},      {false, 0.40005, NoLowerBound, 0.4, 0.40005},
        {true, 0.10, 0.2, 0.3, 0.10},
    };
    for (const auto &k : cases) {
        TCupboard *c = NewCupboard(GroupKey());
        c->FIsAngle = k.Angle;
        auto *bar = c->Part<TSideBarPanel>(TCupboard::SideBar);
        bar->FMoveY->SetAbsValue(k.Move);
        bar->FSizeY->SetAbsValue(0.05);
        // The bounds are written by hand because the cabinet is not built here, so each case
        // controls them exactly.
        bar->FMinMoveY = k.Min;
        bar->FMaxMoveY = k.Max;
        bar->FMinSizeY = 0.06; // also clamps the height, but not in a corner cabinet
        bar->Update3D(nullptr);
        EXPECT_DOUBLE_EQ(bar->FMoveY->Value(), k.Expected) << k.Move << ' ' << k.Angle;
        EXPECT_DOUBLE_EQ(bar->FSizeY->Value(), k.Angle ? 0.05 : 0.06) << k.Move;
    }
}

TEST_F(Carcass, LegsStartFromTheirDefaultsAndMoveOnlyOnUpdate)
{
    TCupboard *c = NewCupboard(GroupKey());
    TLegsPanel *legs = c->LegsPanel();
    EXPECT_FALSE(legs->IsPresent());
    EXPECT_DOUBLE_EQ(legs->FHeight->StoredValue(), 0.05);
    EXPECT_DOUBLE_EQ(legs->GetLegWidth(), 0.02);
    EXPECT_DOUBLE_EQ(legs->GetLegDepth(), 0.02);
    EXPECT_EQ(legs->FInsetX, 0.0);
    EXPECT_EQ(legs->FInsetZ, 0.0);
    for (TAssignPanel *leg : legs->FLegs) {
        EXPECT_FALSE(leg->IsPresent());
        EXPECT_EQ(leg->FType, TAssignPanel::AP_XZ);
        EXPECT_DOUBLE_EQ(leg->FSize.X->StoredValue(), 0.02);
        EXPECT_DOUBLE_EQ(leg->FSize.Z->StoredValue(), 0.02);
    }
    legs->SetPresent(true);
    legs->FSize.X->SetAbsValue(0.6);
    legs->FSize.Z->SetAbsValue(0.5);
    legs->FSize.Y->SetAbsValue(0.1);
    legs->Update3D(nullptr);
    // Kept to show that the setter below does not move the legs by itself; the inset is applied by
    // the next update, though its default is recorded at once.
    const double before = legs->FLegs[0]->FOffset.X->Value();
    legs->SetInsetX(0.1);
    EXPECT_DOUBLE_EQ(legs->FLegs[0]->FOffset.X->Value(), before); // an inset waits for the update
    EXPECT_DOUBLE_EQ(defaults.Legs.InsetX, 0.1);
    // Unlike the inset, a new width reaches the four legs without an update.
    legs->SetLegWidth(0.05);
    for (TAssignPanel *leg : legs->FLegs) EXPECT_DOUBLE_EQ(leg->FSize.X->Value(), 0.05);
    EXPECT_DOUBLE_EQ(defaults.Legs.LegWidth, 0.05);
    legs->Update3D(nullptr);
    EXPECT_NEAR(legs->FLegs[0]->FOffset.X->Value(), legs->FOffset.X->Value() + 0.1, 1e-9);
    // The far leg is measured from the other edge of the footprint: 0.6 - 0.1 - 0.05 = 0.45 from
    // the group's offset.
    EXPECT_NEAR(legs->FLegs[1]->FOffset.X->Value(), legs->FOffset.X->Value() + 0.6 - 0.1 - 0.05, 1e-9);
}

TEST_F(Carcass, AssignPanelTypeChangesKeepTheirSizes)
{
    TGDimension3D sizes;
    TAssignPanel panel(nullptr, &sizes, TAssignPanel::AP_XY, tree);
    panel.FSize.X->SetAbsValue(0.3);
    // The thickness trades places with the size on its new axis: (0.3, 1.0, 0.016) becomes (0.016,
    // 1.0, 0.3), so the 0.3 the user set is kept, only on another axis.
    panel.SetType(TAssignPanel::AP_YZ);
    EXPECT_EQ(panel.FThickness, panel.FSize.X);
    EXPECT_DOUBLE_EQ(panel.FSize.X->Value(), 0.016);
    EXPECT_DOUBLE_EQ(panel.FSize.Z->Value(), 0.3); // the old thickness member takes the old X
    EXPECT_DOUBLE_EQ(panel.FSize.Y->Value(), 1.0);
    panel.FSize.Y->SetAbsValue(0.4);
    panel.SetType(TAssignPanel::AP_YZ); // the same type again changes nothing
    EXPECT_DOUBLE_EQ(panel.FSize.Y->Value(), 0.4);

    // A turned board lies across its plane: twice as long along the second axis.
    panel.SetType(TAssignPanel::AP_XZ | TAssignPanel::AP_TURNED);
    EXPECT_EQ(panel.FThickness, panel.FSize.Y);
    float maxX = 0, maxZ = 0;
    // The outline has its own proportions of 1 by 2 and does not follow the sizes set above.
    for (const D3DVECTOR &p : panel.FContour) maxX = std::max(maxX, p.x), maxZ = std::max(maxZ, p.z);
    EXPECT_FLOAT_EQ(maxX, 1.0f);
    EXPECT_FLOAT_EQ(maxZ, 2.0f);

    // A type without a plane empties the outline and keeps the thickness member.
    panel.SetType(TAssignPanel::AP_TURNED);
    EXPECT_TRUE(panel.FContour.empty());
    EXPECT_EQ(panel.FThickness, panel.FSize.Y);
    EXPECT_DOUBLE_EQ(panel.FSize.Y->Value(), 0.016);
}

}

namespace test_carcass_imported {

using test_carcass::Carcass;

// A read mark names the part's own node as the imported one once asked; without it none is.
TEST_F(Carcass, ImportedNodeResolvesItsReadMark)
{
    TCupboard *c = BuildCarcass([](TCupboard *) {});
    TDependPanel *side = c->FPanels[TCupboard::SideLeft], *cover = c->FPanels[TCupboard::Cover];
    ASSERT_NE(side->FNode, nullptr);
    // Set by hand to stand for a mark found while reading. The first call of GetImportedNode()
    // turns it into the part's node and clears it.
    side->FImportedPending = true;
    EXPECT_EQ(side->GetImportedNode(), side->FNode);
    EXPECT_FALSE(side->FImportedPending);
    EXPECT_EQ(cover->GetImportedNode(), nullptr);
}

}

namespace test_carcass_change_list {

// Records the kinds it is told about, in order, so the tests can count calls as well as check
// their values.
struct TListener {
    std::vector<int32_t> Kinds;
    void Changed(TCupboard *, int32_t kind) { Kinds.push_back(kind); }
};

// A subscriber added twice is told once; its removal takes every copy and leaves the others.
TEST(CupboardChangeList, AnEqualClosureIsAddedOnceAndRemovedWhole)
{
    TListener a, b;
    // The list is static and shared by the whole process, so subscribers left by other tests are
    // removed before counting.
    TCupboard::AfterChangeList().clear();
    int plain = 0;
    TCupboard::AfterChangeList().push_back([&](TCupboard *, int32_t) { ++plain; });
    TCupboard::AfterChangeList().push_back(TCupboardChangeClosure(&a, &TListener::Changed));
    // An equal closure is already in the list, so this call adds nothing.
    TCupboard::AddOnAfterChange(TCupboardChangeClosure(&a, &TListener::Changed));
    TCupboard::AddOnAfterChange(TCupboardChangeClosure(&b, &TListener::Changed));
    TCupboard::AfterChangeList().push_back(TCupboardChangeClosure(&a, &TListener::Changed)); // a copy past the check
    // The list now holds plain, a, b and a again, so a hears the kind twice, once for each copy. A
    // third 4 would mean that the add above had not noticed its equal.
    TCupboard::FireAfterChange(nullptr, 4);
    EXPECT_EQ(a.Kinds, (std::vector<int32_t>{4, 4}));
    EXPECT_EQ(b.Kinds, (std::vector<int32_t>{4}));
    EXPECT_EQ(plain, 1);
    TCupboard::RemoveOnAfterChange(TCupboardChangeClosure(&a, &TListener::Changed));
    // Removing a took both copies out of the four entries; the plain lambda and b remain.
    ASSERT_EQ(TCupboard::AfterChangeList().size(), 2u);
    TCupboard::FireAfterChange(nullptr, 1);
    EXPECT_EQ(a.Kinds.size(), 2u);
    EXPECT_EQ(b.Kinds, (std::vector<int32_t>{4, 1}));
    EXPECT_EQ(plain, 2);
    // The entries point to objects on this test's stack, so they must not stay in the static list
    // after it returns.
    TCupboard::AfterChangeList().clear();
}

}
