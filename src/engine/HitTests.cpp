/*
 * Finds what lies under the mouse or inside a selection rectangle, in two ways. Faces are picked
 * in world space: ScreenToRay turns a pixel into a ray, and the pickers run it against transformed
 * triangles and keep the nearest hit. Vertices, edges and rectangles are handled on the screen, by
 * projecting points through one combined matrix and comparing pixels. The face pickers reset best
 * themselves, while the edge pickers only improve on the value passed in, so the caller must set
 * it first. Both face pickers record the corners of their hit in one shared array, which
 * LastPickedFace hands out.
 */
#include "engine/HitTests.h"

#include "engine/Canvas.h"
#include "engine/MyD3DApp.h"
#include "framework/Error.h"
#include "scene/Shkaf.h"

#include <algorithm>
#include <cmath>

namespace {
// Vertex indices of the latest face hit. A miss leaves the former hit in place, so read it only
// after a successful pick.
uint32_t lastFace[3] = {0, 0, 0};

D3DVECTOR Row(const D3DMATRIX &m, int r) { return {m(r, 0), m(r, 1), m(r, 2)}; }

// Slab test of a ray against a box; true when the ray's line meets it ahead or behind.
bool RayMeetsBox(const D3DVECTOR &o, const D3DVECTOR &d, const D3DVECTOR &mn, const D3DVECTOR &mx)
{
    // t0 and t1 bound the part of the line inside all slabs handled so far; once they cross, the
    // box is missed.
    float t0 = -NoDistance, t1 = NoDistance;
    const float oa[3] = {o.x, o.y, o.z}, da[3] = {d.x, d.y, d.z};
    const float lo[3] = {mn.x, mn.y, mn.z}, hi[3] = {mx.x, mx.y, mx.z};
    for (int i = 0; i < 3; ++i) {
        // Parallel to this pair of sides: no division is possible, and the origin must already lie
        // between them.
        if (std::fabs(da[i]) < 1e-20f) {
            if (oa[i] < lo[i] || oa[i] > hi[i])
                return false;
            continue;
        }
        float a = (lo[i] - oa[i]) / da[i], b = (hi[i] - oa[i]) / da[i];
        // A negative direction meets the high side first. From 10 with direction -1, a box of 0 to
        // 4 gives 10 and 6, swapped to 6 and 10.
        if (a > b)
            std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        if (t0 > t1)
            return false;
    }
    // A negative exit means that the whole box is behind the origin; an origin inside the box
    // passes.
    return t1 >= 0;
}
}

// Undoes the projection by hand: the pixel becomes a position from -1 to 1, and dividing by the
// projection's diagonal gives the sideways offset at view depth 1. The rows of the inverted view
// matrix are the camera's axes and eye. Either output pointer may be null.
bool ScreenToRay(float x, float y, float w, float h, const D3DMATRIX &projection, const D3DMATRIX &view,
                 D3DVECTOR *origin, D3DVECTOR *direction, bool orthographic)
{
    // A view that cannot be inverted (or an empty view) has no ray: the caller's values stay.
    D3DMATRIX inv = IdentityMatrix();
    if (InvertMatrix(inv, view) != S_OK || !(w > 0) || !(h > 0) || projection._11 == 0 || projection._22 == 0)
        return false;
    // At width 800, pixel 600 gives 0.5 before the division.
    const float f = (2 * x / w - 1) / projection._11;
    // Negated because pixel rows count downwards while the view's y axis points up.
    const float g = -(2 * y / h - 1) / projection._22;
    const D3DVECTOR X = Row(inv, 0), Y = Row(inv, 1), Z = Row(inv, 2), eye = Row(inv, 3);
    if (orthographic) {
        if (origin)
            *origin = eye + f * X + g * Y;
        if (direction)
            *direction = Z;
    } else {
        if (origin)
            *origin = eye;
        if (direction)
            *direction = f * X + g * Y + Z;
    }
    return true;
}

