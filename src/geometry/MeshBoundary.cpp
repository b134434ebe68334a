// Recovery of the contour edges and removal of the triangles outside the contours.
#include "geometry/MeshGenerator.h"

#include "framework/Error.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace Triangulate {

#define MG_INTERNAL(text) ExceptInter(QStringLiteral(text), __FILE__, __LINE__)

namespace {


// Whether the edge C–D crosses the open segment A–B (or touches it from one side).
bool IsCrossing(const Vect2D &a, const Vect2D &b, const Vect2D &c, const Vect2D &d)
{
    const Vect2D vv = b - a;
    const double len = vv.module();
    NK_CHECK_TEXT(std::fabs(len) > ZERO, "fabs( vv.module() ) > ZERO");
    auto along = [&](const Vect2D &p) { return (vv.X() * (p.X() - a.X()) + vv.Y() * (p.Y() - a.Y())) / len; };
    auto side = [&](const Vect2D &p) { return (vv.X() * (p.Y() - a.Y()) - vv.Y() * (p.X() - a.X())) / len; };
    const double xc = along(c), xd = along(d), yc = side(c), yd = side(d);
    if (std::fabs(yd - yc) < ZERO)
        return false;
    const double x0 = xc - (xd - xc) / (yd - yc) * yc;
    if (x0 <= 0 || len <= x0)
        return false;
    return yc * yd < ZERO;
}

// Orders (x, position) pairs made in position order as sorting the pairs would: a stable
// radix sort by x's bits (ties stay in position order), without a comparison per step.
void SortPointsByX(std::vector<std::pair<double, IterGPnt>> &points)
{
    const auto key = [](double x) {
        x += 0.0; // -0 and 0 are equal x: one key
        std::uint64_t bits;
        std::memcpy(&bits, &x, sizeof bits);
        return bits >> 63 ? ~bits : bits | (std::uint64_t(1) << 63);
    };
    std::vector<std::pair<std::uint64_t, IterGPnt>> order(points.size()), sorted(points.size());
    for (size_t k = 0; k < points.size(); ++k)
        order[k] = {key(points[k].first), IterGPnt(k)};
    for (int shift = 0; shift < 64; shift += 8) {
        std::array<size_t, 257> start{};
        for (const auto &e : order)
            ++start[((e.first >> shift) & 0xFF) + 1];
        if (std::find(start.begin() + 1, start.end(), points.size()) != start.end())
            continue; // every key has the same byte here
        for (size_t b = 1; b < start.size(); ++b)
            start[b] += start[b - 1];
        for (const auto &e : order)
            sorted[start[(e.first >> shift) & 0xFF]++] = e;
        order.swap(sorted);
    }
    std::vector<std::pair<double, IterGPnt>> byX(points.size());
    for (size_t k = 0; k < order.size(); ++k)
        byX[k] = points[size_t(order[k].second)];
    points.swap(byX);
}

} // namespace

IterGCell HGrid::NextCell(IterGCell t, const HFroSeg &seg, IterGCell previous) const
{
    const HGrdTri &tri = FTris[t];
    const Vect2D &a = FPoints[seg.Start], &b = FPoints[seg.End];
    if (previous != NONE) {
        for (int i = 0; i < NUM_TRI; ++i)
            if (tri.Cell[i] != previous &&
                IsCrossing(a, b, FPoints[tri.Pnt[i]], FPoints[tri.Pnt[Next3(i)]]))
                return tri.Cell[i];
        return NONE;
    }
    int k = -1; // the segment's start is corner k; the candidate edge is the one opposite
    for (int i = 0; i < NUM_TRI; ++i)
        if (tri.Pnt[i] == seg.Start)
            k = i;
    if (k < 0)
        throw MG_INTERNAL("NextCell - seg: node not found");
    const int edge = Next3(k);
    const IterGPnt c = tri.Pnt[edge], d = tri.Pnt[Next3(edge)];
    if (seg.End == c || seg.End == d)
        return NONE;
    return IsCrossing(a, b, FPoints[c], FPoints[d]) ? tri.Cell[edge] : NONE;
}

