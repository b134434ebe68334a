// The scene behind the views: the 3D application, its cameras and lights, the scene tree and
// the document's parts, and their reset for a new project.
#include "mainwindow/ui/SDIAppForm.h"
#include "drafts/ui/DraftWindowForm.h"
#include "scene/FurnitureAbout.h"
#include "infotree/InfoNode.h"
#include "fittings/MasterFurniture.h"
#include "framework/Paths.h"
#include "dimensions/ui/FrameMechanic.h"
#include "pricing/ui/SimplePriceMakingDlg.h"
#include "viewtools/ui/RotatorFrame.h"
#include "modelling/ui/SmoothFrame.h"
#include "regimes/ui/RegimeCommands.h"
#include "walls/ui/RoomsMode.h"

#include "catalogue/MaterialLookup.h"
#include "controls/ui/MessageBox.h"
#include "editing/SceneClipboard.h"
#include "editing/LightShkaf.h"
#include "editing/SceneEdit.h"
#include "engine/Camera.h"
#include "engine/Controler.h"
#include "engine/MyD3DApp.h"
#include "engine/SceneDrawing.h"
#include "engine/ui/ViewHost.h"
#include "framework/Translate.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "mainwindow/EditCommands.h"
#include "mainwindow/TextureLookup.h"
#include "mainwindow/ui/ObjectParamDlg.h"
#include "mainwindow/ui/SDIAppFormCommon.h"
#include "scene/FurnitureTree.h"
#include "scene/SceneServices.h"
#include "sketcher/ui/ViewSketcher.h"
#include "raytracer/ui/BackgroundFrame.h"
#include "mainwindow/ui/ToolPages.h"
#include "startup/TextureIndex.h"
#include "viewtools/ToolTabs.h"

#include <QProgressBar>
#include <algorithm>
#include <climits>

namespace {
constexpr int PresetPerspective = 0, PresetTop = 1, PresetFront = 2, PresetLeft = 3;
constexpr float RoomLightAmbient = 0.4f;
}

// The scene's messages (a model that cannot be read, a group that cannot be undone).
void TSDIAppForm::TSceneHost::ShowSceneMessage(const QString &text)
{
    ::ShowMessage(&FForm, QMessageBox::Warning, TranslateText(QStringLiteral("Ошибка")), text);
}

QString TSDIAppForm::TSceneHost::FindSceneTexture(const QString &name) { return TextureIndex().FindTexturePath(name); }

bool TSDIAppForm::TSceneHost::MeshEditingActive()
{
    return FForm.FToolPages && FForm.FToolPages->IsToolTabActive(ViewTools::tcEditMesh);
}

void TSDIAppForm::TSceneHost::ReadProgress(std::size_t bytesRead)
{
    if (FForm.MainProgressBar) FForm.MainProgressBar->setValue(int(std::min<std::size_t>(bytesRead, INT_MAX)));
}

