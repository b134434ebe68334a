/*
 * Builds the view commands once in the constructor and carries them out on the application's
 * active view. Each action is found again by its object name, and most of them appear both in the
 * pop-up and in a menu or on the tool bar as one shared QAction. A direction first keeps the old
 * camera in FFree, then goes through ApplyViewPreset and AlignAll; a projection change uses
 * ApplyViewPreset alone, where the kept camera can come back. The camera tools instead set a
 * lasting tool through SetCameraTool and share state with the engine through CameraToolsHost.
 */
#include "mainwindow/ui/ViewCommands.h"

#include "engine/Camera.h"
#include "engine/Grid.h"
#include "engine/MyD3DApp.h"
#include "engine/ui/ViewHost.h"
#include "framework/Translate.h"
#include "mainwindow/ui/MainToolBar.h"
#include "mainwindow/ui/SDIAppForm.h"
#include "startup/Translation.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>

namespace {
// The grid of a view lies in the plane the view looks at (0 front, 1 floor, 2 side).
void SetGridPlane(uint32_t view, int plane)
{
    // Views without a grid are skipped, so callers need not check the index.
    if (view < Grids().size()) Grids()[view]->SetPlane(uint8_t(plane));
}

// The object name is the key for later findChild lookups. With a null menu the action belongs to
// the owner alone and appears in no menu.
QAction *AddCommand(QWidget *owner, QMenu *menu, const char *name, const QString &caption)
{
    auto *a = new QAction(caption, owner);
    a->setObjectName(QString::fromLatin1(name));
    if (menu) menu->addAction(a);
    return a;
}
}

TViewCommands::TViewCommands(TSDIAppForm &form, TMainToolBar *bar) : QObject(&form), FForm(form)
{
    FPopup = new QMenu(&form);
    FPopup->setObjectName(QStringLiteral("PopupCamera"));
    QMenu *view = form.menuBar()->addMenu(NkText("&Вид"));
    view->setObjectName(QStringLiteral("mmaView"));
    const struct {
        const char *name;
        TViewDirection direction;
    } directions[] = {{"ByTop", TViewDirection::Top},   {"ByBottom", TViewDirection::Bottom},
                      {"ByFront", TViewDirection::Front}, {"ByBack", TViewDirection::Back},
                      {"ByLeft", TViewDirection::Left},  {"ByRight", TViewDirection::Right}};
    for (const auto &d : directions) {
        QAction *a = AddCommand(&form, FPopup, d.name, NkText(DirectionCaption(d.direction)));
        // The same action goes into both menus, so one connection serves both places.
        view->addAction(a);
        // The direction is captured by value because the local table is gone once the constructor
        // returns.
        connect(a, &QAction::triggered, this, [this, direction = d.direction] { Direction(direction); });
    }
    FPopup->addSeparator();
    view->addSeparator();
    for (const auto &[name, caption, perspective] :
         {std::tuple{"ByPerspective", NkText("Перспектива"), true}, std::tuple{"ByOrthographic", NkText("Ортография"), false}}) {
        QAction *a = AddCommand(&form, FPopup, name, caption);
        view->addAction(a);
        connect(a, &QAction::triggered, this, [this, perspective] { Projection(perspective); });
    }
    FPopup->addSeparator();
    view->addSeparator();
    const struct {
        const char *name;
        QString caption;
        int mode;
    } modes[] = {{"BySolid", NkText("Заливка"), 0},
                 {"ByWireframe", NkText("Каркас"), 1},
                 {"ByPlot", NkText("Чертёж"), 3}};
    for (const auto &m : modes) {
        QAction *a = AddCommand(&form, FPopup, m.name, m.caption);
        view->addAction(a);
        connect(a, &QAction::triggered, this, [this, mode = m.mode] { RenderMode(mode); });
    }
    view->addSeparator();

    // The camera tools: at most one down; raising one goes back to the objects mode.
    auto *tools = new QActionGroup(this);
    // ExclusiveOptional lets a click on the tool that is down raise it; plain exclusivity would
    // always keep one tool down and the way back to the objects mode would never run.
    tools->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    const struct {
        const char *name, *icon;
        QString hint;
        int kind;
    } cameraTools[] = {{"BtnZoom", "zoom-in-symbolic", NkText("Масштабирование Alt+Z"), CAMERA_ZOOM},
                       {"BtnZoomArea", "nk-zoom-area", NkText("Показать область Ctrl+W"), CAMERA_ZOOM_AREA},
                       {"BtnSlide", "nk-pan", NkText("Перемещение Ctrl+P"), CAMERA_PAN},
                       {"BtnUnknown", "view-grid-symbolic", NkText("Масштабирование во всех окнах"), CAMERA_ZOOM},
                       {"BtnRotate", "nk-orbit", NkText("Вращение Ctrl+R"), CAMERA_ROTATE}};
    for (const auto &t : cameraTools) {
        QAction *a = AddCommand(&form, view, t.name, t.hint);
        a->setToolTip(t.hint);
        a->setCheckable(true);
        tools->addAction(a);
        bar->AddButton(a->objectName(), a, QString::fromLatin1(t.icon));
        if (t.kind == CAMERA_ROTATE)
            connect(a, &QAction::triggered, this, [this, a] { RotateClick(a); });
        else
            connect(a, &QAction::triggered, this, [this, a, kind = t.kind] { CameraToolClick(a, kind); });
    }
    // The zoom tool's drag zooms every view's camera while "Масштабирование во всех окнах" is down.
    QAction *zoomAll = form.findChild<QAction *>(QStringLiteral("BtnUnknown"));
    // BtnZoom and BtnUnknown both start CAMERA_ZOOM, so the checked state of this action is what
    // tells a zoom in all views from a zoom in one. It is read at each call, and the action must
    // already exist here.
    CameraToolsHost().ZoomAllViews = [zoomAll] { return zoomAll->isChecked(); };
    const struct {
        const char *name, *icon;
        QString hint;
        void (TViewCommands::*run)();
    } fits[] = {{"BtnAlignSel", "zoom-fit-best-symbolic", NkText("Показать выделенные"), &TViewCommands::AlignSelected},
                {"BtnAlignAll", "zoom-original-symbolic", NkText("Показать все Ctrl+Shift+W"), &TViewCommands::AlignAll}};
    for (const auto &f : fits) {
        QAction *a = AddCommand(&form, view, f.name, f.hint);
        a->setToolTip(f.hint);
        bar->AddButton(a->objectName(), a, QString::fromLatin1(f.icon));
        connect(a, &QAction::triggered, this, f.run);
    }
    for (const auto &[name, caption, command] : {std::tuple{"BtnZoomIn", NkText("Приблизить"), int(CAMERA_ZOOM_IN)},
                                                 std::tuple{"BtnZoomOut", NkText("Отодвинуть"), int(CAMERA_ZOOM_OUT)}}) {
        QAction *a = AddCommand(&form, nullptr, name, caption);
        a->setVisible(false); // the form keeps them hidden
        connect(a, &QAction::triggered, this, [this, command] { Zoom(command); });
    }
}

