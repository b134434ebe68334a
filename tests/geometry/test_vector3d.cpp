/*
 * Checks the 3D vector helpers on small inputs whose results can be worked out by hand: products,
 * lengths, angles, projections, frames, distances and normals. The tests share no changing state;
 * each fills local vectors and compares them through ExpectVector or a gtest macro. Degenerate
 * input gets as much attention as plain input, since the helpers answer a zero direction with a
 * fixed value that callers can test for. Two tests compare a shortcut, ParallelSense3 or
 * HasLength, with the slower calculation it has to agree with.
 */
#include "geometry/Vector3D.h"
#include "geometry/VectorMath.h"

#include "VectorTesting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>
#include <numbers>

namespace {
constexpr long double vectorPi = std::numbers::pi_v<long double>;
}

using namespace VectorTesting;

TEST(Vector3D, ArithmeticAndNormalisation)
{
    D3DVECTOR out;
    CrossProduct3(out, X, Y);
    ExpectVector(out, 0, 0, 1);
    // CrossProduct3Out multiplies in the opposite order, so the same operands give -Z here and +Z
    // above; swapping one function for the other flips the normal.
    CrossProduct3Out(X, Y, out);
    ExpectVector(out, 0, 0, -1);
    D3DVECTOR a = X;
    CrossProduct3(a, a, Y); // the destination may be an operand
    ExpectVector(a, 0, 0, 1);

    D3DVECTOR v = V(0, 3, 4);
    EXPECT_EQ(Normalize3(v), 5);
    ExpectVector(v, 0, 0.6f, 0.8f);
    // A zero vector has no direction: the returned length is 0 and the vector stays zero instead
    // of turning into NaN.
    D3DVECTOR zero = O;
    EXPECT_EQ(Normalize3(zero), 0);
    ExpectVector(zero, 0, 0, 0, 0);
    // With a zero source the destination keeps its old contents, so a caller has to look at the
    // returned length before using it.
    D3DVECTOR dst = V(9, 9, 9);
    EXPECT_EQ(NormalizeCopy3(dst, O), 0);
    ExpectVector(dst, 9, 9, 9, 0);

    EXPECT_EQ(VectorLength3(O), 0);
    EXPECT_EQ(DotProduct3(V(1, 2, 3), V(4, 5, 6)), 32);
    EXPECT_EQ(SignValue(-2), -1);
    EXPECT_EQ(SignValue(0), 0);
}

TEST(Vector3D, SignedAnglesAndQuadrants)
{
    const D3DVECTOR minusZ = V(0, 0, -1);
    // The angle runs from a to b counterclockwise about n, from 0 up to a full turn. Turning n
    // round turns pi/2 into 3 pi/2, and (-1, -1, 0) lies at 225 degrees from X, which is 5 pi/4.
    // Lengths do not matter, as the last row shows.
    const struct {
        D3DVECTOR a, b, n;
        long double angle;
    } angles[] = {
        {X, Y, Z, vectorPi / 2}, {X, Y, minusZ, 3 * vectorPi / 2}, {X, V(-1, -1, 0), Z, 5 * vectorPi / 4},
        {X, X, Z, 0}, {X, V(-1, 0, 0), Z, vectorPi}, {V(2, 0, 0), V(0, 0.5f, 0), Z, vectorPi / 2},
    };
    for (const auto &c : angles)
        EXPECT_NEAR(double(SignedAngle3(c.a, c.b, &c.n)), double(c.angle), 1e-6);

    // Nearly equal unit vectors: the cosine may round past 1, the angle stays a number.
    const D3DVECTOR u = V(0.57735026f, 0.57735026f, 0.57735026f);
    EXPECT_FALSE(std::isnan(SignedAngle3(u, u, &Z)));
    EXPECT_FALSE(std::isnan(AngleBetween3(u, u)));

    // Quadrants are numbered from 0 counterclockwise, with X and Y as the axes: (-1, 1) is in 1
    // and (1, -1) in 3.
    const struct {
        D3DVECTOR v;
        int quadrant;
    } quadrants[] = {{V(1, 1, 0), 0}, {V(-1, 1, 0), 1}, {V(-1, -1, 0), 2}, {V(1, -1, 0), 3}};
    for (const auto &c : quadrants)
        EXPECT_EQ(AngleQuadrant3(c.v, X, Y), c.quadrant);

    // For a zero vector the cosine and the angle are both 0, though an angle of 0 would have a
    // cosine of 1. The two results do not fit together there, so 0 alone does not prove that
    // vectors are parallel.
    EXPECT_EQ(CosAngle3(O, X), 0);
    EXPECT_EQ(AngleBetween3(O, X), 0);
    EXPECT_EQ(SinAngle3(O, X, &Z), 0);
    EXPECT_NEAR(double(AngleBetween3(X, V(-1, 0, 0))), double(vectorPi), 1e-9);
}