// Solves for t and the two edge weights by cross products (the Möller-Trumbore method), for one
// side of the triangle only. With corners (0,0,0), (1,0,0), (0,1,0) and a ray from (0.25, 0.25, 5)
// along -z, det is 1, both weights are 0.25 and t is 5; along +z det is -1 and the triangle is
// skipped. t can be negative, so callers must reject hits behind the origin themselves.
bool IntersectRayTriangle(const D3DVECTOR &o, const D3DVECTOR &d, const D3DVECTOR &v0, const D3DVECTOR &v1,
                          const D3DVECTOR &v2, float &t, D3DVECTOR *tuv)
{
    t = NoDistance;
    const D3DVECTOR e1 = v1 - v0, e2 = v2 - v0;
    const D3DVECTOR p = Cross(d, e2);
    const float det = Dot(e1, p);
    // Drops triangles seen from behind or edge-on, and keeps the later division away from zero.
    if (det < 1e-6f)
        return false;
    const D3DVECTOR s = o - v0;
    const float u = Dot(s, p);
    // u and v are still multiplied by det here, so they are compared with det instead of 1 and the
    // division waits for a real hit.
    if (u < 0 || u > det)
        return false;
    const D3DVECTOR q = Cross(s, e1);
    const float v = Dot(d, q);
    if (v < 0 || u + v > det)
        return false;
    t = Dot(e2, q) / det;
    if (tuv)
        *tuv = {t, u / det, v / det};
    return true;
}

CD3DMesh *GetMeshBounds(CD3DMesh *mesh, D3DVECTOR &mn, D3DVECTOR &mx)
{
    NK_CHECK_TEXT(mesh, "pMesh");
    StartEmptyBox(mn, mx);
    for (const D3DVERTEX &v : mesh->Vertices)
        WidenBox(mn, mx, {v.x, v.y, v.z});
    return mesh;
}

// Appends 24 points, two for each of the twelve edges: four edges along x, then y, then z. Any two
// opposite corners will do.
void AddBoxEdges(std::vector<D3DVECTOR> &points, const D3DVECTOR &a, const D3DVECTOR &b)
{
    const float xs[2] = {a.x, b.x}, ys[2] = {a.y, b.y}, zs[2] = {a.z, b.z};
    for (int j = 0; j < 2; ++j)
        for (int k = 0; k < 2; ++k) {
            points.push_back({a.x, ys[j], zs[k]});
            points.push_back({b.x, ys[j], zs[k]});
        }
    for (int i = 0; i < 2; ++i)
        for (int k = 0; k < 2; ++k) {
            points.push_back({xs[i], a.y, zs[k]});
            points.push_back({xs[i], b.y, zs[k]});
        }
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            points.push_back({xs[i], ys[j], a.z});
            points.push_back({xs[i], ys[j], b.z});
        }
}

