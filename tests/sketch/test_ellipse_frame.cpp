/*
 * Checks the ellipse arithmetic that works on a bare frame of centre, radii and rotation, with no
 * stored state. Angles come in two kinds: the parametric angle t that generates points, and the
 * polar angle seen from the centre, with a conversion between them. Extremes and scaling are
 * verified by sampling, because the axes of a scaled ellipse are hard to predict while its points
 * are easy to transform. FrameEquation is the common yardstick for that.
 */
#include "sketch/EllipseFrame.h"
#include "SketchTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Implicit equation of a frame: 0 for the points on it.
double FrameEquation(const EllipseFrame &frame, const TSketchVector &p)
{
    // Turning the point back by the frame's rotation lets the axis-aligned equation apply. Both
    // radii must be non-zero, as they are divisors here.
    const TSketchVector local = TSketchMatrix::RotatePoint(p - frame.centre, SketchZeroVector, frame.rotation.Negated());
    return SketchSqr(local.x / frame.firstRadius) + SketchSqr(local.y / frame.secondRadius) - 1.0;
}

TEST(EllipseFrame, PointsAndTangents)
{
    const EllipseFrame frame{{1, 1}, 2, 1, TSketchAngle(0.0, 1)};
    const TSketchVector top = EllipsePointAt(frame, TSketchAngle(Pi / 2, 1));
    EXPECT_NEAR(top.x, 1.0, 1e-15);
    EXPECT_NEAR(top.y, 2.0, 1e-15);
    // The tangent is the derivative by t: (−2·sin 0, 1·cos 0) = (0, 1).
    const TSketchVector tangent = EllipseTangentAt(frame, TSketchAngle(0.0, 1));
    EXPECT_NEAR(tangent.x, 0.0, 1e-15);
    EXPECT_NEAR(tangent.y, 1.0, 1e-15);

    const EllipseFrame turned{{0, 0}, 2, 1, TSketchAngle(Pi / 2, 1)};
    const TSketchVector first = EllipsePointAt(turned, TSketchAngle(0.0, 1));
    EXPECT_NEAR(first.x, 0.0, 1e-15);
    EXPECT_NEAR(first.y, 2.0, 1e-15);
}

TEST(EllipseFrame, PolarToParametric)
{
    // The rule is tan t = (first / second)·tan φ, here 2·1. The arctangent covers just the right
    // half-plane, so in the second quadrant π is added. At π/2 the tangent has no finite value,
    // and with a zero radius the ratio has none; both times the angle passes through unchanged.
    EXPECT_NEAR(EllipsePolarToParametric(2, 1, TSketchAngle(Pi / 4, 1)).Value(), std::atan(2.0), 1e-15);
    EXPECT_NEAR(EllipsePolarToParametric(2, 1, TSketchAngle(3 * Pi / 4, 1)).Value(), std::atan(-2.0) + Pi, 1e-15);
    EXPECT_EQ(EllipsePolarToParametric(2, 1, TSketchAngle(Pi / 2, 1)).Value(), Pi / 2);
    EXPECT_EQ(EllipsePolarToParametric(2, 0, TSketchAngle(0.3, 1)).Value(), 0.3);
    // The parametric point lies in the polar direction.
    const EllipseFrame frame{{0, 0}, 3, 1, TSketchAngle(0.0, 1)};
    // The angles cover all four quadrants, so a result that is off by π would show up as the
    // opposite direction.
    for (double phi : {0.2, 1.0, 2.5, -2.0, -0.7}) {
        const TSketchVector p = EllipsePointAt(frame, EllipsePolarToParametric(3, 1, TSketchAngle(phi, 1)));
        EXPECT_NEAR(std::atan2(p.y, p.x), phi, 1e-12) << phi;
    }
}

