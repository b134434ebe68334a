/*
 * Implements the vector operations by widening floats to long double V3 values, computing there
 * and rounding once in Store. The angle functions build on each other: CosAngle3 and SinAngle3
 * feed SignedAngle3, which AngleQuadrant3 uses to place a vector between two lines. Projections,
 * frame coordinates, distances and normals share the same helpers. Vector results are computed in
 * full before they are written, so an output may also be an input.
 */
#include "geometry/Vector3D.h"
#include "geometry/VectorMath.h"

#include <cmath>
#include <numbers>

using namespace GeometryDetail;

void CopyVector3(D3DVECTOR &dst, const D3DVECTOR &src) { dst = src; }
void AddVectors3(D3DVECTOR &dst, const D3DVECTOR &a, const D3DVECTOR &b) { dst = (V3(a) + V3(b)).Store(); }
void SubtractVectors3(D3DVECTOR &dst, const D3DVECTOR &a, const D3DVECTOR &b) { dst = (V3(a) - V3(b)).Store(); }
void ScaleVector3(D3DVECTOR &dst, Extended f, const D3DVECTOR &v) { dst = (f * V3(v)).Store(); }
void CrossProduct3(D3DVECTOR &dst, const D3DVECTOR &a, const D3DVECTOR &b) { dst = Cross(a, b).Store(); }
void CrossProduct3Out(const D3DVECTOR &a, const D3DVECTOR &b, D3DVECTOR &out) { out = Cross(b, a).Store(); }
Extended DotProduct3(const D3DVECTOR &a, const D3DVECTOR &b) { return Dot(a, b); }
Extended VectorLength3(const D3DVECTOR &v) { return Length(v); }
void Vector3FromPoint2D(D3DVECTOR &out, const Geometry2D::TPoint2D &p) { out = {p.x, p.y, 0}; }
Extended SignValue(Extended x) { return x > 0 ? 1.0L : (x < 0 ? -1.0L : 0.0L); }

// For a zero src, dst keeps its old content and does not become a copy of src; callers can tell by
// the returned 0. The negated test also turns away a NaN sum.
Extended NormalizeCopy3(D3DVECTOR &dst, const D3DVECTOR &src)
{
    const V3 v(src);
    const Real s = Dot(v, v);
    if (!(s > 0))
        return 0;
    const Real len = std::sqrt(s);
    dst = V3((1.0L * v.x) / len, (1.0L * v.y) / len, (1.0L * v.z) / len).Store();
    return len;
}

Extended Normalize3(D3DVECTOR &v) { return NormalizeCopy3(v, v); }

Extended CosAngle3(const D3DVECTOR &a, const D3DVECTOR &b)
{
    const Real dot = Dot(a, b);
    const Real la = Length(a), lb = Length(b);
    // A zero vector gives the same 0 as a right angle, so callers that must tell them apart test
    // the lengths themselves.
    if (dot == 0 || la == 0 || lb == 0)
        return 0;
    return dot / (la * lb);
}

Extended AngleBetween3(const D3DVECTOR &a, const D3DVECTOR &b)
{
    // Tested before the cosine, whose 0 for a zero vector would otherwise come out as pi/2.
    if (Length(a) == 0 || Length(b) == 0)
        return 0;
    const Real c = CosAngle3(a, b);
    // Rounding can push the cosine just past 1 or -1, where acos gives NaN.
    if (c >= 1)
        return 0;
    if (c <= -1)
        return std::numbers::pi_v<Real>;
    return std::acos(c);
}

Extended SinAngle3(const D3DVECTOR &a, const D3DVECTOR &b, const D3DVECTOR *n)
{
    if (Length(a) == 0 || Length(b) == 0)
        return 0;
    const V3 c = Cross(Unit(a), Unit(b));
    const Real s = Length(c);
    // For a = (1,0,0), b = (0,1,0) and n = (0,0,-1), c is (0,0,1), its dot product with n is -1
    // and the result is -1.
    return (n == nullptr || Dot(c, *n) > 0) ? s : -s;
}

