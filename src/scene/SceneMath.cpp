/*
 * Folds an extra matrix into an object description and tests whether a matrix keeps its
 * handedness. Matrices act on row vectors: the first three rows are the axes, the fourth is the
 * translation. ApplyMatrixToAbout multiplies the matrix in, lets OrthonormalizeAxes split off the
 * axis lengths as scale, reads three angles from the cleaned axes and leaves whatever scale and
 * angles cannot express in the rotation matrix.
 */
#include "scene/SceneMath.h"

#include "scene/FurnitureAbout.h"

#include <cmath>
#include <numbers>

namespace {
float Dot(const D3DVECTOR &a, const D3DVECTOR &b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
D3DVECTOR Cross(const D3DVECTOR &a, const D3DVECTOR &b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Length(const D3DVECTOR &a) { return std::sqrt(Dot(a, a)); }
D3DVECTOR Row(const D3DMATRIX &m, int r) { return {m(r, 0), m(r, 1), m(r, 2)}; }
// Rounding can push a cosine just past 1, where acos would return NaN.
float Clamp1(float v) { return std::max(-1.0f, std::min(1.0f, v)); }
}

D3DMATRIX GetObjectMatrix(const CFurnitureAbout *about) { return about ? about->m_mLocal : IdentityMatrix(); }

D3DVECTOR OrthonormalizeAxes(D3DVECTOR &a, D3DVECTOR &b, D3DVECTOR &c)
{
    const D3DVECTOR lengths{Length(a), Length(b), Length(c)};
    const auto scaled = [](const D3DVECTOR &v, float f) { return D3DVECTOR{v.x * f, v.y * f, v.z * f}; };
    const auto minus = [](const D3DVECTOR &p, const D3DVECTOR &q) { return D3DVECTOR{p.x - q.x, p.y - q.y, p.z - q.z}; };
    // A collapsed axis becomes a zero vector instead of dividing by zero.
    const auto safeInverse = [](float l) { return l != 0 ? 1 / l : 0.0f; };
    a = scaled(a, safeInverse(lengths.x));
    b = scaled(minus(b, scaled(a, Dot(a, b))), safeInverse(lengths.y));
    float u = Dot(a, c), w = Dot(b, c);
    const float g = std::sqrt(u * u + w * w);
    if (g >= 0.00001f) {
        u /= g;
        w /= g;
    }
    const D3DVECTOR along{g * (u * a.x + w * b.x), g * (u * a.y + w * b.y), g * (u * a.z + w * b.z)};
    c = scaled(minus(c, along), safeInverse(lengths.z));
    // Mirroring is dropped here and the lengths stay positive: (2,0,0), (0,3,0), (0,0,-4) return
    // (2,3,4) and leave c as (0,0,1).
    if (Dot(a, Cross(b, c)) < 0) c = scaled(c, -1);
    return lengths;
}

void ApplyMatrixToAbout(const D3DMATRIX &m, CFurnitureAbout *about)
{
    if (!about) return;
    D3DMATRIX w;
    // m_mLocal is only read, so a second call before it is rebuilt starts from the old matrix.
    MultiplyMatrix(w, about->m_mLocal, m);
    D3DVECTOR a = Row(w, 0), b = Row(w, 1), c = Row(w, 2);
    const D3DVECTOR scale = OrthonormalizeAxes(a, b, c);
    const D3DVECTOR p = about->m_vPivot;
    // The pivot's image under w minus the pivot: a half turn about Z with pivot (1,0,0) gives
    // (-2,0,0).
    about->m_vPosition = {(w._11 - 1) * p.x + w._21 * p.y + w._31 * p.z + w._41,
                          w._12 * p.x + (w._22 - 1) * p.y + w._32 * p.z + w._42,
                          w._13 * p.x + w._23 * p.y + (w._33 - 1) * p.z + w._43};
    // Angles from the unit axes.
    float r = std::sqrt(a.x * a.x + a.y * a.y);
    // r serves as the cosine of the Y angle; with this sign a half turn about Z reads as angles
    // (pi, pi, 0), the same rotation.
    if ((std::fabs(a.x) < 0.001f && a.y < 0) || (std::fabs(a.y) < 0.001f && a.x < 0)) r = -r;
    const float sy = -a.z;
    float sinX, cosX, sinZ, cosZ;
    // Near zero the first axis lies along Z, so a.x and a.y no longer determine the Z angle.
    if (std::fabs(r) > 0.001f) {
        sinX = b.z / r;
        cosX = c.z / r;
        sinZ = a.y / r;
        cosZ = a.x / r;
    } else {
        const float K = b.x * b.x + b.y * b.y + c.x * c.x - c.y * c.y;
        const float L = 2 * (b.x * b.y + c.x * c.y);
        const float N = b.y * b.y + c.y * c.y - 1;
        const float R = K * K + L * L;
        const float V = 2 * K * N - L * L;
        const float D = std::sqrt(std::fabs(V * V - 4 * R * N * N));
        if (std::fabs(R) > 0.001f) {
            float q = (D - V) / R;
            if (q < 0) q = (-V - D) / R;
            if (q < 0) q = std::fabs(q);
            sinZ = std::sqrt(q / 2);
            cosZ = std::sqrt(std::max(0.0f, 1 - sinZ * sinZ));
        } else {
            sinZ = 1;
            cosZ = 0;
        }
        sinX = c.x * sinZ - c.y * cosZ;
        cosX = cosZ * b.y - sinZ * b.x;
    }
    constexpr float twoPi = 2 * std::numbers::pi_v<float>;
    float ax = std::acos(Clamp1(cosX));
    // acos covers only 0 to pi, so the sine picks the half: sine -1 and cosine 0 give 3 pi / 2.
    if (sinX < 0) ax = twoPi - ax;
    if (ax >= twoPi) ax -= twoPi;
    float ay = std::acos(Clamp1(r));
    if (sy < 0) ay = -ay;
    float az = std::acos(Clamp1(cosZ));
    if (sinZ < 0) az = -az;
    about->m_vAngles = {ax, ay, az};
    about->m_vScale = scale;
    // Rotation matrix = Rz^-1 Ry^-1 Rx^-1 S^-1 W3, so that UpdateMatrix gives W back.
    D3DMATRIX w3 = w;
    w3._41 = w3._42 = w3._43 = 0;
    D3DMATRIX inverse = IdentityMatrix();
    inverse._11 = scale.x != 0 ? 1 / scale.x : 0;
    inverse._22 = scale.y != 0 ? 1 / scale.y : 0;
    inverse._33 = scale.z != 0 ? 1 / scale.z : 0;
    D3DMATRIX rx, ry, rz, t;
    SetRotateXMatrix(rx, -ax);
    SetRotateYMatrix(ry, -ay);
    SetRotateZMatrix(rz, -az);
    MultiplyMatrix(t, inverse, w3);
    // Factors go on the left, so X must come before Y and Z; a mirroring or shear in w survives in
    // t.
    MultiplyMatrix(t, rx, t);
    MultiplyMatrix(t, ry, t);
    MultiplyMatrix(t, rz, t);
    about->m_mRotation = t;
}

// False with valid true means a mirrored frame or a z axis more than about 8 degrees off the
// normal of x and y.
bool IsRightHanded(const D3DMATRIX &m, bool &valid)
{
    D3DVECTOR x = Row(m, 0), y = Row(m, 1), z = Row(m, 2);
    const float lx = Length(x), ly = Length(y), lz = Length(z);
    valid = lx != 0 && ly != 0 && lz != 0;
    if (!valid) return false;
    const D3DVECTOR n = Cross(x, y);
    const float ln = Length(n);
    if (ln == 0) {
        valid = false;
        return false;
    }
    // Parallel in the same sense (cosine above 0.99).
    return Dot(n, z) / (ln * lz) > 0.99f;
}
