/*
 * Builds, multiplies and inverts 4x4 transforms for row vectors: translation sits in the fourth
 * row, and a product a * b applies a first. Most builders start from IdentityMatrix and overwrite
 * the entries they need. The inverse, view and projection functions check for degenerate input
 * before assigning their output, so E_INVALIDARG leaves the caller's matrix as it was. No state is
 * kept between calls.
 */
#include "geometry/D3DMath.h"

#include <cmath>
#include <limits>

D3DMATRIX IdentityMatrix()
{
    // Only the diagonal is set below, so this relies on a default-constructed D3DMATRIX being all
    // zero.
    D3DMATRIX m;
    m._11 = m._22 = m._33 = m._44 = 1;
    return m;
}

D3DMATRIX TranslationMatrix(const D3DVECTOR &t)
{
    D3DMATRIX m = IdentityMatrix();
    m._41 = t.x;
    m._42 = t.y;
    m._43 = t.z;
    return m;
}

void MultiplyMatrix(D3DMATRIX &q, const D3DMATRIX &a, const D3DMATRIX &b)
{
    // Each entry summed from 0 in the order of k; written out, as the compiler leaves the
    // nested loops rolled.
    D3DMATRIX r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float s = 0;
            s += a(i, 0) * b(0, j);
            s += a(i, 1) * b(1, j);
            s += a(i, 2) * b(2, j);
            s += a(i, 3) * b(3, j);
            r(i, j) = s;
        }
    // Assigned last, so q may be the same matrix as a or b.
    q = r;
}

// Inverts affine matrices only: the fourth column must be (0, 0, 0, 1) within 0.001. The 3x3 part
// is inverted by cofactors in double, and q may alias a.
HRESULT InvertMatrix(D3DMATRIX &q, const D3DMATRIX &a)
{
    if (std::fabs(a._44 - 1.0f) > 0.001f || std::fabs(a._14) > 0.001f || std::fabs(a._24) > 0.001f ||
        std::fabs(a._34) > 0.001f)
        return E_INVALIDARG;

    const double a11 = a._11, a12 = a._12, a13 = a._13;
    const double a21 = a._21, a22 = a._22, a23 = a._23;
    const double a31 = a._31, a32 = a._32, a33 = a._33;
    const double c11 = a22 * a33 - a23 * a32, c12 = a21 * a33 - a23 * a31, c13 = a21 * a32 - a22 * a31;
    const double det = a11 * c11 - a12 * c12 + a13 * c13;
    // A determinant small against the product of the row lengths means the rows are
    // (nearly) dependent at any scale; the inverse would be inf/NaN or noise.
    const double rows = std::sqrt(a11 * a11 + a12 * a12 + a13 * a13) *
                        std::sqrt(a21 * a21 + a22 * a22 + a23 * a23) *
                        std::sqrt(a31 * a31 + a32 * a32 + a33 * a33);
    // Comparing with the row lengths makes the test independent of scale: a uniform scale of 0.001
    // has det 1e-9 but rows 1e-9 too, ratio 1, and passes. !(rows > 0) also catches a zero row and
    // NaN.
    if (!std::isfinite(det) || !(rows > 0) || std::fabs(det) < 1e-6 * rows)
        return E_INVALIDARG;

    const double f = 1.0 / det;
    D3DMATRIX r;
    r._11 = float(c11 * f);
    r._12 = float(-(a12 * a33 - a13 * a32) * f);
    r._13 = float((a12 * a23 - a13 * a22) * f);
    r._21 = float(-c12 * f);
    r._22 = float((a11 * a33 - a13 * a31) * f);
    r._23 = float(-(a11 * a23 - a13 * a21) * f);
    r._31 = float(c13 * f);
    r._32 = float(-(a11 * a32 - a12 * a31) * f);
    r._33 = float((a11 * a22 - a12 * a21) * f);
    r._44 = 1;
    // The new translation is the old one negated and sent through the inverted 3x3 part, which
    // must therefore be complete here. With scale 2 and _41 = 5, r._11 is 0.5 and r._41 becomes
    // -2.5.
    for (int j = 0; j < 3; ++j)
        r(3, j) = -(a._41 * r(0, j) + a._42 * r(1, j) + a._43 * r(2, j));
    q = r;
    return S_OK;
}

HRESULT TransformPointAndDirection(D3DPOINTDIR &r, const D3DPOINTDIR &s, const D3DMATRIX &m)
{
    HRESULT hr = TransformPoint(r.point, s.point, m);
    // A direction must not be shifted, so it goes through a copy of m without the translation row.
    // Both transforms run even if the first fails; the first failure is the one returned.
    D3DMATRIX linear = m;
    linear._41 = linear._42 = linear._43 = 0;
    const HRESULT hr2 = TransformPoint(r.direction, s.direction, linear);
    return Succeeded(hr) ? hr2 : hr;
}

