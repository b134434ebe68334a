/*
 * Keeps a piece of an ellipse in two forms: two stored end points while just the chord is known,
 * then a frame with start angle and sweep. The setters that build a circle write the frame first
 * and let RecomputeAngles derive the angles from the stored ends, which must by then be in
 * counter-clockwise order. Move, Rotate, Scale and the end drags start from the copy made by
 * StoreGeometry and take totals since that moment, so repeated calls during one drag do not add
 * up. Hit tests walk a sampled polyline; extremes, directions and Bezier pieces are worked out
 * from the parametric angles.
 */
#include "sketch/ArcData.h"

#include <algorithm>
#include <cmath>

namespace {

// The three points are too close to one line (or to each other) to place a circle through them.
constexpr double ArcStraightLimit = 0.99 * SketchPi;
// The limits are 178.2° and 1.8°. The angle at the middle point catches one lying between the
// ends; the angles at the ends also catch one beyond an end, where the angle at the point itself
// is near zero.
constexpr double ArcEndAngleLimit = SketchPi / 100.0;

} // namespace

TArcData::TArcData(const TSketchVector &start, const TSketchVector &end)
{
    SetEndPoints(start, end);
    StoreGeometry();
}

// Outside end-point mode the point is worked out from the frame, because Move, Rotate and the end
// drags change the frame without touching the stored ends.
TSketchVector TArcData::GetStartPoint() const { return FEndPointMode ? FStartPoint : PointAtAngle(FStartAngle); }

TSketchVector TArcData::GetEndPoint() const
{
    return FEndPointMode ? FEndPoint : PointAtAngle(TSketchAngle::FromSum(FStartAngle, FSweep.Value()));
}

void TArcData::SetStartPoint(const TSketchVector &point)
{
    // Once the frame defines the arc, a new end alone would not say how the ellipse should follow,
    // so the call is ignored.
    if (FEndPointMode)
        FStartPoint = point;
}

void TArcData::SetEndPoint(const TSketchVector &point)
{
    if (FEndPointMode)
        FEndPoint = point;
}

// Returns the arc to end-point mode. The frame and angles keep their old values but no longer
// decide where the ends are.
void TArcData::SetEndPoints(const TSketchVector &start, const TSketchVector &end)
{
    FStartPoint = start;
    FEndPoint = end;
    FEndPointMode = true;
    FReversed = false;
}

// The stored ends are not updated here; GetStartPoint and GetEndPoint give the real ones from the
// frame.
void TArcData::SetGeometry(const TSketchVector &centre, double firstRadius, double secondRadius,
                           const TSketchAngle &rotation, const TSketchAngle &startAngle, const TSketchAngle &sweep)
{
    FFrame = {centre, firstRadius, secondRadius, rotation};
    FStartAngle = startAngle;
    FSweep = sweep;
    FEndPointMode = false;
    FReversed = false;
}

void TArcData::SetThroughPoint(const TSketchVector &m)
{
    // The stored ends may be out of date here, so they are refreshed from the frame before the
    // circle is built on them. This happens even if the straightness test below then leaves the
    // arc itself unchanged.
    if (!FEndPointMode) {
        FStartPoint = GetStartPoint();
        FEndPoint = GetEndPoint();
    }
    const TSketchVector s = FStartPoint;
    const TSketchVector e = FEndPoint;
    const double atPoint = AngleBetweenVectors(m - s, m - e).Abs().Value();
    const double atStart = AngleBetweenVectors(m - s, e - s).Abs().Value();
    const double atEnd = AngleBetweenVectors(m - e, s - e).Abs().Value();
    if (atPoint > ArcStraightLimit || atStart < ArcEndAngleLimit || atEnd < ArcEndAngleLimit)
        return;

    // Keep the arc counter-clockwise: the way from the stored start to the stored end passes m.
    if (AngleBetweenVectors(m - s, e - s).Value() < 0.0) {
        // Example: start (-1,0), end (1,0), m (0,1) gives a negative angle, so the ends are
        // exchanged and the arc runs from (1,0) over the top with a sweep of π. The flag is
        // toggled, not set, so that dragging m across the chord and back restores both the order
        // and the flag.
        SwapEndPoints();
        FReversed = !FReversed;
    }
    // The centre is equally far from the three points, so it lies where the perpendicular
    // bisectors of start–m and end–m cross. The test above has ruled out nearly parallel
    // bisectors.
    const TSketchLine bisectorStart = TSketchLine::Perpendicular(TSketchLine::ThroughPoints(FStartPoint, m), (FStartPoint + m) / 2.0);
    const TSketchLine bisectorEnd = TSketchLine::Perpendicular(TSketchLine::ThroughPoints(FEndPoint, m), (FEndPoint + m) / 2.0);
    FFrame.centre = TSketchLine::Intersection(bisectorStart, bisectorEnd);
    FFrame.firstRadius = FFrame.secondRadius = DistanceBetweenPoints(FFrame.centre, m);
    FFrame.rotation = SketchZeroAngle;
    // Needs the new centre, radii and rotation as well as the ends in their final order, so it
    // comes after them.
    RecomputeAngles();
    FEndPointMode = false;
}

