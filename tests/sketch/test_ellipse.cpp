/*
 * Exercises the ellipse as a drawable curve: extremes, length, sampling, distances, conversion to
 * Bézier pieces, the setters used while drawing, and transforms. Nearly all results are read back
 * through the frame, which holds the centre, two radii and a rotation. The setters change the
 * frame directly, whereas Move, Rotate and Scale compute it from the copy made by StoreGeometry,
 * so a store has to come first. Distances are measured to a polygon of sampled chords and
 * therefore depend on the segment count.
 */
#include "sketch/EllipseData.h"
#include "SketchTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(Ellipse, ExtremePoints)
{
    const TEllipseData flat({0, 0}, 2, 1, TSketchAngle(0.0, 1));
    ExpectNear(flat.GetMinXPoint(), {-2, 0});
    ExpectNear(flat.GetMaxXPoint(), {2, 0});
    ExpectNear(flat.GetMaxYPoint(), {0, 1});
    ExpectNear(flat.GetMinYPoint(), {0, -1});

    // A quarter turn stands the long radius upright, so the extents swap: 1 along x and 2 along y.
    const TEllipseData upright({0, 0}, 2, 1, TSketchAngle(Pi / 2, 1));
    ExpectNear(upright.GetMaxXPoint(), {1, 0});
    ExpectNear(upright.GetMaxYPoint(), {0, 2});

    // At 45° the half-width is √(2²·cos² + 1²·sin²) = √(4·0.5 + 1·0.5) = √2.5, and the half-height
    // is the same.
    const TEllipseData slanted({3, -1}, 2, 1, TSketchAngle(Pi / 4, 1));
    EXPECT_NEAR(slanted.GetMaxXPoint().x, 3 + std::sqrt(2.5), 1e-12);
    EXPECT_NEAR(slanted.GetMinYPoint().y, -1 - std::sqrt(2.5), 1e-12);
    // Every sampled point lies inside the box of the extremes.
    for (int i = 0; i < 360; ++i) {
        const TSketchVector p = slanted.PointAtAngle(TSketchAngle(i * Pi / 180, 0));
        EXPECT_LE(p.x, slanted.GetMaxXPoint().x + 1e-12);
        EXPECT_GE(p.x, slanted.GetMinXPoint().x - 1e-12);
        EXPECT_LE(p.y, slanted.GetMaxYPoint().y + 1e-12);
        EXPECT_GE(p.y, slanted.GetMinYPoint().y - 1e-12);
    }
}

TEST(Ellipse, LengthPointsAndDegeneracy)
{
    const TEllipseData unit({0, 0}, 1, 1, TSketchAngle(0.0, 1));
    EXPECT_DOUBLE_EQ(unit.GetLength(), 2 * Pi);
    // The length is π times the sum of the radii: exact for a circle, an estimate for the 2 by 1
    // ellipse.
    EXPECT_DOUBLE_EQ(TEllipseData({0, 0}, 2, 1, TSketchAngle(0.0, 1)).GetLength(), 3 * Pi);
    // PointAt takes a fraction of the full turn, so 0.25 is the top and 1.0 is back at the start.
    ExpectNear(unit.PointAt(0.25), {0, 1});
    ExpectNear(unit.PointAt(1.0), {1, 0});
    EXPECT_TRUE(unit.IsCircle());

    EXPECT_TRUE(TEllipseData({0, 0}, 1e-6, 1e-6, TSketchAngle(0.0, 1)).IsDegenerate());
    // One radius above the limit is enough for the ellipse to count as real.
    EXPECT_FALSE(TEllipseData({0, 0}, 1e-6, 2e-6, TSketchAngle(0.0, 1)).IsDegenerate());
}

TEST(Ellipse, CircleThroughThreePoints)
{
    TEllipseData circle({5, 5}, 0, 0, TSketchAngle(0.0, 1));
    circle.SetThroughPoints({0, 0}, {2, 0}, {1, 1});
    ExpectNear(circle.Frame().centre, {1, 0});
    EXPECT_NEAR(circle.Frame().firstRadius, 1.0, 1e-15);
    EXPECT_EQ(circle.Frame().secondRadius, circle.Frame().firstRadius);
    EXPECT_EQ(circle.Frame().rotation.Value(), 0.0);

    // The second call starts from the circle left by the first; its old centre and radius must not
    // influence the result.
    circle.SetThroughPoints({-3, 4}, {5, 0}, {0, -5});
    ExpectNear(circle.Frame().centre, {0, 0});
    EXPECT_NEAR(circle.Frame().firstRadius, 5.0, 1e-12);
}

