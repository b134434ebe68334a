/*
 * Does float arithmetic on 2D points, tests points against rectangles, keeps angles with their
 * turn count, and finds line crossings for a point-in-polygon test. Intermediate results are
 * mostly held in double or long double and rounded to float when stored. The polygon test builds
 * on the other steps: it sends a ray along +x through each edge, the ray test solves the line
 * crossing, and the parity of the hits decides.
 */
#include "geometry/Geometry2D.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace Geometry2D {

// The compound operators return true whatever the input, not a reference to the point, so they
// cannot be chained.
bool TPoint2D::operator+=(const TPoint2D &p)
{
    x += p.x;
    y += p.y;
    return true;
}

bool TPoint2D::operator-=(const TPoint2D &p)
{
    x -= p.x;
    y -= p.y;
    return true;
}

bool TPoint2D::operator*=(float f)
{
    x *= f;
    y *= f;
    return true;
}

bool TPoint2D::operator/=(float f)
{
    x /= f;
    y /= f;
    return true;
}

float TPoint2D::Length() const
{
    // Squaring in double keeps large coordinates finite: 1e30 squared would overflow a float.
    return float(std::sqrt(double(x) * x + double(y) * y));
}

float TPoint2D::Normalize()
{
    const float len = Length();
    if (std::fabs(len) < 1e-20f) {
        x = y = 0;
        return 0;
    }
    x /= len;
    y /= len;
    return len;
}

TPoint2D &TPoint2D::FromDifference(TPoint2D &out, const TPoint2D &a, const TPoint2D &b)
{
    out.Set(float(Extended(a.x) - b.x), float(Extended(a.y) - b.y));
    return out;
}

TPoint2D &TPoint2D::FromSum(TPoint2D &out, const TPoint2D &a, const TPoint2D &b)
{
    out.Set(float(Extended(a.x) + b.x), float(Extended(a.y) + b.y));
    return out;
}

TPoint2D operator+(const TPoint2D &a, const TPoint2D &b) { return {a.x + b.x, a.y + b.y}; }
TPoint2D operator-(const TPoint2D &a, const TPoint2D &b) { return {a.x - b.x, a.y - b.y}; }
TPoint2D operator*(const TPoint2D &p, float f) { return {p.x * f, p.y * f}; }
TPoint2D operator/(const TPoint2D &p, float f) { return {p.x / f, p.y / f}; }
float Dot(const TPoint2D &a, const TPoint2D &b) { return float(double(a.x) * b.x + double(a.y) * b.y); }
TPoint2D Perpendicular(const TPoint2D &p) { return {-p.y, p.x}; }

bool TRectangle2D::IsInside(const TPoint2D &p) const
{
    return PointInRectangle(*this, p);
}

bool PointInRectangle(TRectangle2D r, TPoint2D p)
{
    return r.min.x < p.x && p.x < r.max.x && r.min.y < p.y && p.y < r.max.y;
}

bool PointInClosedRectangle(const TRectangle2D &r, const TPoint2D &p)
{
    return r.min.x <= p.x && p.x <= r.max.x && r.min.y <= p.y && p.y <= r.max.y;
}

// The exact negation of the closed test: a border point is not outside, while a NaN coordinate
// fails every comparison there and so counts as outside.
bool PointOutsideRectangle(const TRectangle2D &r, const TPoint2D &p)
{
    return !PointInClosedRectangle(r, p);
}

void TAngle::SetAngle(float a)
{
    FSin = float(std::sin(double(a)));
    FCos = float(std::cos(double(a)));
    FTurns = TurnsOf(a);
    FAngle = a;
}

// The pair is stored as given, without normalising; atan2 needs only its ratio and signs. Sine 1,
// cosine 0 and 1 turn give π/2 + 2π, about 7.854.
void TAngle::SetCosSin(float sin, float cos, int turns)
{
    FSin = sin;
    FCos = cos;
    FTurns = turns;
    UpdateAngle();
}

void TAngle::UpdateAngle()
{
    constexpr double pi = double(3.1415927f);
    FAngle = float(std::atan2(double(FSin), double(FCos)) + FTurns * 2 * pi);
}

