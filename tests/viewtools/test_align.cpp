// Align and cascade in view coordinates: the moves of each button on a few boxes.
#include "viewtools/Align.h"

#include <gtest/gtest.h>

namespace {
using ViewTools::TAlign;
using ViewTools::TAlignItem;

TAlignItem Box(double x0, double y0, double x1, double y1)
{
    TAlignItem it;
    it.OwnMin[0] = it.JoinMin[0] = x0;
    it.OwnMin[1] = it.JoinMin[1] = y0;
    it.OwnMax[0] = it.JoinMax[0] = x1;
    it.OwnMax[1] = it.JoinMax[1] = y1;
    return it;
}

TAlignItem EmptyBox() { return Box(LargestFloat, LargestFloat, -LargestFloat, -LargestFloat); }

TEST(Align, EachButtonMovesTheObjectsToTheGroupExtremes)
{
    // Two boxes: [0, 100] x [0, 50] and [100, 300] x [20, 40].
    const std::vector<TAlignItem> two = {Box(0, 0, 100, 50), Box(100, 20, 300, 40)};
    struct Case {
        TAlign kind;
        double d0x, d0y, d1x, d1y;
    } cases[] = {
        {TAlign::Left, 0, 0, -100, 0},
        {TAlign::Right, 200, 0, 0, 0},
        {TAlign::Top, 0, 0, 0, 10},
        {TAlign::Bottom, 0, 0, 0, -20},
        // the middle of the group extremes (150), not the average of the centres
        {TAlign::CentreX, 100, 0, -50, 0},
        {TAlign::CentreY, 0, 0, 0, -5},
    };
    for (const Case &c : cases) {
        const auto moves = ViewTools::ComputeAlign(c.kind, two);
        ASSERT_EQ(moves.size(), 2u);
        EXPECT_DOUBLE_EQ(moves[0].Dx, c.d0x) << int(c.kind);
        EXPECT_DOUBLE_EQ(moves[0].Dy, c.d0y) << int(c.kind);
        EXPECT_DOUBLE_EQ(moves[1].Dx, c.d1x) << int(c.kind);
        EXPECT_DOUBLE_EQ(moves[1].Dy, c.d1y) << int(c.kind);
    }
}

std::vector<TAlignItem> Applied(std::vector<TAlignItem> items, const std::vector<ViewTools::TAlignMove> &moves)
{
    for (size_t i = 0; i < items.size(); ++i)
        for (double *v : {&items[i].OwnMin[0], &items[i].OwnMax[0], &items[i].JoinMin[0], &items[i].JoinMax[0]})
            *v += moves[i].Dx;
    for (size_t i = 0; i < items.size(); ++i)
        for (double *v : {&items[i].OwnMin[1], &items[i].OwnMax[1], &items[i].JoinMin[1], &items[i].JoinMax[1]})
            *v += moves[i].Dy;
    return items;
}

TEST(Align, CascadesLayEqualBoxesEdgeToEdgeFromTheOneThatStays)
{
    // Three boxes 100 wide and high, overlapping by half, given out of order.
    const std::vector<TAlignItem> boxes = {Box(50, 50, 150, 150), Box(0, 0, 100, 100), Box(100, 100, 200, 200)};
    struct Case {
        TAlign kind;
        int stays;       // index of the box that is not moved
        double expect[3]; // resulting minimum along the stacking axis
    } cases[] = {
        {TAlign::CascadeLeft, 1, {100, 0, 200}},
        {TAlign::CascadeRight, 2, {0, -100, 100}},
        {TAlign::CascadeUp, 2, {0, -100, 100}},
        {TAlign::CascadeDown, 1, {100, 0, 200}},
    };
    for (const Case &c : cases) {
        const auto moves = ViewTools::ComputeAlign(c.kind, boxes);
        const int k = c.kind == TAlign::CascadeLeft || c.kind == TAlign::CascadeRight ? 0 : 1;
        EXPECT_EQ(moves[size_t(c.stays)].Dx, 0);
        EXPECT_EQ(moves[size_t(c.stays)].Dy, 0);
        const auto after = Applied(boxes, moves);
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_DOUBLE_EQ(after[i].OwnMin[k], c.expect[i]) << int(c.kind) << " box " << i;
            EXPECT_DOUBLE_EQ(after[i].OwnMin[1 - k], boxes[i].OwnMin[1 - k]); // across: untouched
        }
        // A second click changes nothing.
        for (const auto &m : ViewTools::ComputeAlign(c.kind, after)) {
            EXPECT_DOUBLE_EQ(m.Dx, 0);
            EXPECT_DOUBLE_EQ(m.Dy, 0);
        }
    }
}

