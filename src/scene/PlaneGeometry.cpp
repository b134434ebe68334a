/*
 * Plane geometry on float points, segments and lines: containment, projection, offsetting,
 * intersection, and clipping a line to a view rectangle. The functions keep no state between calls
 * and hand results back by value or through output parameters. Two polygon tests share one
 * even-odd walk, and the thin-band test runs through it too. The line helpers build on one
 * coefficient form, A*x + B*y + C = 0. Comparisons use fixed absolute tolerances that differ from
 * function to function, so results depend on the scale of the coordinates.
 */
#include "scene/PlaneGeometry.h"

#include <cfloat>
#include <cmath>

namespace {
float Length(float dx, float dy) { return std::sqrt(dx * dx + dy * dy); }
FPOINT P1(const FSEGMENT &s) { return {s.x1, s.y1}; }
FPOINT P2(const FSEGMENT &s) { return {s.x2, s.y2}; }
bool Near(const FPOINT &p, const FPOINT &q) { return std::fabs(p.x - q.x) < 0.001f && std::fabs(p.y - q.y) < 0.001f; }

// The even-odd walk over vertices given by an accessor.
template <class At> bool EvenOdd(int n, float px, float py, At at)
{
    // Only the parity matters, so wrapping at 256 does no harm.
    uint8_t count = 0;
    for (int i = 0; i < n; ++i) {
        const FPOINT a = at(i == 0 ? n - 1 : i - 1), b = at(i);
        // An end exactly at py counts as above, so a vertex on the ray is not counted twice where
        // the outline passes through it. Horizontal edges always skip here, which keeps the
        // division below away from zero.
        if ((a.y >= py) == (b.y >= py)) continue;
        if (a.x >= px && b.x >= px) ++count;
        else if (a.x < px && b.x < px) continue;
        else if (a.x + (b.x - a.x) * (py - a.y) / (b.y - a.y) >= px) ++count;
    }
    return count & 1;
}
}

bool IsPointInFPolygon(const std::vector<FPOINT> &polygon, float x, float y)
{
    return EvenOdd(int(polygon.size()), x, y, [&](int i) { return polygon[std::size_t(i)]; });
}

bool IsPointInPolygonF(const float *xy, int count, float x, float y)
{
    return EvenOdd(count, x, y, [&](int i) { return FPOINT{xy[2 * i], xy[2 * i + 1]}; });
}

// Accepts either winding: p must lie on the same side of each edge. Points on an edge are outside,
// and so is everything when count is 0.
bool IsPointInConvexPolygon(const FPOINT *v, int count, const FPOINT &p)
{
    int sign = 0;
    for (int i = 0; i < count; ++i) {
        const FPOINT &a = v[i], &b = v[(i + 1) % count];
        // Twice the signed area of the triangle a, p, b; its sign tells the side.
        const float s = a.x * p.y + p.x * b.y + b.x * a.y - p.y * b.x - p.x * a.y - a.x * b.y;
        if (std::fabs(s) <= 0.0001f) return false;
        const int si = s > 0 ? 1 : -1;
        if (sign && si != sign) return false;
        sign = si;
    }
    return sign != 0;
}

// Returns how many ends lie inside and packs them from the front of out. If only the second end is
// inside, it lands in x1, y1; fields beyond the returned count are left untouched.
int SegmentEndsInConvexPolygon(const FPOINT *v, int count, const FSEGMENT &segment, FSEGMENT &out)
{
    int n = 0;
    for (const FPOINT &end : {P1(segment), P2(segment)}) {
        if (!IsPointInConvexPolygon(v, count, end)) continue;
        if (n == 0) out.x1 = end.x, out.y1 = end.y;
        else out.x2 = end.x, out.y2 = end.y;
        ++n;
    }
    return n;
}

