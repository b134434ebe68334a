#pragma once
// What the contact test of two figures keeps for the extent of their meeting points, which the
// joint test asks for next with the same two figures: the world triangles of both and the
// corner tests of each pair of triangles. The extent takes them only when it would build the
// very same triangles (both offsets zero, no negative zero among the world coordinates).
#include "geometry/Geometry3D.h"

#include <vector>

class TInfoFigure;

struct TFigureContact {
    const TInfoFigure *Mine = nullptr, *Other = nullptr;
    bool Reusable = false;
    std::vector<TContactTriangle> MineTriangles, OtherTriangles;
    // Tests[m * OtherTriangles.size() + o]: TriangleOverlapArea(MineTriangles[m], OtherTriangles[o]).
    std::vector<TCornerTests> Tests;
};
