// The views' rectangles and the active view's set-up (lights, camera), and the conversions
// between screen pixels and the scene through the active camera.
#include "engine/MyD3DApp.h"

#include "engine/Camera.h"
#include "engine/HitTests.h"
#include "scene/Shkaf.h"

#include <algorithm>
#include <cmath>


// Differs from RoundPlanPixel only on exact halves, which go down here and up there: 2.5 gives 2
// and 3, -2.5 gives -3 and -2.
int32_t RoundScreenPixel(float v) { return int32_t(std::floor(v)) + (v - std::floor(v) > 0.5f ? 1 : 0); }
int32_t RoundPlanPixel(float v) { return int32_t(std::floor(v)) + (v - std::floor(v) >= 0.5f ? 1 : 0); }

// A rectangle places the view and raises the view count if needed; a null one cuts the count, so
// null for view 1 leaves only view 0.
bool CMyD3DApp::SetViewRect(uint32_t view, const RECT *rect)
{
    if (rect) {
        if (Device() && Device()->IsOpen()) {
            const TDeviceCaps caps = Device()->Caps();
            // A view larger than the device's texture limit is refused before anything changes. A
            // limit of zero or less is not tested.
            if ((caps.MaxTextureWidth > 0 && caps.MaxTextureWidth < rect->Width()) ||
                (caps.MaxTextureHeight > 0 && caps.MaxTextureHeight < rect->Height()))
                return false;
        }
        if (view >= ViewCount && view < MaxViews)
            ViewCount = view + 1;
        if (!CD3DApplication::SetViewRect(view, rect))
            return false;
        SelectView(view);
        if (CCamera *camera = Views[view].Camera)
            camera->Resize(unsigned(rect->Width()), unsigned(rect->Height()));
    } else if (view < ViewCount) {
        ViewCount = view;
    }
    return true;
}

// Splits the light between room and lamps: the room's ambient is taken whole, and the lamps are
// dimmed to what its strongest channel leaves. An ambient of (0.3, 0.4, 0.25) scales every lamp by
// 0.6; one at or above 1 turns the lamps black.
TViewLights ViewLights(const std::vector<const D3DLIGHT7 *> &lamps, const std::optional<D3DLIGHT7> &room)
{
    TViewLights out;
    float lampShare = 1;
    if (room) {
        const D3DCOLORVALUE &a = room->dcvAmbient;
        out.Ambient = {a.r, a.g, a.b, 0};
        lampShare = std::clamp(1 - std::max({a.r, a.g, a.b}), 0.0f, 1.0f);
        if (lamps.empty()) {
            D3DLIGHT7 direct = *room;
            // The ambient part is already in out.Ambient and would count twice if the direct light
            // kept it.
            direct.dcvAmbient = {0, 0, 0, 0};
            out.Lights.push_back(direct);
        }
    }
    for (const D3DLIGHT7 *lamp : lamps) {
        D3DLIGHT7 l = *lamp;
        for (D3DCOLORVALUE *c : {&l.dcvDiffuse, &l.dcvSpecular, &l.dcvAmbient})
            c->r *= lampShare, c->g *= lampShare, c->b *= lampShare;
        out.Lights.push_back(l);
    }
    return out;
}

