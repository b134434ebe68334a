// The twelve layouts: bar placements of a few layouts, the order the views are configured in,
// and the stored number outside the twelve.
#include "viewtools/Layouts.h"

#include <gtest/gtest.h>

namespace {
using ViewTools::TProjection;

TEST(Layouts, BarsOfTheLayouts)
{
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

}
