/*
 * Tests, edits and triangulates closed rings of float points. Each Polygon2 owns its vertices as a
 * doubly linked circle and keeps one of them as the current vertex; the functions start from that
 * vertex, and some leave it moved. Nearly every yes-or-no decision comes down to the sign of one
 * cross product in PointPosition or TurnSign, while winding and containment add up angles in
 * double. Ear clipping and containment expect a clockwise ring, which IsClockwise can detect and
 * ReverseContour can produce. Bridging turns two rings into one that passes along the joining edge
 * twice.
 */
#include "sketch/SketchTriangulation.h"

#include "sketch/SketchGeometry.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace TRIANG2 {

namespace {

// cross(u, v) = u.x·v.y − v.x·u.y, rounded to float like every position test here.
float Cross(const Point2 &u, const Point2 &v) { return float(double(u.x) * v.y - double(v.x) * u.y); }

TSketchVector Difference(const Point2 &a, const Point2 &b) { return {double(a.x) - b.x, double(a.y) - b.y}; }

// Accepts a point on the line that is not past the end of the segment; Ahead, Left and Right are
// the results it rejects.
bool IsBehindOrOn(int position) { return position == Behind || position == Inside || position == AtStart || position == AtEnd; }

Segment2 EdgeFrom(const Vertex2 *v) { return {v->GetPoint(), v->Next()->GetPoint()}; }

} // namespace

double Point2::Length() const { return std::sqrt(double(x) * x + double(y) * y); }

double Distance(const Point2 &a, const Point2 &b) { return std::hypot(double(a.x) - b.x, double(a.y) - b.y); }

// ---- rings and contours ----

Node *Node::LinkAfter(Node *b)
{
    // FNext of this node is read twice before it is overwritten, so it has to be changed last. On
    // a ring of one, FNext is this node itself and the same four writes give a ring of two. The
    // old links of b are lost, so b must not belong to another ring.
    b->FNext = FNext;
    b->FPrev = this;
    FNext->FPrev = b;
    FNext = b;
    return b;
}

// Leaves the node as a ring of one, no longer reachable from its old neighbours, so the caller has
// to keep or delete it.
Node *Node::Unlink()
{
    FPrev->FNext = FNext;
    FNext->FPrev = FPrev;
    FNext = FPrev = this;
    return this;
}

Polygon2::~Polygon2() { Clear(); }

void Polygon2::Clear()
{
    // FCurrent stays as the fixed point while its successors are removed, and goes last, when it
    // is its own next. The resets below allow the polygon to be filled again or cleared twice.
    if (FCurrent) {
        while (FCurrent->GetNext() != FCurrent)
            delete FCurrent->GetNext()->Unlink();
        delete FCurrent;
    }
    FCurrent = nullptr;
    FCount = 0;
}

Vertex2 *Polygon2::StepVertex(int direction)
{
    FCurrent = FCurrent->GetNeighbour(direction);
    return FCurrent;
}

// The new vertex goes after the current one and becomes current, so repeated calls build the ring
// in call order.
Vertex2 *Polygon2::AddVertex(const Point2 &point)
{
    auto *vertex = new Vertex2(point);
    if (FCurrent)
        FCurrent->LinkAfter(vertex);
    FCurrent = vertex;
    ++FCount;
    return vertex;
}

// Needs a non-empty ring. The current vertex steps back to the predecessor, so after an ear is cut
// the search resumes at a corner whose angle has just changed.
void Polygon2::RemoveVertex()
{
    Vertex2 *removed = FCurrent;
    --FCount;
    FCurrent = FCount > 0 ? removed->Prev() : nullptr;
    delete removed->Unlink();
}

// ---- positions and segment tests ----