// Sets up the device for one view: the lamps are gathered, shared out by ViewLights and put into
// slots 0 to 7, then the view's camera is activated. Without an open device only the base class's
// selection takes place.
void CMyD3DApp::SelectView(uint32_t view)
{
    CD3DApplication::SelectView(view);
    if (!Device() || !Device()->IsOpen())
        return;
    IRenderDevice &device = *Device();
    std::vector<const D3DLIGHT7 *> lamps;
    if (LampLightIndices)
        for (int32_t index : LampLightIndices()) {
            if (lamps.size() >= 8)
                break;
            if (index > 5 && size_t(index) < Lights.size() && Lights[size_t(index)])
                lamps.push_back(Lights[size_t(index)].get());
        }
    // The first eight entries only fill the places the lamps above left free. Lights must hold at
    // least eight entries, as the index is not tested here.
    for (int i = 0; i < 8 && lamps.size() < 8; ++i)
        if (Lights[size_t(i)])
            lamps.push_back(Lights[size_t(i)].get());
    CCamera *camera = Views[view].Camera;
    const bool cameraLight = CameraLightOn && camera;
    const TViewLights lights = ViewLights(lamps, BaseLight);
    device.SetAmbient(lights.Ambient);
    int n = 0;
    // With the camera light on, slot 7 is reserved, so one light fewer fits.
    for (const D3DLIGHT7 &light : lights.Lights)
        if (n < (cameraLight ? 7 : 8))
            device.SetLight(n++, &light);
    // The device keeps its lights between views, so slots not used now are cleared, or the last
    // view's lights would shine on here.
    for (int slot = n; slot < 8; ++slot)
        device.SetLight(slot, nullptr);
    if (cameraLight) {
        D3DLIGHT7 light;
        // The light sits at the camera's eye, so it has to be set again after the camera moves.
        InitLight(light, D3DLIGHT_POINT, camera->m_vEye.x, camera->m_vEye.y, camera->m_vEye.z);
        light.dvDirection = camera->m_vDir;
        light.dcvDiffuse = light.dcvAmbient = {0.2f, 0.2f, 0.2f, 0};
        light.dcvSpecular = {1, 1, 1, 0};
        device.SetLight(7, &light);
    } else {
        device.SetLight(7, nullptr);
    }
    if (camera)
        camera->Activate();
    // Read after Activate, so the view's own camera decides; a view without one goes by whichever
    // camera was active before. Projection 1 is the orthographic one, where the viewing direction
    // is the same at every point.
    device.SetLocalViewer(!(CCamera::ActiveCamera() && CCamera::ActiveCamera()->m_iProjection == 1));
}

void CMyD3DApp::OnViewNotify(int32_t x, int32_t y)
{
    if (x != 0 || y != 0)
        PickX = PickY = int32_t(0x80000000);
}

// ProjectToScreen goes through this camera while Unproject uses CCamera::ActiveCamera(), so the
// two undo each other only while both are the same camera.
CCamera *CMyD3DApp::ActiveViewCamera() const
{
    CCamera *c = Views[size_t(ActiveView)].Camera;
    return c ? c : CCamera::ActiveCamera();
}

void CMyD3DApp::RayOfCamera(const CCamera &camera, float x, float y, D3DVECTOR &origin, D3DVECTOR &direction,
                            bool orthographic)
{
    const RECT r = ActiveRect();
    // Pixels come in with the view's offset and are made relative to its corner; ProjectToScreen
    // adds the offset back.
    ScreenToRay(x - float(r.left), y - float(r.top), float(r.Width()), float(r.Height()), camera.m_matProj,
                camera.m_matView, &origin, &direction, orthographic);
}

// Without an active camera origin and direction are left as the caller passed them.
void CMyD3DApp::Unproject(float x, float y, D3DVECTOR &origin, D3DVECTOR &direction, bool orthographic)
{
    if (CCamera *c = CCamera::ActiveCamera())
        RayOfCamera(*c, x, y, origin, direction, orthographic);
}

// x and y stay untouched when there is no camera or the point cannot be projected, so callers set
// them beforehand.
void CMyD3DApp::ProjectToScreen(const D3DVECTOR &p, float &x, float &y)
{
    CCamera *c = ActiveViewCamera();
    if (!c)
        return;
    D3DMATRIX m;
    MultiplyMatrix(m, c->m_matView, c->m_matProj);
    const RECT r = ActiveRect();
    D3DVECTOR s;
    if (ProjectToView(p, m, float(r.Width()), float(r.Height()), s)) {
        x = s.x + float(r.left);
        y = s.y + float(r.top);
    }
}

void CMyD3DApp::ProjectToScreenPoint(const D3DVECTOR &p, int32_t &x, int32_t &y)
{
    // These zeros are the result for a point that cannot be projected.
    float fx = 0, fy = 0;
    ProjectToScreen(p, fx, fy);
    x = RoundScreenPixel(fx);
    y = RoundScreenPixel(fy);
}

void CMyD3DApp::ProjectPlanPoint(float x, float z, int32_t &sx, int32_t &sy)
{
    // Starts from the caller's values, and they stay unchanged when the projection fails.
    float fx = float(sx), fy = float(sy);
    if (ProjectPlanPointF(x, z, fx, fy)) {
        sx = RoundPlanPixel(fx);
        sy = RoundPlanPixel(fy);
    }
}

