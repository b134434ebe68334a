#include "geometry/Geometry3D.h"
#include "geometry/VectorMath.h"

#include "framework/Error.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace GeometryDetail;

namespace {

bool CrossLinePlane(D3DVECTOR &out, const V3 &d, const V3 &p, const V3 &n, const V3 &q, Real threshold)
{
    const Real nd = Dot(n, d);
    if (std::fabs(nd) < threshold)
        return false;
    const Real t = (Dot(n, q) - Dot(n, p)) / nd;
    out = (p + t * d).Store();
    return true;
}

bool ClosestPoints(D3DVECTOR *outA, D3DVECTOR *outB, const D3DVECTOR &da, const D3DVECTOR &a, const D3DVECTOR &db,
                   const D3DVECTOR &b, bool coarse)
{
    D3DVECTOR m = Cross(da, db).Store();
    if (Normalize3(m) == 0)
        return false;
    V3 nb = Cross(db, m), na = Cross(da, m);
    const Real threshold = coarse ? 0.001L : 1e-7L;
    if (coarse) {
        nb = Unit(nb);
        na = Unit(na);
    }
    if (outA)
        CrossLinePlane(*outA, da, a, nb, b, threshold);
    if (outB)
        CrossLinePlane(*outB, db, b, na, a, threshold);
    return true;
}

} // namespace

bool CrossingLinePlane(D3DVECTOR &out, const D3DVECTOR &d, const D3DVECTOR &p, const D3DVECTOR &n,
                       const D3DVECTOR &q)
{
    return CrossLinePlane(out, d, p, n, q, 1e-7L);
}

bool CrossingLinePlaneCoarse(D3DVECTOR &out, const D3DVECTOR &d, const D3DVECTOR &p, const D3DVECTOR &n,
                             const D3DVECTOR &q)
{
    return CrossLinePlane(out, d, p, n, q, 0.001L);
}

bool ClosestPointsOfLines3(D3DVECTOR *outA, D3DVECTOR *outB, const D3DVECTOR &da, const D3DVECTOR &a,
                           const D3DVECTOR &db, const D3DVECTOR &b)
{
    return ClosestPoints(outA, outB, da, a, db, b, false);
}

bool ClosestPointsOfLinesCoarse3(D3DVECTOR *outA, D3DVECTOR *outB, const D3DVECTOR &da, const D3DVECTOR &a,
                                 const D3DVECTOR &db, const D3DVECTOR &b)
{
    return ClosestPoints(outA, outB, da, a, db, b, true);
}

bool CrossingSegments3(D3DVECTOR &outA, D3DVECTOR &outB, const D3DVECTOR &a1, const D3DVECTOR &a2,
                       const D3DVECTOR &b1, const D3DVECTOR &b2)
{
    D3DVECTOR da = (V3(a1) - V3(a2)).Store(), db = (V3(b1) - V3(b2)).Store();
    const Real la = Normalize3(da), lb = Normalize3(db);
    if (la == 0 || lb == 0)
        return false;
    if (1 - std::fabs(Dot(da, db)) < 0.000001L)
        return false;
    D3DVECTOR pa = outA, pb = outB;
    if (!ClosestPointsOfLines3(&pa, &pb, da, a1, db, b1))
        return false;
    outA = pa;
    outB = pb;
    auto offSegment = [](const D3DVECTOR &x, const D3DVECTOR &e1, const D3DVECTOR &e2, Real len) {
        return std::fabs(DistanceBetweenPoints3(x, e1) + DistanceBetweenPoints3(x, e2) - len) >= 0.001L;
    };
    return !offSegment(pa, a1, a2, la) && !offSegment(pb, b1, b2, lb);
}

bool SegmentCrossesPlane3(D3DVECTOR &out, const D3DVECTOR &n, const D3DVECTOR &q, const D3DVECTOR &a,
                          const D3DVECTOR &b)
{
    const D3DVECTOR d = Unit(V3(b) - V3(a)).Store();
    const D3DVECTOR un = Unit(n).Store();
    D3DVECTOR x;
    if (!CrossingLinePlane(x, d, b, un, q))
        return false;
    out = x;
    return ParallelSense3((V3(b) - V3(x)).Store(), d) == 1 && ParallelSense3((V3(x) - V3(a)).Store(), d) == 1;
}