void HGrid::SwapTriangles(IterGCell t1, IterGCell t2)
{
    HGrdTri &T1 = FTris[t1];
    HGrdTri &T2 = FTris[t2];
    int k1 = -1, k2 = -1;
    for (int i = 0; i < NUM_TRI; ++i) {
        if (T1.Cell[i] == t2)
            k1 = i;
        if (T2.Cell[i] == t1)
            k2 = i;
    }
    NK_CHECK_TEXT(k1 >= 0 && k2 >= 0, "itri1 != NULL && itri2 != NULL");
    // T1 runs a, b, c with the shared edge a–b; T2 runs b, a, d.
    const IterGPnt a = T1.Pnt[k1], b = T1.Pnt[Next3(k1)], c = T1.Pnt[Prev3(k1)];
    const IterGPnt d = T2.Pnt[Prev3(k2)];
    const IterGCell nbc = T1.Cell[Next3(k1)], nca = T1.Cell[Prev3(k1)];
    const IterGCell nad = T2.Cell[Next3(k2)], ndb = T2.Cell[Prev3(k2)];

    T1.Pnt = {d, c, a};
    T1.Cell = {t2, nca, nad};
    T2.Pnt = {c, d, b};
    T2.Cell = {t1, ndb, nbc};

    auto relink = [&](IterGCell n, IterGCell from, IterGCell to) {
        if (n == NONE)
            return;
        for (IterGCell &ref : FTris[n].Cell)
            if (ref == from) {
                ref = to;
                return;
            }
        NK_CHECK_TEXT(false, "0");
    };
    relink(nad, t2, t1);
    relink(nbc, t1, t2);
}

template <class F> bool HGrid::AnyAround(IterGPnt s, F stop) const
{
    const IterGCell start = FPointTri[s];
    if (start == NONE)
        return false;
    auto cornerOf = [&](IterGCell t) {
        const HGrdTri &tri = FTris[t];
        return tri.Pnt[0] == s ? 0 : (tri.Pnt[1] == s ? 1 : 2);
    };
    // Turn one way through the edges leaving s; a contour point is inside the enclosing
    // rectangle, so the turn normally closes. Otherwise turn the other way as well.
    int seen = 0;
    IterGCell t = start;
    do {
        if (stop(t))
            return true;
        ++seen;
        t = FTris[t].Cell[cornerOf(t)];
    } while (t != NONE && t != start && seen <= FLiveCount);
    if (t == NONE)
        for (t = FTris[start].Cell[Prev3(cornerOf(start))]; t != NONE && seen <= FLiveCount;
             t = FTris[t].Cell[Prev3(cornerOf(t))]) {
            if (stop(t))
                return true;
            ++seen;
        }
    return false;
}

void HGrid::TrianglesAround(IterGPnt s, std::vector<IterGCell> &out) const
{
    out.clear();
    AnyAround(s, [&out](IterGCell t) {
        out.push_back(t);
        return false;
    });
}

bool HGrid::HasEdge(IterGPnt s, IterGPnt e) const
{
    // Ends at the first triangle that has e: nearly every contour segment is an edge already.
    return AnyAround(s, [&](IterGCell t) {
        const HGrdTri &tri = FTris[t];
        return tri.Pnt[0] == e || tri.Pnt[1] == e || tri.Pnt[2] == e;
    });
}

void HGrid::RestoreSegment(HFroSeg &seg, std::vector<IterGCell> &around)
{
    IterGCell cur = NONE, next = NONE;
    for (IterGCell t : around) {
        next = NextCell(t, seg, NONE);
        if (next != NONE) {
            cur = t;
            break;
        }
    }
    if (cur == NONE)
        throw MG_INTERNAL("CheckBoundIntegr - a contour segment cannot be started");

    auto remember = [&](IterGCell t) {
        for (IterGPnt p : FTris[t].Pnt)
            FPointTri[p] = t;
    };
    const Vect2D s = FPoints[seg.Start];
    std::vector<IterGCell> stack;
    // Each flip or step moves the walk on; far more steps than triangles means it circles.
    const long long limit = 10LL * FLiveCount + 100;
    long long steps = 0;
    while (cur != NONE && next != NONE) {
        if (++steps > limit)
            throw MG_INTERNAL("CheckBoundIntegr - the flip walk along a contour segment makes no progress");
        if (IsVisible(next, cur, s)) {
            SwapTriangles(cur, next);
            remember(cur);
            remember(next);
            if (stack.empty()) {
                IterGCell newCur = NONE, newNext = NONE;
                if (const IterGCell it = NextCell(cur, seg, NONE); it != NONE) {
                    newCur = cur;
                    newNext = it;
                }
                if (const IterGCell it = NextCell(next, seg, NONE); it != NONE) {
                    newCur = next;
                    newNext = it;
                }
                cur = newCur;
                next = newNext;
            } else {
                cur = stack.back();
                stack.pop_back();
                next = NextCell(cur, seg, stack.empty() ? NONE : stack.back());
            }
        } else {
            stack.push_back(cur);
            const IterGCell oldNext = next;
            next = NextCell(oldNext, seg, cur);
            cur = oldNext;
            if (next == NONE)
                throw MG_INTERNAL("CheckBoundIntegr - the flip walk lost the contour segment (itr2 != NULL)");
        }
    }
    seg.Restored = 1;
}

