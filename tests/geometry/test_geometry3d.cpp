#include "geometry/Geometry3D.h"

#include "framework/Error.h"

#include "VectorTesting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>
#include <limits>

using namespace VectorTesting;

TEST(Geometry3D, LinePlaneCrossingThresholds)
{
    D3DVECTOR out = V(9, 9, 9);
    ASSERT_TRUE(CrossingLinePlane(out, Z, V(1, 2, 5), Z, V(0, 0, 1)));
    ExpectVector(out, 1, 2, 1);

    // n·d = 5e-8 is below the fine threshold (1e-7): parallel, output untouched.
    out = V(9, 9, 9);
    EXPECT_FALSE(CrossingLinePlane(out, V(1, 0, 5e-8f), O, Z, V(0, 0, 1)));
    ExpectVector(out, 9, 9, 9, 0);
    EXPECT_TRUE(CrossingLinePlane(out, V(1, 0, 2e-7f), O, Z, V(0, 0, 1)));
    // The coarse form refuses already at 0.0009 and accepts 0.002.
    EXPECT_FALSE(CrossingLinePlaneCoarse(out, V(1, 0, 0.0009f), O, Z, V(0, 0, 1)));
    EXPECT_TRUE(CrossingLinePlaneCoarse(out, V(1, 0, 0.002f), O, Z, V(0, 0, 1)));
}

TEST(Geometry3D, ClosestPointsAndCrossingSegments)
{
    D3DVECTOR a, b;
    ASSERT_TRUE(ClosestPointsOfLines3(&a, &b, X, O, Y, V(0, 0, 1)));
    ExpectVector(a, 0, 0, 0);
    ExpectVector(b, 0, 0, 1);
    ASSERT_TRUE(ClosestPointsOfLinesCoarse3(&a, nullptr, X, V(0, 3, 0), Y, V(5, 0, 2)));
    ExpectVector(a, 5, 3, 0);
    EXPECT_FALSE(ClosestPointsOfLines3(&a, &b, X, O, V(2, 0, 0), Y)) << "parallel lines";

    ASSERT_TRUE(CrossingSegments3(a, b, O, V(2, 0, 0), V(1, -1, 0), V(1, 1, 0)));
    ExpectVector(a, 1, 0, 0);
    EXPECT_FALSE(CrossingSegments3(a, b, O, V(2, 0, 0), V(3, -1, 0), V(3, 1, 0)));
    EXPECT_FALSE(CrossingSegments3(a, b, O, V(2, 0, 0), V(0, 1, 0), V(2, 1, 0))) << "parallel";
    EXPECT_FALSE(CrossingSegments3(a, b, O, O, V(0, 1, 0), V(2, 1, 0))) << "no length";

    D3DVECTOR x;
    EXPECT_TRUE(SegmentCrossesPlane3(x, Z, V(0, 0, 1), V(0, 0, 0), V(0, 0, 2)));
    ExpectVector(x, 0, 0, 1);
    EXPECT_FALSE(SegmentCrossesPlane3(x, Z, V(0, 0, 1), V(0, 0, 0), V(0, 0, 1))) << "ends on the plane";
    EXPECT_FALSE(SegmentCrossesPlane3(x, Z, V(0, 0, 3), V(0, 0, 0), V(0, 0, 2))) << "beyond the end";
}

TEST(Geometry3D, PlaneDistanceAndSides)
{
    EXPECT_NEAR(double(CrossingLinePlaneDistance(V(1, 2, 5), Z, V(0, 0, 1))), 4, 1e-6);
    try {
        CrossingLinePlaneDistance(V(1, 2, 5), O, V(0, 0, 1));
        FAIL() << "a normal without length must raise";
    } catch (const NkBrokenCondition &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("CrossingLinePlane(&bPoint,&Plane,&Point,&Plane,&Center)")));
    }

    // Planes z = 0 (b) and z = 10 (c) with the normal +z.
    const struct {
        D3DVECTOR p;
        int side;
    } cases[] = {{V(0, 0, 5), 0}, {V(0, 0, 0), 0}, {V(0, 0, 10), 0}, {V(0, 0, -3), 1}, {V(3, 3, 12), -1}};
    for (const auto &c : cases)
        EXPECT_EQ(PlaneSide3(c.p, Z, O, V(0, 0, 10)), c.side) << c.p.z;
    // Coinciding planes: the side the normal points to.
    EXPECT_EQ(PlaneSide3(V(0, 0, 2), Z, O, O), 1);
    EXPECT_EQ(PlaneSide3(V(0, 0, -2), Z, O, O), -1);
}