TEST(EllipseFrame, ExtremeAngles)
{
    const EllipseFrame frame{{0, 0}, 2, 1, TSketchAngle(0.0, 1)};
    EXPECT_EQ(EllipseExtremeAngle(frame, TSketchAngle(0.0, 1)).Value(), 0.0);
    EXPECT_NEAR(EllipseExtremeAngle(frame, TSketchAngle(Pi / 2, 1)).Value(), Pi / 2, 1e-15);
    // With a zero radius the ellipse is a line and the angle is fixed at 0, whatever the direction
    // asked for.
    EXPECT_EQ(EllipseExtremeAngle({{0, 0}, 0, 1, TSketchAngle(0.3, 1)}, TSketchAngle(1.0, 1)).Value(), 0.0);

    // Along any direction, t and t + π are the farthest points of a turned frame.
    const EllipseFrame turned{{1, -1}, 3, 1, TSketchAngle(0.6, 1)};
    for (double delta : {0.0, 0.4, Pi / 2, 2.0, -1.1}) {
        const TSketchAngle t = EllipseExtremeAngle(turned, TSketchAngle(delta, 1));
        const TSketchVector along(std::cos(delta), std::sin(delta));
        // The signed length of the point's projection onto the direction; an extreme angle has to
        // make it largest or smallest.
        auto reach = [&](double angle) {
            const TSketchVector p = EllipsePointAt(turned, TSketchAngle(angle, 1));
            return p.x * along.x + p.y * along.y;
        };
        // The returned angle may belong to either end, so the larger and the smaller of the two
        // reaches are sorted out below.
        const double a = reach(t.Value());
        const double b = reach(t.Value() + Pi);
        for (int i = 0; i < 360; ++i) {
            const double r = reach(i * Pi / 180);
            EXPECT_LE(r, std::max(a, b) + 1e-12);
            EXPECT_GE(r, std::min(a, b) - 1e-12);
        }
    }
}

TEST(EllipseFrame, ScalingKeepsTheImageOnTheNewFrame)
{
    struct Case {
        double rotation, sx, sy;
        double first, second, newRotation;  // expected; NaN where only the equation is checked
    };
    const double none = std::nan("");
    // Scaling multiplies the product of the radii by |sx·sy|: 3.683886 · 1.085810 ≈ 4 = 2·1·2.
    // Mirroring keeps the radii and changes the rotation: in x to π − π/6, in y to −π/6, in both
    // to π/6 + π, which is −5π/6 once normalised.
    const Case cases[] = {
        {Pi / 6, 2, 1, 3.683886, 1.085810, 0.216345},
        {Pi / 6, -1, 1, 2, 1, 5 * Pi / 6},
        {Pi / 6, 1, -1, 2, 1, -Pi / 6},
        {Pi / 6, -1, -1, 2, 1, -5 * Pi / 6},
        {1.1, 0.5, 3, none, none, none},
        {-2.5, -2, 0.7, none, none, none},
    };
    for (const Case &c : cases) {
        const EllipseFrame frame{{0.5, -1}, 2, 1, TSketchAngle(c.rotation, 1)};
        const TSketchVector centre(1.5, 2);
        const EllipseFrame scaled = ScaleEllipseFrame(frame, centre, c.sx, c.sy);
        if (!std::isnan(c.first)) {
            EXPECT_NEAR(scaled.firstRadius, c.first, 1e-6);
            EXPECT_NEAR(scaled.secondRadius, c.second, 1e-6);
            EXPECT_NEAR(scaled.rotation.Value(), c.newRotation, 1e-6);
        }
        for (int i = 0; i < 24; ++i) {
            // The scaled image of each old point has to satisfy the new frame's equation, wherever
            // the new axes ended up.
            const TSketchVector p = EllipsePointAt(frame, TSketchAngle(i * Pi / 12, 1));
            EXPECT_NEAR(FrameEquation(scaled, TSketchMatrix::ScalePoint(p, centre, c.sx, c.sy)), 0.0, 1e-12)
                << c.rotation << " " << c.sx << " " << c.sy;
        }
    }
}

TEST(EllipseFrame, ScalingACircleAboutItsCentre)
{
    const EllipseFrame circle{{0, 0}, 1, 1, TSketchAngle(0.0, 1)};
    // A circle has no preferred axis, yet the larger factor lies along x, so the rotation must be
    // exactly 0.
    const EllipseFrame scaled = ScaleEllipseFrame(circle, {0, 0}, 2, 1);
    EXPECT_NEAR(scaled.firstRadius, 2.0, 1e-15);
    EXPECT_NEAR(scaled.secondRadius, 1.0, 1e-15);
    EXPECT_EQ(scaled.rotation.Value(), 0.0);
}

} // namespace
