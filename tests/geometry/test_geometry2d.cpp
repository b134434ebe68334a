/*
 * Checks the plane geometry helpers against values worked out by hand: angles from a cosine and
 * sine, angles that remember their full turns, point arithmetic, rectangles, and line and polygon
 * crossings. Most cases sit on a limit, such as a border, a parallel pair, a length near zero or a
 * cosine just past 1, because callers depend on which side of it the answer falls. The tests share
 * no state and can run in any order.
 */
#include "geometry/Geometry2D.h"

#include <gtest/gtest.h>
#include <limits>

#include <cmath>
#include <numbers>

using namespace Geometry2D;

namespace {
constexpr long double pi = std::numbers::pi_v<long double>;
}

// The angle is expected between 0 and 2 pi, not between -pi and pi: cosine 0 with sine -1 gives 3
// pi / 2. With a cosine just above 1, the sign of the sine still decides between 0 and almost a
// full turn.
TEST(Geometry2D, AngleFromCosSinCoversTheFourQuadrants)
{
    const long double h = std::sqrt(0.5L);
    const struct {
        long double c, s, angle;
    } cases[] = {
        {1, 0, 0}, {0, 1, pi / 2}, {-1, 0, pi}, {0, -1, 3 * pi / 2},
        {h, h, pi / 4}, {-h, h, 3 * pi / 4}, {-h, -h, 5 * pi / 4}, {h, -h, 7 * pi / 4},
        // Rounding in a normalised dot product: the cosine is clamped instead of giving NaN.
        {1 + 1e-12L, 0, 0}, {-1 - 1e-12L, 0, pi}, {1 + 1e-9L, -1e-9L, 2 * pi - 1e-9L},
        {-1 - 1e-9L, -1e-9L, pi},
    };
    for (const auto &c : cases) {
        const long double a = AngleFromCosSin(c.c, c.s);
        EXPECT_FALSE(std::isnan(a)) << c.c << " " << c.s;
        EXPECT_NEAR(double(a), double(c.angle), 1e-8) << c.c << " " << c.s;
        EXPECT_GE(a, 0);
        EXPECT_LE(a, 2 * pi);
    }
}

TEST(Geometry2D, AngleKeepsItsTurns)
{
    // The count is the nearest whole number of full turns, so it changes at half a turn: 3.0 /
    // 6.283 = 0.48 gives 0, 3.2 / 6.283 = 0.51 gives 1. Pi as a float lies slightly above the true
    // pi and therefore already counts as 1.
    const struct {
        float a;
        int turns;
    } cases[] = {{0, 0}, {3.0f, 0}, {3.2f, 1}, {-3.0f, 0}, {-3.2f, -1}, {float(std::numbers::pi), 1},
                 {-float(std::numbers::pi), -1}, {13.0f, 2},
                 // angles read from files: no count for what is not a number, the nearest for huge ones
                 {std::numeric_limits<float>::quiet_NaN(), 0}, {std::numeric_limits<float>::infinity(), 0},
                 {-std::numeric_limits<float>::infinity(), 0}, {1e30f, std::numeric_limits<int>::max()},
                 {-1e30f, std::numeric_limits<int>::min()}};
    for (const auto &c : cases)
        EXPECT_EQ(TAngle::TurnsOf(c.a), c.turns) << c.a;

    TAngle angle;
    angle.SetCosSin(1, 0, 0); // sine first
    EXPECT_FLOAT_EQ(angle.Angle(), float(std::numbers::pi / 2));
    // Sine -0.5 and cosine -0.8 give about -2.583 within the turn; two turns add 12.566, so the
    // angle is about 9.983.
    angle.SetCosSin(-0.5f, -0.8f, 2);
    EXPECT_NEAR(angle.Angle(), std::atan2(-0.5, -0.8) + 4 * double(3.1415927f), 1e-5);

    const TAngle turned(7.0f);
    EXPECT_EQ(turned.Turns(), 1);
    EXPECT_NEAR(turned.Cos(), std::cos(7.0), 1e-7);
    EXPECT_NEAR(turned.Sin(), std::sin(7.0), 1e-7);
    // Cosine and sine alone would give back 0.717; the one turn kept beside them brings the angle
    // to 7 again.
    TAngle copy = turned;
    copy.UpdateAngle();
    EXPECT_NEAR(copy.Angle(), 7.0f, 1e-5);
}

