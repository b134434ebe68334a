// View panes between the bars of the drawing panel: the panes of every layout, resizing without
// drift, splitter drags, the right-click view swaps and the swap button over a hovered splitter.
#include "mainwindow/ViewPanes.h"
#include "mainwindow/ViewSwap.h"

#include <gtest/gtest.h>

namespace {
RECT R(int l, int t, int r, int b) { return RECT{l, t, r, b}; }
}

TEST(ViewPanes, LayoutsGiveTheirViewsInOrder)
{
    // The pane count of each layout, and the rectangles of layout 6 (view 0 the left two thirds,
    // views 1 and 2 one above the other in the right third) on an 800 x 600 panel with 4-pixel bars.
    const int counts[] = {1, 2, 2, 4, 3, 3, 3, 3, 4, 4, 4, 4};
    TViewPaneBars bars;
    for (int layout = 1; layout <= 12; ++layout) {
        ASSERT_TRUE(bars.PlaceLayout(layout, 800, 600));
        EXPECT_EQ(int(bars.Panes().size()), counts[layout - 1]) << layout;
    }
    EXPECT_FALSE(bars.PlaceLayout(13, 800, 600));
    bars.PlaceLayout(6, 800, 600);
    const auto panes = bars.Panes();
    ASSERT_EQ(panes.size(), 3u);
    EXPECT_EQ(panes[0].Rect, R(4, 4, 532, 599)); // down to the full-height splitter's end
    EXPECT_EQ(panes[1].Rect, R(537, 4, 795, 299));
    EXPECT_EQ(panes[2].Rect, R(537, 304, 795, 599)); // the bottom bar ends at two thirds
    // Layout 11: three views in the upper third, the fourth across the rest.
    bars.PlaceLayout(11, 900, 600);
    const auto eleven = bars.Panes();
    ASSERT_EQ(eleven.size(), 4u);
    EXPECT_EQ(eleven[3].Rect, R(4, 204, 899, 595));
    EXPECT_EQ(eleven[1].Rect.left, 304);
}

TEST(ViewPanes, ResizeCarriesLostFractionsSoBarsDoNotDrift)
{
    TViewPaneBars bars;
    bars.PlaceLayout(4, 1000, 1000);
    bars.Vert[1].Left = 10;
    bars.PanelWidth = 1000;
    // 10 x 1.04 = 10.4: each resize by the same ratio loses 0.4 pixel of the scaled position;
    // the position is rescaled from the stored whole pixels, as the bars are.
    int lefts[3];
    int width = 1000;
    for (int &left : lefts) {
        bars.Vert[1].Left = 10;
        width = bars.PanelWidth;
        bars.Resize(int(width * 1.04f + 0.5f), 1000);
        left = bars.Vert[1].Left;
        bars.PanelWidth = width;
    }
    EXPECT_EQ(lefts[0], 10);
    EXPECT_EQ(lefts[1], 10);
    EXPECT_EQ(lefts[2], 11); // 0.4 + 0.4 + 0.4 reached a whole pixel
    // Borders follow the panel; full-height bars take the new height.
    bars.PlaceLayout(6, 800, 600);
    bars.Resize(1000, 700);
    EXPECT_EQ(bars.Vert[2].Left, 1000 - TViewPaneBars::BarThickness);
    EXPECT_EQ(bars.Horz[2].Top, 700 - TViewPaneBars::BarThickness);
    EXPECT_EQ(bars.Vert[1].Height, 700);
    EXPECT_EQ(bars.Horz[1].Left, bars.Vert[1].Left);
    EXPECT_EQ(bars.Horz[1].Width, 1000 - bars.Vert[1].Left);
    EXPECT_EQ(bars.Panes().size(), 3u);
}

TEST(ViewPanes, SplitterDragStopsSixteenPixelsFromItsNeighbours)
{
    TViewPaneBars bars;
    bars.PlaceLayout(6, 800, 600);
    EXPECT_TRUE(bars.DragSplitter(false, 1, -1000, 0));
    EXPECT_EQ(bars.Vert[1].Left, 0 + 16);
    EXPECT_EQ(bars.Horz[1].Left, 16); // the horizontal splitter of the right column follows
    EXPECT_EQ(bars.Horz[1].Width, 800 - 16);
    EXPECT_TRUE(bars.DragSplitter(false, 1, 5000, 0));
    EXPECT_EQ(bars.Vert[1].Left, 800 - 4 - 16);
    EXPECT_TRUE(bars.DragSplitter(true, 1, 0, 100));
    EXPECT_EQ(bars.Horz[1].Top, 400);
    EXPECT_FALSE(bars.DragSplitter(true, 2, 0, 10)); // layout 6 has one horizontal splitter
    EXPECT_FALSE(bars.DragSplitter(false, 0, 10, 0)); // a border is no splitter
    // Layout 7: the vertical splitter stands above the horizontal one and follows its drags.
    bars.PlaceLayout(7, 800, 600);
    bars.DragSplitter(true, 1, 0, -100);
    EXPECT_EQ(bars.Vert[1].Height, 200);
}

