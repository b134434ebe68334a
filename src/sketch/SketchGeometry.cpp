/*
 * Supplies the plane arithmetic beneath the sketch curves: equation solving, angles, vectors,
 * segments, matrices and lines. Segment tests build lines through their end points, line crossings
 * are solved as a two-by-two system by the matrix code, and a projection test then decides whether
 * the result lies on the segment. Angle setters normalise the value for its mode, which lets
 * comparisons work on plain numbers. Results often come back through reference parameters that are
 * written only in some outcomes, so callers must check the flags or return value first.
 */
#include "sketch/SketchGeometry.h"

#include <algorithm>
#include <cmath>

double SketchSign(double x)
{
    if (x == 0.0)
        return 0.0;
    return x > 0.0 ? 1.0 : -1.0;
}

// Halves go down: 2.5 gives 2, 2.6 gives 3 and -2.5 gives -3.
double SketchRound(double x) { return std::ceil(x - 0.5); }

double SketchCot(double x) { return std::tan(SketchPi / 2.0 - x); }

// The result runs continuously from π down to 0 as x grows, with π/2 at x = 0, so it does not jump
// where x changes sign.
double SketchArcCot(double x) { return SketchPi / 2.0 - std::atan(x); }

// The bounds may come in either order, and both belong to the range.
bool InRange(double x, double a, double b) { return (a <= x && x <= b) || (b <= x && x <= a); }

bool InRange(int32_t x, int32_t a, int32_t b) { return (a <= x && x <= b) || (b <= x && x <= a); }

double DegToRad(double degrees) { return (1.0 / 180.0 * degrees) * SketchPi; }

double RadToDeg(double radians) { return radians * 180.0 * (1.0 / SketchPi); }

// Solves a·x + b = 0. When infinite is set, count and root are left unwritten, so callers must
// look at infinite first.
void SolveLinear(double a, double b, bool &infinite, int &count, double &root)
{
    if (a == 0.0 && b == 0.0) {
        infinite = true;
        return;
    }
    infinite = false;
    if (a == 0.0) {
        count = 0;
        return;
    }
    count = 1;
    root = -b / a;
}

void SolveQuadratic(double a, double b, double c, bool &infinite, int &count, double &root1, double &root2)
{
    if (a == 0.0) {
        SolveLinear(b, c, infinite, count, root1);
        return;
    }
    infinite = false;
    // The sign of the discriminant picks the number of real roots, and zero is tested exactly. For
    // x² - 5x + 6 it is 1, giving 2 and 3. The roots ascend only for positive a: with all signs
    // flipped, root1 is 3 and root2 is 2.
    const double d = SketchSqr(b) - 4.0 * a * c;
    if (d < 0.0) {
        count = 0;
    } else if (d == 0.0) {
        count = 1;
        root1 = -b / (2.0 * a);
    } else {
        count = 2;
        const double s = std::sqrt(d);
        root1 = (-b - s) / (2.0 * a);
        root2 = (-b + s) / (2.0 * a);
    }
}

// ---- TSketchAngle ----

void TSketchAngle::Normalize()
{
    // Mode 0 keeps values in [0, 2π) and mode 1 in (-π, π]; with another mode the value stays as
    // given.
    if (FMode == 0) {
        FValue = std::fmod(FValue, SketchTwoPi);
        if (FValue < 0.0)
            FValue += SketchTwoPi;
        // A tiny negative value plus a full turn rounds to the full turn itself, which the
        // next normalizing (a sketch read back) makes 0: the range is [0, 2pi) both times.
        if (FValue >= SketchTwoPi)
            FValue = 0;
    } else if (FMode == 1) {
        // fmod keeps the sign of its input and leaves less than one full turn, so a single
        // correction is enough. 3π/2 becomes -π/2, and -π becomes π, which leaves one value for
        // the half turn.
        FValue = std::fmod(FValue, SketchTwoPi);
        if (FValue > SketchPi)
            FValue -= SketchTwoPi;
        if (FValue <= -SketchPi)
            FValue += SketchTwoPi;
    }
}

void TSketchAngle::SetWithMode(double value, uint8_t mode)
{
    // The mode must be in place before normalising, because it selects the range.
    FValue = value;
    FMode = mode;
    Normalize();
}

