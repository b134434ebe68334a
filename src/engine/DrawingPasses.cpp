// Drawing passes of a view: the opaque pass, the transparent meshes postponed to the end, and
// each mesh in the view's render mode (lit, edges only, hidden lines), with the matrices that
// keep lamp bodies at one size on screen.
#include "engine/MyD3DApp.h"

#include "engine/Camera.h"
#include "engine/HitTests.h"

#include <cmath>
#include <map>
#include <utility>

// Collects the edges worth drawing as pairs of vertex indices: those that do not join exactly two
// triangles, such as an open border, and those between two sharply folded triangles. The result
// points at the mesh, so the mesh must outlive it.
std::unique_ptr<_SIMPLEMESH> BuildMeshEdges(CD3DMesh &mesh)
{
    auto edges = std::make_unique<_SIMPLEMESH>();
    edges->Colour = 0xFF000000;
    edges->Mesh = &mesh;
    const auto &idx = mesh.Indices;
    const auto &vs = mesh.Vertices;
    auto pos = [&](uint32_t i) { return D3DVECTOR{vs[i].x, vs[i].y, vs[i].z}; };
    // Edges are keyed by position, so the copies of a split vertex meet again; the first
    // vertex at a position stands for it.
    using K = std::tuple<float, float, float>;
    std::map<K, uint32_t> first;
    auto key = [&](uint32_t i) {
        const K k{vs[i].x, vs[i].y, vs[i].z};
        first.try_emplace(k, i);
        return k;
    };
    std::map<std::pair<K, K>, std::vector<size_t>> faces;
    for (size_t k = 0; k + 3 <= idx.size(); k += 3)
        for (int e = 0; e < 3; ++e) {
            K a = key(idx[k + e]), b = key(idx[k + (e + 1) % 3]);
            // The ends are put in order, because neighbouring triangles usually walk a shared edge
            // in opposite directions and must meet under one key.
            if (b < a)
                std::swap(a, b);
            if (a != b)
                faces[{a, b}].push_back(k / 3);
        }
    auto normal = [&](size_t f) {
        return Cross(pos(idx[3 * f + 1]) - pos(idx[3 * f]), pos(idx[3 * f + 2]) - pos(idx[3 * f]));
    };
    for (const auto &[edge, list] : faces) {
        bool hard = list.size() != 2;
        if (!hard) {
            const D3DVECTOR a = normal(list[0]), b = normal(list[1]);
            const float la = Dot(a, a), lb = Dot(b, b), d = Dot(a, b);
            // The product is the squared cosine between the normals, so a fold above about 77
            // degrees is hard. The two triangles of a flat box side give 1 and their diagonal is
            // dropped; sides at a right angle give 0 and their edge stays. Squaring loses the
            // sign, so d < 0 catches folds beyond 90 degrees. A triangle without area has la or lb
            // of 0, which must not reach the divisions.
            hard = la > 0 && lb > 0 && (d < 0 || (d / la) * (d / lb) < 0.05f);
        }
        if (hard) {
            edges->Indices.push_back(first[edge.first]);
            edges->Indices.push_back(first[edge.second]);
        }
    }
    return edges;
}

void CMyD3DApp::DrawSceneContent()
{
    const int mode = GetViewRenderMode(uint32_t(ActiveView));
    // Shadows read the view's own depth and stencil back: not inside a reflection's picture.
    const bool shadows = ShadowsOn && mode == 0 && !Mirrors.Rendering;
    if (shadows && !Shadows.Lights().empty() && Device()) {
        // The scene's draws make the shadows' identification picture as they go.
        std::unordered_map<const CD3DMesh *, uint32_t> ids = CShadowRenderer::IdColours(ShadowEntries());
        // A reduced mesh shown in its place takes its colour.
        for (_COMPLEXMESH *m : SceneMeshes)
            if (m->Simplified && m->GetMesh())
                if (auto at = ids.find(m->GetMesh()); at != ids.end())
                    ids.emplace(m->Simplified.get(), at->second);
        Device()->BeginSceneIds(std::move(ids));
    }
    CollectTransparent = true;
    DeferredMeshes.clear();
    if (!WallsLast && DrawWalls)
        DrawWalls(*this);
    if (DrawScene) {
        DrawScene(*this);
    } else {
        // Each mesh at its own world matrix, as the tree would place it.
        for (int pass = 0; pass <= 1; ++pass)
            for (_COMPLEXMESH *m : SceneMeshes)
                if (m->GetMesh()) {
                    const D3DMATRIX world = m->GetMesh()->Matrix;
                    DrawComplexMesh(m, &world, pass);
                }
    }
    if (this == Current() && (mode == 0 || mode == 1) && DrawGrids)
        DrawGrids(*this);
    if (WallsLast && DrawWalls)
        DrawWalls(*this);
    DrawPostponed();
    if (shadows)
        DrawShadows();
}

