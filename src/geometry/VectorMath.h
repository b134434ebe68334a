#pragma once
// Extended-precision 3D vector used inside the geometry operations; results are stored
// back into D3DVECTOR floats.
#include "geometry/D3DMath.h"

#include <cmath>

namespace GeometryDetail {

using Real = long double;

struct V3 {
    Real x = 0, y = 0, z = 0;

    V3() = default;
    V3(Real ax, Real ay, Real az) : x(ax), y(ay), z(az) {}
    V3(const D3DVECTOR &v) : x(v.x), y(v.y), z(v.z) {}

    D3DVECTOR Store() const { return {float(x), float(y), float(z)}; }
};

inline V3 operator+(const V3 &a, const V3 &b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline V3 operator-(const V3 &a, const V3 &b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline V3 operator-(const V3 &a) { return {-a.x, -a.y, -a.z}; }
inline V3 operator*(Real f, const V3 &a) { return {f * a.x, f * a.y, f * a.z}; }
inline Real Dot(const V3 &a, const V3 &b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline V3 Cross(const V3 &a, const V3 &b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline Real Length(const V3 &a)
{
    const Real s = Dot(a, a);
    return s > 0 ? std::sqrt(s) : 0;
}
// The unit vector, or the vector unchanged when it has no length.
inline V3 Unit(const V3 &a)
{
    const Real s = Dot(a, a);
    if (!(s > 0))
        return a;
    const Real len = std::sqrt(s);
    return {a.x / len, a.y / len, a.z / len};
}

// Heron's formula on the three side lengths: TriangleAreaOfSides and TriangleArea3 are these,
// kept inline for the loops that ask it for every face of a mesh.
inline Real HeronArea(Real ab, Real bc, Real ca)
{
    const Real s = (ab + bc + ca) / 2;
    const Real product = s * (s - ab) * (s - bc) * (s - ca);
    return product > 0 ? std::sqrt(product) : 0;
}
inline Real TriangleArea(const V3 &a, const V3 &b, const V3 &c)
{
    return HeronArea(Length(a - b), Length(b - c), Length(c - a));
}

} // namespace GeometryDetail