void TSketchAngle::SetValue(double value)
{
    FValue = value;
    Normalize();
}

void TSketchAngle::SetMode(uint8_t mode)
{
    FMode = mode;
    Normalize();
}

double TSketchAngle::GetDegrees() const { return RadToDeg(FValue); }

void TSketchAngle::SetDegrees(double degrees) { SetValue(DegToRad(degrees)); }

TSketchAngle TSketchAngle::InMode(uint8_t mode) const
{
    TSketchAngle result = *this;
    result.SetMode(mode);
    return result;
}

TSketchAngle TSketchAngle::Abs() const
{
    // Mode 1 gives the shorter signed turn, whose size is then taken: 350° becomes -10° and then
    // 10°. The result lies between 0 and π, in mode 0.
    TSketchAngle result = InMode(1);
    result.SetValue(std::fabs(result.FValue));
    result.SetMode(0);
    return result;
}

bool TSketchAngle::AbsGreaterOrEqual(const TSketchAngle &a, const TSketchAngle &b)
{
    return a.Abs().FValue >= b.Abs().FValue;
}

// The second angle is brought into the first one's mode, so -90° and 270° can match. There is no
// tolerance: values that differ by rounding are unequal.
bool TSketchAngle::Equals(const TSketchAngle &a, const TSketchAngle &b) { return a.FValue == b.InMode(a.FMode).FValue; }

TSketchAngle TSketchAngle::SweepTo(const TSketchAngle &from, const TSketchAngle &to)
{
    const double f = from.InMode(0).FValue;
    const double t = to.InMode(0).FValue;
    // The sweep runs in the direction of increasing angle. From 350° to 10° the difference is
    // -340°, and a full turn makes it 20°. Equal angles give 0, not a full turn.
    double sweep = t - f;
    if (t < f)
        sweep += SketchTwoPi;
    return TSketchAngle(sweep, 0);
}

bool TSketchAngle::InSector(const TSketchAngle &x, const TSketchAngle &start, const TSketchAngle &sweep)
{
    const double xv = x.InMode(0).FValue;
    const double s = start.InMode(0).FValue;
    const double w = sweep.InMode(0).FValue;
    // The sector's end may pass the full turn while x stays below it, so x is also tried one turn
    // later. With start 350° and sweep 20° the end is 370°, and 5° is found as 365°. A full-turn
    // sweep normalises to 0 and leaves only the start.
    return InRange(xv, s, s + w) || InRange(xv + SketchTwoPi, s, s + w);
}

TSketchAngle SketchHalfPiAngle() { return TSketchAngle::FromQuotient(SketchPiAngle, 2.0); }

TSketchAngle SketchThreeHalfPiAngle() { return SketchHalfPiAngle().Negated(); }

int TSketchAngle::Quadrant(const TSketchAngle &x)
{
    const TSketchAngle half = SketchHalfPiAngle();
    const TSketchAngle threeHalves = SketchThreeHalfPiAngle();
    // The axis angles are settled first because InSector includes both ends: 90° would otherwise
    // be caught by quadrant 0 instead of 1.
    if (Equals(x, SketchZeroAngle))
        return 0;
    if (Equals(x, half))
        return 1;
    if (Equals(x, SketchPiAngle))
        return 2;
    if (Equals(x, threeHalves))
        return 3;
    if (InSector(x, SketchZeroAngle, half))
        return 0;
    if (InSector(x, half, half))
        return 1;
    if (InSector(x, SketchPiAngle, half))
        return 2;
    if (InSector(x, threeHalves, half))
        return 3;
    return 0;
}

TSketchAngle TSketchAngle::RoundToDegree() const
{
    TSketchAngle result = *this;
    result.SetDegrees(SketchRound(GetDegrees()));
    return result;
}

// ---- TSketchVector ----

double TSketchVector::Length() const { return std::sqrt(x * x + y * y); }

TSketchVector TSketchVector::Perpendicular() const
{
    // The result has unit length, and opposite vectors share one perpendicular: (3, 4) and (-3,
    // -4) both give (-0.8, 0.6). A zero vector gives zero.
    TSketchVector v;
    if (x != 0.0)
        v = {-y / x, 1.0};
    else if (y != 0.0)
        v = {1.0, -x / y};
    else
        return SketchZeroVector;
    return v / v.Length();
}

