#pragma once
// Placement shared by the sketch's elliptic arcs and ellipses: a centre, two semi-axes and the
// rotation of the first axis from the sketch's x axis. The radii are not kept ordered, and radii
// of 0 stand for a curve collapsed onto its centre.
#include "sketch/SketchGeometry.h"

struct EllipseFrame {
    TSketchVector centre;
    double firstRadius = 0.0;
    double secondRadius = 0.0;
    TSketchAngle rotation;
};

// The point at parametric angle t: centre + R(rotation)·(first radius·cos t, second radius·sin t).
TSketchVector EllipsePointAt(const EllipseFrame &frame, const TSketchAngle &t);
// The same with the frame's rotation matrix made once by the caller, for sampling loops.
TSketchVector EllipsePointAt(const EllipseFrame &frame, const TSketchMatrix &rotation, const TSketchAngle &t);
// The derivative of EllipsePointAt by t (not normalised).
TSketchVector EllipseTangentAt(const EllipseFrame &frame, const TSketchAngle &t);
// Parametric angle of the point seen from the centre at polar angle phi (in the frame's axes);
// the result has phi's mode.
TSketchAngle EllipsePolarToParametric(double firstRadius, double secondRadius, const TSketchAngle &phi);
// t such that t and t + π are the points of the frame farthest along and against `direction`.
TSketchAngle EllipseExtremeAngle(const EllipseFrame &frame, const TSketchAngle &direction);
// The frame of the image of `frame` under x' = c.x + (x − c.x)·sx, y' = c.y + (y − c.y)·sy.
// Neither factor may be 0 (callers collapse the curve onto c instead).
EllipseFrame ScaleEllipseFrame(const EllipseFrame &frame, const TSketchVector &c, double sx, double sy);