// Without n the sine is not negative, so a turn of 270 degrees cannot be told from one of 90.
Extended SignedAngle3(const D3DVECTOR &a, const D3DVECTOR &b, const D3DVECTOR *n)
{
    return AngleFromCosSin(CosAngle3(a, b), SinAngle3(a, b, n));
}

int AngleQuadrant3(const D3DVECTOR &v, const D3DVECTOR &a, const D3DVECTOR &b)
{
    constexpr Real pi = std::numbers::pi_v<Real>;
    // Taking the normal from a × b keeps the angle from a to b within half a turn, so the limits
    // ab, pi and ab + pi rise in order. With a along x and b along y, v = (-1,1,0) lies at 135
    // degrees and gives 1, and (-1,-1,0) at 225 gives 2.
    D3DVECTOR n = Cross(a, b).Store();
    Normalize3(n);
    const Real ab = SignedAngle3(a, b, &n);
    const Real av = SignedAngle3(a, v, &n);
    if (av <= ab)
        return 0;
    if (av <= pi)
        return 1;
    if (av <= ab + pi)
        return 2;
    return 3;
}

// Gives 1 for the same sense, -1 for opposite senses and 0 otherwise; the limit 0.99 lets
// directions up to about 8 degrees apart count as parallel.
int ParallelSense3(const D3DVECTOR &a, const D3DVECTOR &b)
{
    // Most pairs are clearly parallel or clearly not: decided without long double.
    const double estimate = CosineEstimate(a, b), size = std::fabs(estimate);
    // A NaN estimate fails this test and the next, and so reaches CosAngle3.
    if (size < 0.99 - CosineEstimateMargin) return 0;
    if (size > 0.99 + CosineEstimateMargin) return estimate > 0 ? 1 : -1;
    const Real c = CosAngle3(a, b);
    return c > 0.99L ? 1 : (c < -0.99L ? -1 : 0);
}

bool IsAlongDirection3(const D3DVECTOR &d, const D3DVECTOR &p, const D3DVECTOR &q)
{
    V3 diff = V3(p) - V3(q);
    if (Length(diff) == 0)
        diff = V3(q) - (V3(p) + V3(d));
    return CosAngle3(diff.Store(), d) > 0.99L;
}

// Stores the amounts to add, not the wrapped angles: 4 gives -6.2831855, which brings it to about
// -2.28. One turn at most is corrected, so 10 would still end above pi.
void AngleWrapCorrections(D3DVECTOR &out, float a, float b, float c)
{
    constexpr float pi = 3.1415927f, twoPi = 6.2831855f;
    auto correction = [](float x) { return x > pi ? -twoPi : (x < -pi ? twoPi : 0.0f); };
    out = {correction(a), correction(b), correction(c)};
}

void ProjectVector3(D3DVECTOR &out, const D3DVECTOR &v, const D3DVECTOR &d)
{
    // The length of d cancels out: v = (3,4,0) on d = (2,0,0) gives 5 * 0.6 along (1,0,0), which
    // is (3,0,0).
    out = ((Length(v) * CosAngle3(v, d)) * Unit(d)).Store();
}

void ProjectOnDirection3(D3DVECTOR &v, const D3DVECTOR &d)
{
    ProjectVector3(v, v, d);
}

void NegatedRejection3(D3DVECTOR &a, D3DVECTOR &b)
{
    // Both inputs are read before either is overwritten. From a = (2,0,0) and b = (3,4,0) come a =
    // (1,0,0) and b = (0,-4,0); a zero a merely negates b.
    const V3 ua = Unit(a);
    const V3 vb(b);
    a = ua.Store();
    b = (-(vb - Dot(vb, ua) * ua)).Store();
}

void OffsetInPlane3(const D3DVECTOR &n, const D3DVECTOR &u, D3DVECTOR &out, Extended f1, Extended f2)
{
    // Only w is normalised; u keeps its length, so f1 is a distance only for a unit u.
    const V3 w = Unit(Cross(u, n));
    out = (f1 * V3(u) + f2 * w).Store();
}

