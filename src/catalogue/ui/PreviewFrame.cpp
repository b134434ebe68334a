/*
 * Shows a scene in a small view with an engine, camera and tree of its own, made together by
 * EnsureEngine; until that succeeds the drawing and camera calls return without effect. Mouse
 * signals from the host go to the owner's hooks first, then to the Frame handlers, which move the
 * camera and draw. The active camera is shared by the whole program, so work that depends on it
 * runs inside WithCamera, which puts the previous one back. View mode and camera place end in a
 * redraw, and the mode is also written to the settings file.
 */
#include "catalogue/ui/PreviewFrame.h"
#include "catalogue/InfoTreeCatalogue.h"
#include "catalogue/MaterialLookup.h"
#include "controls/ui/MessageBox.h"
#include "infotree/InfoRegistry.h"
#include "infotree/InfoTree.h"
#include "infotree/PanelAnalysis.h"
#include "regimes/NodeRegime.h"
#include "regimes/SlotEngine.h"

#include "engine/Camera.h"
#include "engine/EngineMath.h"
#include "engine/MyD3DApp.h"
#include "engine/SceneDrawing.h"
#include "engine/ui/ViewHost.h"
#include "framework/IniFile.h"
#include "framework/Settings.h"
#include "framework/Translate.h"
#include "catalogue/PreviewStreams.h"
#include "framework/Error.h"
#include "framework/Serialization/InfoMemory.h"
#include "infotree/InfoProgress.h"
#include "regimes/NodeMemory.h"
#include "startup/ResourceStore.h"
#include "scene/FurnitureTree.h"

#include <QLabel>
#include <QMenu>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>

