#include "geometry/Geometry3D.h"

#include "framework/Error.h"

#include "VectorTesting.h"

#include <gtest/gtest.h>

#include <cmath>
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
