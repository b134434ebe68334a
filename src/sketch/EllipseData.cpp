/*
 * Keeps an ellipse as a current frame plus a saved one and answers queries on the current frame.
 * Setters write only the current frame, while the constructor also stores it, so both frames agree
 * from the start. Move, Rotate and Scale compute from the saved frame, so StoreGeometry has to run
 * before a new drag begins. Distance queries sample the outline as a closed polygon and hand its
 * vertices to the shared polyline helpers.
 */
#include "sketch/EllipseData.h"

#include <algorithm>
#include <cmath>

TEllipseData::TEllipseData(const TSketchVector &centre, double firstRadius, double secondRadius,
                           const TSketchAngle &rotation)
{
    SetGeometry(centre, firstRadius, secondRadius, rotation);
    StoreGeometry();
}

void TEllipseData::SetGeometry(const TSketchVector &centre, double firstRadius, double secondRadius,
                               const TSketchAngle &rotation)
{
    FFrame = {centre, firstRadius, secondRadius, rotation};
}

void TEllipseData::SetRadiusThrough(const TSketchVector &p)
{
    FFrame.firstRadius = FFrame.secondRadius = DistanceBetweenPoints(p, FFrame.centre);
    FFrame.rotation = TSketchAngle(0.0, 1);
}

void TEllipseData::SetFirstAxis(const TSketchVector &p)
{
    FFrame.firstRadius = DistanceBetweenPoints(p, FFrame.centre);
    // IsCircle reads the first radius written just above, so this order matters. A circle looks
    // the same at any rotation and gets 0; otherwise the first axis turns towards p, and the
    // second radius is kept either way.
    if (IsCircle())
        FFrame.rotation = SketchZeroAngle;
    else
        FFrame.rotation = AngleBetweenVectors(SketchUnitX, p - FFrame.centre);
}

void TEllipseData::SetThroughPoints(const TSketchVector &p1, const TSketchVector &p2, const TSketchVector &p3)
{
    if (DistanceBetweenPoints(p1, p2) == 0.0 || DistanceBetweenPoints(p2, p3) == 0.0 || DistanceBetweenPoints(p1, p3) == 0.0)
        return;
    // Collinear points have no circle through them (the bisectors would be parallel and their
    // "crossing" the origin): leave the ellipse as it is. The test is relative to the chords'
    // lengths so that rounding of exactly collinear input is caught too.
    const TSketchVector u = p2 - p1;
    const TSketchVector v = p3 - p1;
    // The cross product divided by both lengths is the sine of the angle at p1, so the limit means
    // the same for tiny and huge triangles.
    if (std::fabs(u.x * v.y - u.y * v.x) <= 1e-12 * u.Length() * v.Length())
        return;
    // The centre is equally far from all three points, so it lies where the perpendicular
    // bisectors of two chords cross. For (1, 0), (0, 1), (-1, 0) these are x = 0 and y = -x,
    // giving centre (0, 0) and radius 1.
    const TSketchLine bisector1 = TSketchLine::Perpendicular(TSketchLine::ThroughPoints(p1, p3), (p1 + p3) / 2.0);
    const TSketchLine bisector2 = TSketchLine::Perpendicular(TSketchLine::ThroughPoints(p2, p3), (p2 + p3) / 2.0);
    if (TSketchLine::IsParallel(bisector1, bisector2))
        return;
    FFrame.centre = TSketchLine::Intersection(bisector1, bisector2);
    FFrame.firstRadius = FFrame.secondRadius = DistanceBetweenPoints(p3, FFrame.centre);
    FFrame.rotation = TSketchAngle(0.0, 1);
}

void TEllipseData::SetRadii(double r)
{
    FFrame.firstRadius = FFrame.secondRadius = r;
    FFrame.rotation = TSketchAngle(0.0, 1);
}

TSketchAngle TEllipseData::PolarToParametric(const TSketchAngle &phi) const
{
    return EllipsePolarToParametric(FFrame.firstRadius, FFrame.secondRadius, phi);
}

TSketchAngle TEllipseData::SavedPolarToParametric(const TSketchAngle &phi) const
{
    return EllipsePolarToParametric(FSavedFrame.firstRadius, FSavedFrame.secondRadius, phi);
}

TSketchAngle TEllipseData::ExtremeAngleAcross(const TSketchAngle &direction) const
{
    // A quarter turn added to the direction yields the extremes across it: direction 0 then finds
    // the highest and lowest points instead of the rightmost and leftmost.
    return ExtremeAngle(TSketchAngle::FromSum(direction, SketchPi / 2.0));
}