namespace {

// Unit normal of the chord pointing to the side where the current centre lies.
TSketchVector ChordNormal(const TSketchVector &centre, const TSketchVector &mid, const TSketchVector &chord)
{
    // The centre of a circle through both ends lies on the chord's perpendicular bisector, so the
    // direction from the midpoint to it is already normal to the chord.
    const TSketchVector n = centre - mid;
    const double length = n.Length();
    return length == 0.0 ? chord.Perpendicular() : n / length;
}

} // namespace

// Keeps the centre on its present side of the chord, so a short arc stays short and a long one
// stays long. The chord comes from the stored ends, and the radius really used is written back to
// r.
void TArcData::SetRadius(double &r)
{
    const TSketchVector mid = (FStartPoint + FEndPoint) / 2.0;
    const TSketchVector d = FEndPoint - FStartPoint;
    const TSketchVector n = ChordNormal(FFrame.centre, mid, d);
    const double chord = d.Length();
    // No circle smaller than half the chord reaches both ends. With a chord of 6, r = 2 becomes 3
    // and the centre falls on the midpoint, a half circle; r = 5 puts the centre √(25 − 9) = 4
    // from the midpoint. Testing first also keeps the square root's argument positive.
    if (chord * 0.5 >= r) {
        FFrame.centre = mid;
        r = chord * 0.5;
    } else {
        FFrame.centre = mid + n * std::sqrt(r * r - chord * chord * 0.25);
    }
    FFrame.firstRadius = FFrame.secondRadius = r;
    FFrame.rotation = SketchZeroAngle;
    RecomputeAngles();
    FEndPointMode = false;
}

void TArcData::SetSweep(double sweep)
{
    const TSketchVector mid = (FStartPoint + FEndPoint) / 2.0;
    const TSketchVector d = FEndPoint - FStartPoint;
    const TSketchVector n = ChordNormal(FFrame.centre, mid, d);
    // Half the chord, the centre distance and the radius form a right triangle with half the sweep
    // at the centre. A chord of 2 and a sweep of π/2 give a distance of 1/tan(π/4) = 1 and a
    // radius of √2. Above π the tangent turns negative and the centre moves to the other side of
    // the chord from n. A sweep of 0 would divide by zero.
    FFrame.centre = mid + ((n * d.Length()) / 2.0) / std::tan(sweep * 0.5);
    FFrame.firstRadius = FFrame.secondRadius = DistanceBetweenPoints(FStartPoint, FFrame.centre);
    RecomputeAngles();
    FEndPointMode = false;
}

// Derives start angle and sweep from the frame and the stored ends. The polar angle of each end
// seen from the centre is first taken relative to the frame's rotation, then turned into the
// parametric angle, which differs from it unless the radii are equal: with radii 2 and 1, polar
// 45° is parametric 63.4°. Swapped ends would give the other part of the ellipse.
void TArcData::RecomputeAngles()
{
    const TSketchAngle phiStart = AngleBetweenVectors(SketchUnitX, FStartPoint - FFrame.centre);
    FStartAngle = PolarToParametric(TSketchAngle::FromDifference(phiStart, FFrame.rotation.Value()));
    const TSketchAngle phiEnd = AngleBetweenVectors(SketchUnitX, FEndPoint - FFrame.centre);
    const TSketchAngle endAngle = PolarToParametric(TSketchAngle::FromDifference(phiEnd, FFrame.rotation.Value()));
    FSweep = TSketchAngle::SweepTo(FStartAngle, endAngle);
}