TEST(ViewPanes, RightClickSwapsTheViewsBesideTheSplitter)
{
    struct Case {
        int layout;
        bool horizontal;
        int bar, x, y;
        std::optional<std::pair<int, int>> pair;
    } cases[] = {
        {6, false, 1, 2, 100, std::pair{0, 1}},   // above BevelH2
        {6, false, 1, 2, 500, std::pair{0, 2}},   // below it
        {6, true, 1, 100, 2, std::pair{1, 2}},
        {1, false, 1, 2, 100, std::nullopt},      // one view: nothing
        {4, true, 1, 100, 2, std::pair{0, 2}},
        {4, true, 1, 600, 2, std::pair{1, 3}},
        {9, false, 1, 2, 500, std::pair{1, 3}},
        {9, true, 2, 10, 2, std::pair{2, 3}},
        {11, true, 1, 700, 2, std::pair{3, 2}},
        {11, true, 1, 400, 2, std::pair{3, 1}},
        {12, false, 2, 2, 10, std::pair{2, 3}},
        {6, false, 2, 2, 10, std::nullopt},
    };
    TViewPaneBars bars;
    for (const Case &c : cases) {
        bars.PlaceLayout(c.layout, 900, 600);
        EXPECT_EQ(bars.SwapPair(c.horizontal, c.bar, c.x, c.y), c.pair) << c.layout << " " << c.bar;
    }
}

TEST(ViewSwapButton, TheProbesTenPixelsEitherSideOfTheSplitterFindTheViews)
{
    // Layout 6 of a 900 × 600 panel: view 0 left, views 1 and 2 stacked on the right.
    TViewPaneBars bars;
    bars.PlaceLayout(6, 900, 600);
    TShownViews shown;
    for (const TViewPane &p : bars.Panes()) shown[size_t(p.View)] = p.Rect;
    const int splitter = bars.Vert[1].Left, middle = bars.Horz[1].Top;
    struct Case {
        bool vertical;
        int x, y;
        int first, second;
        const char *text;
    } cases[] = {
        {true, splitter + 2, 100, 0, 1, "0:1"},
        {true, splitter + 2, 500, 0, 2, "0:2"},
        {false, 700, middle + 2, 1, 2, "1:2"},
        {true, 5, 100, -1, 0, "-1:0"},           // the left border: no view on its outer side
        {false, 700, 599, 2, -1, "2:-1"},        // the bottom border
        {true, splitter + 2, -20, -1, -1, "-1:-1"},  // above the panel
    };
    for (const Case &c : cases) {
        const TViewSwapPair pair = FindViewsBeside(c.vertical, shown, c.x, c.y);
        EXPECT_EQ(pair.First, c.first) << c.text;
        EXPECT_EQ(pair.Second, c.second) << c.text;
        EXPECT_EQ(pair.Text(), QString::fromLatin1(c.text));
        EXPECT_EQ(pair.Found(), c.first >= 0 && c.second >= 0) << c.text;
    }
    // A probe on a view's edge is not inside it; a hidden view is never found.
    TShownViews edge;
    edge[0] = R(0, 0, 100, 100);
    edge[1] = R(110, 0, 200, 100);
    EXPECT_EQ(FindViewsBeside(true, edge, 110, 50).First, -1);  // x − 10 = 100, the right edge
    EXPECT_EQ(FindViewsBeside(true, edge, 109, 50).Text(), QStringLiteral("0:1"));
    edge[1].reset();
    EXPECT_EQ(FindViewsBeside(true, edge, 109, 50).Second, -1);
    // Overlapping rectangles: the later view wins.
    edge[1] = R(0, 0, 200, 100);
    EXPECT_EQ(FindViewsBeside(true, edge, 50, 50).First, 1);
}

TEST(ViewSwapButton, TheButtonStandsOnTheSplitterBesideTheSmallerView)
{
    const RECT tall = R(0, 0, 400, 600), upper = R(404, 0, 900, 298), lower = R(404, 302, 900, 600);
    struct Case {
        bool vertical;
        int splitter;
        RECT first, second;
        int left, top;
    } cases[] = {
        // Across a vertical splitter: centred on it, at the middle of the lower view.
        {true, 400, tall, upper, 400 - 15, 149 - 10},
        {true, 400, tall, lower, 400 - 15, 302 + 149 - 10},
        // Equally high: the second view's middle.
        {true, 400, R(0, 100, 400, 300), R(404, 300, 900, 500), 385, 300 + 100 - 10},
        // Across a horizontal splitter: centred on the narrower view.
        {false, 298, R(0, 0, 900, 298), R(404, 302, 900, 600), 404 + 248 - 15, 298 - 10},
        {false, 298, R(0, 0, 300, 298), R(0, 302, 900, 600), 150 - 15, 288},
    };
    for (const Case &c : cases) {
        const TSwapButtonPlace place = PlaceSwapButton(c.vertical, c.splitter, c.first, c.second, 30, 20);
        EXPECT_EQ(place.Left, c.left) << c.vertical << " " << c.splitter;
        EXPECT_EQ(place.Top, c.top) << c.vertical << " " << c.splitter;
    }
}