TEST(Geometry3D, PointInTriangleCodes)
{
    const D3DVECTOR a = O, b = V(2, 0, 0), c = V(0, 2, 0);
    const struct {
        D3DVECTOR p;
        int code;
    } cases[] = {{V(1, 0, 0), 2}, {V(1, 1, 0), 2}, {V(0, 1, 0), 2}, {V(0.5f, 0.5f, 0), 1},
                 {V(5, 5, 0), 0}, {V(-0.5f, 0.5f, 0), 0}};
    for (const auto &k : cases)
        EXPECT_EQ(PointInTriangle3(k.p, a, b, c, 0.001L), k.code) << k.p.x << " " << k.p.y;
    EXPECT_EQ(PointInTriangle3(V(1, 0, 0), O, V(1, 0, 0), V(2, 0, 0), 0.001L), 0) << "flat triangle";
}

TEST(Geometry3D, RayAgainstTriangleFromBothSides)
{
    const D3DVECTOR q0 = O, q1 = V(1, 0, 0), q2 = V(0, 1, 0);
    float t = 0;
    // The front side (e1 × e2) faces +z: a ray coming down hits it, the same ray going up misses.
    ASSERT_TRUE(RayHitsTriangle3(V(0.2f, 0.2f, 5), V(0, 0, -1), q0, q1, q2, t));
    EXPECT_NEAR(t, 5, 1e-5);
    EXPECT_FALSE(RayHitsTriangle3(V(0.2f, 0.2f, -5), Z, q0, q1, q2, t));
    EXPECT_EQ(t, std::numeric_limits<float>::max());
    EXPECT_FALSE(RayHitsTriangle3(V(2, 2, 5), V(0, 0, -1), q0, q1, q2, t)) << "beside the triangle";
    EXPECT_FALSE(RayHitsTriangle3(V(0.2f, 0.2f, 5), X, q0, q1, q2, t)) << "parallel";

    // Mesh faces are wound the other way: the face (q0, q2, q1) is hit from above, here
    // lifted to z = 1 by its world matrix.
    const std::vector<D3DVECTOR> positions{q0, q1, q2};
    D3DMATRIX lift = IdentityMatrix();
    lift._43 = 1;
    EXPECT_TRUE(RayHitsFaces(V(0.2f, 0.2f, 5), V(0, 0, -1), positions, {0, 2, 1}, lift));
    EXPECT_FALSE(RayHitsFaces(V(0.2f, 0.2f, -5), Z, positions, {0, 2, 1}, lift));
    EXPECT_FALSE(RayHitsFaces(V(2, 2, 5), V(0, 0, -1), positions, {0, 2, 1}, lift));
    EXPECT_FALSE(RayHitsFaces(V(0.2f, 0.2f, 5), V(0, 0, -1), positions, {0, 2, 7}, lift)) << "index past the vertices";
}

