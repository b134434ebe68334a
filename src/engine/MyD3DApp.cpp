#include "engine/MyD3DApp.h"

#include "engine/Camera.h"
#include "engine/HitTests.h"
#include "engine/TextureManager.h"
#include "framework/Error.h"

#include <QElapsedTimer>
#include <QFont>

#include <algorithm>
#include <cmath>
#include <map>

namespace {
CMyD3DApp *currentApp = nullptr;
constexpr size_t LightSlots = 403;
constexpr uint32_t FrameColour = 0x0000FF; // the active view's frame, blue
}

bool CMyD3DApp::FramesAndCaptions = true;
const QImage *CMyD3DApp::BackgroundPicture = nullptr;

QRect CMyD3DApp::BackgroundSource(int pw, int ph, int w, int h)
{
    if (w <= 0 || h <= 0 || pw <= 0 || ph <= 0)
        return QRect(0, 0, pw, ph);
    const double rv = double(w) / h, rp = double(pw) / ph;
    if (rv > rp) {
        const int height = int(ph * rp / rv);
        return QRect(0, (ph - height) / 2, pw, height);
    }
    if (rv < rp) {
        const int width = int(pw * rv / rp);
        return QRect((pw - width) / 2, 0, width, ph);
    }
    return QRect(0, 0, pw, ph);
}

void CMyD3DApp::SnapshotViews()
{
    ReleaseViewSnapshots();
    if (!Device() || !Device()->IsOpen())
        return;
    const uint32_t active = uint32_t(ActiveView);
    for (uint32_t i = 0; i < ViewCount; ++i) {
        SelectView(i);
        if (!Device()->SnapshotView(int(i)))
            return; // a failure ends the snapshots quietly; the view last selected stays
        snapshots_[i] = true;
    }
    SelectView(active);
}

void CMyD3DApp::RestoreViewSnapshot()
{
    if (Device() && snapshots_[size_t(ActiveView)])
        Device()->RestoreSnapshot(ActiveView);
}

void CMyD3DApp::ReleaseViewSnapshots()
{
    for (uint32_t i = 0; i < ViewCount; ++i)
        if (snapshots_[i]) {
            if (Device())
                Device()->ReleaseSnapshot(int(i));
            snapshots_[i] = false;
        }
}

int32_t RoundScreenPixel(float v) { return int32_t(std::floor(v)) + (v - std::floor(v) > 0.5f ? 1 : 0); }
int32_t RoundPlanPixel(float v) { return int32_t(std::floor(v)) + (v - std::floor(v) >= 0.5f ? 1 : 0); }

uint32_t CapsFlagsOf(const TDeviceCaps &caps)
{
    uint32_t flags = 0;
    if (caps.AlphaTextures)
        flags |= CAPS_ALPHATEXTURE;
    if (caps.Stencil)
        flags |= CAPS_STENCIL;
    if (caps.CubeMaps)
        flags |= CAPS_CUBEMAP;
    return flags;
}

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
            hard = la > 0 && lb > 0 && (d < 0 || (d / la) * (d / lb) < 0.05f);
        }
        if (hard) {
            edges->Indices.push_back(first[edge.first]);
            edges->Indices.push_back(first[edge.second]);
        }
    }
    return edges;
}

CMyD3DApp::CMyD3DApp() : canvas_(std::make_unique<CDirect3DCanvas>(this))
{
    UseDepthBuffer = true;
    Lights.resize(LightSlots);
    if (!currentApp)
        currentApp = this;
    for (auto &v : Views)
        v.RenderMode = 1;
    AddDCPaintHandler(this, &currentApp, [this](QPainter &p) { PaintDashedEdges(p); }, 1);
}

