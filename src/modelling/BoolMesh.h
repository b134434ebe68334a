#pragma once
// Records shared by the steps of a Boolean operation on two closed meshes: the crossing
// segments of a face, the working record of one mesh, and the face plane and its projection.
#include <cstdint>
#include <vector>

class Obj;
struct ObjFace;

// Union (A+B), intersection (A*B), difference (A-B).
enum class BoolOpKind : uint8_t { BO_OR = 0, BO_AND = 1, BO_DIFF = 2 };

struct BoolPoint3 {
    float x = 0, y = 0, z = 0;
};

// One end of a crossing segment.
struct BoolSegmentEnd {
    BoolPoint3 position;
    uint8_t onEdge = 0;     // lies on an edge of this face
    uint8_t edge = 0;       // 0 first-second, 1 second-third, 2 third-first corner
    uint8_t direction = 0;  // 1: the parameter runs from the edge's first corner to its second
    float parameter = 0;    // from the edge's lexicographically smaller corner
    int32_t graphPoint = -1;
};

struct BoolSegment {
    BoolSegmentEnd first, second;
    uint8_t side = 0;
    uint8_t texture = 0;  // new vertices of this segment need texture coordinates
};

struct BoolPlane {
    float nx = 0, ny = 0, nz = 0, d = 0;
};

// The working record of one mesh during an operation. Per-face arrays cover the starting
// faces; the material slots grow with the faces that splitting appends.
struct BoolMeshWork {
    int32_t faceCount = 0;
    std::vector<uint8_t> candidate;
    std::vector<uint8_t> removed;
    std::vector<std::vector<BoolSegment>> segments;
    std::vector<int32_t> materialSlot;
    std::vector<uint8_t> textured;
    std::vector<BoolPlane> plane;
    std::vector<uint8_t> vertexWithoutFace;
    std::vector<uint8_t> inside;
    uint8_t textureOk = 1;
};

// The other winding, keeping the first corner: b and c change places, and so do the flags
// of the edges a-b and c-a.
void FlipFace(ObjFace &face);

// n = (P2 - P1) x (P1 - P0): out of the solid for the meshes handed to the operation.
BoolPoint3 FaceNormal(const Obj &mesh, const ObjFace &face);
BoolPlane FacePlane(const Obj &mesh, const ObjFace &face);

// Drops the axis of n's largest absolute component (x before y before z on ties) and keeps
// the other two in cyclic order: (y, z), (z, x) or (x, y). droppedAxis gets 0, 1 or 2.
void ProjectToPlane2D(const BoolPoint3 &p, const BoolPoint3 &n, float &u, float &v, int *droppedAxis = nullptr);