namespace {
Real AlongAxis(const V3 &v, const D3DVECTOR *axis)
{
    // The axis is not normalised, so one of length 2 doubles the coordinate.
    return axis ? Length(v) * Dot(Unit(v), *axis) : 0;
}
}

void CoordinatesInAxes3(D3DVECTOR &out, const D3DVECTOR &v, const D3DVECTOR *ax, const D3DVECTOR *ay,
                        const D3DVECTOR *az)
{
    const V3 vv(v);
    out = V3(AlongAxis(vv, ax), AlongAxis(vv, ay), AlongAxis(vv, az)).Store();
}

D3DVECTOR PointInAxes3(const D3DVECTOR &p, const D3DVECTOR &o, const D3DVECTOR *ax, const D3DVECTOR *ay,
                       const D3DVECTOR *az)
{
    const V3 d = V3(p) - V3(o);
    return V3(ax ? Dot(d, *ax) : 0, ay ? Dot(d, *ay) : 0, az ? Dot(d, *az) : 0).Store();
}

void PointInAxes3(D3DVECTOR &out, const D3DVECTOR &p, const D3DVECTOR &o, const D3DVECTOR *ax, const D3DVECTOR *ay,
                  const D3DVECTOR *az)
{
    out = PointInAxes3(p, o, ax, ay, az);
}

void PointToFrame2D(const D3DVECTOR &p, const D3DVECTOR &o, const D3DVECTOR &av, const D3DVECTOR &au,
                    Geometry2D::TPoint2D &out2d)
{
    const V3 d = V3(p) - V3(o);
    out2d.Set(float(Dot(d, au)), float(Dot(d, av)));
}

void VectorToFrame2D(const D3DVECTOR &v, const D3DVECTOR &av, const D3DVECTOR &au, Geometry2D::TPoint2D &out2d)
{
    const Real len = Length(v);
    // Using cosines makes the axis lengths irrelevant, unlike in PointToFrame2D: v = (3,4,0) on au
    // = (2,0,0) gives 3, where a plain dot product would give 6.
    out2d.Set(float(len * CosAngle3(v, au)), float(len * CosAngle3(v, av)));
}

void PointFromFrame2D(const Geometry2D::TPoint2D &c2d, const D3DVECTOR &o, const D3DVECTOR &av, const D3DVECTOR &au,
                      D3DVECTOR &out)
{
    // Undoes PointToFrame2D for points in the plane of the frame, provided au and av are
    // perpendicular unit vectors.
    out = (V3(o) + Real(c2d.x) * V3(au) + Real(c2d.y) * V3(av)).Store();
}

int ProjectOnAxes3(const D3DVECTOR *axes, int n, const D3DVECTOR &v, Extended &cosOut)
{
    int best = 0;
    Real bestCos = CosAngle3(axes[0], v);
    for (int i = 1; i < n; ++i) {
        const Real c = CosAngle3(axes[i], v);
        // The strict comparison keeps the earlier axis on a tie: cosines 0.6, -0.8 and 0.8 give
        // index 1 and -0.8.
        if (std::fabs(c) > std::fabs(bestCos)) {
            best = i;
            bestCos = c;
        }
    }
    cosOut = bestCos;
    return best;
}

int ProjectOnAxes3(const std::vector<D3DVECTOR> &axes, const D3DVECTOR &v, Extended &cosOut)
{
    // The list must not be empty, because the first axis is read before the loop.
    return ProjectOnAxes3(axes.data(), int(axes.size()), v, cosOut);
}

Extended DistanceBetweenPoints3(const D3DVECTOR &p, const D3DVECTOR &q)
{
    return Length(V3(p) - V3(q));
}

Extended DistancePointLine3(const D3DVECTOR &d, const D3DVECTOR &a, const D3DVECTOR &p)
{
    const float len = float(Length(d));
    if (len == 0)
        return FarDistance;
    // The cross product is the parallelogram's area, and dividing by the base leaves its height: d
    // = (2,0,0), a at the origin and p = (5,3,0) give 6 / 2 = 3.
    return Length(Cross(d, V3(p) - V3(a))) / len;
}