Extended CrossingLinePlaneDistance(const D3DVECTOR &p, const D3DVECTOR &n, const D3DVECTOR &q)
{
    D3DVECTOR foot;
    const bool crossed = CrossingLinePlane(foot, n, p, n, q);
    NK_CHECK_TEXT(crossed, "CrossingLinePlane(&bPoint,&Plane,&Point,&Plane,&Center)");
    return DistanceBetweenPoints3(p, foot);
}

int PlaneSide3(const D3DVECTOR &p, const D3DVECTOR &n, const D3DVECTOR &b, const D3DVECTOR &c)
{
    const Real dbc = CrossingLinePlaneDistance(b, n, c);
    const Real dpb = CrossingLinePlaneDistance(p, n, b);
    const Real dpc = CrossingLinePlaneDistance(p, n, c);
    if (std::fabs(dpb + dpc - dbc) < 0.00001L)
        return 0;
    if (std::fabs(dpb) < 0.00001L)
        return 1;
    if (std::fabs(dpc) < 0.00001L)
        return -1;
    if (std::fabs(dpc - dpb) < 0.000001L) {
        D3DVECTOR projected;
        ProjectVector3(projected, (V3(p) - V3(b)).Store(), n);
        return ParallelSense3(projected, n);
    }
    return dpc > dpb ? 1 : -1;
}

namespace {
// The point-in-triangle test from p's distances to the corners (pa, pb, pc), the sides
// ab = |a b|, bc = |b c|, ca = |c a| and the triangle's own area s = TriangleArea3(a, b, c), for
// callers that test several points against one triangle or know the distances already.
int PointInTriangleOfSides(Real pa, Real pb, Real pc, Real ab, Real bc, Real ca, Real s, Extended tol)
{
    if (s < tol * tol * 0.001L)
        return 0;
    // TriangleArea3(p, b, c), (a, p, c) and (a, b, p).
    const Real sa = TriangleAreaOfSides(pb, bc, pc), sb = TriangleAreaOfSides(pa, pc, ca), sc = TriangleAreaOfSides(ab, pb, pa);
    // p on the edge e1-e2: |e1 e2| - |e1 p| - |p e2| near zero.
    auto onEdge = [&](Real part, Real e1e2, Real e1p, Real pe2) {
        return part / s < 0.01L && std::fabs(e1e2 - e1p - pe2) < tol;
    };
    if (onEdge(sa, bc, pb, pc) || onEdge(sb, ca, pa, pc) || onEdge(sc, ab, pa, pb))
        return 2;
    const Real t = sa + sb + sc;
    return std::fabs(s - t) / std::max(s, t) < 0.01L ? 1 : 0;
}

int PointInTriangleOfArea(const D3DVECTOR &p, const D3DVECTOR &a, const D3DVECTOR &b, const D3DVECTOR &c, Real s,
                          Extended tol)
{
    if (s < tol * tol * 0.001L)
        return 0;
    // A distance is the same either way round: the coordinate differences are rounded alike.
    return PointInTriangleOfSides(DistanceBetweenPoints3(p, a), DistanceBetweenPoints3(p, b),
                                  DistanceBetweenPoints3(p, c), DistanceBetweenPoints3(a, b),
                                  DistanceBetweenPoints3(b, c), DistanceBetweenPoints3(c, a), s, tol);
}
} // namespace

int PointInTriangle3(const D3DVECTOR &p, const D3DVECTOR &a, const D3DVECTOR &b, const D3DVECTOR &c, Extended tol)
{
    return PointInTriangleOfArea(p, a, b, c, TriangleArea3(a, b, c), tol);
}

bool RayHitsTriangle3(const D3DVECTOR &o, const D3DVECTOR &d, const D3DVECTOR &q0, const D3DVECTOR &q1,
                      const D3DVECTOR &q2, float &t)
{
    t = std::numeric_limits<float>::max();
    const V3 e1 = V3(q1) - V3(q0), e2 = V3(q2) - V3(q0);
    const V3 g = Cross(d, e2);
    const Real det = Dot(e1, g);
    if (det < Real(0.00001f))
        return false;
    const V3 s = V3(o) - V3(q0);
    const Real u = Dot(s, g);
    if (u < 0 || u > det)
        return false;
    const V3 h = Cross(s, e1);
    const Real v = Dot(d, h);
    if (v < 0 || u + v > det)
        return false;
    t = float(Dot(e2, h) / det);
    return true;
}

