/*
 * Turns placements into poses and blends between them. PoseOf takes the position and angles out of
 * a matrix and MatrixOf builds a matrix from a pose, each on its own copy of the description it is
 * given. Between blends angles as plain numbers, so the finish angles should go through
 * ShortestTurn first: from 0.1 to 6.2 the object would otherwise sweep almost a full circle
 * instead of about -0.18.
 */
#include "editing/MotionPath.h"

#include "scene/FurnitureAbout.h"
#include "scene/SceneMath.h"

#include <cmath>

namespace {
float MotionWrap(float d) { return d > 3.1415927f ? -6.2831855f : d < -3.1415927f ? 6.2831855f : 0.0f; }
// The copy takes the matrix as its local matrix and derives its position, angles and scale from it.
void GetObjectBounds(const D3DMATRIX &matrix, CFurnitureAbout &copy)
{
    copy.m_mLocal = matrix;
    ApplyMatrixToAbout(IdentityMatrix(), &copy);
}
float MotionLength(const D3DVECTOR &v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
}

MotionPath::TPose MotionPath::PoseOf(const D3DMATRIX &matrix, const CFurnitureAbout &about)
{
    CFurnitureAbout w(about);
    GetObjectBounds(matrix, w);
    return {w.m_vPosition, w.m_vAngles};
}

D3DVECTOR MotionPath::SnapDirectionSigns(float x, float y, float z) { return {MotionWrap(x), MotionWrap(y), MotionWrap(z)}; }

D3DVECTOR MotionPath::ShortestTurn(const D3DVECTOR &from, D3DVECTOR to)
{
    float *t[3] = {&to.x, &to.y, &to.z};
    const float f[3] = {from.x, from.y, from.z};
    const D3DVECTOR wrap = SnapDirectionSigns(to.x - from.x, to.y - from.y, to.z - from.z);
    to = {to.x + wrap.x, to.y + wrap.y, to.z + wrap.z};
    // The second candidate. From (0, 0, 0) to (3, 0, 3) it comes to about (0.14, -3.14, 0.14),
    // length 3.15, and wins over the direct length of 4.24.
    D3DVECTOR alt{0, 0, 0};
    float *a[3] = {&alt.x, &alt.y, &alt.z};
    for (int k = 0; k < 3; ++k) {
        const float d = *t[k] - f[k];
        const float s = std::fabs(d - 3.1415927f) < std::fabs(d + 3.1415927f) ? 3.1415927f : -3.1415927f;
        *a[k] = s - *t[k];
        *a[k] += MotionWrap(*a[k] - f[k]);
    }
    const D3DVECTOR viaAlt{alt.x - from.x, alt.y - from.y, alt.z - from.z}, direct{to.x - from.x, to.y - from.y, to.z - from.z};
    if (MotionLength(viaAlt) < MotionLength(direct)) to = alt;
    // MotionWrap takes off one turn per call, so a wide difference needs this second pass: 10
    // became 3.72 and is now -2.57.
    const D3DVECTOR again = SnapDirectionSigns(to.x - from.x, to.y - from.y, to.z - from.z);
    return {to.x + again.x, to.y + again.y, to.z + again.z};
}

MotionPath::TPose MotionPath::Between(const TPose &start, const TPose &finish, float t)
{
    const float u = 1 - t;
    return {{u * start.Position.x + t * finish.Position.x, u * start.Position.y + t * finish.Position.y,
             u * start.Position.z + t * finish.Position.z},
            {u * start.Angles.x + t * finish.Angles.x, u * start.Angles.y + t * finish.Angles.y,
             u * start.Angles.z + t * finish.Angles.z}};
}

D3DMATRIX MotionPath::MatrixOf(const CFurnitureAbout &about, const TPose &pose)
{
    CFurnitureAbout w(about);
    w.m_vPosition = pose.Position;
    w.m_vAngles = pose.Angles;
    w.UpdateMatrix();
    return w.m_mLocal;
}
