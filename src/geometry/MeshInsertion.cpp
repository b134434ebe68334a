// Delaunay insertion of the contour points into the enclosing rectangle.
#include "geometry/MeshGenerator.h"

#include "framework/Error.h"

namespace Triangulate {

#define MG_INTERNAL(text) ExceptInter(QStringLiteral(text), __FILE__, __LINE__)

namespace {
inline int Next3(int i) { return i == 2 ? 0 : i + 1; }
} // namespace

void HGrid::InitTriangles()
{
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

    const IterGCell t1 = NewTri(), t2 = NewTri();
    FTris[t1].Pnt = {FCorners[0], FCorners[1], FCorners[2]};
    FTris[t2].Pnt = {FCorners[2], FCorners[3], FCorners[0]};
    FTris[t1].Cell[2] = t2;
    FTris[t2].Cell[2] = t1;
    SetCircCenter(t1);
    SetCircCenter(t2);
    FLastTri = t2;

    // Points enter in contour order, each contour's first point last.
    std::vector<bool> inserted(FPoints.size(), false);
    for (const HFront &front : FFronts)
        for (const HFroSeg &seg : front.Segments)
            if (!inserted[seg.End]) {
                inserted[seg.End] = true;
                InsertPoint(seg.End);
            }
}

IterGCell HGrid::NextCell(IterGCell t, const Vect2D &p) const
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
    // Contour points come in order, so the walk starts from the triangle made last,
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

bool HGrid::IsInsideCircle(IterGCell t, const Vect2D &p) const
{
    // The in-circle determinant relative to p, in extended precision: the same strict
    // test as comparing distances to the circumcentre, without its cancellation.
    const HGrdTri &tri = FTris[t];
    long double m[3][3];
    for (int i = 0; i < NUM_TRI; ++i) {
        const long double dx = static_cast<long double>(FPoints[tri.Pnt[i]].X()) - p.X();
        const long double dy = static_cast<long double>(FPoints[tri.Pnt[i]].Y()) - p.Y();
        m[i][0] = dx;
        m[i][1] = dy;
        m[i][2] = dx * dx + dy * dy;
    }
    const long double det = m[0][0] * (m[1][1] * m[2][2] - m[2][1] * m[1][2]) -
                            m[1][0] * (m[0][1] * m[2][2] - m[2][1] * m[0][2]) +
                            m[2][0] * (m[0][1] * m[1][2] - m[1][1] * m[0][2]);
    return det > 0;
}

bool HGrid::IsVisible(IterGCell t, IterGCell neighbour, const Vect2D &p) const
{
    const HGrdTri &tri = FTris[t];
    int k = -1;
    for (int i = 0; i < NUM_TRI; ++i)
        if (tri.Cell[i] == neighbour)
            k = i;
    NK_CHECK_TEXT(k >= 0 && neighbour != NONE, "0");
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

HFroSeg HGrid::NewSegment(int i, IterGCell t) const
{
    NK_CHECK_TEXT(i >= 0 && i < NUM_TRI, "0");
    const HGrdTri &tri = FTris[t];
    return HFroSeg{tri.Pnt[i], tri.Pnt[Next3(i)], t, tri.Cell[i], 0};
}

bool HGrid::RemoveCells(IterGCell cell, std::vector<HFroSeg> &segs, const Vect2D &p, IterGCell from)
{
    if (!IsInsideCircle(cell, p))
        return false;

    // Depth first over the cavity in edge order 0, 1, 2, each triangle removed after its
    // subtree; an explicit stack keeps deep cavities off the call stack.
    struct Frame {
        IterGCell cell, from;
        int edge;
    };
    std::vector<Frame> stack;
    stack.push_back({cell, from, 0});
    FTris[cell].Visit = FVisit;
    while (!stack.empty()) {
        Frame &f = stack.back();
        if (f.edge == NUM_TRI) {
            const IterGCell done = f.cell;
            stack.pop_back();
            UnlinkNeighbours(done);
            EraseTri(done);
            if (!stack.empty())
                ++stack.back().edge; // the shared edge lies inside the cavity
            continue;
        }
        const int i = f.edge;
        IterGCell n = FTris[f.cell].Cell[i];
        if (f.from != NONE && n == f.from) {
            ++f.edge;
            continue;
        }
        HFroSeg seg = NewSegment(i, f.cell);
        seg.Cell = NONE;
        if (n != NONE && FTris[n].Outer == 1)
            n = NONE; // flagged triangles are never removed
        if (n != NONE) {
            NK_CHECK_TEXT(FTris[n].Alive, "ptri");
            if (FTris[n].Visit == FVisit)
                throw MG_INTERNAL("InsertPoint - the cavity of a point is not simply connected");
        }
        if (n == NONE || !IsVisible(n, f.cell, p) || !IsInsideCircle(n, p)) {
            segs.push_back(seg);
            ++f.edge;
            continue;
        }
        FTris[n].Visit = FVisit;
        stack.push_back({n, f.cell, 0}); // f is not used after this
    }
    return true;
}

void HGrid::OrderChain(std::vector<HFroSeg> &segs) const
{
    // Every segment's end must be the next one's start, closing on the first: walk back
    // from the last segment, at most once per segment.
    const size_t count = segs.size();
    std::vector<HFroSeg> chain(count);
    std::vector<bool> used(count, false);
    chain[count - 1] = segs[count - 1];
    used[count - 1] = true;
    for (size_t k = count - 1; k > 0; --k) {
        size_t found = count;
        for (size_t j = 0; j < count && found == count; ++j)
            if (!used[j] && segs[j].End == chain[k].Start)
                found = j;
        if (found == count)
            throw MG_INTERNAL("InsertPoint - the cavity boundary is not one closed chain");
        used[found] = true;
        chain[k - 1] = segs[found];
    }
    if (chain.back().End != chain.front().Start)
        throw MG_INTERNAL("InsertPoint - the cavity boundary is not one closed chain");
    segs.swap(chain);
}

void HGrid::InsertPoint(IterGPnt pnt)
{
    const Vect2D p = FPoints[pnt];
    const IterGCell found = Locate(p);

    ++FVisit;
    const int before = FLiveCount;
    std::vector<HFroSeg> segs;
    segs.reserve(16);
    if (!RemoveCells(found, segs, p, NONE))
        return; // empty cavity: nothing changes
    const int removed = before - FLiveCount;
    // A cavity without inner points bounds a fan of removed + 2 triangles.
    if (int(segs.size()) != removed + 2)
        throw MG_INTERNAL("InsertPoint - the cavity of a point is not simply connected");
    OrderChain(segs);

    IterGCell first = NONE, previous = NONE;
    for (const HFroSeg &seg : segs) {
        if (!(Orientation(seg.Start, seg.End, pnt) > 0))
            throw MG_INTERNAL("InsertPoint - a new triangle would be flat or turned");
        const IterGCell t = NewTri();
        HGrdTri &tri = FTris[t];
        tri.Pnt = {seg.Start, seg.End, pnt};
        tri.Cell[0] = seg.Neighbour;
        SetCircCenter(t);
        if (seg.Neighbour != NONE)
            SetNeighbour(seg.Neighbour, t);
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