namespace {
float FloatDot(const D3DVECTOR &a, const D3DVECTOR &b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float FloatLength(const D3DVECTOR &a) { return std::sqrt(FloatDot(a, a)); }
D3DVECTOR Minus(const D3DVECTOR &a, const D3DVECTOR &b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
D3DVECTOR Scaled(const D3DVECTOR &a, float f) { return {a.x * f, a.y * f, a.z * f}; }
}

HRESULT BuildViewMatrix(D3DMATRIX &m, const D3DVECTOR &eye, const D3DVECTOR &target, const D3DVECTOR &up)
{
    const D3DVECTOR d = Minus(target, eye);
    const float len = FloatLength(d);
    if (len < 1e-6f)
        return E_INVALIDARG;
    const D3DVECTOR v = Scaled(d, 1.0f / len);

    // Removes from up its part along the view direction, leaving a perpendicular vector. If up is
    // parallel to the view, almost nothing remains, and the Y axis, then the Z axis, is tried
    // instead.
    D3DVECTOR u = Minus(up, Scaled(v, FloatDot(up, v)));
    if (FloatLength(u) < 1e-6f) {
        u = Minus({0, 1, 0}, Scaled(v, v.y));
        if (FloatLength(u) < 1e-6f) {
            u = Minus({0, 0, 1}, Scaled(v, v.z));
            if (FloatLength(u) < 1e-6f)
                return E_INVALIDARG;
        }
    }
    u = Scaled(u, 1.0f / FloatLength(u));
    const D3DVECTOR r = {u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};

    m = IdentityMatrix();
    m._11 = r.x; m._21 = r.y; m._31 = r.z;
    m._12 = u.x; m._22 = u.y; m._32 = u.z;
    m._13 = v.x; m._23 = v.y; m._33 = v.z;
    // These dot products move the eye to the origin: with the eye at (0, 0, -5) looking along +Z,
    // _43 is 5, so the world origin lands at depth 5.
    m._41 = -FloatDot(eye, r);
    m._42 = -FloatDot(eye, u);
    m._43 = -FloatDot(eye, v);
    return S_OK;
}

HRESULT BuildProjectionMatrix(D3DMATRIX &m, float fov, float aspect, float nearPlane, float farPlane)
{
    if (std::fabs(farPlane - nearPlane) < 0.01f || std::fabs(std::sin(fov / 2)) < 0.01f)
        return E_INVALIDARG;
    const float c = std::cos(fov / 2) / std::sin(fov / 2);
    // With _34 = 1 the view depth becomes w, and after the divide depth runs from 0 at nearPlane
    // to 1 at farPlane. For planes 1 and 101, q is 1.01, and depth 101 gives (102.01 - 1.01) / 101
    // = 1.
    const float q = farPlane / (farPlane - nearPlane);
    m = D3DMATRIX();
    m._11 = aspect * c;
    m._22 = c;
    m._33 = q;
    m._34 = 1;
    m._43 = -q * nearPlane;
    return S_OK;
}

namespace {
// Identity with a rotation in the plane of the axes i and j (turning i towards j).
void SetPlaneRotation(D3DMATRIX &m, int i, int j, float angle)
{
    m = IdentityMatrix();
    m(i, i) = std::cos(angle);
    m(i, j) = std::sin(angle);
    m(j, i) = -std::sin(angle);
    m(j, j) = std::cos(angle);
}
}

void SetRotateXMatrix(D3DMATRIX &m, float angle) { SetPlaneRotation(m, 1, 2, angle); }
// The axes are passed as 2, 0 to keep the cyclic order, Z turning towards X; swapping them would
// reverse the turn.
void SetRotateYMatrix(D3DMATRIX &m, float angle) { SetPlaneRotation(m, 2, 0, angle); }
void SetRotateZMatrix(D3DMATRIX &m, float angle) { SetPlaneRotation(m, 0, 1, angle); }

void SetAxisRotationMatrix(D3DMATRIX &m, const D3DVECTOR &axis, float angle)
{
    float len = FloatLength(axis);
    // The axis need not be unit length, but a length near zero is replaced by 1 to avoid dividing
    // by it.
    if (len > -1e-6f && len < 1e-6f)
        len = 1;
    const float x = axis.x / len, y = axis.y / len, z = axis.z / len;
    const float c = std::cos(angle), s = std::sin(angle), t = 1 - c;
    m = IdentityMatrix();
    m._11 = c + t * x * x;
    m._12 = t * x * y - z * s;
    m._13 = t * x * z + y * s;
    m._21 = t * x * y + z * s;
    m._22 = c + t * y * y;
    m._23 = t * y * z - x * s;
    m._31 = t * x * z - y * s;
    m._32 = t * y * z + x * s;
    m._33 = c + t * z * z;
}

const D3DPOINTDIR &SetReflectionMatrix(D3DMATRIX &m, const D3DPOINTDIR &plane)
{
    const float n[3] = {plane.direction.x, plane.direction.y, plane.direction.z};
    // The direction is the plane's normal and must have unit length, as it is not normalized here.
    // For the plane z = 3 with normal (0, 0, 1), d is 6 and _33 is -1, so z = 1 maps to 5.
    const float d = 2 * FloatDot(plane.direction, plane.point);
    m = IdentityMatrix();
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            m(i, j) = (i == j ? 1.0f : 0.0f) - 2 * n[i] * n[j];
        m(3, i) = d * n[i];
    }
    return plane;
}