// Needs at least two vertices. Seeding from the first pair keeps the two indices different even
// when all y are equal, and later ties keep the earlier index.
void GetMinMaxY(const std::vector<FPOINT> &polygon, float &minY, int &minIndex, float &maxY, int &maxIndex)
{
    if (polygon[0].y >= polygon[1].y) minIndex = 1, maxIndex = 0;
    else minIndex = 0, maxIndex = 1;
    for (int i = 2; i < int(polygon.size()); ++i) {
        if (polygon[std::size_t(i)].y < polygon[std::size_t(minIndex)].y) minIndex = i;
        if (polygon[std::size_t(i)].y > polygon[std::size_t(maxIndex)].y) maxIndex = i;
    }
    minY = polygon[std::size_t(minIndex)].y;
    maxY = polygon[std::size_t(maxIndex)].y;
}

// Compares the detour through p with the direct length. The tolerance is on that detour, not on
// the distance to the segment: at the middle of a segment 100 long, 0.05 sideways adds about
// 0.00005 and passes, while 0.1 adds about 0.0002 and fails.
bool IsPointNearSegment(const FSEGMENT &s, const FPOINT &p)
{
    const float ab = Length(s.x2 - s.x1, s.y2 - s.y1);
    const float ap = Length(p.x - s.x1, p.y - s.y1);
    const float pb = Length(s.x2 - p.x, s.y2 - p.y);
    return std::fabs(ab - ap - pb) <= 0.0001f;
}

bool IsPointInSegmentBand(const FPOINT &p, const FPOINT &a, const FPOINT &b)
{
    float t;
    if (std::fabs(a.x - b.x) > 0.001f) t = std::atan2(b.y - a.y, b.x - a.x);
    else t = a.y > b.y ? -float(M_PI) / 2 : float(M_PI) / 2;
    // (-wx, wy) is the segment's unit normal scaled to 0.00001; the band is that wide to each side
    // and stops at a and b.
    const float wx = std::cos(float(M_PI) / 2 - t) * 0.00001f;
    const float wy = std::sin(float(M_PI) / 2 - t) * 0.00001f;
    const float band[8] = {a.x - wx, a.y + wy, a.x + wx, a.y - wy, b.x + wx, b.y - wy, b.x - wx, b.y + wy};
    return IsPointInPolygonF(band, 4, p.x, p.y);
}

bool IsSegmentOnSegment(const FPOINT &p1, const FPOINT &p2, const FPOINT &a, const FPOINT &b)
{
    // The band is convex, so testing both ends covers everything between them.
    return IsPointInSegmentBand(p1, a, b) && IsPointInSegmentBand(p2, a, b);
}

bool PointsEqual(const FPOINT &p, const FPOINT &q) { return Near(p, q); }

// d is a distance, not a fraction, and may run past b: from (0,0) towards (3,4), d = 10 gives
// (6,8). a and b must differ, as l is a divisor.
FPOINT PointAlongSegment(const FPOINT &a, const FPOINT &b, float d)
{
    const float l = Length(b.x - a.x, b.y - a.y);
    return {a.x + d * (b.x - a.x) / l, a.y + d * (b.y - a.y) / l};
}

FPOINT ProjectPointOnLine(const FPOINT &a, const FPOINT &b, const FPOINT &p)
{
    const float dx = b.x - a.x, dy = b.y - a.y;
    // Solves for y first when dy can be a divisor, else for x. With a (0,0), b (2,2), p (2,0), y =
    // 4 / 4 = 1 and the result is (1,1). Coinciding a and b give p back.
    if (std::fabs(dy) > 0.001f) {
        const float y = (a.y * dx * dx / dy - a.x * dx + p.x * dx + p.y * dy) / (dx * dx / dy + dy);
        return {a.x + dx * (y - a.y) / dy, y};
    }
    if (std::fabs(dx) > 0.001f) {
        const float x = (p.x * dx + a.x * dy * dy / dx - a.y * dy + p.y * dy) / (dy * dy / dx + dx);
        return {x, a.y + dy * (x - a.x) / dx};
    }
    return p;
}