namespace Catalogue {

namespace {
const QString kSection = QStringLiteral("object_catalogue");
const QString kKey = QStringLiteral("ViewMode");
// Comes to 3.3, the starting distance between eye and target in the standard places.
constexpr float kDistance = 15 * 0.22f;
constexpr float PreviewAmbient = 0.5f;
}

// Makes the widgets, menu and signal links only. The engine waits for EnsureEngine, so handlers
// can run before there is an application and have to test for it.
TD3DPreviewFrame::TD3DPreviewFrame(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("D3DPreviewFrame1"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FHost = new C3DViewHost(this);
    FHost->setMinimumSize(160, 160);
    layout->addWidget(FHost);
    CameraType = new QLabel(TranslateText(QStringLiteral("Ортография")), this);
    CameraType->setObjectName(QStringLiteral("CameraType"));
    CameraType->setStyleSheet(QStringLiteral("background: white; color: blue;"));
    CameraType->setCursor(Qt::PointingHandCursor);
    CameraType->move(2, 2);
    CameraType->raise();
    PopupCamera = new QMenu(this);
    // One menu entry; a null Name stands for a separator. The object names let an action be found
    // by name.
    struct TItem {
        const char *Name, *Caption;
        std::function<void()> Run;
    } const items[] = {
        {"BySolid", "Заливка", [this] { SetViewMode(1); }},
        {"ByWireframe", "Каркас", [this] { SetViewMode(2); }},
        {"ByOutline", "Заливка с контуром", [this] { ShowRenderMode(5, "Заливка"); }},
        {"ByPlot", "Чертёж", [this] { ByPlotClick(); }},
        {"ByFullPlot", "Чертёж с пунктиром", [this] { ShowRenderMode(4, "Чертёж"); }},
        {nullptr, nullptr, {}},
        {"ByTop", "Сверху", [this] { ByTopClick(); }},
        {"ByBottom", "Снизу", [this] { SetCameraPlace(7); }},
        {"ByFront", "Спереди", [this] { SetCameraPlace(1); }},
        {"ByLeft", "Слева", [this] { SetCameraPlace(2); }},
        {"ByRight", "Справа", [this] { SetCameraPlace(3); }},
        {"ByBack", "Сзади", [this] { SetCameraPlace(4); }},
        {nullptr, nullptr, {}},
        {"ByOrthographic", "Ортография", [this] { SetCameraPlace(5); }},
        {"ByPerspective", "Перспектива", [this] { SetCameraPlace(6); }},
    };
    for (const TItem &item : items) {
        if (!item.Name) {
            PopupCamera->addSeparator();
            continue;
        }
        QAction *a = PopupCamera->addAction(TranslateText(QString::fromUtf8(item.Caption)));
        a->setObjectName(QString::fromLatin1(item.Name));
        // The connection keeps its own copy of Run, so the local table may go when the constructor
        // returns.
        connect(a, &QAction::triggered, this, item.Run);
        if (QLatin1String(item.Name) == QLatin1String("ByOutline")) a->setVisible(false);
    }
    CameraType->installEventFilter(this);
    // The signal gives the position first, while the hook and FrameMouseDown take button and shift
    // first. The hook runs with the preview's camera active; FrameMouseDown activates it for
    // itself.
    connect(FHost, &C3DViewHost::ViewMousePress, this, [this](int x, int y, int button, int shift) {
        bool taken = false;
        if (OnMouseDownFirst) WithCamera([&] { taken = OnMouseDownFirst(button, shift, x, y); });
        if (taken) return;
        FrameMouseDown(button, shift, x, y);
    });
    connect(FHost, &C3DViewHost::ViewMouseMove, this, [this](int x, int y, int shift) {
        bool taken = false;
        if (OnMouseMoveFirst) WithCamera([&] { taken = OnMouseMoveFirst(shift, x, y); });
        if (taken) return;
        FrameMouseMove(shift, x, y);
    });
    connect(FHost, &C3DViewHost::ViewMouseRelease, this, [this](int x, int y, int button, int shift) { FrameMouseUp(button, shift, x, y); });
    // The pointer position and the shift state are dropped, so zooming does not depend on where
    // the pointer is.
    connect(FHost, &C3DViewHost::ViewWheel, this, [this](int, int, int delta, int) { FrameMouseWheel(delta); });
}

// A press over an empty scene does nothing, as there is nothing to turn or move.
void TD3DPreviewFrame::FrameMouseDown(int button, int shift, int x, int y)
{
    if (!FApp || !FTree || !FTree->GetFirst()) return;
    WithCamera([&] { CameraMouseDown(button, shift, x, y); });
}

void TD3DPreviewFrame::FrameMouseMove(int shift, int x, int y)
{
    if (!FApp || !FTree) return;
    if (!FTree->GetFirst()) return;
    WithCamera([&] { CameraMouseMove(shift, x, y); });
    // Moves without the left or right button still reach the camera tools, but cost no redraw.
    if (shift & (SS_LEFT | SS_RIGHT)) Render();
}

// Draws even when the tree is empty; only the camera tool needs a scene.
void TD3DPreviewFrame::FrameMouseUp(int button, int shift, int x, int y)
{
    if (!FApp || !FTree) return;
    if (FTree->GetFirst()) WithCamera([&] { CameraMouseUp(button, shift, x, y); });
    Render();
}

void TD3DPreviewFrame::FrameMouseWheel(int delta)
{
    if (!FApp || !FCamera) return;
    // Whole notches only.
    const int n = delta / 120;
    // A delta of 250 gives n = 2, two steps of 1.05 or 1.1025 in all; -120 gives one step of 0.95.
    // Each step is drawn, so a fast turn shows as several small ones.
    for (int i = 0; i < std::abs(n); ++i) {
        WithCamera([&] { FCamera->Zoom(n > 0 ? 1.05f : 0.95f); });
        Render();
    }
}

void TD3DPreviewFrame::ZoomStep(float factor)
{
    if (!FApp || !FCamera) return;
    WithCamera([&] { FCamera->Zoom(factor); });
    Render();
}

// With the GL views, which a plain widget grab leaves blank.
QImage TD3DPreviewFrame::GrabPicture() { return GrabWithViews(this); }

// Leaves FViewMode and the settings file alone, unlike SetViewMode. Without an engine the label
// does not change either, so it keeps matching the view.
void TD3DPreviewFrame::ShowRenderMode(int renderMode, const char *label)
{
    if (!FApp) return;
    FApp->SetViewRenderMode(0, renderMode);
    CameraType->setText(TranslateText(QString::fromUtf8(label)));
    Render();
}

bool TD3DPreviewFrame::eventFilter(QObject *watched, QEvent *event)
{
    // The label opens the menu of view modes and camera places under itself.
    if (watched == CameraType && event->type() == QEvent::MouseButtonPress) {
        PopupCamera->popup(CameraType->mapToGlobal(QPoint(0, CameraType->height())));
        // The press ends here; the label does not get it as well.
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

TD3DPreviewFrame::~TD3DPreviewFrame()
{
    // The tree before the camera and the application, as they were made the other way round.
    if (FApp) FApp->SetFurnitureTree(nullptr);
    // The application has already let go of the tree, so it holds no pointer to a deleted one
    // while the rest is taken down.
    FTree.reset();
    FCamera.reset();
    FApp.reset();
}

// Calls may be nested: the inner one finds the preview's camera already active and leaves it so,
// and the outer one restores the earlier camera. If no camera was active before, the preview's
// stays active. The work must not delete the camera that was active, because it is activated again
// through the kept pointer.
template <class F> void TD3DPreviewFrame::WithCamera(F &&work)
{
    CCamera *kept = CCamera::ActiveCamera();
    if (FCamera) FCamera->Activate();
    work();
    if (kept && kept != FCamera.get()) kept->Activate();
}

// FApp is set only after Create succeeds, so a failure leaves the frame without an engine and the
// next call tries again. Once it is set, the camera and tree are made in the same run, which is
// why other methods can take FApp as a sign of all three.
bool TD3DPreviewFrame::EnsureEngine()
{
    if (FApp) return true;
    auto app = std::make_unique<CMyD3DApp>();
    // What it shows is dressed from the program's catalogue.
    app->Materials = ProgramMaterialLookups();
    FHost->SetApplication(app.get());
    // A side is never below 64: a host still 100 by 30 pixels before its layout gives a view of
    // 100 by 64.
    const RECT rect{0, 0, std::max(FHost->width(), 64), std::max(FHost->height(), 64)};
    if (app->Create(&rect, 1) != S_OK) {
        // The host must forget the application before the local pointer deletes it on return.
        FHost->SetApplication(nullptr);
        return false;
    }
    FApp = std::move(app);
    FCamera = std::make_unique<CCamera>(FApp.get());
    FApp->SetViewCamera(0, FCamera.get());
    // Starts solid; a mode read by ReadViewMode is not applied here.
    FApp->SetViewRenderMode(0, 0);
    FTree = std::make_unique<CFurnitureTree>(FApp.get());
    FApp->SetFurnitureTree(FTree.get());
    // The preview's own light from all round, outside the six lights' slots: half of what a
    // face facing a light shows, so that an item shows about its colours at the editors' light
    // (0.3 and 0.6) and never goes black, whatever the six lights are set to.
    D3DLIGHT7 round;
    InitLight(round, D3DLIGHT_DIRECTIONAL, 0, -1, 0);
    round.dcvAmbient = {PreviewAmbient, PreviewAmbient, PreviewAmbient, 0};
    round.dcvDiffuse = round.dcvSpecular = {0, 0, 0, 0};
    FApp->BaseLight = round;
    // This call and SetCameraPlace below draw through FApp and the camera, so they come after both
    // are in place.
    SetupLights(0.6);
    FHost->LayoutViews();
    SetCameraPlace(5);
    return true;
}

void TD3DPreviewFrame::ClearScene()
{
    if (!FTree) return;
    FTree->DeleteAll();
    Render();
}

// A tree that already has its information tree gets it back unchanged, so the parts are connected
// and the message box subscribed once per information tree.
TInfoFurnitureTree *TD3DPreviewFrame::EnsureInfoTree()
{
    if (!FTree) return nullptr;
    if (TInfoFurnitureTree *info = InfoFurniture::FindInfoTree(FTree.get())) return info;
    TInfoFurnitureTree *info = InfoFurniture::CreateInfoTree(FTree.get());
    if (!info) return nullptr;
    InfoAnalysis::ConnectPanelAnalysis(*info);
    info->Parts.Catalogue = &Catalogue::InfoTreeCatalogue();
    info->Parts.Regimes = &Regime::InfoTreeRegimes();
    info->Parts.RenderMeshes = &Regime::InfoTreeRenderMeshes();
    info->Parts.MaterialRows = &Catalogue::InfoTreeMaterialRows();
    info->Parts.MeshGroups = &Regime::InfoTreeMeshGroups();
    // May have been set by SetProgress before this tree existed; null means no progress.
    info->Parts.Progress = FProgress;
    // The link is kept in FInfoLinks for as long as the frame lives.
    FInfoLinks.push_back(info->Notices.Telling.Subscribe(
        [this](const QString &text) { ShowMessage(this, QMessageBox::Information, QString(), text); }));
    return info;
}

// Remembers the pointer for an information tree made later and hands it to one that exists. The
// frame does not own the object, so it must live until another one or null is set.
void TD3DPreviewFrame::SetProgress(InfoFurniture::IInfoProgress *progress)
{
    FProgress = progress;
    if (TInfoFurnitureTree *info = FTree ? InfoFurniture::FindInfoTree(FTree.get()) : nullptr) info->Parts.Progress = progress;
}

// A missing engine raises an error here instead of giving false. Nothing is drawn; the loaded
// scene shows at the next Render.
bool TD3DPreviewFrame::LoadModel(const QString &name)
{
    NK_CHECK_TEXT(FTree != nullptr, "m_furniture_tree");
    NK_CHECK_TEXT(FApp != nullptr, "m_pd3dApp");
    NK_CHECK_TEXT(FCamera != nullptr, "m_pCamera");
    QByteArray stream, payload;
    // Both the look-up and the unpacking finish before the tree is touched, which is why a false
    // result leaves the scene unchanged.
    if (!GResourse::Load(name.toLatin1().constData(), stream) || !UnpackModelStream(stream, payload)) return false;
    InfoInstrument::TINodeMemory memory(FTree.get(), nullptr);
    auto cursor = InfoFurniture::TMemoryCursor::ForRead(payload);
    // Options 0 (every image). Our scenes are written by objgen in the present objects format,
    // which version 0 reads. The sample's own regime switch shows no progress window: a
    // sample's preview is given none.
    WithCamera([&] { memory.Memory(&cursor, InfoFurniture::MEMORY_READ, 0, 0); });
    return true;
}

void TD3DPreviewFrame::SetupLights(double intensity)
{
    if (!FApp || intensity < 0 || float(intensity) > 0.6f) return;
    const float x = float(intensity);
    // i / 2 picks the axis and the parity of i the side. Light 0 stands at (1000, 0, 0) and shines
    // along (-1000, 0, 0); light 3 stands at (0, -1000, 0) and shines along (0, 1000, 0).
    for (uint32_t i = 0; i < 6; ++i) {
        const float s = (i % 2 == 0) ? 1000.f : -1000.f;
        const D3DVECTOR p{i / 2 == 0 ? s : 0, i / 2 == 1 ? s : 0, i / 2 == 2 ? s : 0};
        D3DLIGHT7 light;
        InitLight(light, D3DLIGHT_DIRECTIONAL, -p.x, -p.y, -p.z);
        light.dvPosition = p;
        light.dcvDiffuse = {x, x, x, 0};
        light.dcvAmbient = {x, x, x, 0};
        light.dcvSpecular = {0, 0, 0, 0};
        FApp->SetLight(i, light);
    }
    Render();
}

// The mode is stored and the label set even without an engine; only the drawing is skipped then.
void TD3DPreviewFrame::SetViewMode(int mode)
{
    // Indexed by mode - 1 and giving the engine's own numbers, which differ from the stored ones:
    // mode 2, wireframe, is render mode 1. Changing the order here would change what saved
    // settings mean.
    static const struct {
        int Render;
        const char *Label;
    } modes[] = {{0, "Заливка"}, {1, "Каркас"}, {3, "Чертёж"}};
    if (mode < 1 || mode > 3) return;
    FViewMode = mode;
    TIniFile(Settings::SettingsFileName()).WriteInteger(kSection, kKey, mode);
    CameraType->setText(TranslateText(QString::fromUtf8(modes[mode - 1].Label)));
    if (!FApp) return;
    FApp->SetViewRenderMode(0, modes[mode - 1].Render);
    Render();
}

void TD3DPreviewFrame::ReadViewMode()
{
    // A damaged value must not keep the catalogue editor from opening.
    FViewMode = ParseViewMode(TIniFile(Settings::SettingsFileName()).ReadString(kSection, kKey, QStringLiteral("1")));
}

void TD3DPreviewFrame::SetCameraPlace(int place)
{
    if (!FCamera) return;
    // k = 3.3, h = 1.65 and c is about 1.904. As 0.577 is close to 1/√3, the corner eye (c, c, -c)
    // is also about 3.3 from the origin.
    const float k = kDistance, h = k / 2, c = 0.577f * k;
    struct TPlace {
        D3DVECTOR Eye, Target, Up;
        int Projection;
        const char *Label;
    } const places[] = {
        {{0, k, 0}, {0, 0, 0}, {0, 0, 1}, 1, "Сверху"},     {{0, h, -k}, {0, h, 0}, {0, 1, 0}, 1, "Спереди"},
        {{-k, h, 0}, {0, h, 0}, {0, 1, 0}, 1, "Слева"},     {{k, h, 0}, {0, h, 0}, {0, 1, 0}, 1, "Справа"},
        {{0, h, k}, {0, h, 0}, {0, 1, 0}, 1, "Сзади"},      {{c, c, -c}, {0, 0, 0}, {-0.577f, 0.577f, 0.577f}, 1, "Ортография"},
        {{c, c, -c}, {0, 0, 0}, {-0.577f, 0.577f, 0.577f}, 0, "Перспектива"},
        {{0, -k, 0}, {0, 0, 0}, {0, 0, 1}, 1, "Снизу"},
    };
    if (place < 0 || place > 7) return;
    const TPlace &p = places[place];
    D3DVECTOR eye = p.Eye, target = p.Target;
    // An orthographic view the user turned keeps what it looks at and how far.
    const D3DVECTOR dir = p.Target - p.Eye;
    // Going to perspective, or coming from it, takes the table's eye and target. Otherwise only
    // the direction comes from the table: for the front, dir is (0, 0, 3.3), so a target of (1, 2,
    // 0) at distance 6.6 gives a factor of 2 and the eye (1, 2, -6.6).
    if (place != 6 && FCamera->m_iProjection == 1 && Length(FCamera->m_vDir) > 0) {
        const float d = FCamera->Distance();
        target = FCamera->m_vTarget;
        eye = target - (d / Length(dir)) * dir;
    }
    WithCamera([&] { FCamera->SetViewAndProjection(p.Projection, eye, target, p.Up, 0.01f, 100); });
    CameraType->setText(TranslateText(QString::fromUtf8(p.Label)));
    // Fits the view to the scene and draws it, so no separate Render is needed.
    ZoomToExtents();
}

QImage TD3DPreviewFrame::RenderPicture(int width, int height)
{
    if (!FApp || !FTree || !RenderService) return {};
    QImage picture;
    WithCamera([&] { picture = RenderService(FApp.get(), FTree.get(), width, height); });
    // The service worked on this same application, so the view is drawn again before the picture
    // is handed back.
    Render();
    return picture;
}

// Does not draw; the caller follows with Render. The camera is given the host's size, at least 64
// each way, after the new projection is set.
void TD3DPreviewFrame::SetCameraView(int projection, const D3DVECTOR &eye, const D3DVECTOR &target, const D3DVECTOR &up,
                                     float nearPlane, float farPlane)
{
    if (!FCamera) return;
    WithCamera([&] {
        FCamera->SetViewAndProjection(projection, eye, target, up, nearPlane, farPlane);
        FCamera->Resize(uint32_t(std::max(FHost->width(), 64)), uint32_t(std::max(FHost->height(), 64)));
    });
}

void TD3DPreviewFrame::ZoomToExtents()
{
    if (!FApp) return;
    WithCamera([&] { FApp->ZoomToExtents(0); });
    Render();
}

// Does nothing without an engine, so callers need no test of their own.
void TD3DPreviewFrame::Render()
{
    if (!FApp) return;
    WithCamera([&] { FApp->Render(); });
}

void TD3DPreviewFrame::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // Sizes from before the engine exists need no keeping, as EnsureEngine reads the host's size
    // itself.
    if (!FApp) return;
    const RECT rect{0, 0, std::max(FHost->width(), 64), std::max(FHost->height(), 64)};
    FApp->SetViewRect(0, &rect);
    FHost->LayoutViews();
    // The rectangle starts at 0, 0, so right and bottom are its width and height. The camera must
    // follow the view's new size before the redraw.
    WithCamera([&] { FCamera->Resize(uint32_t(rect.right), uint32_t(rect.bottom)); });
    Render();
}

}