// ParallelSense3 decides as the cosine in long double does, whether or not it needs one: pairs
// around ±0.99, a hair and a good way off, at small, plain and large magnitudes, and vectors of
// no length, not finite or of the smallest floats.
TEST(Vector3D, ParallelSenseAgreesWithTheLongDoubleCosine)
{
    const auto sense = [](const D3DVECTOR &a, const D3DVECTOR &b) {
        const long double c = CosAngle3(a, b);
        // A NaN cosine fails both comparisons and so counts as not parallel.
        return c > 0.99L ? 1 : (c < -0.99L ? -1 : 0);
    };
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const float tiny = std::numeric_limits<float>::denorm_min();
    std::vector<std::pair<D3DVECTOR, D3DVECTOR>> pairs = {
        {O, X}, {X, O}, {O, O}, {V(nan, 0, 0), X}, {X, V(inf, 0, 0)}, {V(inf, 1, 0), V(inf, 0, 0)},
        {V(tiny, 0, 0), V(tiny, tiny, 0)}, {V(tiny, 0, 0), V(-tiny, 0, 0)}, {V(3e38f, 3e38f, 0), V(3e38f, 0, 0)},
    };
    // Squares of coordinates near 1e-30 or 1e30 leave the range of float, so these scales catch
    // arithmetic done in too narrow a type.
    for (const float scale : {1e-30f, 1.0f, 1e30f})
        for (const double off : {0.0, 1e-12, -1e-12, 1e-10, -1e-10, 1e-9, -1e-9, 1e-8, -1e-8, 1e-6, -1e-6})
            for (const double sign : {1.0, -1.0}) {
                // (c, s) is a unit vector whose cosine with the x axis is c. The extra 0.001 in z
                // lowers that cosine by about 5e-7, and rounding to float shifts it a little more,
                // so the expected sense is computed from the stored vectors and not from c.
                const double c = 0.99 + off, s = std::sqrt(1 - c * c);
                const D3DVECTOR b = V(float(sign * c * scale), float(s * scale), float(0.001 * scale));
                pairs.push_back({V(scale, 0, 0), b});
                // The same angle away from the axes: (0.3, 0.4) has length 0.5, and the second
                // vector is it turned by the angle. Their dot product is 0.25 * sign * c, which
                // divided by 0.5 * 0.5 gives sign * c again.
                pairs.push_back({V(0.3f * scale, 0.4f * scale, 0), V(float(0.3 * sign * c - 0.4 * s) * scale, float(0.4 * sign * c + 0.3 * s) * scale, 0)});
            }
    for (const auto &[a, b] : pairs)
        EXPECT_EQ(ParallelSense3(a, b), sense(a, b)) << a.x << "," << a.y << "," << a.z << " " << b.x << "," << b.y << "," << b.z;
}

// A vector has length, as HasLength says without a root, exactly when VectorLength3 is not 0:
// zeros of either sign, the smallest floats, the largest, and coordinates that are not numbers.
TEST(Vector3D, HasLengthAgreesWithTheLength)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const float tiny = std::numeric_limits<float>::denorm_min(), huge = std::numeric_limits<float>::max();
    for (const D3DVECTOR &v : {O, V(-0.0f, 0, -0.0f), V(tiny, 0, 0), V(0, -tiny, tiny), V(huge, huge, huge), X,
                               V(nan, 0, 0), V(0, inf, 0), V(-inf, inf, 0), V(nan, 1, 1)})
        EXPECT_EQ(GeometryDetail::HasLength(v), VectorLength3(v) != 0) << v.x << "," << v.y << "," << v.z;
}