int PointPosition(const Point2 &p, const Point2 &org, const Point2 &dest)
{
    // With org (0,0) and dest (4,0), the point (2,1) gives cross 4 and is Left, (2,0) is Inside,
    // (6,0) is Ahead and (-1,0) is Behind. End points are matched by exact equality before the
    // cross product is looked at.
    const Point2 a = dest - org;
    const Point2 b = p - org;
    if (p == org)
        return AtStart;
    if (p == dest)
        return AtEnd;
    const float s = Cross(a, b);
    if (s > 0.0f)
        return Left;
    if (s < 0.0f)
        return Right;
    // Only points on the line get here. The direction test must precede the length test, which
    // ignores direction and would call (-1,0) Inside. For a zero-length segment no product is
    // negative, so every point other than org comes out as Ahead.
    if (double(a.x) * b.x < 0.0 || double(a.y) * b.y < 0.0)
        return Behind;
    if (a.Length() < b.Length())
        return Ahead;
    return Inside;
}

int PointPosition(const Point2 &p, const Segment2 &segment) { return PointPosition(p, segment.org, segment.dest); }

int TurnSign(const Point2 &p0, const Point2 &p1, const Point2 &p2)
{
    const float s = Cross(p1 - p0, p2 - p0);
    if (s > 0.0f)
        return 1;
    if (s < 0.0f)
        return -1;
    return 0;
}

bool IsLeftTurn(const Point2 &p0, const Point2 &p1, const Point2 &p2) { return TurnSign(p0, p1, p2) == 1; }

// Expects clockwise corners, whose interior is to the right of each edge. Points on an edge count
// as inside, but points equal to a corner do not; otherwise the repeated vertices of a bridged
// ring would block their own ears.
bool InsideTriangle(const Point2 &p, const Point2 &a, const Point2 &b, const Point2 &c)
{
    if (p == a || p == b || p == c)
        return false;
    return PointPosition(p, a, b) != Left && PointPosition(p, b, c) != Left && PointPosition(p, c, a) != Left;
}

// Sharing an end point or merely touching counts as a hit, so neighbouring edges of a ring must go
// through FoldsBack instead.
bool SegmentsTouch(const Segment2 &e1, const Segment2 &e2)
{
    // Segments whose boxes do not meet share no point.
    if (std::max(e1.org.x, e1.dest.x) < std::min(e2.org.x, e2.dest.x) || std::max(e2.org.x, e2.dest.x) < std::min(e1.org.x, e1.dest.x)
        || std::max(e1.org.y, e1.dest.y) < std::min(e2.org.y, e2.dest.y) || std::max(e2.org.y, e2.dest.y) < std::min(e1.org.y, e1.dest.y))
        return false;
    const int p1 = PointPosition(e1.org, e2);
    const int p2 = PointPosition(e1.dest, e2);
    const int q1 = PointPosition(e2.org, e1);
    const int q2 = PointPosition(e2.dest, e1);
    auto onSegment = [](int position) { return position == Inside || position == AtStart || position == AtEnd; };
    if (onSegment(p1) || onSegment(p2) || onSegment(q1) || onSegment(q2))
        return true;
    // Collinear, one segment covering the other.
    auto covers = [](int first, int second) { return (first == Ahead && second == Behind) || (first == Behind && second == Ahead); };
    if (covers(p1, p2) || covers(q1, q2))
        return true;
    auto opposite = [](int first, int second) { return (first == Right && second == Left) || (first == Left && second == Right); };
    // Both pairs must straddle: e1 may cross the line of e2 beyond its ends. For (0,0)-(4,4) and
    // (0,4)-(4,0) the positions are Right, Left and Left, Right, so they cross.
    return opposite(p1, p2) && opposite(q1, q2);
}

// Meant for consecutive edges, where e2 starts at the end of e1. They always share that point, so
// only an e2 that runs back along e1, or has no length, counts.
bool FoldsBack(const Segment2 &e1, const Segment2 &e2) { return IsBehindOrOn(PointPosition(e2.dest, e1)); }

// ---- ear clipping ----

void SeekConvexVertex(Polygon2 &contour)
{
    // In a clockwise ring a corner sticks out when it lies left of the chord from its predecessor
    // to its successor. The search leaves that corner current; if a full turn finds none, the
    // starting vertex is current again.
    const Vertex2 *start = contour.GetFirst();
    Vertex2 *a = contour.GetPrev();
    Vertex2 *b = contour.GetFirst();
    Vertex2 *c = contour.GetNext();
    while (PointPosition(b->GetPoint(), a->GetPoint(), c->GetPoint()) != Left) {
        a = b;
        b = contour.StepVertex(Forward);
        c = b->Next();
        if (b == start)
            break;
    }
}

