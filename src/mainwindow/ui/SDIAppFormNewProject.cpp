// The new project's room and cameras: the new-project dialog and its host in the window.
#include "engine/Camera.h"
#include "engine/MyD3DApp.h"
#include "framework/Paths.h"
#include "framework/Translate.h"
#include "regimes/ViewRegime.h"
#include "mainwindow/ui/NewProjectDlg.h"
#include "mainwindow/ui/SDIAppForm.h"
#include "mainwindow/ui/ViewCommands.h"
#include "startup/Translation.h"
#include "viewtools/ui/LightFrames.h"
#include "walls/ui/RoomsMode.h"

void TSDIAppForm::WireNewProject()
{
    TNewProjectHost host;
    host.WallList = [this]() -> CWallList * { return FRooms ? &FRooms->List() : nullptr; };
    host.Rebuild3D = [this] {
        if (FRooms) FRooms->Rebuild3D();
    };
    host.FitViews = [this] {
        const uint32_t noted = uint32_t(FD3DApp->ActiveView);
        for (uint32_t view = 0; view < 4; ++view) {
            FD3DApp->SelectView(view);
            const CCamera *camera = CCamera::ActiveCamera();
            if (!camera || camera->m_iProjection != 1) continue;
            FD3DApp->ZoomToExtents(0);
            SetCameraTool(CAMERA_ZOOM_OUT);
        }
        FD3DApp->SelectView(noted);
    };
    host.PlaceCamera = [this](const TNewProjectCamera &camera) {
        const uint32_t noted = uint32_t(FD3DApp->ActiveView);
        FD3DApp->SelectView(0);
        FViewCommands->ApplyViewPreset(QStringLiteral("Перспектива"), true, camera.Eye, camera.Target, {0, 1, 0});
        FD3DApp->SelectView(noted);
        FD3DApp->Render();
    };
    host.OpenProject = [this] { OpenPrjClick(); };
    host.EnableMainWindow = [this](bool enabled) { setEnabled(enabled); };
    host.SetRegime = [this](uint32_t regime) {
        Regime::SetRegime(FD3DApp.get(), regime);
        Regime::ProbeRegime(FD3DApp.get());
    };
    host.SelectDefaultScheme = [this] {
        if (FLightCreate) FLightCreate->SelectDefaultScheme();
    };
    host.StartCurveEditor = [this] {
        // A new project shows its perspective view alone: the top view comes back first.
        if (ViewMaximized()) BtnZoomWindowClick();
        FD3DApp->SelectView(2);
        AngleClick();
    };
    host.Settings = Paths::Join(QStringLiteral("settings.ini"));
    FNewProjectDlg = new TNewProjectDlg(std::move(host), this);
    // The coverings of new rooms as the last run left them, for every way a new project starts
    // (the start window's buttons build one without the dialog).
    FNewProjectDlg->LoadDefaultMaterials();
    FNewProjectDlg->RefreshMaterialPreviews();
}

bool TSDIAppForm::ShowNewProjectDlg(std::function<void()> replace)
{
    if (!FNewProjectDlg || !ShowNewProjectDialog) return false;
    FNewProjectDlg->LoadDefaultMaterials();
    FNewProjectDlg->RefreshMaterialPreviews();
    FNewProjectDlg->OpenToReplace(std::move(replace));
    return true;
}

void TSDIAppForm::StartNewProject()
{
    // The dialog's choices, without the dialog.
    if (!FNewProjectDlg || !ShowNewProjectDialog) return;
    FNewProjectDlg->LoadDefaultMaterials();
    FNewProjectDlg->CreateBtnClick();
}