// Exchanges just the stored points; the angles still describe the old order until RecomputeAngles
// runs.
void TArcData::SwapEndPoints() { std::swap(FStartPoint, FEndPoint); }

// Going back to end-point mode lets SetStartPoint and SetEndPoint work again, so a new chord can
// be pulled out of the point.
void TArcData::ResetToPoint(const TSketchVector &point)
{
    SetToPoint(point);
    FEndPointMode = true;
    FReversed = false;
}

bool TArcData::ContainsAngle(const TSketchAngle &t) const { return TSketchAngle::InSector(t, FStartAngle, FSweep); }

TSketchVector TArcData::PointAtAngle(const TSketchAngle &t) const { return EllipsePointAt(FFrame, t); }

TSketchVector TArcData::SavedPointAtAngle(const TSketchAngle &t) const { return EllipsePointAt(FSavedFrame, t); }

TSketchVector TArcData::TangentAt(const TSketchAngle &t) const { return EllipseTangentAt(FFrame, t); }

TSketchAngle TArcData::PolarToParametric(const TSketchAngle &phi) const
{
    return EllipsePolarToParametric(FFrame.firstRadius, FFrame.secondRadius, phi);
}

TSketchAngle TArcData::SavedPolarToParametric(const TSketchAngle &phi) const
{
    return EllipsePolarToParametric(FSavedFrame.firstRadius, FSavedFrame.secondRadius, phi);
}

TSketchAngle TArcData::ExtremeAngle(const TSketchAngle &direction) const { return EllipseExtremeAngle(FFrame, direction); }

// Extreme passes direction zero here for the Y extremes and to ExtremeAngle for the X extremes:
// the quarter turn changes from one axis to the other.
TSketchAngle TArcData::ExtremeAngleAcross(const TSketchAngle &direction) const
{
    return ExtremeAngle(TSketchAngle::FromSum(direction, SketchPi / 2.0));
}

TSketchAngle TArcData::TangentAngleAt(const TSketchAngle &t) const
{
    const double rx = FFrame.firstRadius;
    const double ry = FFrame.secondRadius;
    // Without a frame there is no tangent to give, and a zero first radius would be divided by
    // below.
    if (FEndPointMode || rx == 0.0)
        return SketchZeroAngle;
    const TSketchAngle half = SketchHalfPiAngle();
    const TSketchAngle threeHalves = SketchThreeHalfPiAngle();
    // At the four axis points the direction is known exactly. Answering here avoids the tangent's
    // pole, which u reaches at 0 and π.
    if (TSketchAngle::Equals(t, SketchZeroAngle))
        return half;
    if (TSketchAngle::Equals(t, half))
        return SketchPiAngle;
    if (TSketchAngle::Equals(t, SketchPiAngle))
        return threeHalves;
    if (TSketchAngle::Equals(t, threeHalves))
        return SketchZeroAngle;
    // tan(t ± π/2) is −cot t, which times ry/rx is the slope of the tangent, so either shift will
    // do. On a circle, t = 30° gives u = −60° and, with the half turn added for the first quarter,
    // 120°; t = 120° gives 30° − 180° = −150°, the same direction as 210°.
    const double u = t.Value() > 0.0 ? t.Value() - SketchPi / 2.0 : t.Value() + SketchPi / 2.0;
    TSketchAngle phi(std::atan(std::tan(u) * ry / rx), 1);
    // atan answers in (−π/2, π/2); the quarter of t decides the half turn of (−rx·sin t, ry·cos t).
    if (TSketchAngle::InSector(t, SketchZeroAngle, half))
        phi.Add(SketchPi);
    if (TSketchAngle::InSector(t, half, half))
        phi.Subtract(SketchPi);
    return phi;
}

TSketchAngle TArcData::GetStartDirection() const
{
    return TSketchAngle::FromSum(TangentAngleAt(FStartAngle), FFrame.rotation.Value());
}

