#include "sketch/CurveData.h"

double TCurveData::DistanceToMiddle(const TSketchVector &p, TSketchVector *middle) const
{
    const TSketchVector m = PointAt(0.5);
    if (middle)
        *middle = m;
    return DistanceBetweenPoints(m, p);
}

double TCurveData::NearestIntersection(const TCurveData *other, int k, int m, const TSketchVector &p,
                                       TSketchVector *out) const
{
    if (other == this || other == nullptr)
        return -1.0;
    double best = SketchNoDistance;
    bool found = false;
    // Samples are evaluated as the walk needs them, so nothing is allocated.
    TSketchVector a0 = PointAt(0.0);
    for (int i = 1; i <= k; ++i) {
        const TSketchVector a1 = PointAt(double(i) / k);
        const TSketchSegment mine(a0, a1);
        TSketchVector b0 = other->PointAt(0.0);
        for (int j = 1; j <= m; ++j) {
            const TSketchVector b1 = other->PointAt(double(j) / m);
            TSketchVector crossing;
            if (TSketchSegment::Intersect(mine, TSketchSegment(b0, b1), crossing)) {
                const double d = DistanceBetweenPoints(crossing, p);
                if (d < best) {
                    best = d;
                    if (out)
                        *out = crossing;
                    found = true;
                }
            }
            b0 = b1;
        }
        a0 = a1;
    }
    return found ? best : -1.0;
}

// The point kind follows the same protocol as every other kind: transforms act on the saved
// copy with the total change since the store, so repeated mouse steps do not accumulate.
void TPointCurveData::Move(const TSketchVector &offset) { FPoint = FSavedPoint + offset; }

void TPointCurveData::Rotate(const TSketchVector &centre, const TSketchAngle &angle)
{
    FPoint = TSketchMatrix::RotatePoint(FSavedPoint, centre, angle);
}

void TPointCurveData::Scale(const TSketchVector &centre, double sx, double sy)
{
    FPoint = TSketchMatrix::ScalePoint(FSavedPoint, centre, sx, sy);
}