void CMyD3DApp::PaintDashedEdges(QPainter &painter)
{
    if (GetViewRenderMode(uint32_t(ActiveView)) != 4)
        return;
    CCamera *camera = CCamera::ActiveCamera();
    if (!camera)
        return;
    painter.save();
    painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    painter.setBackgroundMode(Qt::TransparentMode);
    D3DMATRIX m0;
    MultiplyMatrix(m0, camera->m_matView, camera->m_matProj);
    uint32_t w = 0, h = 0;
    GetViewSize(w, h);
    auto pixel = [](float v) { return int(std::floor(v)) + (v - std::floor(v) >= 0.5f ? 1 : 0); };
    for (_COMPLEXMESH *mesh : SceneMeshes) {
        if (mesh->IsHidden || mesh->IsFlag8 || mesh->FlatColour || !mesh->Edges || !mesh->Mesh ||
            (mesh->View != -1 && mesh->View != ActiveView))
            continue;
        D3DMATRIX m;
        MultiplyMatrix(m, mesh->Mesh->Matrix, m0);
        const _SIMPLEMESH &edges = *mesh->Edges;
        for (size_t k = 0; k + 1 < edges.Indices.size(); k += 2) {
            D3DVECTOR a, b;
            // A point on the eye's plane cannot be drawn: its edge is left out.
            if (!Succeeded(TransformPoint(a, edges.Vertex(edges.Indices[k]), m)) ||
                !Succeeded(TransformPoint(b, edges.Vertex(edges.Indices[k + 1]), m)))
                continue;
            QPoint p1(pixel(float(w) * (a.x + 1) / 2), pixel(float(h) * (1 - a.y) / 2));
            QPoint p2(pixel(float(w) * (b.x + 1) / 2), pixel(float(h) * (1 - b.y) / 2));
            if (p2.x() < p1.x() || (p2.x() == p1.x() && p2.y() < p1.y()))
                std::swap(p1, p2);
            painter.drawLine(p1, p2);
        }
    }
    painter.restore();
}

CMyD3DApp::~CMyD3DApp()
{
    ClearDCPaintHandlers();
    if (currentApp == this)
        currentApp = nullptr;
    if (RenderDialog().App == this)
        RenderDialog() = TRenderDialogLink();
    TextureManager::ForgetApplication(this);
}

CMyD3DApp *CMyD3DApp::Current() { return currentApp; }

TRenderDialogLink &RenderDialog()
{
    static TRenderDialogLink link;
    return link;
}

bool CMyD3DApp::OwnsMesh(const _COMPLEXMESH *mesh) const
{
    return std::any_of(owned_.begin(), owned_.end(), [mesh](const auto &p) { return p.get() == mesh; });
}

void CMyD3DApp::CopySceneFrom(CMyD3DApp *other)
{
    // Borrowed meshes are only unlisted; meshes of this application's own stay its own.
    std::erase_if(SceneMeshes, [this](_COMPLEXMESH *m) { return !OwnsMesh(m); });
    if (PickResult && !OwnsMesh(PickResult)) {
        PickResult = nullptr;
        PickX = PickY = int32_t(0x80000000);
    }
    DeferredMeshes.clear();
    for (auto &light : Lights)
        light.reset();
    if (!other || other == this)
        return;
    SceneMeshes = other->SceneMeshes;
    // Light records are small values: copies keep each application the owner of its own.
    for (size_t i = 0; i < Lights.size() && i < other->Lights.size(); ++i)
        if (other->Lights[i])
            Lights[i] = std::make_unique<D3DLIGHT7>(*other->Lights[i]);
    CapsFlags = other->CapsFlags;
    TextureManager::ReloadAllTextures(this, other);
}

void CMyD3DApp::EndUpdate()
{
    if (UpdateDepth <= 0)
        return;
    if (--UpdateDepth == 0 && PendingRenders > 0) {
        if (PendingRenders > 1)
            RenderAllViews = true;
        PendingRenders = 0;
        RenderStep();
    }
}

void CMyD3DApp::AddDCPaintHandler(const void *object, const void *function, TPaintHandler paint, int kind)
{
    NK_CHECK_TEXT(kind == 0 || kind == 1, "FALSE");
    (kind == 0 ? BeforeDCHandlers : AfterDCHandlers).push_back({object, function, std::move(paint)});
}

void CMyD3DApp::AddCanvasPaintHandler(const void *object, const void *function, TPaintHandler paint, int kind)
{
    NK_CHECK_TEXT(kind == 0 || kind == 1, "FALSE");
    (kind == 0 ? BeforeCanvasHandlers : AfterCanvasHandlers).push_back({object, function, std::move(paint)});
}

