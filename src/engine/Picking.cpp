// Picking of scene meshes and of the elements of their source parts.
#include "engine/Camera.h"
#include "engine/HitTests.h"
#include "engine/Leashes.h"
#include "engine/MyD3DApp.h"
#include "framework/Error.h"
#include "scene/Shkaf.h"

#include <cmath>

namespace {
// Without an active camera the answer is false, so callers can pass it on unchecked.
bool Orthographic()
{
    CCamera *c = CCamera::ActiveCamera();
    return c && c->m_iProjection == 1;
}
}

// Lists the meshes under the pixel by distance and returns entry n, counted from 0 for the
// nearest.
_COMPLEXMESH *CMyD3DApp::PickNthMesh(int32_t x, int32_t y, uint32_t n)
{
    if (x == PickX && y == PickY && n == PickIndex)
        return PickResult;
    D3DVECTOR origin, direction;
    Unproject(float(x), float(y), origin, direction, Orthographic());
    const RECT r = ActiveRect();
    // Lights mode picks only meshes with IsFlag8 set, and the other modes only those without it.
    const bool lampMode = GetMouseMode() == MOUSE_MODE_LIGHTS;
    std::vector<std::pair<float, _COMPLEXMESH *>> hits; // ascending distance, distinct distances
    for (_COMPLEXMESH *m : SceneMeshes) {
        if (m->Excluded || m->IsFlag8 != lampMode)
            continue;
        float d;
        THit h;
        // The ray was built from x and y as given, while the edge test counts from the view's
        // corner: with r.left at 400, x 650 becomes 250.
        if (!MeshHit(*m, origin, direction, float(x - r.left), float(y - r.top), d, h))
            continue;
        // A hit can leave its distance at NoDistance; it then counts only for a mesh with IsFlag8
        // or a selected one.
        if (d == NoDistance && !(m->IsFlag8 || (IsMeshSelected && IsMeshSelected(*m))))
            continue;
        // The binary search finds the place that keeps the list sorted. With hits at 2 and 5, a
        // new 3 goes between them, while another 5 is dropped and the mesh earlier in SceneMeshes
        // keeps that place.
        auto at = std::lower_bound(hits.begin(), hits.end(), d,
                                   [](const auto &e, float v) { return e.first < v; });
        if (at != hits.end() && at->first == d)
            continue; // a hit at a distance already listed
        hits.insert(at, {d, m});
    }
    PickX = x;
    PickY = y;
    PickIndex = n;
    // An index past the last hit gives null: three hits answer n from 0 to 2.
    PickResult = n < hits.size() ? hits[n].second : nullptr;
    return PickResult;
}

// Searches in view pixels with the mesh's matrix carried through to the projection. The result
// stays -1 unless PickPartVertex sets it, and the depth is dropped. A mesh passed here must have a
// GetMesh(), which is used unchecked.
int CMyD3DApp::PickMeshVertex(_COMPLEXMESH *mesh, int32_t x, int32_t y)
{
    CCamera *c = CCamera::ActiveCamera();
    if (!mesh || !c)
        return -1;
    D3DMATRIX m;
    MultiplyMatrix(m, mesh->GetMesh()->Matrix, c->m_matViewProj);
    const RECT r = ActiveRect();
    float depth;
    int vertex = -1;
    PickPartVertex(mesh->Source, float(x - r.left), float(y - r.top), float(r.Width()), float(r.Height()), depth, m,
                   vertex);
    return vertex;
}

// Works with a ray in place of a projected matrix, so it needs no camera check of its own.
int CMyD3DApp::PickMeshElement(_COMPLEXMESH *mesh, int32_t x, int32_t y)
{
    if (!mesh)
        return -1;
    D3DVECTOR origin, direction;
    Unproject(float(x), float(y), origin, direction, Orthographic());
    float best;
    int face = -1;
    return PickPartFace(mesh->Source, origin, direction, best, mesh->GetMesh()->Matrix, Orthographic(), face) ? face : -1;
}