Extended DistanceLineLine3(const D3DVECTOR &da, const D3DVECTOR &a, const D3DVECTOR &db, const D3DVECTOR &b)
{
    // Nearly parallel lines have a poorly defined common normal, so b's distance to the first line
    // is used instead.
    if (ParallelSense3(da, db) != 0)
        return DistancePointLine3(da, a, b);
    const V3 m = Cross(db, da);
    const Real len = Length(m);
    if (len == 0)
        return FarDistance;
    return std::fabs(Dot(m, V3(a) - V3(b))) / len;
}

Extended DistancePointSegment3(const D3DVECTOR &a, const D3DVECTOR &b, const D3DVECTOR &p)
{
    const D3DVECTOR d = (V3(b) - V3(a)).Store();
    const Real c1 = CosAngle3(d, (V3(a) - V3(p)).Store());
    const Real c2 = CosAngle3(d, (V3(b) - V3(p)).Store());
    // Equal signs put p outside the segment: both positive before a, both negative past b. From
    // (0,0,0) to (4,0,0), p = (-3,4,0) is before a and gives 5. When a equals b, both cosines are
    // 0 and the line distance below returns FarDistance.
    if ((c1 < 0 && c2 < 0) || (c1 > 0 && c2 > 0))
        return c1 > 0 ? DistanceBetweenPoints3(a, p) : DistanceBetweenPoints3(b, p);
    return DistancePointLine3(d, a, p);
}

Extended TriangleArea3(const D3DVECTOR &a, const D3DVECTOR &b, const D3DVECTOR &c) { return TriangleArea(a, b, c); }

// Sides 3, 4 and 5 give a half sum of 6, a product of 36 and the area 6; sides that cannot close,
// such as 1, 1 and 3, give 0.
Extended TriangleAreaOfSides(Extended ab, Extended bc, Extended ca) { return HeronArea(ab, bc, ca); }

void PlaneNormal3(D3DVECTOR &out, const D3DVECTOR &a, const D3DVECTOR &b, const D3DVECTOR &c)
{
    // Points running counter-clockwise seen from above, such as (0,0,0), (1,0,0), (0,1,0), give
    // (0,0,1); points on one line give the zero vector.
    out = Unit(Cross(V3(a) - V3(b), V3(b) - V3(c))).Store();
}

namespace {
V3 Snapped(const D3DVECTOR &p, Real step)
{
    if (!(step > 0))
        return p;
    // With step 0.5, 1.3 becomes 2.6 steps, rounds to 3 and gives 1.5.
    auto snap = [step](Real x) { return std::nearbyint(x / step) * step; };
    return {snap(p.x), snap(p.y), snap(p.z)};
}
}

void SnappedPlaneNormal(D3DVECTOR &out, const D3DVECTOR &a, const D3DVECTOR &b, const D3DVECTOR &c, Extended step)
{
    const V3 sa = Snapped(a, step), sb = Snapped(b, step), sc = Snapped(c, step);
    // Points that snap together leave a zero edge and so a zero normal.
    out = Unit(Cross(Unit(sa - sb), Unit(sa - sc))).Store();
}

void TriangleNormal3(D3DVECTOR &out, const D3DVECTOR &a, const D3DVECTOR &b, const D3DVECTOR &c, Extended step)
{
    const V3 sa = Snapped(a, step), sb = Snapped(b, step), sc = Snapped(c, step);
    out = Unit(Cross(sa - sb, sa - sc)).Store();
}

HRESULT TransformPoint3D(D3DVECTOR &dst, const D3DVECTOR &src, const D3DMATRIX &m)
{
    const Real x = src.x, y = src.y, z = src.z;
    const Real w = x * m._14 + y * m._24 + z * m._34 + m._44;
    // Written as a negation so that a NaN w is refused as well.
    if (!(std::fabs(w) >= Real(0.00001f)))
        return E_INVALIDARG;
    dst = V3((x * m._11 + y * m._21 + z * m._31) / w, (x * m._12 + y * m._22 + z * m._32) / w,
             (x * m._13 + y * m._23 + z * m._33) / w)
              .Store();
    return S_OK;
}