void CMyD3DApp::RemoveCanvasPaintHandlers(const void *function)
{
    auto same = [function](const _FLATDRAWING &h) { return h.Function == function; };
    BeforeCanvasHandlers.remove_if(same);
    AfterCanvasHandlers.remove_if(same);
}

void CMyD3DApp::ClearDCPaintHandlers()
{
    BeforeDCHandlers.clear();
    AfterDCHandlers.clear();
}

void CMyD3DApp::SetLight(uint32_t index, const D3DLIGHT7 &light)
{
    if (index < Lights.size())
        Lights[index] = std::make_unique<D3DLIGHT7>(light);
}

void CMyD3DApp::RemoveLight(uint32_t index)
{
    if (index < Lights.size())
        Lights[index].reset();
}

_COMPLEXMESH *CMyD3DApp::AddSceneMesh(std::unique_ptr<_COMPLEXMESH> mesh)
{
    _COMPLEXMESH *p = mesh.get();
    owned_.push_back(std::move(mesh));
    SceneMeshes.push_back(p);
    return p;
}

void CMyD3DApp::RemoveSceneMesh(_COMPLEXMESH *mesh)
{
    if (PickResult == mesh) {
        PickResult = nullptr;
        PickX = PickY = int32_t(0x80000000);
    }
    std::erase(SceneMeshes, mesh);
    if (mesh && OwnsMesh(mesh))
        canvas_->DeleteMeshEdges(mesh->Edges);
    std::erase_if(DeferredMeshes, [mesh](const _BLOCKEDOBJECT &b) { return b.Mesh == mesh; });
    std::erase_if(owned_, [mesh](const auto &p) { return p.get() == mesh; });
}

void CMyD3DApp::ClearHighlight()
{
    for (_COMPLEXMESH *m : SceneMeshes)
        m->Highlight = false;
}

HRESULT CMyD3DApp::CreateDeviceObjects()
{
    TextureManager::RestoreAllTextures(this);
    CapsFlags = CapsFlagsOf(Device()->Caps());
    BackColor = 0xFFFFFF;
    return S_OK;
}

HRESULT CMyD3DApp::DestroyDeviceObjects()
{
    TextureManager::InvalidateAllTextures(this);
    // The records stay (leaf contents point at them); only their device buffers go, and
    // the device rebuilds them in place on the next draw.
    for (_COMPLEXMESH *m : SceneMeshes) {
        if (m->Mesh)
            m->Mesh->Device.reset();
        if (m->Simplified)
            m->Simplified->Device.reset();
    }
    return S_OK;
}

HRESULT CMyD3DApp::RenderScene()
{
    if (RenderingSuspended)
        return S_OK;
    if (UpdateDepth > 0) {
        ++PendingRenders;
        return S_OK;
    }
    if (!Device() || !Device()->IsOpen())
        return S_OK;
    QElapsedTimer timer;
    timer.start();
    std::fill(std::begin(DrawCounts), std::end(DrawCounts), 0);
    const uint32_t active = uint32_t(ActiveView);
    LastRenderedView = ActiveView;
    if (RenderAllViews) {
        for (uint32_t i = 0; i < ViewCount; ++i)
            RenderView(i, i == active);
        SelectView(active);
    } else {
        // The other views keep their pictures, framed in white.
        for (uint32_t i = 0; i < ViewCount && FramesAndCaptions; ++i) {
            if (i == active || !Views[i].Open)
                continue;
            Device()->SelectView(int(i));
            const int w = Views[i].Rect.Width(), h = Views[i].Rect.Height();
            Device()->Paint([w, h](QPainter &p) {
                p.setPen(QPen(QColor(255, 255, 255), 1));
                p.setBrush(Qt::NoBrush);
                p.drawRect(0, 0, w - 1, h - 1);
            });
        }
        RenderView(active, true);
        RenderAllViews = true;
    }
    FrameTime = uint32_t(timer.elapsed());
    return S_OK;
}

namespace {
QFont CaptionFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(13);
    return font;
}

