// The twelve layouts: bar placements of a few layouts, the order the views are configured in,
// and the stored number outside the twelve.
#include "viewtools/Layouts.h"

#include <gtest/gtest.h>

namespace {
using ViewTools::TProjection;

// Checks the layout geometry as plain numbers, with no window open. Bars are computed for a 900 by
// 600 panel with bars 4 thick, and preview panes for a 256 by 192 picture. Both table tests run
// one loop over rows of expected values and print the layout number on failure, so a new case
// needs only a new row. Numbers outside 1 to 12 give no bars and no panes, while a stored number
// outside that range turns into 1.
TEST(Layouts, BarsOfTheLayouts)
{
    // h2 and v2 are compared with the bars at index 1, those after the first row and column. In
    // layout 1 these are already the closing bars, hence 596 = 600 - 4 and 896 = 900 - 4. Inner
    // bars sit on the split itself, such as 450 = 900 / 2.
    struct Case {
        int layout, rows, columns;
        ViewTools::TLayoutBar h2, v2;
    } cases[] = {
        {1, 1, 1, {0, 596, 900, true}, {896, 0, 600, true}},
        {4, 2, 2, {0, 300, 900, true}, {450, 0, 600, true}},
        {5, 2, 2, {0, 300, 450, true}, {450, 0, 600, true}},
        {6, 2, 2, {600, 300, 600, true}, {600, 0, 600, true}}, // two thirds of 900
        {8, 2, 2, {0, 300, 900, true}, {450, 300, 300, true}},
        {10, 3, 2, {600, 200, 300, true}, {600, 0, 600, true}},
        {12, 2, 3, {0, 400, 900, true}, {300, 400, 200, true}},
    };
    for (const Case &c : cases) {
        const auto b = ViewTools::LayoutBars(c.layout, 900, 600, 4);
        // Must stop the test here, because the result is dereferenced below.
        ASSERT_TRUE(b) << c.layout;
        EXPECT_EQ(b->Rows, c.rows) << c.layout;
        EXPECT_EQ(b->Columns, c.columns) << c.layout;
        const ViewTools::TLayoutBar &h = b->Horz[1], &v = b->Vert[1];
        EXPECT_EQ(h.Left, c.h2.Left) << c.layout;
        EXPECT_EQ(h.Top, c.h2.Top) << c.layout;
        EXPECT_EQ(h.Length, c.h2.Length) << c.layout;
        EXPECT_EQ(v.Left, c.v2.Left) << c.layout;
        EXPECT_EQ(v.Top, c.v2.Top) << c.layout;
        EXPECT_EQ(v.Length, c.v2.Length) << c.layout;
        // The bar after the last row or column closes the panel.
        EXPECT_EQ(b->Horz[size_t(b->Rows)].Top, 596) << c.layout;
        EXPECT_EQ(b->Vert[size_t(b->Columns)].Left, 896) << c.layout;
    }
    EXPECT_FALSE(ViewTools::LayoutBars(0, 900, 600, 4));
    EXPECT_FALSE(ViewTools::LayoutBars(13, 900, 600, 4));
}

TEST(Layouts, ViewsAreConfiguredEndingWithViewZero)
{
    for (int layout = 1; layout <= 12; ++layout) {
        const auto views = ViewTools::LayoutViews(layout);
        ASSERT_FALSE(views.empty());
        // The list is in configuring order, so an element's index is not its view number: in
        // layout 4, view 0 is four[3].
        EXPECT_EQ(views.back().View, 0) << layout;
    }
    const auto one = ViewTools::LayoutViews(1);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].RenderMode, 0);
    EXPECT_EQ(one[0].Projection, TProjection::Perspective);
    const auto four = ViewTools::LayoutViews(4);
    ASSERT_EQ(four.size(), 4u);
    EXPECT_EQ(four[1].Projection, TProjection::Left);
    EXPECT_EQ(four[3].Projection, TProjection::Top);
    EXPECT_EQ(four[3].RenderMode, 1);
}

TEST(Layouts, StoredNumberOutsideTheTwelveIsOne)
{
    EXPECT_EQ(ViewTools::StoredLayout(0), 1);
    EXPECT_EQ(ViewTools::StoredLayout(13), 1);
    EXPECT_EQ(ViewTools::StoredLayout(-5), 1);
    EXPECT_EQ(ViewTools::StoredLayout(12), 12);
}

TEST(Layouts, PreviewPanesKeepMarginsAndGaps)
{
    struct Case {
        int layout, pane;
        // Outer edges keep 4 from the picture's border, and panes stay 2 from a split on either
        // side. In layout 4 the split at 128 gives a left edge of 130, and captions start 8 past
        // the cell's origin, at 136.
        ViewTools::TPreviewPane expected;
    } cases[] = {
        {1, 0, {4, 4, 252, 188, 8, 8, TProjection::Perspective}},
        {4, 1, {130, 4, 252, 94, 136, 8, TProjection::Front}},
        {4, 3, {130, 98, 252, 188, 136, 104, TProjection::Perspective}},
        // Layout 6 previews at half the width, the top view above the front view.
        {6, 1, {130, 4, 252, 94, 136, 8, TProjection::Top}},
        {6, 2, {130, 98, 252, 188, 136, 104, TProjection::Front}},
        // Thirds: single-precision splits across, integer thirds along.
        {9, 1, {4, 66, 83, 126, 8, 72, TProjection::Front}},
        {9, 3, {87, 4, 252, 188, 93, 8, TProjection::Perspective}},
        {12, 2, {87, 129, 168, 188, 93, 135, TProjection::Front}}, // two thirds fall just short of 128
    };
    for (const Case &c : cases) {
        const auto panes = ViewTools::LayoutPreview(c.layout, 256, 192);
        // Guards the indexing below, since an unknown layout returns an empty list.
        ASSERT_GT(panes.size(), size_t(c.pane)) << c.layout;
        const auto &p = panes[size_t(c.pane)];
        EXPECT_EQ(p.Left, c.expected.Left) << c.layout << "/" << c.pane;
        EXPECT_EQ(p.Top, c.expected.Top) << c.layout << "/" << c.pane;
        EXPECT_EQ(p.Right, c.expected.Right) << c.layout << "/" << c.pane;
        EXPECT_EQ(p.Bottom, c.expected.Bottom) << c.layout << "/" << c.pane;
        EXPECT_EQ(p.CaptionX, c.expected.CaptionX) << c.layout << "/" << c.pane;
        EXPECT_EQ(p.CaptionY, c.expected.CaptionY) << c.layout << "/" << c.pane;
        EXPECT_EQ(p.Projection, c.expected.Projection) << c.layout << "/" << c.pane;
    }
    EXPECT_EQ(ViewTools::LayoutPreview(12, 256, 192).size(), 4u);
    EXPECT_TRUE(ViewTools::LayoutPreview(13, 256, 192).empty());
}

}