TEST(Geometry3D, TriangleOverlap)
{
    const D3DVECTOR A[3] = {O, V(2, 0, 0), V(0, 2, 0)};
    const D3DVECTOR inner[3] = {V(0.2f, 0.2f, 0), V(1, 0.2f, 0), V(0.2f, 1, 0)};
    EXPECT_NEAR(double(TriangleOverlapArea(A, inner)), 0.32, 1e-5);
    EXPECT_NEAR(double(TriangleOverlapArea(inner, A)), 0.32, 1e-5);
    // The same triangle moved by 1 along x overlaps in the triangle (1, 0), (2, 0), (1, 1).
    const D3DVECTOR moved[3] = {V(1, 0, 0), V(3, 0, 0), V(1, 2, 0)};
    EXPECT_NEAR(double(TriangleOverlapArea(A, moved)), 0.5, 1e-4);
    const D3DVECTOR far[3] = {V(10, 10, 0), V(11, 10, 0), V(10, 11, 0)};
    EXPECT_EQ(TriangleOverlapArea(A, far), 0);

    std::vector<D3DVECTOR> points;
    TriangleCrossingPoints(points, A, moved);
    EXPECT_FALSE(points.empty());
}

namespace {
// The meeting points of two triangles worked out the long way: corners of each in the other,
// then every edge pair through CrossingSegments3, with no early refusal of any pair.
std::vector<D3DVECTOR> MeetingPointsOneByOne(const D3DVECTOR A[3], const D3DVECTOR B[3])
{
    std::vector<D3DVECTOR> out;
    for (int i = 0; i < 3; ++i)
        if (PointInTriangle3(A[i], B[0], B[1], B[2], 0.001L) != 0) out.push_back(A[i]);
    for (int i = 0; i < 3; ++i)
        if (PointInTriangle3(B[i], A[0], A[1], A[2], 0.001L) != 0) out.push_back(B[i]);
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) {
            D3DVECTOR pa{}, pb{};
            if (CrossingSegments3(pa, pb, A[i], A[(i + 1) % 3], B[k], B[(k + 1) % 3])) out.push_back(pa);
        }
    return out;
}

bool SamePoints(const std::vector<D3DVECTOR> &a, const std::vector<D3DVECTOR> &b)
{
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(D3DVECTOR)) == 0);
}
}

// Edge pairs are refused early when their spans lie apart by more than the counting distance
// (0.0005 past an end) plus rounding room. Edges whose lines cross just inside or just outside
// that distance, square or slanting, in the plane or passing above it, near the origin or 100
// m away, must give the points and areas of the pair-by-pair work.
TEST(Geometry3D, EdgesCrossingAtTheCountingDistanceGiveThePointsOfThePairByPairWork)
{
    std::size_t crossings = 0, cases = 0;
    for (const float origin : {0.0f, 1.0f, 100.0f})
        for (const float past : {0.00049f, 0.000499f, 0.0004999f, 0.0005001f, 0.000501f, 0.00051f, 0.00045f})
            for (const float angle : {1.5707964f, 1.0f, 0.3f, 0.01f, 0.0015f})
                for (const float lift : {0.0f, 0.00002f, 0.003f})
                    for (const float length : {0.4f, 0.018f, 2.0f}) {
                        // A's first edge from (o, 0) to (o + length, 0); B's first edge crosses its
                        // line `past` beyond the end at `angle`, lifted off A's plane.
                        const float o = origin, end = o + length + past;
                        const D3DVECTOR A[3] = {V(o, 0, 0), V(o + length, 0, 0), V(o + 0.3f * length, 0.5f, 0)};
                        const float c = std::cos(angle), sn = std::sin(angle);
                        const D3DVECTOR B[3] = {V(end - 0.2f * c, -0.2f * sn, lift), V(end + 0.1f * c, 0.1f * sn, lift),
                                                V(end + 0.3f, -0.4f, lift)};
                        const std::vector<D3DVECTOR> expected = MeetingPointsOneByOne(A, B);
                        for (const bool swap : {false, true}) {
                            const D3DVECTOR *P = swap ? B : A, *Q = swap ? A : B;
                            std::vector<D3DVECTOR> points;
                            TriangleCrossingPoints(points, TContactTriangle(P), TContactTriangle(Q));
                            const std::vector<D3DVECTOR> oneByOne = MeetingPointsOneByOne(P, Q);
                            ASSERT_TRUE(SamePoints(points, oneByOne))
                                << "origin " << origin << " past " << past << " angle " << angle << " lift " << lift
                                << " length " << length << " swapped " << swap << ": " << points.size() << " points, "
                                << oneByOne.size() << " one by one";
                            ++cases;
                        }
                        crossings += expected.size();
                    }
    EXPECT_GT(crossings, cases / 2) << "the cases meet";
}

