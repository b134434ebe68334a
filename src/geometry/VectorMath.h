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

// The cosine of the angle between two float vectors in double precision, within 1e-15 of
// CosAngle3's long double one, so that a decision against a limit more than 1e-9 away needs no
// long double: the products of two floats are exact in double and each of the three sums
// rounds once, so the dot product lies within 2^-52 |a| |b| of the true one and the squared
// lengths within 2^-52 of theirs, the quotient within 8e-16 of the true cosine (CosAngle3's
// within 4e-19). Float coordinates neither overflow nor underflow these squares and products.
// A zero or not finite vector gives no number, which is never within a limit: such a pair, as
// one near the limit, takes the long double path.
inline double CosineEstimate(const D3DVECTOR &a, const D3DVECTOR &b)
{
    const double dot = double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z;
    const double aa = double(a.x) * a.x + double(a.y) * a.y + double(a.z) * a.z;
    const double bb = double(b.x) * b.x + double(b.y) * b.y + double(b.z) * b.z;
    return dot / std::sqrt(aa * bb);
}
constexpr double CosineEstimateMargin = 1e-9;

// VectorLength3(v) != 0 without its root: the squares of floats are exact in double and no sum
// of them rounds to 0 unless every one is 0 (the smallest is 2^-298), so the sum in double is
// above 0 exactly when the long double one is, whose root is then above 0; not finite
// coordinates give no number, or an infinite one, alike in both.
inline bool HasLength(const D3DVECTOR &v)
{
    return double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z > 0;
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