bool RayHitsFaces(const D3DVECTOR &o, const D3DVECTOR &d, const std::vector<D3DVECTOR> &positions,
                  const std::vector<std::uint32_t> &faceIndices, const D3DMATRIX &m)
{
    for (size_t f = 0; f + 2 < faceIndices.size(); f += 3) {
        D3DVECTOR corner[3];
        bool valid = true;
        for (int k = 0; k < 3 && valid; ++k) {
            const std::uint32_t index = faceIndices[f + k];
            valid = index < positions.size() && Succeeded(TransformPoint(corner[k], positions[index], m));
        }
        float t;
        if (valid && RayHitsTriangle3(o, d, corner[0], corner[2], corner[1], t))
            return true;
    }
    return false;
}

// The angles are ordered first in double precision by a pseudo-angle that grows with the angle
// (0 to 4 round the circle, its slope between 1/2 and 1 per radian) from the same cosine and
// signed sine. The long-double angles lie within 2e-9 of the true ones, and the pseudo-angles
// within 1e-14 of theirs, so a least pseudo-angle ahead of every other by 4e-7 names the same
// direction. The angle jumps from 2 pi to 0 where the sine changes sign, which both decide alike
// once the normal clearly decides it. Near ties, a sine whose sign the normal barely decides, or
// a direction that is not unit leave the choice to the long-double angles themselves.
int LeastSignedAngle3(const D3DVECTOR &k, const D3DVECTOR d[], int count, const D3DVECTOR &n)
{
    if (count <= 1)
        return 0;
    const auto exact = [&] {
        int best = 0;
        Real bestAngle = 0;
        for (int i = 0; i < count; ++i) {
            const Real angle = SignedAngle3(k, d[i], &n);
            if (i == 0 || angle < bestAngle) {
                best = i;
                bestAngle = angle;
            }
        }
        return best;
    };
    const double kx = k.x, ky = k.y, kz = k.z, nx = n.x, ny = n.y, nz = n.z;
    const auto unit = [](double square) { return square > 0.99 && square < 1.01; };
    if (!unit(kx * kx + ky * ky + kz * kz) || !unit(nx * nx + ny * ny + nz * nz))
        return exact();
    int best = -1;
    double least = 0, second = 0;
    for (int i = 0; i < count; ++i) {
        const double x = d[i].x, y = d[i].y, z = d[i].z;
        if (!unit(x * x + y * y + z * z))
            return exact();
        const double cx = ky * z - kz * y, cy = kz * x - kx * z, cz = kx * y - ky * x;
        const double across = cx * nx + cy * ny + cz * nz;
        if (!(std::fabs(across) > 1e-12))
            return exact();
        const double cosine = kx * x + ky * y + kz * z;
        const double sine = across > 0 ? std::sqrt(cx * cx + cy * cy + cz * cz) : -std::sqrt(cx * cx + cy * cy + cz * cz);
        double turn;
        if (sine >= 0)
            turn = cosine >= 0 ? sine / (cosine + sine) : 1 - cosine / (sine - cosine);
        else
            turn = cosine < 0 ? 2 - sine / (-cosine - sine) : 3 + cosine / (cosine - sine);
        if (!(turn >= 0 && turn <= 4))
            return exact();
        if (best < 0 || turn < least) {
            second = best < 0 ? 5 : least;
            least = turn;
            best = i;
        } else if (turn < second) {
            second = turn;
        }
    }
    if (!(second - least > 4e-7))
        return exact();
    return best;
}