// Returns the number of the nearest triangle or -1. A cheap box test comes first, so that a mesh
// far from the ray costs no per-triangle work.
int PickMeshTriangle(CD3DMesh *mesh, const D3DVECTOR &o, const D3DVECTOR &d, float &best, const D3DMATRIX &world,
                     bool orthographic, D3DVECTOR *tuv)
{
    NK_CHECK_TEXT(mesh, "pMesh");
    best = NoDistance;
    if (mesh->Vertices.empty())
        return -1;
    // Box reject: the world box of the mesh's transformed local box.
    D3DVECTOR mn, mx;
    GetMeshBounds(mesh, mn, mx);
    D3DVECTOR wmn, wmx;
    StartEmptyBox(wmn, wmx);
    bool boxKnown = true;
    for (int c = 0; c < 8 && boxKnown; ++c) {
        const D3DVECTOR corner{(c & 1) ? mx.x : mn.x, (c & 2) ? mx.y : mn.y, (c & 4) ? mx.z : mn.z};
        D3DVECTOR w;
        // If a corner cannot be transformed the world box is unknown; the reject is then skipped
        // and all triangles are tested.
        boxKnown = Succeeded(TransformPoint(w, corner, world));
        WidenBox(wmn, wmx, w);
    }
    // A flat mesh has a box without thickness, which rounding could make the ray miss; the margin
    // is a ten-thousandth of the longest side, at least 0.0001.
    const float margin = 1e-4f * std::max({1.0f, wmx.x - wmn.x, wmx.y - wmn.y, wmx.z - wmn.z});
    if (boxKnown && !RayMeetsBox(o, d, wmn - D3DVECTOR{margin, margin, margin}, wmx + D3DVECTOR{margin, margin, margin}))
        return -1;

    // Triangles share vertices, so each vertex is transformed once. The list runs parallel to the
    // mesh's vertices, and every index must refer to one of them.
    std::vector<D3DVECTOR> placed(mesh->Vertices.size());
    for (size_t i = 0; i < placed.size(); ++i) {
        const D3DVERTEX &v = mesh->Vertices[i];
        placed[i] = {v.x, v.y, v.z};
        TransformPoint(placed[i], placed[i], world);
    }
    int result = -1;
    const auto &idx = mesh->Indices;
    for (size_t k = 0; k + 3 <= idx.size(); k += 3) {
        float t;
        D3DVECTOR hit;
        // The strict comparison lets the earlier of two equally near triangles win. In
        // perspective, hits nearer than 0.1 are dropped as too close to the eye or behind it.
        if (IntersectRayTriangle(o, d, placed[idx[k]], placed[idx[k + 1]], placed[idx[k + 2]], t, &hit) &&
            t < best && (orthographic || t > 0.1f)) {
            best = t;
            if (tuv)
                *tuv = hit;
            result = int(k / 3);
            std::copy(idx.begin() + long(k), idx.begin() + long(k) + 3, lastFace);
        }
    }
    return result;
}

const uint32_t *LastPickedFace() { return lastFace; }


namespace {
// The depth at which segment s0-s1 (projected) passes within 5 pixels of (x, y), if it does.
bool SegmentNear(const D3DVECTOR &s0, const D3DVECTOR &s1, float x, float y, float &depth)
{
    // The segment's bounding box widened by 5 pixels; it keeps points that are near the endless
    // line but beyond the segment's ends from counting.
    const bool inX = x >= std::min(s0.x, s1.x) - 5 && x <= std::max(s0.x, s1.x) + 5;
    const bool inY = y >= std::min(s0.y, s1.y) - 5 && y <= std::max(s0.y, s1.y) + 5;
    const float dx = s1.x - s0.x, dy = s1.y - s0.y;
    float D = NoDistance;
    // Nearly upright or level segments use a plain coordinate difference, so the general case
    // never divides by a tiny dx or dy.
    if (std::fabs(dx) < 2 && inY)
        D = x - s0.x;
    else if (std::fabs(dy) < 2 && inX)
        D = y - s0.y;
    else if (inX && inY) {
        // Line equation through s1, scaled to give a distance in pixels. For (0, 0) to (100, 100)
        // and the point (53, 50) it gives 0.03 / 0.01414, about 2.1, which is near enough.
        const float a = 1 / dx, b = -1 / dy, c = s1.y / dy - s1.x / dx;
        D = (a * x + b * y + c) / std::sqrt(a * a + b * b);
    }
    // The negated form also refuses a NaN distance.
    if (!(std::fabs(D) < 5))
        return false;
    const float seg = std::hypot(dx, dy);
    // Depth is interpolated by the share of the length covered from s0: a quarter of the way from
    // depth 10 to 20 gives 12.5. A segment of no length takes the depth of s0.
    const float r = seg > 0 ? std::hypot(x - s0.x, y - s0.y) / seg : 0;
    depth = s0.z + (s1.z - s0.z) * r;
    return true;
}

D3DVECTOR PartPosition(const Obj &part, int i)
{
    const ObjVertex &v = part.vertices[size_t(i)];
    return {v.x, v.y, v.z};
}
}

