#pragma once
// The planar graph of one mesh face being split by its crossing segments: the face's corners,
// the segment ends, the pieces of the three face edges and the segments themselves.
#include <array>
#include <cstdint>
#include <vector>

struct BoolGraphPoint {
    float x = 0, y = 0, z = 0;
    uint8_t corner = 0;        // a corner of the face
    uint8_t onEdge = 0;        // a segment end on the face boundary
    uint8_t cornerNumber = 0;  // 0, 1, 2 for a corner
    uint8_t edgeNumber = 0;    // face edge of a boundary point: 0 corner 0->1, 1 corner 1->2, 2 corner 2->0
    uint8_t direction = 0;     // 1: the edge parameter grows from the edge's first corner
    float parameter = 0;
    int32_t previous = -1, next = -1;  // neighbours along the boundary
    std::vector<int32_t> edges;        // graph edges at the point, ascending
    int32_t vertex = -1;               // mesh vertex, once written
    uint8_t texture = 0;
    uint8_t visited = 0;

    bool OnBoundary() const { return corner || onEdge; }
};

struct BoolGraphEdge {
    int32_t from = 0, to = 0;
    uint8_t boundary = 0;  // a piece of a face edge
    uint8_t walk = 1;      // 1: walked from `from` to `to`
    uint8_t faceEdge = 0;  // for boundary pieces
};

struct BoolFaceGraph {
    uint8_t mode = 0;  // 0 union, 1 intersection, 2 difference
    uint8_t mesh = 0;  // 0 face of A, 1 face of B
    float nx = 0, ny = 0, nz = 0, d = 0;
    std::vector<BoolGraphEdge> edges;
    std::vector<BoolGraphPoint> points;
    std::vector<std::array<int32_t, 3>> triangles;
};
