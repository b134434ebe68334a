/*
 * Gives reflective scene meshes an environment map, either a cube drawn around a centre point or a
 * mirror plane. Update chooses the map sizes and walks the scene, and BuildNodeMap creates each
 * map and attaches it to its mesh. A cube map draws its six faces at once and stores reflected
 * directions in the mesh's vertices. A planar map keeps only its plane at that time; its picture
 * is drawn later, in the view, by PrepareMirrorMask and then RenderReflection. Both kinds draw the
 * scene through RenderSceneForReflection, which protects the state of the pass it interrupts.
 */
#include "engine/Mirrors.h"

#include "engine/Camera.h"
#include "engine/HitTests.h"
#include "engine/MyD3DApp.h"
#include "scene/HierarchyTree.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <tuple>
#include <utility>

// In mode 0 the non-planar meshes share one cube map, in mode 2 each mesh gets its own map, and
// with other values Update builds none.
uint8_t CMirrorManager::MirrorSelectionMode = 0;
bool CMirrorManager::ReflectByMaterial = false;
float CMirrorManager::ReflectionThreshold = 0;

// Looking direction and up vector of each face, in the order +x, -x, +y, -y, +z, -z that
// BeginCubeFace is indexed by. The two y faces need a z up vector, since y would be parallel to
// their direction.
const TCubeFaceView CubeFaceViews[6] = {
    {{1, 0, 0}, {0, 1, 0}},  {{-1, 0, 0}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, -1}},
    {{0, -1, 0}, {0, 0, 1}}, {{0, 0, 1}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}},
};

// The normal need not have unit length: the result is merely scaled by its squared length, which
// does not matter for a direction. Normal (0, 2, 0) and e = (1, 1, 0) give (0, 8, 0) - (4, 4, 0) =
// (-4, 4, 0), the mirrored direction.
D3DVECTOR ReflectedViewDirection(const D3DVECTOR &point, const D3DVECTOR &normal, const D3DVECTOR &eye)
{
    const D3DVECTOR e = eye - point;
    return (2 * Dot(normal, e)) * normal - Dot(normal, normal) * e;
}

D3DPOINTDIR BoxMirrorPlane(const D3DVECTOR &minimum, const D3DVECTOR &maximum, bool front, bool floor)
{
    // The mirror lies across the thinnest side; x or y must be strictly the smallest, otherwise z
    // is used. A box from (0, 0, 0) to (4, 3, 0.1) that is no floor gets its front at the origin
    // facing -z and its back at z = 0.1 facing +z.
    const D3DVECTOR d = maximum - minimum;
    D3DVECTOR axis{0, 0, 1};
    if (d.x < d.y && d.x < d.z)
        axis = {1, 0, 0};
    else if (d.y < d.x && d.y < d.z)
        axis = {0, 1, 0};
    // The front faces away from the box along the negative axis; a floor is seen from above.
    const float sign = (front != floor) ? -1.0f : 1.0f;
    D3DPOINTDIR plane;
    plane.point = front ? minimum : minimum + D3DVECTOR{d.x * axis.x, d.y * axis.y, d.z * axis.z};
    plane.direction = sign * axis;
    return plane;
}

// Planar maps need no surface and succeed at once. A device limit of 0 means no limit is applied;
// a smaller limit is written back to Width or Height, so the map keeps the reduced size.
HRESULT CEnvironmentMap::CreateSurfaces(IRenderDevice &device)
{
    ReleaseSurfaces();
    if (!IsCube)
        return S_OK;
    const TDeviceCaps caps = device.Caps();
    if (!caps.CubeMaps)
        return E_FAIL;
    if (caps.MaxTextureWidth != 0 && uint32_t(caps.MaxTextureWidth) < Width)
        Width = uint32_t(caps.MaxTextureWidth);
    if (caps.MaxTextureHeight != 0 && uint32_t(caps.MaxTextureHeight) < Height)
        Height = uint32_t(caps.MaxTextureHeight);
    // Cube faces are square: the smaller side serves both.
    Faces = device.MakeCubeMap(int(std::min(Width, Height)));
    return Faces ? S_OK : E_FAIL;
}

