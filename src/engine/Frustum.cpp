/*
 * Derives six inward-facing planes from a matrix and tests boxes against them one by one; until
 * Extract has run the planes are zero and reject no box.
 */
#include "engine/Frustum.h"

void TFrustum::Extract(const D3DMATRIX &m)
{
    for (int r = 0; r < 4; ++r) {
        const float c1 = m(r, 0), c2 = m(r, 1), c3 = m(r, 2), c4 = m(r, 3);
        Planes[Left][r] = c4 + c1;
        Planes[Right][r] = c4 - c1;
        Planes[Top][r] = c4 - c2;
        Planes[Bottom][r] = c4 + c2;
        // Depth runs from 0 to w, so the near plane is the third column alone.
        Planes[Near][r] = c3;
        Planes[Far][r] = c4 - c3;
    }
}

bool TFrustum::IsBoxOutsidePlane(const D3DVECTOR &mn, const D3DVECTOR &mx, const float p[4])
{
    const auto at = [&](float x, float y, float z) { return p[0] * x + p[1] * y + p[2] * z + p[3]; };
    // Nearest corner to the outer side first: when it is inside, all of the box is.
    if (at(p[0] > 0 ? mn.x : mx.x, p[1] > 0 ? mn.y : mx.y, p[2] > 0 ? mn.z : mx.z) >= 0) return false;
    // The innermost corner decides; touching the plane counts as inside.
    return at(p[0] > 0 ? mx.x : mn.x, p[1] > 0 ? mx.y : mn.y, p[2] > 0 ? mx.z : mn.z) < 0;
}

bool TFrustum::IntersectsBox(const D3DVECTOR &mn, const D3DVECTOR &mx) const
{
    for (const auto &plane : Planes)
        if (IsBoxOutsidePlane(mn, mx, plane)) return false;
    return true;
}
