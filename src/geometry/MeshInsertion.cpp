// Delaunay insertion of the contour points into the enclosing rectangle.
#include "geometry/MeshGenerator.h"

#include "geometry/HilbertCurve.h"

#include "framework/Error.h"

#include <algorithm>
#include <array>

namespace Triangulate {

#define MG_INTERNAL(text) ExceptInter(QStringLiteral(text), __FILE__, __LINE__)

namespace {
} // namespace

void HGrid::InitTriangles()
{
    NK_CHECK(!FPoints.empty());
    // Enclosing rectangle: the bounding box grown by a fifth of its size on every side.
    Vect2D vmin = FPoints.front(), vmax = FPoints.front();
    for (const HGrdPnt &p : FPoints) {
        vmin = Vect2D(std::min(vmin.X(), p.X()), std::min(vmin.Y(), p.Y()));
        vmax = Vect2D(std::max(vmax.X(), p.X()), std::max(vmax.Y(), p.Y()));
    }
    const Vect2D d((vmax.X() - vmin.X()) / 5.0, (vmax.Y() - vmin.Y()) / 5.0);
    vmin -= d;
    vmax += d;
    FRect = {vmin, vmax};

    const Vect2D corners[4] = {vmin, {vmax.X(), vmin.Y()}, vmax, {vmin.X(), vmax.Y()}};
    for (int i = 0; i < 4; ++i) {
        HGrdPnt p;
        p[0] = corners[i].X();
        p[1] = corners[i].Y();
        FPoints.push_back(p);
        FCorners[i] = IterGPnt(FPoints.size() - 1);
    }

    // n points in a triangulated rectangle make 2n + 2 triangles.
    FTris.reserve(2 * FPoints.size() + 8);
    const IterGCell t1 = NewTri(), t2 = NewTri();
    FTris[t1].Pnt = {FCorners[0], FCorners[1], FCorners[2]};
    FTris[t2].Pnt = {FCorners[2], FCorners[3], FCorners[0]};
    FTris[t1].Cell[2] = t2;
    FTris[t2].Cell[2] = t1;
    FLastTri = t2;

    // Points enter along a Hilbert curve over the rectangle: each lies next to the one
    // before, so the walk to it is short and its cavity stays small whatever the contours.
    std::vector<bool> used(FPoints.size(), false);
    for (const HFront &front : FFronts)
        for (const HFroSeg &seg : front.Segments)
            used[seg.End] = true;
    // By curve position, equal positions by point: the points are taken in point order and
    // sorted stably by the position's four bytes, lowest first.
    const double sx = 65535.0 / std::max(vmax.X() - vmin.X(), 1e-300);
    const double sy = 65535.0 / std::max(vmax.Y() - vmin.Y(), 1e-300);
    std::vector<std::pair<std::uint32_t, IterGPnt>> order, sorted;
    order.reserve(size_t(FInputPointCount));
    for (IterGPnt pnt = 0; pnt < FInputPointCount; ++pnt)
        if (used[size_t(pnt)]) {
            const HGrdPnt &p = FPoints[size_t(pnt)];
            const auto x = std::uint32_t(std::clamp((p.X() - vmin.X()) * sx, 0.0, 65535.0));
            const auto y = std::uint32_t(std::clamp((p.Y() - vmin.Y()) * sy, 0.0, 65535.0));
            order.emplace_back(HilbertIndex(x, y), pnt); // below 2^32 for a 2^16 x 2^16 grid
        }
    sorted.resize(order.size());
    for (int shift = 0; shift < 32; shift += 8) {
        std::array<size_t, 257> start{};
        for (const auto &e : order)
            ++start[((e.first >> shift) & 0xFF) + 1];
        for (size_t b = 1; b < start.size(); ++b)
            start[b] += start[b - 1];
        for (const auto &e : order)
            sorted[start[(e.first >> shift) & 0xFF]++] = e;
        order.swap(sorted);
    }
    for (const auto &[key, pnt] : order)
        InsertPoint(pnt);
}

// In line in the walk, which takes most of its time.
__attribute__((always_inline)) inline IterGCell HGrid::NextCell(IterGCell t, const Vect2D &p) const
{
    const HGrdTri &tri = FTris[t];
    for (int i = 0; i < NUM_TRI; ++i) {
        if (tri.Cell[i] == NONE)
            continue;
        const Vect2D &a = FPoints[tri.Pnt[i]], &b = FPoints[tri.Pnt[Next3(i)]];
        const double ex = b.X() - a.X(), ey = b.Y() - a.Y();
        const double mx = (a.X() + b.X()) / 2, my = (a.Y() + b.Y()) / 2;
        if (-ey * (p.X() - mx) + ex * (p.Y() - my) < 0)
            return tri.Cell[i];
    }
    return NONE;
}

IterGCell HGrid::Locate(const Vect2D &p) const
{
    // Points come along a Hilbert curve, so the walk starts from the triangle made last,
    // which lies next to the previous point.
    IterGCell t = FLastTri != NONE ? FLastTri : FHead;
    for (int steps = 0; steps <= FLiveCount + 3; ++steps) {
        const IterGCell next = NextCell(t, p);
        if (next == NONE)
            return t;
        t = next;
    }
    throw MG_INTERNAL("InsertPoint - the walk to the point does not end");
}

namespace {

template <class Real>
__attribute__((always_inline)) inline Real InCircleDeterminant(const Vect2D &a, const Vect2D &b, const Vect2D &c, const Vect2D &p, Real *permanent)
{
    const Real adx = Real(a.X()) - p.X(), ady = Real(a.Y()) - p.Y();
    const Real bdx = Real(b.X()) - p.X(), bdy = Real(b.Y()) - p.Y();
    const Real cdx = Real(c.X()) - p.X(), cdy = Real(c.Y()) - p.Y();
    const Real alift = adx * adx + ady * ady, blift = bdx * bdx + bdy * bdy, clift = cdx * cdx + cdy * cdy;
    const Real bc = bdx * cdy - cdx * bdy, ca = cdx * ady - adx * cdy, ab = adx * bdy - bdx * ady;
    if (permanent)
        *permanent = (std::fabs(bdx * cdy) + std::fabs(cdx * bdy)) * alift +
                     (std::fabs(cdx * ady) + std::fabs(adx * cdy)) * blift +
                     (std::fabs(adx * bdy) + std::fabs(bdx * ady)) * clift;
    return alift * bc + blift * ca + clift * ab;
}

// Seldom needed, so kept out of the line of the double test.
__attribute__((noinline, cold)) bool IsInsideByLongDouble(const Vect2D &a, const Vect2D &b, const Vect2D &c, const Vect2D &p)
{
    return InCircleDeterminant<long double>(a, b, c, p, nullptr) > 0;
}

} // namespace

// In line in the cavity's search, which asks it of every triangle it meets.
__attribute__((always_inline)) inline bool HGrid::IsInsideCircle(IterGCell t, const Vect2D &p) const
{
    // The in-circle determinant relative to p: the same strict test as comparing distances
    // to the circumcentre, without its cancellation. Doubles decide when the result is
    // clear of their rounding error, extended precision otherwise.
    const HGrdTri &tri = FTris[t];
    const Vect2D &a = FPoints[tri.Pnt[0]], &b = FPoints[tri.Pnt[1]], &c = FPoints[tri.Pnt[2]];
    double permanent = 0;
    const double det = InCircleDeterminant<double>(a, b, c, p, &permanent);
    const double bound = 1.1102230246251577e-15 * permanent; // (10 + 96 eps) eps, eps = 2^-53
    if (det > bound)
        return true;
    if (det < -bound)
        return false;
    return IsInsideByLongDouble(a, b, c, p);
}

// The edge of t that borders the neighbour (the last, as every edge is asked).
__attribute__((always_inline)) inline int HGrid::EdgeTo(IterGCell t, IterGCell neighbour) const
{
    const HGrdTri &tri = FTris[t];
    int k = -1;
    for (int i = 0; i < NUM_TRI; ++i)
        if (tri.Cell[i] == neighbour)
            k = i;
    NK_CHECK_TEXT(k >= 0 && neighbour != NONE, "0");
    return k;
}

// In line in the cavity's search, which asks it of every triangle inside the circle.
__attribute__((always_inline)) inline bool HGrid::IsVisibleAcross(IterGCell t, int k, const Vect2D &p) const
{
    const HGrdTri &tri = FTris[t];
    // Edge k runs from corner k to corner k+1; q is the corner opposite it.
    const Vect2D &a = FPoints[tri.Pnt[k]], &b = FPoints[tri.Pnt[Next3(k)]];
    const Vect2D &q = FPoints[tri.Pnt[Next3(Next3(k))]];
    const double ux = a.X() - q.X(), uy = a.Y() - q.Y();
    const double wx = b.X() - q.X(), wy = b.Y() - q.Y();
    const double vx = p.X() - q.X(), vy = p.Y() - q.Y();
    const double c1 = ux * vy - uy * vx;
    const double c2 = wx * vy - wy * vx;
    return c1 * c2 <= ZERO;
}

bool HGrid::IsVisible(IterGCell t, IterGCell neighbour, const Vect2D &p) const
{
    return IsVisibleAcross(t, EdgeTo(t, neighbour), p);
}

bool HGrid::RemoveCells(IterGCell cell, const Vect2D &p, size_t &count, size_t &last)
{
    if (!IsInsideCircle(cell, p))
        return false;

    // Depth first over the cavity, each triangle's edges counter-clockwise from the one it
    // was entered by (the first triangle's from edge 0), so the cavity's edges come out as
    // one chain, each ending where the next starts. Each triangle is removed after its
    // subtree; an explicit stack keeps deep cavities off the call stack.
    // The fan is made in the order of the plain traversal (edges 0, 1, 2 of every triangle,
    // the entry left out), whose chain ends on the edge it reached last. That edge lies on
    // the path through the last edge of every triangle: it is remembered as `last`.
    // The stack and the edges live in kept buffers through local pointers and counts: a
    // vector's own end, written back on every push, sat in the line of every step.
    Frame *stack = FCavityStack.data();
    size_t depth = 0;
    HFroSeg *segs = FCavity.data();
    count = 0;
    auto push = [&](const Frame &frame) {
        if (depth == FCavityStack.size()) {
            FCavityStack.resize(2 * depth + 16);
            stack = FCavityStack.data();
        }
        stack[depth++] = frame;
    };
    push({cell, 0, 3, 2, true});
    FTris[cell].Visit = FVisit;
    last = size_t(-1);
    while (depth > 0) {
        Frame &f = stack[depth - 1];
        if (f.left == 0) {
            // No unlinking: every triangle that stays beside the cavity is linked to its new
            // fan triangle below, and the cavity's own triangles all go.
            EraseTri(f.cell);
            --depth;
            continue;
        }
        const int i = f.edge;
        f.edge = std::int8_t(Next3(i));
        --f.left;
        const bool onLastPath = f.lastPath && i == f.lastEdge;
        const IterGCell from = f.cell;
        IterGCell n = FTris[from].Cell[i];
        if (n != NONE && FTris[n].Outer == 1)
            n = NONE; // flagged triangles are never removed
        if (n != NONE && FTris[n].Visit == FVisit) // reached twice: the cavity has a hole
            throw MG_INTERNAL("InsertPoint - the cavity of a point is not simply connected");
        const int entry = n == NONE || !IsInsideCircle(n, p) ? -1 : EdgeTo(n, from);
        if (entry < 0 || !IsVisibleAcross(n, entry, p)) {
            const HGrdTri &tri = FTris[from];
            if (onLastPath)
                last = count;
            if (count == FCavity.size()) {
                FCavity.resize(2 * count + 16);
                segs = FCavity.data();
            }
            segs[count++] = HFroSeg{tri.Pnt[i], tri.Pnt[Next3(i)], NONE, tri.Cell[i], 0};
            continue;
        }
        FTris[n].Visit = FVisit;
        push({n, std::int8_t(Next3(entry)), 2, std::int8_t(entry == 2 ? 1 : 2), onLastPath}); // f is not used after this
    }
    return true;
}

void HGrid::InsertPoint(IterGPnt pnt)
{
    const Vect2D p = FPoints[pnt];
    const IterGCell found = Locate(p);

    ++FVisit;
    const int before = FLiveCount;
    size_t count = 0, last = 0;
    if (!RemoveCells(found, p, count, last))
        return; // empty cavity: nothing changes
    const HFroSeg *segs = FCavity.data();
    const int removed = before - FLiveCount;
    // A cavity without inner points bounds a fan of removed + 2 triangles.
    if (int(count) != removed + 2)
        throw MG_INTERNAL("InsertPoint - the cavity of a point is not simply connected");
    // A boundary that passes a point twice would give overlapping fan triangles.
    if (FEndSeen.size() < FPoints.size())
        FEndSeen.resize(FPoints.size(), 0);
    for (size_t k = 0; k < count; ++k) {
        if (FEndSeen[size_t(segs[k].End)] == FVisit)
            throw MG_INTERNAL("InsertPoint - the cavity boundary is not one closed chain");
        FEndSeen[size_t(segs[k].End)] = FVisit;
    }
    NK_CHECK(last < count);

    // The fan from the edge after `last` round to it.
    IterGCell first = NONE, previous = NONE;
    for (size_t k = 0, at = last + 1; k < count; ++k, ++at) {
        const HFroSeg &seg = segs[at < count ? at : at - count];
        if (!IsCounterClockwise(seg.Start, seg.End, pnt))
            throw MG_INTERNAL("InsertPoint - a new triangle would be flat or turned");
        const IterGCell t = NewTri();
        HGrdTri &tri = FTris[t];
        tri.Pnt = {seg.Start, seg.End, pnt};
        tri.Cell[0] = seg.Neighbour;
        if (seg.Neighbour != NONE) {
            // The neighbour runs the shared edge the other way, from the segment's end.
            HGrdTri &n = FTris[seg.Neighbour];
            n.Cell[n.Pnt[0] == seg.End ? 0 : (n.Pnt[1] == seg.End ? 1 : 2)] = t;
        }
        if (previous != NONE) {
            FTris[t].Cell[2] = previous;
            FTris[previous].Cell[1] = t;
        } else {
            first = t;
        }
        previous = t;
    }
    FTris[first].Cell[2] = previous;
    FTris[previous].Cell[1] = first;
    FLastTri = previous;
}

} // namespace Triangulate
