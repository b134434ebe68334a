#pragma once
// Small vector helpers of the dimension items, in double precision over the stored floats.
#include "geometry/D3DMath.h"

#include <algorithm>
#include <cmath>

namespace Dimensions {

// A view pixel as painted: false for a point that is no number; a point far off the view is
// brought to within a million pixels, where the painter's integers still hold it.
inline bool PaintedPixel(double x, double y, int &px, int &py)
{
    if (!std::isfinite(x) || !std::isfinite(y)) return false;
    constexpr double Reach = 1e6;
    px = int(std::clamp(x, -Reach, Reach));
    py = int(std::clamp(y, -Reach, Reach));
    return true;
}

inline D3DVECTOR Vec(double x, double y, double z) { return {float(x), float(y), float(z)}; }
inline D3DVECTOR Add(const D3DVECTOR &a, const D3DVECTOR &b) { return Vec(double(a.x) + b.x, double(a.y) + b.y, double(a.z) + b.z); }
inline D3DVECTOR Sub(const D3DVECTOR &a, const D3DVECTOR &b) { return Vec(double(a.x) - b.x, double(a.y) - b.y, double(a.z) - b.z); }
inline D3DVECTOR Scale(double k, const D3DVECTOR &v) { return Vec(k * v.x, k * v.y, k * v.z); }
inline double Dot(const D3DVECTOR &a, const D3DVECTOR &b) { return double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z; }
inline D3DVECTOR Cross(const D3DVECTOR &a, const D3DVECTOR &b)
{
    return Vec(double(a.y) * b.z - double(a.z) * b.y, double(a.z) * b.x - double(a.x) * b.z, double(a.x) * b.y - double(a.y) * b.x);
}
inline double Length(const D3DVECTOR &v) { return std::sqrt(Dot(v, v)); }
// The unit vector; a zero vector stays zero.
inline D3DVECTOR Unit(const D3DVECTOR &v)
{
    const double l = Length(v);
    return l > 0 ? Scale(1.0 / l, v) : D3DVECTOR{};
}
inline double Cosine(const D3DVECTOR &a, const D3DVECTOR &b)
{
    const double la = Length(a), lb = Length(b);
    return la > 0 && lb > 0 ? Dot(a, b) / (la * lb) : 0.0;
}
// v without its component along the normal.
inline D3DVECTOR IntoPlane(const D3DVECTOR &v, const D3DVECTOR &normal)
{
    const double nn = Dot(normal, normal);
    return nn > 0 ? Sub(v, Scale(Dot(v, normal) / nn, normal)) : v;
}
// The projection of v on the axis.
inline D3DVECTOR OnAxis(const D3DVECTOR &v, const D3DVECTOR &axis)
{
    const double aa = Dot(axis, axis);
    return aa > 0 ? Scale(Dot(v, axis) / aa, axis) : D3DVECTOR{};
}
// The unit direction cos · dir + sin · (dir × normal) in the plane of the normal, and the sine
// that gives v back from dir the same way.
inline D3DVECTOR OffsetInPlane(const D3DVECTOR &normal, const D3DVECTOR &dir, double c, double s)
{
    return Unit(Add(Scale(c, Unit(dir)), Scale(s, Unit(Cross(dir, normal)))));
}
inline double SineInPlane(const D3DVECTOR &dir, const D3DVECTOR &v, const D3DVECTOR &normal)
{
    return Dot(Unit(v), Unit(Cross(dir, normal)));
}
inline const D3DVECTOR AxisX{1, 0, 0}, AxisY{0, 1, 0}, AxisZ{0, 0, 1};

// A quick test that turns down points surely farther from a ray than a limit, for the searches
// over every vertex of the model. The searches' own distance, Length(Cross(Sub(p, origin),
// dir)) × scale, rounds its steps to floats and takes a square root; this one works in
// doubles on the squares and leaves room for those roundings (each within 2^-24 of the
// components, bounded here by 8 × 2^-24 of the point's offset), so a point it turns down
// is farther than the limit by the searches' own reckoning too. dir is a unit vector.
class TRayPrefilter {
public:
    TRayPrefilter(const D3DVECTOR &origin, const D3DVECTOR &dir, double scale) : FOrigin(origin), FDir(dir), FScale(scale) {}
    // The limit in the scaled units; the search's own test decides at and below it.
    void SetLimit(double limit)
    {
        const double l = FScale > 0 ? limit / FScale : HUGE_VAL;
        FLimit = std::isnan(l) ? HUGE_VAL : l * (1 + 1e-9);
    }
    bool Beyond(const D3DVECTOR &p) const
    {
        const double x = double(p.x) - FOrigin.x, y = double(p.y) - FOrigin.y, z = double(p.z) - FOrigin.z;
        const double cx = y * FDir.z - z * FDir.y, cy = z * FDir.x - x * FDir.z, cz = x * FDir.y - y * FDir.x;
        const double r = FLimit + (std::fabs(x) + std::fabs(y) + std::fabs(z)) * (8.0 / 16777216.0);
        return cx * cx + cy * cy + cz * cz > r * r * (1 + 1e-9);
    }

private:
    D3DVECTOR FOrigin, FDir;
    double FScale, FLimit = HUGE_VAL;
};

// The point where the line (p, d) meets the plane (q, n); false when they are parallel.
inline bool LineMeetsPlane(D3DVECTOR &out, const D3DVECTOR &d, const D3DVECTOR &p, const D3DVECTOR &n, const D3DVECTOR &q)
{
    const double dn = Dot(n, d);
    if (std::fabs(dn) < 1e-7) return false;
    out = Add(p, Scale(Dot(n, Sub(q, p)) / dn, d));
    return true;
}
// The points of two lines nearest each other; false for parallel lines.
inline bool NearestOfLines(D3DVECTOR *onFirst, D3DVECTOR *onSecond, const D3DVECTOR &d1, const D3DVECTOR &p1,
                           const D3DVECTOR &d2, const D3DVECTOR &p2)
{
    const double a = Dot(d1, d1), b = Dot(d1, d2), c = Dot(d2, d2);
    const D3DVECTOR w = Sub(p1, p2);
    const double d = Dot(d1, w), e = Dot(d2, w);
    const double den = a * c - b * b;
    if (Length(Cross(d1, d2)) < 1e-12 || std::fabs(den) < 1e-24) return false;
    const double s = (b * e - c * d) / den, t = (a * e - b * d) / den;
    if (onFirst) *onFirst = Add(p1, Scale(s, d1));
    if (onSecond) *onSecond = Add(p2, Scale(t, d2));
    return true;
}

}
