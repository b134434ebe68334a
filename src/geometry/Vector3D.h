#pragma once
// Free operations on 3D vectors of three floats. They compute in extended precision and
// round to float only where they store into a vector; zero vectors give fixed fallbacks
// (0, an unchanged output, or the distance 1e10) instead of errors.
#include "geometry/D3DMath.h"
#include "geometry/Geometry2D.h"

#include <vector>

using Extended = Geometry2D::Extended;

// The distance returned when a direction or a common normal has no length.
constexpr Extended FarDistance = 1e10;

void CopyVector3(D3DVECTOR &dst, const D3DVECTOR &src);
void AddVectors3(D3DVECTOR &dst, const D3DVECTOR &a, const D3DVECTOR &b);
inline void AddVector3(D3DVECTOR &dst, const D3DVECTOR &a, const D3DVECTOR &b) { AddVectors3(dst, a, b); }
void SubtractVectors3(D3DVECTOR &dst, const D3DVECTOR &a, const D3DVECTOR &b);
inline void SubtractVector3(D3DVECTOR &dst, const D3DVECTOR &a, const D3DVECTOR &b) { SubtractVectors3(dst, a, b); }
void ScaleVector3(D3DVECTOR &dst, Extended f, const D3DVECTOR &v);
// dst = a × b (dst may be a or b).
void CrossProduct3(D3DVECTOR &dst, const D3DVECTOR &a, const D3DVECTOR &b);
// out = b × a: note the operand order.
void CrossProduct3Out(const D3DVECTOR &a, const D3DVECTOR &b, D3DVECTOR &out);
Extended DotProduct3(const D3DVECTOR &a, const D3DVECTOR &b);
Extended VectorLength3(const D3DVECTOR &v);
void Vector3FromPoint2D(D3DVECTOR &out, const Geometry2D::TPoint2D &p);
Extended SignValue(Extended x);

// Scale to unit length; a zero vector stays unchanged. Both return the former length (0 for zero).
Extended Normalize3(D3DVECTOR &v);
Extended NormalizeCopy3(D3DVECTOR &dst, const D3DVECTOR &src);

Extended CosAngle3(const D3DVECTOR &a, const D3DVECTOR &b);
Extended AngleBetween3(const D3DVECTOR &a, const D3DVECTOR &b);
// |â × b̂|, negative unless n is absent or (â × b̂)·n > 0; 0 for a zero vector.
Extended SinAngle3(const D3DVECTOR &a, const D3DVECTOR &b, const D3DVECTOR *n = nullptr);
// The angle from a to b turning about n, in [0, 2π].
Extended SignedAngle3(const D3DVECTOR &a, const D3DVECTOR &b, const D3DVECTOR *n = nullptr);
// Which of the four angles formed by the lines along a and b holds v: 0 to 3.
int AngleQuadrant3(const D3DVECTOR &v, const D3DVECTOR &a, const D3DVECTOR &b);
int ParallelSense3(const D3DVECTOR &a, const D3DVECTOR &b);
bool IsAlongDirection3(const D3DVECTOR &d, const D3DVECTOR &p, const D3DVECTOR &q);
void AngleWrapCorrections(D3DVECTOR &out, float a, float b, float c);

// Projection of v on the direction d; a zero d gives the zero vector.
void ProjectVector3(D3DVECTOR &out, const D3DVECTOR &v, const D3DVECTOR &d);
void ProjectOnDirection3(D3DVECTOR &v, const D3DVECTOR &d);
// a := â; b := −(the component of b perpendicular to a).
void NegatedRejection3(D3DVECTOR &a, D3DVECTOR &b);
// out = f1·u + f2·w with w the unit vector of u × n (w is 0 when u × n is).
void OffsetInPlane3(const D3DVECTOR &n, const D3DVECTOR &u, D3DVECTOR &out, Extended f1, Extended f2);
// Components along the given axes; an absent axis gives 0.
void CoordinatesInAxes3(D3DVECTOR &out, const D3DVECTOR &v, const D3DVECTOR *ax, const D3DVECTOR *ay,
                        const D3DVECTOR *az);
void PointInAxes3(D3DVECTOR &out, const D3DVECTOR &p, const D3DVECTOR &o, const D3DVECTOR *ax, const D3DVECTOR *ay,
                  const D3DVECTOR *az);
D3DVECTOR PointInAxes3(const D3DVECTOR &p, const D3DVECTOR &o, const D3DVECTOR *ax, const D3DVECTOR *ay,
                       const D3DVECTOR *az);
// out2d = ((p − o)·au, (p − o)·av): the fourth argument gives x.
void PointToFrame2D(const D3DVECTOR &p, const D3DVECTOR &o, const D3DVECTOR &av, const D3DVECTOR &au,
                    Geometry2D::TPoint2D &out2d);
void VectorToFrame2D(const D3DVECTOR &v, const D3DVECTOR &av, const D3DVECTOR &au, Geometry2D::TPoint2D &out2d);
void PointFromFrame2D(const Geometry2D::TPoint2D &c2d, const D3DVECTOR &o, const D3DVECTOR &av, const D3DVECTOR &au,
                      D3DVECTOR &out);
// Index of the axis most parallel or antiparallel to v; cosOut gets its signed cosine. n >= 1.
int ProjectOnAxes3(const D3DVECTOR *axes, int n, const D3DVECTOR &v, Extended &cosOut);
int ProjectOnAxes3(const std::vector<D3DVECTOR> &axes, const D3DVECTOR &v, Extended &cosOut);

Extended DistanceBetweenPoints3(const D3DVECTOR &p, const D3DVECTOR &q);
// Distance from p to the line through a along d; 1e10 for a zero d.
Extended DistancePointLine3(const D3DVECTOR &d, const D3DVECTOR &a, const D3DVECTOR &p);
Extended DistanceLineLine3(const D3DVECTOR &da, const D3DVECTOR &a, const D3DVECTOR &db, const D3DVECTOR &b);
Extended DistancePointSegment3(const D3DVECTOR &a, const D3DVECTOR &b, const D3DVECTOR &p);
Extended TriangleArea3(const D3DVECTOR &a, const D3DVECTOR &b, const D3DVECTOR &c);
// TriangleArea3 from the side lengths |ab|, |bc|, |ca| (Heron), for callers that have them.
Extended TriangleAreaOfSides(Extended ab, Extended bc, Extended ca);
void PlaneNormal3(D3DVECTOR &out, const D3DVECTOR &a, const D3DVECTOR &b, const D3DVECTOR &c);
// With step > 0 the coordinates are first rounded to multiples of step (ties to even).
void SnappedPlaneNormal(D3DVECTOR &out, const D3DVECTOR &a, const D3DVECTOR &b, const D3DVECTOR &c, Extended step);
void TriangleNormal3(D3DVECTOR &out, const D3DVECTOR &a, const D3DVECTOR &b, const D3DVECTOR &c, Extended step);

// The linear part of m applied to a direction, divided by w (translation not added);
// E_INVALIDARG (dst untouched) when |w| < 0.00001.
HRESULT TransformPoint3D(D3DVECTOR &dst, const D3DVECTOR &src, const D3DMATRIX &m);