void CEnvironmentMap::InitPlane(const D3DVECTOR &point, const D3DVECTOR &normal)
{
    Plane.point = point;
    const float length = Length(normal);
    // A zero or non-finite normal becomes the zero vector, which keeps infinities and NaN out of
    // the plane.
    Plane.direction = length > 0 && std::isfinite(length) ? (1 / length) * normal : D3DVECTOR{};
}

// Render sets CubePass to true and RenderReflection to false, so this tells whether the pass now
// drawn is of the map's own kind. Without a Manager it is false.
bool CEnvironmentMap::IsCurrentPass() const { return Manager && Manager->CubePass == IsCube; }

HRESULT CEnvironmentMap::Render(CMyD3DApp &app, CMirrorManager &manager)
{
    // Set before the early return because planar maps need it too, for IsCurrentPass.
    Manager = &manager;
    if (!IsCube || !Faces || !app.Device())
        return S_OK;
    IRenderDevice &device = *app.Device();
    const CCamera *camera = CCamera::ActiveCamera();
    D3DMATRIX projection;
    // A right angle with aspect 1 makes the six views meet exactly at their edges, so no direction
    // is left uncovered.
    BuildProjectionMatrix(projection, std::numbers::pi_v<float> / 2, 1.0f, camera ? camera->m_fNear : 0.01f,
                          camera ? camera->m_fFar : 1000.0f);
    for (int face = 0; face < 6; ++face) {
        if (!device.BeginCubeFace(*Faces, face))
            continue; // the face keeps its cleared picture
        D3DMATRIX view;
        BuildViewMatrix(view, Centre, Centre + CubeFaceViews[face].Direction, CubeFaceViews[face].Up);
        device.SetViewProjection(view, projection);
        device.SetWorld(IdentityMatrix());
        manager.Eye = Centre;
        manager.CubePass = true;
        manager.RenderSceneForReflection();
    }
    device.EndCubeFaces();
    // The faces replaced the view and projection; without this, later drawing would use those of
    // the last face.
    if (camera)
        device.SetViewProjection(camera->m_matView, camera->m_matProj);
    device.SetWorld(IdentityMatrix());
    return S_OK;
}

void CEnvironmentMap::ComputeReflectionCoordinates(CD3DMesh &mesh, const D3DVECTOR &eye) const
{
    // Inside a reflection the coordinates of the main camera stay in use.
    if (!IsCube || (Manager && Manager->Rendering))
        return;
    // The copy of positions and normals is kept between calls and rebuilt when the vertex count
    // differs; otherwise only the directions are renewed.
    if (mesh.CubeVertices.size() != mesh.Vertices.size()) {
        mesh.CubeVertices.assign(mesh.Vertices.size(), TCubeVertex());
        for (size_t i = 0; i < mesh.Vertices.size(); ++i) {
            const D3DVERTEX &v = mesh.Vertices[i];
            TCubeVertex &c = mesh.CubeVertices[i];
            c.x = v.x, c.y = v.y, c.z = v.z;
            c.nx = v.nx, c.ny = v.ny, c.nz = v.nz;
        }
    }
    // The cube was drawn along the world's axes, so the directions are taken in world space:
    // points by the mesh's matrix, normals by its inverse transpose.
    const D3DMATRIX &m = mesh.Matrix;
    D3DMATRIX inverse;
    const bool invertible = Succeeded(InvertMatrix(inverse, m));
    for (TCubeVertex &c : mesh.CubeVertices) {
        D3DVECTOR p;
        TransformPoint(p, {c.x, c.y, c.z}, m);
        const D3DVECTOR n{c.nx, c.ny, c.nz};
        // Each component uses a row of the inverse. With x scaled by 2, normal (1, 1, 0) becomes
        // (0.5, 1, 0), still perpendicular to the stretched surface. Its length is not restored,
        // which ReflectedViewDirection allows. A matrix without an inverse leaves the normal as it
        // is.
        const D3DVECTOR nw = invertible ? D3DVECTOR{Dot(n, {inverse._11, inverse._12, inverse._13}),
                                                    Dot(n, {inverse._21, inverse._22, inverse._23}),
                                                    Dot(n, {inverse._31, inverse._32, inverse._33})}
                                        : n;
        const D3DVECTOR r = ReflectedViewDirection(p, nw, eye);
        c.tu = r.x, c.tv = r.y, c.tw = r.z;
    }
}