// Searches the first part of the source only. When mesh, camera or parts are lacking, first and
// second are left as they were.
bool CMyD3DApp::PickMeshEdge(_COMPLEXMESH *mesh, int32_t x, int32_t y, int &first, int &second)
{
    CCamera *c = CCamera::ActiveCamera();
    if (!mesh || !c)
        return false;
    NK_CHECK_TEXT(mesh->Source, "pShkaf");
    if (mesh->Source->parts.empty())
        return false;
    D3DMATRIX m;
    MultiplyMatrix(m, mesh->GetMesh()->Matrix, c->m_matViewProj);
    const RECT r = ActiveRect();
    float best = NoDistance;
    return PickPartEdge(&mesh->Source->parts[0], float(x - r.left), float(y - r.top), float(r.Width()),
                        float(r.Height()), best, m, Orthographic(), first, second);
}

namespace {
// Collects elements of the mesh's source part inside a screen rectangle of the active view.
template <class Collect>
void CollectInRect(CMyD3DApp &app, _COMPLEXMESH *mesh, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                   std::vector<int> &list, Collect collect)
{
    // Cleared before the checks, so a call without a mesh or camera returns an empty list and not
    // the caller's old one.
    list.clear();
    CCamera *c = CCamera::ActiveCamera();
    if (!mesh || !c)
        return;
    D3DMATRIX m;
    MultiplyMatrix(m, mesh->GetMesh()->Matrix, c->m_matViewProj);
    const RECT r = app.ActiveRect();
    collect(mesh->Source, float(x0 - r.left), float(y0 - r.top), float(x1 - r.left), float(y1 - r.top),
            float(r.Width()), float(r.Height()), m, list);
}
}

void CMyD3DApp::CollectMeshVerticesInRect(_COMPLEXMESH *mesh, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                                          std::vector<int> &list)
{
    CollectInRect(*this, mesh, x0, y0, x1, y1, list, CollectPartVerticesInRect);
}

void CMyD3DApp::CollectMeshFacesInRect(_COMPLEXMESH *mesh, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                                       std::vector<int> &list)
{
    CollectInRect(*this, mesh, x0, y0, x1, y1, list, CollectPartFacesInRect);
}

bool CMyD3DApp::MeshTouchesRect(_COMPLEXMESH *mesh, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    CCamera *c = CCamera::ActiveCamera();
    if (!mesh || !mesh->GetMesh() || !c)
        return false;
    // The corners may come in either order, as when a rectangle is dragged up or to the left; the
    // band below needs left before right and top before bottom.
    if (x0 > x1)
        std::swap(x0, x1);
    if (y0 > y1)
        std::swap(y0, y1);
    const RECT r = ActiveRect();
    // AltKeyDown() may hold no function, which counts as not pressed. Alt lets hidden meshes and
    // those of the other mouse mode through, but an excluded mesh stays out.
    const bool alt = AltKeyDown() && AltKeyDown()();
    if (mesh->Excluded || (!alt && mesh->IsHidden) || (!alt && mesh->IsFlag8 != (GetMouseMode() == MOUSE_MODE_LIGHTS)))
        return false;
    D3DMATRIX world = mesh->GetMesh()->Matrix;
    // The constant-size matrix is applied before the mesh's own, as in MeshHit, so the rectangle
    // test and the ray test use the same shape.
    if (mesh->IsFlag8) {
        D3DMATRIX cs;
        GetConstantSizeMatrix(cs, mesh);
        MultiplyMatrix(world, cs, world);
    }
    D3DMATRIX m;
    MultiplyMatrix(m, world, c->m_matViewProj);
    const RECT band{x0 - r.left, y0 - r.top, x1 - r.left, y1 - r.top};
    return MeshInScreenRect(mesh->GetMesh(), band, float(r.Width()), float(r.Height()), 1, m);
}

void CMyD3DApp::ScreenToPlaneXY(int32_t x, int32_t y, float &outX, float &outY)
{
    // Axis 2 is the one held fixed, which leaves x and y to return; ScreenToPlaneYZ fixes axis 0
    // in the same way.
    const D3DVECTOR p = ScreenToAxisPlane(x, y, 2, -0.1f);
    outX = p.x;
    outY = p.y;
}

void CMyD3DApp::ScreenToPlaneYZ(int32_t x, int32_t y, float &outY, float &outZ)
{
    const D3DVECTOR p = ScreenToAxisPlane(x, y, 0, -0.1f);
    outY = p.y;
    outZ = p.z;
}

