/*
 * Covers the plane geometry beneath the curves: angles, scalar helpers, vectors, lines, 2×2
 * matrices and segments. An angle carries a mode that fixes its range, and operations on two
 * angles have to reconcile their modes first. Lines hold scaled coefficients, so distances go
 * through the foot of the perpendicular. Solvers and intersections report failure through flags or
 * a return value. Many tests preset the outputs to values such as (9, 9) to show whether a failed
 * call wrote to them.
 */
#include "sketch/SketchGeometry.h"
#include "SketchTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(SketchAngle, EveryModeKeepsItsRange)
{
    struct Case {
        double value;
        uint8_t mode;
        double expected;
    };
    // Mode 0 keeps [0, 2π), mode 1 keeps (−π, π] and mode 2 keeps the value as given. −7π/2 needs
    // two full turns to reach π/2, so adding 2π once would not do; −π in mode 1 goes to the closed
    // end, π.
    const Case cases[] = {
        {3 * Pi / 2, 1, -Pi / 2}, {-Pi, 1, Pi},       {Pi, 1, Pi},         {-0.5, 0, 2 * Pi - 0.5},
        {7.0, 2, 7.0},            {2 * Pi, 0, 0.0},   {-7 * Pi / 2, 0, Pi / 2}, {5 * Pi, 1, Pi},
    };
    for (const Case &c : cases) {
        const TSketchAngle angle(c.value, c.mode);
        EXPECT_NEAR(angle.Value(), c.expected, 1e-12) << c.value << " mode " << int(c.mode);
        EXPECT_EQ(angle.Mode(), c.mode);
    }
    // A tiny negative sweep plus a full turn rounded to the full turn, outside [0, 2pi): a
    // sketch written with it read back as 0, and its arc vanished at the next save.
    for (double tiny : {-1e-17, -4e-309, -std::numeric_limits<double>::denorm_min()}) {
        const TSketchAngle angle(tiny, 0);
        EXPECT_LT(angle.Value(), 2 * Pi) << tiny;
        // Normalising a second time must change nothing, otherwise a value that is written and
        // read back would differ.
        EXPECT_EQ(TSketchAngle(angle.Value(), 0).Value(), angle.Value()) << tiny;
    }
}

TEST(SketchAngle, SwitchingModeRenormalisesAndAbsFoldsIntoHalfTurn)
{
    TSketchAngle angle(-Pi / 2, 1);
    angle.SetMode(0);
    EXPECT_DOUBLE_EQ(angle.Value(), 3 * Pi / 2);
    // 3π/2 is the same direction as −π/2, so its size is π/2. The mode stays 0.
    EXPECT_DOUBLE_EQ(TSketchAngle(3 * Pi / 2, 0).Abs().Value(), Pi / 2);
    EXPECT_EQ(TSketchAngle(3 * Pi / 2, 0).Abs().Mode(), 0);
    // Sizes are compared: 2.0 against 1.5, although −2.0 is the smaller number.
    EXPECT_TRUE(TSketchAngle::AbsGreaterOrEqual(TSketchAngle(-2.0, 1), TSketchAngle(1.5, 1)));

    TSketchAngle degrees(0.0, 0);
    // The degree setter follows the mode too: −90° becomes 270°.
    degrees.SetDegrees(-90.0);
    EXPECT_DOUBLE_EQ(degrees.Value(), 3 * Pi / 2);
    EXPECT_DOUBLE_EQ(TSketchAngle(DegToRad(45.4), 1).RoundToDegree().GetDegrees(), 45.0);
}

TEST(SketchAngle, EqualsComparesInTheFirstAnglesMode)
{
    EXPECT_TRUE(TSketchAngle::Equals(TSketchAngle(Pi, 1), TSketchAngle(-Pi, 2)));
    EXPECT_TRUE(TSketchAngle::Equals(TSketchAngle(3 * Pi / 2, 0), TSketchAngle(3 * Pi / 2, 2)));
    EXPECT_FALSE(TSketchAngle::Equals(TSketchAngle(0.25, 0), TSketchAngle(0.26, 0)));
}