namespace {

void AddTriangle(Polygon2 &triangles, const Point2 &a, const Point2 &b, const Point2 &c)
{
    triangles.AddVertex(a);
    triangles.AddVertex(b);
    triangles.AddVertex(c);
}

// Cuts one ear off a contour of more than three vertices; false when no attempt finds one.
bool ClipOneEar(Polygon2 &contour, Polygon2 &triangles)
{
    const int32_t attempts = contour.GetCount();
    for (int32_t attempt = 0; attempt < attempts; ++attempt) {
        SeekConvexVertex(contour);
        Vertex2 *tip = contour.GetFirst();
        const Vertex2 *before = tip->Prev();
        Vertex2 *after = tip->Next();
        const Point2 a = before->GetPoint();
        const Point2 b = tip->GetPoint();
        const Point2 c = after->GetPoint();
        bool blocked = false;
        // Outside the box of a proper triangle a point cannot be inside it, and most points of a
        // long contour are; a flat triangle takes every point of its line, so it is tested whole.
        const bool flat = TurnSign(a, b, c) == 0;
        const float minX = std::min({a.x, b.x, c.x}), maxX = std::max({a.x, b.x, c.x});
        const float minY = std::min({a.y, b.y, c.y}), maxY = std::max({a.y, b.y, c.y});
        // The walk covers the ring except the three corners of the candidate itself.
        for (const Vertex2 *v = after->Next(); v != before && !blocked; v = v->Next()) {
            const Point2 p = v->GetPoint();
            if (!flat && (p.x < minX || p.x > maxX || p.y < minY || p.y > maxY))
                continue;
            blocked = InsideTriangle(p, a, b, c);
        }
        if (!blocked) {
            AddTriangle(triangles, a, b, c);
            contour.RemoveVertex();
            return true;
        }
        // Moving past the blocked tip makes the next search start at a new corner instead of
        // finding the same one again.
        contour.SetFirst(after);
    }
    return false;
}

} // namespace

// Needs a clockwise contour and consumes it down to its last three vertices. Triangles are
// appended as consecutive vertex triples, so 5 vertices give 3 triangles and 9 entries. On failure
// the triangles already cut stay in the output.
bool ClipEars(Polygon2 &contour, Polygon2 &triangles)
{
    if (contour.GetCount() < 3)
        return false;
    // One ear per pass, iteratively: a deep contour must not cost stack depth.
    while (contour.GetCount() > 3) {
        if (!ClipOneEar(contour, triangles))
            return false;
    }
    AddTriangle(triangles, contour.GetPrev()->GetPoint(), contour.GetPoint(), contour.GetNext()->GetPoint());
    return true;
}

// ---- contour checks ----

bool ContourSelfIntersects(Polygon2 &contour)
{
    const int32_t count = contour.GetCount();
    if (count < 3)
        return true;
    for (int32_t round = 0; round < count; ++round) {
        const Vertex2 *s = contour.GetFirst();
        const Segment2 e1 = EdgeFrom(s);
        const Vertex2 *from = s->Next();
        // With 5 vertices, j = 0 is the edge after e1, j = 3 the edge before it, and j = 1 and 2
        // share no vertex with it. The edge before is passed to FoldsBack first, because there e1
        // is the continuation.
        for (int32_t j = 0; j <= count - 2; ++j, from = from->Next()) {
            const Segment2 e2 = EdgeFrom(from);
            bool hit;
            if (j == 0)
                hit = FoldsBack(e1, e2);
            else if (j == count - 2)
                hit = FoldsBack(e2, e1);
            else
                hit = SegmentsTouch(e1, e2);
            if (hit)
                return true;
        }
        // After a full round without a hit the current vertex is back where it started; on a hit
        // it stays at the start of the offending edge.
        contour.StepVertex(Forward);
    }
    return false;
}

