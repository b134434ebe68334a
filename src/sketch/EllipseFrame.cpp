#include "sketch/EllipseFrame.h"

#include <cmath>

TSketchVector EllipsePointAt(const EllipseFrame &frame, const TSketchAngle &t)
{
    return EllipsePointAt(frame, TSketchMatrix::Rotation(frame.rotation), t);
}

TSketchVector EllipsePointAt(const EllipseFrame &frame, const TSketchMatrix &rotation, const TSketchAngle &t)
{
    // Turning about the origin, as RotatePoint(v, (0, 0), rotation) does, then moving to the centre.
    const TSketchVector v(frame.firstRadius * std::cos(t.Value()), frame.secondRadius * std::sin(t.Value()));
    return rotation.Transform(v) + frame.centre;
}

TSketchVector EllipseTangentAt(const EllipseFrame &frame, const TSketchAngle &t)
{
    const TSketchVector v(-frame.firstRadius * std::sin(t.Value()), frame.secondRadius * std::cos(t.Value()));
    return TSketchMatrix::RotatePoint(v, SketchZeroVector, frame.rotation);
}

TSketchAngle EllipsePolarToParametric(double firstRadius, double secondRadius, const TSketchAngle &phi)
{
    const double c = std::cos(phi.Value());
    if (secondRadius == 0.0)
        return phi;
    if (TSketchAngle::Equals(phi, SketchHalfPiAngle()))
        return phi;
    TSketchAngle t = phi;
    t.SetValue(std::atan(std::tan(phi.Value()) * firstRadius / secondRadius));
    if (c < 0.0)
        t.Add(SketchPi);
    return t;
}

TSketchAngle EllipseExtremeAngle(const EllipseFrame &frame, const TSketchAngle &direction)
{
    const double a = frame.firstRadius;
    const double b = frame.secondRadius;
    if (a == 0.0 || b == 0.0)
        return TSketchAngle(0.0, 1);
    const TSketchAngle d = TSketchAngle::FromDifference(frame.rotation, direction.Value());
    if (TSketchAngle::Equals(d, SketchZeroAngle))
        return SketchZeroAngle;
    if (TSketchAngle::Equals(d, SketchHalfPiAngle()))
        return SketchHalfPiAngle();
    if (TSketchAngle::Equals(d, SketchPiAngle))
        return SketchPiAngle;
    // The parameter at which the tangent is at right angles to the direction.
    TSketchAngle theta = TSketchAngle::FromSum(d, SketchPi / 2.0);
    theta.SetValue(SketchArcCot(std::tan(theta.Value()) * SketchSqr(a / b)));
    return EllipsePolarToParametric(a, b, theta);
}

EllipseFrame ScaleEllipseFrame(const EllipseFrame &frame, const TSketchVector &c, double sx, double sy)
{
    const double a = frame.firstRadius;
    const double b = frame.secondRadius;
    const TSketchAngle &r = frame.rotation;
    const double ax = std::fabs(1.0 / sx);
    const double ay = std::fabs(1.0 / sy);

    EllipseFrame result;
    result.centre = TSketchMatrix::ScalePoint(frame.centre, c, sx, sy);

    // Principal axis of the scaled quadratic form: tan 2θ = −N/D, then the axis direction in the
    // quarter of the old rotation, so the first radius stays with the old first axis.
    TSketchAngle theta;
    if (TSketchAngle::Equals(r, SketchZeroAngle) || TSketchAngle::Equals(r, SketchHalfPiAngle()) ||
        TSketchAngle::Equals(r, SketchPiAngle)) {
        theta = r;
    } else {
        const double sr = std::sin(r.Value());
        const double cr = std::cos(r.Value());
        const double d = ay * ay * (SketchSqr(b * sr) + SketchSqr(a * cr)) - ax * ax * (SketchSqr(a * sr) + SketchSqr(b * cr));
        const double n = (b * b - a * a) * ax * ay * std::sin(2.0 * r.Value());
        if (d == 0.0) {
            theta = TSketchAngle::FromQuotient(SketchPiAngle, 4.0);
        } else {
            theta = r;
            theta.SetValue(std::atan(-n / d) * 0.5);
        }
        const int k = TSketchAngle::Quadrant(r) - TSketchAngle::Quadrant(theta);
        theta.Add(TSketchAngle::FromScalarProduct(k, SketchPi / 2.0, 0).Value());
    }

    // The unscaled direction that scaling by the absolute factors maps onto the new first axis,
    // and the two conjugate points of the old frame whose images lie on the new axes.
    const double t0 = TSketchAngle::Equals(theta, SketchHalfPiAngle()) ? SketchPi / 2.0
                                                                        : std::atan(std::tan(theta.Value()) * ay / ax);
    const TSketchAngle tau1 = EllipsePolarToParametric(a, b, TSketchAngle::FromDifference(TSketchAngle(t0, 1), r.Value()));
    const TSketchAngle tau2 = TSketchAngle::FromSum(tau1, SketchPi / 2.0);
    const TSketchVector p1 = EllipsePointAt(frame, tau1);
    const TSketchVector p2 = EllipsePointAt(frame, tau2);
    result.firstRadius = DistanceBetweenPoints(TSketchMatrix::ScalePoint(p1, c, sx, sy), result.centre);
    result.secondRadius = DistanceBetweenPoints(TSketchMatrix::ScalePoint(p2, c, sx, sy), result.centre);

    // The steps above used absolute factors; a mirror turns the axes back.
    if (sx > 0.0 && sy < 0.0)
        theta = theta.Negated();
    else if (sx < 0.0 && sy > 0.0)
        theta = TSketchAngle::FromSum(theta.Negated(), SketchPi);
    else if (sx < 0.0 && sy < 0.0)
        theta = TSketchAngle::FromSum(theta, SketchPi);
    result.rotation = theta;
    return result;
}