FPOINT OffsetPointFromLine(const FPOINT &a, const FPOINT &b, const FPOINT &p, float d, FPOINT *second)
{
    const float dx = b.x - a.x, dy = b.y - a.y, l = Length(dx, dy);
    const FPOINT left{p.x - d * dy / l, p.y + d * dx / l};
    const FPOINT right{p.x + d * dy / l, p.y - d * dx / l};
    // Vertical lines swap the order: for a (0,0), b (0,5), p (0,2), d = 1 the result is (1,2) and
    // second gets (-1,2).
    const bool leftFirst = std::fabs(dx) > 0.001f;
    if (second) *second = leftFirst ? right : left;
    return leftFirst ? left : right;
}

// The direction runs from the second end to the first, so in PointAtLineAngle a positive d along
// (0,0)-(10,0) moves the origin towards smaller x.
float GetLineAngle(const FSEGMENT &s) { return std::atan2(s.y1 - s.y2, s.x1 - s.x2); }

FPOINT PointAtLineAngle(const FSEGMENT &segment, const FPOINT &origin, float d)
{
    const float t = GetLineAngle(segment);
    return {origin.x + d * std::cos(t), origin.y + d * std::sin(t)};
}

FLINE SegmentLineCoefficients(const FSEGMENT &s)
{
    // Not normalised: A and B grow with the segment's length, which scales the thresholds that
    // callers apply to them.
    return {s.y2 - s.y1, s.x1 - s.x2, (s.y1 - s.y2) * s.x1 + s.y1 * (s.x2 - s.x1)};
}

FLINE LineCoefficients(const FPOINT &p1, const FPOINT &p2) { return SegmentLineCoefficients({p1.x, p1.y, p2.x, p2.y}); }

FLINE PerpendicularLineCoefficients(const FSEGMENT &segment, const FPOINT &p)
{
    const FLINE l = SegmentLineCoefficients(segment);
    return {-l.B, l.A, l.B * p.x - l.A * p.y};
}

// Treats both segments as endless lines. Returns 0 on success and 1 for parallel lines, the
// reverse of the counts returned by IntersectSegments.
int IntersectLines(const FSEGMENT &s1, const FSEGMENT &s2, FPOINT &out)
{
    const FLINE l1 = SegmentLineCoefficients(s1), l2 = SegmentLineCoefficients(s2);
    if (std::fabs(l1.A * l2.B - l2.A * l1.B) >= 0.001f) {
        const float q = l2.A * l1.B - l1.A * l2.B;
        out = {(l2.B * l1.C - l1.B * l2.C) / q, (l1.A * l2.C - l2.A * l1.C) / q};
        return 0;
    }
    out = {0, 0};
    return 1;
}

// Compares the line's y at p.x with p.y, or its x at p.y with p.x when b is near zero. Gaps up to
// 0.01 count as touching and give false.
bool IsLineBeyondPoint(float a, float b, float c, const FPOINT &p, bool above)
{
    if (std::fabs(b) > 0.01f) {
        const float l = (-a * p.x - c) / b;
        return (above ? l > p.y : l < p.y) && std::fabs(l - p.y) > 0.01f;
    }
    if (std::fabs(a) > 0.01f) {
        const float l = (-b * p.y - c) / a;
        return (above ? l > p.x : l < p.x) && std::fabs(l - p.x) > 0.01f;
    }
    return false;
}