// Steps along the ray by -oa / da, which brings the chosen coordinate to zero: an origin at 10
// with a direction of -0.5 needs a step of 20.
D3DVECTOR CMyD3DApp::ScreenToAxisPlane(int32_t x, int32_t y, int axis, float parallel)
{
    CCamera *c = CCamera::ActiveCamera();
    D3DVECTOR o, d;
    Unproject(float(x), float(y), o, d, c && c->m_iProjection == 1);
    float *da = axis == 0 ? &d.x : axis == 1 ? &d.y : &d.z;
    const float oa = axis == 0 ? o.x : axis == 1 ? o.y : o.z;
    // Keeps the division below finite for a ray along the plane. A positive parallel replaces
    // every component smaller than it; a negative one replaces only an exact zero, by its
    // magnitude.
    if (parallel > 0 ? std::fabs(*da) < parallel : *da == 0)
        *da = parallel > 0 ? parallel : -parallel;
    // Where the ray meets the plane through the origin across the axis.
    return o + (-oa / *da) * d;
}

void CMyD3DApp::ScreenToFloor(int32_t x, int32_t y, float &outX, float &outZ)
{
    // Axis 1 is y, so the plane is the floor y = 0. A level ray from height 10 gets a step of
    // magnitude 10000 instead of a division by zero.
    const D3DVECTOR p = ScreenToAxisPlane(x, y, 1, 0.001f);
    outX = p.x;
    outZ = p.z;
}

void CMyD3DApp::ScreenToScenePoint(D3DVECTOR &out, int32_t x, int32_t y)
{
    CCamera *c = CCamera::ActiveCamera();
    if (c && c->m_iProjection == 1) {
        D3DVECTOR o, d;
        Unproject(float(x), float(y), o, d, true);
        // An orthographic point need not lie on the floor: it is the ray's origin moved by the
        // vector from eye to target.
        out = o + (c->m_vTarget - c->m_vEye);
        return;
    }
    float fx = 0, fz = 0;
    ScreenToFloor(x, y, fx, fz);
    out = {fx, 0, fz};
}

// Keeps the nearest hit over the meshes that can be picked. Without a hit it returns false and
// leaves point and normal alone.
bool CMyD3DApp::ScreenToSurfacePoint(int32_t x, int32_t y, D3DVECTOR &point, D3DVECTOR &normal)
{
    CCamera *c = CCamera::ActiveCamera();
    if (!c)
        return false;
    const bool ortho = c->m_iProjection == 1;
    D3DVECTOR o, d;
    Unproject(float(x), float(y), o, d, ortho);
    float best = NoDistance;
    for (_COMPLEXMESH *m : SceneMeshes) {
        CD3DMesh *mesh = m->GetMesh();
        if (m->Excluded || m->IsHidden || m->IsFlag8 || !mesh)
            continue;
        float t = NoDistance;
        // The negated comparison also drops a distance that is NaN.
        if (PickMeshTriangle(mesh, o, d, t, mesh->Matrix, ortho) < 0 || !(t < best))
            continue;
        // Belongs to the pick just made, so it has to be read before the next mesh is tried.
        const uint32_t *face = LastPickedFace();
        D3DVECTOR corner[3];
        for (int i = 0; i < 3; ++i) {
            const D3DVERTEX &v = mesh->Vertices[face[i]];
            TransformPoint(corner[i], {v.x, v.y, v.z}, mesh->Matrix);
        }
        // Built from corners already moved into the scene, so it stays perpendicular to the face
        // under uneven scaling too.
        const D3DVECTOR n = Cross(corner[1] - corner[0], corner[2] - corner[0]);
        const float length = Length(n);
        // A face without area has no normal. It is passed over before best is set, so a mesh
        // farther away can still win.
        if (!(length > 0))
            continue;
        best = t;
        point = o + t * d;
        // Turned against the ray, so the normal faces the viewer whichever way the triangle is
        // wound.
        normal = (Dot(n, d) > 0 ? -1.0f : 1.0f) / length * n;
    }
    return best < NoDistance;
}