// Projects the point at height y = 0. sx and sy are written only on success, and the view's left
// and top are not added to them.
bool CMyD3DApp::ProjectPlanPointF(float x, float z, float &sx, float &sy)
{
    CCamera *c = CCamera::ActiveCamera();
    if (!c)
        return false;
    const RECT r = ActiveRect();
    D3DVECTOR s;
    if (!ProjectToView({x, 0, z}, c->m_matViewProj, float(r.Width()), float(r.Height()), s))
        return false;
    sx = s.x;
    sy = s.y;
    return true;
}

// Tries the triangles by ray, then the edge drawing by view pixels, depending on render mode and
// mesh. In mode 2, for example, an unselected mesh without IsFlag8 is hit through its edges only,
// while a selected one is tried by its triangles first and by its edges if they miss.
bool CMyD3DApp::MeshHit(_COMPLEXMESH &mesh, const D3DVECTOR &origin, const D3DVECTOR &direction, float vx, float vy,
                        float &distance, THit &hit)
{
    CCamera *c = CCamera::ActiveCamera();
    const bool ortho = c && c->m_iProjection == 1;
    const int mode = GetViewRenderMode(uint32_t(ActiveView));
    const bool precise = mode == 0 || mode == 3 || mode == 4;
    const bool selected = IsMeshSelected && IsMeshSelected(mesh);
    distance = NoDistance;
    if (!mesh.GetMesh())
        return false;
    if (precise || mesh.IsFlag8 || selected) {
        D3DMATRIX world = mesh.GetMesh()->Matrix;
        if (mesh.IsFlag8) {
            D3DMATRIX cs;
            GetConstantSizeMatrix(cs, &mesh);
            MultiplyMatrix(world, cs, world);
        }
        D3DVECTOR tuv;
        // Triangle 0 is a valid hit, hence the comparison with zero included.
        if (PickMeshTriangle(mesh.GetMesh(), origin, direction, distance, world, ortho, &tuv) >= 0) {
            hit = {tuv.x, tuv.y, tuv.z};
            return true;
        }
    }
    if (!precise && mesh.Edges && c) {
        D3DMATRIX M;
        MultiplyMatrix(M, mesh.GetMesh()->Matrix, c->m_matViewProj);
        const RECT r = ActiveRect();
        hit = {};
        return PickEdgeDrawing(mesh.Edges, vx, vy, float(r.Width()), float(r.Height()), distance, M, ortho);
    }
    return false;
}

// `hit` is filled only when the search runs and finds a mesh; a repeated pixel returns the stored
// result and leaves it alone.
_COMPLEXMESH *CMyD3DApp::PickMesh(int32_t x, int32_t y, THit *hit)
{
    if (x == PickX && y == PickY)
        return PickResult;
    CCamera *c = CCamera::ActiveCamera();
    D3DVECTOR origin, direction;
    Unproject(float(x), float(y), origin, direction, c && c->m_iProjection == 1);
    const RECT r = ActiveRect();
    float best = NoDistance;
    _COMPLEXMESH *result = nullptr;
    bool selectedSeen = false, flag8Seen = false;
    const bool lampMode = GetMouseMode() == MOUSE_MODE_LIGHTS;
    for (_COMPLEXMESH *m : SceneMeshes) {
        // Hidden meshes are passed over here, while PickNthMesh lists them.
        if (m->Excluded || m->IsHidden || m->IsFlag8 != lampMode)
            continue;
        float d;
        THit h;
        if (!MeshHit(*m, origin, direction, float(x - r.left), float(y - r.top), d, h))
            continue;
        const bool selected = IsMeshSelected && IsMeshSelected(*m);
        // After a hit on a selected mesh, an unselected one no longer replaces the result even
        // when nearer: selected at 5, then unselected at 3, keeps the selected one.
        if ((d < best && !selectedSeen) || selected || (!flag8Seen && m->IsFlag8)) {
            // A replacement must still be nearer, and as best starts at NoDistance, a hit at that
            // distance never becomes the result.
            if (d < best) {
                best = d;
                result = m;
                if (hit)
                    *hit = h;
            }
            selectedSeen |= selected;
            flag8Seen |= m->IsFlag8;
        }
    }
    PickX = x;
    PickY = y;
    PickResult = result;
    return result;
}