bool HGrid::SplitAtPointsInside(HFront &front, size_t k)
{
    // A contour point lying inside the segment (a hole touching a wall between its corners)
    // keeps the segment from ever becoming an edge; the two pieces on either side can.
    const HFroSeg seg = front.Segments[k];
    const Vect2D &s = FPoints[seg.Start], &e = FPoints[seg.End];
    const double ex = e.X() - s.X(), ey = e.Y() - s.Y(), length2 = ex * ex + ey * ey;
    if (FByX.empty()) { // the contour points by x, to look only between the segment's ends
        FByX.resize(size_t(FInputPointCount));
        for (IterGPnt v = 0; v < FInputPointCount; ++v)
            FByX[size_t(v)] = {FPoints[v].X(), v};
        SortPointsByX(FByX); // the keys side by side: no look-up per step
    }
    auto first = std::lower_bound(FByX.begin(), FByX.end(), std::min(s.X(), e.X()),
                                  [](const std::pair<double, IterGPnt> &v, double x) { return v.first < x; });
    std::vector<std::pair<double, IterGPnt>> inside;
    for (auto it = first; it != FByX.end() && it->first <= std::max(s.X(), e.X()); ++it) {
        const IterGPnt v = it->second;
        if (v == seg.Start || v == seg.End || Orientation(seg.Start, seg.End, v) != 0)
            continue;
        const double along = (FPoints[v].X() - s.X()) * ex + (FPoints[v].Y() - s.Y()) * ey;
        if (along > 0 && along < length2)
            inside.emplace_back(along, v);
    }
    if (inside.empty())
        return false;
    std::sort(inside.begin(), inside.end());
    std::vector<HFroSeg> pieces;
    IterGPnt from = seg.Start;
    for (const auto &[along, v] : inside) {
        pieces.push_back(HFroSeg{from, v, NONE, NONE, 0});
        from = v;
    }
    pieces.push_back(HFroSeg{from, seg.End, NONE, NONE, 0});
    front.Segments.erase(front.Segments.begin() + std::ptrdiff_t(k));
    front.Segments.insert(front.Segments.begin() + std::ptrdiff_t(k), pieces.begin(), pieces.end());
    return true;
}

void HGrid::CheckBoundIntegr()
{
    FPointTri.assign(FPoints.size(), NONE);
    for (IterGCell t = FHead; t != NONE; t = FTris[t].Next)
        for (IterGPnt p : FTris[t].Pnt)
            FPointTri[p] = t;

    std::vector<IterGCell> around;
    for (HFront &front : FFronts)
        for (size_t k = 0; k < front.Segments.size(); ++k) {
            HFroSeg &seg = front.Segments[k];
            if (HasEdge(seg.Start, seg.End))
                continue;
            TrianglesAround(seg.Start, around);
            if (SplitAtPointsInside(front, k)) {
                --k; // the first piece is examined next
                continue;
            }
            RestoreSegment(seg, around);
            if (!HasEdge(seg.Start, seg.End))
                throw MG_INTERNAL("CheckBoundIntegr - a contour segment was not restored");
        }
}

