// The draft window's panes on its drawing panel, the rules that pick what a draft shows, and
// the views' standard cameras, zoom drags and scale texts.
#include "drafts/DraftViews.h"
#include "drafts/PaneLayout.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace Drafts;

namespace test_draft_layout {

// Expected places of views a layout type leaves unused. P10 and P2 start one pixel past the 600 x
// 400 corner, so they lie off the panel; Empty has no area.
constexpr TPaneRect P10{601, 401, 610, 410}, P2{601, 401, 602, 402}, Empty{600, 400, 600, 400};

TEST(DraftLayout, EveryLayoutTypeOnA600By400Panel)
{
    struct TCase {
        int Type;
        // Edges run left, top, right, bottom. Panes start 4 pixels in and stop one pixel either
        // side of a split: halves of 600 give 299 and 301, thirds of 400 (133 and 266) give 132,
        // 134, 265 and 267.
        std::array<TPaneRect, 4> Views;
        // Bit i stands for view i, so 0x7 means views 0, 1 and 2 are in use and view 3 is parked.
        uint8_t Fit;
    } cases[] = {
        {1, {{{4, 4, 600, 400}, P10, P10, P10}}, 0x1},
        {2, {{{4, 4, 299, 400}, {301, 4, 600, 400}, P2, P2}}, 0x3},
        {3, {{{4, 4, 600, 199}, {4, 201, 600, 400}, Empty, Empty}}, 0x3},
        {4, {{{4, 4, 299, 199}, {301, 4, 600, 199}, {4, 201, 299, 400}, {301, 201, 600, 400}}}, 0xF},
        {5, {{{4, 4, 299, 199}, {4, 201, 299, 400}, {301, 4, 600, 400}, P2}}, 0x7},
        // View 0 of type 6 reaches below the panel, view 0 of type 8 beyond its right edge.
        {6, {{{4, 4, 299, 402}, {301, 4, 600, 199}, {301, 201, 600, 400}, P2}}, 0x7},
        {7, {{{4, 4, 299, 199}, {301, 4, 600, 199}, {4, 201, 600, 400}, P2}}, 0x7},
        {8, {{{4, 4, 601, 199}, {4, 201, 299, 400}, {301, 201, 600, 400}, P2}}, 0x7},
        {9, {{{4, 4, 299, 132}, {4, 134, 299, 265}, {4, 267, 299, 400}, {301, 4, 600, 400}}}, 0xF},
        {10, {{{4, 4, 299, 400}, {301, 4, 600, 132}, {301, 134, 600, 265}, {301, 267, 600, 400}}}, 0xF},
        {11, {{{4, 4, 199, 199}, {201, 4, 399, 199}, {401, 4, 600, 199}, {4, 201, 600, 400}}}, 0xF},
        {12, {{{4, 4, 600, 199}, {4, 201, 199, 400}, {201, 201, 399, 400}, {401, 201, 600, 400}}}, 0xF},
    };
    for (const TCase &k : cases) {
        const TPaneLayout l = LayoutPanes(k.Type, 0, 600, 400);
        // Stops at the first type that is not laid out, since its rectangles would only add
        // misleading failures.
        ASSERT_TRUE(l.Laid) << k.Type;
        for (int i = 0; i < 4; ++i) {
            const TPaneRect &r = l.Views[size_t(i)], &e = k.Views[size_t(i)];
            EXPECT_EQ(r, e) << "type " << k.Type << " view " << i << ": " << r.Left << "," << r.Top << "," << r.Right << "," << r.Bottom;
        }
        EXPECT_EQ(l.FitViews, k.Fit) << k.Type;
    }
}

TEST(DraftLayout, OddSizesMaximisedViewsAndThePixelBound)
{
    // w2 = 300, h2 = 200 of a 601 x 401 panel.
    EXPECT_EQ(LayoutPanes(4, 0, 601, 401).Views[3], (TPaneRect{301, 201, 601, 401}));
    // The maximised view is counted from 1, while Views and the bits of FitViews count from 0: 3
    // enlarges Views[2] and leaves only bit 2, 0x4.
    const TPaneLayout big = LayoutPanes(4, 3, 600, 400);
    EXPECT_EQ(big.Views[2], (TPaneRect{4, 4, 600, 400}));
    for (int i : {0, 1, 3}) EXPECT_EQ(big.Views[size_t(i)], (TPaneRect{601, 401, 603, 403})) << i;
    EXPECT_EQ(big.FitViews, 0x4);
    // Un-maximised (and any value out of 1..4) the layout type's panes come back.
    EXPECT_EQ(LayoutPanes(4, 0, 600, 400).Views, LayoutPanes(4, 5, 600, 400).Views);
    EXPECT_EQ(LayoutPanes(4, 0, 600, 400).Views[3], (TPaneRect{301, 201, 600, 400}));
    // One more row crosses the bound: 1300 x 1300 is 1,690,000 pixels, 1300 x 1301 is 1,691,300.
    EXPECT_TRUE(LayoutPanes(1, 0, 1300, 1300).Laid);
    EXPECT_FALSE(LayoutPanes(1, 0, 1300, 1301).Laid);
}

TEST(DraftLayout, OverlapWithinAMillimetreAndRightAngleTurns)
{
    const float a0[3] = {0, 0, 0}, a1[3] = {1, 1, 1};
    // Reaches 2 mm into the first box along x (1 - 0.998), more than the millimetre allowed; the
    // next pair reaches only 0.5 mm and counts as touching.
    const float into0[3] = {0.998f, 0, 0}, into1[3] = {2, 1, 1};
    const float touching0[3] = {0.9995f, 0, 0}, touching1[3] = {2, 1, 1};
    EXPECT_TRUE(BoxesOverlap(a0, a1, a0, a1));
    EXPECT_TRUE(BoxesOverlap(a0, a1, into0, into1));
    // Swapping the boxes must not change the answer, so both pairs are tried in both orders.
    EXPECT_TRUE(BoxesOverlap(into0, into1, a0, a1));
    EXPECT_FALSE(BoxesOverlap(a0, a1, touching0, touching1));
    EXPECT_FALSE(BoxesOverlap(touching0, touching1, a0, a1));

    const double deg = M_PI / 180;
    // Angles as objects keep them, in floats: -90 degrees is a hair beyond -1 quarter turn.
    for (double a : {0.0, 90 * deg, -90 * deg, 180 * deg, 270 * deg, double(float(-90 * deg)), double(float(-180 * deg))})
        EXPECT_TRUE(IsRightAngleTurn(a)) << a / deg;
    // 89 degrees keeps the tolerance for float rounding well below one degree.
    for (double a : {30 * deg, 45 * deg, 89 * deg}) EXPECT_FALSE(IsRightAngleTurn(a)) << a / deg;
}

}

