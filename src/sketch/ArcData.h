#pragma once
// Elliptic arc of the sketch: a piece of an ellipse frame running counter-clockwise from a start
// parametric angle through a sweep in [0, 2π). While the arc tool is still dragging out the chord
// only the two end points define it (end-point mode); after that the frame, start angle and sweep
// define it and the stored end points are a cache that some operations refresh.
#include "sketch/BezierCurveData.h"
#include "sketch/EllipseFrame.h"

class TArcData : public TCurveData {
public:
    TArcData(const TSketchVector &start, const TSketchVector &end);

    void Assign(const TArcData &other) { *this = other; }

    bool IsEndPointMode() const { return FEndPointMode; }
    bool IsReversed() const { return FReversed; }
    void SetReversed(bool reversed) { FReversed = reversed; }
    const EllipseFrame &Frame() const { return FFrame; }
    const EllipseFrame &SavedFrame() const { return FSavedFrame; }
    const TSketchAngle &StartAngle() const { return FStartAngle; }
    const TSketchAngle &Sweep() const { return FSweep; }
    const TSketchVector &StoredStartPoint() const { return FStartPoint; }
    const TSketchVector &StoredEndPoint() const { return FEndPoint; }

    TSketchVector GetStartPoint() const;
    TSketchVector GetEndPoint() const;
    void SetStartPoint(const TSketchVector &point);  // end-point mode only
    void SetEndPoint(const TSketchVector &point);    // end-point mode only
    void SetEndPoints(const TSketchVector &start, const TSketchVector &end);
    void SetGeometry(const TSketchVector &centre, double firstRadius, double secondRadius, const TSketchAngle &rotation,
                     const TSketchAngle &startAngle, const TSketchAngle &sweep);
    // Circular arc through both ends and m; points too close to one line change nothing.
    void SetThroughPoint(const TSketchVector &m);
    // Circular arc of radius r over the chord; r is raised to half the chord when smaller.
    void SetRadius(double &r);
    // Circular arc over the chord with the given sweep in radians, inside (0, 2π).
    void SetSweep(double sweep);
    void RecomputeAngles();
    void SwapEndPoints();
    void ResetToPoint(const TSketchVector &point);
    bool ContainsAngle(const TSketchAngle &t) const;

    TSketchVector PointAtAngle(const TSketchAngle &t) const;
    TSketchVector SavedPointAtAngle(const TSketchAngle &t) const;
    TSketchVector TangentAt(const TSketchAngle &t) const;
    TSketchAngle PolarToParametric(const TSketchAngle &phi) const;
    TSketchAngle SavedPolarToParametric(const TSketchAngle &phi) const;
    TSketchAngle ExtremeAngle(const TSketchAngle &direction) const;
    TSketchAngle ExtremeAngleAcross(const TSketchAngle &direction) const;
    // Direction of the tangent at t in the frame's own axes.
    TSketchAngle TangentAngleAt(const TSketchAngle &t) const;
    TSketchAngle GetStartDirection() const;
    TSketchAngle GetEndDirection() const;
    // Drag one end node by the total offset from its saved position; the arc turns and scales
    // about the other end.
    void MoveStartBy(const TSketchVector &offset);
    void MoveEndBy(const TSketchVector &offset);
    void RotateScaleAbout(const TSketchVector &pivot, const TSketchAngle &angle, double factor);
    // Writes one to four Bezier curves that follow the arc; pieces beyond `count` are not written
    // (their pointers may be null).
    void ToBezierCurves(TBezierCurveData *b1, TBezierCurveData *b2, TBezierCurveData *b3, TBezierCurveData *b4,
                        int &count) const;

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
    void DragEnd(const TSketchVector &offset, bool dragStart);
    void RefreshSavedEndPoints();
    // Sample i of the polyline of n parts used by the hit tests.
    TSketchVector PolylinePoint(int i, int n, const TSketchMatrix &rotation) const;

    TSketchVector FStartPoint, FEndPoint;
    EllipseFrame FFrame;
    TSketchAngle FStartAngle, FSweep;
    bool FReversed = false;
    TSketchVector FSavedStartPoint, FSavedEndPoint;
    EllipseFrame FSavedFrame;
    TSketchAngle FSavedStartAngle, FSavedSweep;
    bool FSavedReversed = false;
    bool FSavedEndPointMode = true;
    bool FEndPointMode = true;
};
