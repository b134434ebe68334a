/*
 * Holds one cubic Bezier curve as four control points plus a flag saying that it is a straight
 * line. While the flag is set, the end setters put the inner points back at the thirds of the
 * chord, and the extreme and distance queries take exact shortcuts; setting a control point clears
 * it. Move, Rotate, Scale and the end drags work from the copy made by StoreGeometry, so their
 * arguments are totals since that call.
 */
#include "sketch/BezierCurveData.h"

#include <algorithm>

TBezierCurveData::TBezierCurveData(const TSketchVector &start, const TSketchVector &end)
{
    SetEndPoints(start, end);
    StoreGeometry();
}

// Takes the current and the saved state together. The flags are stored as given, so a caller
// passing true should also pass inner points at the thirds.
TBezierCurveData::TBezierCurveData(const TSketchVector &p0, const TSketchVector &p1, const TSketchVector &p2,
                                   const TSketchVector &p3, const TSketchVector &savedP0, const TSketchVector &savedP1,
                                   const TSketchVector &savedP2, const TSketchVector &savedP3, bool straight,
                                   bool savedStraight)
    : FP0(p0), FP1(p1), FP2(p2), FP3(p3), FSavedP0(savedP0), FSavedP1(savedP1), FSavedP2(savedP2), FSavedP3(savedP3),
      FStraight(straight), FSavedStraight(savedStraight)
{
}

void TBezierCurveData::SetEndPoints(const TSketchVector &start, const TSketchVector &end)
{
    FP0 = start;
    FP3 = end;
    MakeStraight();
}

void TBezierCurveData::SetControlPoints(const TSketchVector &p0, const TSketchVector &p1, const TSketchVector &p2,
                                        const TSketchVector &p3)
{
    FP0 = p0;
    FP1 = p1;
    FP2 = p2;
    FP3 = p3;
    // Cleared even if the four points happen to lie in line, so that moving an end later does not
    // overwrite the given control points.
    FStraight = false;
}

void TBezierCurveData::SetStartPoint(const TSketchVector &point)
{
    FP0 = point;
    // A straight line gets new inner points for the moved end; a curve keeps its own, so its
    // tangent at this end changes.
    if (FStraight)
        MakeStraight();
}

void TBezierCurveData::SetEndPoint(const TSketchVector &point)
{
    FP3 = point;
    if (FStraight)
        MakeStraight();
}

void TBezierCurveData::SetControlPoint1(const TSketchVector &point)
{
    FP1 = point;
    FStraight = false;
}

void TBezierCurveData::SetControlPoint2(const TSketchVector &point)
{
    FP2 = point;
    FStraight = false;
}

void TBezierCurveData::MakeStraight()
{
    // From (0,0) to (9,3) the inner points become (3,1) and (6,2). With this spacing the curve's
    // point moves evenly along the line, so t is also the fraction of its length.
    FP1 = (2.0 * FP0 + FP3) / 3.0;
    FP2 = (FP0 + 2.0 * FP3) / 3.0;
    FStraight = true;
}

void TBezierCurveData::SetToPointStraight(const TSketchVector &point)
{
    SetToPoint(point);
    FStraight = true;
}

TSketchAngle TBezierCurveData::GetStartTangentAngle() const { return AngleBetweenVectors(SketchUnitX, FP1 - FP0); }

// Measured from the end back to its control point, so like the start angle it points from the node
// towards its handle.
TSketchAngle TBezierCurveData::GetEndTangentAngle() const { return AngleBetweenVectors(SketchUnitX, FP2 - FP3); }

void TBezierCurveData::SetStartTangentAngle(const TSketchAngle &angle)
{
    // Turns the handle about its node by the difference between wanted and present angle, which
    // keeps its length: from 30° to 90° it turns by 60°.
    FP1 = TSketchMatrix::RotatePoint(FP1, FP0, TSketchAngle::FromDifference(angle, GetStartTangentAngle().Value()));
}

void TBezierCurveData::SetEndTangentAngle(const TSketchAngle &angle)
{
    FP2 = TSketchMatrix::RotatePoint(FP2, FP3, TSketchAngle::FromDifference(angle, GetEndTangentAngle().Value()));
}

