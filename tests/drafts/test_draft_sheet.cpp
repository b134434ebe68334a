// The draft window's sheet: its place in the box, the share's steps and choices, the title
// block's cells, and the zoom factors of the drawing scale and the wheel.
#include "drafts/SheetGeometry.h"

#include <gtest/gtest.h>

using namespace Drafts;

namespace test_draft_sheet {

TEST(DraftSheet, TheSharesStepsAndChoicesKeepTheirBounds)
{
    EXPECT_DOUBLE_EQ(EnlargeSheet(1.08), 1.1);
    EXPECT_DOUBLE_EQ(EnlargeSheet(0.5), 0.55);
    EXPECT_DOUBLE_EQ(ShrinkSheet(0.12), 0.1);
    EXPECT_DOUBLE_EQ(ShrinkSheet(0.15), 0.1);
    EXPECT_NEAR(ShrinkSheet(0.5), 0.45, 1e-12);
    struct TCase {
        int Choice;
        double Scale, Ratio, Factor, Out;
    } cases[] = {
        {1, 0.3, 1.380952, 1, 0.574138}, {1, 0.3, 0.724, 1, 0.9},   {2, 0.3, 1.380952, 1, 0.9}, {2, 0.3, 0.724, 1, 0.774},
        {0, 0.95, 1.38, 0.5, 2.0},       {3, 1.3, 1.38, 1, 1.1},     {3, 0.7, 1.38, 1, 0.7},
    };
    for (const TCase &k : cases) EXPECT_NEAR(ScaleSheetFor(k.Choice, k.Scale, k.Ratio, k.Factor), k.Out, 1e-6) << k.Choice;
    // Each orientation button turns the sheet from the other side only; at 1 both act.
    EXPECT_FALSE(TurnsLandscape(1.38));
    EXPECT_TRUE(TurnsPortrait(1.38));
    EXPECT_TRUE(TurnsLandscape(0.72));
    EXPECT_FALSE(TurnsPortrait(0.72));
    EXPECT_TRUE(TurnsLandscape(1.0));
    EXPECT_TRUE(TurnsPortrait(1.0));
}

TEST(DraftSheet, TheSheetLiesInItsBoxByItsRatio)
{
    struct TCase {
        double Ratio, Scale;
        int Width, Height, HBar, VBar;
        TSheetPlace Out;
    } cases[] = {
        // Measured along the width: centred in height when it fits.
        {1.380952, 0.574138, 1000, 800, 0, 0, {212, 4, 574, 792, 998, 800}},
        {1.380952, 1.05, 1000, 800, 17, 0, {10, 10, 1033, 1426, 1053, 1446}},
        // Measured along the height, the scroll bar off it.
        {0.724138, 1.05, 1000, 800, 0, 17, {10, 10, 1136, 823, 1156, 843}},
        {0.724138, 0.5, 1000, 800, 0, 0, {224, 200, 552, 400, 1000, 800}},
    };
    for (const TCase &k : cases) {
        const TSheetPlace p = PlaceSheet(k.Ratio, k.Scale, k.Width, k.Height, k.HBar, k.VBar);
        EXPECT_EQ(p.Left, k.Out.Left) << k.Ratio << " " << k.Scale;
        EXPECT_EQ(p.Top, k.Out.Top) << k.Ratio << " " << k.Scale;
        EXPECT_EQ(p.Width, k.Out.Width) << k.Ratio << " " << k.Scale;
        EXPECT_EQ(p.Height, k.Out.Height) << k.Ratio << " " << k.Scale;
        EXPECT_EQ(p.RangeX, k.Out.RangeX) << k.Ratio << " " << k.Scale;
        EXPECT_EQ(p.RangeY, k.Out.RangeY) << k.Ratio << " " << k.Scale;
    }
}

TEST(DraftSheet, TheTitleBlockOfA740PixelSheet)
{
    const TTitleLayout t = LayoutTitle(740, 740);
    EXPECT_EQ(t.FontSize, 12);
    EXPECT_EQ(t.RowHeight, 20);
    EXPECT_EQ(t.Height, 65);
    struct TCase {
        const char *Name;
        int Left, Top, Width;
    } cases[] = {
        {"Cell_6_1", 575, 1, 163}, {"Cell_5_1", 479, 1, 95}, {"Cell_4_1", 383, 1, 95}, {"Cell_3_1", 317, 1, 65},
        {"Cell_2_1", 84, 1, 232},  {"Cell_1_1", 3, 1, 80},   {"Cell_1_2", 3, 22, 80},  {"Cell_6_2", 575, 22, 163},
        {"Cell_s_4", 555, 43, 183}, {"Cell_s_3", 370, 43, 185}, {"Cell_s_2", 222, 43, 147}, {"Cell_s_1", 3, 43, 218},
    };
    for (const TCase &k : cases) {
        const TTitleCell *c = t.Cell(QString::fromLatin1(k.Name));
        ASSERT_TRUE(c) << k.Name;
        EXPECT_EQ(c->Left, k.Left) << k.Name;
        EXPECT_EQ(c->Top, k.Top) << k.Name;
        EXPECT_EQ(c->Width, k.Width) << k.Name;
        EXPECT_EQ(c->Height, 20) << k.Name;
    }
    EXPECT_EQ(t.Cells.size(), 16u);
    EXPECT_EQ(t.ClearSpaceWidth, 3);
    // A smaller sheet: everything follows its factor.
    const TTitleLayout small = LayoutTitle(600, 370);
    EXPECT_EQ(small.FontSize, 6);
    EXPECT_EQ(small.RowHeight, 10);
    EXPECT_EQ(small.Height, 35);
}

TEST(DraftSheet, ZoomFactorsOfTheScaleAndTheWheel)
{
    // One millimetre of 0.1 / 0.2716870364 units: 1 : 10 on a 740-pixel sheet needs no zoom.
    EXPECT_NEAR(ScaleZoomFactor(1, 1, 10, 0.1 / 0.2716870364), 1, 1e-9);
    EXPECT_NEAR(ScaleZoomFactor(2, 1, 5, 0.1 / 0.2716870364), 4, 1e-9);
    // Zero inputs count as 1.
    EXPECT_NEAR(ScaleZoomFactor(1, 0, 0, 1 / 0.2716870364), 1, 1e-9);
    EXPECT_EQ(WheelZoomSteps(240), 2);
    EXPECT_EQ(WheelZoomSteps(60), 1);
    EXPECT_EQ(WheelZoomSteps(-120), 1);
    struct TCase {
        double S;
        int Delta;
        double Out;
    } cases[] = {{0.5, 120, 1.5}, {0.5, -120, 0.5}, {2, 120, 1.5}, {2, -120, 0.5}, {1, -120, 1}, {0.999999999, -120, 1}};
    for (const TCase &k : cases) EXPECT_NEAR(WheelZoomFactor(k.S, k.Delta), k.Out, 1e-9) << k.S << " " << k.Delta;
}

}

namespace test_draft_sheet_caption {

// The caption's weight follows the sheet, rounded down; none given stays none.
TEST(DraftSheet, TheCaptionWeightIsTheStylesScaledWithTheSheet)
{
    struct TCase {
        int Weight;
        double Scale;
        int Out;
    };
    for (const TCase &c : {TCase{700, 1.0, 700}, TCase{700, 0.5, 350}, TCase{400, 0.73, 292}, TCase{0, 2.0, 0}, TCase{900, 2.0, 1000}})
        EXPECT_EQ(Drafts::CaptionFontWeight(c.Weight, c.Scale), c.Out) << c.Weight << " " << c.Scale;
}

}