TContactTriangle::TContactTriangle(const D3DVECTOR T[3])
{
    for (int i = 0; i < 3; ++i) {
        P[i] = T[i];
        Side[i] = DistanceBetweenPoints3(T[i], T[(i + 1) % 3]);
        EdgeUnit[i] = (V3(T[i]) - V3(T[(i + 1) % 3])).Store();
        EdgeLength[i] = Normalize3(EdgeUnit[i]);
    }
    Area = TriangleAreaOfSides(Side[0], Side[1], Side[2]);
    TriangleNormal3(Normal, T[0], T[1], T[2], 0);
    Extent = 0;
    for (int i = 0; i < 3; ++i) {
        // The crossing test takes its point on the edge's line (through P[i] along the stored
        // unit, at most 1.2e-7 off the true direction) and counts it as on the edge when its
        // distances to the ends add up to less than the edge's length (rounded, so within 2e-7
        // of it) plus 0.001: it lies at most half of that beyond an end and barely off the line.
        const double length = static_cast<double>(EdgeLength[i]);
        const double d = 0.001 + 2e-7 * length + 1e-12;
        EdgeReach[i] = d / 2 + 2e-7 * (length + d) + 1e-12;
        Extent = std::max(Extent, std::fabs(double(T[i].x)) + std::fabs(double(T[i].y)) + std::fabs(double(T[i].z)));
    }
}