std::vector<CShadowRenderer::Entry> CMyD3DApp::ShadowEntries() const
{
    std::vector<CShadowRenderer::Entry> entries;
    entries.reserve(SceneMeshes.size());
    for (_COMPLEXMESH *m : SceneMeshes) {
        // Every entry keeps its place in the count of the id colours.
        CShadowRenderer::Entry e;
        e.Drawn = !m->Excluded && !m->IsHidden && !m->IsFlag8 && (m->View == -1 || m->View == ActiveView);
        e.Mesh = e.Drawn ? m->GetMesh() : nullptr;
        e.CastsShadow = !m->NoShadow;
        entries.push_back(e);
    }
    return entries;
}

HRESULT CMyD3DApp::DrawShadows()
{
    if (Shadows.Lights().empty() || !Device())
        return S_OK;
    return Shadows.Render(*Device(), ShadowEntries());
}

void CMyD3DApp::DrawPostponed()
{
    // Cleared before the loop, or DrawComplexMesh would queue the meshes again instead of drawing
    // them.
    CollectTransparent = false;
    // Without depth writes a translucent mesh can still be hidden by opaque ones but does not hide
    // another translucent mesh drawn after it.
    Device()->SetDepthWrite(false);
    const bool reflections = std::exchange(ReflectionsOn, false);
    const std::vector<_BLOCKEDOBJECT> deferred = std::move(DeferredMeshes);
    DeferredMeshes.clear();
    for (const _BLOCKEDOBJECT &b : deferred)
        DrawComplexMesh(b.Mesh, &b.Matrix, 1);
    ReflectionsOn = reflections;
    Device()->SetDepthWrite(true);
}

namespace {
// Texture wrapping of each material group from its mapping word: 8 wraps both ways, 4 one way.
void ApplyWrapFlags(CD3DMesh &m, const _COMPLEXMESH &mesh)
{
    for (size_t i = 0; i < m.Materials.size(); ++i) {
        const uint16_t word = i < mesh.TextureStates.size() ? mesh.TextureStates[i].MappingWord : 0;
        // Bit 8 is tested first, so a word of 12 gives 3. A group without a mapping word gets 0,
        // which also clears flags set earlier.
        m.Materials[i].WrapFlags = (word & 8) ? 3 : (word & 4) ? 1 : 0;
    }
}
}

HRESULT CMyD3DApp::DrawComplexMesh(_COMPLEXMESH *mesh, const D3DMATRIX *matrix, int pass)
{
    // A failed HRESULT has its top bit set, so the OR of the two results fails when either pass
    // does.
    if (pass == -1)
        return DrawComplexMesh(mesh, matrix, 0) | DrawComplexMesh(mesh, matrix, 1);
    // Queued before the tests below, with the matrix copied; whether the mesh is hidden or belongs
    // in this view is decided when DrawPostponed calls again.
    if (pass == 1 && CollectTransparent) {
        DeferredMeshes.push_back({mesh, matrix ? *matrix : IdentityMatrix()});
        return S_OK;
    }
    const int mode = GetViewRenderMode(uint32_t(ActiveView));
    if (!mesh || !mesh->GetMesh() || mesh->IsHidden || (mesh->View != -1 && mesh->View != ActiveView) ||
        (pass > 0 && mode != 0))
        return S_OK;
    const TRenderDialogLink &dialog = RenderDialog();
    if (dialog.App == this && dialog.ShowsProgress && dialog.StepMesh && dialog.StepMesh())
        return S_OK; // the user cancelled the render
    // Lamp bodies stay out of the render dialog's pictures.
    if (mesh->IsFlag8 && dialog.App == this)
        return S_OK;
    IRenderDevice &device = *Device();
    D3DMATRIX M = matrix ? *matrix : IdentityMatrix();
    const bool depthBefore = device.DepthTest();
    device.SetDepthTest(depthBefore && !mesh->NoDepth);
    CD3DMesh &m = *mesh->GetMesh();
    ApplyWrapFlags(m, *mesh);
    if (mesh->IsFlag8) {
        D3DMATRIX c;
        GetConstantSizeMatrix(c, mesh);
        MultiplyMatrix(M, c, M);
    }
    // Counted with the opaque pass only, so that a mesh drawn in both passes counts once.
    if (pass <= 0) {
        DrawCounts[0] += 1;
        DrawCounts[1] += m.VertexCount();
    }
    // Stored before drawing, because the hidden line modes place the mesh's centre with it.
    m.Matrix = M;
    if (mesh->Simplified)
        mesh->Simplified->Matrix = M;
    HRESULT result = S_OK;
    if (mesh->FlatColour) {
        const D3DCOLORVALUE flat{0, 0, 0, 0};
        result = DrawMeshGeometry(mesh, pass, &flat, M, true);
    } else {
        result = DrawInRenderMode(mesh, pass, mode, M);
        // A failed lit draw leaves the depth test as it found it switched.
        if (mode == 0 && !Succeeded(result))
            return result;
    }
    device.SetDepthTest(depthBefore);
    return result;
}

