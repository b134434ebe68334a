#pragma once
// Cubic Bezier curve of the sketch: B(t) = (1−t)³P0 + 3t(1−t)²P1 + 3t²(1−t)P2 + t³P3.
// A straight curve is a segment with P1 and P2 at the thirds of the chord; the sketch has no
// separate segment kind, so its segments and polygon sides are straight Bezier curves.
#include "sketch/CurveData.h"

class TBezierCurveData : public TCurveData {
public:
    TBezierCurveData(const TSketchVector &start, const TSketchVector &end);
    TBezierCurveData(const TSketchVector &p0, const TSketchVector &p1, const TSketchVector &p2, const TSketchVector &p3,
                     const TSketchVector &savedP0, const TSketchVector &savedP1, const TSketchVector &savedP2,
                     const TSketchVector &savedP3, bool straight, bool savedStraight);

    void Assign(const TBezierCurveData &other) { *this = other; }

    const TSketchVector &StartPoint() const { return FP0; }
    const TSketchVector &ControlPoint1() const { return FP1; }
    const TSketchVector &ControlPoint2() const { return FP2; }
    const TSketchVector &EndPoint() const { return FP3; }
    bool IsStraight() const { return FStraight; }
    const TSketchVector &SavedStartPoint() const { return FSavedP0; }
    const TSketchVector &SavedControlPoint1() const { return FSavedP1; }
    const TSketchVector &SavedControlPoint2() const { return FSavedP2; }
    const TSketchVector &SavedEndPoint() const { return FSavedP3; }
    bool IsSavedStraight() const { return FSavedStraight; }

    void SetEndPoints(const TSketchVector &start, const TSketchVector &end);
    void SetControlPoints(const TSketchVector &p0, const TSketchVector &p1, const TSketchVector &p2, const TSketchVector &p3);
    void SetStartPoint(const TSketchVector &point);
    void SetEndPoint(const TSketchVector &point);
    void SetControlPoint1(const TSketchVector &point);
    void SetControlPoint2(const TSketchVector &point);
    void MakeStraight();
    void ClearStraight() { FStraight = false; }
    void SetToPointStraight(const TSketchVector &point);

    TSketchAngle GetStartTangentAngle() const;
    TSketchAngle GetEndTangentAngle() const;
    void SetStartTangentAngle(const TSketchAngle &angle);
    void SetEndTangentAngle(const TSketchAngle &angle);
    // Drag one end from its saved position; a curved end takes its control point along.
    void MoveStartWithControl(const TSketchVector &offset);
    void MoveEndWithControl(const TSketchVector &offset);

    // Parameter (a multiple of 0.001) of the sample nearest to p.
    double NearestParameter(const TSketchVector &p) const;
    // Writes the two halves at t into first and second (their current points and straight flags).
    void Split(double t, TBezierCurveData *first, TBezierCurveData *second) const;
    TSketchVector Derivative(double t) const;

    TSketchVector GetMinXPoint() const override;
    TSketchVector GetMaxXPoint() const override;
    TSketchVector GetMaxYPoint() const override;
    TSketchVector GetMinYPoint() const override;
    bool IsDegenerate() const override;
    void StoreGeometry() override;
    void RestoreGeometry() override;
    void Move(const TSketchVector &offset) override;
    void Rotate(const TSketchVector &centre, const TSketchAngle &angle) override;
    void Scale(const TSketchVector &centre, double sx, double sy) override;
    void SetToPoint(const TSketchVector &point) override;
    double DistanceToCurve(const TSketchVector &p, int n, TSketchVector *foot, bool *inside) const override;
    double MaxDistanceToCurve(const TSketchVector &p, int n) const override;
    TSketchVector PointAt(double t) const override;
    double GetLength() const override;

private:
    TSketchVector Extreme(bool alongY, bool largest) const;
    // Current points := the saved points through `transform`; the flags stay.
    template <class Transform>
    void TransformSaved(Transform transform);
    // Sample i of the polyline of n parts: the ends exactly, B(i/n) between.
    TSketchVector PolylinePoint(int i, int n) const;

    TSketchVector FP0, FP1, FP2, FP3;
    TSketchVector FSavedP0, FSavedP1, FSavedP2, FSavedP3;
    bool FStraight = true;
    bool FSavedStraight = true;
};