TSketchAngle TArcData::GetEndDirection() const
{
    // The tangent points the way the arc runs, which at the end means out of it. The added half
    // turn makes it point back along the arc, as the start direction does at its end.
    const TSketchAngle tangent = TangentAngleAt(TSketchAngle::FromSum(FStartAngle, FSweep.Value()));
    return TSketchAngle::FromSum(TSketchAngle::FromSum(tangent, FFrame.rotation.Value()), SketchPi);
}

// StoreGeometry copies the stored ends even when they lag behind the frame, so the saved ones are
// worked out again from the saved frame before a drag or scaling relies on them.
void TArcData::RefreshSavedEndPoints()
{
    FSavedStartPoint = SavedPointAtAngle(FSavedStartAngle);
    FSavedEndPoint = SavedPointAtAngle(TSketchAngle::FromSum(FSavedStartAngle, FSavedSweep.Value()));
}

void TArcData::DragEnd(const TSketchVector &offset, bool dragStart)
{
    if (FEndPointMode) {
        // Only the chord exists yet: the dragged end simply follows the mouse.
        if (dragStart)
            FStartPoint = FSavedStartPoint + offset;
        else
            FEndPoint = FSavedEndPoint + offset;
        return;
    }
    RefreshSavedEndPoints();
    // The other end stays fixed as the pivot for both the turn and the scale.
    const TSketchVector pivot = dragStart ? FSavedEndPoint : FSavedStartPoint;
    const TSketchVector old = dragStart ? FSavedStartPoint : FSavedEndPoint;
    const TSketchVector moved = old + offset;
    const double oldDistance = DistanceBetweenPoints(old, pivot);
    // With coinciding ends (no sweep or a full turn) the drag defines no turn or scale.
    if (oldDistance == 0.0)
        return;
    // Example: pivot (0,0), old end (2,0) and offset (-2,4) put the end at (0,4), so k = 2 and the
    // turn is 90°. Dropping the end on the pivot gives k = 0, which collapses the arc to that
    // point.
    const double k = DistanceBetweenPoints(moved, pivot) / oldDistance;
    RotateScaleAbout(pivot, AngleBetweenVectors(old - pivot, moved - pivot), k);
}

void TArcData::MoveStartBy(const TSketchVector &offset) { DragEnd(offset, true); }

void TArcData::MoveEndBy(const TSketchVector &offset) { DragEnd(offset, false); }

// Changes the frame but not the stored ends, and so suits an arc that has left end-point mode;
// DragEnd handles the other case itself.
void TArcData::RotateScaleAbout(const TSketchVector &pivot, const TSketchAngle &angle, double factor)
{
    if (factor == 0.0) {
        SetToPoint(pivot);
        return;
    }
    // A turn with a uniform scale keeps the parametric angles: start angle and sweep stay.
    FFrame.centre = TSketchMatrix::RotatePoint(TSketchMatrix::ScalePoint(FSavedFrame.centre, pivot, factor, factor), pivot, angle);
    FFrame.firstRadius = FSavedFrame.firstRadius * factor;
    FFrame.secondRadius = FSavedFrame.secondRadius * factor;
    FFrame.rotation = TSketchAngle::FromSum(FSavedFrame.rotation, angle.Value());
}

void TArcData::ToBezierCurves(TBezierCurveData *b1, TBezierCurveData *b2, TBezierCurveData *b3, TBezierCurveData *b4,
                              int &count) const
{
    // The slack of 1.8° keeps a quarter, half or three-quarter arc from gaining a piece through
    // rounding. A sweep of 200° gives three pieces of about 66.7° each.
    const double sweep = FSweep.Value();
    const double slack = SketchPi / 100.0;
    int n = 4;
    if (sweep < SketchPi / 2.0 + slack)
        n = 1;
    else if (sweep < SketchPi + slack)
        n = 2;
    else if (sweep < 3.0 * SketchPi / 2.0 + slack)
        n = 3;
    count = n;

    // Each piece matches the arc's positions and derivatives at both its ends.
    const double h = TSketchAngle::FromQuotient(FSweep, n).Value();
    TBezierCurveData *pieces[4] = {b1, b2, b3, b4};
    TSketchAngle t = FStartAngle;
    TSketchVector p0 = PointAtAngle(t);
    // A cubic's derivative at its start is three times the first handle, and the piece covers h
    // radians as its own parameter goes from 0 to 1; hence the factor h/3.
    TSketchVector t0 = TangentAt(t) * (h / 3.0);
    for (int i = 1; i <= n; ++i) {
        // Measured from the start angle each time, so rounding does not build up from piece to
        // piece.
        t = TSketchAngle::FromSum(FStartAngle, i * h);
        const TSketchVector p1 = PointAtAngle(t);
        const TSketchVector t1 = TangentAt(t) * (h / 3.0);
        pieces[i - 1]->SetControlPoints(p0, p0 + t0, p1 - t1, p1);
        // Neighbouring pieces share the very same joint and tangent, which leaves no gap or kink
        // between them.
        p0 = p1;
        t0 = t1;
    }
}