HRESULT CEnvironmentMap::PrepareMirrorMask(CMyD3DApp &app)
{
    if (IsCube || !app.Device())
        return S_OK;
    // The back face goes first, since the return below for a front turned away would otherwise
    // skip it.
    if (NextMap)
        NextMap->PrepareMirrorMask(app);
    const CCamera *camera = CCamera::ActiveCamera();
    if (!camera || !FacesView(camera->m_vDir))
        return S_OK;
    app.Device()->ClearStencilMark();
    app.Device()->SetMirrorStage(TMirrorStage::Mark);
    return S_OK;
}

HRESULT CEnvironmentMap::RenderReflection(CMyD3DApp &app, CD3DMesh &mesh)
{
    if (IsCube || !app.Device())
        return S_OK;
    if (NextMap)
        NextMap->RenderReflection(app, mesh);
    const CCamera *camera = CCamera::ActiveCamera();
    if (!camera || !FacesView(camera->m_vDir))
        return S_OK;
    IRenderDevice &device = *app.Device();
    D3DMATRIX reflection, view;
    SetReflectionMatrix(reflection, Plane);
    // The reflection comes before the view, so world points are mirrored in the plane first and
    // then seen by the unchanged camera.
    MultiplyMatrix(view, reflection, camera->m_matView);
    device.SetViewProjection(view, camera->m_matProj);
    const D3DVECTOR &n = Plane.direction;
    // Plane equation with positive values on the side the normal points to: normal (0, 0, -1)
    // through z = 2 gives (0, 0, -1, 2), so z = 0 yields 2 and z = 3 yields -1.
    const float plane[4] = {n.x, n.y, n.z, -Dot(n, Plane.point)};
    device.SetMirrorStage(TMirrorStage::Reflect, plane);
    device.ResetMirrorArea();
    // The mirror must not appear in its own reflection. The former exclusion is kept and put back,
    // so an enclosing pass does not lose its own.
    CD3DMesh *excluded = std::exchange(CD3DMesh::ExcludedMesh, &mesh);
    app.Mirrors.CubePass = false;
    app.Mirrors.RenderSceneForReflection();
    CD3DMesh::ExcludedMesh = excluded;
    device.SetMirrorStage(TMirrorStage::Off);
    device.SetViewProjection(camera->m_matView, camera->m_matProj);
    return S_OK;
}

// Halves 256 and 128 until they fit both sides: 200 x 150 gives 128 and 128, 100 x 300 gives 64
// and 64. The sides must not be negative, because halving ends at 0 and the loop would never
// finish.
std::pair<int32_t, int32_t> CMirrorManager::MapSizes(float width, float height)
{
    int32_t scene = 256, leaf = 128;
    while (scene > width || scene > height)
        scene /= 2;
    while (leaf > width || leaf > height)
        leaf /= 2;
    return {scene, leaf};
}

HRESULT CMirrorManager::RenderSceneForReflection()
{
    // The view's own pass may be collecting transparent meshes: they wait aside.
    const bool rendering = std::exchange(Rendering, true);
    ++Depth;
    std::vector<CMyD3DApp::_BLOCKEDOBJECT> deferred = std::move(app_.DeferredMeshes);
    const bool collect = app_.CollectTransparent;
    app_.DrawSceneContent();
    // Whatever the reflection pass left in the list is dropped here in favour of the meshes set
    // aside.
    app_.DeferredMeshes = std::move(deferred);
    app_.CollectTransparent = collect;
    --Depth;
    Rendering = rendering;
    return S_OK;
}

