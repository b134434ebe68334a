#pragma once
// The flat front and back face of one letter: holes found by containment, each joined to its
// surrounding contour by two bridges that cut the ring into two simple polygons, and every
// polygon cut into triangles.
#include "modelling/Glyphs.h"
#include "walls/ContourTriangulation.h"

#include <cstdint>
#include <optional>
#include <vector>

using INT_VEC = std::vector<int32_t>;

// Every vertex of inner lies inside outer (an empty inner does).
bool IsContourInside(const VECTOR_FPOINT &outer, const VECTOR_FPOINT &inner);
// By the turn at the topmost vertex, y up.
bool IsContourClockwise(const VECTOR_FPOINT &contour);
void ReverseContour(VECTOR_FPOINT &contour);
// Nearest hole first, by the closest pair of vertices.
void SortHolesByDistance(int32_t outer, INT_VEC &holes, const std::vector<VECTOR_FPOINT> &contours);
// Joins the holes of contour `outer` in list order; false when a hole offers no second bridge.
bool BridgeHoles(int32_t outer, std::vector<INT_VEC> &holes, std::vector<VECTOR_FPOINT> &contours);

// Empties points, appends the triangles (indices into points) and returns the orientation
// flag; none when the contours stay nested however often they are bridged. Contours of fewer
// than three distinct points are dropped first.
std::optional<bool> TriangulateLetter(VECTOR_FPOINT &points, std::vector<ContourTriangle> &triangles,
                                      std::vector<VECTOR_FPOINT> &contours);
