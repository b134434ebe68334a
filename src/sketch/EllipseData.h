#pragma once
// Closed ellipse of the sketch (circles are ellipses with equal radii), placed by an ellipse
// frame; it starts and ends at parametric angle 0 and runs counter-clockwise.
#include "sketch/BezierCurveData.h"
#include "sketch/EllipseFrame.h"

class TEllipseData : public TCurveData {
public:
    TEllipseData(const TSketchVector &centre, double firstRadius, double secondRadius, const TSketchAngle &rotation);

    void Assign(const TEllipseData &other) { *this = other; }

    const EllipseFrame &Frame() const { return FFrame; }
    const EllipseFrame &SavedFrame() const { return FSavedFrame; }

    void SetGeometry(const TSketchVector &centre, double firstRadius, double secondRadius, const TSketchAngle &rotation);
    bool IsCircle() const { return FFrame.firstRadius == FFrame.secondRadius; }
    // Circle about the current centre through p.
    void SetRadiusThrough(const TSketchVector &p);
    // First axis from the centre to p.
    void SetFirstAxis(const TSketchVector &p);
    // Circle through three points; two coinciding or all three collinear points change nothing.
    void SetThroughPoints(const TSketchVector &p1, const TSketchVector &p2, const TSketchVector &p3);
    void SetRadii(double r);
    void SetFirstRadius(double r) { FFrame.firstRadius = r; }
    void SetRotation(double radians) { FFrame.rotation = TSketchAngle(radians, 1); }

    TSketchVector PointAtAngle(const TSketchAngle &t) const { return EllipsePointAt(FFrame, t); }
    TSketchVector SavedPointAtAngle(const TSketchAngle &t) const { return EllipsePointAt(FSavedFrame, t); }
    TSketchAngle PolarToParametric(const TSketchAngle &phi) const;
    TSketchAngle SavedPolarToParametric(const TSketchAngle &phi) const;
    TSketchAngle ExtremeAngle(const TSketchAngle &direction) const { return EllipseExtremeAngle(FFrame, direction); }
    TSketchAngle ExtremeAngleAcross(const TSketchAngle &direction) const;
    // The four quarter curves, counter-clockwise from parametric angle 0.
    void ToBezierCurves(TBezierCurveData *b1, TBezierCurveData *b2, TBezierCurveData *b3, TBezierCurveData *b4) const;

    TSketchVector GetMinXPoint() const override;
    TSketchVector GetMaxXPoint() const override;
    TSketchVector GetMaxYPoint() const override;
    TSketchVector GetMinYPoint() const override;
    bool IsDegenerate() const override;
    void StoreGeometry() override { FSavedFrame = FFrame; }
    void RestoreGeometry() override { FFrame = FSavedFrame; }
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
    // Vertex i of the closed polygon of n parts; vertex n closes back onto vertex 0.
    TSketchVector PolygonPoint(int i, int n, const TSketchMatrix &rotation) const;

    EllipseFrame FFrame;
    EllipseFrame FSavedFrame;
};