// Pairs far from the origin whose edges cross within a float's rounding of the counting distance:
// refusing them needs the room left for the rounding of the crossing points (without it each of
// these loses a point).
TEST(Geometry3D, EdgesCrossingWithinRoundingOfTheCountingDistanceKeepTheirPoints)
{
    const D3DVECTOR pairs[][6] = {
        {V(-32.5389938f, 0.0703769848f, 0), V(-32.5438309f, 0.10146004f, 0), V(-32.5061989f, 0.100938395f, 0),
         V(-32.5056763f, 0.101436041f, -0.0376230106f), V(-32.5073814f, 0.0623088181f, -0.0376230106f),
         V(-32.5530815f, 0.0719575882f, -0.0376230106f)},
        {V(-96.9955978f, 0.288219392f, 0), V(-97.0116501f, 0.312493622f, 0), V(-96.968544f, 0.299620211f, 0),
         V(-96.9991531f, 0.285438567f, 0), V(-96.9860992f, 0.293490201f, 0), V(-97.0101166f, 0.313161671f, 0)},
        {V(38.8706665f, 9.58219389e-05f, -2.55744505f), V(38.8716545f, 0.000632079784f, -2.55744505f),
         V(38.8725319f, 0.00114950305f, -2.55744505f), V(38.8695984f, 0.00090132386f, -2.55744505f),
         V(38.8704681f, -0.000546448631f, -2.55744505f), V(38.8725014f, 0.000340868253f, -2.55744505f)},
        {V(47.2695236f, -7.50505447f, 0), V(47.262043f, -7.51489019f, 0), V(47.271698f, -7.51222372f, 0),
         V(47.2620773f, -7.51552963f, 0), V(47.2745705f, -7.52445793f, 0), V(47.2555618f, -7.52236176f, 0)},
        {V(93.8807449f, 0.000579780957f, -2.64604092f), V(93.8805389f, 0.00167119713f, -2.64604092f),
         V(93.8783569f, 0.0047941329f, -2.64604092f), V(93.8813858f, 0.000338501763f, -2.64592934f),
         V(93.8851929f, 0.00222327467f, -2.64484787f), V(93.8784409f, 0.0028167998f, -2.64604092f)},
        {V(99.0902557f, 3.29451609f, -2.06262112f), V(99.0993042f, 3.29678774f, -2.06262112f),
         V(99.0663147f, 3.31178761f, -2.06262112f), V(99.0662155f, 3.3124373f, -2.08642006f),
         V(99.0691071f, 3.31578016f, -2.08642006f), V(99.0815125f, 3.31261373f, -2.08642006f)},
        {V(90.9627457f, 0.405264795f, 1.40324926f), V(90.9629593f, 0.405288875f, 1.40324926f),
         V(90.962944f, 0.405056804f, 1.40324926f), V(90.9634476f, 0.405435413f, 1.40324926f),
         V(90.9634857f, 0.405096233f, 1.40324926f), V(90.9632034f, 0.405143738f, 1.40324926f)},
        {V(-48.6380882f, 0.332086444f, 1.16971207f), V(-48.6473694f, 0.445276678f, 1.16971207f),
         V(-48.4740906f, 0.189055026f, 1.16971207f), V(-48.6540985f, 0.0656857938f, 1.25316942f),
         V(-48.3722534f, 0.257901371f, 1.12270033f), V(-48.8902664f, 0.0697460026f, 1.16971207f)},
        {V(-71.1426773f, 0.00584895769f, -1.83528996f), V(-71.1463852f, 0.0113995476f, -1.83528996f),
         V(-71.144043f, 0.006123384f, -1.83528996f), V(-71.1439209f, -0.00300053181f, -1.83746302f),
         V(-71.1400375f, 0.0165861696f, -1.83271182f), V(-71.1407089f, 0.00572524546f, -1.83534038f)},
    };
    for (const auto &pair : pairs)
        for (const bool swap : {false, true}) {
            const D3DVECTOR *P = swap ? pair + 3 : pair, *Q = swap ? pair : pair + 3;
            std::vector<D3DVECTOR> points;
            TriangleCrossingPoints(points, TContactTriangle(P), TContactTriangle(Q));
            EXPECT_TRUE(SamePoints(points, MeetingPointsOneByOne(P, Q))) << "pair at " << P[0].x << " swapped " << swap;
        }
}

