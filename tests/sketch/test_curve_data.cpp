/*
 * Checks that points are moved, turned and scaled from a stored copy, and that two curves report
 * the crossing nearest to a given place. The transform tests store once, apply several changes in
 * a row and expect just the last change to show. The crossing tests sample both curves into a
 * requested number of straight parts; they expect the distance to the nearest crossing, or −1 with
 * the output point left alone.
 */
#include "sketch/BezierCurveData.h"
#include "SketchTestUtil.h"
#include "sketch/CurveData.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A tool stores once and then applies the total change since the store at every mouse step:
// the result must not depend on how many steps came before.
TEST(PointCurveData, TransformsWorkFromTheStoredPoint)
{
    TPointCurveData point({1, 2}, {0, 0});
    point.StoreGeometry();
    point.Move({1, 0});
    point.Move({2, 0});
    EXPECT_EQ(point.Point(), TSketchVector(3, 2));
    EXPECT_EQ(point.SavedPoint(), TSketchVector(1, 2));

    // Half a turn takes the stored (1, 2) about (0, 2) to (−1, 2). Had it continued from the
    // quarter turn before, the result would be (0, 1).
    point.Rotate({0, 2}, TSketchAngle(Pi / 2, 1));
    point.Rotate({0, 2}, TSketchAngle(Pi, 1));
    EXPECT_NEAR(point.Point().x, -1.0, 1e-15);
    EXPECT_NEAR(point.Point().y, 2.0, 1e-15);

    point.Scale({0, 0}, 2, 3);
    point.Scale({0, 0}, 3, 3);
    EXPECT_EQ(point.Point(), TSketchVector(3, 6));

    point.RestoreGeometry();
    EXPECT_EQ(point.Point(), TSketchVector(1, 2));
}

TEST(PointCurveData, IsNeverHitAndMeasuresToItsPoint)
{
    TPointCurveData point({3, 4}, {3, 4});
    // A point has nothing to hit, so the result is SketchNoDistance even though the query lies 5
    // away; distance comes from DistanceToMiddle instead.
    EXPECT_EQ(point.DistanceToCurve({0, 0}, 8, nullptr, nullptr), SketchNoDistance);
    EXPECT_EQ(point.MaxDistanceToCurve({0, 0}, 8), SketchNoDistance);
    TSketchVector middle;
    EXPECT_DOUBLE_EQ(point.DistanceToMiddle({0, 0}, &middle), 5.0);
    EXPECT_EQ(middle, TSketchVector(3, 4));
    EXPECT_EQ(point.GetMinXPoint(), TSketchVector(3, 4));
    EXPECT_EQ(point.PointAt(0.7), TSketchVector(3, 4));
    EXPECT_FALSE(point.IsDegenerate());
    EXPECT_EQ(point.GetLength(), 0.0);
    point.SetToPoint({9, 9});
    EXPECT_EQ(point.Point(), TSketchVector(3, 4));
}

TEST(PointData, StoreThenTransform)
{
    TPointData node({1, 1});
    node.Store();
    node.Move({1, 0});
    node.Move({2, 0});
    EXPECT_EQ(node.current, TSketchVector(3, 1));
    // Scaling starts from the stored (1, 1) and gives (2, 2); starting from the moved (3, 1) it
    // would give (6, 2).
    node.Scale({0, 0}, 2, 2);
    EXPECT_EQ(node.current, TSketchVector(2, 2));
    node.Rotate({0, 0}, TSketchAngle(Pi, 1));
    EXPECT_NEAR(node.current.x, -1.0, 1e-15);
    EXPECT_NEAR(node.current.y, -1.0, 1e-15);
    EXPECT_DOUBLE_EQ(TPointData({3, 4}).DistanceTo({0, 0}), 5.0);
}

TEST(CurveIntersection, NearestCrossingOfTwoCurves)
{
    const TBezierCurveData horizontal({0, 0}, {4, 0});
    const TBezierCurveData vertical({1, -2}, {1, 2});
    TSketchVector out(9, 9);
    EXPECT_DOUBLE_EQ(horizontal.NearestIntersection(&vertical, 4, 4, {1, 3}, &out), 3.0);
    EXPECT_NEAR(out.x, 1.0, 1e-15);
    EXPECT_NEAR(out.y, 0.0, 1e-15);

    out = {9, 9};
    // A curve against itself is parallel everywhere, and a count of zero leaves no parts to test:
    // both end in −1 and keep out at (9, 9).
    EXPECT_EQ(horizontal.NearestIntersection(&horizontal, 4, 4, {1, 3}, &out), -1.0);
    EXPECT_EQ(horizontal.NearestIntersection(&vertical, 0, 4, {1, 3}, &out), -1.0);
    EXPECT_EQ(horizontal.NearestIntersection(&vertical, 4, 0, {1, 3}, &out), -1.0);
    EXPECT_EQ(out, TSketchVector(9, 9));

    // A shallow crossing (below 0.1 rad) is not reported.
    const TBezierCurveData shallow({0, -0.1}, {4, 0.1});
    // The lines do meet at (2, 0), but the slope is 0.2 / 4 = 0.05, about 0.05 rad.
    EXPECT_EQ(horizontal.NearestIntersection(&shallow, 4, 4, {0, 0}, &out), -1.0);
}

TEST(CurveIntersection, EqualDistancesKeepTheFirstCrossing)
{
    // The other curve, sampled in two parts, is the tent (−1, −1), (0, 0.5), (1, −1); the line
    // y = −0.25 crosses both parts at x = ∓0.5, equally far from (0, 5).
    TBezierCurveData tent({-1, -1}, {1, -1});
    tent.SetControlPoints({-1, -1}, {-1, 1}, {1, 1}, {1, -1});
    ASSERT_EQ(tent.PointAt(0.5), TSketchVector(0, 0.5));
    const TBezierCurveData line({-2, -0.25}, {2, -0.25});
    TSketchVector out;
    const double d = line.NearestIntersection(&tent, 1, 2, {0, 5}, &out);
    EXPECT_NEAR(d, std::hypot(0.5, 5.25), 1e-12);
    EXPECT_NEAR(out.x, -0.5, 1e-12);  // the crossing with the earlier part
}

} // namespace
