/*
 * Thin value-returning wrappers over the engine's D3D vector routines, so that frame code can be
 * written as expressions. Vectors stay float, while scaling, dot products and lengths are worked
 * out in double and narrowed only when a vector is stored. The wrappers copy or fill a local, so
 * the arguments are left as they were.
 */
#pragma once
// The few vector steps the fitting frames take, over the engine's float vectors.
#include "geometry/D3DMath.h"
#include "geometry/Vector3D.h"

#include <cmath>

namespace Fittings {

inline D3DVECTOR operator+(const D3DVECTOR &a, const D3DVECTOR &b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline D3DVECTOR operator-(const D3DVECTOR &a, const D3DVECTOR &b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline D3DVECTOR operator-(const D3DVECTOR &a) { return {-a.x, -a.y, -a.z}; }
inline D3DVECTOR operator*(const D3DVECTOR &a, double f)
{
    return {static_cast<float>(a.x * f), static_cast<float>(a.y * f), static_cast<float>(a.z * f)};
}
// Each factor is widened before multiplying, so the float products are exact in double and only
// the sums round.
inline double Dot(const D3DVECTOR &a, const D3DVECTOR &b) { return double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z; }
inline D3DVECTOR Cross(const D3DVECTOR &a, const D3DVECTOR &b)
{
    D3DVECTOR c;
    CrossProduct3(c, a, b);
    return c;
}
inline double Length(const D3DVECTOR &a) { return std::sqrt(Dot(a, a)); }
inline bool IsZero(const D3DVECTOR &a) { return a.x == 0 && a.y == 0 && a.z == 0; }
inline D3DVECTOR Unit(D3DVECTOR a)
{
    Normalize3(a);
    return a;
}
inline double Cos(const D3DVECTOR &a, const D3DVECTOR &b) { return static_cast<double>(CosAngle3(a, b)); }
// The part of v along d.
inline D3DVECTOR Projection(const D3DVECTOR &v, const D3DVECTOR &d)
{
    // A zero d has no direction and yields the zero vector instead of a division by zero. For v =
    // (3, 4, 0) and d = (2, 0, 0), dd is 4 and the factor 6 / 4 = 1.5, giving (3, 0, 0); d need
    // not be a unit vector.
    const double dd = Dot(d, d);
    return dd == 0 ? D3DVECTOR{} : d * (Dot(v, d) / dd);
}
inline D3DVECTOR Rotate(const D3DVECTOR &v, const D3DMATRIX &m)
{
    D3DVECTOR r;
    TransformPoint3D(r, v, m);
    return r;
}
inline D3DVECTOR Transform(const D3DVECTOR &p, const D3DMATRIX &m)
{
    D3DVECTOR r;
    TransformPoint(r, p, m);
    return r;
}
inline bool IsFinite(const D3DVECTOR &a) { return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z); }

}