namespace {
// Whether the segments a1-a2 and b1-b2 (unit directions da, db) certainly fail the crossing test
// below, found in double precision without its long-double work. The test accepts only when the
// point pa it finds on a's line lies within a's reach of a, the point pb on b's line within b's
// reach of b, and the two differ along m (the stored unit of da x db) alone. Seen along a
// direction w across b and m, b's whole line is one value and pa has pb's value, so a's span
// comes within a's reach of b's; across a and m likewise with b's reach. `roomA` and `roomB`
// are those reaches plus room for what the test rounds: m stands up to 2e-7 off the true
// common normal, each point is stored as floats, and the points lie within the corners'
// extents, so 2e-6 of those extents is ample.
bool SegmentsApart(const D3DVECTOR &a1, const D3DVECTOR &a2, const D3DVECTOR &b1, const D3DVECTOR &b2,
                   const D3DVECTOR &da, const D3DVECTOR &db, double roomA, double roomB)
{
    const double ax = da.x, ay = da.y, az = da.z, bx = db.x, by = db.y, bz = db.z;
    const double mx = ay * bz - az * by, my = az * bx - ax * bz, mz = ax * by - ay * bx;
    const auto spansApart = [&](double wx, double wy, double wz, double room) {
        const auto at = [&](const D3DVECTOR &p) { return wx * p.x + wy * p.y + wz * p.z; };
        const double a1w = at(a1), a2w = at(a2), b1w = at(b1), b2w = at(b2);
        const double gap = std::max(std::min(a1w, a2w) - std::max(b1w, b2w), std::min(b1w, b2w) - std::max(a1w, a2w));
        // Not a number anywhere leaves the question to the full test.
        return gap > 0 && gap * gap > room * room * (wx * wx + wy * wy + wz * wz);
    };
    // db x m, then da x m.
    return spansApart(by * mz - bz * my, bz * mx - bx * mz, bx * my - by * mx, roomA) ||
           spansApart(ay * mz - az * my, az * mx - ax * mz, ax * my - ay * mx, roomB);
}

// Whether the segments a1-a2 and b1-b2 (unit directions da, db, lengths la, lb) cross, as
// CrossingSegments3 decides it, with the crossing point on a1-a2 in `out` (and, if asked, the one
// on b1-b2 in `onB`). The point on b1-b2 is only worked out once the one on a1-a2 lies on its
// segment: the same arithmetic, in the same order, as CrossingSegments3.
// The test with the segments' roles swapped decides alike and gives the two points swapped, to
// the bit: the early refusals are the same either way round (the dot product's terms are the
// same, and a refusal of SegmentsApart is one the full test makes), m turns into -m (each cross
// product term and its rounding change sign only), so each CrossLinePlane meets the negated
// normal, whose dot products and quotient keep their values; the two points and their checks
// are the same, taken in the other order.
bool SegmentsCrossAt(D3DVECTOR &out, const D3DVECTOR &a1, const D3DVECTOR &a2, const D3DVECTOR &da, Real la,
                     const D3DVECTOR &b1, const D3DVECTOR &b2, const D3DVECTOR &db, Real lb, double roomA, double roomB,
                     D3DVECTOR *onB = nullptr)
{
    if (la == 0 || lb == 0)
        return false;
    if (1 - std::fabs(Dot(da, db)) < 0.000001L)
        return false;
    if (SegmentsApart(a1, a2, b1, b2, da, db, roomA, roomB))
        return false;
    D3DVECTOR m = Cross(da, db).Store();
    if (Normalize3(m) == 0)
        return false;
    D3DVECTOR pa{}, pb{};
    CrossLinePlane(pa, da, a1, Cross(db, m), b1, 1e-7L);
    auto offSegment = [](const D3DVECTOR &x, const D3DVECTOR &e1, const D3DVECTOR &e2, Real len) {
        return std::fabs(DistanceBetweenPoints3(x, e1) + DistanceBetweenPoints3(x, e2) - len) >= 0.001L;
    };
    if (offSegment(pa, a1, a2, la))
        return false;
    CrossLinePlane(pb, db, b1, Cross(da, m), a1, 1e-7L);
    if (offSegment(pb, b1, b2, lb))
        return false;
    out = pa;
    if (onB)
        *onB = pb;
    return true;
}

// The distances between the corners of two triangles: At[i][k] = |A[i] B[k]|, which is also
// |B[k] A[i]| to the bit.
struct TCornerDistances {
    Real At[3][3];
    TCornerDistances(const TContactTriangle &A, const TContactTriangle &B)
    {
        for (int i = 0; i < 3; ++i)
            for (int k = 0; k < 3; ++k)
                At[i][k] = DistanceBetweenPoints3(A.P[i], B.P[k]);
    }
};

// Which corners of one triangle lie in the other (PointInTriangle3 with the tolerance of the
// overlap tests): each corner is tested once and the answers serve both the containment
// shortcut and the meeting points.
struct TCornersIn {
    int Of[3];
    explicit TCornersIn(const int of[3]) : Of{of[0], of[1], of[2]} {}
    // The corners of A in B, or with `swapped` those of B in A.
    TCornersIn(const TCornerDistances &d, const TContactTriangle &A, const TContactTriangle &B, bool swapped)
    {
        const TContactTriangle &Q = swapped ? A : B;
        for (int i = 0; i < 3; ++i) {
            const auto at = [&](int k) { return swapped ? d.At[k][i] : d.At[i][k]; };
            Of[i] = PointInTriangleOfSides(at(0), at(1), at(2), Q.Side[0], Q.Side[1], Q.Side[2], Q.Area, 0.001L);
        }
    }
    bool All() const { return Of[0] != 0 && Of[1] != 0 && Of[2] != 0; }
};

// Calls add(p) for each point where the triangles A and B meet, in a fixed order: corners of A
// in B, corners of B in A, crossings of the edges. `kept` receives the crossings as seen from B.
template <class Add>
void ForCrossingPoints(const TContactTriangle &A, const TContactTriangle &B, const TCornersIn &aInB,
                       const TCornersIn &bInA, const Add &add, TCornerTests *kept = nullptr)
{
    if (kept) {
        kept->HasCrossings = true;
        kept->Crossed = 0;
    }
    for (int i = 0; i < 3; ++i)
        if (aInB.Of[i] != 0)
            add(A.P[i]);
    for (int i = 0; i < 3; ++i)
        if (bInA.Of[i] != 0)
            add(B.P[i]);
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) {
            D3DVECTOR at;
            const double room = 2e-6 * (A.Extent + B.Extent + A.EdgeReach[i] + B.EdgeReach[k]) + 1e-9;
            if (SegmentsCrossAt(at, A.P[i], A.P[(i + 1) % 3], A.EdgeUnit[i], A.EdgeLength[i], B.P[k],
                                B.P[(k + 1) % 3], B.EdgeUnit[k], B.EdgeLength[k], A.EdgeReach[i] + room,
                                B.EdgeReach[k] + room, kept ? &kept->OnB[i][k] : nullptr)) {
                add(at);
                if (kept)
                    kept->Crossed |= uint16_t(1u << (3 * i + k));
            }
        }
}

// A short list of points on the stack (two triangles meet in at most 15), erased in place.
struct TMeetPoints {
    D3DVECTOR At[15];
    int Count = 0;
    void Add(const D3DVECTOR &p) { At[Count++] = p; }
    void Erase(int i)
    {
        for (int k = i + 1; k < Count; ++k)
            At[k - 1] = At[k];
        --Count;
    }
};
} // namespace