// Measures how many pixels the camera's side vector covers at the point, in thousandths: 250
// pixels give 0.25. An orthographic view has one scale everywhere, so p is ignored there. Without
// a camera the result is 0, which a caller must not divide by.
float CMyD3DApp::GetScreenScale(const D3DVECTOR *p)
{
    CCamera *c = CCamera::ActiveCamera();
    if (!c)
        return 0;
    D3DVECTOR q = c->m_vTarget;
    if (p && c->m_iProjection != 1)
        q = *p;
    const D3DVECTOR r = q + c->m_vSide;
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    ProjectToScreen(r, x1, y1);
    ProjectToScreen(q, x2, y2);
    return 0.001f * std::fabs(x1 - x2);
}

namespace {
// Every vertex position of a mesh in its own coordinates, without building a pending geometry:
// the part's vertices then (the built mesh adds only copies of them).
template <class F> void ForEachPosition(const _COMPLEXMESH &m, F visit)
{
    if (const Obj *part = m.PendingPart()) {
        for (const ObjVertex &v : part->vertices) visit(D3DVECTOR{v.x, v.y, v.z});
        return;
    }
    for (const D3DVERTEX &v : m.MeshMaterials()->Vertices) visit(D3DVECTOR{v.x, v.y, v.z});
}

// The view pixels' frame of meshes' positions. Of world x view x projection it makes only the
// columns the frame reads (x, y and w), each summed as MultiplyMatrix sums it, and each position
// goes through them as TransformPoint and ProjectToView take it: the frame is the one the whole
// product and the whole projection give, bit for bit, without the depth nobody reads.
struct TPixelFrame {
    // Starts inside out, so the first position replaces all four limits. ZoomToExtents compares
    // with the same numbers to recognise an empty frame; change them together.
    float X0 = 2147483648.0f, Y0 = 2147483648.0f, X1 = -2147483648.0f, Y1 = -2147483648.0f;
    float W, H;

    template <class Positions>
    void Add(const Positions &positions, const D3DMATRIX &world, const D3DMATRIX &viewProj)
    {
        auto entry = [&](int i, int j) {
            float s = 0;
            s += world(i, 0) * viewProj(0, j);
            s += world(i, 1) * viewProj(1, j);
            s += world(i, 2) * viewProj(2, j);
            s += world(i, 3) * viewProj(3, j);
            return s;
        };
        // Each row here is a column of the product, so a row times (x, y, z, 1) gives one
        // coordinate.
        const float m[3][4] = {{entry(0, 0), entry(1, 0), entry(2, 0), entry(3, 0)},
                               {entry(0, 1), entry(1, 1), entry(2, 1), entry(3, 1)},
                               {entry(0, 3), entry(1, 3), entry(2, 3), entry(3, 3)}}; // x, y, w by row
        // An axis view's product keeps w = 1 for every finite position (and a position with an
        // infinity or a NaN, which gets none, has an x that is not finite either).
        if (m[2][0] == 0 && m[2][1] == 0 && m[2][2] == 0 && m[2][3] == 1)
            AddThrough<true>(positions, m);
        else
            AddThrough<false>(positions, m);
    }
    // The choice between the two forms is made once per mesh, which keeps the test for w out of
    // the loop.
    template <bool Affine, class Positions> void AddThrough(const Positions &positions, const float (&m)[3][4])
    {
        float x0 = X0, y0 = Y0, x1 = X1, y1 = Y1;
        for (const auto &p : positions) {
            float x = p.x * m[0][0] + p.y * m[0][1] + p.z * m[0][2] + m[0][3];
            float y = p.x * m[1][0] + p.y * m[1][1] + p.z * m[1][2] + m[1][3];
            if constexpr (Affine) {
                if (!std::isfinite(x) && !(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)))
                    continue;
            } else {
                const float w = p.x * m[2][0] + p.y * m[2][1] + p.z * m[2][2] + m[2][3];
                // A position with w near zero has no usable pixel and would blow up the frame; the
                // negated test drops NaN as well.
                if (!(std::fabs(w) >= 0.00001f))
                    continue;
                if (w != 1.0f) {
                    x = x / w;
                    y = y / w;
                }
            }
            // Maps -1..1 to pixels with y turned downwards: in an 800 x 600 view, x = 0.5 and y =
            // 0.5 give 600 and 150.
            const float sx = (x + 1) * W / 2, sy = (1 - y) * H / 2;
            x0 = std::min(x0, sx);
            y0 = std::min(y0, sy);
            x1 = std::max(x1, sx);
            y1 = std::max(y1, sy);
        }
        X0 = x0, Y0 = y0, X1 = x1, Y1 = y1;
    }
    void Add(const _COMPLEXMESH &mesh, const D3DMATRIX &viewProj)
    {
        const D3DMATRIX &world = mesh.MeshMaterials()->Matrix;
        if (const Obj *part = mesh.PendingPart())
            Add(part->vertices, world, viewProj);
        else
            Add(mesh.MeshMaterials()->Vertices, world, viewProj);
    }
};
}