QColor FromRgb(uint32_t rgb) { return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

void CallHandlers(std::list<_FLATDRAWING> &dc, std::list<_FLATDRAWING> &canvas, QPainter &p, bool guardCanvas)
{
    for (auto &h : dc)
        h.Paint(p);
    for (auto &h : canvas) {
        if (!guardCanvas) {
            h.Paint(p);
            continue;
        }
        try {
            h.Paint(p);
        } catch (...) {
            // A failing overlay must not keep the others from painting.
        }
    }
}
}

HRESULT CMyD3DApp::RenderView(uint32_t view, bool active)
{
    for (EE_Unknown *e : EngineEvents)
        if (dynamic_cast<EE_BeforeRendering *>(e))
            e->Fire();
    SelectView(view);
    IRenderDevice &device = *Device();
    if (device.BeginScene(BackColor)) {
        const bool picture = BackgroundPicture && !BackgroundPicture->isNull() && GetViewRenderMode(view) == 0;
        if (picture || !BeforeDCHandlers.empty() || !BeforeCanvasHandlers.empty())
            device.Paint([this, picture, view](QPainter &p) {
                if (picture) {
                    const int w = Views[view].Rect.Width(), h = Views[view].Rect.Height();
                    p.drawImage(QRect(0, 0, w, h), *BackgroundPicture,
                                BackgroundSource(BackgroundPicture->width(), BackgroundPicture->height(), w, h));
                }
                p.setFont(CaptionFont());
                CallHandlers(BeforeDCHandlers, BeforeCanvasHandlers, p, false);
            });
        const int mode = GetViewRenderMode(view);
        device.SetLighting(mode == 0);
        DrawSceneContent();
        device.SetWorld(IdentityMatrix());
        device.SetLighting(false);
        canvas_->DrawAll(nullptr);

        // Highlighted meshes: red edges in front of everything.
        device.SetDepthTest(false);
        const uint32_t red = 0xFFFF0000;
        for (_COMPLEXMESH *m : SceneMeshes)
            if (m->Highlight && m->Edges && m->Mesh) {
                device.SetWorld(m->Mesh->Matrix);
                canvas_->DrawMeshEdges(m->Edges, &red);
            }
        device.SetDepthTest(true);
        device.EndScene();

        device.Paint([this, view, active](QPainter &p) {
            p.setFont(CaptionFont());
            if (!AfterHandlersOff)
                CallHandlers(AfterDCHandlers, AfterCanvasHandlers, p, true);
            if (FramesAndCaptions && this == currentApp)
                PaintFrameAndCaption(p, view, active);
        });
    }
    for (EE_Unknown *e : EngineEvents)
        if (dynamic_cast<EE_AfterRendering *>(e))
            e->Fire();
    return S_OK;
}