// Takes the indices two by two as separate segments and skips those with an end that cannot be
// projected. Because best is not reset, one value can be carried across several drawings to find
// the nearest of all.
bool PickEdgeDrawing(const _SIMPLEMESH *drawing, float x, float y, float w, float h, float &best,
                     const D3DMATRIX &m, bool orthographic)
{
    NK_CHECK_TEXT(drawing, "pMesh");
    bool found = false;
    for (size_t i = 0; i + 1 < drawing->Indices.size(); i += 2) {
        D3DVECTOR s0, s1;
        float depth;
        if (ProjectToView(drawing->Vertex(drawing->Indices[i]), m, w, h, s0) &&
            ProjectToView(drawing->Vertex(drawing->Indices[i + 1]), m, w, h, s1) && SegmentNear(s0, s1, x, y, depth) &&
            depth < best && (orthographic || depth > 0)) {
            best = depth;
            found = true;
        }
    }
    return found;
}

// Tests the first part only. face, and tuv if given, are written only on a hit.
bool PickPartFace(const shkaf *shape, const D3DVECTOR &o, const D3DVECTOR &d, float &best, const D3DMATRIX &world,
                  bool orthographic, int &face, D3DVECTOR *tuv)
{
    NK_CHECK_TEXT(shape, "pShkaf");
    best = NoDistance;
    bool found = false;
    if (shape->parts.empty())
        return false;
    const Obj &part = shape->parts[0];
    const int count = part.VertexCount();
    for (size_t f = 0; f < part.faces.size(); ++f) {
        const ObjFace &fc = part.faces[f];
        // Faces with a corner outside the vertex list are passed over, since the corners index it
        // directly.
        if (fc.a < 0 || fc.b < 0 || fc.c < 0 || fc.a >= count || fc.b >= count || fc.c >= count)
            continue;
        D3DVECTOR v0 = PartPosition(part, fc.a), v1 = PartPosition(part, fc.b), v2 = PartPosition(part, fc.c);
        TransformPoint(v0, v0, world);
        TransformPoint(v1, v1, world);
        TransformPoint(v2, v2, world);
        float t;
        D3DVECTOR hit;
        // The corners go in as a, c, b, so the visible side is the opposite winding to that of
        // PickMeshTriangle, and the weights in tuv belong to c and then b. With <= the later of
        // two equally near faces wins.
        if (IntersectRayTriangle(o, d, v0, v2, v1, t, &hit) && t <= best && (orthographic || t > 0.1f)) {
            best = t;
            face = int(f);
            if (tuv)
                *tuv = hit;
            lastFace[0] = uint32_t(fc.a);
            lastFace[1] = uint32_t(fc.b);
            lastFace[2] = uint32_t(fc.c);
            found = true;
        }
    }
    return found;
}

// Among the first part's vertices less than 3 pixels away in both x and y, takes the one nearest
// in depth, not the one nearest to the pointer.
bool PickPartVertex(const shkaf *shape, float x, float y, float w, float h, float &depth, const D3DMATRIX &m,
                    int &vertex)
{
    NK_CHECK_TEXT(shape, "pShkaf");
    depth = NoDistance;
    vertex = -1;
    if (shape->parts.empty())
        return false;
    const Obj &part = shape->parts[0];
    for (int i = 0; i < part.VertexCount(); ++i) {
        D3DVECTOR s;
        if (!ProjectToView(PartPosition(part, i), m, w, h, s))
            continue;
        if (!(x - 3 < s.x && s.x < x + 3 && y - 3 < s.y && s.y < y + 3))
            continue;
        // A depth of zero or less becomes NoDistance, which can never be below the starting depth,
        // so such vertices are not picked.
        const float z = s.z > 0 ? s.z : NoDistance;
        if (z < depth) {
            depth = z;
            vertex = i;
        }
    }
    return vertex >= 0;
}

