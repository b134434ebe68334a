#pragma once
// Geometric questions about single meshes: the picking ray through a view point, the first
// triangle a ray hits, edges under the cursor, meshes inside a screen rectangle, bounds.
#include "engine/D3DMesh.h"

struct _SIMPLEMESH;

constexpr float NoDistance = 3.4028235e38f;

// The picking ray through view pixel (x, y) of a w x h view; the direction is not normalised.
// False, with origin and direction as they were, when the view matrix cannot be inverted.
bool ScreenToRay(float x, float y, float w, float h, const D3DMATRIX &projection, const D3DMATRIX &view,
                 D3DVECTOR *origin, D3DVECTOR *direction, bool orthographic);

// One-sided test: triangles seen from behind and rays parallel to them are missed.
bool IntersectRayTriangle(const D3DVECTOR &o, const D3DVECTOR &d, const D3DVECTOR &v0, const D3DVECTOR &v1,
                          const D3DVECTOR &v2, float &t, D3DVECTOR *tuv = nullptr);

// The nearest triangle of the mesh hit by the world ray (mesh placed by `world`), or -1.
// Hits at 0.1 or closer are ignored unless the camera is orthographic. A ray that misses
// the mesh's box skips the triangles.
int PickMeshTriangle(CD3DMesh *mesh, const D3DVECTOR &o, const D3DVECTOR &d, float &best, const D3DMATRIX &world,
                     bool orthographic, D3DVECTOR *tuv = nullptr);

// The three vertex indices of the face the last face pick found.
const uint32_t *LastPickedFace();

// Whether a segment of the edge drawing lies within 5 pixels of view point (x, y); the
// depth of the nearest one goes to best.
bool PickEdgeDrawing(const _SIMPLEMESH *drawing, float x, float y, float w, float h, float &best,
                     const D3DMATRIX &worldViewProj, bool orthographic);

// Mode 0: all vertices strictly inside the rectangle; mode 1: any vertex.
bool MeshInScreenRect(const CD3DMesh *mesh, const RECT &rect, float w, float h, int mode,
                      const D3DMATRIX &worldViewProj);

CD3DMesh *GetMeshBounds(CD3DMesh *mesh, D3DVECTOR &minimum, D3DVECTOR &maximum);

// Twelve edges of the axis-aligned box as segment pairs.
void AddBoxEdges(std::vector<D3DVECTOR> &points, const D3DVECTOR &minimum, const D3DVECTOR &maximum);

// A world point through world x view x projection to view pixels (x, y) and depth z; false
// when it cannot be projected.
inline bool ProjectToView(const D3DVECTOR &p, const D3DMATRIX &worldViewProj, float w, float h, D3DVECTOR &out)
{
    D3DVECTOR n;
    if (!Succeeded(TransformPoint(n, p, worldViewProj)))
        return false;
    out = {(n.x + 1) * w / 2, (1 - n.y) * h / 2, n.z};
    return true;
}

class shkaf;
class Obj;

// Face picks over the first part of a multi-part object (its faces wind the other way than
// the engine meshes): a later face at an equal distance replaces an earlier one.
bool PickPartFace(const shkaf *shape, const D3DVECTOR &o, const D3DVECTOR &d, float &best, const D3DMATRIX &world,
                  bool orthographic, int &face, D3DVECTOR *tuv = nullptr);
// The vertex of the first part within 3 pixels of view point (x, y) nearest the eye.
bool PickPartVertex(const shkaf *shape, float x, float y, float w, float h, float &depth,
                    const D3DMATRIX &worldViewProj, int &vertex);
// The visible face edge of the mesh part within 5 pixels, nearest the eye.
bool PickPartEdge(const Obj *part, float x, float y, float w, float h, float &depth, const D3DMATRIX &worldViewProj,
                  bool orthographic, int &first, int &second);
bool CollectPartVerticesInRect(const shkaf *shape, float x0, float y0, float x1, float y1, float w, float h,
                               const D3DMATRIX &worldViewProj, std::vector<int> &list);
bool CollectPartFacesInRect(const shkaf *shape, float x0, float y0, float x1, float y1, float w, float h,
                            const D3DMATRIX &worldViewProj, std::vector<int> &list);