void CMyD3DApp::PaintFrameAndCaption(QPainter &p, uint32_t view, bool active)
{
    const int w = Views[view].Rect.Width(), h = Views[view].Rect.Height();
    p.setPen(QPen(active ? FromRgb(FrameColour) : QColor(255, 255, 255), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(0, 0, w - 1, h - 1);
    const QString caption = GetViewName(view);
    if (caption.isEmpty())
        return;
    const QFontMetrics metrics(p.font());
    const QPoint at(4, 4);
    if (active) {
        p.fillRect(QRect(at, metrics.size(0, caption)), FromRgb(FrameColour));
        p.setPen(QColor(255, 255, 255));
    } else {
        p.setPen(QColor(0xAA, 0xAA, 0xAA));
    }
    p.drawText(QRect(at, metrics.size(0, caption)), Qt::AlignLeft | Qt::AlignTop, caption);
}

void CMyD3DApp::DrawSceneContent()
{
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
                if (m->Mesh) {
                    const D3DMATRIX world = m->Mesh->Matrix;
                    DrawComplexMesh(m, &world, pass);
                }
    }
    const int mode = GetViewRenderMode(uint32_t(ActiveView));
    if (this == currentApp && (mode == 0 || mode == 1) && DrawGrids)
        DrawGrids(*this);
    if (WallsLast && DrawWalls)
        DrawWalls(*this);
    DrawPostponed();
}

void CMyD3DApp::DrawPostponed()
{
    CollectTransparent = false;
    Device()->SetDepthWrite(false);
    const bool reflections = std::exchange(ReflectionsOn, false);
    const std::vector<_BLOCKEDOBJECT> deferred = std::move(DeferredMeshes);
    DeferredMeshes.clear();
    for (const _BLOCKEDOBJECT &b : deferred)
        DrawComplexMesh(b.Mesh, &b.Matrix, 1);
    ReflectionsOn = reflections;
    Device()->SetDepthWrite(true);
}

HRESULT CMyD3DApp::DrawComplexMesh(_COMPLEXMESH *mesh, const D3DMATRIX *matrix, int pass)
{
    if (pass == -1)
        return DrawComplexMesh(mesh, matrix, 0) | DrawComplexMesh(mesh, matrix, 1);
    if (pass == 1 && CollectTransparent) {
        DeferredMeshes.push_back({mesh, matrix ? *matrix : IdentityMatrix()});
        return S_OK;
    }
    const int mode = GetViewRenderMode(uint32_t(ActiveView));
    if (!mesh || !mesh->Mesh || mesh->IsHidden || (mesh->View != -1 && mesh->View != ActiveView) ||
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
    CD3DMesh &m = *mesh->Mesh;
    for (size_t i = 0; i < m.Materials.size(); ++i) {
        const uint16_t word = i < mesh->TextureStates.size() ? mesh->TextureStates[i].MappingWord : 0;
        m.Materials[i].WrapFlags = (word & 8) ? 3 : (word & 4) ? 1 : 0;
    }
    if (mesh->IsFlag8) {
        D3DMATRIX c;
        GetConstantSizeMatrix(c, mesh);
        MultiplyMatrix(M, c, M);
    }
    if (pass <= 0) {
        DrawCounts[0] += 1;
        DrawCounts[1] += m.VertexCount();
    }
    m.Matrix = M;
    if (mesh->Simplified)
        mesh->Simplified->Matrix = M;
    HRESULT result = S_OK;
    if (mesh->FlatColour) {
        const D3DCOLORVALUE flat{0, 0, 0, 0};
        result = DrawMeshGeometry(mesh, pass, &flat, M, true);
    } else {
        switch (mode) {
        case 0:
            result = DrawMeshGeometry(mesh, pass, nullptr, M, true);
            if (!Succeeded(result))
                return result;
            break;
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
            if (mode != 5) {
                D3DVECTOR pivot = m.Centre;
                TransformPoint(pivot, m.Centre, m.Matrix);
                const float scale = GetScreenScale(&pivot);
                D3DMATRIX offset, filled;
                GetDepthOffsetMatrix(offset, scale > 0 ? 0.005f / std::sqrt(scale) : 0);
                MultiplyMatrix(filled, M, offset);
                const D3DCOLORVALUE white{1, 1, 1, 1};
                DrawMeshGeometry(mesh, pass, &white, filled, false);
            }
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
    }
    device.SetDepthTest(depthBefore);
    return result;
}

HRESULT CMyD3DApp::DrawMeshGeometry(_COMPLEXMESH *mesh, int pass, const D3DCOLORVALUE *overrideColour,
                                    const D3DMATRIX &matrix, bool lighting)
{
    Device()->SetWorld(matrix);
    Device()->SetLighting(lighting);
    CD3DMesh *drawn = mesh->Mesh.get();
    if (pass <= 0)
        DrawCounts[2] += drawn->IndexCount() / 3;
    return drawn->Render(this, pass, overrideColour);
}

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
        GetMeshBounds(mesh->Mesh.get(), mn, mx);
        p = 0.5f * (mn + mx);
    }
    const float screen = GetScreenScale(&p);
    const float s = screen > 0 ? 0.001f / screen : 1;
    D3DMATRIX scale = IdentityMatrix();
    scale._11 = scale._22 = scale._33 = s;
    MultiplyMatrix(out, TranslationMatrix(-1.0f * p), scale);
    MultiplyMatrix(out, out, TranslationMatrix(p));
}

bool CMyD3DApp::SetViewRect(uint32_t view, const RECT *rect)
{
    if (rect) {
        if (Device() && Device()->IsOpen()) {
            const TDeviceCaps caps = Device()->Caps();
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

void CMyD3DApp::SelectView(uint32_t view)
{
    CD3DApplication::SelectView(view);
    if (!Device() || !Device()->IsOpen())
        return;
    IRenderDevice &device = *Device();
    int n = 0;
    if (LampLightIndices)
        for (int32_t index : LampLightIndices()) {
            if (n >= 8)
                break;
            if (index > 5 && size_t(index) < Lights.size() && Lights[size_t(index)])
                device.SetLight(n++, Lights[size_t(index)].get());
        }
    for (int i = 0; i < 8 && n < 8; ++i)
        if (Lights[size_t(i)])
            device.SetLight(n++, Lights[size_t(i)].get());
    for (int slot = n; slot < 8; ++slot)
        device.SetLight(slot, nullptr);
    CCamera *camera = Views[view].Camera;
    if (CameraLightOn && camera) {
        D3DLIGHT7 light;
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
    device.SetLocalViewer(!(CCamera::ActiveCamera() && CCamera::ActiveCamera()->m_iProjection == 1));
}

void CMyD3DApp::OnViewNotify(int32_t x, int32_t y)
{
    if (x != 0 || y != 0)
        PickX = PickY = int32_t(0x80000000);
}

CCamera *CMyD3DApp::ActiveViewCamera() const
{
    CCamera *c = Views[size_t(ActiveView)].Camera;
    return c ? c : CCamera::ActiveCamera();
}

void CMyD3DApp::RayOfCamera(const CCamera &camera, float x, float y, D3DVECTOR &origin, D3DVECTOR &direction,
                            bool orthographic)
{
    const RECT r = ActiveRect();
    ScreenToRay(x - float(r.left), y - float(r.top), float(r.Width()), float(r.Height()), camera.m_matProj,
                camera.m_matView, &origin, &direction, orthographic);
}

void CMyD3DApp::Unproject(float x, float y, D3DVECTOR &origin, D3DVECTOR &direction, bool orthographic)
{
    if (CCamera *c = CCamera::ActiveCamera())
        RayOfCamera(*c, x, y, origin, direction, orthographic);
}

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
    float fx = 0, fy = 0;
    ProjectToScreen(p, fx, fy);
    x = RoundScreenPixel(fx);
    y = RoundScreenPixel(fy);
}

void CMyD3DApp::ProjectPlanPoint(float x, float z, int32_t &sx, int32_t &sy)
{
    float fx = float(sx), fy = float(sy);
    if (ProjectPlanPointF(x, z, fx, fy)) {
        sx = RoundPlanPixel(fx);
        sy = RoundPlanPixel(fy);
    }
}

D3DVECTOR CMyD3DApp::ScreenToAxisPlane(int32_t x, int32_t y, int axis, float parallel)
{
    CCamera *c = CCamera::ActiveCamera();
    D3DVECTOR o, d;
    Unproject(float(x), float(y), o, d, c && c->m_iProjection == 1);
    float *da = axis == 0 ? &d.x : axis == 1 ? &d.y : &d.z;
    const float oa = axis == 0 ? o.x : axis == 1 ? o.y : o.z;
    if (parallel > 0 ? std::fabs(*da) < parallel : *da == 0)
        *da = parallel > 0 ? parallel : -parallel;
    // Where the ray meets the plane through the origin across the axis.
    return o + (-oa / *da) * d;
}

void CMyD3DApp::ScreenToFloor(int32_t x, int32_t y, float &outX, float &outZ)
{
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
        out = o + (c->m_vTarget - c->m_vEye);
        return;
    }
    float fx = 0, fz = 0;
    ScreenToFloor(x, y, fx, fz);
    out = {fx, 0, fz};
}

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

void CMyD3DApp::ZoomToExtents(uint32_t flags)
{
    CCamera *c = CCamera::ActiveCamera();
    if (SceneMeshes.empty() || !c)
        return;
    const bool selectedOnly = flags & 4;
    auto skip = [&](const _COMPLEXMESH *m) {
        return m->FlatColour || m->IsHidden || m->Excluded || m->NotFitted || !m->Mesh ||
               (selectedOnly && !(IsMeshSelected && IsMeshSelected(*m)));
    };
    if (c->m_iProjection != 1) {
        D3DVECTOR mn{NoDistance, NoDistance, NoDistance}, mx{-NoDistance, -NoDistance, -NoDistance};
        for (_COMPLEXMESH *m : SceneMeshes) {
            if (skip(m))
                continue;
            for (const D3DVERTEX &v : m->Mesh->Vertices) {
                D3DVECTOR w{v.x, v.y, v.z};
                TransformPoint(w, w, m->Mesh->Matrix);
                mn = {std::min(mn.x, w.x), std::min(mn.y, w.y), std::min(mn.z, w.z)};
                mx = {std::max(mx.x, w.x), std::max(mx.y, w.y), std::max(mx.z, w.z)};
            }
        }
        if (mn.x != NoDistance && mx.x != -NoDistance) {
            const D3DVECTOR centre = 0.5f * (mn + mx);
            const float diagonal = Length(mx - mn);
            c->SetLookAt(centre - diagonal * c->m_vDir, centre, c->m_vUp);
            c->Walk(0, -2 * c->m_fNear);
        }
    }
    const RECT r = ActiveRect();
    const float w = float(r.Width()), h = float(r.Height());
    float x0 = 2147483648.0f, y0 = 2147483648.0f, x1 = -2147483648.0f, y1 = -2147483648.0f;
    for (_COMPLEXMESH *m : SceneMeshes) {
        if (skip(m) || m->IsFlag8)
            continue;
        D3DMATRIX M;
        MultiplyMatrix(M, m->Mesh->Matrix, c->m_matViewProj);
        for (const D3DVERTEX &v : m->Mesh->Vertices) {
            D3DVECTOR s;
            if (ProjectToView({v.x, v.y, v.z}, M, w, h, s)) {
                x0 = std::min(x0, s.x);
                y0 = std::min(y0, s.y);
                x1 = std::max(x1, s.x);
                y1 = std::max(y1, s.y);
            }
        }
    }
    if (x0 == 2147483648.0f || y0 == 2147483648.0f || x1 == -2147483648.0f || y1 == -2147483648.0f)
        return;
    x0 += float(r.left);
    x1 += float(r.left);
    y0 += float(r.top);
    y1 += float(r.top);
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

bool CMyD3DApp::MeshHit(_COMPLEXMESH &mesh, const D3DVECTOR &origin, const D3DVECTOR &direction, float vx, float vy,
                        float &distance, THit &hit)
{
    CCamera *c = CCamera::ActiveCamera();
    const bool ortho = c && c->m_iProjection == 1;
    const int mode = GetViewRenderMode(uint32_t(ActiveView));
    const bool precise = mode == 0 || mode == 3 || mode == 4;
    const bool selected = IsMeshSelected && IsMeshSelected(mesh);
    distance = NoDistance;
    if (!mesh.Mesh)
        return false;
    if (precise || mesh.IsFlag8 || selected) {
        D3DMATRIX world = mesh.Mesh->Matrix;
        if (mesh.IsFlag8) {
            D3DMATRIX cs;
            GetConstantSizeMatrix(cs, &mesh);
            MultiplyMatrix(world, cs, world);
        }
        D3DVECTOR tuv;
        if (PickMeshTriangle(mesh.Mesh.get(), origin, direction, distance, world, ortho, &tuv) >= 0) {
            hit = {tuv.x, tuv.y, tuv.z};
            return true;
        }
    }
    if (!precise && mesh.Edges && c) {
        D3DMATRIX M;
        MultiplyMatrix(M, mesh.Mesh->Matrix, c->m_matViewProj);
        const RECT r = ActiveRect();
        hit = {};
        return PickEdgeDrawing(mesh.Edges, vx, vy, float(r.Width()), float(r.Height()), distance, M, ortho);
    }
    return false;
}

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
        if (m->Excluded || m->IsHidden || m->IsFlag8 != lampMode)
            continue;
        float d;
        THit h;
        if (!MeshHit(*m, origin, direction, float(x - r.left), float(y - r.top), d, h))
            continue;
        const bool selected = IsMeshSelected && IsMeshSelected(*m);
        if ((d < best && !selectedSeen) || selected || (!flag8Seen && m->IsFlag8)) {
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
