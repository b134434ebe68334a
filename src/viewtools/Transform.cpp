/*
 * Builds and applies 4x4 transforms in doubles, and moves, scales and measures segments with them.
 * The setters replace the whole matrix; only Multiply combines with what is already there.
 */
#include "viewtools/Transform.h"

#include <cmath>

void CTransform::SetIdentity()
{
    FM.fill(0);
    FM[0] = FM[5] = FM[10] = FM[15] = 1;
}

void CTransform::SetTranslation(double x, double y, double z)
{
    SetIdentity();
    FM[12] = x;
    FM[13] = y;
    FM[14] = z;
}

namespace {
// The comparison is also false for NaN, so such an angle leaves the identity too.
bool UsableAngle(double angle) { return std::fabs(angle) < 1.7e308 - 1; }
}

void CTransform::SetRotationX(double angle)
{
    SetIdentity();
    if (!UsableAngle(angle)) return;
    const double c = std::cos(angle), s = std::sin(angle);
    FM[5] = c, FM[6] = s, FM[9] = -s, FM[10] = c;
}

void CTransform::SetRotationY(double angle)
{
    SetIdentity();
    if (!UsableAngle(angle)) return;
    const double c = std::cos(angle), s = std::sin(angle);
    FM[0] = c, FM[2] = -s, FM[8] = s, FM[10] = c;
}

void CTransform::SetRotationZ(double angle)
{
    SetIdentity();
    if (!UsableAngle(angle)) return;
    const double c = std::cos(angle), s = std::sin(angle);
    // With row vectors the first row is the image of the x axis: for a quarter turn c = 0 and s =
    // 1, so (1, 0, 0) goes to (0, 1, 0).
    FM[0] = c, FM[1] = s, FM[4] = -s, FM[5] = c;
}

void CTransform::SetFromMatrix(const float m[16])
{
    for (size_t i = 0; i < 16; ++i) FM[i] = double(m[i]);
}

CTransform &CTransform::Multiply(const CTransform &other)
{
    // Collected apart from FM, because later sums still need the old elements and other may be
    // this same matrix.
    std::array<double, 16> r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double sum = 0;
            for (int k = 0; k < 4; ++k) sum += Get(i, k) * other.Get(k, j);
            r[size_t(4 * i + j)] = sum;
        }
    FM = r;
    return *this;
}

void CTransform::TransformPoints(double *points, size_t count) const
{
    for (size_t n = 0; n < count; ++n) {
        double *p = points + 4 * n;
        // All four results are computed before p is overwritten, since each depends on all the old
        // coordinates.
        double out[4];
        for (int j = 0; j < 4; ++j) out[j] = p[0] * Get(0, j) + p[1] * Get(1, j) + p[2] * Get(2, j) + p[3] * Get(3, j);
        for (int j = 0; j < 4; ++j) p[j] = out[j];
    }
}

double C3dVector::Length() const
{
    const double dx = P[4] - P[0], dy = P[5] - P[1], dz = P[6] - P[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

C3dVector &C3dVector::Transform(const CTransform &t)
{
    // Both ends have w = 1 at construction, so a translation moves them alike and leaves the
    // length unchanged.
    t.TransformPoints(P.data(), 2);
    return *this;
}

C3dVector &C3dVector::Scale(double factor)
{
    for (size_t i = 0; i < 3; ++i) P[4 + i] = P[i] + (P[4 + i] - P[i]) * factor;
    return *this;
}

C3dVector &C3dVector::Normalize()
{
    const double length = Length();
    // A segment of zero length has no direction and stays as it is, which avoids a division by
    // zero.
    if (length > 0) Scale(1 / length);
    return *this;
}

D3DVECTOR &TransformVector3(D3DVECTOR &p, const CTransform &t)
{
    double h[4] = {p.x, p.y, p.z, 1};
    t.TransformPoints(h, 1);
    p = {float(h[0]), float(h[1]), float(h[2])};
    return p;
}
