#pragma once
// Matrix and vector types of the engine in the Direct3D layout (row vectors, translation
// in the fourth row, A·B applies A first), with the engine's own record types: colours,
// materials and lights as the views' shaders consume them.
// The matrix helpers themselves are the geometry kernel's.
#include "geometry/D3DMath.h"

#include <cmath>
#include <cstdint>

constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
// A texture or surface that does not exist (DDERR_NOTFOUND).
constexpr HRESULT DDERR_NOTFOUND = static_cast<HRESULT>(0x887600FFu);

// Small vector arithmetic used throughout the engine (single precision, like the device).
inline D3DVECTOR operator+(const D3DVECTOR &a, const D3DVECTOR &b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline D3DVECTOR operator-(const D3DVECTOR &a, const D3DVECTOR &b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline D3DVECTOR operator*(float f, const D3DVECTOR &a) { return {f * a.x, f * a.y, f * a.z}; }
inline float Dot(const D3DVECTOR &a, const D3DVECTOR &b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline D3DVECTOR Cross(const D3DVECTOR &a, const D3DVECTOR &b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float Length(const D3DVECTOR &a) { return std::sqrt(Dot(a, a)); }

struct D3DCOLORVALUE {
    float r = 0, g = 0, b = 0, a = 0;
};

struct D3DMATERIAL7 {
    D3DCOLORVALUE diffuse, ambient, specular, emissive;
    float power = 0;
};

enum D3DLIGHTTYPE : int32_t { D3DLIGHT_POINT = 1, D3DLIGHT_SPOT = 2, D3DLIGHT_DIRECTIONAL = 3 };

// The device light record (104 bytes, the layout lamp images store).
struct D3DLIGHT7 {
    int32_t dltType = 0;
    D3DCOLORVALUE dcvDiffuse, dcvSpecular, dcvAmbient;
    D3DVECTOR dvPosition, dvDirection;
    float dvRange = 0, dvFalloff = 0;
    float dvAttenuation0 = 0, dvAttenuation1 = 0, dvAttenuation2 = 0;
    float dvTheta = 0, dvPhi = 0;
};
static_assert(sizeof(D3DLIGHT7) == 104);

// All zero but the diffuse colour.
void InitMaterial(D3DMATERIAL7 &m, float r, float g, float b, float a);
// White light of the type at (x, y, z), also its direction; attenuation 1, unlimited range.
void InitLight(D3DLIGHT7 &l, int32_t type, float x, float y, float z);

// A rectangle of a host window in pixels (right and bottom exclusive).
struct RECT {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    bool Contains(int32_t x, int32_t y) const { return x >= left && x < right && y >= top && y < bottom; }
    friend bool operator==(const RECT &, const RECT &) = default;
};
