/*
 * Cuts a contour into triangles by removing one corner at a time from a working copy.
 * TriangulatePolygon looks for a diagonal between corners two steps apart that starts into the
 * interior (InCone) and meets no other side (DiagonalClear), then emits the triangle and drops the
 * corner between. The interior is taken to lie left of the direction of travel, so points must run
 * counter-clockwise with y up: a clockwise square gives no ear and returns 0.
 */
#include "walls/ContourTriangulation.h"

#include <cmath>

namespace {
// Twice the signed area, positive when c lies left of a to b: (0,0), (2,0), (0,2) gives 4, and
// swapping the last two gives -4.
double Area2(FPOINT a, FPOINT b, FPOINT c)
{
    return (double(b.x) - a.x) * (double(c.y) - a.y) - (double(c.x) - a.x) * (double(b.y) - a.y);
}
bool IsLeft(FPOINT a, FPOINT b, FPOINT c) { return Area2(a, b, c) > 0; }
bool IsLeftOn(FPOINT a, FPOINT b, FPOINT c) { return Area2(a, b, c) >= 0; }
// The tolerance is on area, not distance: for points 1000 apart, the third must be within
// 0.0000001 of their line.
bool IsCollinear(FPOINT a, FPOINT b, FPOINT c) { return std::fabs(Area2(a, b, c)) < 0.0001; }

// Touching and collinear cases are refused here; SegmentsMeet catches them with LiesOnSegment.
bool CrossesProperly(FPOINT a, FPOINT b, FPOINT c, FPOINT d)
{
    if (IsCollinear(a, b, c) || IsCollinear(a, b, d) || IsCollinear(c, d, a) || IsCollinear(c, d, b)) return false;
    return IsLeft(a, b, c) != IsLeft(a, b, d) && IsLeft(c, d, a) != IsLeft(c, d, b);
}

bool Between(float lo, float hi, float v) { return lo <= hi ? lo <= v && v <= hi : hi <= v && v <= lo; }

bool LiesOnSegment(FPOINT a, FPOINT b, FPOINT c)
{
    if (!IsCollinear(a, b, c)) return false;
    return a.x != b.x ? Between(a.x, b.x, c.x) : Between(a.y, b.y, c.y);
}

bool SegmentsMeet(FPOINT a, FPOINT b, FPOINT c, FPOINT d)
{
    return CrossesProperly(a, b, c, d) || LiesOnSegment(a, b, c) || LiesOnSegment(a, b, d) || LiesOnSegment(c, d, a) ||
           LiesOnSegment(c, d, b);
}

// p and index run in parallel, so Remove erases from both; index still holds the caller's
// numbering after corners are gone.
struct TWork {
    std::vector<FPOINT> p;
    std::vector<int32_t> index;
    int N() const { return int(p.size()); }
    bool DiagonalClear(int i, int j) const
    {
        for (int k = 0; k < N(); ++k) {
            const int k1 = (k + 1) % N();
            // Sides that share an end with the diagonal always touch it there and would reject
            // every diagonal.
            if (k == i || k == j || k1 == i || k1 == j) continue;
            if (SegmentsMeet(p[std::size_t(i)], p[std::size_t(j)], p[std::size_t(k)], p[std::size_t(k1)])) return false;
        }
        return true;
    }
    bool InCone(int i, int j) const
    {
        const FPOINT a = p[std::size_t(i)], b = p[std::size_t(j)];
        const FPOINT prev = p[std::size_t((i + N() - 1) % N())], next = p[std::size_t((i + 1) % N())];
        // At a convex corner the diagonal must run strictly between the two neighbours; at a
        // reflex one it is enough that it avoids the outer wedge.
        if (IsLeftOn(prev, a, next)) return IsLeft(a, b, prev) && IsLeft(b, a, next);
        return !(IsLeftOn(a, b, next) && IsLeftOn(b, a, prev));
    }
    void Remove(int k)
    {
        p.erase(p.begin() + k);
        index.erase(index.begin() + k);
    }
};
}

int TriangulatePolygon(const std::vector<FPOINT> &points, std::vector<ContourTriangle> &out)
{
    if (points.size() < 3) return 0;
    TWork w;
    w.p = points;
    for (int32_t i = 0; i < int32_t(points.size()); ++i) w.index.push_back(i);
    for (;;) {
        if (w.N() == 3) {
            out.push_back({{w.index[0], w.index[1], w.index[2]}, {0, 0, 0}});
            return 1;
        }
        bool cut = false;
        for (int i = 0; i < w.N() && !cut; ++i) {
            const int b = (i + 1) % w.N(), j = (i + 2) % w.N();
            if (w.InCone(i, j) && w.DiagonalClear(i, j)) {
                out.push_back({{w.index[std::size_t(i)], w.index[std::size_t(b)], w.index[std::size_t(j)]}, {0, 0, 0}});
                w.Remove(b);
                cut = true;
            } else if (IsCollinear(w.p[std::size_t(i)], w.p[std::size_t(b)], w.p[std::size_t(j)])) {
                // A flat corner is dropped without a triangle, so the result can hold fewer than
                // N-2 triangles. Either kind of removal shortens the contour by one, which is what
                // ends the outer loop.
                w.Remove(b);
                cut = true;
            }
        }
        if (!cut) return 0;
    }
}