TEST(SketchAngle, Quadrants)
{
    struct Case {
        double value;
        uint8_t mode;
        int quadrant;
    };
    // A quadrant includes its lower bound: π/2 already belongs to 1 and π to 2. Negative angles
    // are brought into [0, 2π) first, so −π/4 falls into 3.
    const Case cases[] = {
        {0, 0, 0},          {Pi / 4, 0, 0},     {Pi / 2, 0, 1},  {3 * Pi / 4, 0, 1}, {Pi, 0, 2},
        {5 * Pi / 4, 0, 2}, {3 * Pi / 2, 0, 3}, {-Pi / 2, 1, 3}, {7 * Pi / 4, 0, 3}, {-Pi / 4, 1, 3},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TSketchAngle::Quadrant(TSketchAngle(c.value, c.mode)), c.quadrant) << c.value;
}

TEST(SketchAngle, SectorsAndSweeps)
{
    // The sector runs counter-clockwise from 3π/2 through 0 to π/2. Both ends count as inside.
    const TSketchAngle start(3 * Pi / 2, 0);
    const TSketchAngle sweep(Pi, 0);
    EXPECT_TRUE(TSketchAngle::InSector(TSketchAngle(0.1, 1), start, sweep));  // wraps through 0
    EXPECT_TRUE(TSketchAngle::InSector(TSketchAngle(3 * Pi / 2, 0), start, sweep));
    EXPECT_TRUE(TSketchAngle::InSector(TSketchAngle(Pi / 2, 0), start, sweep));
    EXPECT_FALSE(TSketchAngle::InSector(TSketchAngle(Pi, 0), start, sweep));
    // A full turn counts as no sweep.
    EXPECT_FALSE(TSketchAngle::InSector(TSketchAngle(1.0, 0), TSketchAngle(0.5, 0), TSketchAngle(2 * Pi, 2)));

    // The sweep runs counter-clockwise from the first angle to the second and comes back in mode
    // 0, whatever the inputs use. Equal angles give 0, not a full turn.
    EXPECT_DOUBLE_EQ(TSketchAngle::SweepTo(TSketchAngle(3 * Pi / 2, 0), TSketchAngle(Pi / 2, 0)).Value(), Pi);
    EXPECT_DOUBLE_EQ(TSketchAngle::SweepTo(TSketchAngle(Pi / 2, 0), TSketchAngle(3 * Pi / 2, 0)).Value(), Pi);
    EXPECT_EQ(TSketchAngle::SweepTo(TSketchAngle(1.25, 1), TSketchAngle(1.25, 1)).Value(), 0.0);
    EXPECT_NEAR(TSketchAngle::SweepTo(TSketchAngle(-0.25, 1), TSketchAngle(0.25, 1)).Value(), 0.5, 1e-15);
    EXPECT_EQ(TSketchAngle::SweepTo(TSketchAngle(-0.25, 1), TSketchAngle(0.25, 1)).Mode(), 0);
}

TEST(SketchScalars, RoundingSignsAndEquations)
{
    // A half rounds towards minus infinity, so 2.5 gives 2 and −2.5 gives −3. This differs from
    // std::round, which would give 3 and −3.
    EXPECT_EQ(SketchRound(2.5), 2.0);
    EXPECT_EQ(SketchRound(2.51), 3.0);
    EXPECT_EQ(SketchRound(-2.5), -3.0);
    EXPECT_EQ(SketchSign(0.0), 0.0);
    EXPECT_EQ(SketchSign(-1e-300), -1.0);
    // The two bounds may come in either order, and both belong to the range.
    EXPECT_TRUE(InRange(2.0, 3.0, 1.0));
    EXPECT_TRUE(InRange(int32_t(3), int32_t(3), int32_t(1)));
    EXPECT_FALSE(InRange(0.5, 1.0, 3.0));
    EXPECT_NEAR(SketchArcCot(0.0), Pi / 2, 1e-15);
    EXPECT_NEAR(SketchCot(Pi / 4), 1.0, 1e-15);

    bool infinite = false;
    // Starting values that no equation below produces, so a count or root that was not written
    // stands out.
    int count = -1;
    double r1 = 99, r2 = 99;
    // The cases go down the degrees: 0 = 0 holds for any x, 1 = 0 for none, and 2x − 4 = 0 has the
    // one root 2. The infinite flag is cleared again by the second call, so it need not be reset
    // by the caller.
    SolveQuadratic(0, 0, 0, infinite, count, r1, r2);
    EXPECT_TRUE(infinite);
    SolveQuadratic(0, 0, 1, infinite, count, r1, r2);
    EXPECT_FALSE(infinite);
    EXPECT_EQ(count, 0);
    SolveQuadratic(0, 2, -4, infinite, count, r1, r2);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(r1, 2.0);
    // A double root is counted once; two different roots come in ascending order.
    SolveQuadratic(1, -2, 1, infinite, count, r1, r2);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(r1, 1.0);
    SolveQuadratic(1, 0, -1, infinite, count, r1, r2);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(r1, -1.0);
    EXPECT_EQ(r2, 1.0);
    SolveQuadratic(1, 0, 1, infinite, count, r1, r2);
    EXPECT_EQ(count, 0);
}