int TAngle::TurnsOf(float a)
{
    constexpr double pi = std::numbers::pi;
    constexpr double invTwoPi = 0.15915494309189535;
    if (!std::isfinite(a)) return 0;   // an angle read from a file may be anything
    // Adding half a turn before truncating matches the (-π, π] range of atan2, so SetCosSin can
    // rebuild the angle. For a = 4, 7.14 / 2π = 1.14 gives 1 turn, and atan2 yields -2.283, which
    // plus 2π is 4 again.
    const double turns = a > 0 ? std::trunc((a + pi) * invTwoPi) : std::trunc((a - pi) * invTwoPi);
    // Beyond int the angle has lost all precision anyway: keep the count representable.
    return int(std::clamp(turns, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

} // namespace Geometry2D

using Geometry2D::Extended;
using Geometry2D::TPoint2D;

Extended AngleFromCosSin(const Extended &cosValue, const Extended &s)
{
    constexpr Extended pi = std::numbers::pi_v<Extended>;
    // Rounding in a normalised dot product can leave the cosine just outside [-1, 1].
    const Extended c = cosValue < -1 ? -1 : (cosValue > 1 ? 1 : cosValue);
    // Stays 0 when either input is NaN, since no quadrant test below then holds.
    Extended r = 0;
    if (s >= 0 && c >= 0)
        r = std::acos(c);
    if (s >= 0 && c <= 0)
        r = std::acos(c);
    // Runs after the acos cases and overrides them on shared borders, so (0, 0) ends as 0. A
    // negative result is lifted by 2π below: cosine 0.6 and sine -0.8 give -0.927, then 5.356.
    if (s <= 0 && c >= 0)
        r = s <= -1 ? -pi / 2 : std::asin(s);
    if (s < 0 && c < 0)
        r = 2 * pi - std::acos(c);
    if (r < 0)
        r += 2 * pi;
    if (r > 2 * pi)
        r -= 2 * pi;
    return r;
}

TPoint2D &ScalePoint2D(TPoint2D &out, Extended f, const TPoint2D &p)
{
    out.Set(float(f * p.x), float(f * p.y));
    return out;
}

Extended LengthPoint2D(const TPoint2D &p)
{
    const Extended s = Extended(p.x) * p.x + Extended(p.y) * p.y;
    return s == 0 ? 0 : std::sqrt(s);
}

Extended NormalizePoint2D(TPoint2D &p)
{
    const Extended len = LengthPoint2D(p);
    if (len == 0)
        return 0;
    p.Set(float(p.x / len), float(p.y / len));
    return len;
}

bool CrossingLines2D(TPoint2D &out, const TPoint2D &p1, const TPoint2D &d1, const TPoint2D &p2, const TPoint2D &d2)
{
    // Each line is the set of points whose cross product with its direction equals c. For (0, 2)
    // along (1, 0) and (3, 0) along (0, 1), c1 = -2, c2 = 3 and det = 1, giving (3, 2).
    const Extended c1 = Extended(p1.x) * d1.y - Extended(p1.y) * d1.x;
    const Extended c2 = Extended(p2.x) * d2.y - Extended(p2.y) * d2.x;
    const Extended det = Extended(d1.x) * d2.y - Extended(d1.y) * d2.x;
    if (det == 0)
        return false;
    out.Set(float((d1.x * c2 - d2.x * c1) / det), float((d1.y * c2 - d2.y * c1) / det));
    return true;
}

int SignOf(Extended x)
{
    return x == 0 ? 0 : (x > 0 ? 1 : -1);
}

bool RayCrossesSegment2D(const TPoint2D &p, const TPoint2D &d, const TPoint2D &a, const TPoint2D &b)
{
    TPoint2D crossing;
    if (!CrossingLines2D(crossing, a, a - b, p, d))
        return false;
    const int sax = SignOf(Extended(a.x) - p.x), say = SignOf(Extended(a.y) - p.y);
    const int sbx = SignOf(Extended(b.x) - p.x), sby = SignOf(Extended(b.y) - p.y);
    // The crossing must not lie behind p, the ends must differ in their side of p's height, and at
    // least one end must be strictly right of p.
    return Extended(crossing.x) - p.x >= 0 && say != sby && (sax == 1 || sbx == 1);
}

bool CountPolygonCrossings(const TPoint2D *points, int n, const TPoint2D &p)
{
    const TPoint2D d(1, 0);
    int count = 0;
    // The modulo joins the last point to the first. In the square (0, 0) to (4, 4), p = (1, 1)
    // hits only the right edge, so the count is 1 and p is inside; level edges are parallel to the
    // ray and add nothing.
    for (int i = 0; i < n; ++i)
        if (RayCrossesSegment2D(p, d, points[i], points[(i + 1) % n]))
            ++count;
    return count % 2 == 1;
}
