/*
 * Finds where rays meet planes, measures vector angles and fills simple matrices in single
 * precision. Length3D holds the shared test for vectors too short to use, on which Normalize3D and
 * CosAngle3D build. Constructors normalise the plane's normal, and the ray's direction unless its
 * length is to be kept; Project and IntersectRayPlane use the stored vectors as they stand.
 */
#include "geometry/Ray3D.h"

#include <cmath>

namespace Geometry3D {

namespace {
constexpr float Tiny = 1e-20f;
}

float Length3D(const D3DVECTOR &v)
{
    const float s = Dot3D(v, v);
    // Tiny is compared with the squared length, so a vector shorter than about 1e-10 already gives
    // 0.
    return s >= Tiny ? std::sqrt(s) : 0.0f;
}

float Normalize3D(D3DVECTOR &v)
{
    const float len = Length3D(v);
    if (std::fabs(len) >= Tiny) v = {v.x / len, v.y / len, v.z / len};
    return len;
}

TRay3D::TRay3D(const D3DVECTOR &direction, const D3DVECTOR &origin, bool keepLength) : Origin(origin)
{
    SetDirection(direction, keepLength);
}

void TRay3D::SetDirection(const D3DVECTOR &direction, bool keepLength)
{
    Direction = direction;
    if (!keepLength) Normalize3D(Direction);
}

TPlane3D::TPlane3D(const D3DVECTOR &normal, const D3DVECTOR &point) : Normal(normal), Point(point)
{
    Normalize3D(Normal);
}

D3DVECTOR TPlane3D::Project(const D3DVECTOR &p) const
{
    // This is a distance only while Normal has length 1: with normal (0,0,1), Point at z = 2 and p
    // at z = 5, d is 3 and p drops to z = 2.
    const float d = Dot3D(Normal, Sub3D(p, Point));
    return Sub3D(p, Scale3D(Normal, d));
}

bool IntersectRayPlane(const TRay3D &ray, const TPlane3D &plane, D3DVECTOR &out)
{
    const float d = Dot3D(plane.Normal, ray.Direction);
    if (std::fabs(d) < 0.00001f) return false;
    const float t = (Dot3D(plane.Point, plane.Normal) - Dot3D(plane.Normal, ray.Origin)) / d;
    out = Add3D(ray.Origin, Scale3D(ray.Direction, t));
    // A crossing behind the origin returns false with out already overwritten.
    return Dot3D(Sub3D(out, ray.Origin), ray.Direction) >= 0;
}

float CosAngle3D(const D3DVECTOR &a, const D3DVECTOR &b)
{
    float c = Dot3D(a, b);
    const float la = Length3D(a), lb = Length3D(b);
    if (la != 0) c /= la;
    if (lb != 0) c /= lb;
    return c;
}

float TripleProduct3D(const D3DVECTOR &a, const D3DVECTOR &b, const D3DVECTOR &c) { return Dot3D(Cross3D(a, b), c); }

Geometry2D::TAngle SignedAngle3D(const D3DVECTOR &a, const D3DVECTOR &b, const D3DVECTOR &axis)
{
    float cos = CosAngle3D(a, b);
    // Unlike the cosine, this is not divided by the lengths, so longer inputs would skew the
    // angle.
    const float sin = TripleProduct3D(a, b, axis);
    if (std::fabs(cos) < 0.00001f && std::fabs(sin) < 0.00001f) cos = 1;
    Geometry2D::TAngle angle;
    angle.SetCosSin(sin, cos, 0);
    return angle;
}

void SetIdentityMatrix(D3DMATRIX &m) { m = IdentityMatrix(); }

void SetTranslationMatrix(D3DMATRIX &m, const D3DVECTOR &v)
{
    m = IdentityMatrix();
    m._41 = v.x;
    m._42 = v.y;
    m._43 = v.z;
}

void SetAxisRotationMatrix(D3DMATRIX &m, const D3DVECTOR &axisIn, const Geometry2D::TAngle &angle)
{
    D3DVECTOR axis = axisIn;
    Normalize3D(axis);
    const float c = angle.Cos(), s = angle.Sin(), t = 1 - c;
    const float x = axis.x, y = axis.y, z = axis.z;
    // Identity first resets the fourth row and column, which the lines below leave alone.
    m = IdentityMatrix();
    m._11 = c + t * x * x;
    m._12 = t * x * y - s * z;
    m._13 = t * x * z + s * y;
    m._21 = t * x * y + s * z;
    m._22 = c + t * y * y;
    m._23 = t * y * z - s * x;
    m._31 = t * x * z - s * y;
    m._32 = t * y * z + s * x;
    m._33 = c + t * z * z;
}

}
