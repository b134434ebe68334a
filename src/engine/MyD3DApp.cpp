// The scene application: its lifetime and current instance, the meshes it owns and lists, the
// device lights, the render lock, and the device objects it restores after a device change.
#include "engine/MyD3DApp.h"

#include "engine/TextureManager.h"
#include "framework/Error.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QScopeGuard>

#include <algorithm>
#include <ctime>
#include <utility>

namespace {
CMyD3DApp *currentApp = nullptr;
constexpr size_t LightSlots = 403;
}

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

CMyD3DApp::CMyD3DApp() : canvas_(std::make_unique<CDirect3DCanvas>(this))
{
    UseDepthBuffer = true;
    Lights.resize(LightSlots);
    RandomSeed = uint32_t(std::time(nullptr));
    Random.seed(RandomSeed);
    if (!currentApp)
        currentApp = this;
    for (auto &v : Views)
        v.RenderMode = 1;
    AddDCPaintHandler(this, &currentApp, [this](QPainter &p) { PaintDashedEdges(p); }, 1,
                      WholeViewWhile([this] { return PaintsDashedEdges(); }));
}

CMyD3DApp::~CMyD3DApp()
{
    // Links kept elsewhere have nothing to take off from here on.
    life_.reset();
    ClearDCPaintHandlers();
    if (currentApp == this)
        currentApp = nullptr;
    if (RenderDialog().App == this)
        RenderDialog() = TRenderDialogLink();
    TextureManager::ForgetApplication(this);
}

CMyD3DApp *CMyD3DApp::Current() { return currentApp; }

bool CMyD3DApp::PaintsAfterScene() const
{
    if (AfterHandlersOff)
        return false;
    if (!AfterCanvasHandlers.empty())
        return true;
    const bool dashed = PaintsDashedEdges();
    return std::any_of(AfterDCHandlers.begin(), AfterDCHandlers.end(), [&](const _FLATDRAWING &h) {
        return h.Object != this || h.Function != &currentApp || dashed;
    });
}

TRenderDialogLink &RenderDialog()
{
    static TRenderDialogLink link;
    return link;
}

bool CMyD3DApp::OwnsMesh(const _COMPLEXMESH *mesh) const
{
    return owned_.Contains(mesh);
}

void CMyD3DApp::ShareScene(CMyD3DApp *other)
{
    // Borrowed meshes are only unlisted; meshes of this application's own stay its own.
    SceneMeshes.KeepIf([this](_COMPLEXMESH *m) { return OwnsMesh(m); });
    if (PickResult && !OwnsMesh(PickResult)) {
        PickResult = nullptr;
        PickX = PickY = int32_t(0x80000000);
    }
    DeferredMeshes.clear();
    for (auto &light : Lights)
        light.reset();
    if (!other || other == this)
        return;
    SceneMeshes.Assign(other->SceneMeshes.Items());
    // Light records are small values: copies keep each application the owner of its own.
    for (size_t i = 0; i < Lights.size() && i < other->Lights.size(); ++i)
        if (other->Lights[i])
            Lights[i] = std::make_unique<D3DLIGHT7>(*other->Lights[i]);
    BaseLight = other->BaseLight;
    CapsFlags = other->CapsFlags;
    TextureManager::ReloadAllTextures(this, other);
}

bool CMyD3DApp::PrepareLampShadows(const std::vector<int32_t> &lampSlots)
{
    // One progress step per lamp slot of the eight, whether or not its lamp casts a shadow.
    const TRenderDialogLink &dialog = RenderDialog();
    const bool stepping = dialog.App == this && dialog.ShowsProgress && dialog.StepMesh;
    std::vector<std::pair<D3DVECTOR, bool>> lamps;
    for (size_t i = 0; i < 8; ++i) {
        if (stepping && dialog.StepMesh())
            return false;
        if (i >= lampSlots.size())
            continue;
        const int32_t slot = lampSlots[i];
        if (slot < 0 || size_t(slot) >= Lights.size() || !Lights[size_t(slot)])
            continue;
        const D3DLIGHT7 &light = *Lights[size_t(slot)];
        const bool directional = light.dltType == 3;
        lamps.emplace_back(directional ? light.dvDirection : light.dvPosition, directional);
    }
    Shadows.ClearLights();
    for (const auto &[vector, directional] : lamps)
        Shadows.AddLight(vector, directional);
    return true;
}