TEST(SketchVector, AnglesBetweenVectorsAndPerpendiculars)
{
    // The angle is signed, positive when the second vector lies counter-clockwise of the first.
    // Opposite vectors give +π, and a zero vector gives 0.
    EXPECT_DOUBLE_EQ(AngleBetweenVectors({1, 0}, {0, 1}).Value(), Pi / 2);
    EXPECT_DOUBLE_EQ(AngleBetweenVectors({0, 1}, {1, 0}).Value(), -Pi / 2);
    EXPECT_DOUBLE_EQ(AngleBetweenVectors({1, 0}, {-1, 0}).Value(), Pi);
    EXPECT_EQ(AngleBetweenVectors({0, 0}, {1, 0}).Value(), 0.0);
    // Rounding pushes the cosine of these parallel vectors past 1; it is clamped, not NaN.
    const TSketchAngle parallel = AngleBetweenVectors({0.1, 0.3}, {0.1 * 3, 0.3 * 3});
    EXPECT_FALSE(std::isnan(parallel.Value()));
    // Near a cosine of 1 the arccosine loses about half the digits: an error of 1e-16 becomes an
    // angle of about 1e-8, hence the loose tolerance.
    EXPECT_NEAR(parallel.Value(), 0.0, 1e-7);

    // The result is a unit vector turned counter-clockwise: (3, 4) becomes (−0.8, 0.6). A zero
    // vector has no direction and stays zero, so there is no division by its length.
    const TSketchVector p = TSketchVector(3, 4).Perpendicular();
    EXPECT_NEAR(p.Length(), 1.0, 1e-15);
    EXPECT_NEAR(p.x * 3 + p.y * 4, 0.0, 1e-15);
    EXPECT_GT(p.y, 0.0);
    EXPECT_EQ(TSketchVector(0, -2).Perpendicular(), TSketchVector(1, 0));
    EXPECT_EQ(SketchZeroVector.Perpendicular(), SketchZeroVector);
}

TEST(SketchLine, ThroughPointsIsNormalisedAndOrderFree)
{
    // The unscaled coefficient b is 2, and dividing by a² + b² = 4 gives 0.5.
    const TSketchLine x = TSketchLine::ThroughPoints({0, 0}, {2, 0});
    EXPECT_EQ(x.a, 0.0);
    EXPECT_EQ(x.b, 0.5);
    EXPECT_EQ(x.c, 0.0);

    struct Case {
        TSketchVector p1, p2;
    };
    // A general line, a vertical one, a horizontal one, and one at 45° where |a| and |b| tie.
    const Case cases[] = {{{1, 1}, {4, 5}}, {{-2, 3}, {-2, -7}}, {{0.5, 0.25}, {3, 0.25}}, {{1, 2}, {3, 0}}};
    for (const Case &c : cases) {
        const TSketchLine forward = TSketchLine::ThroughPoints(c.p1, c.p2);
        const TSketchLine backward = TSketchLine::ThroughPoints(c.p2, c.p1);
        EXPECT_DOUBLE_EQ(forward.a, backward.a);
        EXPECT_DOUBLE_EQ(forward.b, backward.b);
        EXPECT_DOUBLE_EQ(forward.c, backward.c);
        // The coefficient of larger size is made non-negative. Without that rule, swapping the
        // points would flip all three signs.
        EXPECT_GE(std::fabs(forward.a) >= std::fabs(forward.b) ? forward.a : forward.b, 0.0);
        for (const TSketchVector &p : {c.p1, c.p2})
            EXPECT_NEAR(forward.a * p.x + forward.b * p.y + forward.c, 0.0, 1e-14);
        EXPECT_NEAR(TSketchLine::AngleBetweenLines(forward, backward).Value(), 0.0, 1e-7);
    }
}