// The control point travels with its node, so the handle keeps its direction and length while the
// other end stays in place.
void TBezierCurveData::MoveStartWithControl(const TSketchVector &offset)
{
    FP0 = FSavedP0 + offset;
    if (!FStraight)
        FP1 = FSavedP1 + offset;
    else
        MakeStraight();
}

void TBezierCurveData::MoveEndWithControl(const TSketchVector &offset)
{
    FP3 = FSavedP3 + offset;
    if (!FStraight)
        FP2 = FSavedP2 + offset;
    else
        MakeStraight();
}

// Tries 1001 evenly spaced parameters, so the answer is a multiple of 0.001. The strict
// comparisons favour the smallest parameter on a tie: at the joint of a closed curve the result is
// 0, not 1.
double TBezierCurveData::NearestParameter(const TSketchVector &p) const
{
    int bestIndex = 0;
    double best = DistanceBetweenPoints(p, FP0);
    for (int i = 1; i <= 999; ++i) {
        const double d = DistanceBetweenPoints(p, PointAt(i / 1000.0));
        if (d < best) {
            best = d;
            bestIndex = i;
        }
    }
    if (DistanceBetweenPoints(p, FP3) < best)
        return 1.0;
    return bestIndex / 1000.0;
}

// `first` must not be this curve, because the second half still reads this curve's points after
// the first has been written.
void TBezierCurveData::Split(double t, TBezierCurveData *first, TBezierCurveData *second) const
{
    const TSketchVector a = PointAt(t);
    if (FStraight) {
        first->SetEndPoints(FP0, a);
        second->SetEndPoints(a, FP3);
        return;
    }
    // De Casteljau subdivision written through the derivative at t.
    const TSketchVector d = Derivative(t);
    // For (0,0), (0,4), (4,4), (4,0) at t = 0.5 the point is (2,3) and the derivative (6,0). The
    // first half becomes (0,0), (0,2), (1,3), (2,3), the second (2,3), (3,3), (4,2), (4,0). Both
    // take their handles at the cut from the same derivative, so the joint stays smooth.
    first->SetControlPoints(FP0, (1.0 - t) * FP0 + t * FP1, a - (t / 3.0) * d, a);
    second->SetControlPoints(a, a + ((1.0 - t) / 3.0) * d, (1.0 - t) * FP2 + t * FP3, FP3);
}

TSketchVector TBezierCurveData::Derivative(double t) const
{
    return 3.0 * ((FP1 - FP0) + 2.0 * t * (FP0 - 2.0 * FP1 + FP2) + t * t * (3.0 * FP1 - FP0 - 3.0 * FP2 + FP3));
}

TSketchVector TBezierCurveData::Extreme(bool alongY, bool largest) const
{
    auto coord = [alongY](const TSketchVector &v) { return alongY ? v.y : v.x; };
    auto better = [largest](double candidate, double current) { return largest ? candidate > current : candidate < current; };

    const double c0 = coord(FP0), c1 = coord(FP1), c2 = coord(FP2), c3 = coord(FP3);
    // On a tie the end point wins. A straight line has no extreme between its ends, so this is
    // already its answer.
    TSketchVector result = (largest ? c3 >= c0 : c3 <= c0) ? FP3 : FP0;
    if (FStraight)
        return result;

    // Zeros of the coordinate's derivative inside [0, 1].
    const double a = 3.0 * (-c0 + 3.0 * c1 - 3.0 * c2 + c3);
    // Coordinates 0, 4, 4, 0 give a = 0, b = −24, c = 12: one root at t = 0.5, where the
    // coordinate is 3.
    const double b = 6.0 * (c0 - 2.0 * c1 + c2);
    const double c = 3.0 * (c1 - c0);
    bool infinite = false;
    int count = 0;
    double roots[2] = {0.0, 0.0};
    SolveQuadratic(a, b, c, infinite, count, roots[0], roots[1]);
    // The derivative is zero everywhere, so the coordinate is constant and the end already chosen
    // is as good as any other point.
    if (infinite)
        return result;
    for (int i = 0; i < count; ++i) {
        // Roots outside the range belong to the continued cubic, not to this piece.
        if (!InRange(roots[i], 0.0, 1.0))
            continue;
        const TSketchVector candidate = PointAt(roots[i]);
        if (better(coord(candidate), coord(result)))
            result = candidate;
    }
    return result;
}