HRESULT CMyD3DApp::DrawInRenderMode(_COMPLEXMESH *mesh, int pass, int mode, const D3DMATRIX &M)
{
    IRenderDevice &device = *Device();
    CD3DMesh &m = *mesh->GetMesh();
    switch (mode) {
    case 0:
        return DrawMeshGeometry(mesh, pass, nullptr, M, true);
    case 1:
        device.SetWorld(M);
        if (mesh->Edges) {
            canvas_->DrawMeshEdges(mesh->Edges, nullptr);
            DrawCounts[3] += int64_t(mesh->Edges->EdgeCount());
        }
        break;
    case 3:
    case 4:
    case 5: {
        // Hidden lines: white faces pushed a little away from the eye, black edges over them.
        if (mode != 5) {
            D3DVECTOR pivot = m.Centre;
            TransformPoint(pivot, m.Centre, m.Matrix);
            const float scale = GetScreenScale(&pivot);
            D3DMATRIX offset, filled;
            // The shift grows as the screen scale falls: 0.01 gives 0.05 and 0.0001 gives 0.5. A
            // scale that is not positive gives no shift. The offset is multiplied in after M, so
            // it acts in world units whatever the mesh's own scaling.
            GetDepthOffsetMatrix(offset, scale > 0 ? 0.005f / std::sqrt(scale) : 0);
            MultiplyMatrix(filled, M, offset);
            const D3DCOLORVALUE white{1, 1, 1, 1};
            DrawMeshGeometry(mesh, pass, &white, filled, false);
        }
        // The filled faces left their shifted matrix on the device; the edges need the unshifted
        // one.
        device.SetWorld(M);
        if (mesh->Edges) {
            const uint32_t black = 0xFF000000;
            canvas_->DrawMeshEdges(mesh->Edges, &black);
            DrawCounts[3] += int64_t(mesh->Edges->EdgeCount());
        }
        break;
    }
    default:
        break;
    }
    return S_OK;
}

HRESULT CMyD3DApp::DrawMeshGeometry(_COMPLEXMESH *mesh, int pass, const D3DCOLORVALUE *overrideColour,
                                    const D3DMATRIX &matrix, bool lighting)
{
    Device()->SetWorld(matrix);
    Device()->SetLighting(lighting);
    CD3DMesh *drawn = mesh->GetMesh();
    if (ReduceMode == 2 && mesh->Simplified && !FullDetail)
        drawn = mesh->Simplified.get();
    if (pass <= 0)
        DrawCounts[2] += drawn->IndexCount() / 3;
    return drawn->Render(this, pass, overrideColour);
}

// A pure translation along the active camera's direction; without a camera it stays the identity
// and moves nothing.
void CMyD3DApp::GetDepthOffsetMatrix(D3DMATRIX &out, float distance)
{
    out = IdentityMatrix();
    if (CCamera *c = CCamera::ActiveCamera()) {
        out._41 = distance * c->m_vDir.x;
        out._42 = distance * c->m_vDir.y;
        out._43 = distance * c->m_vDir.z;
    }
}

void CMyD3DApp::GetConstantSizeMatrix(D3DMATRIX &out, const _COMPLEXMESH *mesh)
{
    D3DVECTOR p;
    if (mesh->Pivot) {
        p = *mesh->Pivot;
    } else {
        D3DVECTOR mn, mx;
        GetMeshBounds(mesh->GetMesh(), mn, mx);
        p = 0.5f * (mn + mx);
    }
    const float screen = GetScreenScale(&p);
    // A screen scale of 0.002 halves the mesh and 0.0005 doubles it; one that is not positive
    // leaves the size alone.
    const float s = screen > 0 ? 0.001f / screen : 1;
    D3DMATRIX scale = IdentityMatrix();
    scale._11 = scale._22 = scale._33 = s;
    // Moving p to the origin, scaling and moving back keeps p in place while the rest shrinks or
    // grows around it.
    MultiplyMatrix(out, TranslationMatrix(-1.0f * p), scale);
    MultiplyMatrix(out, out, TranslationMatrix(p));
}