// Walls qualify at once; other meshes need an info node, looked up through the HasInfoNode
// callback when one is set. In mode 2 that is enough, otherwise the strongest material must reach
// the threshold. At the initial threshold of 0 every material strength does.
bool CMirrorManager::IsPlanarMirror(const _COMPLEXMESH &mesh) const
{
    if (IsWallMesh && IsWallMesh(mesh))
        return true;
    if (!(HasInfoNode ? HasInfoNode(mesh) : mesh.Node && mesh.Node->GetInfoNode()))
        return false;
    if (MirrorSelectionMode == 2)
        return true;
    return ReflectByMaterial && CMyD3DApp::GetMaxReflection(mesh.MeshMaterials()) >= ReflectionThreshold;
}

// `map` is both input and output: an existing map is reused without drawing it again, and a null
// one is created. With `front` false the result goes back to the caller only and is not attached
// to the mesh. A mesh without a reflective material leaves `map` null.
void CMirrorManager::BuildNodeMap(_COMPLEXMESH &mesh, std::shared_ptr<CEnvironmentMap> &map, int32_t size,
                                  bool planar, const D3DVECTOR &centre, bool front)
{
    CD3DMesh *m = mesh.GetMesh();
    if (!m || !CMyD3DApp::HasReflectiveMaterial(m) || !app_.Device())
        return;
    if (!map) {
        map = std::make_shared<CEnvironmentMap>(uint32_t(size), uint32_t(size));
        if (planar) {
            map->IsCube = false;
            // A panel mirrors in its own face; anything else in the face of its box.
            D3DPOINTDIR own;
            if (!PanelPlane || !PanelPlane(mesh, front ? 0 : 1, own)) {
                D3DVECTOR minimum, maximum;
                GetMeshBounds(m, minimum, maximum);
                own = BoxMirrorPlane(minimum, maximum, front, IsFloorMesh && IsFloorMesh(mesh));
            }
            D3DPOINTDIR world;
            // The plane was found in the mesh's own coordinates, while the reflection works in
            // world space.
            TransformPointAndDirection(world, own, m->Matrix);
            map->SetPlane(world);
            if (front) {
                std::shared_ptr<CEnvironmentMap> back;
                // The second call passes `front` as false, so it cannot recurse further. Its map
                // hangs on the front one as NextMap.
                BuildNodeMap(mesh, back, size, planar, centre, false);
                map->NextMap = back;
            }
        }
        map->SetCentre(centre.x, centre.y, centre.z);
        map->CreateSurfaces(*app_.Device());
        map->Render(app_, *this);
    }
    // Attached after Render, so the cube faces are drawn before the mesh refers to this map.
    if (front)
        m->EnvironmentMap = map;
    if (const CCamera *camera = CCamera::ActiveCamera())
        map->ComputeReflectionCoordinates(*m, camera->m_vEye);
}

namespace {
// The world box of a scene mesh; false for a mesh without geometry.
bool WorldBox(_COMPLEXMESH &mesh, D3DVECTOR &minimum, D3DVECTOR &maximum)
{
    CD3DMesh *m = mesh.GetMesh();
    if (!m || !m->HasGeometry)
        return false;
    D3DVECTOR a, b;
    GetMeshBounds(m, a, b);
    // Starting from reversed limits lets the first corner replace both values.
    minimum = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
               std::numeric_limits<float>::max()};
    maximum = -1.0f * minimum;
    // The bits of i pick the corner: 5 takes b.x, a.y and b.z. All eight are needed, because a
    // rotation can bring any of them outermost.
    for (int i = 0; i < 8; ++i) {
        D3DVECTOR p;
        TransformPoint(p, {(i & 1) ? b.x : a.x, (i & 2) ? b.y : a.y, (i & 4) ? b.z : a.z}, m->Matrix);
        minimum = {std::min(minimum.x, p.x), std::min(minimum.y, p.y), std::min(minimum.z, p.z)};
        maximum = {std::max(maximum.x, p.x), std::max(maximum.y, p.y), std::max(maximum.z, p.z)};
    }
    return true;
}
}