// The meeting points of two triangles worked out after their overlap, from the corner tests the
// overlap kept, are those the full work finds: coplanar pairs one inside the other (the overlap
// stops after one side's corners), partly over each other, sharing corners or edges, touching,
// apart, of very different sizes and far from the origin; where the overlap crossed the edges,
// the points come from its crossings (taken from the other side), also with B a little off A's
// plane, so that crossings within the counting distance are met.
TEST(Geometry3D, MeetingPointsAfterAnOverlapAreThoseOfTheFullWork)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<float> unit(0, 1);
    std::size_t inside = 0, partly = 0, crossed = 0;
    for (const float lift : {0.0f, 0.0006f})
    for (const float origin : {0.0f, 3.0f, -70.0f})
        for (const float scale : {0.018f, 0.4f, 2.0f})
            for (int n = 0; n < 400; ++n) {
                // Corners on a coarse lattice (shared corners and edges) or anywhere, in the plane z = origin.
                const auto corner = [&] {
                    const bool lattice = unit(random) < 0.5f;
                    const float u = lattice ? std::round(unit(random) * 4) / 4 : unit(random);
                    const float v = lattice ? std::round(unit(random) * 4) / 4 : unit(random);
                    return V(origin + scale * u, origin + scale * v, origin);
                };
                D3DVECTOR A[3] = {corner(), corner(), corner()}, B[3] = {corner(), corner(), corner()};
                for (D3DVECTOR &p : B) p.z += lift * (unit(random) - 0.5f);
                if (n % 5 == 0) {
                    // B inside A (or A inside B once swapped).
                    for (int i = 0; i < 3; ++i)
                        B[i] = V(0.2f * A[i].x + 0.4f * A[(i + 1) % 3].x + 0.4f * A[(i + 2) % 3].x,
                                 0.2f * A[i].y + 0.4f * A[(i + 1) % 3].y + 0.4f * A[(i + 2) % 3].y, origin);
                }
                for (const bool swap : {false, true}) {
                    const TContactTriangle P(swap ? B : A), Q(swap ? A : B);
                    TCornerTests tests;
                    const Extended area = TriangleOverlapArea(P, Q, tests);
                    const Extended plain = TriangleOverlapArea(P, Q);
                    ASSERT_EQ(area, plain);
                    std::vector<D3DVECTOR> after, full;
                    TriangleCrossingPointsAfterOverlap(after, Q, P, tests);
                    TriangleCrossingPoints(full, Q, P);
                    ASSERT_TRUE(SamePoints(after, full)) << "origin " << origin << " scale " << scale << " pair " << n
                                                         << " swapped " << swap << ": " << after.size() << " against "
                                                         << full.size() << " points";
                    inside += !tests.HasBInA;
                    partly += tests.HasBInA && area > 0;
                    crossed += tests.HasCrossings && tests.Crossed != 0;
                }
            }
    // Both ways through the overlap were met, and crossings kept by it.
    EXPECT_GT(inside, 100u);
    EXPECT_GT(partly, 100u);
    EXPECT_GT(crossed, 100u);
}