// Works in two stages. A camera that is not orthographic is first moved back to take in the
// scene's box; then, for either kind, the meshes' frame in pixels is measured and zoomed to.
void CMyD3DApp::ZoomToExtents(uint32_t flags)
{
    CCamera *c = CCamera::ActiveCamera();
    if (SceneMeshes.empty() || !c)
        return;
    // Bit 4 limits the fit to selected meshes. Without an IsMeshSelected callback nothing counts
    // as selected, and the camera stays as it is.
    const bool selectedOnly = flags & 4;
    auto skip = [&](const _COMPLEXMESH *m) {
        return m->FlatColour || m->IsHidden || m->Excluded || m->NotFitted || !m->MeshMaterials() ||
               (selectedOnly && !(IsMeshSelected && IsMeshSelected(*m)));
    };
    if (c->m_iProjection != 1) {
        D3DVECTOR mn, mx;
        StartEmptyBox(mn, mx);
        for (_COMPLEXMESH *m : SceneMeshes) {
            if (skip(m))
                continue;
            const D3DMATRIX &world = m->MeshMaterials()->Matrix;
            ForEachPosition(*m, [&](D3DVECTOR w) {
                TransformPoint(w, w, world);
                WidenBox(mn, mx, w);
            });
        }
        // Limits still at their starting values mean that no position was visited.
        if (mn.x != NoDistance && mx.x != -NoDistance) {
            const D3DVECTOR centre = 0.5f * (mn + mx);
            const float diagonal = Length(mx - mn);
            // Keeps the direction and the up vector and puts the eye behind the centre by the
            // box's diagonal times m_vDir: a 3 x 4 x 12 box has a diagonal of 13.
            c->SetLookAt(centre - diagonal * c->m_vDir, centre, c->m_vUp);
            c->Walk(0, -2 * c->m_fNear);
        }
    }
    const RECT r = ActiveRect();
    const float w = float(r.Width()), h = float(r.Height());
    // Measured after the move above, since it reads the camera's matrix. Meshes with IsFlag8 count
    // in the box but not in this frame.
    TPixelFrame frame{.W = w, .H = h};
    // Fitting builds no pending geometry: the part's positions are the mesh's.
    for (_COMPLEXMESH *m : SceneMeshes)
        if (!skip(m) && !m->IsFlag8)
            frame.Add(*m, c->m_matViewProj);
    float x0 = frame.X0, y0 = frame.Y0, x1 = frame.X1, y1 = frame.Y1;
    // Nothing could be projected, so there is no area to zoom to.
    if (x0 == 2147483648.0f || y0 == 2147483648.0f || x1 == -2147483648.0f || y1 == -2147483648.0f)
        return;
    // The frame is relative to the view's corner, while the area is given in screen pixels like
    // those ProjectToScreen returns.
    x0 += float(r.left);
    x1 += float(r.left);
    y0 += float(r.top);
    y1 += float(r.top);
    // Only a side longer than 20 pixels gets the margin: 100 to 200 becomes 98 to 202, while 100
    // to 110 stays.
    if (x1 - x0 > 20) {
        x0 -= 2;
        x1 += 2;
    }
    if (y1 - y0 > 20) {
        y0 -= 2;
        y1 += 2;
    }
    c->ZoomArea(x0, y0, x1, y1);
}