namespace test_draft_views {

TEST(DraftViews, StandardCamerasZoomDragsAndScaleTexts)
{
    const TStandardCamera axo = StandardCamera(0, {0.5f, 1, 1.5f});
    // The axonometric eye stands this far from the target on each axis, toward +x, +y and -z.
    const float third = 11.0f / 3;
    EXPECT_FLOAT_EQ(axo.Target.x, 0.5f);
    EXPECT_FLOAT_EQ(axo.Target.z, 1.5f);
    EXPECT_FLOAT_EQ(axo.Eye.x, 0.5f + third);
    EXPECT_FLOAT_EQ(axo.Eye.y, 1 + third);
    EXPECT_FLOAT_EQ(axo.Eye.z, 1.5f - third);
    EXPECT_EQ(axo.Projection, 1);
    struct TCase {
        int Kind;
        // Up must not be parallel to the line of sight, so the two vertical views use z and the
        // others y.
        D3DVECTOR Eye, Target, Up;
    } cases[] = {
        {1, {0, 11, 0}, {0, 0, 0}, {0, 0, 1}},     {2, {0, -11, 0}, {0, 0, 0}, {0, 0, -1}},
        {3, {-11, 5.5f, 0}, {0, 5.5f, 0}, {0, 1, 0}}, {4, {11, 5.5f, 0}, {0, 5.5f, 0}, {0, 1, 0}},
        {5, {0, 5.5f, -11}, {0, 5.5f, 0}, {0, 1, 0}}, {6, {0, 5.5f, 11}, {0, 5.5f, 0}, {0, 1, 0}},
        {9, {0, 5.5f, -11}, {0, 5.5f, 0}, {0, 1, 0}},
    };
    for (const TCase &k : cases) {
        // The point 7, 7, 7 appears in no expected value: these kinds ignore it, unlike kind 0,
        // which targets the point it is given.
        const TStandardCamera c = StandardCamera(k.Kind, {7, 7, 7});
        for (int i = 0; i < 3; ++i) {
            EXPECT_FLOAT_EQ((&c.Eye.x)[i], (&k.Eye.x)[i]) << k.Kind;
            EXPECT_FLOAT_EQ((&c.Target.x)[i], (&k.Target.x)[i]) << k.Kind;
            EXPECT_FLOAT_EQ((&c.Up.x)[i], (&k.Up.x)[i]) << k.Kind;
        }
    }
    EXPECT_DOUBLE_EQ(DragZoomFactor(100), 1.5);
    // Opposite drags give reciprocal factors, so dragging back by the same distance restores the
    // zoom.
    EXPECT_DOUBLE_EQ(DragZoomFactor(-100), 1 / 1.5);
    EXPECT_DOUBLE_EQ(DragZoomFactor(0), 1.0);

    // Up to 1 the scale is written as 1 : 1/s, above it as s : 1, so 0.25 reads 1 : 4.00. The
    // trailing space is part of the text.
    EXPECT_EQ(ScaleText(0.25), QStringLiteral("M - 1 : 4.00 "));
    EXPECT_EQ(ScaleText(2), QStringLiteral("M - 2.00 : 1 "));
    EXPECT_EQ(ScaleText(1), QStringLiteral("M - 1 : 1.00 "));
    EXPECT_EQ(ScaleEdits(0.25), (std::pair<double, double>{1, 4}));
    EXPECT_EQ(ScaleEdits(2), (std::pair<double, double>{2, 1}));
    EXPECT_EQ(ScaleEdits(1), (std::pair<double, double>{1, 1}));
    // Edit values are rounded to two decimals, as in the text.
    EXPECT_EQ(ScaleEdits(1.23456).first, 1.23);
    EXPECT_EQ(ViewKindName(1), QStringLiteral("Вид сверху"));
}

}