namespace {
// The first direction of the least SignedAngle3 from k, every angle worked out.
int LeastAngleOneByOne(const D3DVECTOR &k, const D3DVECTOR d[], int count, const D3DVECTOR &n)
{
    int first = 0;
    Extended least = 0;
    for (int i = 0; i < count; ++i)
        if (const Extended angle = SignedAngle3(k, d[i], &n); i == 0 || angle < least) {
            first = i;
            least = angle;
        }
    return first;
}
}

// The least signed angle is looked for in double precision first; near ties, near a full turn
// (where the angle jumps from 2 pi to 0) and near a half turn (where the long-double angle is
// least precise) it must still name the direction SignedAngle3 names.
TEST(Geometry3D, LeastSignedAngleNamesTheDirectionOfTheLeastLongDoubleAngle)
{
    const D3DVECTOR n = V(0, 0, 1);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(0, 1);
    std::size_t cases = 0;
    for (const double around : {0.0, 1e-7, 3.14159265358979, 3.1415926, 2.0, 6.28318530717958, 6.2831852})
        for (const double spacing : {0.0, 1e-10, 1e-9, 1e-8, 3e-7, 1e-6, 1e-3})
            for (const double tilt : {0.0, 1e-5, 0.2})
                for (int trial = 0; trial < 20; ++trial) {
                    const double start = unit(random) * 6.283185307179586;
                    const D3DVECTOR k = V(float(std::cos(start)), float(std::sin(start)), 0);
                    D3DVECTOR d[6];
                    const int count = 2 + trial % 5;
                    const bool cone = trial % 2 == 1;
                    for (int i = 0; i < count; ++i) {
                        const double a = start + around + spacing * (int(unit(random) * 5) - 2);
                        // Out of the plane by `tilt`, made unit again the way the outline does it;
                        // or on a cone about k: the same angle from k whichever way it leans.
                        const double lean = tilt * (unit(random) - 0.5);
                        D3DVECTOR v = V(float(std::cos(a)), float(std::sin(a)), float(lean));
                        if (cone) {
                            const double c = std::cos(around + 0.5), s = std::sin(around + 0.5);
                            const double u[3] = {std::cos(start), std::sin(start), 0}, w[3] = {-u[1], u[0], 0};
                            const double side = s * std::cos(lean * 5), up = s * std::sin(lean * 5);
                            v = V(float(c * u[0] + side * w[0]), float(c * u[1] + side * w[1]), float(up));
                        }
                        Normalize3(v);
                        d[i] = v;
                    }
                    ASSERT_EQ(LeastSignedAngle3(k, d, count, n), LeastAngleOneByOne(k, d, count, n))
                        << "around " << around << " spacing " << spacing << " tilt " << tilt << " trial " << trial;
                    ++cases;
                }
    EXPECT_GT(cases, 2000u);

    // Nearly a half turn from k, a float step apart in the sine: the long-double angles tie
    // (the cosines round alike) and the first one counts, though the double pseudo-angles differ.
    const D3DVECTOR k = V(1, 0, 0);
    for (const float y : {1e-8f, 3e-9f, -1e-8f, 2e-7f}) {
        const float y2 = std::nextafter(y, 1.0f), y3 = std::nextafter(y2, 1.0f);
        const D3DVECTOR d[3] = {V(-1, y, 0), V(-1, y2, 0), V(-1, y3, 0)};
        for (int count = 2; count <= 3; ++count)
            EXPECT_EQ(LeastSignedAngle3(k, d, count, n), LeastAngleOneByOne(k, d, count, n))
                << "sine " << y << ", " << count << " directions";
    }
}