HRESULT CMyD3DApp::RenderStep()
{
    // RenderScene counts a held request and draws nothing then.
    if (UpdateDepth > 0 || RenderingSuspended || !Device() || !Device()->IsOpen())
        return RenderScene();
    return CD3DApplication::RenderStep();
}

void CMyD3DApp::OutsideTheLock(const std::function<void()> &render)
{
    const int32_t depth = std::exchange(UpdateDepth, 0), pending = std::exchange(PendingRenders, 0);
    const uint32_t views = std::exchange(PendingViews, 0);
    const auto restore = qScopeGuard([this, depth, pending, views] {
        UpdateDepth = depth;
        PendingRenders = pending;
        PendingViews = views;
    });
    OpenResizedViews();
    render();
}

void CMyD3DApp::RenderNow()
{
    OutsideTheLock([this] { RenderStep(); });
}

void CMyD3DApp::RenderActiveViewPicture()
{
    OutsideTheLock([this] {
        RenderAllViews = false;
        RenderScene();
    });
}

void CMyD3DApp::EndUpdate()
{
    if (UpdateDepth <= 0)
        return;
    if (--UpdateDepth > 0)
        return;
    // The views resized inside the lock take their new size once, whatever layouts came between.
    OpenResizedViews();
    SnapshotResizedViews();
    if (PendingRenders > 0) {
        // Only the active view when every request asked for it alone.
        RenderAllViews = PendingViews != 1u << uint32_t(ActiveView);
        PendingRenders = 0;
        PendingViews = 0;
        // The lock's requests counted their changes as they came.
        resizeOnly_ = true;
        RenderStep();
    }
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
    SceneMeshes.Remove(mesh);
    if (mesh && OwnsMesh(mesh))
        canvas_->DeleteMeshEdges(mesh->Edges);
    std::erase_if(DeferredMeshes, [mesh](const _BLOCKEDOBJECT &b) { return b.Mesh == mesh; });
    owned_.Remove(mesh);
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
    // BackColor stays: a rebuilt device keeps the project's background (white until one is set).
    // Headless programs have no font database (and draw no captions).
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        CaptionFont = MakeCaptionFont();
    return S_OK;
}

QFont CMyD3DApp::MakeCaptionFont()
{
    // "Arial Cyr" is the Cyrillic Arial of older systems. Where it is missing, Arial is asked
    // for by name: font matching would give a missing family some other face, not Arial's
    // substitute.
    const QString cyrillic = QStringLiteral("Arial Cyr");
    QFont font(QFontDatabase::hasFamily(cyrillic) ? cyrillic : QStringLiteral("Arial"));
    font.setPixelSize(13);
    // Painting a caption again over a picture that holds it (a view put back from its saved
    // picture) must leave the picture as it was.
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

QBrush CMyD3DApp::BackBrush() const
{
    return QBrush(QColor((BackColor >> 16) & 0xFF, (BackColor >> 8) & 0xFF, BackColor & 0xFF));
}

HRESULT CMyD3DApp::DestroyDeviceObjects()
{
    TextureManager::InvalidateAllTextures(this);
    // The records stay (leaf contents point at them); only their device buffers go, and
    // the device rebuilds them in place on the next draw.
    for (_COMPLEXMESH *m : SceneMeshes) {
        if (m->GetMesh())
            m->GetMesh()->Device.reset();
        if (m->Simplified)
            m->Simplified->Device.reset();
    }
    return S_OK;
}

