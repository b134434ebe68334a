// The property pages' arithmetic: millimetres with halves to even and the decimal comma, the
// summary's size caption, which summary controls the role flags and regimes enable, and which
// texture controls an entry's slots agree on and what an edit writes.
#include "infotree/InfoNode.h"
#include "nodeframes/NodeNumbers.h"
#include "nodeframes/SummaryModel.h"
#include "nodeframes/TextureEdits.h"

#include <gtest/gtest.h>
#include <cmath>

using namespace NodeFrames;

TEST(NodeNumbers, MillimetresRoundHalvesToEvenAndWriteTheDecimalComma)
{
    const struct {
        double Metres;
        const char *Whole, *Tenths;
    } cases[] = {
        {0.016, "16", "16"}, {0.022, "22", "22"}, {0.0004, "0", "0,4"}, {0.0125, "12", "12,5"},
        {0.0135, "14", "13,5"}, {0.00025, "0", "0,2"}, {0.00035, "0", "0,4"}, {0, "0", "0"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(WholeMillimetres(c.Metres), QString::fromUtf8(c.Whole)) << c.Metres;
        EXPECT_EQ(TenthMillimetres(c.Metres), QString::fromUtf8(c.Tenths)) << c.Metres;
    }
    EXPECT_EQ(RoundHalfEven(0.5), 0);
    EXPECT_EQ(RoundHalfEven(1.5), 2);
    EXPECT_EQ(RoundHalfEven(2.5), 2);
    EXPECT_EQ(RoundHalfEven(-0.4), 0);
}

TEST(NodeNumbers, NamesSortLetterCaseAsideKeepingEqualNamesInOrder)
{
    const QStringList names{QStringLiteral("клен"), QStringLiteral("Дуб"), QStringLiteral("ДУБ"), QStringLiteral("береза")};
    EXPECT_EQ(SortedOrder(names), (std::vector<int>{3, 1, 2, 0}));
    EXPECT_TRUE(SameName(QStringLiteral("Дуб"), QStringLiteral("дУБ")));
    EXPECT_FALSE(SameName(QStringLiteral("Дуб"), QStringLiteral("Дуб ")));
}

TEST(SummaryModel, TheCaptionMeasuresTheObjectAlongItsTurnedAndScaledAxes)
{
    const D3DVECTOR box{0.6f, 0.72f, 0.56f};
    D3DMATRIX scaled = IdentityMatrix();
    scaled._11 = 2;
    D3DMATRIX turned = IdentityMatrix();  // a quarter turn about y, moved away
    turned._11 = 0;
    turned._13 = -1;
    turned._31 = 1;
    turned._33 = 0;
    turned._41 = 5;
    turned._42 = 3;
    const struct {
        const char *Name;
        D3DMATRIX World;
        std::array<int, 3> Size;
    } cases[] = {
        {"unscaled", IdentityMatrix(), {600, 720, 560}},
        {"width scaled by 2", scaled, {1200, 720, 560}},
        {"turned and moved", turned, {600, 720, 560}},
    };
    for (const auto &c : cases) EXPECT_EQ(SizeMillimetres(box, c.World), c.Size) << c.Name;
    EXPECT_EQ(SizeCaption({600, 720, 560}), QStringLiteral("Объект (600x720x560)"));
}

TEST(SummaryModel, RoleFlagsAndPlannerRegimesDisableTheirControls)
{
    using N = TInfoFurnitureNode;
    const struct {
        const char *Name;
        int32_t Type;
        bool Group;
        int32_t Flags;
        bool Planner;
        TSummaryEnables Expected;  // Editable, Panel, Decor, Composite, Part, Replace, PanelKinds
    } cases[] = {
        {"a free panel", N::TypePanel, false, 0, false, {true, true, true, false, false, true, true}},
        {"fixed type 0x10", N::TypePanel, false, 0x10, false, {false, false, false, false, false, true, true}},
        {"fixed kind 0x20", N::TypePanel, false, 0x20, false, {true, true, true, false, false, true, false}},
        {"no replace 0x40", N::TypePanel, false, 0x40, false, {true, true, true, false, false, false, true}},
        {"a planner regime", N::TypePanel, false, 0, true, {false, false, false, false, false, false, true}},
        {"a group", N::TypeGroup, true, 0, false, {true, false, true, true, false, true, true}},
        {"an element", N::TypeElement, false, 0, false, {true, false, false, false, true, true, true}},
    };
    for (const auto &c : cases) {
        const TSummaryEnables e = SummaryEnables(c.Type, c.Group, c.Flags, c.Planner);
        const TSummaryEnables &x = c.Expected;
        EXPECT_EQ(e.Editable, x.Editable) << c.Name;
        EXPECT_EQ(e.Panel, x.Panel) << c.Name;
        EXPECT_EQ(e.Decor, x.Decor) << c.Name;
        EXPECT_EQ(e.Composite, x.Composite) << c.Name;
        EXPECT_EQ(e.Part, x.Part) << c.Name;
        EXPECT_EQ(e.Replace, x.Replace) << c.Name;
        EXPECT_EQ(e.PanelKinds, x.PanelKinds) << c.Name;
    }
}

namespace {
TInfoMaterial::TDataState OwnState(float sizeU, float sizeV = 500, uint8_t stretch = 0)
{
    TInfoMaterial::TDataState s;
    s.IsCatalogue = 0;
    s.SizeU = sizeU;
    s.SizeV = sizeV;
    s.Stretch = stretch;
    s.MappingKind = 2;
    return s;
}
}

TEST(TextureControls, AControlIsEnabledOnlyWhereTheSlotsAgree)
{
    // 1000 against 1000.6 agrees (a difference up to 1); 1000 against 1001.5 does not.
    TStateControls c = ShowState({OwnState(1000), OwnState(1000.6f)}, -1);
    EXPECT_EQ(c.SizeU, 1000);
    EXPECT_TRUE(c.SizeUOn);
    EXPECT_TRUE(c.SizeVOn);
    EXPECT_TRUE(c.SameForGroup);
    EXPECT_EQ(c.Mapping, 0);
    c = ShowState({OwnState(1000), OwnState(1001.5f)}, -1);
    EXPECT_FALSE(c.SizeUOn);
    EXPECT_TRUE(c.SizeVOn);
    // Stretched or taken from the catalogue: no size, offset or angle is editable.
    c = ShowState({OwnState(1000, 500, 1)}, -1);
    EXPECT_TRUE(c.StretchOn);
    EXPECT_FALSE(c.SizeUOn || c.MoveUOn || c.AngleOn);
    EXPECT_FALSE(c.ScaleOn);
    TInfoMaterial::TDataState base = OwnState(1000);
    base.IsCatalogue = 1;
    c = ShowState({base}, -1);
    EXPECT_FALSE(c.StretchOn || c.SizeUOn);
    EXPECT_FALSE(c.SameForGroup);
    // A half goes to the even neighbour.
    EXPECT_EQ(ShowState({OwnState(1000.5f)}, -1).SizeU, 1000);
    // No item shares a bit with the slot's mapping: the shown item stays.
    TInfoMaterial::TDataState odd = OwnState(10);
    odd.MappingKind = 0x10;
    EXPECT_EQ(ShowState({odd}, 1).Mapping, 1);

    TInfoMaterial::TDataView a, b;
    a.IsCatalogue = b.IsCatalogue = 0;
    a.Glossiness = 1.0f;
    b.Glossiness = 1.002f;
    TViewControls v = ShowView({a, b});
    EXPECT_FALSE(v.GlossinessOn);
    EXPECT_TRUE(v.SpecLevelOn);
    b.Glossiness = 1.0005f;
    EXPECT_TRUE(ShowView({a, b}).GlossinessOn);
    // Display values from the catalogue are locked.
    a.IsCatalogue = b.IsCatalogue = 1;
    v = ShowView({a, b});
    EXPECT_TRUE(v.NotBaseOn);
    EXPECT_FALSE(v.GlossinessOn || v.ColoursOn[1] || v.MirrorOn);
}

TEST(TextureControls, AnEditWritesOnlyTheEnabledControls)
{
    TStateControls c = ShowState({OwnState(1000), OwnState(1200)}, -1);
    ASSERT_FALSE(c.SizeUOn);
    c.SizeU = 300;
    c.SizeV = 250;
    c.Mapping = 1;  // "Кубическое"
    const TInfoMaterial::TDataState second = OverrideState(OwnState(1200), c);
    EXPECT_EQ(second.SizeU, 1200);  // disagreeing: each slot keeps its own
    EXPECT_EQ(second.SizeV, 250);
    EXPECT_EQ(second.MappingKind, 0x400);

    TInfoMaterial::TDataView view;
    view.IsCatalogue = 0;
    TViewControls v = ShowView({view});
    v.Mirror = 40;  // per cent on the page, a fraction in the slot
    v.Colours[1] = 0x0000ff;  // red, 0x00BBGGRR
    v.GlossinessOn = false;
    v.Glossiness = 500;
    const TInfoMaterial::TDataView out = OverrideView(view, v);
    EXPECT_FLOAT_EQ(out.Mirrored, 0.4f);
    EXPECT_FLOAT_EQ(out.Glossiness, view.Glossiness);
    EXPECT_FLOAT_EQ(out.Diffuse[1], 1.0f);
    EXPECT_FLOAT_EQ(out.Diffuse[3], 0.0f);
}

namespace test_node_numbers {

// Every placement field its own value, none the default: a field shown from, or written into,
// its neighbour's place (the V offset for the U offset, say) shows.
TEST(TextureControls, EachPlacementFieldIsShownAndWrittenInItsOwnPlace)
{
    TInfoMaterial::TDataState slot;
    slot.IsCatalogue = 0;
    slot.Stretch = 0;
    slot.SizeU = 610, slot.SizeV = 420, slot.MoveU = 12, slot.MoveV = 37, slot.Angle = 30;
    slot.BaseAngle = 5;
    slot.MappingKind = 0x400;
    const TStateControls shown = ShowState({slot}, -1);
    const struct {
        const char *Field;
        double Shown, Want;
        bool On;
    } fields[] = {
        {"size U", shown.SizeU, 610, shown.SizeUOn}, {"size V", shown.SizeV, 420, shown.SizeVOn},
        {"offset U", shown.MoveU, 12, shown.MoveUOn}, {"offset V", shown.MoveV, 37, shown.MoveVOn},
        {"angle", shown.Angle, 30, shown.AngleOn},
    };
    for (const auto &f : fields) {
        EXPECT_EQ(f.Shown, f.Want) << f.Field;
        EXPECT_TRUE(f.On) << f.Field;
    }
    EXPECT_TRUE(shown.NotBase);
    EXPECT_FALSE(shown.Stretch);
    EXPECT_EQ(shown.Mapping, 1);

    TStateControls edit = shown;
    edit.SizeU = 700, edit.SizeV = 350, edit.MoveU = 8, edit.MoveV = 55, edit.Angle = 90;
    edit.Mapping = 0;
    const TInfoMaterial::TDataState written = OverrideState(slot, edit);
    const struct {
        const char *Field;
        float Written, Want;
    } stored[] = {
        {"size U", written.SizeU, 700}, {"size V", written.SizeV, 350}, {"offset U", written.MoveU, 8},
        {"offset V", written.MoveV, 55}, {"angle", written.Angle, 90}, {"base angle", written.BaseAngle, 5},
    };
    for (const auto &f : stored) EXPECT_EQ(f.Written, f.Want) << f.Field;
    EXPECT_EQ(written.IsCatalogue, 0);
    EXPECT_EQ(written.Stretch, 0);
    EXPECT_EQ(written.MappingKind, 2);
}

}

#include "nodeframes/DrawerNumbers.h"

namespace test_drawer_numbers {

TEST(DrawerNumbers, TheChangedGroupGapGivesWayToTheDrawers)
{
    using NodeFrames::TGroupGaps;
    const TGroupGaps before{0.01, 0.01, 0.005};
    struct Case {
        const char *what;
        TGroupGaps entered;
        int drawers;
        TGroupGaps fitted;
    };
    const Case cases[] = {
        {"room enough", {0.01, 0.01, 0.005}, 4, {0.01, 0.01, 0.005}},
        // 0.72 − 0.08 = 0.64 of room; 0.92 asked: the between gap takes the 0.28 over three gaps.
        {"between raised", {0.01, 0.01, 0.3}, 4, {0.01, 0.01, 0.3 - 0.28 / 3}},
        {"top raised", {0.7, 0.01, 0.005}, 4, {0.7 - 0.085, 0.01, 0.005}},
        {"bottom raised", {0.01, 0.7, 0.005}, 4, {0.01, 0.7 - 0.085, 0.005}},
        // One drawer: no gap between drawers to take it from; it keeps what was entered and the
        // top gap, changed too, gives way.
        {"one drawer, between raised", {0.01, 0.01, 0.9}, 1, {0.01, 0.01, 0.9}},
        {"one drawer, between and top raised", {0.4, 0.4, 0.9}, 1, {0.3, 0.4, 0.9}},
        {"one drawer, top raised", {0.75, 0.01, 0.005}, 1, {0.75 - 0.06, 0.01, 0.005}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const TGroupGaps got = NodeFrames::FitGroupGaps(before, c.entered, 0.72, c.drawers);
        EXPECT_NEAR(got.Top, c.fitted.Top, 1e-12);
        EXPECT_NEAR(got.Bottom, c.fitted.Bottom, 1e-12);
        EXPECT_NEAR(got.Between, c.fitted.Between, 1e-12);
    }
    EXPECT_NEAR(NodeFrames::FitGroupGaps(before, {0.01, 0.01, 0.3}, 0.72, 4).Between, 0.2067, 0.0001);
}

TEST(DrawerNumbers, RunnersAreChosenAgainstTheDepthInFiftyMillimetres)
{
    EXPECT_NEAR(NodeFrames::UsableDepth(0.465), 0.45, 1e-12);
    EXPECT_NEAR(NodeFrames::UsableDepth(0.5), 0.5, 1e-12);
    EXPECT_NEAR(NodeFrames::UsableDepth(0.049), 0, 1e-12);
    EXPECT_TRUE(NodeFrames::RunnerFits(0.4504, 0.45));
    EXPECT_TRUE(NodeFrames::RunnerFits(0.45, 0.45));
    EXPECT_FALSE(NodeFrames::RunnerFits(0.4506, 0.45));
    EXPECT_FALSE(NodeFrames::RunnerFits(0.5, 0.45));
}

}

#include "nodeframes/FrontNumbers.h"

namespace test_node_numbers_fronts {

TEST(FrontNumbers, OpeningsAndTheHalvesOfADoubleFront)
{
    // Sides of 16 mm at 0 and 0.784: 0.8 overlay, 0.768 inset.
    EXPECT_NEAR(NodeFrames::OpeningSpan(0, 0.016, 0.784, 0.016, true), 0.8, 1e-12);
    EXPECT_NEAR(NodeFrames::OpeningSpan(0, 0.016, 0.784, 0.016, false), 0.768, 1e-12);
    EXPECT_NEAR(NodeFrames::DoubleFrontHalf(0.8), 0.401, 1e-12);
    EXPECT_NEAR(NodeFrames::DoubleFrontHalf(0.768), 0.385, 1e-12);
    // A width read the wrong way round still gives a positive half.
    EXPECT_NEAR(NodeFrames::DoubleFrontHalf(-0.8), 0.401, 1e-12);
}

TEST(FrontNumbers, ATypedSizeGivesItsDifferenceToTheIndents)
{
    using NodeFrames::TIndentSide;
    struct Case {
        double available, wanted;
        TIndentSide side;
        double low, high;
    };
    // 596 available (600 less 2 and 2): 590 wanted.
    for (const Case c : {Case{0.596, 0.590, TIndentSide::High, 0, 6}, Case{0.596, 0.590, TIndentSide::Low, 6, 0},
                         Case{0.596, 0.590, TIndentSide::Shared, 3, 3},
                         // 5 mm shared: the high indent takes the even half (2), the low one the rest.
                         Case{0.596, 0.591, TIndentSide::Shared, 3, 2},
                         // A fraction of a millimetre goes to the nearest whole one.
                         Case{0.596, 0.5952, TIndentSide::High, 0, 1}, Case{0.596, 0.5957, TIndentSide::Low, 0, 0},
                         // A wider front lowers the indent.
                         Case{0.596, 0.600, TIndentSide::Low, -4, 0}}) {
        const NodeFrames::TIndentGrowth g = NodeFrames::ShareSizeChange(c.available, c.wanted, c.side);
        EXPECT_NEAR(g.Low, c.low, 1e-6) << c.wanted;
        EXPECT_NEAR(g.High, c.high, 1e-6) << c.wanted;
    }
}

// A thin gap lies on its two fronts and a front over its section: the gap is picked before the
// front and the front before the section; of one kind the smaller box; outside all, none.
TEST(FrontNumbers, AClickPicksTheGapThenTheFrontThenTheSmallestSection)
{
    using NodeFrames::TPickBox;
    const std::vector<TPickBox> boxes = {
        TPickBox{0, 0, 100, 200, 2},   // 0: the whole section
        TPickBox{0, 0, 50, 200, 2},    // 1: its left half, divided off
        TPickBox{-2, -2, 49, 202, 1},  // 2: the left front, over both
        TPickBox{51, -2, 102, 202, 1}, // 3: the right front
        TPickBox{49, -2, 51, 202, 0},  // 4: the gap between them
    };
    struct Case {
        double x, y;
        int picked;
    };
    for (const Case c : {Case{50, 100, 4}, Case{20, 100, 2}, Case{80, 100, 3}, Case{300, 100, -1}})
        EXPECT_EQ(NodeFrames::PickBox(boxes, c.x, c.y), c.picked) << c.x;
    // Without fronts the smaller section wins, whichever comes first.
    const std::vector<TPickBox> sections = {boxes[1], boxes[0]};
    EXPECT_EQ(NodeFrames::PickBox(sections, 20, 100), 0);
    EXPECT_EQ(NodeFrames::PickBox({boxes[0], boxes[1]}, 20, 100), 1);
    EXPECT_EQ(NodeFrames::PickBox({boxes[0], boxes[1]}, 75, 100), 0);
}

}
