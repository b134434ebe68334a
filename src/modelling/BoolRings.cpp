/*
 * Places points against directed edges with Classify and builds the ring tests, the bridging and
 * the ear-clipping on that one answer. A Polygon2 owns a circular list of vertices and a current
 * vertex, which Insert, RemoveCurrent and the walking methods move, so the cursor is shared state
 * between calls. Containment, convexity and ears assume a clockwise ring; IsClockwise tells the
 * direction and Reverse changes it. Relation sorts out how two rings lie, ClosestVertices picks
 * where to join them, Bridge makes one ring of both, and Triangulate then consumes a ring triangle
 * by triangle.
 */
#include "modelling/BoolRings.h"

#include "modelling/FaceGraph.h"
#include "sketch/SketchGeometry.h"

#include <cmath>
#include <numbers>

namespace BoolOps {

float Point2::Length() const { return std::sqrt(x * x + y * y); }

float SquaredDistance(const Point2 &a, const Point2 &b)
{
    const Point2 d = a - b;
    return d.x * d.x + d.y * d.y;
}

namespace {

// The graph point behind a ring point when it lies on the face boundary, else none.
const BoolGraphPoint *BoundaryPoint(const Point2 &p, const BoolFaceGraph *graph)
{
    // An index outside the graph counts as no graph point, so Classify falls back to coordinates
    // for it.
    if (!graph || p.index < 0 || p.index >= static_cast<int32_t>(graph->points.size())) return nullptr;
    const BoolGraphPoint &point = graph->points[p.index];
    return point.OnBoundary() ? &point : nullptr;
}

// Bit k set when the point lies on face edge k.
unsigned EdgesOf(const BoolGraphPoint &p)
{
    if (p.onEdge) return 1u << p.edgeNumber;
    // Corner k starts edge k and ends the edge before it, so it lies on both: corner 0 gives edges
    // 0 and 2, bits 1 and 4.
    return (1u << p.cornerNumber) | (1u << ((p.cornerNumber + 2) % 3));
}

// Position along face edge e, the parameter's direction given.
float PositionOnEdge(const BoolGraphPoint &p, int e, bool forward)
{
    if (p.onEdge) return p.parameter;
    const bool first = p.cornerNumber == e;
    // Corner e starts edge e: it is 0 when the parameter runs forward and 1 when it runs backward;
    // the edge's other corner gets the opposite value.
    return (first == forward) ? 0.0f : 1.0f;
}

// Answers from edge parameters when a, b and p share a face edge; otherwise returns false with
// result untouched. With a at 0.2, b at 0.7 and p at 0.9 the answer is Beyond; with a and b
// exchanged it is Behind.
bool ClassifyOnFaceEdge(const Point2 &p, const Point2 &a, const Point2 &b, const BoolFaceGraph *graph, PointClass &result)
{
    const BoolGraphPoint *ga = BoundaryPoint(a, graph);
    const BoolGraphPoint *gb = BoundaryPoint(b, graph);
    const BoolGraphPoint *gp = BoundaryPoint(p, graph);
    if (!ga || !gb || !gp) return false;
    const unsigned common = EdgesOf(*ga) & EdgesOf(*gb) & EdgesOf(*gp);
    if (!common) return false;
    const int e = (common & 1u) ? 0 : (common & 2u) ? 1 : 2;
    bool forward = true;
    // Corners carry no direction of their own, so it comes from a point inside the edge. Three
    // corners keep the forward default, which is enough because they need only agree among
    // themselves.
    for (const BoolGraphPoint *g : {ga, gb, gp})
        if (g->onEdge) forward = g->direction != 0;
    const float ta = PositionOnEdge(*ga, e, forward);
    const float tb = PositionOnEdge(*gb, e, forward);
    const float tp = PositionOnEdge(*gp, e, forward);
    const bool increasing = ta < tb;
    if (increasing ? tp < ta : tp > ta) result = PointClass::Behind;
    else if (increasing ? tp > tb : tp < tb) result = PointClass::Beyond;
    else result = PointClass::Between;
    return true;
}

double SignedAngle(const Point2 &u, const Point2 &v)
{
    return AngleBetweenVectors(TSketchVector(u.x, u.y), TSketchVector(v.x, v.y)).Value();
}

// For two edges meeting at a vertex: the far end of one folds back onto the other's line. Beyond
// is left out because it merely continues straight on.
bool Touches(PointClass c)
{
    return c == PointClass::Behind || c == PointClass::Between || c == PointClass::Origin || c == PointClass::Destination;
}

bool IsEnd(PointClass c) { return c == PointClass::Origin || c == PointClass::Destination; }

bool EdgesCross(const Point2 &a1, const Point2 &b1, const Point2 &a2, const Point2 &b2, const BoolFaceGraph *graph)
{
    const PointClass b = Classify(a1, a2, b2, graph);
    const PointClass c = Classify(b1, a2, b2, graph);
    const PointClass e = Classify(a2, a1, b1, graph);
    const PointClass f = Classify(b2, a1, b1, graph);
    // Both ends of the first edge are the ends of the second, so the edges coincide, in the same
    // or the opposite direction.
    if (IsEnd(b) && IsEnd(c) && b != c) return true;
    // Edges meeting at a shared start point are not a crossing; this must come before the Between
    // test, which looks at the remaining ends.
    if (IsEnd(b) || IsEnd(e)) return false;
    for (PointClass k : {b, c, e, f})
        if (k == PointClass::Between) return true;
    const auto leftRight = [](PointClass x, PointClass y) {
        return (x == PointClass::Left && y == PointClass::Right) || (x == PointClass::Right && y == PointClass::Left);
    };
    return leftRight(b, c) && leftRight(e, f);
}

}  // namespace

PointClass Classify(const Point2 &p, const Point2 &a, const Point2 &b, const BoolFaceGraph *graph)
{
    if (p == a) return PointClass::Origin;
    if (p == b) return PointClass::Destination;
    PointClass onEdge;
    if (ClassifyOnFaceEdge(p, a, b, graph, onEdge)) return onEdge;
    const Point2 u = b - a;
    const Point2 v = p - a;
    // Twice the signed area of a, b, p. For a = (0,0), b = (1,0), p = (0,1) it is 1, so p is Left;
    // the inside of a clockwise ring is on the right.
    const float s = u.x * v.y - v.x * u.y;
    if (s > 0) return PointClass::Left;
    if (s < 0) return PointClass::Right;
    // On the line itself, opposite signs on either axis put p before a; otherwise the lengths
    // decide between inside the edge and past b.
    if (u.x * v.x < 0 || u.y * v.y < 0) return PointClass::Behind;
    return v.Length() <= u.Length() ? PointClass::Between : PointClass::Beyond;
}

bool PointInTriangle(const Point2 &q, const Point2 &a, const Point2 &b, const Point2 &c, const BoolFaceGraph *graph)
{
    // Corners are compared by position, so a second vertex at the same place, as Bridge creates,
    // does not block an ear.
    if (q == a || q == b || q == c) return false;
    return Classify(q, a, b, graph) != PointClass::Left && Classify(q, b, c, graph) != PointClass::Left &&
           Classify(q, c, a, graph) != PointClass::Left;
}

// Uses R² = (product of squared sides) / (16 · area²), where k2 is the squared area. Sides 3, 4, 5
// give cross 12, k2 36 and 3600 / 576 = 6.25, which is 2.5². On failure result is unchanged.
bool SquaredCircumradius(const Point2 &a, const Point2 &b, const Point2 &c, float &result)
{
    const Point2 u = b - a;
    const Point2 v = c - a;
    const float cross = u.x * v.y - u.y * v.x;
    const float k2 = cross * cross / 4;
    if (k2 == 0 || !std::isfinite(k2)) return false;
    const float r2 = SquaredDistance(a, b) * SquaredDistance(b, c) * SquaredDistance(c, a) / (16 * k2);
    if (!std::isfinite(r2)) return false;
    result = r2;
    return true;
}

// The node's old links are overwritten, so it must not be in another ring. Inserting after a lone
// node gives a ring of two.
void Node::InsertAfter(Node *node)
{
    Node *following = FNext;
    node->FNext = following;
    node->FPrevious = this;
    following->FPrevious = node;
    FNext = node;
}

void Node::Remove()
{
    FPrevious->FNext = FNext;
    FNext->FPrevious = FPrevious;
    FNext = FPrevious = this;
}

void Node::Swap() { std::swap(FNext, FPrevious); }

// The new vertex becomes current, so repeated calls lay points out in Next order. The polygon owns
// it and deletes it in RemoveCurrent.
Vertex2 *Polygon2::Insert(const Point2 &p)
{
    auto *vertex = new Vertex2(p);
    if (FCurrent) FCurrent->InsertAfter(vertex);
    FCurrent = vertex;
    ++FCount;
    return vertex;
}

void Polygon2::RemoveCurrent()
{
    if (!FCurrent) return;
    Vertex2 *gone = FCurrent;
    // Stepping back must precede the unlinking, after which the vertex links only to itself.
    FCurrent = --FCount == 0 ? nullptr : gone->Previous();
    gone->Remove();
    delete gone;
}

void Polygon2::Clear()
{
    while (FCurrent) RemoveCurrent();
}

// Sums the turns between successive edges. The ring must not be empty; a full round brings the
// cursor back to where it was.
bool Polygon2::IsClockwise()
{
    TSketchAngle sum;
    sum.SetWithMode(0, 2);
    Point2 before = FCurrent->point - FCurrent->Previous()->point;
    for (int i = 0; i < FCount; ++i) {
        const Point2 after = FCurrent->Next()->point - FCurrent->point;
        sum.Add(SignedAngle(before, after));
        before = after;
        Advance(Clockwise);
    }
    return sum.Value() < 0;
}

bool Polygon2::ContainsPoint(const Point2 &p)
{
    TSketchAngle sum;
    sum.SetWithMode(0, 2);
    Point2 w = FCurrent->point - p;
    for (int i = 0; i < FCount; ++i) {
        Advance(Clockwise);
        const Point2 next = FCurrent->point - p;
        // The later vector comes first, the reverse of IsClockwise, so a clockwise turn counts as
        // positive. The sum is near 2π for a point inside and near 0 outside, and π separates
        // them.
        sum.Add(SignedAngle(next, w));
        w = next;
    }
    return sum.Value() > std::numbers::pi;
}

// Tests each edge against all the others, with step counting how far ahead the other edge is.
// Neighbours share a vertex by nature and need their own test.
bool Polygon2::IsSelfIntersecting() const
{
    if (FCount < 3) return true;
    const Vertex2 *v = FCurrent;
    for (int i = 0; i < FCount; ++i, v = v->Next()) {
        const Point2 &o1 = v->point;
        const Point2 &d1 = v->Next()->point;
        const Vertex2 *w = v->Next();
        for (int step = 1; step < FCount; ++step, w = w->Next()) {
            const Point2 &o2 = w->point;
            const Point2 &d2 = w->Next()->point;
            if (step == 1) {
                // The next edge must not double back: after (0,0) to (2,0), an end at (-1,0) is
                // Behind and fails, while (3,0) is Beyond and passes.
                if (Touches(Classify(d2, o1, d1, FOwner))) return true;
            } else if (step == FCount - 1) {
                if (Touches(Classify(d1, o2, d2, FOwner))) return true;
            } else if (EdgesCross(o1, d1, o2, d2, FOwner)) {
                return true;
            }
        }
    }
    return false;
}

void Polygon2::Reverse()
{
    Vertex2 *v = FCurrent;
    for (int i = 0; i < FCount; ++i) {
        // Saved before the swap, after which Next leads the other way.
        Vertex2 *next = v->Next();
        v->Swap();
        v = next;
    }
}

// In a clockwise ring an outward corner lies left of the line from its previous to its next
// vertex; a straight corner is not convex.
bool Polygon2::IsConvex(const Vertex2 *v) const
{
    return Classify(v->point, v->Previous()->point, v->Next()->point, FOwner) == PointClass::Left;
}

bool Polygon2::FindConvexVertex()
{
    Vertex2 *start = FCurrent;
    do {
        if (IsConvex(FCurrent)) return true;
        Advance(Clockwise);
    } while (FCurrent != start);
    return false;
}

bool Polygon2::IsEar() const
{
    const Point2 &a = FCurrent->Previous()->point;
    const Point2 &c = FCurrent->point;
    const Point2 &b = FCurrent->Next()->point;
    const Vertex2 *v = FCurrent;
    for (int i = 0; i < FCount; ++i, v = v->Next())
        if (PointInTriangle(v->point, a, c, b, FOwner)) return false;
    return true;
}

// Cuts off the ear with the smallest circumradius each round, which favours compact triangles over
// slivers. A ring of 5 gives 3 triangles, 9 points. The ring is consumed down to 3 vertices, and
// after a failure output keeps the triangles already cut.
bool Polygon2::Triangulate(Polygon2 &output)
{
    const auto putTriangle = [&output](const Vertex2 *v) {
        output.Insert(v->Previous()->point);
        output.Insert(v->point);
        output.Insert(v->Next()->point);
    };
    while (FCount > 3) {
        FindConvexVertex();
        Vertex2 *start = FCurrent;
        Vertex2 *best = nullptr;
        float bestRadius = 0;
        do {
            float radius;
            if (IsConvex(FCurrent) && IsEar() &&
                SquaredCircumradius(FCurrent->Next()->point, FCurrent->point, FCurrent->Previous()->point, radius) &&
                (!best || radius < bestRadius)) {
                best = FCurrent;
                bestRadius = radius;
            }
            Advance(Clockwise);
        } while (FCurrent != start);
        if (!best) return false;
        FCurrent = best;
        putTriangle(best);
        // Drops the ear's tip; its two neighbours become adjacent and the loop goes on with one
        // vertex fewer.
        RemoveCurrent();
    }
    if (FCount < 3) return false;
    putTriangle(FCurrent);
    return true;
}

// Counts the vertices of q inside p; if there are none, one point of p tells whether q surrounds
// it. Both rings must be clockwise for ContainsPoint to answer true.
int Relation(Polygon2 &p, Polygon2 &q)
{
    int inside = 0;
    Vertex2 *v = q.Current();
    for (int i = 0; i < q.Count(); ++i, v = v->Next())
        if (p.ContainsPoint(v->point)) ++inside;
    if (inside == q.Count()) return 1;
    if (inside > 0) return 2;
    return q.ContainsPoint(p.Point()) ? 0 : 3;
}

// Compares every pair, starting after each current vertex. The results still belong to p and q,
// and stay null if either ring is empty.
void ClosestVertices(const Polygon2 &p, const Polygon2 &q, Vertex2 *&vp, Vertex2 *&vq)
{
    vp = vq = nullptr;
    float best = 0;
    Vertex2 *a = p.Current();
    for (int i = 0; i < p.Count(); ++i) {
        a = a->Next();
        Vertex2 *b = q.Current();
        for (int j = 0; j < q.Count(); ++j) {
            b = b->Next();
            const float distance = (a->point - b->point).Length();
            if (!vp || distance < best) {
                vp = a;
                vq = b;
                best = distance;
            }
        }
    }
}

// Each loop runs one step past the count to repeat its start: rings of 4 and 3 give 5 + 4 = 9
// points. The closing link from the last point to the first is the way back. The points are
// copied, and q must run opposite to p for the joined ring to enclose the area between them.
std::unique_ptr<Polygon2> Bridge(const Polygon2 &p, const Polygon2 &q, Vertex2 *vp, Vertex2 *vq)
{
    auto ring = std::make_unique<Polygon2>(p.Owner());
    for (int i = 0; i <= p.Count(); ++i, vp = vp->Next()) ring->Insert(vp->point);
    for (int i = 0; i <= q.Count(); ++i, vq = vq->Next()) ring->Insert(vq->point);
    return ring;
}

}  // namespace BoolOps