void TSDIAppForm::BuildScene()
{
    FD3DApp = std::make_unique<CMyD3DApp>();
    // The document's meshes, walls and drafts take their materials from the program's catalogue.
    FD3DApp->Materials = Catalogue::ProgramMaterialLookups();
    FD3DApp->BeginUpdate();
    FDrawPanel->SetApplication(FD3DApp.get());
    const int w = std::max(FDrawPanel->width(), 64), h = std::max(FDrawPanel->height(), 64);
    // Four views at start; the layout dialog of the view tools offers the others.
    FBars.PlaceLayout(4, w, h);
    RECT rects[4];
    for (int i = 0; i < 4; ++i) rects[i] = {0, 0, w / 2, h / 2};
    if (FD3DApp->Create(rects, 4) != S_OK) qCWarning(lcMainWindow) << "the views could not be created";
    for (size_t i = 0; i < 4; ++i) {
        FCameraStore[i] = std::make_unique<CCamera>(FD3DApp.get());
        FViewCameras[i] = FCameraStore[i].get();
        FD3DApp->SetViewCamera(uint32_t(i), FViewCameras[i]);
    }
    // The room's own light from above: its ambient and diffuse parts sum to one, so a surface
    // facing it shows its material's colour and one turned away keeps the ambient share. It is
    // not a slot of the lamps: placing and removing lamps leave it alone.
    D3DLIGHT7 light;
    InitLight(light, D3DLIGHT_DIRECTIONAL, 0.3f, -1, 0.5f);
    light.dcvAmbient = {RoomLightAmbient, RoomLightAmbient, RoomLightAmbient, 0};
    light.dcvDiffuse = {1 - RoomLightAmbient, 1 - RoomLightAmbient, 1 - RoomLightAmbient, 0};
    FD3DApp->BaseLight = light;

    FDocument = std::make_unique<TProjectDocument>(*FD3DApp, FViewCameras);
    FFurnitureTree = &FDocument->DocumentTree();
    FControler = std::make_unique<CControler>();
    FControler->m_pApp = FD3DApp.get();
    FFurnitureTree->SetController(FControler.get());
    FD3DApp->SetFurnitureTree(FFurnitureTree);
    FSceneClipboard = std::make_unique<SceneClipboard>(FFurnitureTree, FD3DApp.get());
    FSceneInput = std::make_unique<TSceneTreeInput>(FFurnitureTree);
    InstallTextureIndex();
    FFurnitureTree->SetSceneHost(&FSceneHost);
    if (UndoRedo::TCStackUndoRedo *stack = UndoRedo::GetUndoStack()) {
        const auto follow = [this](UndoRedo::TCAUndoRedo *) { UpdateUndoRedoCommands(); };
        stack->OnAfterUndo = stack->OnAfterRedo = stack->OnAfterEndAdd = stack->OnAfterChange = follow;
    }
    FDocument->CurrentLayout = [this] { return FBars.Layout; };
    FDocument->ApplyLayout = [this](int layout) { ApplyLayout(layout); };
    FDocument->RenderPreview = [this] { return RenderPreview(); };
    FDocument->File.OnMessage = [this](const QString &text) { ShowFileMessage(text); };
    WireInfoTree();
    FObjectParamDlg->Bind(FD3DApp.get(), FFurnitureTree);
    WireInput();
    WireRooms();
    WireObjectsCatalogue();
    WireViewTools();
    WireRender();
    Regime::InstallRegimeCommands(*this, FD3DApp.get(), FFurnitureTree);
    WireRegimeCommands();
    AdoptToolBarCommands();
    WireTips();
    WireNewProject();
    WireStartDialog();
    WireObjectList();
    WireWorkModes();
    WireShowCommands();
    BuildModePages();
    WireDialogs();
    WirePricing();
    WireNumbers();
    WireRoomPrints();
    WireAnimation();
    WireOrderCommands();
    // The draft window lives from start-up, hidden: no command shows it, its drafts travel with
    // every project.
    FDraftWindow = new Drafts::TDraftWindowDlg(FDocument->Drafts, Paths::ProgramFolder(), this, FD3DApp->Materials);
    // The drill holes of the fittings on an object, each with its fitting's world matrix.
    FDraftWindow->FittingHolesOf = [](CFurnitureNode *node) {
        std::vector<Drafts::TFittingHole> holes;
        TInfoFurnitureNode *info = node ? GetInfoNode(node) : nullptr;
        if (!info) return holes;
        std::vector<TMasterFurniture *> fittings;
        TMasterFurniture::CollectOnNode(info, fittings, 0, true, -1);
        for (TMasterFurniture *m : fittings) {
            CFurnitureNode *own = m->FNode ? m->FNode->GetEngineNode() : nullptr;
            const D3DMATRIX world = own ? own->GetAbout()->m_mWorld : IdentityMatrix();
            for (unsigned i = 0; i < m->GetHoleCount(); ++i)
                if (const TMasterFurniture::THoleFurniture *h = m->GetHole(i))
                    holes.push_back({h->Direction, h->Point, h->Diameter, h->Length, h->Removal, world});
        }
        return holes;
    };
    // The fittings on the object's chain but on none of its own figures, drawn with it.
    FDraftWindow->FittingNodesOf = [](CFurnitureNode *node) {
        std::vector<CFurnitureNode *> nodes;
        TInfoFurnitureNode *info = node ? GetInfoNode(node) : nullptr;
        if (!info) return nodes;
        std::vector<TMasterFurniture *> fittings;
        TMasterFurniture::CollectOnNode(info, fittings, 0, true, -1);
        for (TMasterFurniture *m : fittings)
            if (!m->FindFigureOfNode(info, false, -1) && m->FindFigureOfNode(info, true, -1))
                if (CFurnitureNode *own = m->FNode ? m->FNode->GetEngineNode() : nullptr) nodes.push_back(own);
        return nodes;
    };
    WireNodeFrames();

    ClearProject();
    DrawPanelResize();
    FD3DApp->EndUpdate();
}