void TEllipseData::ToBezierCurves(TBezierCurveData *b1, TBezierCurveData *b2, TBezierCurveData *b3,
                                  TBezierCurveData *b4) const
{
    const TSketchVector p0 = PointAtAngle(SketchZeroAngle);
    const TSketchVector p1 = PointAtAngle(SketchHalfPiAngle());
    const TSketchVector p2 = PointAtAngle(SketchPiAngle);
    const TSketchVector p3 = PointAtAngle(SketchThreeHalfPiAngle());
    // Quarter-end derivatives scaled by (π/2)/3.
    const TSketchVector vx = TSketchMatrix::RotatePoint({FFrame.firstRadius * SketchPi / 6.0, 0.0}, SketchZeroVector, FFrame.rotation);
    const TSketchVector vy = TSketchMatrix::RotatePoint({0.0, FFrame.secondRadius * SketchPi / 6.0}, SketchZeroVector, FFrame.rotation);
    // Running counter-clockwise, the scaled derivative is +vy at p0, -vx at p1, -vy at p2 and +vx
    // at p3. Each quarter adds it at its start and subtracts it at its end, so neighbours meet
    // with a common tangent. For a unit circle the first quarter is (1, 0), (1, 0.524), (0.524,
    // 1), (0, 1).
    b1->SetControlPoints(p0, p0 + vy, p1 + vx, p1);
    b2->SetControlPoints(p1, p1 - vx, p2 + vy, p2);
    b3->SetControlPoints(p2, p2 - vy, p3 - vx, p3);
    b4->SetControlPoints(p3, p3 + vx, p0 - vy, p0);
}

TSketchVector TEllipseData::Extreme(bool alongY, bool largest) const
{
    // The extremes lie at t and t + π; ties go to the second.
    const TSketchAngle t = alongY ? ExtremeAngleAcross(SketchZeroAngle) : ExtremeAngle(SketchZeroAngle);
    const TSketchVector p1 = PointAtAngle(t);
    const TSketchVector p2 = PointAtAngle(TSketchAngle::FromSum(t, SketchPi));
    const double c1 = alongY ? p1.y : p1.x;
    const double c2 = alongY ? p2.y : p2.x;
    return (largest ? c1 <= c2 : c2 <= c1) ? p2 : p1;
}

TSketchVector TEllipseData::GetMinXPoint() const { return Extreme(false, false); }
TSketchVector TEllipseData::GetMaxXPoint() const { return Extreme(false, true); }
TSketchVector TEllipseData::GetMaxYPoint() const { return Extreme(true, true); }
TSketchVector TEllipseData::GetMinYPoint() const { return Extreme(true, false); }

// Both radii must be tiny: an ellipse flattened along one axis only still counts as a curve.
bool TEllipseData::IsDegenerate() const { return FFrame.firstRadius <= 1e-6 && FFrame.secondRadius <= 1e-6; }

// Only the centre is rewritten; the radii and rotation stay as they currently are, not as they
// were saved.
void TEllipseData::Move(const TSketchVector &offset) { FFrame.centre = FSavedFrame.centre + offset; }

void TEllipseData::Rotate(const TSketchVector &centre, const TSketchAngle &angle)
{
    FFrame.centre = TSketchMatrix::RotatePoint(FSavedFrame.centre, centre, angle);
    FFrame.rotation = TSketchAngle::FromSum(FSavedFrame.rotation, angle.Value());
}

void TEllipseData::Scale(const TSketchVector &centre, double sx, double sy)
{
    // ScaleEllipseFrame divides by both factors, so a zero factor collapses the ellipse onto the
    // centre instead. The saved frame is untouched, and a later step with nonzero factors brings
    // the shape back.
    if (sx == 0.0 || sy == 0.0)
        SetToPoint(centre);
    else
        FFrame = ScaleEllipseFrame(FSavedFrame, centre, sx, sy);
}

void TEllipseData::SetToPoint(const TSketchVector &point)
{
    FFrame.centre = point;
    FFrame.firstRadius = FFrame.secondRadius = 0.0;
    FFrame.rotation = SketchZeroAngle;
}

TSketchVector TEllipseData::PolygonPoint(int i, int n, const TSketchMatrix &rotation) const
{
    // The closing vertex reuses angle 0 rather than a computed full turn, so the polygon ends
    // exactly where it began.
    if (i == 0 || i >= n)
        return EllipsePointAt(FFrame, rotation, SketchZeroAngle);
    return EllipsePointAt(FFrame, rotation, TSketchAngle(double(i) / n * 2.0 * SketchPi, 0));
}

double TEllipseData::DistanceToCurve(const TSketchVector &p, int n, TSketchVector *foot, bool *inside) const
{
    // A count below 1 becomes one part running from vertex 0 to itself. Its distance is never
    // strictly nearer than the starting one, so the answer is then -1.
    const int parts = std::max(n, 1);
    const TSketchMatrix rotation = TSketchMatrix::Rotation(FFrame.rotation);
    return SketchPolylineDistance(p, parts, [&](int i) { return PolygonPoint(i, parts, rotation); }, foot, inside);
}

double TEllipseData::MaxDistanceToCurve(const TSketchVector &p, int n) const
{
    // Only vertices are measured, and they lie on the ellipse, so apart from rounding the result
    // cannot exceed the true largest distance.
    const int parts = std::max(n, 1);
    const TSketchMatrix rotation = TSketchMatrix::Rotation(FFrame.rotation);
    return SketchPolylineMaxDistance(p, parts, [&](int i) { return PolygonPoint(i, parts, rotation); });
}

// The parameter is a fraction of the parametric turn, not of the arc length. Mode 0 wraps it, so t
// = 1 returns to the start point.
TSketchVector TEllipseData::PointAt(double t) const { return PointAtAngle(TSketchAngle(SketchTwoPi * t, 0)); }

// Exact for a circle; with unequal radii it is a lower estimate, for example 12.57 for radii 3 and
// 1, whose perimeter is about 13.36.
double TEllipseData::GetLength() const { return (FFrame.firstRadius + FFrame.secondRadius) * SketchPi; }