void TViewCommands::ApplyViewPreset(const QString &caption, bool perspective, D3DVECTOR eye, D3DVECTOR target,
                                    D3DVECTOR up)
{
    CMyD3DApp *app = FForm.D3DApp();
    if (!app) return;
    // Restore runs before the camera is set, so that a kept pose can take the place of the one
    // passed in.
    FFree.Restore(caption, eye, target, up);
    const uint32_t view = uint32_t(app->ActiveView);
    CCamera *camera = app->GetViewCamera(view);
    if (!camera) return;
    // The projection code is 0 for perspective and 1 for orthographic.
    camera->SetViewAndProjection(perspective ? 0 : 1, eye, target, up, 0.1f, 1000.0f);
    const RECT r = app->Views[view].Rect;
    // An empty or inverted rectangle is clamped to 0; a width of -5 cast straight to unsigned
    // would become a huge size.
    camera->Resize(unsigned(std::max(0, r.Width())), unsigned(std::max(0, r.Height())));
    app->SetViewName(view, TranslateText(caption));
    app->RenderAllViews = false;
    app->Render();
}

void TViewCommands::Direction(TViewDirection direction)
{
    CMyD3DApp *app = FForm.D3DApp();
    if (!app) return;
    const uint32_t view = uint32_t(app->ActiveView);
    CCamera *camera = app->GetViewCamera(view);
    if (!camera) return;
    // The pose must be kept before ApplyViewPreset overwrites the camera, or there would be
    // nothing to take back later.
    FFree.Keep(app->GetViewName(view), camera->m_vEye, camera->m_vTarget, camera->m_vUp);
    const TCameraPose pose{camera->m_vEye, camera->m_vTarget, camera->m_vUp, camera->m_vDir};
    const CCamera *active = CCamera::ActiveCamera();
    // Only an orthographic active camera hands its pose to the placement. Going from perspective
    // to Top passes null; a following Left then finds projection 1 and passes the pose of the Top
    // view.
    const bool keepTarget = active && active->m_iProjection == 1;
    const TViewPlacement p = DirectionPlacement(direction, FForm.SceneExtent(), keepTarget ? &pose : nullptr);
    SetGridPlane(view, p.GridPlane);
    ApplyViewPreset(QString::fromUtf8(DirectionCaption(direction)), false, p.Eye, p.Target, p.Up);
    // The preset gives the viewing direction; this fits the scene into the view and renders again.
    AlignAll();
}