HRESULT CMirrorManager::Update()
{
    IRenderDevice *device = app_.Device();
    if (!device || !device->IsOpen())
        return S_OK;
    const RECT rect = app_.Views[size_t(app_.ActiveView)].Rect;
    const bool known = rect.Width() > 0 && rect.Height() > 0;
    // An unknown view size counts as 10000, which leaves the sizes at 256 and 128.
    std::tie(SceneMapSize, LeafMapSize) =
        MapSizes(known ? float(rect.Width()) : 10000.0f, known ? float(rect.Height()) : 10000.0f);
    // A copy, so changes to the app's list while the scene is drawn do not disturb the loops
    // below.
    const std::vector<_COMPLEXMESH *> meshes = app_.SceneMeshes;
    if (meshes.empty())
        return S_OK;
    if (MirrorSelectionMode == 0) {
        D3DVECTOR low{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                      std::numeric_limits<float>::max()};
        D3DVECTOR high = -1.0f * low, a, b;
        for (_COMPLEXMESH *mesh : meshes)
            if (WorldBox(*mesh, a, b)) {
                low = {std::min(low.x, a.x), std::min(low.y, a.y), std::min(low.z, a.z)};
                high = {std::max(high.x, b.x), std::max(high.y, b.y), std::max(high.z, b.z)};
            }
        // If no mesh has geometry, the reversed limits cancel out and the centre is the origin.
        // Meshes with IsFlag8 set still count towards the box, though they get no map.
        const D3DVECTOR centre = 0.5f * (low + high);
        std::shared_ptr<CEnvironmentMap> shared;
        for (_COMPLEXMESH *mesh : meshes) {
            if (mesh->IsFlag8)
                continue;
            const bool planar = IsPlanarMirror(*mesh);
            std::shared_ptr<CEnvironmentMap> own;
            // The first non-planar reflective mesh fills `shared` and the later ones reuse it, so
            // the six faces are drawn once. A planar mesh gets a fresh map, since its plane is its
            // own.
            BuildNodeMap(*mesh, planar ? own : shared, SceneMapSize, planar, centre, true);
        }
    } else if (MirrorSelectionMode == 2) {
        for (_COMPLEXMESH *mesh : meshes) {
            D3DVECTOR a, b;
            if (mesh->IsFlag8 || !WorldBox(*mesh, a, b))
                continue;
            // The object is left out of its own map.
            CD3DMesh *excluded = std::exchange(CD3DMesh::ExcludedMesh, mesh->GetMesh());
            std::shared_ptr<CEnvironmentMap> own;
            BuildNodeMap(*mesh, own, LeafMapSize, IsPlanarMirror(*mesh), 0.5f * (a + b), true);
            CD3DMesh::ExcludedMesh = excluded;
        }
    }
    return S_OK;
}

bool CMyD3DApp::HasReflectiveMaterial(const CD3DMesh *mesh)
{
    if (!mesh)
        return false;
    // MaterialCount and the size of the vector may differ, so the smaller one ends the loop.
    for (uint32_t g = 0; g < mesh->MaterialCount && g < mesh->Materials.size(); ++g)
        if (mesh->Materials[g].Mirrored != 0)
            return true;
    return false;
}

// The result starts at 0, which is also what a null mesh or one without materials returns.
float CMyD3DApp::GetMaxReflection(const CD3DMesh *mesh)
{
    float strongest = 0;
    for (uint32_t g = 0; mesh && g < mesh->MaterialCount && g < mesh->Materials.size(); ++g)
        strongest = std::max(strongest, mesh->Materials[g].Mirrored);
    return strongest;
}