// Looks only at edges that a face marks as visible. An edge shared by two faces may be tested
// twice; the strict comparison keeps the first one's corner order. first and second stay unchanged
// without a hit.
bool PickPartEdge(const Obj *part, float x, float y, float w, float h, float &best, const D3DMATRIX &m,
                  bool orthographic, int &first, int &second)
{
    NK_CHECK_TEXT(part, "pobj");
    bool found = false;
    const int count = part->VertexCount();
    for (const ObjFace &f : part->faces) {
        // The corners by value: a pair made from the packed members would bind references to them.
        const int32_t fa = f.a, fb = f.b, fc = f.c;
        const std::pair<int32_t, int32_t> edges[3] = {{fa, fb}, {fb, fc}, {fc, fa}};
        const bool visible[3] = {f.visibleAB != 0, f.visibleBC != 0, f.visibleCA != 0};
        for (int e = 0; e < 3; ++e) {
            const auto [a, b] = edges[e];
            if (!visible[e] || a < 0 || b < 0 || a >= count || b >= count)
                continue;
            D3DVECTOR s0, s1;
            float depth;
            if (ProjectToView(PartPosition(*part, a), m, w, h, s0) && ProjectToView(PartPosition(*part, b), m, w, h, s1) &&
                SegmentNear(s0, s1, x, y, depth) && depth < best && (orthographic || depth > 0)) {
                best = depth;
                first = a;
                second = b;
                found = true;
            }
        }
    }
    return found;
}

namespace {
// The projections of the first part's vertices inside the rectangle (bounds included), as
// flags by vertex; false when the shape has no part.
bool VerticesInRect(const shkaf *shape, float x0, float y0, float x1, float y1, float w, float h, const D3DMATRIX &m,
                    std::vector<bool> &inside)
{
    NK_CHECK_TEXT(shape, "pShkaf");
    // The rectangle may be dragged in any direction, so its corners are put in order first.
    if (x0 > x1)
        std::swap(x0, x1);
    if (y0 > y1)
        std::swap(y0, y1);
    inside.clear();
    if (shape->parts.empty())
        return false;
    const Obj &part = shape->parts[0];
    for (int i = 0; i < part.VertexCount(); ++i) {
        D3DVECTOR s;
        // One flag is added for each vertex, false when it cannot be projected, so that positions
        // in the list remain vertex numbers.
        inside.push_back(ProjectToView(PartPosition(part, i), m, w, h, s) && x0 <= s.x && s.x <= x1 && y0 <= s.y &&
                         s.y <= y1);
    }
    return true;
}
}

bool CollectPartVerticesInRect(const shkaf *shape, float x0, float y0, float x1, float y1, float w, float h,
                               const D3DMATRIX &m, std::vector<int> &list)
{
    std::vector<bool> inside;
    list.clear();
    // The result can be ignored: without a part the flags are empty and so is the list.
    VerticesInRect(shape, x0, y0, x1, y1, w, h, m, inside);
    for (size_t i = 0; i < inside.size(); ++i)
        if (inside[i])
            list.push_back(int(i));
    return !list.empty();
}

// A face counts only if all three corners are inside; one that merely crosses or covers the
// rectangle is left out.
bool CollectPartFacesInRect(const shkaf *shape, float x0, float y0, float x1, float y1, float w, float h,
                            const D3DMATRIX &m, std::vector<int> &list)
{
    std::vector<bool> inside;
    list.clear();
    if (!VerticesInRect(shape, x0, y0, x1, y1, w, h, m, inside))
        return false;
    const auto &faces = shape->parts[0].faces;
    // Corner numbers outside the flags count as not inside, which drops faces with invalid
    // corners.
    auto in = [&](int v) { return v >= 0 && size_t(v) < inside.size() && inside[size_t(v)]; };
    for (size_t f = 0; f < faces.size(); ++f)
        if (in(faces[f].a) && in(faces[f].b) && in(faces[f].c))
            list.push_back(int(f));
    return !list.empty();
}

// Mode 0 asks for all vertices inside, mode 1 for at least one; other modes give false. The
// borders themselves do not count as inside.
bool MeshInScreenRect(const CD3DMesh *mesh, const RECT &rect, float w, float h, int mode, const D3DMATRIX &m)
{
    for (const D3DVERTEX &v : mesh->Vertices) {
        D3DVECTOR s;
        const bool inside = ProjectToView({v.x, v.y, v.z}, m, w, h, s) && float(rect.left) < s.x &&
                            s.x < float(rect.right) && float(rect.top) < s.y && s.y < float(rect.bottom);
        if (mode == 0 && !inside)
            return false;
        if (mode == 1 && inside)
            return true;
    }
    // Reached in mode 0 when no vertex failed, so a mesh without vertices counts as inside there
    // but not in mode 1.
    return mode == 0;
}