TEST(SketchLine, DistancesAndIntersectionsUseTheFootOfThePerpendicular)
{
    // The coefficients are scaled by 1/(a² + b²), so |a·x + b·y + c| is not the distance.
    const TSketchLine line = TSketchLine::ThroughPoints({0, 0}, {4, 0});
    // Here b is 4 / 16 = 0.25, so the line equation gives 0.75 at (1, 3), while the true distance
    // is 3.
    EXPECT_DOUBLE_EQ(line.DistanceToPoint({1, 3}), 3.0);
    const TSketchLine slanted = TSketchLine::ThroughPoints({0, 0}, {3, 4});
    // (4, −3) is perpendicular to the direction (3, 4), so its full length of 5 is the distance.
    EXPECT_NEAR(slanted.DistanceToPoint({4, -3}), 5.0, 1e-12);

    // Parallel lines have no crossing, and the result is then the zero vector.
    EXPECT_EQ(TSketchLine::Intersection(line, TSketchLine::ThroughPoints({0, 1}, {5, 1})), SketchZeroVector);
    const TSketchVector crossing = TSketchLine::Intersection(line, TSketchLine::ThroughPoints({2, -1}, {2, 5}));
    EXPECT_NEAR(crossing.x, 2.0, 1e-15);
    EXPECT_NEAR(crossing.y, 0.0, 1e-15);
    EXPECT_NEAR(TSketchLine::AngleBetweenLines(SketchXAxisLine, SketchYAxisLine).Value(), Pi / 2, 1e-15);
}

TEST(SketchMatrix, SolveTransformAndTurn)
{
    bool infinite = true, noSolution = true;
    TSketchVector result(7, 7);
    // The system is 2x + y = 5 and x − y = 1. Both flags start as true to show that a regular
    // solution clears them.
    TSketchMatrix::SolveLinearSystem({2, 1, 1, -1}, {5, 1}, infinite, noSolution, result);
    EXPECT_FALSE(infinite);
    EXPECT_FALSE(noSolution);
    EXPECT_NEAR(result.x, 2.0, 1e-15);
    EXPECT_NEAR(result.y, 1.0, 1e-15);

    result = {7, 7};
    // The second equation is twice the first, so a whole line of points solves it. With 3 on the
    // right below, the two contradict each other. Neither case writes the result.
    TSketchMatrix::SolveLinearSystem({1, 2, 2, 4}, {1, 2}, infinite, noSolution, result);
    EXPECT_TRUE(infinite);
    EXPECT_EQ(result, TSketchVector(7, 7));
    TSketchMatrix::SolveLinearSystem({1, 2, 2, 4}, {1, 3}, infinite, noSolution, result);
    EXPECT_FALSE(infinite);
    EXPECT_TRUE(noSolution);
    EXPECT_EQ(result, TSketchVector(7, 7));

    const TSketchVector turned = TSketchMatrix::RotatePoint({2, 1}, {1, 1}, TSketchAngle(Pi / 2, 1));
    EXPECT_NEAR(turned.x, 1.0, 1e-15);
    EXPECT_NEAR(turned.y, 2.0, 1e-15);
    // The offset (2, 2) from the centre becomes (4, −2), and adding (1, 1) gives (5, −1); a
    // negative factor mirrors.
    EXPECT_EQ(TSketchMatrix::ScalePoint({3, 3}, {1, 1}, 2, -1), TSketchVector(5, -1));
    EXPECT_EQ(SketchIdentityMatrix.Transform({3, -2}), TSketchVector(3, -2));
    EXPECT_EQ(TSketchMatrix::FromColumns({1, 2}, {3, 4}).Determinant(), 1.0 * 4 - 3.0 * 2);
}

