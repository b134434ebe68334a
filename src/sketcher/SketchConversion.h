#pragma once
// Turning sketch contours into geometry: the single chain in metres (floors, bodies of
// revolution), and closed contours with holes into the mesh of an extruded object.
#include "sketch/SketchTriangulation.h"
#include "sketcher/SketchOptions.h"

#include <QString>
#include <array>
#include <memory>
#include <vector>

class TSketch;
class TSketchGraph;

// One chain of the graph flattened (both ends of an open chain included, a closed chain's
// start once). Empty when the graph is empty, has a node of kind 0, or more than two chain ends.
struct TSketchChain {
    std::vector<TRIANG2::Point2> points;  // millimetres
    bool closed = true;
};
TSketchChain FlattenContour(const TSketchGraph &graph, const TSketchOptions &options);

// The chain in metres, with whether it crosses itself.
std::vector<TRIANG2::Point2> GetContourPoints(const TSketchGraph &graph, const TSketchOptions &options, bool &selfCrossing);

// A floor takes one closed chain that does not cross itself; otherwise `message` says why
// ("Один из контуров не замкнут", "Контуры должны быть без самопересечений") and the result is empty.
std::vector<TRIANG2::Point2> GetFloorContour(const TSketchGraph &graph, const TSketchOptions &options, QString &message);

// The mesh of a prism over a merged contour (outer contour with its holes joined in).
struct TExtrudedMesh {
    struct Vertex {
        float x = 0, y = 0, z = 0;
        float u = 0, v = 0;
        float nx = 0, ny = 0, nz = 0;
    };
    struct Face {
        std::array<int32_t, 3> v{};
        std::array<uint8_t, 3> visible{};
    };
    struct Group {
        QString material;
        std::vector<int32_t> faces;
    };
    std::vector<Vertex> vertices;
    std::vector<Face> faces;
    std::vector<Group> groups;
};

// Closed contours of the graph merged into one outer contour with holes, and its triangles.
// On a failed check `message` holds the user's text and the result is false.
struct TSketchOutline {
    std::vector<TRIANG2::Point2> merged;     // millimetres
    std::vector<TRIANG2::Point2> triangles;  // three by three
};
bool MakeOutline(const TSketchGraph &graph, const TSketchOptions &options, TSketchOutline &outline, QString &message);

// The prism of depth h (millimetres) in the extrusion frame (x, height, y), in millimetres.
TExtrudedMesh BuildExtrudedMesh(const TSketchOutline &outline, double depth, const QString &faceMaterial,
                                const QString &sideMaterial);