// Coinciding points, and distinct points on one line, have no circle through them: the
// ellipse keeps its frame instead of jumping to the origin.
TEST(Ellipse, ThreePointsWithoutACircleChangeNothing)
{
    struct Case {
        TSketchVector p1, p2, p3;
    };
    // Three cases repeat a point, in different positions; the others are collinear, including a
    // vertical and a horizontal line. The decimals in the fifth case lie on y = 3x but are not
    // exact in binary, so a determinant computed from them need not come out as exactly zero.
    const Case cases[] = {
        {{0, 0}, {0, 0}, {1, 1}},
        {{0, 0}, {1, 1}, {1, 1}},
        {{4, 4}, {2, 0}, {4, 4}},
        {{0, 0}, {1, 1}, {3, 3}},
        {{0.1, 0.3}, {0.7, 2.1}, {-0.4, -1.2}},
        {{1, 2}, {1, 5}, {1, -7}},
        {{-3, 0.5}, {2, 0.5}, {9, 0.5}},
    };
    for (const Case &c : cases) {
        TEllipseData ellipse({5, 6}, 2, 1, TSketchAngle(0.4, 1));
        ellipse.SetThroughPoints(c.p1, c.p2, c.p3);
        EXPECT_EQ(ellipse.Frame().centre, TSketchVector(5, 6)) << c.p1.x << "," << c.p1.y;
        EXPECT_EQ(ellipse.Frame().firstRadius, 2.0);
        EXPECT_EQ(ellipse.Frame().secondRadius, 1.0);
        EXPECT_EQ(ellipse.Frame().rotation.Value(), 0.4);
    }
}

TEST(Ellipse, ToolSteps)
{
    TEllipseData ellipse({0, 0}, 1, 1, TSketchAngle(0.0, 1));
    ellipse.SetFirstAxis({0, 2});
    EXPECT_EQ(ellipse.Frame().firstRadius, 2.0);
    EXPECT_DOUBLE_EQ(ellipse.Frame().rotation.Value(), Pi / 2);

    // Equal radii leave no axis to point along, so the rotation goes back to 0 in mode 0, not in
    // the mode 1 it was built with.
    TEllipseData circle({0, 0}, 1, 1, TSketchAngle(0.7, 1));
    circle.SetFirstAxis({1, 0});
    EXPECT_TRUE(circle.IsCircle());
    EXPECT_EQ(circle.Frame().rotation.Value(), 0.0);
    EXPECT_EQ(circle.Frame().rotation.Mode(), 0);

    circle.SetRadiusThrough({3, 4});
    EXPECT_EQ(circle.Frame().firstRadius, 5.0);
    EXPECT_EQ(circle.Frame().secondRadius, 5.0);
    // Radii 7 and 5 give the rotation a meaning. −4 lies below −π, so a full turn is added: 2π − 4
    // ≈ 2.283.
    circle.SetFirstRadius(7);
    circle.SetRotation(-4.0);
    EXPECT_NEAR(circle.Frame().rotation.Value(), 2 * Pi - 4.0, 1e-15);
    circle.SetRadii(2);
    EXPECT_TRUE(circle.IsCircle());
    EXPECT_EQ(circle.Frame().rotation.Value(), 0.0);
}