TSketchVector TBezierCurveData::GetMinXPoint() const { return Extreme(false, false); }
TSketchVector TBezierCurveData::GetMaxXPoint() const { return Extreme(false, true); }
TSketchVector TBezierCurveData::GetMaxYPoint() const { return Extreme(true, true); }
TSketchVector TBezierCurveData::GetMinYPoint() const { return Extreme(true, false); }

// Only the ends are compared, so a closed loop counts as degenerate too, whatever its control
// points.
bool TBezierCurveData::IsDegenerate() const { return DistanceBetweenPoints(FP0, FP3) <= 1e-6; }

void TBezierCurveData::StoreGeometry()
{
    FSavedP0 = FP0;
    FSavedP1 = FP1;
    FSavedP2 = FP2;
    FSavedP3 = FP3;
    FSavedStraight = FStraight;
}

void TBezierCurveData::RestoreGeometry()
{
    FP0 = FSavedP0;
    FP1 = FSavedP1;
    FP2 = FSavedP2;
    FP3 = FSavedP3;
    FStraight = FSavedStraight;
}

// Mapping the control points maps the whole curve, as the callers below use just shifts, turns and
// scalings. These also keep the thirds of a straight line, so the flag needs no change.
template <class Transform>
void TBezierCurveData::TransformSaved(Transform transform)
{
    FP0 = transform(FSavedP0);
    FP1 = transform(FSavedP1);
    FP2 = transform(FSavedP2);
    FP3 = transform(FSavedP3);
}

void TBezierCurveData::Move(const TSketchVector &offset)
{
    TransformSaved([&](const TSketchVector &p) { return p + offset; });
}

void TBezierCurveData::Rotate(const TSketchVector &centre, const TSketchAngle &angle)
{
    TransformSaved([&](const TSketchVector &p) { return TSketchMatrix::RotatePoint(p, centre, angle); });
}

void TBezierCurveData::Scale(const TSketchVector &centre, double sx, double sy)
{
    TransformSaved([&](const TSketchVector &p) { return TSketchMatrix::ScalePoint(p, centre, sx, sy); });
}

void TBezierCurveData::SetToPoint(const TSketchVector &point) { FP0 = FP1 = FP2 = FP3 = point; }

TSketchVector TBezierCurveData::PolylinePoint(int i, int n) const
{
    if (i == 0)
        return FP0;
    if (i >= n)
        return FP3;
    // Reached only for 0 < i < n, so the division is defined, and the two ends are returned
    // without rounding.
    return PointAt(double(i) / n);
}

double TBezierCurveData::DistanceToCurve(const TSketchVector &p, int n, TSketchVector *foot, bool *inside) const
{
    if (FStraight)
        return TSketchSegment(FP0, FP3).DistanceToPoint(p, foot, inside);
    const int parts = std::max(n, 1);
    return SketchPolylineDistance(p, parts, [&](int i) { return PolylinePoint(i, parts); }, foot, inside);
}

double TBezierCurveData::MaxDistanceToCurve(const TSketchVector &p, int n) const
{
    // No point of a segment is farther from p than the farther of its two ends.
    if (FStraight)
        return std::max(DistanceBetweenPoints(p, FP0), DistanceBetweenPoints(p, FP3));
    const int parts = std::max(n, 1);
    return SketchPolylineMaxDistance(p, parts, [&](int i) { return PolylinePoint(i, parts); });
}

TSketchVector TBezierCurveData::PointAt(double t) const
{
    const double u = 1.0 - t;
    // The Bernstein form u³·P0 + 3u²t·P1 + 3ut²·P2 + t³·P3, nested in u to save multiplications.
    return ((u * FP0 + 3.0 * t * FP1) * u + 3.0 * t * t * FP2) * u + t * t * t * FP3;
}

double TBezierCurveData::GetLength() const { return FStraight ? DistanceBetweenPoints(FP0, FP3) : 0.0; }