// Boxes of three different widths and heights, none of them square: each cascade steps by the
// width when it lays boxes across and by the height when it stacks them (values worked by hand).
TEST(Align, CascadesStepByEachBoxsOwnWidthOrHeight)
{
    // A 100 x 30, B 20 x 80, C 50 x 20.
    const std::vector<TAlignItem> boxes = {Box(0, 0, 100, 30), Box(40, 10, 60, 90), Box(150, 5, 200, 25)};
    struct Case {
        TAlign kind;
        double expect[3];  // resulting minimum along the stacking axis of A, B, C
    } cases[] = {
        {TAlign::CascadeLeft, {0, 100, 120}},   // left to right from A: B at A's right, C after B's 20
        {TAlign::CascadeRight, {30, 130, 150}}, // right to left from C: B 20 before it, A 100 before B
        {TAlign::CascadeUp, {-40, 10, -10}},    // from B's bottom down: C's 20, then A's 30
        {TAlign::CascadeDown, {0, 50, 30}},     // from A's top up: C's 20, then B
    };
    for (const Case &c : cases) {
        const int k = c.kind == TAlign::CascadeLeft || c.kind == TAlign::CascadeRight ? 0 : 1;
        const auto after = Applied(boxes, ViewTools::ComputeAlign(c.kind, boxes));
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_DOUBLE_EQ(after[i].OwnMin[k], c.expect[i]) << int(c.kind) << " box " << i;
            EXPECT_DOUBLE_EQ(after[i].OwnMax[k] - after[i].OwnMin[k], boxes[i].OwnMax[k] - boxes[i].OwnMin[k]);
        }
    }
}

TEST(Align, EmptyBoundsStayOutOfExtremesAndSort)
{
    const std::vector<TAlignItem> items = {Box(0, 0, 10, 10), EmptyBox(), Box(100, 0, 110, 10)};
    for (TAlign kind : {TAlign::Left, TAlign::Right, TAlign::Top, TAlign::Bottom, TAlign::CentreX, TAlign::CentreY,
                        TAlign::CascadeUp, TAlign::CascadeDown, TAlign::CascadeLeft, TAlign::CascadeRight}) {
        const auto moves = ViewTools::ComputeAlign(kind, items);
        EXPECT_EQ(moves[1].Dx, 0) << int(kind);
        EXPECT_EQ(moves[1].Dy, 0) << int(kind);
        for (const auto &m : moves) EXPECT_LT(std::abs(m.Dx) + std::abs(m.Dy), 1000) << int(kind);
    }
    EXPECT_DOUBLE_EQ(ViewTools::ComputeAlign(TAlign::Left, items)[2].Dx, -100);
    EXPECT_TRUE(ViewTools::ComputeAlign(TAlign::Left, {}).empty());
}

TEST(Align, JoinedBoundsMoveTheHostWithItsAnchoredObject)
{
    TAlignItem host = Box(100, 0, 200, 100);
    host.JoinMin[0] = 80; // an anchored shelf reaches 20 further left
    const auto moves = ViewTools::ComputeAlign(TAlign::Left, {Box(0, 0, 50, 50), host});
    EXPECT_DOUBLE_EQ(moves[1].Dx, -80);
}

TEST(Align, ViewFrameLooksAlongTheCamera)
{
    const auto f = ViewTools::ViewFrameOf({0, 0, -5}, {0, 0, 0}, {0, 1, 0});
    EXPECT_FLOAT_EQ(f.Right.x, 1);
    EXPECT_FLOAT_EQ(f.Direction.z, 1);
    // Looking down Y from above, up is a horizontal world axis.
    const auto top = ViewTools::ViewFrameOf({0, 5, 0}, {0, 0, 0}, {0, 0, 1});
    EXPECT_FLOAT_EQ(top.Up.z, 1);
    EXPECT_FLOAT_EQ(top.Direction.y, -1);
    EXPECT_FLOAT_EQ(std::abs(top.Right.x), 1);
}

}
