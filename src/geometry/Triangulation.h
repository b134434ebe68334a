#pragma once
// Triangulation of a flat outline with holes: the one entry through which floors, wall
// faces and polygon panels are triangulated. The triangles index the stored points: the
// outer contour first, then every hole, each contour closed by a repeat of its first point.
#include "geometry/MeshGenerator.h"

#include <QString>

#include <cmath>
#include <cstdint>
#include <vector>

// The program's shared outline point.
struct FPOINT {
    float x = 0, y = 0;
};

inline float Dist(FPOINT a, FPOINT b) { return std::hypot(a.x - b.x, a.y - b.y); }

// A triangle as three indices into the points of the triangulation (counter-clockwise
// with y up).
struct Triangle {
    std::int32_t Index[3] = {0, 0, 0};
};

class MWTriangulation : public Triangulate::HPolygon {
public:
    MWTriangulation() = default;

    // Starts a new triangulation with the outer contour (earlier contours and triangles go).
    void SetContour(const std::vector<FPOINT> &contour);
    void AddHole(const std::vector<FPOINT> &hole);
    // False when the contours cannot be triangulated; ErrorText() tells why and there are
    // no triangles.
    [[nodiscard]] bool Triangulate();

    void GetPoints(std::vector<FPOINT> &out) const;
    void GetTriangles(std::vector<Triangle> &out) const;

private:
    void AppendContour(const std::vector<FPOINT> &contour);
};
