#pragma once
// Polygon meshes: triangles over a shared vertex array, hit through a per-triangle cache, with
// the pixel rectangle of camera rays and the box of all other rays as quick rejections.
#include "RtTypes.h"

#include <memory>
#include <vector>

struct TexMap;

// The render camera as the projection of vertices needs it.
struct TRenderCamera {
    Vector3 eye, lookAt;
    float viewPlaneSize = 1;
    Transform3x4 ViewTransform;  // world to camera space, depth in z
    int32_t width = 0, height = 0;
};

struct ScreenPoint {
    int32_t x = 0, y = 0;
};
using ScreenPositions = std::vector<ScreenPoint>;

struct ScreenRect {
    int32_t minX = 2147483647, minY = 2147483647, maxX = -2147483647, maxY = -2147483647;
    bool Rejects(int column, int row) const { return column > maxX || column < minX || row > maxY || row < minY; }
};

// The projection of a triangle or parallelogram plane that solves the edge weights best.
struct EdgeSolver {
    float det = 0;
    uint8_t projectionCase = 0;
    void Choose(Vector3 edge1, Vector3 edge2);
    // The weights a (edge 1) and b (edge 2) of w = point - base.
    void Solve(Vector3 w, Vector3 edge1, Vector3 edge2, float &a, float &b) const;
};

inline void EdgeSolver::Solve(Vector3 w, Vector3 e1, Vector3 e2, float &a, float &b) const
{
    switch (projectionCase) {
    case 0: b = (w.y * e1.x - w.x * e1.y) / det; a = (w.x - b * e2.x) / e1.x; break;
    case 1: b = (w.z * e1.y - w.y * e1.z) / det; a = (w.y - b * e2.y) / e1.y; break;
    case 2: b = (w.z * e1.x - w.x * e1.z) / det; a = (w.x - b * e2.x) / e1.x; break;
    case 3: b = (w.x * e1.y - w.y * e1.x) / det; a = (w.y - b * e2.y) / e1.y; break;
    case 4: b = (w.y * e1.z - w.z * e1.y) / det; a = (w.z - b * e2.z) / e1.z; break;
    default: b = (w.x * e1.z - w.z * e1.x) / det; a = (w.z - b * e2.z) / e1.z; break;
    }
}


struct MeshTriangle {
    Vector3 base, edge1, edge2, normal;
    EdgeSolver solver;
    int32_t faceNumber = 0, firstIndex = 0;
};

struct MeshLayer {
    const TexMap *picture = nullptr;
    const Vector3 *texCoords = nullptr;  // one entry per vertex
};

class PolyMesh : public Surface {
public:
    PolyMesh() { kind = KindPolyMesh; }

    // Box and bounding sphere of the referenced vertices, once the data is set.
    void Prepare();
    // The triangle cache; made by the first Intersect, or beforehand for parallel tracing.
    void BuildTriangleCache();
    void ReleaseTriangleCache() { triangles.clear(); }
    void ProjectVertices(const TRenderCamera &camera);
    void UpdateScreenRect();

    float Intersect(Vector3 direction, Vector3 origin, TTraceState &ts) override;
    // The same nearest hit among the triangles no farther than limit (-1 when none is).
    float IntersectWithin(Vector3 direction, Vector3 origin, TTraceState &ts, float limit);
    // The hit record of a hit on the cached triangle at the edge weights a, b and the
    // object-space point p; answers the distance.
    float FillHit(TTraceState &ts, const MeshTriangle &triangle, float distance, float a, float b, Vector3 p) const;
    // The record's distance, face, point, normal and texture coordinates of a hit at the edge
    // weights a, b, blended from the triangle's three corner normals and texture coordinates
    // (null where the mesh has none: the face's normal turned, the weights); no layer colour.
    static void FillHitCorners(HitRecord &h, const Transform3x4 &toWorld, const Transform3x4 &normalTransform,
                               Vector3 faceNormal, int32_t face, float distance, float a, float b, Vector3 p,
                               const Vector3 *normals, const Vector3 *texCoords);
    Vector3 SamplePoint(TTraceState &) override { return {}; }
    Vector3 PointAt(float, float) override { return {}; }
    Vector3 NormalAt(float, float) override { return {0, 0, 1}; }
    Vector3 NormalAtPoint(Vector3) override { return {0, 0, 1}; }
    void CountElements(int &vertexCounter, int &faceCounter) override
    {
        vertexCounter += vertexCount;
        faceCounter += int(indices.size());
    }
    void ExtendBounds(Vector3 &min, Vector3 &max) override;
    float IntersectBound(Vector3 origin, Vector3 direction, TTraceState &ts) override;

    int IndexCount() const { return int(indices.size()); }
    int32_t NormalIndex(int entry) const { return normalIndices.empty() ? indices[size_t(entry)] : normalIndices[size_t(entry)]; }
    int32_t TexIndex(int entry) const { return texIndices.empty() ? indices[size_t(entry)] : texIndices[size_t(entry)]; }

    std::vector<MeshLayer> layers;
    std::shared_ptr<ScreenPositions> screenPositions;  // shared by the pieces of one mesh
    int32_t vertexCount = 0;
    Vector3 boxMin, boxMax;
    std::vector<int32_t> indices;             // three entries a triangle; owned
    std::vector<int32_t> normalIndices;       // empty: indices serve
    std::vector<int32_t> texIndices;          // empty: indices serve
    const Vector3 *vertices = nullptr;        // object space; the builder's
    const Vector3 *normals = nullptr;         // per vertex; the builder's
    std::vector<MeshTriangle> triangles;
    ScreenRect screenRect;
    BoundSphere bound;
};