TEST(Ellipse, QuarterBezierCurves)
{
    const TEllipseData unit({0, 0}, 1, 1, TSketchAngle(0.0, 1));
    // The initial points are placeholders; ToBezierCurves overwrites all four curves.
    TBezierCurveData b[4] = {{{0, 0}, {0, 0}}, {{0, 0}, {0, 0}}, {{0, 0}, {0, 0}}, {{0, 0}, {0, 0}}};
    // A cubic's start derivative is 3·(P1 − P0), and one piece covers π/2 of the angle, so a
    // handle is the tangent times (π/2) / 3 = π/6 ≈ 0.5236.
    unit.ToBezierCurves(&b[0], &b[1], &b[2], &b[3]);
    ExpectNear(b[0].StartPoint(), {1, 0});
    ExpectNear(b[0].ControlPoint1(), {1, Pi / 6});
    ExpectNear(b[0].ControlPoint2(), {Pi / 6, 1});
    ExpectNear(b[0].EndPoint(), {0, 1});

    // A turned ellipse: the four pieces join up counter-clockwise and start at t = 0.
    const TEllipseData turned({1, 2}, 3, 1, TSketchAngle(0.5, 1));
    turned.ToBezierCurves(&b[0], &b[1], &b[2], &b[3]);
    ExpectNear(b[0].StartPoint(), turned.PointAtAngle(SketchZeroAngle));
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(b[i].IsStraight());
        ExpectNear(b[i].EndPoint(), b[(i + 1) % 4].StartPoint());
        ExpectNear(b[i].EndPoint(), turned.PointAtAngle(TSketchAngle((i + 1) * Pi / 2, 0)));
        // The start handle follows the derivative at the quarter's start.
        const TSketchVector handle = b[i].ControlPoint1() - b[i].StartPoint();
        const TSketchVector tangent = EllipseTangentAt(turned.Frame(), TSketchAngle(i * Pi / 2, 0)) * (Pi / 6);
        ExpectNear(handle, tangent);
    }
}

TEST(Ellipse, Distances)
{
    const TEllipseData unit({0, 0}, 1, 1, TSketchAngle(0.0, 1));
    // A single segment runs from (1, 0) back to itself and encloses nothing, so no distance is
    // reported. The maximum still works, from that one point: (0, 3) to (1, 0) is √10.
    EXPECT_EQ(unit.DistanceToCurve({0, 0}, 1, nullptr, nullptr), -1.0);
    EXPECT_DOUBLE_EQ(unit.MaxDistanceToCurve({0, 3}, 1), std::sqrt(10.0));

    TSketchVector foot;
    bool inside = false;
    // Four segments turn the circle into a diamond whose sides pass √0.5 from the centre. All four
    // sides are equally near, so the test checks the length of the foot and not which side it is
    // on.
    EXPECT_NEAR(unit.DistanceToCurve({0, 0}, 4, &foot, &inside), std::sqrt(0.5), 1e-12);
    EXPECT_TRUE(inside);
    EXPECT_NEAR(foot.Length(), std::sqrt(0.5), 1e-12);
    // The closing chord, from (0, −1) back to (1, 0), counts too.
    EXPECT_NEAR(unit.DistanceToCurve({2, -2}, 4, &foot, &inside), std::sqrt(0.5) * 3, 1e-12);
    ExpectNear(foot, {0.5, -0.5});
    EXPECT_NEAR(unit.MaxDistanceToCurve({0, 0}, 64), 1.0, 1e-12);
}

TEST(Ellipse, TransformsFromTheSavedCopy)
{
    TEllipseData ellipse({1, 0}, 1, 1, TSketchAngle(0.0, 1));
    ellipse.StoreGeometry();
    ellipse.Scale({1, 0}, 2, 1);
    EXPECT_NEAR(ellipse.Frame().firstRadius, 2.0, 1e-15);
    EXPECT_NEAR(ellipse.Frame().secondRadius, 1.0, 1e-15);
    EXPECT_EQ(ellipse.Frame().rotation.Value(), 0.0);

    // The turn starts from the saved circle about (1, 0), so the stretch by 2 above leaves no
    // trace. Restoring keeps the saved copy, which is why the moves below need no new store.
    ellipse.Rotate({0, 0}, TSketchAngle(Pi / 3, 1));
    ExpectNear(ellipse.Frame().centre, {0.5, std::sqrt(0.75)});
    EXPECT_NEAR(ellipse.Frame().rotation.Value(), Pi / 3, 1e-15);
    ellipse.RestoreGeometry();
    EXPECT_EQ(ellipse.Frame().centre, TSketchVector(1, 0));
    EXPECT_EQ(ellipse.Frame().rotation.Value(), 0.0);

    ellipse.Move({2, 3});
    ellipse.Move({1, 1});
    EXPECT_EQ(ellipse.Frame().centre, TSketchVector(2, 1));

    // A zero factor collapses the whole ellipse onto the scaling centre. The factor 3 in y is
    // ignored as well: applied alone it would put the centre at y = 5 − 5·3 = −10.
    ellipse.Scale({5, 5}, 0, 3);
    EXPECT_EQ(ellipse.Frame().centre, TSketchVector(5, 5));
    EXPECT_TRUE(ellipse.IsDegenerate());
    EXPECT_EQ(ellipse.Frame().rotation.Value(), 0.0);
}

} // namespace