TEST(SketchSegment, IntersectionRefusesNearParallelLines)
{
    // Lines through the origin at a given angle, each segment crossing the other in its middle.
    auto through = [](double angle) {
        const TSketchVector d(std::cos(angle), std::sin(angle));
        return TSketchSegment(d * -1.0, d);
    };
    struct Case {
        double angle;
        bool crosses;
    };
    // The refusal applies to the angle between the lines, not to the direction of travel, so it
    // works near π just as near 0. A refused pair must leave point as it was.
    const Case cases[] = {{0.05, false}, {0.099, false}, {0.2, true}, {Pi / 2, true}, {Pi - 0.2, true}, {Pi - 0.05, false}};
    for (const Case &c : cases) {
        TSketchVector point(9, 9);
        EXPECT_EQ(TSketchSegment::Intersect(through(0.0), through(c.angle), point), c.crosses) << c.angle;
        if (c.crosses) {
            EXPECT_NEAR(point.x, 0.0, 1e-12);
            EXPECT_NEAR(point.y, 0.0, 1e-12);
        } else {
            EXPECT_EQ(point, TSketchVector(9, 9));
        }
    }
    // Lines that cross outside one segment: the crossing is written but not reported.
    TSketchVector point;
    // The return value alone decides whether the segments meet; a changed point does not prove it.
    EXPECT_FALSE(TSketchSegment::Intersect({{0, 0}, {1, 0}}, {{2, -1}, {2, 1}}, point));
    EXPECT_NEAR(point.x, 2.0, 1e-15);
    // Touching at an end counts.
    EXPECT_TRUE(TSketchSegment::Intersect({{0, 0}, {2, 0}}, {{2, 0}, {2, 1}}, point));
}

TEST(SketchSegment, DistanceToPoint)
{
    const TSketchSegment s({0, 0}, {4, 0});
    TSketchVector foot(9, 9);
    bool inside = false;
    // The foot (1, 0) lies within the segment, so it is written and inside is set.
    EXPECT_DOUBLE_EQ(s.DistanceToPoint({1, 2}, &foot, &inside), 2.0);
    EXPECT_TRUE(inside);
    EXPECT_EQ(foot, TSketchVector(1, 0));

    foot = {9, 9};
    // The perpendicular would land at (7, 0), past the end. The distance is then taken to the
    // nearest end (4, 0), √(3² + 4²) = 5, and foot keeps its old value: read inside before using
    // it.
    EXPECT_DOUBLE_EQ(s.DistanceToPoint({7, 4}, &foot, &inside), 5.0);
    EXPECT_FALSE(inside);
    EXPECT_EQ(foot, TSketchVector(9, 9));
    EXPECT_DOUBLE_EQ(s.DistanceToPoint({4, 3}), 3.0);  // end included, no out parameters

    // A segment without length has no direction to project onto; its single point serves as the
    // foot and counts as inside.
    const TSketchSegment point({1, 1}, {1, 1});
    EXPECT_DOUBLE_EQ(point.DistanceToPoint({4, 5}, &foot, &inside), 5.0);
    EXPECT_TRUE(inside);
    EXPECT_EQ(foot, TSketchVector(1, 1));

    // The farther end is (4, 0), and √(4² + 3²) = 5.
    EXPECT_DOUBLE_EQ(s.MaxEndDistance({0, 3}), 5.0);
    // The ends are opposite corners of a box in any order, so width and height are absolute
    // differences. The first other corner takes x from the start and y from the end, the second
    // the reverse.
    const TSketchSegment box({3, 1}, {1, 4});
    EXPECT_EQ(box.Width(), 2.0);
    EXPECT_EQ(box.Height(), 3.0);
    EXPECT_EQ(box.OtherCorner1(), TSketchVector(3, 4));
    EXPECT_EQ(box.OtherCorner2(), TSketchVector(1, 1));
}

TEST(SketchSegment, ProjectionBetweenIncludesBothEnds)
{
    // The middle argument is the tested point. Its height above the line does not matter, just
    // where its projection falls.
    EXPECT_TRUE(IsProjectionBetween({0, 0}, {0, 5}, {3, 0}));
    EXPECT_TRUE(IsProjectionBetween({0, 0}, {3, -5}, {3, 0}));
    EXPECT_FALSE(IsProjectionBetween({0, 0}, {-0.001, 5}, {3, 0}));
    EXPECT_FALSE(IsProjectionBetween({0, 0}, {3.001, 5}, {3, 0}));
}

} // namespace
