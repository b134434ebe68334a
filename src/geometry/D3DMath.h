#pragma once
// Vectors and 4x4 matrices in the Direct3D 7 layout, and the device-free matrix helpers.
// Matrices are stored row by row (_11 .. _44); points are row vectors multiplied from
// the left (v·M), the translation is the fourth row, and a·b applies a first.
#include <algorithm>
#include <cmath>
#include <cstdint>

struct D3DVECTOR {
    float x = 0, y = 0, z = 0;
};

// The largest float (FLT_MAX), the start value of searches for a minimum.
constexpr float LargestFloat = 3.4028235e38f;
// The start of a box that grows point by point: every point widens both corners.
inline void StartEmptyBox(D3DVECTOR &minimum, D3DVECTOR &maximum)
{
    minimum = {LargestFloat, LargestFloat, LargestFloat};
    maximum = {-LargestFloat, -LargestFloat, -LargestFloat};
}
// Widens a box to hold a point.
inline void WidenBox(D3DVECTOR &minimum, D3DVECTOR &maximum, const D3DVECTOR &p)
{
    minimum = {std::min(minimum.x, p.x), std::min(minimum.y, p.y), std::min(minimum.z, p.z)};
    maximum = {std::max(maximum.x, p.x), std::max(maximum.y, p.y), std::max(maximum.z, p.z)};
}

struct D3DMATRIX {
    float _11 = 0, _12 = 0, _13 = 0, _14 = 0;
    float _21 = 0, _22 = 0, _23 = 0, _24 = 0;
    float _31 = 0, _32 = 0, _33 = 0, _34 = 0;
    float _41 = 0, _42 = 0, _43 = 0, _44 = 0;

    float &operator()(int row, int col) { return (&_11)[row * 4 + col]; }
    float operator()(int row, int col) const { return (&_11)[row * 4 + col]; }
};

// A point followed by a direction (a ray, or a plane given by a point and its normal).
struct D3DPOINTDIR {
    D3DVECTOR point;
    D3DVECTOR direction;
};

// Result codes of the operations that can fail, with the values the engine uses.
using HRESULT = std::int32_t;
constexpr HRESULT S_OK = 0;
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);

inline bool Succeeded(HRESULT hr) { return hr >= 0; }

D3DMATRIX IdentityMatrix();
D3DMATRIX TranslationMatrix(const D3DVECTOR &t);

// q = a·b; q may be a or b.
void MultiplyMatrix(D3DMATRIX &q, const D3DMATRIX &a, const D3DMATRIX &b);

// Inverse of an affine matrix. E_INVALIDARG (q unchanged) when the fourth column is not
// (0, 0, 0, 1) within 0.001 or the linear part is singular or near it.
HRESULT InvertMatrix(D3DMATRIX &q, const D3DMATRIX &a);

// v = (p, 1)·M divided by w; E_INVALIDARG (v unchanged) when |w| < 0.00001 or w is not a number.
// Inline: the scene's walks call it for every vertex. An affine matrix gives w = 1 exactly,
// and a division by 1 changes nothing, so it is left out then.
inline HRESULT TransformPoint(D3DVECTOR &v, const D3DVECTOR &point, const D3DMATRIX &m)
{
    // A copy: callers pass the same vector in and out, and y and z need the old x.
    const D3DVECTOR p = point;
    const float w = p.x * m._14 + p.y * m._24 + p.z * m._34 + m._44;
    if (!(std::fabs(w) >= 0.00001f))
        return E_INVALIDARG;
    const float x = p.x * m._11 + p.y * m._21 + p.z * m._31 + m._41;
    const float y = p.x * m._12 + p.y * m._22 + p.z * m._32 + m._42;
    const float z = p.x * m._13 + p.y * m._23 + p.z * m._33 + m._43;
    if (w == 1.0f) {
        v = {x, y, z};
    } else {
        v.x = x / w;
        v.y = y / w;
        v.z = z / w;
    }
    return S_OK;
}

// The point with translation, the direction without; the first failure is returned.
HRESULT TransformPointAndDirection(D3DPOINTDIR &r, const D3DPOINTDIR &s, const D3DMATRIX &m);

// Look-at matrix; E_INVALIDARG when eye and target meet or no up direction can be found.
HRESULT BuildViewMatrix(D3DMATRIX &m, const D3DVECTOR &eye, const D3DVECTOR &target, const D3DVECTOR &up);

// Perspective matrix; E_INVALIDARG for |far - near| < 0.01 or |sin(fov/2)| < 0.01.
HRESULT BuildProjectionMatrix(D3DMATRIX &m, float fov, float aspect, float nearPlane, float farPlane);

void SetRotateXMatrix(D3DMATRIX &m, float angle);
void SetRotateYMatrix(D3DMATRIX &m, float angle);
void SetRotateZMatrix(D3DMATRIX &m, float angle);
void SetAxisRotationMatrix(D3DMATRIX &m, const D3DVECTOR &axis, float angle);

// Mirror matrix of the plane through plane.point with the unit normal plane.direction.
const D3DPOINTDIR &SetReflectionMatrix(D3DMATRIX &m, const D3DPOINTDIR &plane);
