// Stand-in for the geometry kernel's matrix helpers while it is not on this branch.
#include "engine/EngineMath.h"

#ifndef NK3D_ENGINE_HAS_GEOMETRY
// Writes only the diagonal, so it relies on a default D3DMATRIX being all zero.
D3DMATRIX IdentityMatrix()
{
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

// The sum is built in a local matrix and copied at the end, so q may be the same object as a or b.
void MultiplyMatrix(D3DMATRIX &q, const D3DMATRIX &a, const D3DMATRIX &b)
{
    D3DMATRIX r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float s = 0;
            for (int k = 0; k < 4; ++k)
                s += a(i, k) * b(k, j);
            r(i, j) = s;
        }
    q = r;
}

// Handles affine matrices only: the fourth column must be 0, 0, 0, 1 within 0.001, and the 3 x 3
// part must not be singular. On failure q keeps its old value; q may also be a itself, because it
// is written last.
HRESULT InvertMatrix(D3DMATRIX &q, const D3DMATRIX &a)
{
    if (std::fabs(a._44 - 1) > 0.001f || std::fabs(a._14) > 0.001f || std::fabs(a._24) > 0.001f ||
        std::fabs(a._34) > 0.001f)
        return E_INVALIDARG;
    // The minors are unsigned; the alternating signs come in with det and the entries below.
    // Doubles limit the cancellation in the products.
    const double c11 = double(a._22) * a._33 - double(a._23) * a._32;
    const double c12 = double(a._21) * a._33 - double(a._23) * a._31;
    const double c13 = double(a._21) * a._32 - double(a._22) * a._31;
    const double det = a._11 * c11 - a._12 * c12 + a._13 * c13;
    if (!std::isfinite(det) || std::fabs(det) < 1e-12)
        return E_INVALIDARG;
    const double f = 1 / det;
    D3DMATRIX r;
    r._11 = float(c11 * f);
    r._12 = float(-(double(a._12) * a._33 - double(a._13) * a._32) * f);
    r._13 = float((double(a._12) * a._23 - double(a._13) * a._22) * f);
    r._21 = float(-c12 * f);
    r._22 = float((double(a._11) * a._33 - double(a._13) * a._31) * f);
    r._23 = float(-(double(a._11) * a._23 - double(a._13) * a._21) * f);
    r._31 = float(c13 * f);
    r._32 = float(-(double(a._11) * a._32 - double(a._12) * a._31) * f);
    r._33 = float((double(a._11) * a._22 - double(a._12) * a._21) * f);
    r._44 = 1;
    // The inverse translation is the old one, negated and taken through the inverted 3 x 3 part. A
    // scale of 2 with translation 10 gives a scale of 0.5 and translation -5.
    for (int j = 0; j < 3; ++j)
        r(3, j) = -(a._41 * r(0, j) + a._42 * r(1, j) + a._43 * r(2, j));
    q = r;
    return S_OK;
}

// Includes the division by w, so it also works for projections. The result is complete before v is
// assigned, so v and p may be the same vector, as the pickers use it.
HRESULT TransformPoint(D3DVECTOR &v, const D3DVECTOR &p, const D3DMATRIX &m)
{
    const float w = p.x * m._14 + p.y * m._24 + p.z * m._34 + m._44;
    // Written as a negated comparison so that a NaN w fails as well.
    if (!(std::fabs(w) >= 0.00001f))
        return E_INVALIDARG;
    v = {(p.x * m._11 + p.y * m._21 + p.z * m._31 + m._41) / w, (p.x * m._12 + p.y * m._22 + p.z * m._32 + m._42) / w,
         (p.x * m._13 + p.y * m._23 + p.z * m._33 + m._43) / w};
    return S_OK;
}

HRESULT BuildViewMatrix(D3DMATRIX &m, const D3DVECTOR &eye, const D3DVECTOR &target, const D3DVECTOR &up)
{
    const D3DVECTOR d = target - eye;
    if (Length(d) < 1e-6f)
        return E_INVALIDARG;
    const D3DVECTOR v = (1 / Length(d)) * d;
    // Removes the part of up that lies along the view direction. If nothing is left, the world y
    // axis and then the z axis stand in, so looking straight up or down still gives a matrix.
    D3DVECTOR u = up - Dot(up, v) * v;
    if (Length(u) < 1e-6f) {
        u = D3DVECTOR{0, 1, 0} - v.y * v;
        if (Length(u) < 1e-6f) {
            u = D3DVECTOR{0, 0, 1} - v.z * v;
            if (Length(u) < 1e-6f)
                return E_INVALIDARG;
        }
    }
    u = (1 / Length(u)) * u;
    const D3DVECTOR r = Cross(u, v);
    m = IdentityMatrix();
    m._11 = r.x; m._21 = r.y; m._31 = r.z;
    m._12 = u.x; m._22 = u.y; m._32 = u.z;
    m._13 = v.x; m._23 = v.y; m._33 = v.z;
    m._41 = -Dot(eye, r);
    m._42 = -Dot(eye, u);
    m._43 = -Dot(eye, v);
    return S_OK;
}

HRESULT BuildProjectionMatrix(D3DMATRIX &m, float fov, float aspect, float nearPlane, float farPlane)
{
    if (std::fabs(farPlane - nearPlane) < 0.01f || std::fabs(std::sin(fov / 2)) < 0.01f)
        return E_INVALIDARG;
    const float c = std::cos(fov / 2) / std::sin(fov / 2);
    const float q = farPlane / (farPlane - nearPlane);
    m = D3DMATRIX();
    // The x scale is multiplied by aspect, so aspect is height over width for undistorted
    // pictures.
    m._11 = aspect * c;
    m._22 = c;
    m._33 = q;
    // Makes w the view depth. With planes 1 and 101, q is 1.01: depth 1 maps to 0 and depth 101 to
    // 101 / 101 = 1.
    m._34 = 1;
    m._43 = -q * nearPlane;
    return S_OK;
}

void SetAxisRotationMatrix(D3DMATRIX &m, const D3DVECTOR &axis, float angle)
{
    float len = Length(axis);
    // A zero axis is divided by 1 rather than by 0.
    if (len > -0.000001f && len < 0.000001f)
        len = 1;
    const float x = axis.x / len, y = axis.y / len, z = axis.z / len;
    const float c = std::cos(angle), s = std::sin(angle), t = 1 - c;
    m = IdentityMatrix();
    m._11 = c + t * x * x; m._12 = t * x * y - z * s; m._13 = t * x * z + y * s;
    // For row vectors, a quarter turn about +z takes +x to -y.
    m._21 = t * x * y + z * s; m._22 = c + t * y * y; m._23 = t * y * z - x * s;
    m._31 = t * x * z - y * s; m._32 = t * y * z + x * s; m._33 = c + t * z * z;
}
#endif

void InitMaterial(D3DMATERIAL7 &m, float r, float g, float b, float a)
{
    m = D3DMATERIAL7();
    m.diffuse = {r, g, b, a};
}

void InitLight(D3DLIGHT7 &l, int32_t type, float x, float y, float z)
{
    l = D3DLIGHT7();
    l.dltType = type;
    l.dcvDiffuse = l.dcvSpecular = l.dcvAmbient = {1, 1, 1, 0};
    l.dvPosition = l.dvDirection = {x, y, z};
    if (type == D3DLIGHT_DIRECTIONAL)
        l.dvPosition = {};
    l.dvAttenuation0 = 1;
    // About 1.8e19, so that the squared range still fits a float.
    l.dvRange = std::sqrt(3.402823466e+38f);
}