// Treats the ring as an open path starting at the current vertex, so the closing edge back to that
// vertex is left out. Fewer than two edges give false.
bool ChainSelfIntersects(Polygon2 &contour)
{
    const int32_t edges = contour.GetCount() - 1;
    const Vertex2 *first = contour.GetFirst();
    for (int32_t i = 0; i < edges; ++i, first = first->Next()) {
        const Segment2 e1 = EdgeFrom(first);
        const Vertex2 *other = first->Next();
        for (int32_t j = i + 1; j < edges; ++j, other = other->Next()) {
            const Segment2 e2 = EdgeFrom(other);
            if (j == i + 1 ? FoldsBack(e1, e2) : SegmentsTouch(e1, e2))
                return true;
        }
    }
    return false;
}

// Compares edges only: a ring lying wholly within the other gives false, while a shared point
// gives true.
bool ContoursIntersect(Polygon2 &p, Polygon2 &q)
{
    if (p.GetCount() == 0 || q.GetCount() == 0)
        return false;
    const Vertex2 *v = p.GetFirst();
    for (int32_t i = 0; i < p.GetCount(); ++i, v = v->Next()) {
        const Segment2 e1 = EdgeFrom(v);
        const Vertex2 *w = q.GetFirst();
        for (int32_t j = 0; j < q.GetCount(); ++j, w = w->Next()) {
            if (SegmentsTouch(e1, EdgeFrom(w)))
                return true;
        }
    }
    return false;
}

bool IsClockwise(Polygon2 &contour)
{
    if (contour.GetCount() == 0)
        return false;
    // Sum of the turning angles, without range normalisation.
    double sum = 0.0;
    const Vertex2 *v = contour.GetFirst();
    TSketchVector incoming = Difference(v->GetPoint(), v->Prev()->GetPoint());
    for (int32_t i = 0; i < contour.GetCount(); ++i, v = v->Next()) {
        const TSketchVector outgoing = Difference(v->Next()->GetPoint(), v->GetPoint());
        // A clockwise square turns by −π/2 four times, giving −2π; the opposite direction gives
        // +2π.
        sum += AngleBetweenVectors(incoming, outgoing).Value();
        incoming = outgoing;
    }
    return sum < 0.0;
}

bool PointInContour(Polygon2 &contour, float x, float y)
{
    if (contour.GetCount() == 0)
        return false;
    // Winding angle seen from the point, summed from each vertex back to the one before it.
    const Point2 p(x, y);
    double sum = 0.0;
    const Vertex2 *v = contour.GetFirst();
    TSketchVector previous = Difference(v->GetPoint(), p);
    for (int32_t i = 0; i < contour.GetCount(); ++i) {
        v = v->Next();
        const TSketchVector next = Difference(v->GetPoint(), p);
        sum += AngleBetweenVectors(next, previous).Value();
        previous = next;
    }
    // Around an inner point of a simple clockwise ring the sum is 2π, and around an outer one it
    // is 0, so π separates them. A counter-clockwise ring gives −2π and therefore false.
    return sum > SketchPi;
}

// ---- contour edits ----

void ReverseContour(Polygon2 &contour)
{
    if (contour.GetCount() < 3)
        return;
    // The vertex k steps after the current one trades positions with the one k steps before it.
    Vertex2 *forward = contour.GetNext();
    Vertex2 *backward = contour.GetPrev();
    // The current vertex keeps its point, and so does the opposite one when the count is even: A B
    // C D becomes A D C B after one swap.
    for (int32_t k = 1; k <= (contour.GetCount() - 1) / 2; ++k) {
        const Point2 p = forward->GetPoint();
        forward->SetPoint(backward->GetPoint());
        backward->SetPoint(p);
        forward = forward->Next();
        backward = backward->Prev();
    }
}

void CopyContour(Polygon2 &source, Polygon2 &destination)
{
    // Copying starts one past the current vertex, so the source's current point is added last and
    // ends up current in the destination too. The source is not moved.
    const Vertex2 *v = source.GetFirst();
    for (int32_t i = 0; i < source.GetCount(); ++i) {
        v = v->Next();
        destination.AddVertex(v->GetPoint());
    }
}