void TSDIAppForm::SetCameraPreset(int view, int preset)
{
    CCamera *camera = FViewCameras[size_t(view)];
    if (!camera) return;
    FD3DApp->SelectView(uint32_t(view));
    const float d = float(FSceneExtent) * 0.5f;
    switch (preset) {
    case PresetTop:
        FD3DApp->SetViewName(uint32_t(view), TranslateText(QStringLiteral("Сверху")));
        camera->SetViewAndProjection(1, {0, d, 0}, {0, 0, 0}, {0, 0, 1}, 0.1f, 1000);
        break;
    case PresetFront:
        FD3DApp->SetViewName(uint32_t(view), TranslateText(QStringLiteral("Спереди")));
        camera->SetViewAndProjection(1, {0, 1, -d}, {0, 1, 0}, {0, 1, 0}, 0.1f, 1000);
        break;
    case PresetLeft:
        FD3DApp->SetViewName(uint32_t(view), TranslateText(QStringLiteral("Слева")));
        camera->SetViewAndProjection(1, {-d, 1, 0}, {0, 1, 0}, {0, 1, 0}, 0.1f, 1000);
        break;
    default:
        FD3DApp->SetViewName(uint32_t(view), TranslateText(QStringLiteral("Перспектива")));
        camera->SetViewAndProjection(0, {-d * 0.5f, d * 0.4f, -d * 0.6f}, {0, 1, 0}, {0, 1, 0}, 0.1f, 1000);
        break;
    }
}

void TSDIAppForm::ClearProject()
{
    if (!FD3DApp) return;
    FD3DApp->BeginUpdate();
    struct {
        int view, mode, preset;
    } const presets[] = {{3, 0, PresetPerspective}, {2, 1, PresetTop}, {1, 1, PresetFront}, {0, 0, PresetPerspective}};
    for (const auto &p : presets) {
        FD3DApp->SetViewRenderMode(uint32_t(p.view), p.mode);
        SetCameraPreset(p.view, p.preset);
    }
    if (UndoRedo::GetUndoStack()) UndoRedo::ClearUndo();
    FMaximize.Reset(); // the next maximise snapshots the new document's views
    FFurnitureTree->DeselectAll();
    FFurnitureTree->CancelPendingInsert();
    FFurnitureTree->DeleteAll();
    FDocument->Clear();
    if (FrameMechanic1) FrameMechanic1->ClearAll();
    if (FBackPropForm) FBackPropForm->RayTraceBackFrm1->SetNewProjectDefaults();
    // The accompanying items chosen for the last project go with it.
    if (FPriceDlg) FPriceDlg->TakeProjectLines(FDocument->PriceInfoLines);
    if (FRooms) FRooms->Reset();
    if (FSketcher) FSketcher->ClearSketches();
    if (frmRotator1) frmRotator1->ClearBodies();
    if (fSmooth1) fSmooth1->EndSmoothing();  // its meshes go with the scene
    RefreshObjectList();
    FD3DApp->EndUpdate();
}
