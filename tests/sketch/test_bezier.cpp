/*
 * Checks a cubic curve that is either straight, with its control points kept on the thirds of the
 * chord, or curved, with control points of its own. Setting a control point makes it curved,
 * MakeStraight turns it back, and several queries answer differently in the two states. Transforms
 * and drags start from the copy StoreGeometry saved, so repeated calls replace one another.
 * Extremes, nearest parameters and distances are found on samples of the curve, and the expected
 * values allow for that. Most numbers come from a symmetric arch whose top is (0.5, 0.75).
 */
#include "sketch/BezierCurveData.h"
#include "SketchTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// The arch (0, 0), (0, 1), (1, 1), (1, 0).
TBezierCurveData Arch()
{
    // The constructor alone gives a straight curve; setting the four points makes it curved.
    TBezierCurveData curve({0, 0}, {1, 0});
    curve.SetControlPoints({0, 0}, {0, 1}, {1, 1}, {1, 0});
    return curve;
}

TEST(BezierCurve, StraightCurveKeepsControlPointsOnTheThirds)
{
    TBezierCurveData curve({0, 0}, {3, 0});
    EXPECT_TRUE(curve.IsStraight());
    EXPECT_EQ(curve.ControlPoint1(), TSketchVector(1, 0));
    EXPECT_EQ(curve.ControlPoint2(), TSketchVector(2, 0));
    EXPECT_EQ(curve.GetLength(), 3.0);

    // While straight, moving an end places the control points anew: two thirds of the way to (3,
    // 3) is (2, 2).
    curve.SetEndPoint({3, 3});
    EXPECT_EQ(curve.ControlPoint2(), TSketchVector(2, 2));

    curve.SetControlPoint1({1, 1});
    EXPECT_FALSE(curve.IsStraight());
    // A curved curve answers 0 for its length, so a caller has to ask IsStraight before using the
    // value.
    EXPECT_EQ(curve.GetLength(), 0.0);
    curve.SetStartPoint({-1, 0});  // a curved curve keeps its control points
    EXPECT_EQ(curve.ControlPoint1(), TSketchVector(1, 1));
    curve.MakeStraight();
    EXPECT_TRUE(curve.IsStraight());

    // All four points fall together: the curve is straight and degenerate at once.
    curve.SetToPointStraight({5, 5});
    EXPECT_TRUE(curve.IsStraight());
    EXPECT_TRUE(curve.IsDegenerate());
    EXPECT_EQ(curve.ControlPoint2(), TSketchVector(5, 5));
}

TEST(BezierCurve, EvaluationAndDerivative)
{
    const TBezierCurveData arch = Arch();
    ExpectNear(arch.PointAt(0), {0, 0});
    ExpectNear(arch.PointAt(1), {1, 0});
    // At the middle the weights are 1, 3, 3, 1 over 8: x = (3 + 1) / 8 and y = (3 + 3) / 8.
    ExpectNear(arch.PointAt(0.5), {0.5, 0.75});
    // At an end the derivative is three times the step between the end and its control point.
    ExpectNear(arch.Derivative(0), {0, 3});
    ExpectNear(arch.Derivative(1), {0, -3});
    ExpectNear(arch.Derivative(0.5), {1.5, 0});
    // The derivative agrees with a difference quotient.
    const double h = 1e-6;
    const TSketchVector numeric = (arch.PointAt(0.3 + h) - arch.PointAt(0.3 - h)) / (2 * h);
    // The looser tolerance leaves room for rounding, which the division by 2h magnifies.
    ExpectNear(arch.Derivative(0.3), numeric, 1e-8);
}

TEST(BezierCurve, ExtremePoints)
{
    const TBezierCurveData arch = Arch();
    ExpectNear(arch.GetMaxYPoint(), {0.5, 0.75});
    EXPECT_EQ(arch.GetMinXPoint(), TSketchVector(0, 0));  // a tie with an interior sample keeps the end
    EXPECT_EQ(arch.GetMaxXPoint(), TSketchVector(1, 0));
    EXPECT_EQ(arch.GetMinYPoint(), TSketchVector(1, 0));  // equal ends: the end point wins

    // An S curve overshooting both ends in x.
    TBezierCurveData s({0, 0}, {1, 1});
    // The control points at x = 4 and x = -3 pull the curve past both ends: x is about 1.28 at t =
    // 0.25 and -0.28 at t = 0.75.
    s.SetControlPoints({0, 0}, {4, 0}, {-3, 1}, {1, 1});
    const TSketchVector maxX = s.GetMaxXPoint();
    const TSketchVector minX = s.GetMinXPoint();
    EXPECT_GT(maxX.x, 1.0);
    EXPECT_LT(minX.x, 0.0);
    for (int i = 0; i <= 100; ++i) {
        EXPECT_LE(s.PointAt(i / 100.0).x, maxX.x + 1e-12);
        EXPECT_GE(s.PointAt(i / 100.0).x, minX.x - 1e-12);
    }

    // A straight curve takes its ends, whatever its (stale) flag-free queries would say.
    const TBezierCurveData straight({2, 5}, {-1, 3});
    // Here the lesser x belongs to the end and the greater y to the start, so each query must
    // choose by its own coordinate.
    EXPECT_EQ(straight.GetMinXPoint(), TSketchVector(-1, 3));
    EXPECT_EQ(straight.GetMaxYPoint(), TSketchVector(2, 5));
}