void HGrid::FlagOuterTris()
{
    // Even-odd rule over all contour segments: a path from outside changes between inside
    // and outside at every contour segment it crosses. All segments are triangle edges by
    // now, so the parity spreads from triangle to neighbour, flipping across an edge that
    // carries an odd number of segments. This is the ray-crossing count of every centroid,
    // taken without the rounding of the ray tests.
    // The segments leaving every point, so each triangle edge looks up its own segments.
    NK_CHECK(FPointTri.size() == FPoints.size()); // kept up to date by CheckBoundIntegr
    std::vector<std::int32_t> first(FPoints.size() + 1, 0);
    size_t segments = 0;
    for (const HFront &front : FFronts)
        for (const HFroSeg &seg : front.Segments) {
            ++first[size_t(seg.Start) + 1];
            ++segments;
        }
    for (size_t p = 1; p < first.size(); ++p)
        first[p] += first[p - 1];
    std::vector<IterGPnt> ends(segments);
    {
        std::vector<std::int32_t> fill(first.begin(), first.end() - 1);
        for (const HFront &front : FFronts)
            for (const HFroSeg &seg : front.Segments)
                ends[size_t(fill[size_t(seg.Start)]++)] = seg.End;
    }
    // Nearly every point starts one segment: its end is looked up directly.
    constexpr IterGPnt Several = -2;
    std::vector<IterGPnt> onlyEnd(size_t(FInputPointCount), NONE);
    for (IterGPnt p = 0; p < FInputPointCount; ++p) {
        const std::int32_t n = first[size_t(p) + 1] - first[size_t(p)];
        onlyEnd[size_t(p)] = n == 0 ? NONE : (n == 1 ? ends[size_t(first[size_t(p)])] : Several);
    }
    auto count = [&](IterGPnt a, IterGPnt b) {
        const IterGPnt only = onlyEnd[size_t(a)];
        if (only != Several)
            return only == b ? 1 : 0;
        int n = 0;
        for (std::int32_t k = first[size_t(a)]; k < first[size_t(a) + 1]; ++k)
            n += ends[size_t(k)] == b;
        return n;
    };
    // Bit i: edge i carries an odd number of segments, either way. Every segment must be
    // found as an edge running its way (the triangle on its left).
    // The live triangles in storage order (no pass below depends on the order of the list).
    std::vector<std::uint8_t> contourEdges(FTris.size(), 0);
    size_t found = 0;
    for (IterGCell t = 0; t < IterGCell(FTris.size()); ++t) {
        const HGrdTri &tri = FTris[t];
        if (!tri.Alive)
            continue;
        for (int i = 0; i < NUM_TRI; ++i) {
            const IterGPnt a = tri.Pnt[i], b = tri.Pnt[Next3(i)];
            if (a >= FInputPointCount || b >= FInputPointCount)
                continue;
            const int along = count(a, b);
            found += size_t(along);
            if ((along + count(b, a)) & 1)
                contourEdges[t] |= std::uint8_t(1 << i);
        }
    }
    // A walk may flip away an edge restored earlier only where contours cross.
    if (found != segments)
        throw MG_INTERNAL("FlagOuterTris - a contour segment is no edge: contours cross each other");
    const IterGCell cornerTri = FPointTri[FCorners[0]];
    FPointTri.clear();

    for (HGrdTri &tri : FTris)
        tri.Count = -1;
    // A corner of the enclosing rectangle lies outside every contour.
    const IterGCell start = cornerTri;
    NK_CHECK_TEXT(start != NONE && FTris[start].Alive &&
                      (FTris[start].Pnt[0] == FCorners[0] || FTris[start].Pnt[1] == FCorners[0] ||
                       FTris[start].Pnt[2] == FCorners[0]),
                  "ptri");
    std::vector<IterGCell> queue{start};
    FTris[start].Count = 0;
    while (!queue.empty()) {
        const IterGCell t = queue.back();
        queue.pop_back();
        for (int i = 0; i < NUM_TRI; ++i) {
            const IterGCell n = FTris[t].Cell[i];
            if (n == NONE)
                continue;
            const int parity = FTris[t].Count ^ ((contourEdges[t] >> i) & 1);
            if (FTris[n].Count == -1) {
                FTris[n].Count = parity;
                queue.push_back(n);
            } else if (FTris[n].Count != parity) {
                throw MG_INTERNAL("FlagOuterTris - the contours do not bound regions consistently");
            }
        }
    }

    for (HGrdTri &tri : FTris) {
        if (!tri.Alive)
            continue;
        if (tri.Count == -1)
            throw MG_INTERNAL("FlagOuterTris - a triangle cannot be reached");
        tri.Outer = tri.Count == 1 ? 0 : 1;
    }
}

void HGrid::RemoveOuterTris()
{
    for (IterGCell t = FHead; t != NONE;) {
        const IterGCell next = FTris[t].Next;
        if (FTris[t].Outer != 0) {
            UnlinkNeighbours(t);
            EraseTri(t);
        }
        t = next;
    }
    // The corner points were appended after all contour points.
    for (IterGPnt &corner : FCorners)
        corner = NONE;
    FPoints.resize(FInputPointCount);
}

} // namespace Triangulate