// On equal distances the pair found first is kept. If either ring is empty, v and w are not
// written and 0 is returned.
float NearestVertexPair(Polygon2 &p, Polygon2 &q, Vertex2 *&v, Vertex2 *&w)
{
    bool first = true;
    float best = 0.0f;
    // The squared distance of the best pair: a pair farther than that cannot win, so its
    // distance is not worked out.
    double bestSquared = 0.0;
    // The box of q: a vertex of p farther from the box than the best pair has no better pair.
    float minX = 0.0f, maxX = 0.0f, minY = 0.0f, maxY = 0.0f;
    Vertex2 *b0 = q.GetFirst();
    for (int32_t j = 0; j < q.GetCount(); ++j, b0 = b0->Next()) {
        const Point2 pb = b0->GetPoint();
        minX = j == 0 ? pb.x : std::min(minX, pb.x);
        maxX = j == 0 ? pb.x : std::max(maxX, pb.x);
        minY = j == 0 ? pb.y : std::min(minY, pb.y);
        maxY = j == 0 ? pb.y : std::max(maxY, pb.y);
    }
    Vertex2 *a = p.GetFirst();
    for (int32_t i = 0; i < p.GetCount(); ++i, a = a->Next()) {
        const Point2 pa = a->GetPoint();
        if (!first) {
            // Distance from the vertex to the box along x, zero within its span: for a box from 2
            // to 5, x = 1 gives 1 and x = 7 gives 2.
            const double bx = std::max({double(minX) - pa.x, 0.0, double(pa.x) - maxX});
            const double by = std::max({double(minY) - pa.y, 0.0, double(pa.y) - maxY});
            if (bx * bx + by * by > bestSquared)
                continue;
        }
        Vertex2 *b = q.GetFirst();
        for (int32_t j = 0; j < q.GetCount(); ++j, b = b->Next()) {
            const Point2 pb = b->GetPoint();
            const double dx = double(pa.x) - pb.x, dy = double(pa.y) - pb.y;
            const double squared = dx * dx + dy * dy;
            if (!first && squared > bestSquared)
                continue;
            const float d = float(Distance(pa, pb));
            if (first || d < best) {
                first = false;
                best = d;
                bestSquared = squared;
                v = a;
                w = b;
            }
        }
    }
    return best;
}

// Each ring is added with its starting vertex repeated at the end, so rings of 4 and 3 vertices
// give 9. With an empty result to begin with, the ring runs from v to w after p and closes from w
// to v after q.
void BridgeContours(Polygon2 &p, Polygon2 &q, Vertex2 *v, Vertex2 *w, Polygon2 &result)
{
    auto addRing = [&result](Polygon2 &contour, Vertex2 *from) {
        contour.SetFirst(from);
        for (int32_t i = 0; i <= contour.GetCount(); ++i) {
            result.AddVertex(contour.GetPoint());
            contour.StepVertex(Forward);
        }
    };
    addRing(p, v);
    addRing(q, w);
}

namespace {

// Direction is ignored and ends are compared by value, so an edge walked once each way counts as
// two.
int EdgeOccurrences(const Polygon2 &contour, const Point2 &a, const Point2 &b)
{
    int occurrences = 0;
    const Vertex2 *v = contour.GetFirst();
    for (int32_t i = 0; i < contour.GetCount(); ++i, v = v->Next()) {
        const Point2 from = v->GetPoint();
        const Point2 to = v->Next()->GetPoint();
        if ((from == a && to == b) || (from == b && to == a))
            ++occurrences;
    }
    return occurrences;
}

} // namespace

bool EdgeOccursOnce(Polygon2 &contour, const Point2 &a, const Point2 &b) { return EdgeOccurrences(contour, a, b) == 1; }

// True for a bridge edge, which the joined ring passes once in each direction.
bool EdgeOccursTwice(Polygon2 &contour, const Point2 &a, const Point2 &b) { return EdgeOccurrences(contour, a, b) == 2; }

} // namespace TRIANG2
