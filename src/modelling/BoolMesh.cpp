/*
 * Works on single faces: it reverses a winding, builds the plane through a face and flattens
 * points for two-dimensional tests. FacePlane takes its normal from FaceNormal, whose length is
 * twice the face's area rather than 1, so values computed from the plane are scaled distances.
 */
#include "modelling/BoolMesh.h"

#include "scene/Shkaf.h"

#include <cmath>

namespace {

BoolPoint3 Position(const Obj &mesh, int32_t index)
{
    const ObjVertex v = mesh.vertices[index];
    return {v.x, v.y, v.z};
}

}  // namespace

void FlipFace(ObjFace &face)
{
    const int32_t b = face.b;
    face.b = face.c;
    face.c = b;
    // Edge b-c keeps its two corners and is only run backwards, so just the other two flags trade
    // places.
    const uint8_t ab = face.visibleAB;
    face.visibleAB = face.visibleCA;
    face.visibleCA = ab;
}

BoolPoint3 FaceNormal(const Obj &mesh, const ObjFace &face)
{
    const BoolPoint3 p0 = Position(mesh, face.a), p1 = Position(mesh, face.b), p2 = Position(mesh, face.c);
    // Corners (0,0,0), (1,0,0), (0,1,0) give (0,0,-1).
    const float ax = p2.x - p1.x, ay = p2.y - p1.y, az = p2.z - p1.z;
    const float bx = p1.x - p0.x, by = p1.y - p0.y, bz = p1.z - p0.z;
    return {ay * bz - az * by, az * bx - ax * bz, ax * by - ay * bx};
}

BoolPlane FacePlane(const Obj &mesh, const ObjFace &face)
{
    const BoolPoint3 n = FaceNormal(mesh, face);
    const BoolPoint3 p0 = Position(mesh, face.a);
    return {n.x, n.y, n.z, -(n.x * p0.x + n.y * p0.y + n.z * p0.z)};
}

void ProjectToPlane2D(const BoolPoint3 &p, const BoolPoint3 &n, float &u, float &v, int *droppedAxis)
{
    const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    int axis = 2;
    if (ax >= ay && ax >= az) axis = 0;
    else if (ay >= az && ay >= ax) axis = 1;
    switch (axis) {
    case 0: u = p.y; v = p.z; break;
    case 1: u = p.z; v = p.x; break;
    default: u = p.x; v = p.y; break;
    }
    if (droppedAxis) *droppedAxis = axis;
}
