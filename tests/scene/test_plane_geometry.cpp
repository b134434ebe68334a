// Plane geometry of walls and rooms: the tie rules and tolerances, and the view border crossings.
#include "scene/PlaneGeometry.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {
// Corners run counter-clockwise with y pointing up, the first one not repeated at the end.
const std::vector<FPOINT> kSquare{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
}

TEST(PlaneGeometry, EvenOddRuleOnTheUnitSquare)
{
    struct TCase {
        float x, y;
        bool inside;
    };
    // Border points belong to the right and top sides only: (1, 0.5) and (0.5, 1) are in, (0, 0.5)
    // and (0.5, 0) are out.
    const TCase cases[] = {{0.5f, 0.5f, true}, {1, 0.5f, true},  {0.5f, 1, true}, {0, 0.5f, false},
                           {0.5f, 0, false},   {1, 1, true},     {0, 0, false},   {1.5f, 0.5f, false}};
    // The same corners as x, y pairs; the count passed with them is 4 points, not 8 floats.
    const float flat[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    for (const TCase &c : cases) {
        EXPECT_EQ(IsPointInFPolygon(kSquare, c.x, c.y), c.inside) << c.x << "," << c.y;
        EXPECT_EQ(IsPointInPolygonF(flat, 4, c.x, c.y), c.inside) << c.x << "," << c.y;
    }
    EXPECT_FALSE(IsPointInFPolygon({}, 0, 0));
}

TEST(PlaneGeometry, ConvexInsideIsStrictForBothOrientations)
{
    const std::vector<FPOINT> clockwise{{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (const auto *v : {&kSquare, &clockwise}) {
        EXPECT_TRUE(IsPointInConvexPolygon(v->data(), 4, {0.5f, 0.5f}));
        // Strict with a margin: the point is 0.00005 above the bottom side and still counts as
        // outside.
        EXPECT_FALSE(IsPointInConvexPolygon(v->data(), 4, {0.5f, 0.00005f}));
        EXPECT_FALSE(IsPointInConvexPolygon(v->data(), 4, {2, 0.5f}));
    }
    FSEGMENT out;
    // The result counts the ends inside. With one inside, that end goes to x1, y1 even when it was
    // the segment's second.
    EXPECT_EQ(SegmentEndsInConvexPolygon(kSquare.data(), 4, {2, 2, 0.5f, 0.25f}, out), 1);
    EXPECT_EQ(out.x1, 0.5f);
    EXPECT_EQ(out.y1, 0.25f);
    EXPECT_EQ(SegmentEndsInConvexPolygon(kSquare.data(), 4, {0.2f, 0.2f, 0.7f, 0.7f}, out), 2);
    EXPECT_EQ(out.x2, 0.7f);
}

TEST(PlaneGeometry, SegmentsAndPoints)
{
    EXPECT_TRUE(IsPointNearSegment({0, 0, 1, 0}, {0.5f, 0.00001f}));
    // On the line, but half a length past the end.
    EXPECT_FALSE(IsPointNearSegment({0, 0, 1, 0}, {1.5f, 0}));
    EXPECT_TRUE(IsPointInSegmentBand({0.5f, 0.000005f}, {0, 0}, {1, 0}));
    EXPECT_FALSE(IsPointInSegmentBand({0.5f, 0.001f}, {0, 0}, {1, 0}));
    EXPECT_TRUE(IsSegmentOnSegment({0.2f, 0}, {0.8f, 0}, {0, 0}, {1, 0}));
    // The tolerance admits differences of 0.0009 and 0.0005, but not 0.002.
    EXPECT_TRUE(PointsEqual({1, 1}, {1.0009f, 0.9995f}));
    EXPECT_FALSE(PointsEqual({1, 1}, {1.002f, 1}));

    float minY, maxY;
    int minIndex, maxIndex;
    GetMinMaxY({{0, 1}, {0, 1}, {3, 0}, {4, 5}, {5, 0}}, minY, minIndex, maxY, maxIndex);
    EXPECT_EQ(minIndex, 2);  // the earliest of the equal lowest stays
    EXPECT_EQ(maxIndex, 3);
    // On a level pair the indices still differ: here the later point is the lowest and the earlier
    // one the highest.
    GetMinMaxY({{0, 1}, {0, 1}}, minY, minIndex, maxY, maxIndex);
    EXPECT_EQ(minIndex, 1);
    EXPECT_EQ(maxIndex, 0);
}

TEST(PlaneGeometry, ConstructionsAndLines)
{
    FPOINT second;
    const FPOINT left = OffsetPointFromLine({0, 0}, {1, 0}, {0, 0}, 1, &second);
    EXPECT_EQ(left.x, 0);
    EXPECT_EQ(left.y, 1);
    EXPECT_EQ(second.y, -1);
    // The first result is not tied to one side of the direction: it lies left of a line along +x,
    // but right of one along +y.
    const FPOINT right = OffsetPointFromLine({0, 0}, {0, 1}, {0, 0}, 1);
    EXPECT_EQ(right.x, 1);
    EXPECT_EQ(right.y, 0);

    // The angle is that of the direction from the second end to the first, so (0, 0) to (1, 0)
    // gives 0.
    EXPECT_FLOAT_EQ(GetLineAngle({1, 0, 0, 0}), 0);
    EXPECT_FLOAT_EQ(GetLineAngle({0, 0, 1, 0}), float(M_PI));
    const FPOINT at = PointAtLineAngle({0, 1, 0, 0}, {2, 2}, 3);
    EXPECT_NEAR(at.x, 2, 1e-6);
    EXPECT_NEAR(at.y, 5, 1e-6);
    // The segment is 5 long, so 10 along it is twice (3, 4): the distance is not clamped to the
    // end.
    const FPOINT along = PointAlongSegment({0, 0}, {3, 4}, 10);
    EXPECT_FLOAT_EQ(along.x, 6);
    EXPECT_FLOAT_EQ(along.y, 8);

    const FPOINT foot = ProjectPointOnLine({0, 0}, {2, 2}, {2, 0});
    EXPECT_NEAR(foot.x, 1, 1e-5);
    EXPECT_NEAR(foot.y, 1, 1e-5);
    const FPOINT flatFoot = ProjectPointOnLine({0, 1}, {4, 1}, {3, 7});
    EXPECT_NEAR(flatFoot.x, 3, 1e-5);
    EXPECT_NEAR(flatFoot.y, 1, 1e-5);
    // Ends 0.0005 apart count as one point and give no direction, so the point comes back
    // unprojected.
    const FPOINT same = ProjectPointOnLine({1, 1}, {1.0005f, 1}, {5, 5});
    EXPECT_EQ(same.x, 5);

    const FLINE l = SegmentLineCoefficients({0, 1, 2, 1});  // y = 1
    // Checked by putting in a point of the line, which holds whatever the scale or sign of the
    // coefficients.
    EXPECT_FLOAT_EQ(l.A * 7 + l.B * 1 + l.C, 0);
    const FLINE perpendicular = PerpendicularLineCoefficients({0, 1, 2, 1}, {3, 4});  // x = 3
    EXPECT_FLOAT_EQ(perpendicular.A * 3 + perpendicular.B * -9 + perpendicular.C, 0);
    EXPECT_TRUE(IsLineBeyondPoint(l.A, l.B, l.C, {0, 0}, l.B < 0 ? false : true) ||
                IsLineBeyondPoint(l.A, l.B, l.C, {0, 0}, l.B < 0));
    EXPECT_TRUE(IsLineBeyondPoint(0, 1, -1, {0, 0}, true));    // y = 1 passes above (0, 0)
    // The line passes only 0.005 above the point, too little to count as beyond.
    EXPECT_FALSE(IsLineBeyondPoint(0, 1, -1, {0, 0.995f}, true));
    EXPECT_TRUE(IsLineBeyondPoint(1, 0, -1, {0, 0}, true));    // x = 1 lies beyond in x
    EXPECT_FALSE(IsLineBeyondPoint(0.001f, 0.001f, 1, {0, 0}, true));

    FPOINT crossing;
    // The result is a status, not a count: 1 for parallel lines, with the point set to (0, 0), and
    // 0 for a crossing.
    EXPECT_EQ(IntersectLines({0, 0, 1, 0}, {0, 1, 1, 1}, crossing), 1);
    EXPECT_EQ(crossing.x, 0);
    EXPECT_EQ(crossing.y, 0);
    EXPECT_EQ(IntersectLines({0, 0, 2, 2}, {0, 2, 2, 0}, crossing), 0);
    EXPECT_FLOAT_EQ(crossing.x, 1);
    EXPECT_FLOAT_EQ(crossing.y, 1);
}

TEST(PlaneGeometry, SegmentIntersections)
{
    FPOINT out[2];
    // Overlapping collinear segments give both ends of the shared stretch, x = 1 to x = 2.
    EXPECT_EQ(IntersectSegments({0, 0, 2, 0}, {1, 0, 3, 0}, out), 2);
    EXPECT_EQ(out[0].x, 1);
    EXPECT_EQ(out[1].x, 2);
    EXPECT_EQ(IntersectSegments({0, 0, 2, 0}, {1, -1, 1, 1}, out), 1);
    EXPECT_FLOAT_EQ(out[0].x, 1);
    EXPECT_FLOAT_EQ(out[0].y, 0);
    EXPECT_EQ(IntersectSegments({0, 0, 1, 0}, {0, 1, 1, 1}, out), 0);
    EXPECT_EQ(IntersectSegments({0, 0, 1, 0}, {1, 0, 1, 1}, out), 1);  // a shared end counts once
    // The second segment passes through the first one's end, but a first segment 0.0005 long is
    // too short to cross anything.
    EXPECT_EQ(IntersectSegments({0, 0, 0.0005f, 0}, {0, -1, 0, 1}, out), 0);
    EXPECT_EQ(IntersectSegments({0, -1, 0, 1}, {-1, 0.5f, 1, 0.5f}, out), 1);  // a vertical first segment
    EXPECT_FLOAT_EQ(out[0].y, 0.5f);

    const FPOINT a[4] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    const FPOINT b[4] = {{1, 1}, {3, 1}, {3, 3}, {1, 3}};
    FPOINT first;
    // The outlines cross at (2, 1) and (1, 2); the one on the earlier side of the first quad is
    // reported.
    EXPECT_EQ(CountQuadEdgeIntersections(a, b, first), 2);
    EXPECT_FLOAT_EQ(first.x, 2);
    EXPECT_FLOAT_EQ(first.y, 1);
}

TEST(PlaneGeometry, ViewBorderCrossingsGiveTwoDistinctPoints)
{
    QPoint first, second(-1, -1);
    // Through the corner (0, 0): found on the left and on the top border, counted once.
    GetViewBorderCrossings(100, 50, {10, 10}, {20, 20}, first, second);
    EXPECT_EQ(first, QPoint(0, 0));
    // The line y = x reaches the right border at y = 100, below the 50 high view, so the bottom
    // crossing is taken.
    EXPECT_EQ(second, QPoint(50, 50));
    GetViewBorderCrossings(100, 50, {10, 20}, {20, 20}, first, second);
    EXPECT_EQ(first, QPoint(0, 20));
    EXPECT_EQ(second, QPoint(100, 20));
    // Reset so that the last check can tell an untouched second point from the previous call's
    // (100, 20).
    second = QPoint(-1, -1);
    // Slope 0.1 gives y = 80 at x = 0 and y = 90 at x = 100, both outside. A miss is marked by
    // (-10, -10) in the first point alone.
    GetViewBorderCrossings(100, 50, {200, 100}, {300, 110}, first, second);
    EXPECT_EQ(first, QPoint(-10, -10));
    EXPECT_EQ(second, QPoint(-1, -1));
}