// Returns the number of points written to out. Two means a collinear overlap, given by its ends:
// (0,0)-(4,0) against (2,0)-(6,0) yields (2,0) and (4,0).
int IntersectSegments(const FSEGMENT &s1, const FSEGMENT &s2, FPOINT out[2])
{
    const FPOINT a1 = P1(s1), b1 = P2(s1), a2 = P1(s2), b2 = P2(s2);
    if (Near(a1, b1) || Near(a2, b2)) return 0;
    struct TEnd {
        FPOINT p;
        const FSEGMENT *on;
        bool ofFirst;
    };
    const TEnd ends[4] = {{a2, &s1, false}, {b2, &s1, false}, {a1, &s2, true}, {b1, &s2, true}};
    int found = 0;
    for (const TEnd &e : ends) {
        if (!IsPointNearSegment(*e.on, e.p)) continue;
        if (found == 0) {
            out[0] = e.p;
            found = 1;
        } else if (e.ofFirst && Near(e.p, out[0])) {
            out[0] = e.p;
        } else {
            out[1] = e.p;
            return 2;
        }
    }
    if (found) return 1;
    const float d1x = b1.x - a1.x, d1y = b1.y - a1.y, d2x = b2.x - a2.x, d2y = b2.y - a2.y;
    FPOINT c;
    // No end touches the other segment, so only a crossing of interiors remains. The branch picks
    // a divisor that is not near zero; parallel segments fail both.
    if (std::fabs(d1y) > 0.0001f && std::fabs(d1x * d2y - d2x * d1y) > 0.0001f) {
        c.y = (d1y * d2y * (a2.x - a1.x) + d2y * d1x * a1.y - d2x * d1y * a2.y) / (d2y * d1x - d2x * d1y);
        c.x = a1.x + (c.y - a1.y) * d1x / d1y;
    } else if (std::fabs(d1x) > 0.0001f && std::fabs(d1y * d2x - d2y * d1x) > 0.0001f) {
        c.x = (d2y * d1x * a2.x + d2x * d1x * (a1.y - a2.y) - d2x * d1y * a1.x) / (d2y * d1x - d2x * d1y);
        c.y = a1.y + (c.x - a1.x) * d1y / d1x;
    } else {
        return 0;
    }
    // c was found on the endless lines, so it still has to lie within both segments.
    if (!IsPointNearSegment(s1, c) || !IsPointNearSegment(s2, c)) return 0;
    out[0] = c;
    return 1;
}

// Counts edge pairs that meet, not distinct points: two identical squares give 12, as each edge
// overlaps its twin and touches two neighbours. out holds the first point found and is untouched
// when the count is 0.
int CountQuadEdgeIntersections(const FPOINT q1[4], const FPOINT q2[4], FPOINT &out)
{
    int count = 0;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            FPOINT points[2];
            const FSEGMENT e1{q1[i].x, q1[i].y, q1[(i + 1) % 4].x, q1[(i + 1) % 4].y};
            const FSEGMENT e2{q2[j].x, q2[j].y, q2[(j + 1) % 4].x, q2[(j + 1) % 4].y};
            if (!IntersectSegments(e1, e2, points)) continue;
            if (count++ == 0) out = points[0];
        }
    return count;
}

// The line through p1 and p2 is extended to the borders. With w 100, h 50 and points (10,10),
// (20,20), the candidates are (0,0), (100,100), (0,0), (50,50), so first is (0,0) and second
// (50,50). Divisions truncate to whole pixels.
void GetViewBorderCrossings(int w, int h, QPoint p1, QPoint p2, QPoint &first, QPoint &second)
{
    const int x1 = p1.x(), y1 = p1.y(), x2 = p2.x(), y2 = p2.y();
    std::vector<QPoint> candidates;
    if (x1 != x2) {
        candidates.emplace_back(0, y1 + x1 * (y1 - y2) / (x2 - x1));
        candidates.emplace_back(w, y1 + (y1 - y2) * (x1 - w) / (x2 - x1));
    }
    if (y1 != y2) {
        candidates.emplace_back(x1 + y1 * (x1 - x2) / (y2 - y1), 0);
        candidates.emplace_back(x1 + (x1 - x2) * (y1 - h) / (y2 - y1), h);
    }
    // (-10, -10) marks no crossing; second is written only when a second distinct one exists.
    first = QPoint(-10, -10);
    bool haveFirst = false;
    for (const QPoint &c : candidates) {
        if (c.x() < 0 || c.x() > w || c.y() < 0 || c.y() > h) continue;
        if (!haveFirst) {
            first = c;
            haveFirst = true;
        } else if (c != first) {  // a corner lies on two borders: it counts once
            second = c;
            return;
        }
    }
}