TEST(BezierCurve, SplitAtHalf)
{
    const TBezierCurveData arch = Arch();
    TBezierCurveData first({0, 0}, {0, 0});
    TBezierCurveData second({0, 0}, {0, 0});
    // Repeated halving: the sides give (0, 0.5), (0.5, 1) and (1, 0.5), their middles (0.25, 0.75)
    // and (0.75, 0.75), and the middle of those is the joint (0.5, 0.75).
    arch.Split(0.5, &first, &second);
    EXPECT_FALSE(first.IsStraight());
    EXPECT_FALSE(second.IsStraight());
    ExpectNear(first.StartPoint(), {0, 0});
    ExpectNear(first.ControlPoint1(), {0, 0.5});
    ExpectNear(first.ControlPoint2(), {0.25, 0.75});
    ExpectNear(first.EndPoint(), {0.5, 0.75});
    ExpectNear(second.StartPoint(), {0.5, 0.75});
    ExpectNear(second.ControlPoint1(), {0.75, 0.75});
    ExpectNear(second.ControlPoint2(), {1, 0.5});
    ExpectNear(second.EndPoint(), {1, 0});

    // The halves trace the same curve.
    arch.Split(0.3, &first, &second);
    // Each part runs over its own 0 to 1, so u maps to 0.3u on the first and to 0.3 + 0.7u on the
    // second.
    for (double u : {0.0, 0.25, 0.5, 1.0}) {
        ExpectNear(first.PointAt(u), arch.PointAt(0.3 * u));
        ExpectNear(second.PointAt(u), arch.PointAt(0.3 + 0.7 * u));
    }

    const TBezierCurveData straight({0, 0}, {3, 0});
    // Both parts stay straight with thirds of their own: the second runs from 1 to 3, so its first
    // control point is at 1 + 2/3.
    straight.Split(1.0 / 3.0, &first, &second);
    EXPECT_TRUE(first.IsStraight());
    EXPECT_TRUE(second.IsStraight());
    ExpectNear(first.EndPoint(), {1, 0});
    ExpectNear(second.ControlPoint1(), {5.0 / 3.0, 0});
}

TEST(BezierCurve, NearestParameter)
{
    const TBezierCurveData arch = Arch();
    EXPECT_EQ(arch.NearestParameter({0, 0}), 0.0);
    EXPECT_EQ(arch.NearestParameter({2, -1}), 1.0);
    EXPECT_NEAR(arch.NearestParameter({0.5, 2}), 0.5, 1e-12);
    const double t = arch.NearestParameter(arch.PointAt(0.3217));
    // The answer lies on a grid of 0.001, so even a point taken from the curve at 0.3217 comes
    // back as 0.322.
    EXPECT_NEAR(t, 0.322, 1e-9);
    EXPECT_NEAR(t * 1000, std::round(t * 1000), 1e-9);  // a multiple of 0.001
}

TEST(BezierCurve, StoreTransformRestore)
{
    TBezierCurveData curve({0, 0}, {3, 0});
    curve.StoreGeometry();
    // Changed after the store, so the move below ignores it: the saved (1, 0) plus (1, 1) is (2,
    // 1), not (2, 2).
    curve.SetControlPoint1({1, 1});
    curve.Move({1, 1});
    EXPECT_EQ(curve.StartPoint(), TSketchVector(1, 1));
    EXPECT_EQ(curve.ControlPoint1(), TSketchVector(2, 1));  // moved from the saved thirds point
    curve.RestoreGeometry();
    EXPECT_EQ(curve.ControlPoint1(), TSketchVector(1, 0));
    EXPECT_TRUE(curve.IsStraight());

    curve.StoreGeometry();
    curve.Rotate({0, 0}, TSketchAngle(Pi / 2, 1));
    ExpectNear(curve.EndPoint(), {0, 3});
    // Scales the saved end (3, 0) to (6, 0); scaling the turned curve would give (0, -3).
    curve.Scale({0, 0}, 2, -1);
    ExpectNear(curve.EndPoint(), {6, 0});
    ExpectNear(curve.ControlPoint2(), {4, 0});
}