TEST(Geometry3D, OrientedBoxes)
{
    const D3DVECTOR c0 = O, c1 = V(1, 1, 1);
    std::vector<D3DVECTOR> list;
    EXPECT_TRUE(PointInOrientedBox(c0, c1, X, Y, Z, V(0.5f, 0.5f, 0.5f), 0, &list));
    EXPECT_EQ(list.size(), 1u);
    EXPECT_FALSE(PointInOrientedBox(c0, c1, X, Y, Z, V(1, 0.5f, 0.5f), 0, nullptr)) << "on a face is outside";
    EXPECT_TRUE(PointInOrientedBox(c0, c1, X, Y, Z, V(0.5f, 5, 0.5f), 1 | 4 | 8 | 32, nullptr)) << "y not tested";
    EXPECT_TRUE(PointInBox3(V(1, 1, 1), c0, c1));

    EXPECT_TRUE(SegmentHitsBox(V(-1, 0.5f, 0.5f), V(2, 0.5f, 0.5f), c0, c1, X, Y, Z, nullptr));
    list.clear();
    EXPECT_TRUE(SegmentHitsBox(V(-1, 0.5f, 0.5f), V(2, 0.5f, 0.5f), c0, c1, X, Y, Z, &list));
    EXPECT_EQ(list.size(), 2u) << "enters and leaves";
    EXPECT_FALSE(SegmentHitsBox(V(-1, 2, 0.5f), V(2, 2, 0.5f), c0, c1, X, Y, Z, nullptr));
    EXPECT_TRUE(LineHitsBox(V(5, 0.5f, 0.5f), X, c0, c1, X, Y, Z, nullptr)) << "a line reaches back";

    D3DMATRIX m = IdentityMatrix();
    m._41 = 10;
    EXPECT_TRUE(LineMeetsObjectBox(X, V(0, 0.5f, 0.5f), O, c1, m));
    EXPECT_TRUE(LineMeetsObjectBox(X, V(0, 0.5f, 0.5f), c1, O, m)) << "corners in either order";
    EXPECT_FALSE(LineMeetsObjectBox(X, V(0, 3, 0.5f), O, c1, m));
}

TEST(Geometry3D, ObjectBoxesIntersect)
{
    const D3DMATRIX id = IdentityMatrix();
    std::vector<D3DVECTOR> list;
    EXPECT_TRUE(ObjectBoxesIntersect(O, V(1, 1, 1), id, O, V(1, 1, 1), id, &list));
    EXPECT_TRUE(list.empty()) << "identical boxes add no points";

    D3DMATRIX apart = IdentityMatrix();
    apart._41 = 2;
    EXPECT_FALSE(ObjectBoxesIntersect(O, V(1, 1, 1), id, O, V(1, 1, 1), apart, nullptr));
    D3DMATRIX half = IdentityMatrix();
    half._41 = 0.5f;
    EXPECT_TRUE(ObjectBoxesIntersect(O, V(1, 1, 1), id, O, V(1, 1, 1), half, nullptr));
    EXPECT_TRUE(ObjectBoxesIntersect(O, V(1, 1, 1), id, O, V(1, 1, 1), half, &list));
    EXPECT_FALSE(list.empty());
    // A thin rod through a box without any corner inside it.
    EXPECT_TRUE(ObjectBoxesIntersect(O, V(1, 1, 1), id, V(-1, 0.4f, 0.4f), V(2, 0.6f, 0.6f), id, nullptr));
}

TEST(Geometry3D, AlignAxes)
{
    const D3DMATRIX same = AlignAxes3(V(1, 2, 3), X, Y, Z, V(1, 2, 3), X, Y, Z);
    const D3DMATRIX id = IdentityMatrix();
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(same(i, j), id(i, j), 1e-6);

    const D3DMATRIX shift = AlignAxes3(O, X, Y, Z, V(1, 2, 3), X, Y, Z);
    EXPECT_FLOAT_EQ(shift._41, 1);
    EXPECT_FLOAT_EQ(shift._42, 2);
    EXPECT_FLOAT_EQ(shift._43, 3);

    // Frame 2 turned a quarter about z: a point keeps its coordinates along the axes.
    const D3DMATRIX turn = AlignAxes3(V(1, 0, 0), X, Y, Z, V(0, 5, 0), Y, V(-1, 0, 0), Z);
    D3DVECTOR p;
    ASSERT_EQ(TransformPoint(p, V(3, 1, 0), turn), S_OK); // (2, 1) in frame 1
    ExpectVector(p, -1, 7, 0);
}