TEST(Vector3D, ParallelSenseAndDirection)
{
    // The threshold 0.99 is strict on both sides.
    for (const float c : {0.9899f, 0.9901f}) {
        // Completes c to a unit vector, so that c is itself the cosine with X.
        const float s = std::sqrt(1 - c * c);
        EXPECT_EQ(ParallelSense3(X, V(c, s, 0)), c > 0.99f ? 1 : 0) << c;
        EXPECT_EQ(ParallelSense3(X, V(-c, s, 0)), c > 0.99f ? -1 : 0) << c;
    }
    EXPECT_EQ(ParallelSense3(X, V(-1, 0.01f, 0)), -1);
    EXPECT_EQ(ParallelSense3(X, V(1, 0.01f, 0)), 1);
    EXPECT_EQ(ParallelSense3(X, O), 0);
    EXPECT_TRUE(IsAlongDirection3(X, V(2, 0, 0), V(1, 0, 0)));
    // Equal points have no direction between them, so the answer is false.
    EXPECT_FALSE(IsAlongDirection3(X, V(1, 0, 0), V(1, 0, 0)));

    D3DVECTOR corrections;
    // Each result is the turn to add to bring its angle back within -pi to pi: 4 is past pi and
    // gets -2 pi, which makes about -2.28; -4 gets +2 pi; 1 needs nothing.
    AngleWrapCorrections(corrections, 4.0f, -4.0f, 1.0f);
    EXPECT_EQ(corrections.x, -6.2831855f);
    EXPECT_EQ(corrections.y, 6.2831855f);
    EXPECT_EQ(corrections.z, 0);
}

TEST(Vector3D, ProjectionsAndFrames)
{
    D3DVECTOR out;
    // The length of the axis must not matter: (0, 2, 0) gives the same projection as Y would.
    ProjectVector3(out, V(3, 4, 5), V(0, 2, 0));
    ExpectVector(out, 0, 4, 0);
    ProjectVector3(out, V(3, 4, 5), O); // no direction: the zero vector
    ExpectVector(out, 0, 0, 0, 0);
    D3DVECTOR v = V(3, 4, 5);
    ProjectOnDirection3(v, X);
    ExpectVector(v, 3, 0, 0);

    // The first vector comes back at unit length. The second loses its part along the first, (1,
    // 0, 0), and what is left, (0, 1, 0), changes sign.
    D3DVECTOR a = V(2, 0, 0), b = V(1, 1, 0);
    NegatedRejection3(a, b);
    ExpectVector(a, 1, 0, 0);
    ExpectVector(b, 0, -1, 0);

    // The factor 1 applies to u at its full length, giving x = 2, while the factor 3 applies to
    // the unit vector w, giving y = -3.
    OffsetInPlane3(Z, V(2, 0, 0), out, 1, 3); // w = unit(u × n) = -y
    ExpectVector(out, 2, -3, 0);

    // A null axis yields 0 for its coordinate.
    CoordinatesInAxes3(out, V(1, 2, 3), &X, nullptr, &Z);
    ExpectVector(out, 1, 0, 3);
    // The offset from the origin is (4, 5, 6); measured along Y and then X it reads 5, 4.
    PointInAxes3(out, V(5, 6, 7), V(1, 1, 1), &Y, &X, nullptr);
    ExpectVector(out, 5, 4, 0);

    Geometry2D::TPoint2D p2;
    PointToFrame2D(V(5, 7, 0), V(1, 1, 0), Y, X, p2); // the fourth argument gives x
    EXPECT_FLOAT_EQ(p2.x, 4);
    EXPECT_FLOAT_EQ(p2.y, 6);
    VectorToFrame2D(V(0, 3, 0), Y, X, p2);
    EXPECT_NEAR(p2.x, 0, 1e-6);
    EXPECT_FLOAT_EQ(p2.y, 3);
    // Inverse of PointToFrame2D with the same axis order: (1 + 4, 1 + 6) returns the point used
    // above.
    PointFromFrame2D(Geometry2D::TPoint2D(4, 6), V(1, 1, 0), Y, X, out);
    ExpectVector(out, 5, 7, 0);

    const D3DVECTOR axes[] = {X, Y, Z};
    long double cosOut = 0;
    // The axis is chosen by the size of the cosine, whatever its sign, and the signed value is
    // handed back: -5 / 5.005 is about -0.999 for Y, at index 1.
    EXPECT_EQ(ProjectOnAxes3(axes, 3, V(0.1f, -5, 0.2f), cosOut), 1);
    EXPECT_LT(cosOut, -0.99);
    EXPECT_EQ(ProjectOnAxes3(std::vector<D3DVECTOR>{X, Y}, V(1, 1, 0), cosOut), 0) << "ties keep the earlier axis";
}