TSketchAngle AngleBetweenVectors(const TSketchVector &u, const TSketchVector &v)
{
    const double d = u.Length() * v.Length();
    if (d == 0.0)
        return TSketchAngle(0.0, 1);
    // atan2 of cross and dot is the signed acos of the cosine, without acos's loss of precision
    // near 0 and π (where the cosine also needs no clamping).
    const double cosine = u.x * v.x + u.y * v.y;
    // The sign tells the turning direction from u to v: (1, 0) to (0, -2) has cross -2 and cosine
    // term 0, hence -π/2.
    const double cross = u.x * v.y - u.y * v.x;
    return TSketchAngle(std::atan2(cross, cosine), 1);
}

double DistanceBetweenPoints(const TSketchVector &p, const TSketchVector &q) { return std::hypot(p.x - q.x, p.y - q.y); }

bool IsProjectionBetween(const TSketchVector &a, const TSketchVector &p, const TSketchVector &b)
{
    // The foot of p orders along the line a–b like the c coefficients of the perpendiculars
    // through p, a and b; the dot product tells the same without building four lines.
    const TSketchVector ab = b - a;
    // This is the projection scaled by the length of ab, which avoids a division. For a = (0, 0),
    // b = (4, 0), p = (1, 7) it is 4, within 0 to 16. Both ends count, and with a equal to b every
    // p passes.
    const double along = (p.x - a.x) * ab.x + (p.y - a.y) * ab.y;
    return 0.0 <= along && along <= ab.x * ab.x + ab.y * ab.y;
}

// ---- TSketchSegment ----

bool TSketchSegment::Intersect(const TSketchSegment &s1, const TSketchSegment &s2, TSketchVector &point)
{
    const TSketchLine l1 = TSketchLine::ThroughPoints(s1.first, s1.second);
    const TSketchLine l2 = TSketchLine::ThroughPoints(s2.first, s2.second);
    const double alpha = TSketchLine::AngleBetweenLines(l1, l2).Value();
    // Lines within 0.1 radian, about 5.7°, of parallel are treated as not crossing, whichever way
    // the segments point; near parallel, a small error in the ends would shift the crossing far.
    if (alpha < 0.1 || alpha > SketchPi - 0.1)
        return false;
    // The point is written before the projection tests, so it is a crossing of the segments only
    // when the result is true.
    point = TSketchLine::Intersection(l1, l2);
    return IsProjectionBetween(s1.first, point, s1.second) && IsProjectionBetween(s2.first, point, s2.second);
}

bool TSketchSegment::PerpendicularFoot(const TSketchVector &p, TSketchVector &foot, double &distance) const
{
    // This case comes first because two equal points define no line direction.
    if (first == second) {  // zero length
        foot = first;
        distance = DistanceBetweenPoints(first, p);
        return true;
    }
    if (!IsProjectionBetween(first, p, second))
        return false;
    // Intersection is symmetric in its two lines (swapping them negates every determinant
    // exactly), so this foot is the one the line's own distance measures to.
    const TSketchLine line = TSketchLine::ThroughPoints(first, second);
    foot = TSketchLine::Intersection(TSketchLine::Perpendicular(line, p), line);
    distance = DistanceBetweenPoints(p, foot);
    return true;
}

double TSketchSegment::DistanceToPoint(const TSketchVector &p, TSketchVector *foot, bool *inside) const
{
    TSketchVector f;
    double distance = 0.0;
    const bool between = PerpendicularFoot(p, f, distance);
    if (inside)
        *inside = between;
    if (between) {
        if (foot)
            *foot = f;
        return distance;
    }
    // Beside the segment the nearer end gives the distance, and foot stays unwritten. For (0, 0)
    // to (4, 0), the point (7, 4) gives 5 with inside false.
    return std::min(DistanceBetweenPoints(p, first), DistanceBetweenPoints(p, second));
}

double TSketchSegment::MaxEndDistance(const TSketchVector &p) const
{
    // The distance to a point moving along a segment is convex, so its maximum is at an end.
    return std::max(DistanceBetweenPoints(p, first), DistanceBetweenPoints(p, second));
}

