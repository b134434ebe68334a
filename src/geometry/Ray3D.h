#pragma once
// Rays and planes in floats for the snapping binds: crossing, projection, the cosine, triple
// product and signed angle of vectors, and the identity, translation and axis rotation
// matrices (row-vector convention, translation in the fourth row). Lengths below 1e-20 count
// as zero and are never divided by.
#include "geometry/D3DMath.h"
#include "geometry/Geometry2D.h"

namespace Geometry3D {

inline D3DVECTOR MakeVector3D(float x, float y, float z) { return {x, y, z}; }
inline D3DVECTOR Add3D(const D3DVECTOR &a, const D3DVECTOR &b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline D3DVECTOR Sub3D(const D3DVECTOR &a, const D3DVECTOR &b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline D3DVECTOR Scale3D(const D3DVECTOR &a, float f) { return {a.x * f, a.y * f, a.z * f}; }
inline float Dot3D(const D3DVECTOR &a, const D3DVECTOR &b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline D3DVECTOR Cross3D(const D3DVECTOR &a, const D3DVECTOR &b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// The length (0 below 1e-20 squared).
float Length3D(const D3DVECTOR &v);
// Scales v to length 1 unless its length is below 1e-20; returns the length.
float Normalize3D(D3DVECTOR &v);

class TRay3D {
public:
    TRay3D() = default;
    TRay3D(const D3DVECTOR &direction, const D3DVECTOR &origin, bool keepLength = false);
    void SetDirection(const D3DVECTOR &direction, bool keepLength = false);
    D3DVECTOR Origin;
    D3DVECTOR Direction;
};

class TPlane3D {
public:
    TPlane3D() = default;
    TPlane3D(const D3DVECTOR &normal, const D3DVECTOR &point);
    D3DVECTOR Project(const D3DVECTOR &p) const;
    D3DVECTOR Normal;
    D3DVECTOR Point;
};

// The crossing of the ray with the plane in `out`; true when it is not behind the origin.
// A ray parallel to the plane gives false and leaves `out` alone.
bool IntersectRayPlane(const TRay3D &ray, const TPlane3D &plane, D3DVECTOR &out);
float CosAngle3D(const D3DVECTOR &a, const D3DVECTOR &b);
float TripleProduct3D(const D3DVECTOR &a, const D3DVECTOR &b, const D3DVECTOR &c);
// The angle from a to b about the axis (unit vectors expected).
Geometry2D::TAngle SignedAngle3D(const D3DVECTOR &a, const D3DVECTOR &b, const D3DVECTOR &axis);

void SetIdentityMatrix(D3DMATRIX &m);
void SetTranslationMatrix(D3DMATRIX &m, const D3DVECTOR &v);
// The rotation by the angle's cosine and sine about the axis (normalised unless shorter than 1e-20).
void SetAxisRotationMatrix(D3DMATRIX &m, const D3DVECTOR &axis, const Geometry2D::TAngle &angle);

}
