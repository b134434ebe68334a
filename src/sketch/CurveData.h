#pragma once
// Geometry of one sketch curve behind a common virtual interface, and the position record of a
// sketch node. Every kind keeps a current and a saved copy of its geometry: a tool stores once
// (StoreGeometry) and then, on each mouse step, moves, rotates or scales from the saved copy by
// the total change since the store.
#include "sketch/SketchGeometry.h"

#include <algorithm>

// Answer of the point kind to distance queries: a point curve is never hit.
inline constexpr double SketchNoDistance = 4294967295.0;

class TCurveData {
public:
    virtual ~TCurveData() = default;

    virtual TSketchVector GetMinXPoint() const { return SketchZeroVector; }
    virtual TSketchVector GetMaxXPoint() const { return SketchZeroVector; }
    virtual TSketchVector GetMaxYPoint() const { return SketchZeroVector; }
    virtual TSketchVector GetMinYPoint() const { return SketchZeroVector; }
    virtual bool IsDegenerate() const { return false; }
    virtual void StoreGeometry() {}
    virtual void RestoreGeometry() {}
    virtual void Move(const TSketchVector &offset) {}
    virtual void Rotate(const TSketchVector &centre, const TSketchAngle &angle) {}
    virtual void Scale(const TSketchVector &centre, double sx, double sy) {}
    virtual void SetToPoint(const TSketchVector &point) {}

    // Distance from p to the point at parameter 0.5, which is written to `middle`.
    double DistanceToMiddle(const TSketchVector &p, TSketchVector *middle) const;
    // The crossing of this curve (k parts) and `other` (m parts) nearest to p, written to `out`;
    // −1 when there is none or `other` is this curve.
    double NearestIntersection(const TCurveData *other, int k, int m, const TSketchVector &p, TSketchVector *out) const;

    // Perpendicular distance from p to the curve approximated by n parts; −1 when no foot falls
    // on it. foot and inside may be null and are written only with a found foot.
    virtual double DistanceToCurve(const TSketchVector &p, int n, TSketchVector *foot, bool *inside) const { return 0.0; }
    // The largest distance from p to the points of the approximation by n parts.
    virtual double MaxDistanceToCurve(const TSketchVector &p, int n) const { return 0.0; }
    virtual TSketchVector PointAt(double t) const { return SketchZeroVector; }
    // Length where it has a closed form, else 0.
    virtual double GetLength() const { return 0.0; }

protected:
    TCurveData() = default;
    TCurveData(const TCurveData &) = default;
    TCurveData &operator=(const TCurveData &) = default;
};

// Curve data of a sketch point curve: one position with its saved copy.
class TPointCurveData : public TCurveData {
public:
    TPointCurveData(const TSketchVector &point, const TSketchVector &savedPoint) : FPoint(point), FSavedPoint(savedPoint) {}

    const TSketchVector &Point() const { return FPoint; }
    const TSketchVector &SavedPoint() const { return FSavedPoint; }

    TSketchVector GetMinXPoint() const override { return FPoint; }
    TSketchVector GetMaxXPoint() const override { return FPoint; }
    TSketchVector GetMaxYPoint() const override { return FPoint; }
    TSketchVector GetMinYPoint() const override { return FPoint; }
    bool IsDegenerate() const override { return false; }
    void StoreGeometry() override { FSavedPoint = FPoint; }
    void RestoreGeometry() override { FPoint = FSavedPoint; }
    void Move(const TSketchVector &offset) override;
    void Rotate(const TSketchVector &centre, const TSketchAngle &angle) override;
    void Scale(const TSketchVector &centre, double sx, double sy) override;
    void SetToPoint(const TSketchVector &) override {}
    double DistanceToCurve(const TSketchVector &, int, TSketchVector *, bool *) const override { return SketchNoDistance; }
    double MaxDistanceToCurve(const TSketchVector &, int) const override { return SketchNoDistance; }
    TSketchVector PointAt(double) const override { return FPoint; }

private:
    TSketchVector FPoint;
    TSketchVector FSavedPoint;
};

// Position of a sketch node with the copy stored at the start of a transform.
struct TPointData {
    TSketchVector current;
    TSketchVector saved;

    explicit TPointData(const TSketchVector &point) : current(point), saved(point) {}

    void Store() { saved = current; }
    void Move(const TSketchVector &offset) { current = saved + offset; }
    void Rotate(const TSketchVector &centre, const TSketchAngle &angle) { current = TSketchMatrix::RotatePoint(saved, centre, angle); }
    void Scale(const TSketchVector &centre, double sx, double sy) { current = TSketchMatrix::ScalePoint(saved, centre, sx, sy); }
    double DistanceTo(const TSketchVector &p) const { return DistanceBetweenPoints(current, p); }
};

// Walks the polyline through n + 1 points given by `pointAt(i)` (i = 0 … n) and measures p
// against each part the way the curve kinds' hit tests do: a part counts only through a
// perpendicular foot on it that is strictly nearer than the best so far, which starts at the
// distance to the first point. Returns −1 when no part counts. Nothing is allocated.
template <class PointAtIndex>
double SketchPolylineDistance(const TSketchVector &p, int n, PointAtIndex pointAt, TSketchVector *foot, bool *inside)
{
    TSketchVector previous = pointAt(0);
    double best = DistanceBetweenPoints(p, previous);
    bool found = false;
    for (int i = 1; i <= n; ++i) {
        const TSketchVector next = pointAt(i);
        TSketchVector partFoot;
        double d = 0.0;
        if (TSketchSegment(previous, next).PerpendicularFoot(p, partFoot, d) && d < best) {
            best = d;
            if (foot)
                *foot = partFoot;
            if (inside)
                *inside = true;
            found = true;
        }
        previous = next;
    }
    return found ? best : -1.0;
}

// The largest distance from p to any point of the same polyline (the largest end distance of
// any part; each point is measured once).
template <class PointAtIndex>
double SketchPolylineMaxDistance(const TSketchVector &p, int n, PointAtIndex pointAt)
{
    double best = DistanceBetweenPoints(p, pointAt(0));
    for (int i = 1; i <= n; ++i)
        best = std::max(best, DistanceBetweenPoints(p, pointAt(i)));
    return best;
}
