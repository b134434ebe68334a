/*
 * Tests the path from contours to triangles. A contour is a ring of vertices with a current
 * vertex, and the order of the ring is its orientation: ear clipping and the inside test work on
 * clockwise contours. Holes are checked, reversed and joined to the outer contour by a bridge that
 * is walked there and back, which leaves one ring to clip. The helpers read rings as position
 * lists and add up signed areas, so a missing or flipped triangle changes the total.
 */
#include "sketch/SketchTriangulation.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <cmath>
#include <initializer_list>
#include <vector>

namespace {

using namespace TRIANG2;

// AddVertex inserts after the current vertex and makes the new one current, so the last point of
// the list ends up current.
void Fill(Polygon2 &contour, std::initializer_list<Point2> points)
{
    for (const Point2 &p : points)
        contour.AddVertex(p);
}

// Positions in the order they were added (the ring from the vertex after the current one).
std::vector<Point2> Positions(const Polygon2 &contour)
{
    std::vector<Point2> result;
    // An empty ring has a null current vertex; the loop then makes no pass, and the pointer is not
    // followed.
    const Vertex2 *v = contour.GetFirst();
    for (int i = 0; i < contour.GetCount(); ++i) {
        v = v->Next();
        result.push_back(v->GetPoint());
    }
    return result;
}

double SignedArea(const Point2 &a, const Point2 &b, const Point2 &c)
{
    // The conversion to double comes before the subtraction, so the area does not pick up float
    // rounding from the differences or products.
    return 0.5 * ((double(b.x) - a.x) * (double(c.y) - a.y) - (double(c.x) - a.x) * (double(b.y) - a.y));
}

// Sum of the triangles' areas, each counted negative when it runs clockwise.
double TrianglesArea(const Polygon2 &triangles)
{
    const std::vector<Point2> p = Positions(triangles);
    double area = 0.0;
    // The vertices come in groups of three. Writing the bound as i + 2 avoids the unsigned wrap
    // that size − 2 would have on an empty list.
    for (size_t i = 0; i + 2 < p.size(); i += 3)
        area += SignedArea(p[i], p[i + 1], p[i + 2]);
    return area;
}

TEST(Triang2, PointPositions)
{
    struct Case {
        Point2 p;
        int position;
    };
    // Relative to the edge from (0, 0) to (1, 0), a collinear point gets one of five answers along
    // the line; any other point is simply left or right.
    const Case cases[] = {{{2, 0}, Ahead}, {{-1, 0}, Behind}, {{0.5f, 0}, Inside}, {{0, 0}, AtStart},
                          {{1, 0}, AtEnd}, {{0.5f, 1}, Left}, {{0.5f, -1}, Right}};
    for (const Case &c : cases)
        EXPECT_EQ(PointPosition(c.p, {0, 0}, {1, 0}), c.position) << c.p.x << "," << c.p.y;
    EXPECT_EQ(PointPosition({3, 3}, Segment2({0, 0}, {1, 1})), Ahead);
    // The sign is positive for a counter-clockwise turn, negative for a clockwise one and 0 for
    // three points on a line.
    EXPECT_EQ(TurnSign({0, 0}, {1, 0}, {1, 1}), 1);
    EXPECT_EQ(TurnSign({0, 0}, {1, 0}, {1, -1}), -1);
    EXPECT_EQ(TurnSign({0, 0}, {1, 0}, {2, 0}), 0);
    EXPECT_TRUE(IsLeftTurn({0, 0}, {1, 0}, {1, 1}));

    // Clockwise triangle: a point on an edge line is inside, a corner is not.
    EXPECT_TRUE(InsideTriangle({0.25f, 0.25f}, {0, 0}, {0, 1}, {1, 0}));
    EXPECT_TRUE(InsideTriangle({0.5f, 0}, {0, 0}, {0, 1}, {1, 0}));
    EXPECT_FALSE(InsideTriangle({0, 0}, {0, 0}, {0, 1}, {1, 0}));
    EXPECT_FALSE(InsideTriangle({1, 1}, {0, 0}, {0, 1}, {1, 0}));
}

TEST(Triang2, SegmentContacts)
{
    struct Case {
        Segment2 e1, e2;
        bool touch;
    };
    // Touching covers shared ends and overlap, not just proper crossings. The sixth pair stops at
    // (0.9, 1.1), a little short of the diagonal at (1, 1).
    const Case cases[] = {
        {{{0, 0}, {2, 0}}, {{1, 0}, {1, 1}}, true},   // an end on the other segment
        {{{0, 0}, {1, 0}}, {{2, 0}, {3, 0}}, false},  // collinear, apart
        {{{0, 0}, {3, 0}}, {{1, 0}, {2, 0}}, true},   // one covers the other
        {{{1, 0}, {2, 0}}, {{0, 0}, {3, 0}}, true},
        {{{0, 0}, {2, 2}}, {{0, 2}, {2, 0}}, true},   // proper crossing
        {{{0, 0}, {2, 2}}, {{0, 2}, {0.9f, 1.1f}}, false},
        {{{0, 0}, {1, 0}}, {{1, 0}, {2, 1}}, true},   // shared end
    };
    for (const Case &c : cases)
        EXPECT_EQ(SegmentsTouch(c.e1, c.e2), c.touch) << c.e1.dest.x << " " << c.e2.org.x;
    // An edge folds back when it returns along the one before it, even past that edge's start, as
    // with (−1, 0). Going straight on or turning off at an angle does not count.
    EXPECT_TRUE(FoldsBack({{0, 0}, {2, 0}}, {{2, 0}, {1, 0}}));
    EXPECT_TRUE(FoldsBack({{0, 0}, {2, 0}}, {{2, 0}, {-1, 0}}));
    EXPECT_FALSE(FoldsBack({{0, 0}, {2, 0}}, {{2, 0}, {3, 0}}));
    EXPECT_FALSE(FoldsBack({{0, 0}, {2, 0}}, {{2, 0}, {1, 1}}));
}

TEST(Triang2, RingsAndContours)
{
    Polygon2 contour;
    EXPECT_EQ(contour.GetFirst(), nullptr);
    Fill(contour, {{0, 0}, {1, 0}, {2, 0}});
    EXPECT_EQ(contour.GetCount(), 3);
    EXPECT_EQ(contour.GetPoint(), Point2(2, 0));
    EXPECT_EQ(contour.GetNext()->GetPoint(), Point2(0, 0));
    // Stepping moves the current vertex to (1, 0). Removing it makes the vertex before it, (0, 0),
    // current.
    EXPECT_EQ(contour.StepVertex(Backward)->GetPoint(), Point2(1, 0));
    contour.RemoveVertex();
    EXPECT_EQ(contour.GetCount(), 2);
    EXPECT_EQ(contour.GetPoint(), Point2(0, 0));
    // Clear drops the vertices but not the mark, so a reused contour keeps its flag.
    contour.mark = true;
    contour.Clear();
    EXPECT_EQ(contour.GetCount(), 0);
    EXPECT_EQ(contour.GetFirst(), nullptr);
    EXPECT_TRUE(contour.mark);
    // Removing the last vertex has to leave a null current vertex, the same state as a new
    // contour.
    contour.AddVertex({5, 5});
    contour.RemoveVertex();
    EXPECT_EQ(contour.GetFirst(), nullptr);
}

TEST(Triang2, OrientationAndPointInContour)
{
    // The same square is entered in both directions. The inside test depends on this: the
    // counter-clockwise ring reports even its own centre as outside, so orient a contour before
    // asking.
    Polygon2 clockwise;
    Fill(clockwise, {{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    Polygon2 counter;
    Fill(counter, {{1, 0}, {1, 1}, {0, 1}, {0, 0}});
    EXPECT_TRUE(IsClockwise(clockwise));
    EXPECT_FALSE(IsClockwise(counter));
    EXPECT_TRUE(PointInContour(clockwise, 0.5f, 0.5f));
    EXPECT_FALSE(PointInContour(clockwise, 2, 2));
    EXPECT_FALSE(PointInContour(counter, 0.5f, 0.5f));

    // An L shape, clockwise, with its notch outside.
    Polygon2 ell;
    Fill(ell, {{0, 0}, {0, 2}, {1, 2}, {1, 1}, {2, 1}, {2, 0}});
    EXPECT_TRUE(IsClockwise(ell));
    EXPECT_TRUE(PointInContour(ell, 0.5f, 1.5f));
    EXPECT_FALSE(PointInContour(ell, 1.5f, 1.5f));

    // Reversal flips the direction of the ring around the current vertex, which stays the same
    // object.
    const Vertex2 *first = ell.GetFirst();
    ReverseContour(ell);
    EXPECT_EQ(ell.GetFirst(), first);
    EXPECT_FALSE(IsClockwise(ell));
}

TEST(Triang2, ReverseAndCopy)
{
    Polygon2 contour;
    Fill(contour, {{1, 1}, {2, 2}, {3, 3}, {0, 0}});  // p1, p2, p3 then p0 current
    ReverseContour(contour);
    EXPECT_EQ(contour.GetPoint(), Point2(0, 0));
    const std::vector<Point2> reversed = Positions(contour);  // from the vertex after p0
    EXPECT_EQ(reversed, (std::vector<Point2>{{3, 3}, {2, 2}, {1, 1}, {0, 0}}));

    Polygon2 copy;
    // The copy has the same order and an equal current position, so walking either ring gives the
    // same list.
    CopyContour(contour, copy);
    EXPECT_EQ(Positions(copy), reversed);
    EXPECT_EQ(copy.GetPoint(), Point2(0, 0));
}

TEST(Triang2, SelfIntersection)
{
    Polygon2 two;
    Fill(two, {{0, 0}, {1, 0}});
    // Fewer than three vertices enclose nothing and are rejected as if they crossed themselves.
    EXPECT_TRUE(ContourSelfIntersects(two));

    // The edges (0, 0)–(1, 1) and (1, 0)–(0, 1) cross at (0.5, 0.5).
    Polygon2 bowTie;
    Fill(bowTie, {{0, 0}, {1, 1}, {1, 0}, {0, 1}});
    EXPECT_TRUE(ContourSelfIntersects(bowTie));

    Polygon2 square;
    Fill(square, {{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    // The check walks the ring but has to hand it back with the same current vertex.
    const Vertex2 *first = square.GetFirst();
    EXPECT_FALSE(ContourSelfIntersects(square));
    EXPECT_EQ(square.GetFirst(), first);

    Polygon2 repeated;
    // The repeated (0, 1) makes an edge without length, which is rejected too.
    Fill(repeated, {{0, 0}, {0, 1}, {0, 1}, {1, 1}, {1, 0}});
    EXPECT_TRUE(ContourSelfIntersects(repeated));

    Polygon2 folded;  // a spike that turns straight back
    Fill(folded, {{0, 0}, {0, 2}, {0, 1}, {1, 1}, {1, 0}});
    EXPECT_TRUE(ContourSelfIntersects(folded));

    // An open chain: the zigzag does not touch itself; closing it back over (0, 0) is not tested.
    Polygon2 chain;
    Fill(chain, {{0, 0}, {1, 1}, {2, 0}, {3, 1}});
    chain.StepVertex(Forward);  // (0, 0) becomes vertex 0
    const Vertex2 *start = chain.GetFirst();
    EXPECT_FALSE(ChainSelfIntersects(chain));
    EXPECT_EQ(chain.GetFirst(), start);
    // A new vertex goes in after the current one, so (3, 1) must be current before the chain is
    // extended.
    chain.StepVertex(Backward);
    chain.AddVertex({1, -1});  // after (3, 1): the new edge runs through (2, 0)
    // The chain is read from its current vertex, so the start has to be put back first. Otherwise
    // the edge left out as the closing one would be a different edge.
    chain.SetFirst(const_cast<Vertex2 *>(start));
    EXPECT_TRUE(ChainSelfIntersects(chain));
}

TEST(Triang2, ContoursCrossing)
{
    Polygon2 square;
    Fill(square, {{0, 0}, {0, 4}, {4, 4}, {4, 0}});
    Polygon2 inner;
    Fill(inner, {{1, 1}, {2, 1}, {2, 2}, {1, 2}});
    Polygon2 across;
    Fill(across, {{3, 1}, {5, 1}, {5, 2}, {3, 2}});
    Polygon2 empty;
    // Containment is no intersection, as no edges meet. Telling inside from apart takes a separate
    // inside test.
    EXPECT_FALSE(ContoursIntersect(square, inner));
    EXPECT_TRUE(ContoursIntersect(square, across));
    EXPECT_FALSE(ContoursIntersect(square, empty));
}

TEST(Triang2, ClipEarsOfASquare)
{
    Polygon2 square;
    Fill(square, {{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    Polygon2 triangles;
    ASSERT_TRUE(ClipEars(square, triangles));
    // Four vertices give 4 − 2 = 2 triangles, written one after the other as six vertices. The
    // contour is used up on the way: one ear is cut off and the final three vertices remain in it.
    EXPECT_EQ(Positions(triangles), (std::vector<Point2>{{1, 1}, {1, 0}, {0, 0}, {0, 1}, {1, 1}, {0, 0}}));
    EXPECT_EQ(square.GetCount(), 3);
}

TEST(Triang2, ClipEarsOfDegenerateContours)
{
    Polygon2 fourOnALine;
    Fill(fourOnALine, {{0, 0}, {1, 0}, {2, 0}, {3, 0}});
    Polygon2 triangles;
    // No vertex of a straight line makes a valid ear, so clipping has to stop and report failure,
    // not loop on.
    EXPECT_FALSE(ClipEars(fourOnALine, triangles));

    Polygon2 threeOnALine;
    Fill(threeOnALine, {{0, 0}, {1, 0}, {2, 0}});
    Polygon2 flat;
    // Three vertices are passed on as the last triangle without a look at their area, so a flat
    // one still succeeds.
    EXPECT_TRUE(ClipEars(threeOnALine, flat));
    EXPECT_EQ(flat.GetCount(), 3);

    Polygon2 two;
    Fill(two, {{0, 0}, {1, 0}});
    Polygon2 none;
    EXPECT_FALSE(ClipEars(two, none));
    EXPECT_EQ(none.GetCount(), 0);
}

TEST(Triang2, ClipEarsOfAConcaveContour)
{
    // A clockwise comb with three teeth.
    Polygon2 comb;
    Fill(comb, {{0, 0}, {0, 3}, {1, 3}, {1, 1}, {2, 1}, {2, 3}, {3, 3}, {3, 1}, {4, 1}, {4, 3}, {5, 3}, {5, 0}});
    ASSERT_TRUE(IsClockwise(comb));
    Polygon2 triangles;
    ASSERT_TRUE(ClipEars(comb, triangles));
    // Twelve vertices give 12 − 2 = 10 triangles.
    EXPECT_EQ(triangles.GetCount(), 3 * 10);
    const std::vector<Point2> p = Positions(triangles);
    for (size_t i = 0; i < p.size(); i += 3)
        EXPECT_LE(SignedArea(p[i], p[i + 1], p[i + 2]), 0.0);  // clockwise like the contour
    // The area is the 5 by 3 block less two gaps of 1 by 2: 15 − 4 = 11, negative because the
    // triangles run clockwise.
    EXPECT_DOUBLE_EQ(TrianglesArea(triangles), -(5.0 * 3 - 2 * 2));
}

// The sketcher's order: outer contour clockwise, holes counter-clockwise, each hole bridged
// into the merged contour at its nearest vertex pair, then ear clipping.
TEST(Triang2, BridgedHolesAreTriangulated)
{
    Polygon2 outer;
    Fill(outer, {{0, 0}, {0, 10}, {10, 10}, {10, 0}});
    Polygon2 hole1;
    Fill(hole1, {{2, 2}, {2, 4}, {4, 4}, {4, 2}});
    Polygon2 hole2;
    Fill(hole2, {{6, 5}, {6, 8}, {8, 8}, {8, 5}});
    ASSERT_TRUE(IsClockwise(outer));
    // The inside test and the crossing test come before the reversal. Bridging relies on the hole
    // running against the outer contour, so that the merged ring keeps the solid area on one side.
    for (Polygon2 *hole : {&hole1, &hole2}) {
        ASSERT_TRUE(PointInContour(outer, hole->GetPoint().x, hole->GetPoint().y));
        ASSERT_FALSE(ContoursIntersect(outer, *hole));
        ReverseContour(*hole);
    }

    Polygon2 merged;
    CopyContour(outer, merged);
    // The second hole is bridged to the result of the first, so its nearest vertex may lie on the
    // first hole as well as on the outer contour.
    for (Polygon2 *hole : {&hole1, &hole2}) {
        Vertex2 *v = nullptr;
        Vertex2 *w = nullptr;
        NearestVertexPair(merged, *hole, v, w);
        // merged is cleared and refilled below, so the bridge ends are kept as positions and not
        // looked up through v and w afterwards.
        const Point2 bridgeStart = v->GetPoint();
        const Point2 bridgeEnd = w->GetPoint();
        Polygon2 bridged;
        BridgeContours(merged, *hole, v, w, bridged);
        merged.Clear();
        CopyContour(bridged, merged);
        // The bridge is walked once towards the hole and once back, while an ordinary outer edge
        // stays single.
        EXPECT_TRUE(EdgeOccursTwice(merged, bridgeStart, bridgeEnd));
    }
    // Each bridge repeats both of its end vertices, which adds 2 on top of the hole's own 4.
    EXPECT_EQ(merged.GetCount(), 4 + 4 + 2 + 4 + 2);
    EXPECT_TRUE(EdgeOccursOnce(merged, {0, 10}, {10, 10}));

    Polygon2 triangles;
    ASSERT_TRUE(ClipEars(merged, triangles));
    // Sixteen vertices give 14 triangles, and the area is the square less the holes of 2·2 and
    // 2·3, so 90 in all.
    EXPECT_EQ(triangles.GetCount(), 3 * (16 - 2));
    EXPECT_DOUBLE_EQ(TrianglesArea(triangles), -(100.0 - 4 - 6));
}

TEST(Triang2, BridgeAndNearestPair)
{
    Polygon2 p;
    Fill(p, {{0, 0}, {0, 4}, {4, 4}, {4, 0}});
    Polygon2 q;
    Fill(q, {{1, 1}, {3, 1}, {2, 3}});
    Vertex2 *v = nullptr;
    Vertex2 *w = nullptr;
    // (0, 0)–(1, 1) and (4, 0)–(3, 1) are equally near; the walk starts at the current vertex
    // (4, 0) and keeps the first pair it meets.
    EXPECT_FLOAT_EQ(NearestVertexPair(p, q, v, w), std::sqrt(2.0f));
    EXPECT_EQ(v->GetPoint(), Point2(4, 0));
    EXPECT_EQ(w->GetPoint(), Point2(3, 1));

    Polygon2 r;
    BridgeContours(p, q, v, w, r);
    // The ring goes round p from v back to v, 4 + 1 vertices, then round q from w back to w, 3 +
    // 1, making 9.
    const std::vector<Point2> positions = Positions(r);
    ASSERT_EQ(positions.size(), 9u);
    EXPECT_EQ(positions[0], v->GetPoint());
    EXPECT_EQ(positions[4], v->GetPoint());
    EXPECT_EQ(positions[5], w->GetPoint());
    EXPECT_EQ(positions[8], w->GetPoint());
    // Bridging walks both input rings and leaves their current vertices one step past the bridge
    // ends, so a caller must not expect the old ones.
    EXPECT_EQ(p.GetFirst(), v->Next());
    EXPECT_EQ(q.GetFirst(), w->Next());
}

// Points on a parabola are exact in floats and strictly convex.
void FillParabola(Polygon2 &contour, int count)
{
    // The largest square is 3999² = 15,992,001, below 2²⁴ = 16,777,216, up to which a float holds
    // each integer. Counting down runs along the curve from right to left, which is clockwise.
    for (int i = count - 1; i >= 0; --i)  // clockwise
        contour.AddVertex({float(i), float(i) * float(i)});
}

// Runs on the small stack and passes its verdict back through the pointer, leaving the assertion
// to the main thread. 4000 vertices must give 3998 triangles.
void *ClipLargeContour(void *result)
{
    Polygon2 contour;
    FillParabola(contour, 4000);
    Polygon2 triangles;
    *static_cast<bool *>(result) = ClipEars(contour, triangles) && triangles.GetCount() == 3 * 3998;
    return nullptr;
}

// One triangle per loop pass, not per stack frame: a large contour clips on a small stack.
TEST(Triang2, LargeContourClipsOnASmallStack)
{
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    // 256 KiB shared among 3998 triangles is about 65 bytes each, too little for a call frame per
    // triangle in practice.
    pthread_attr_setstacksize(&attributes, 256 * 1024);
    pthread_t thread;
    bool ok = false;
    ASSERT_EQ(pthread_create(&thread, &attributes, ClipLargeContour, &ok), 0);
    // ok lives on this function's stack and is written by the other thread, so the join must come
    // before it is read.
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
    EXPECT_TRUE(ok);
}

} // namespace
