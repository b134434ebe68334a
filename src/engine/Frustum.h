#pragma once
// The six bounding planes of a camera's view volume and whether a box can be seen.
#include "geometry/D3DMath.h"

class TFrustum {
public:
    enum { Left, Right, Top, Bottom, Near, Far };
    // Planes (a, b, c, d), not normalised: a point is inside when a x + b y + c z + d >= 0.
    float Planes[6][4] = {};

    // From view x projection (row-vector convention, depth 0..1).
    void Extract(const D3DMATRIX &m);
    // The whole box lies on the outer side of the plane.
    static bool IsBoxOutsidePlane(const D3DVECTOR &minimum, const D3DVECTOR &maximum, const float plane[4]);
    // False when the box lies wholly outside one plane; conservative near the corners.
    bool IntersectsBox(const D3DVECTOR &minimum, const D3DVECTOR &maximum) const;
};