void TriangleCrossingPoints(std::vector<D3DVECTOR> &list, const TContactTriangle &A, const TContactTriangle &B)
{
    const TCornerDistances d(A, B);
    const TCornersIn aInB(d, A, B, false), bInA(d, A, B, true);
    ForCrossingPoints(A, B, aInB, bInA, [&](const D3DVECTOR &p) { list.push_back(p); });
}

void TriangleCrossingPoints(std::vector<D3DVECTOR> &list, const D3DVECTOR A[3], const D3DVECTOR B[3])
{
    TriangleCrossingPoints(list, TContactTriangle(A), TContactTriangle(B));
}

void TriangleCrossingPointsAfterOverlap(std::vector<D3DVECTOR> &list, const TContactTriangle &B, const TContactTriangle &A,
                                        const TCornerTests &tests)
{
    // The corners of B in A were tested only when the overlap needed them.
    const TCornersIn bInA = tests.HasBInA ? TCornersIn(tests.BInA) : TCornersIn(TCornerDistances(B, A), B, A, false);
    if (!tests.HasCrossings) {
        ForCrossingPoints(B, A, bInA, TCornersIn(tests.AInB), [&](const D3DVECTOR &p) { list.push_back(p); });
        return;
    }
    // The overlap crossed the edges already, from A's side: B's edge i and A's edge k meet where
    // A's edge k met B's edge i (SegmentsCrossAt).
    for (int i = 0; i < 3; ++i)
        if (bInA.Of[i] != 0)
            list.push_back(B.P[i]);
    for (int i = 0; i < 3; ++i)
        if (tests.AInB[i] != 0)
            list.push_back(A.P[i]);
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k)
            if (tests.Crossed & (1u << (3 * k + i)))
                list.push_back(tests.OnB[k][i]);
}

namespace {
Extended OverlapArea(const TContactTriangle &A, const TContactTriangle &B, TCornerTests *tests)
{
    const TCornerDistances d(A, B);
    const TCornersIn aInB(d, A, B, false);
    if (tests) {
        std::copy(aInB.Of, aInB.Of + 3, tests->AInB);
        tests->HasBInA = false;
        tests->HasCrossings = false;
    }
    if (aInB.All())
        return A.Area;
    const TCornersIn bInA(d, A, B, true);
    if (tests) {
        std::copy(bInA.Of, bInA.Of + 3, tests->BInA);
        tests->HasBInA = true;
    }
    if (bInA.All())
        return B.Area;

    TMeetPoints points;
    ForCrossingPoints(A, B, aInB, bInA, [&](const D3DVECTOR &p) { points.Add(p); }, tests);
    const D3DVECTOR &m = A.Normal;

    // A point near another one still listed goes.
    for (int i = 0; i < points.Count;) {
        bool nearOther = false;
        for (int k = 0; k < points.Count && !nearOther; ++k)
            nearOther = k != i && DistanceBetweenPoints3(points.At[i], points.At[k]) < 0.0001L;
        if (nearOther)
            points.Erase(i);
        else
            ++i;
    }
    if (points.Count <= 2)
        return 0;

    V3 sum;
    for (int i = 0; i < points.Count; ++i)
        sum = sum + V3(points.At[i]);
    const D3DVECTOR c = ((1.0L / points.Count) * sum).Store();

    // The outline grows at its front: each time by the point of the least signed angle from
    // the front point about the centre. `placed` holds it back to front. Each point's direction
    // from the centre is worked out once; it does not change as the outline grows.
    TMeetPoints placed, directions;
    for (int i = 0; i < points.Count; ++i)
        directions.Add(Unit(V3(points.At[i]) - V3(c)).Store());
    placed.Add(points.At[0]);
    D3DVECTOR front = directions.At[0];
    points.Erase(0);
    directions.Erase(0);
    while (points.Count > 0) {
        const int best = LeastSignedAngle3(front, directions.At, directions.Count, m);
        placed.Add(points.At[best]);
        front = directions.At[best];
        points.Erase(best);
        directions.Erase(best);
    }

    // v[i] = placed.At[n - 1 - i]: the outline from its front.
    const int n = placed.Count;
    const auto v = [&](int i) -> const D3DVECTOR & { return placed.At[n - 1 - i]; };
    Real area = TriangleArea3(c, v(0), v(n - 1));
    for (int i = 1; i < n; ++i)
        area += TriangleArea3(c, v(i), v(i - 1));
    return area;
}
} // namespace