TEST(BezierCurve, DraggingEndsAndTangents)
{
    TBezierCurveData curve = Arch();
    curve.StoreGeometry();
    curve.MoveStartWithControl({1, 1});
    // Replaces the (1, 1) of the call before. The control point moves along with its end, from (0,
    // 1) to (2, 1), which keeps the tangent.
    curve.MoveStartWithControl({2, 0});  // total change since the store
    EXPECT_EQ(curve.StartPoint(), TSketchVector(2, 0));
    EXPECT_EQ(curve.ControlPoint1(), TSketchVector(2, 1));
    curve.MoveEndWithControl({0, 1});
    EXPECT_EQ(curve.EndPoint(), TSketchVector(1, 1));
    EXPECT_EQ(curve.ControlPoint2(), TSketchVector(1, 2));

    TBezierCurveData straight({0, 0}, {3, 0});
    straight.StoreGeometry();
    // A straight curve stays straight: the end goes to (3, 3) and even the control point at the
    // far side moves, to the new third (1, 1).
    straight.MoveEndWithControl({0, 3});
    EXPECT_TRUE(straight.IsStraight());
    EXPECT_EQ(straight.ControlPoint1(), TSketchVector(1, 1));

    TBezierCurveData arch = Arch();
    EXPECT_DOUBLE_EQ(arch.GetStartTangentAngle().Value(), Pi / 2);
    // The end tangent points from the end back to its control point, so it is Pi/2 although the
    // curve arrives heading down.
    EXPECT_DOUBLE_EQ(arch.GetEndTangentAngle().Value(), Pi / 2);
    arch.SetStartTangentAngle(TSketchAngle(0.0, 1));
    ExpectNear(arch.ControlPoint1(), {1, 0});  // turned, same length
    arch.SetEndTangentAngle(TSketchAngle(Pi, 1));
    ExpectNear(arch.ControlPoint2(), {0, 0});
    // All four points now lie on one line, yet the curve still counts as curved: the state is not
    // judged from the positions.
    EXPECT_FALSE(arch.IsStraight());
    // Coincident points have no direction; the angle is then 0.
    EXPECT_EQ(TBezierCurveData({1, 1}, {1, 1}).GetStartTangentAngle().Value(), 0.0);
}

TEST(BezierCurve, DistanceToCurve)
{
    const TBezierCurveData straight({0, 0}, {4, 0});
    bool inside = true;
    // Past the end a straight curve gives the distance to that end and reports through inside that
    // the foot is off it, where a curved one answers -1.
    EXPECT_DOUBLE_EQ(straight.DistanceToCurve({6, 0}, 10, nullptr, &inside), 2.0);
    EXPECT_FALSE(inside);
    EXPECT_DOUBLE_EQ(straight.MaxDistanceToCurve({0, 3}, 10), 5.0);

    const TBezierCurveData arch = Arch();
    TSketchVector foot;
    inside = false;
    const TSketchVector p(0.42, 1.0);
    const TSketchSegment part(arch.PointAt(0.4), arch.PointAt(0.5));  // part 4 of 10
    const double d = arch.DistanceToCurve(p, 10, &foot, &inside);
    EXPECT_DOUBLE_EQ(d, part.DistanceToPoint(p));
    EXPECT_TRUE(inside);
    // The two distances add up to the length of the part just when the foot lies on it.
    EXPECT_NEAR(DistanceBetweenPoints(part.first, foot) + DistanceBetweenPoints(foot, part.second), part.Length(), 1e-12);
    // Inner vertices are never measured: above the top sample no foot falls on either part.
    EXPECT_EQ(arch.DistanceToCurve({0.5, 1}, 10, nullptr, nullptr), -1.0);
    // Beyond the end, no foot falls on any part.
    EXPECT_EQ(arch.DistanceToCurve({1.5, -1}, 10, nullptr, nullptr), -1.0);
    // The expected maximum is taken over the same eleven samples the query uses for ten parts; the
    // largest is at t = 0.8, about 1.016.
    double farthest = 0.0;
    for (int i = 0; i <= 10; ++i)
        farthest = std::max(farthest, DistanceBetweenPoints({0, 0}, arch.PointAt(i / 10.0)));
    EXPECT_NEAR(arch.MaxDistanceToCurve({0, 0}, 10), farthest, 1e-12);
    EXPECT_GT(farthest, 1.0);  // the sample at t = 0.9 lies beyond the end
    EXPECT_TRUE(TBezierCurveData({1, 1}, {1, 1 + 1e-7}).IsDegenerate());
    TBezierCurveData loop({0, 0}, {0, 0});
    loop.SetControlPoints({0, 0}, {1, 1}, {-1, 1}, {0, 0});
    // Coincident ends make a curve degenerate even when its control points open a loop.
    EXPECT_TRUE(loop.IsDegenerate());
}

} // namespace