TEST(Geometry2D, PointArithmeticAndNormalisation)
{
    TPoint2D p(3, 4);
    EXPECT_FLOAT_EQ(p.Normalize(), 5);
    EXPECT_FLOAT_EQ(p.x, 0.6f);
    EXPECT_FLOAT_EQ(p.y, 0.8f);

    // A vector this short has no usable direction: the length is reported as 0 and the vector
    // becomes zero instead of being stretched to length 1.
    TPoint2D tiny(1e-21f, 0);
    EXPECT_EQ(tiny.Normalize(), 0);
    EXPECT_EQ(tiny.x, 0);

    TPoint2D zero;
    EXPECT_EQ(NormalizePoint2D(zero), 0);
    EXPECT_EQ(zero.x, 0);
    TPoint2D v(0, -2);
    EXPECT_EQ(NormalizePoint2D(v), 2);
    EXPECT_EQ(v.y, -1);

    TPoint2D a(1, 2);
    EXPECT_TRUE(a += TPoint2D(1, 1));
    EXPECT_TRUE(a *= 2);
    EXPECT_EQ(a.x, 4);
    EXPECT_EQ(a.y, 6);
    EXPECT_EQ(Perpendicular(TPoint2D(1, 0)).y, 1);
    TPoint2D out;
    // The second point is taken from the first: (5 - 2, 5 - 1) = (3, 4), whose length is 5.
    TPoint2D::FromDifference(out, TPoint2D(5, 5), TPoint2D(2, 1));
    EXPECT_EQ(out.x, 3);
    EXPECT_EQ(out.y, 4);
    EXPECT_EQ(LengthPoint2D(out), 5);
    // Source and result are the same point here, so scaling in place has to work.
    ScalePoint2D(out, 0.5L, out);
    EXPECT_EQ(out.x, 1.5f);
}

TEST(Geometry2D, RectangleTestsOnTheBorder)
{
    // The number is half the side, not the whole: 0.5 around (1, 2) spans 0.5 to 1.5 in x and 1.5
    // to 2.5 in y.
    const TRectangle2D r(TPoint2D(1, 2), 0.5f);
    EXPECT_EQ(r.min.x, 0.5f);
    EXPECT_EQ(r.min.y, 1.5f);
    EXPECT_EQ(r.max.x, 1.5f);
    EXPECT_EQ(r.max.y, 2.5f);
    // The border point has x equal to max.x. IsInside leaves the border out, the closed test takes
    // it in, and PointOutsideRectangle does not count it as outside.
    const TPoint2D border(1.5f, 2), inside(1, 2), outside(2, 2);
    EXPECT_FALSE(r.IsInside(border));
    EXPECT_TRUE(PointInClosedRectangle(r, border));
    EXPECT_FALSE(PointOutsideRectangle(r, border));
    EXPECT_TRUE(PointInRectangle(r, inside));
    EXPECT_TRUE(PointOutsideRectangle(r, outside));
}

TEST(Geometry2D, LinesAndPolygonCrossings)
{
    TPoint2D x(-7, -7);
    // Each line is a point followed by a direction, not two points: y = 0 meets the upright line x
    // = 2 at (2, 0).
    ASSERT_TRUE(CrossingLines2D(x, TPoint2D(0, 0), TPoint2D(1, 0), TPoint2D(2, 5), TPoint2D(0, 1)));
    EXPECT_FLOAT_EQ(x.x, 2);
    EXPECT_FLOAT_EQ(x.y, 0);
    TPoint2D untouched(-7, -7);
    // Directions (1, 1) and (2, 2) are parallel, so there is no crossing and the output must keep
    // its old value.
    EXPECT_FALSE(CrossingLines2D(untouched, TPoint2D(0, 0), TPoint2D(1, 1), TPoint2D(0, 1), TPoint2D(2, 2)));
    EXPECT_EQ(untouched.x, -7);

    const TPoint2D square[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // The result is whether the number of crossings is odd. A horizontal ray from one of the
    // outside points meets both upright sides, and two crossings must also mean outside.
    EXPECT_TRUE(CountPolygonCrossings(square, 4, TPoint2D(0.5f, 0.5f)));
    EXPECT_FALSE(CountPolygonCrossings(square, 4, TPoint2D(1.5f, 0.5f)));
    EXPECT_FALSE(CountPolygonCrossings(square, 4, TPoint2D(-0.5f, 0.5f)));

    // A vertex at the point's height to its right counts once per edge meeting there.
    const TPoint2D arrow[] = {{0, 0}, {2, 1}, {0, 2}, {1, 1}};
    EXPECT_TRUE(RayCrossesSegment2D(TPoint2D(0.5f, 1), TPoint2D(1, 0), arrow[0], arrow[1]));
    EXPECT_TRUE(RayCrossesSegment2D(TPoint2D(0.5f, 1), TPoint2D(1, 0), arrow[1], arrow[2]));
    // A horizontal edge never counts.
    EXPECT_FALSE(RayCrossesSegment2D(TPoint2D(0, 0), TPoint2D(1, 0), TPoint2D(1, 0), TPoint2D(2, 0)));

    EXPECT_EQ(SignOf(-0.1L), -1);
    EXPECT_EQ(SignOf(0), 0);
    EXPECT_EQ(SignOf(3), 1);
}