Extended TriangleOverlapArea(const TContactTriangle &A, const TContactTriangle &B)
{
    return OverlapArea(A, B, nullptr);
}

Extended TriangleOverlapArea(const TContactTriangle &A, const TContactTriangle &B, TCornerTests &tests)
{
    return OverlapArea(A, B, &tests);
}

Extended TriangleOverlapArea(const D3DVECTOR A[3], const D3DVECTOR B[3])
{
    return TriangleOverlapArea(TContactTriangle(A), TContactTriangle(B));
}

bool PointInBox3(const D3DVECTOR &p, const D3DVECTOR &min, const D3DVECTOR &max)
{
    return min.x <= p.x && p.x <= max.x && min.y <= p.y && p.y <= max.y && min.z <= p.z && p.z <= max.z;
}

bool PointInOrientedBox(const D3DVECTOR &c0, const D3DVECTOR &c1, const D3DVECTOR &ax, const D3DVECTOR &ay,
                        const D3DVECTOR &az, const D3DVECTOR &p, int mask, std::vector<D3DVECTOR> *list)
{
    if (mask == 0)
        mask = 63;
    const D3DVECTOR fromC0 = (V3(p) - V3(c0)).Store(), toC1 = (V3(c1) - V3(p)).Store();
    const D3DVECTOR *axes[3] = {&ax, &ay, &az};
    for (int i = 0; i < 3; ++i)
        if ((mask & (1 << i)) && !(CosAngle3(*axes[i], fromC0) > 0))
            return false;
    for (int i = 0; i < 3; ++i)
        if ((mask & (8 << i)) && !(CosAngle3(*axes[i], toC1) > 0))
            return false;
    if (list)
        list->push_back(p);
    return true;
}

namespace {

// The six faces of a box in test order: the plane normal, its corner and the mask of the
// two in-face conditions.
template <class CrossFace>
bool BoxFacesHit(const D3DVECTOR &c0, const D3DVECTOR &c1, const D3DVECTOR &ax, const D3DVECTOR &ay,
                 const D3DVECTOR &az, std::vector<D3DVECTOR> *list, CrossFace crossFace)
{
    struct Face {
        const D3DVECTOR *normal;
        const D3DVECTOR *corner;
        int mask;
    };
    const Face faces[6] = {{&ax, &c0, 54}, {&ax, &c1, 54}, {&ay, &c0, 45},
                           {&ay, &c1, 45}, {&az, &c0, 27}, {&az, &c1, 27}};
    for (const Face &face : faces) {
        D3DVECTOR x;
        if (crossFace(x, *face.normal, *face.corner) &&
            PointInOrientedBox(c0, c1, ax, ay, az, x, face.mask, list) && !list)
            return true;
    }
    return list && !list->empty();
}

} // namespace

bool SegmentHitsBox(const D3DVECTOR &s0, const D3DVECTOR &s1, const D3DVECTOR &c0, const D3DVECTOR &c1,
                    const D3DVECTOR &ax, const D3DVECTOR &ay, const D3DVECTOR &az, std::vector<D3DVECTOR> *list)
{
    return BoxFacesHit(c0, c1, ax, ay, az, list, [&](D3DVECTOR &x, const D3DVECTOR &n, const D3DVECTOR &q) {
        return SegmentCrossesPlane3(x, n, q, s0, s1);
    });
}

bool LineHitsBox(const D3DVECTOR &p0, const D3DVECTOR &d, const D3DVECTOR &c0, const D3DVECTOR &c1,
                 const D3DVECTOR &ax, const D3DVECTOR &ay, const D3DVECTOR &az, std::vector<D3DVECTOR> *list)
{
    return BoxFacesHit(c0, c1, ax, ay, az, list, [&](D3DVECTOR &x, const D3DVECTOR &n, const D3DVECTOR &q) {
        return CrossingLinePlane(x, d, p0, n, q);
    });
}