TSketchVector TArcData::Extreme(bool alongY, bool largest) const
{
    auto coord = [alongY](const TSketchVector &v) { return alongY ? v.y : v.x; };
    // Ties go to the end among the two ends and to the later candidate otherwise.
    auto atLeastAsGood = [largest](double candidate, double current) { return largest ? current <= candidate : candidate <= current; };

    const TSketchVector start = GetStartPoint();
    const TSketchVector end = GetEndPoint();
    TSketchVector result = atLeastAsGood(coord(end), coord(start)) ? end : start;
    // The ellipse has its two extremes along an axis half a turn apart, and each counts only if
    // the sweep covers it. A unit circle arc from 45° to 135° has its largest y at 90°, but its
    // largest x is the start point, as neither 0° nor 180° is on it.
    const TSketchAngle t = alongY ? ExtremeAngleAcross(SketchZeroAngle) : ExtremeAngle(SketchZeroAngle);
    const TSketchAngle opposite = TSketchAngle::FromSum(t, SketchPi);
    const TSketchVector p1 = PointAtAngle(t);
    const TSketchVector p2 = PointAtAngle(opposite);
    if (ContainsAngle(t) && atLeastAsGood(coord(p1), coord(result)))
        result = p1;
    if (ContainsAngle(opposite) && atLeastAsGood(coord(p2), coord(result)))
        result = p2;
    return result;
}

TSketchVector TArcData::GetMinXPoint() const { return Extreme(false, false); }
TSketchVector TArcData::GetMaxXPoint() const { return Extreme(false, true); }
TSketchVector TArcData::GetMaxYPoint() const { return Extreme(true, true); }
TSketchVector TArcData::GetMinYPoint() const { return Extreme(true, false); }

bool TArcData::IsDegenerate() const
{
    if (FEndPointMode)
        return DistanceBetweenPoints(FEndPoint, FStartPoint) <= 1e-6;
    // Both radii must vanish: an ellipse flattened along one axis still has an extent.
    return FFrame.firstRadius <= 1e-6 && FFrame.secondRadius <= 1e-6;
}

void TArcData::StoreGeometry()
{
    FSavedStartPoint = FStartPoint;
    FSavedEndPoint = FEndPoint;
    FSavedFrame = FFrame;
    FSavedStartAngle = FStartAngle;
    FSavedSweep = FSweep;
    FSavedReversed = FReversed;
    FSavedEndPointMode = FEndPointMode;
}

// The mode comes back too, so undoing a step can return the arc to a bare chord.
void TArcData::RestoreGeometry()
{
    FStartPoint = FSavedStartPoint;
    FEndPoint = FSavedEndPoint;
    FFrame = FSavedFrame;
    FStartAngle = FSavedStartAngle;
    FSweep = FSavedSweep;
    FReversed = FSavedReversed;
    FEndPointMode = FSavedEndPointMode;
}

void TArcData::Move(const TSketchVector &offset)
{
    if (FEndPointMode) {
        FStartPoint = FSavedStartPoint + offset;
        FEndPoint = FSavedEndPoint + offset;
    } else {
        // Radii, rotation and angles do not depend on position, so shifting the centre is enough.
        FFrame.centre = FSavedFrame.centre + offset;
    }
}

