#pragma once
// Ear clipping of one simple closed contour: the wall sides, room labels and other flat
// outlines are cut into triangles with it. Predicates in double precision from the floats.
#include "geometry/Triangulation.h"  // FPOINT

#include <cstdint>
#include <vector>

struct ContourTriangle {
    int32_t Index[3] = {0, 0, 0};  // into the input points, in contour order
    uint8_t Edge[3] = {0, 0, 0};
};

// Appends the triangles; 1 when the whole contour was cut, 0 for fewer than three points or
// when no ear was left (the triangles found until then stay).
int TriangulatePolygon(const std::vector<FPOINT> &points, std::vector<ContourTriangle> &out);