TEST(Vector3D, DistancesWithZeroDirections)
{
    // A line is given as direction, then point. A zero direction yields FarDistance exactly, so
    // the result can be compared with ==.
    EXPECT_EQ(DistancePointLine3(O, O, V(1, 1, 1)), FarDistance);
    EXPECT_NEAR(double(DistancePointLine3(X, O, V(3, 4, 0))), 4, 1e-9);
    EXPECT_EQ(DistanceLineLine3(O, O, O, X), FarDistance);
    EXPECT_NEAR(double(DistanceLineLine3(X, O, X, V(0, 2, 0))), 2, 1e-9);  // parallel
    EXPECT_NEAR(double(DistanceLineLine3(X, O, Y, V(0, 0, 3))), 3, 1e-9);  // skew

    // Beyond either end the distance is to the end point: (-1, 1, 0) is sqrt(2) from O, and (2, 0,
    // 0) is 1 from X although it lies on the line.
    const struct {
        D3DVECTOR p;
        double distance;
    } segment[] = {{V(-1, 1, 0), std::sqrt(2.0)}, {V(0.5f, 1, 0), 1}, {V(2, 0, 0), 1}, {V(0.5f, 0, 0), 0}};
    for (const auto &c : segment)
        EXPECT_NEAR(double(DistancePointSegment3(O, X, c.p)), c.distance, 1e-7);

    EXPECT_NEAR(double(TriangleArea3(O, X, Y)), 0.5, 1e-9);
    EXPECT_EQ(TriangleArea3(O, X, V(2, 0, 0)), 0);
}

TEST(Vector3D, NormalsAndDirectionTransform)
{
    D3DVECTOR n, m, t;
    PlaneNormal3(n, O, X, Y);
    SnappedPlaneNormal(m, O, X, Y, 0);
    TriangleNormal3(t, O, X, Y, 0);
    ExpectVector(n, 0, 0, 1);
    ExpectVector(m, 0, 0, 1);
    ExpectVector(t, 0, 0, 1);
    // Snapping to a step of 1 rounds ties to even: (0.5, 0, 0), (2.5, 0, 0), (0.6, 0.5, 0)
    // become (0, 0, 0), (2, 0, 0), (1, 0, 0), a flat triangle without a normal (rounding
    // ties away from zero would keep it upright).
    SnappedPlaneNormal(m, V(0.5f, 0, 0), V(2.5f, 0, 0), V(0.6f, 0.5f, 0), 1);
    ExpectVector(m, 0, 0, 0, 0);
    // A step of 0 turns snapping off: (2, 0, 0) x (0.1, 0.5, 0) = (0, 0, 1), so the same triangle
    // has its normal again.
    SnappedPlaneNormal(m, V(0.5f, 0, 0), V(2.5f, 0, 0), V(0.6f, 0.5f, 0), 0);
    ExpectVector(m, 0, 0, 1);

    // Despite its name the function treats its input as a direction: the translation in the fourth
    // row has no effect.
    D3DMATRIX shift = IdentityMatrix();
    shift._41 = 10;
    shift._42 = 20;
    shift._43 = 30;
    D3DVECTOR out;
    ASSERT_EQ(TransformPoint3D(out, V(1, 2, 3), shift), S_OK);
    ExpectVector(out, 1, 2, 3);
    D3DMATRIX flat = IdentityMatrix();
    // A zero _44 is refused, and the output must stay as it was.
    flat._44 = 0;
    out = V(7, 7, 7);
    EXPECT_EQ(TransformPoint3D(out, V(1, 2, 3), flat), E_INVALIDARG);
    ExpectVector(out, 7, 7, 7, 0);
}