namespace {
// A world-space box: a corner, the opposite corner and its three edge vectors.
struct WorldBox {
    D3DVECTOR c0, c1, e[3];
};

WorldBox ToWorld(const D3DVECTOR &lo, const D3DVECTOR &hi, const D3DVECTOR edges[3], const D3DMATRIX &m)
{
    WorldBox box{lo, hi, {edges[0], edges[1], edges[2]}};
    TransformPoint(box.c0, lo, m);
    TransformPoint(box.c1, hi, m);
    for (int i = 0; i < 3; ++i)
        TransformPoint3D(box.e[i], edges[i], m);
    return box;
}
}

bool LineMeetsObjectBox(const D3DVECTOR &d, const D3DVECTOR &p0, D3DVECTOR min, D3DVECTOR max, const D3DMATRIX &m)
{
    if (min.x > max.x) std::swap(min.x, max.x);
    if (min.y > max.y) std::swap(min.y, max.y);
    if (min.z > max.z) std::swap(min.z, max.z);
    const D3DVECTOR axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const WorldBox box = ToWorld(min, max, axes, m);
    return LineHitsBox(p0, d, box.c0, box.c1, box.e[0], box.e[1], box.e[2], nullptr);
}

bool ObjectBoxesIntersect(const D3DVECTOR &a0, const D3DVECTOR &a1, const D3DMATRIX &ma, const D3DVECTOR &b0,
                          const D3DVECTOR &b1, const D3DMATRIX &mb, std::vector<D3DVECTOR> *list)
{
    auto edgesOf = [](const D3DVECTOR &lo, const D3DVECTOR &hi, D3DVECTOR e[3]) {
        e[0] = {hi.x - lo.x, 0, 0};
        e[1] = {0, hi.y - lo.y, 0};
        e[2] = {0, 0, hi.z - lo.z};
    };
    D3DVECTOR ea[3], eb[3];
    edgesOf(a0, a1, ea);
    edgesOf(b0, b1, eb);
    const WorldBox A = ToWorld(a0, a1, ea, ma), B = ToWorld(b0, b1, eb, mb);

    auto near = [](float u, float v) { return std::fabs(Real(u) - v) < 0.0001L; };
    if (near(A.c0.x, B.c0.x) && near(A.c0.y, B.c0.y) && near(A.c0.z, B.c0.z) && near(A.c1.x, B.c1.x) &&
        near(A.c1.y, B.c1.y) && near(A.c1.z, B.c1.z))
        return true;

    auto corners = [](const WorldBox &box, D3DVECTOR out[8]) {
        for (int i = 0; i < 8; ++i) {
            V3 c(box.c0);
            for (int k = 0; k < 3; ++k)
                if (i & (1 << k))
                    c = c + V3(box.e[k]);
            out[i] = c.Store();
        }
    };
    D3DVECTOR ca[8], cb[8];
    corners(A, ca);
    corners(B, cb);

    for (int i = 0; i < 8; ++i) {
        if (PointInOrientedBox(A.c0, A.c1, A.e[0], A.e[1], A.e[2], cb[i], 63, list) && !list)
            return true;
        if (PointInOrientedBox(B.c0, B.c1, B.e[0], B.e[1], B.e[2], ca[i], 63, list) && !list)
            return true;
    }
    for (int j = 0; j < 8; ++j)
        for (int k = j + 1; k < 8; ++k) {
            if (SegmentHitsBox(ca[j], ca[k], B.c0, B.c1, B.e[0], B.e[1], B.e[2], list) && !list)
                return true;
            if (SegmentHitsBox(cb[j], cb[k], A.c0, A.c1, A.e[0], A.e[1], A.e[2], list) && !list)
                return true;
        }
    return list && !list->empty();
}

D3DMATRIX AlignAxes3(const D3DVECTOR &o1, const D3DVECTOR &a1, const D3DVECTOR &b1, const D3DVECTOR &c1,
                     const D3DVECTOR &o2, const D3DVECTOR &a2, const D3DVECTOR &b2, const D3DVECTOR &c2)
{
    auto component = [](const D3DVECTOR &v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); };
    D3DMATRIX r = IdentityMatrix();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r(i, j) = float(Real(component(a1, i)) * component(a2, j) + Real(component(b1, i)) * component(b2, j) +
                            Real(component(c1, i)) * component(c2, j));
    D3DMATRIX result;
    MultiplyMatrix(result, TranslationMatrix({-o1.x, -o1.y, -o1.z}), r);
    MultiplyMatrix(result, result, TranslationMatrix(o2));
    return result;
}