double TSketchSegment::Width() const { return std::fabs(second.x - first.x); }

double TSketchSegment::Height() const { return std::fabs(first.y - second.y); }

// ---- TSketchMatrix ----

TSketchMatrix TSketchMatrix::Rotation(const TSketchAngle &angle)
{
    const double c = std::cos(angle.Value());
    const double s = std::sin(angle.Value());
    return {c, s, -s, c};
}

TSketchVector TSketchMatrix::ScalePoint(const TSketchVector &p, const TSketchVector &centre, double sx, double sy)
{
    return centre + Scaling(sx, sy).Transform(p - centre);
}

TSketchVector TSketchMatrix::RotatePoint(const TSketchVector &p, const TSketchVector &centre, const TSketchAngle &angle)
{
    return centre + Rotation(angle).Transform(p - centre);
}

void TSketchMatrix::SolveLinearSystem(const TSketchMatrix &m, const TSketchVector &v, bool &infinite, bool &noSolution,
                                      TSketchVector &result)
{
    infinite = false;
    noSolution = false;
    // Cramer's rule. The determinant for x is built with its columns swapped, which explains the
    // minus sign below. For x + y = 3 and x - y = 1, d is -2, dy is -2 and dx is 4, giving (2, 1).
    // With d = 0 the result is not written.
    const double d = m.Determinant();
    const double dy = FromColumns(m.Column1(), v).Determinant();
    const double dx = FromColumns(m.Column2(), v).Determinant();
    if (d == 0.0) {
        if (dy == 0.0)
            infinite = true;
        else
            noSolution = true;
        return;
    }
    result = {-dx / d, dy / d};
}

// ---- TSketchLine ----

void TSketchLine::Set(double aa, double bb, double cc)
{
    // Without a normal there is no line, so the previous coefficients stay.
    if (aa == 0.0 && bb == 0.0)
        return;
    double k = 1.0 / (aa * aa + bb * bb);
    // The larger of a and b is made positive, with a deciding ties, so a triple and its negative
    // end up identical. (0, -2, 4) becomes (0, 0.5, -1), still y = 2. The normal need not have
    // unit length, so a·x + b·y + c is not a distance.
    k *= std::fabs(aa) >= std::fabs(bb) ? SketchSign(aa) : SketchSign(bb);
    a = aa * k;
    b = bb * k;
    c = cc * k;
}

TSketchLine TSketchLine::ThroughPoints(const TSketchVector &p1, const TSketchVector &p2)
{
    return TSketchLine(p2.y - p1.y, p1.x - p2.x, p2.x * p1.y - p1.x * p2.y);
}

TSketchLine TSketchLine::Perpendicular(const TSketchLine &line, const TSketchVector &p)
{
    // The normal is turned by a quarter, and the constant is chosen so that p satisfies the
    // equation.
    return TSketchLine(-line.b, line.a, line.b * p.x - line.a * p.y);
}

// Only an exact zero counts as parallel; nearly parallel lines still get a crossing, possibly very
// far away.
bool TSketchLine::IsParallel(const TSketchLine &l1, const TSketchLine &l2) { return std::fabs(l1.a * l2.b - l2.a * l1.b) == 0.0; }

TSketchVector TSketchLine::Intersection(const TSketchLine &l1, const TSketchLine &l2)
{
    // Parallel lines yield the origin, which looks like a real crossing there, so callers that
    // must tell them apart test IsParallel first.
    if (IsParallel(l1, l2))
        return SketchZeroVector;
    bool infinite = false;
    bool noSolution = false;
    TSketchVector result;
    TSketchMatrix::SolveLinearSystem({l1.a, l1.b, l2.a, l2.b}, {-l1.c, -l2.c}, infinite, noSolution, result);
    return result;
}

TSketchAngle TSketchLine::AngleBetweenLines(const TSketchLine &l1, const TSketchLine &l2)
{
    return AngleBetweenVectors(l1.Direction(), l2.Direction()).Abs();
}

double TSketchLine::DistanceToPoint(const TSketchVector &p) const
{
    return DistanceBetweenPoints(p, Intersection(*this, Perpendicular(*this, p)));
}