void TViewCommands::Projection(bool perspective)
{
    CMyD3DApp *app = FForm.D3DApp();
    if (!app) return;
    CCamera *camera = app->GetViewCamera(uint32_t(app->ActiveView));
    if (!camera) return;
    SetGridPlane(uint32_t(app->ActiveView), 1);
    // The camera's own eye, target and up are passed, so the view changes projection without
    // moving unless Restore supplies a kept pose.
    ApplyViewPreset(perspective ? QStringLiteral("Перспектива") : QStringLiteral("Ортография"), perspective,
                    camera->m_vEye, camera->m_vTarget, camera->m_vUp);
}

// The menus pass 0 for filled, 1 for wireframe and 3 for drawing; the mode belongs to the active
// view only.
void TViewCommands::RenderMode(int mode)
{
    CMyD3DApp *app = FForm.D3DApp();
    if (!app) return;
    app->SetViewRenderMode(uint32_t(app->ActiveView), mode);
    app->RenderAllViews = false;
    app->Render();
}

void TViewCommands::AlignAll()
{
    CMyD3DApp *app = FForm.D3DApp();
    // Only the camera of the active view is fitted.
    if (!app || CCamera::ActiveCamera() != app->GetViewCamera(uint32_t(app->ActiveView))) return;
    // The fit must come before the zoom step, since fitting afterwards would discard the margin.
    app->ZoomToExtents(0);
    SetCameraTool(CAMERA_ZOOM_OUT); // a margin around the scene
    app->Render();
}

// Has the same guard as AlignAll but no zoom-out step, so the selection gets no extra margin.
void TViewCommands::AlignSelected()
{
    CMyD3DApp *app = FForm.D3DApp();
    if (!app || CCamera::ActiveCamera() != app->GetViewCamera(uint32_t(app->ActiveView))) return;
    app->ZoomToExtents(4);
    app->Render();
}

// Runs a single zoom step: no button goes down and no other mode is raised, unlike
// CameraToolClick.
void TViewCommands::Zoom(int command)
{
    CMyD3DApp *app = FForm.D3DApp();
    if (!app || !CCamera::ActiveCamera()) return;
    SetCameraTool(command);
    app->RenderAllViews = false;
    app->Render();
}

void TViewCommands::CameraToolClick(QAction *button, int kind)
{
    if (!FForm.D3DApp() || !CCamera::ActiveCamera()) return;
    // Qt has already flipped the check state when triggered arrives, so checked means the tool was
    // just taken and unchecked means it was just put back.
    if (button->isChecked()) {
        // The camera list is refreshed at each start of a tool, so the zoom in all views works on
        // the cameras the views have now.
        TakeViewCameras();
        SetCameraTool(kind);
        FForm.RaiseModesForCameraTool(button->objectName() == QLatin1String("BtnUnknown"));
        return;
    }
    SetCameraTool(0);
    FForm.Command("BtnObjects")->setChecked(true);
}

void TViewCommands::RotateClick(QAction *button)
{
    if (!FForm.D3DApp()) return;
    if (!button->isChecked()) {
        SetCameraTool(0);
        FForm.Command("BtnObjects")->setChecked(true);
        return;
    }
    // Its tip comes with the button going down (the tips' own wiring).
    SetCameraTool(CAMERA_ROTATE);
    FForm.RaiseModesForCameraTool(false);
}

void TViewCommands::TakeViewCameras()
{
    std::vector<CCamera *> &cameras = CameraToolsHost().AllViewCameras;
    // Clearing first drops the pointers gathered at the previous click. Views without a camera are
    // skipped, so the list may hold fewer than four.
    cameras.clear();
    for (int view = 0; view < 4; ++view)
        if (CCamera *camera = FForm.ViewCamera(view)) cameras.push_back(camera);
}

void TViewCommands::OpenPopup(int panelX, int panelY)
{
    // The point is relative to the draw panel, while popup expects screen coordinates.
    FPopup->popup(FForm.DrawPanel()->mapToGlobal(QPoint(panelX, panelY)));
}