void TArcData::Rotate(const TSketchVector &centre, const TSketchAngle &angle)
{
    if (FEndPointMode) {
        FStartPoint = TSketchMatrix::RotatePoint(FSavedStartPoint, centre, angle);
        FEndPoint = TSketchMatrix::RotatePoint(FSavedEndPoint, centre, angle);
    } else {
        // Start angle and sweep are relative to the frame and stay.
        FFrame.centre = TSketchMatrix::RotatePoint(FSavedFrame.centre, centre, angle);
        FFrame.rotation = TSketchAngle::FromSum(FSavedFrame.rotation, angle.Value());
    }
}

void TArcData::Scale(const TSketchVector &centre, double sx, double sy)
{
    // One zero factor is enough to collapse the arc, since a flattened ellipse would leave no
    // usable angles.
    if (sx == 0.0 || sy == 0.0) {
        SetToPoint(centre);
        return;
    }
    if (FEndPointMode) {
        FStartPoint = TSketchMatrix::ScalePoint(FSavedStartPoint, centre, sx, sy);
        FEndPoint = TSketchMatrix::ScalePoint(FSavedEndPoint, centre, sx, sy);
        return;
    }
    RefreshSavedEndPoints();
    FStartPoint = TSketchMatrix::ScalePoint(FSavedStartPoint, centre, sx, sy);
    FEndPoint = TSketchMatrix::ScalePoint(FSavedEndPoint, centre, sx, sy);
    // Unequal factors can turn the axes of a rotated ellipse and shift the parametric angles, so
    // the scaled ends are kept to find the angles again below.
    FFrame = ScaleEllipseFrame(FSavedFrame, centre, sx, sy);
    // Two negative factors amount to a half turn and keep the sense; one mirrors. With sx = −1, a
    // quarter circle from (1,0) to (0,1) becomes one from (0,1) to (-1,0). The flag is set from
    // its saved value so that repeated calls do not flip it back and forth.
    if (sx * sy >= 0.0) {
        FReversed = FSavedReversed;
    } else {
        // A mirror image turns the arc's sense: exchange the ends to keep it counter-clockwise.
        SwapEndPoints();
        FReversed = !FSavedReversed;
    }
    RecomputeAngles();
}

// Sets both forms to the point, so the ends agree in either mode. The mode, angles and rotation
// are kept.
void TArcData::SetToPoint(const TSketchVector &point)
{
    FFrame.firstRadius = FFrame.secondRadius = 0.0;
    FEndPoint = FStartPoint = FFrame.centre = point;
}

TSketchVector TArcData::PolylinePoint(int i, int n, const TSketchMatrix &rotation) const
{
    if (i == 0)
        return GetStartPoint();
    if (i >= n)
        return GetEndPoint();
    // Inner samples are equal steps of parametric angle. The rotation matrix comes from the
    // caller, which builds it once for the whole polyline.
    return EllipsePointAt(FFrame, rotation, TSketchAngle::FromSum(FStartAngle, i * (FSweep.Value() / n)));
}

double TArcData::DistanceToCurve(const TSketchVector &p, int n, TSketchVector *foot, bool *inside) const
{
    // At least one part is needed, as PolylinePoint divides by the count; a single part measures
    // to the chord. More parts follow the curve more closely.
    const int parts = std::max(n, 1);
    const TSketchMatrix rotation = TSketchMatrix::Rotation(FFrame.rotation);
    return SketchPolylineDistance(p, parts, [&](int i) { return PolylinePoint(i, parts, rotation); }, foot, inside);
}

double TArcData::MaxDistanceToCurve(const TSketchVector &p, int n) const
{
    const int parts = std::max(n, 1);
    const TSketchMatrix rotation = TSketchMatrix::Rotation(FFrame.rotation);
    return SketchPolylineMaxDistance(p, parts, [&](int i) { return PolylinePoint(i, parts, rotation); });
}

// t is the share of the sweep, not of the length: on an ellipse equal steps of t cover unequal
// distances.
TSketchVector TArcData::PointAt(double t) const
{
    return PointAtAngle(TSketchAngle::FromSum(FStartAngle, TSketchAngle::FromProduct(FSweep, t).Value()));
}

// Mean radius times sweep is exact for a circle and approximate for an ellipse: radii 3 and 1 over
// half a turn give 6.28 where the true length is about 6.68.
double TArcData::GetLength() const { return (FFrame.firstRadius + FFrame.secondRadius) / 2.0 * FSweep.Value(); }
