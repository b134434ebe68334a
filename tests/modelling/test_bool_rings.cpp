/*
 * Checks the planar geometry under the booleans on shapes small enough to work out by hand: where
 * a point lies against an edge, how rings turn, contain and cross each other, and how they are cut
 * into triangles. Fill builds a ring and leaves its first point current; Points reads a ring back
 * in insertion order, which for a triangulation means three points per triangle. Cross then gives
 * the turn and area of each triangle. A point's third value is its index, by which results are
 * recognised and face graph points are looked up.
 */
#include "modelling/BoolRings.h"
#include "modelling/FaceGraph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace BoolOps;

namespace test_bool_rings {

void Fill(Polygon2 &ring, const std::vector<Point2> &points)
{
    for (const Point2 &p : points) ring.Insert(p);
    // The ring is circular, so one step on from the last point inserted comes back to the first.
    ring.Advance(Clockwise);  // the first point inserted is current
}

// The points in the order they went in: the current vertex is the last one inserted.
std::vector<Point2> Points(const Polygon2 &ring)
{
    // The ring must not be empty, as Current() is dereferenced before Count() is looked at.
    std::vector<Point2> out;
    const Vertex2 *v = ring.Current()->Next();
    for (int i = 0; i < ring.Count(); ++i, v = v->Next()) out.push_back(v->point);
    return out;
}

// Twice the signed area; negative for a clockwise triangle.
float Cross(const Point2 &a, const Point2 &b, const Point2 &c)
{
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Its first three corners give Cross = 0 * 2 - 2 * 2 = -4, negative and so clockwise.
const std::vector<Point2> ClockwiseSquare = {{0, 0, 0}, {0, 2, 1}, {2, 2, 2}, {2, 0, 3}};

}  // namespace test_bool_rings

using namespace test_bool_rings;

TEST(BoolRings, ClassifyAgainstAnEdge)
{
    // Index 7 below belongs to neither end, so Origin and Destination can only come from the
    // position.
    const Point2 a{0, 0, 0}, b{2, 0, 1};
    struct Case { Point2 p; PointClass expected; };
    const Case cases[] = {
        {{0, 0, 7}, PointClass::Origin},      {{2, 0, 7}, PointClass::Destination},
        {{1, 1, 7}, PointClass::Left},        {{1, -1, 7}, PointClass::Right},
        {{3, 0, 7}, PointClass::Beyond},      {{-1, 0, 7}, PointClass::Behind},
        {{1, 0, 7}, PointClass::Between},
    };
    for (const Case &c : cases) EXPECT_EQ(Classify(c.p, a, b, nullptr), c.expected) << c.p.x << "," << c.p.y;
    // Equality of position comes first, whatever the index says.
    EXPECT_EQ(Classify(Point2{0, 0, 99}, a, a, nullptr), PointClass::Origin);
}

TEST(BoolRings, PointsOnOneFaceEdgeClassifyByParameter)
{
    // Points 0 to 2 of the graph are the face's corners and 3 to 5 lie on its edge 0; the indices
    // of the Point2 values below refer to these slots.
    BoolFaceGraph graph;
    graph.points.resize(6);
    for (int k = 0; k < 3; ++k) {
        graph.points[k].corner = 1;
        graph.points[k].cornerNumber = static_cast<uint8_t>(k);
    }
    const float params[3] = {0.1f, 0.3f, 0.7f};
    for (int i = 0; i < 3; ++i) {
        BoolGraphPoint &p = graph.points[3 + i];
        p.onEdge = 1;
        p.edgeNumber = 0;
        p.direction = 1;
        p.parameter = params[i];
    }
    // Positions a little off the edge line: arithmetic alone would call them left or right.
    const Point2 corner0{0, 0, 0}, corner1{3, 7, 1};
    // The line from p1 to p3 passes through (0.9, 2.1); p2 is one float step above it.
    const Point2 p1{0.3f, 0.7f, 3}, p2{0.9f, std::nextafter(2.1f, 3.0f), 4}, p3{2.1f, 4.9f, 5};
    // Without the graph the answer has to differ, or the checks that follow would not show that
    // the parameters decide.
    ASSERT_NE(Classify(p2, p1, p3, nullptr), PointClass::Between);
    EXPECT_EQ(Classify(p2, p1, p3, &graph), PointClass::Between);
    // Parameter 0.7 is past the end of the span 0.1 to 0.3.
    EXPECT_EQ(Classify(p3, p1, p2, &graph), PointClass::Beyond);
    EXPECT_EQ(Classify(p1, p2, p3, &graph), PointClass::Behind);
    // The edge now runs down from 0.3 to 0.1, so 0.7 lies before its start.
    EXPECT_EQ(Classify(p3, p2, p1, &graph), PointClass::Behind);
    // Corner 0 starts the growing parameter, corner 1 ends it.
    EXPECT_EQ(Classify(corner0, p1, p2, &graph), PointClass::Behind);
    EXPECT_EQ(Classify(corner1, p1, p2, &graph), PointClass::Beyond);
    // With the parameter running from corner 1 the corners change ends.
    for (int i = 3; i < 6; ++i) graph.points[i].direction = 0;
    EXPECT_EQ(Classify(corner0, p1, p2, &graph), PointClass::Beyond);
    EXPECT_EQ(Classify(corner1, p1, p2, &graph), PointClass::Behind);
    // A point of another edge is placed by arithmetic again.
    graph.points[4].edgeNumber = 1;
    // Slot 4 is p2, now on edge 1 while p1 and p3 stay on edge 0, so their parameters cannot be
    // compared.
    EXPECT_EQ(Classify(p2, p1, p3, &graph), Classify(p2, p1, p3, nullptr));
}

TEST(BoolRings, OrientationAndContainment)
{
    Polygon2 ring;
    Fill(ring, ClockwiseSquare);
    const Point2 centre{1, 1, -1}, outside{3, 1, -1};
    EXPECT_TRUE(ring.IsClockwise());
    EXPECT_TRUE(ring.ContainsPoint(centre));
    EXPECT_FALSE(ring.ContainsPoint(outside));
    EXPECT_EQ(ring.Current()->point.index, 0);  // the walks leave the current vertex in place
    // Containment depends on the direction of the ring: the same centre is no longer inside once
    // the ring runs counter-clockwise.
    ring.Reverse();
    EXPECT_FALSE(ring.IsClockwise());
    EXPECT_FALSE(ring.ContainsPoint(centre));
}

TEST(BoolRings, RelationOfTwoRings)
{
    Polygon2 outer, hole, apart, crossing;
    Fill(outer, {{0, 0, 0}, {0, 4, 0}, {4, 4, 0}, {4, 0, 0}});
    Fill(hole, {{1, 1, 0}, {1, 2, 0}, {2, 2, 0}, {2, 1, 0}});
    Fill(apart, {{10, 10, 0}, {10, 11, 0}, {11, 11, 0}, {11, 10, 0}});
    Fill(crossing, {{3, 3, 0}, {3, 5, 0}, {5, 5, 0}, {5, 3, 0}});
    // The codes seen here: 1 when the second ring lies in the first, 0 when the first lies in the
    // second, 2 when they cross and 3 when they are apart.
    EXPECT_EQ(Relation(outer, hole), 1);
    EXPECT_EQ(Relation(hole, outer), 0);
    EXPECT_EQ(Relation(outer, apart), 3);
    EXPECT_EQ(Relation(outer, crossing), 2);
}

TEST(BoolRings, SelfCrossing)
{
    // Two points enclose nothing and count as self-crossing. In folded the third point falls back
    // onto the first edge; in bowtie the edges (0,0)-(2,2) and (2,0)-(0,2) meet at (1,1).
    Polygon2 two, triangle, folded, bowtie, square;
    Fill(two, {{0, 0, 0}, {1, 0, 1}});
    Fill(triangle, {{0, 0, 0}, {0, 1, 1}, {1, 0, 2}});
    Fill(folded, {{0, 0, 0}, {2, 0, 1}, {1, 0, 2}});
    Fill(bowtie, {{0, 0, 0}, {2, 2, 1}, {2, 0, 2}, {0, 2, 3}});
    Fill(square, ClockwiseSquare);
    EXPECT_TRUE(two.IsSelfIntersecting());
    EXPECT_FALSE(triangle.IsSelfIntersecting());
    EXPECT_TRUE(folded.IsSelfIntersecting());
    EXPECT_TRUE(bowtie.IsSelfIntersecting());
    EXPECT_FALSE(square.IsSelfIntersecting());
}

TEST(BoolRings, CircumradiusNeedsAnArea)
{
    float r2 = -1;
    EXPECT_TRUE(SquaredCircumradius({0, 0, 0}, {0, 1, 0}, {1, 1, 0}, r2));
    // A right triangle whose longest side is the square root of 2: the radius is half of that,
    // squared 0.5.
    EXPECT_FLOAT_EQ(r2, 0.5f);
    // Three points on one line have no circle through them.
    EXPECT_FALSE(SquaredCircumradius({0, 0, 0}, {1, 1, 0}, {2, 2, 0}, r2));
    EXPECT_FALSE(SquaredCircumradius({0, 0, 0}, {0, 3e30f, 0}, {3e30f, 0, 0}, r2));  // overflows
    EXPECT_TRUE(PointInTriangle({0, 0.5f, 0}, {0, 0, 0}, {0, 1, 0}, {1, 0, 0}, nullptr));  // on an edge
    EXPECT_FALSE(PointInTriangle({0, 1, 0}, {0, 0, 0}, {0, 1, 0}, {1, 0, 0}, nullptr));    // a corner
}

TEST(BoolRings, ConvexQuadCutsOnTheSmallerCircleFirst)
{
    // The ear at (0, 1) has the smallest circumcircle (R² 0.5) and so goes first.
    Polygon2 quad, out;
    // The other ears have larger circles: R² is 12.5 at (1, 1) and 2.5 at both (3, 0) and (0, 0).
    Fill(quad, {{0, 0, 0}, {0, 1, 1}, {1, 1, 2}, {3, 0, 3}});
    ASSERT_TRUE(quad.Triangulate(out));
    const std::vector<Point2> points = Points(out);
    ASSERT_EQ(points.size(), 6u);
    EXPECT_EQ(points[0].index, 0);
    EXPECT_EQ(points[1].index, 1);
    EXPECT_EQ(points[2].index, 2);
    // Sorted, because the test leaves open at which corner the last triangle starts.
    std::vector<int32_t> rest = {points[3].index, points[4].index, points[5].index};
    std::sort(rest.begin(), rest.end());
    EXPECT_EQ(rest, (std::vector<int32_t>{0, 2, 3}));  // the rest along the same diagonal
}

TEST(BoolRings, ConcaveRingAndBridgedHoleTriangulateToTheirArea)
{
    Polygon2 outer, hole;
    Fill(outer, {{0, 0, 0}, {0, 4, 1}, {4, 4, 2}, {4, 0, 3}});
    Fill(hole, {{1, 1, 4}, {1, 2, 5}, {2, 2, 6}, {2, 1, 7}});
    hole.Reverse();  // a hole runs the other way
    Vertex2 *p = nullptr, *q = nullptr;
    // The corners (0, 0) and (1, 1) are the only pair as close as the square root of 2, so the
    // answer is unambiguous.
    ClosestVertices(outer, hole, p, q);
    EXPECT_EQ(p->point.index, 0);
    EXPECT_EQ(q->point.index, 4);
    std::unique_ptr<Polygon2> bridged = Bridge(outer, hole, p, q);
    // Both ends of the bridge occur twice, once for each way along it: 4 + 4 + 2.
    EXPECT_EQ(bridged->Count(), 10);

    struct Case { Polygon2 *ring; float area; int triangles; };
    Polygon2 notch;
    Fill(notch, {{0, 0, 0}, {0, 3, 1}, {1, 1, 2}, {3, 3, 3}, {3, 0, 4}});
    // A ring of n points gives n - 2 triangles: 8 from the 10 bridged points, 3 from the notch's
    // 5. The bridged area is 16 less the hole's 1.
    for (const Case &c : {Case{bridged.get(), 15, 8}, Case{&notch, 6, 3}}) {
        Polygon2 out;
        ASSERT_TRUE(c.ring->Triangulate(out));
        const std::vector<Point2> points = Points(out);
        ASSERT_EQ(points.size(), size_t(3 * c.triangles));
        float area = 0;
        for (size_t i = 0; i < points.size(); i += 3) {
            const float twice = Cross(points[i], points[i + 1], points[i + 2]);
            EXPECT_LT(twice, 0) << "triangle " << i / 3 << " is not clockwise";
            // Clockwise triangles have a negative Cross, so subtracting adds their area. A
            // triangle covering the hole or the notch would push the sum above the expected area.
            area -= twice / 2;
        }
        EXPECT_FLOAT_EQ(area, c.area);
    }
}

TEST(BoolRings, NoEarFails)
{
    Polygon2 line, out;
    // Every corner is flat, so no ear has an area to cut, and Triangulate has to report failure.
    Fill(line, {{0, 0, 0}, {1, 0, 1}, {2, 0, 2}, {3, 0, 3}});
    EXPECT_FALSE(line.Triangulate(out));
}
