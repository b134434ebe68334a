/*
 * Connects one document's wall list to the 3D application, the tool pages and the main window's
 * callbacks. The constructor fills the service table first, then creates the list that works
 * through it, then the pages that edit the list, and last hooks painting and regime events; the
 * destructor takes those application hooks off again. Mouse and key input is translated and passed
 * to the list, while the paint hooks read the same list to draw the flat plan, the 3D nodes and
 * the room labels. A new opening waits in the list, marked as pending, until a click places it.
 * After a project is read, Rebuild3D must run to replace the plan nodes that came with the scene.
 */
#include "walls/ui/RoomsMode.h"

#include "editing/SceneEdit.h"
#include "engine/Camera.h"
#include "engine/MouseModes.h"
#include "engine/MyD3DApp.h"
#include "framework/Translate.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "regimes/ViewRegime.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureBrush.h"
#include "scene/FurnitureTree.h"
#include "walls/OpeningProducts.h"
#include "walls/WallScene.h"
#include "controls/ui/FloatEdit.h"
#include "walls/ui/CoveringFrames.h"
#include "walls/ui/WallFrames.h"
#include "walls/ui/WallPlanPainter.h"

#include <QGuiApplication>
#include <QToolButton>
#include <cfloat>
#include <cmath>

namespace {
const QString TabCreate = QStringLiteral("tcWallsCreate");
const QString TabProperties = QStringLiteral("tcWallsProperties");
const QString TabCoverings = QStringLiteral("tcRoomMaterials");
// Draws a plan object's node when its world box meets the active camera's frustum.
void DrawNodeIfVisible(CMyD3DApp &app, CFurnitureNode *node, const D3DMATRIX *parent)
{
    if (!node || !node->HasAbout()) return;
    CFurnitureAbout &about = *node->GetAbout();
    // The local matrix is refreshed before it is read below. A null parent means the node stands
    // at the top, so its local matrix is already its world matrix.
    about.UpdateMatrix();
    D3DMATRIX world = about.m_mLocal;
    if (parent) MultiplyMatrix(world, about.m_mLocal, *parent);
    // Without an active camera, or with an empty box (minimum x above maximum x), the test is
    // skipped and the node is drawn. A group that fails the test returns before the recursion, so
    // its children are dropped with it.
    if (CCamera *camera = CCamera::ActiveCamera(); camera && about.m_vMin.x <= about.m_vMax.x) {
        D3DVECTOR lo{FLT_MAX, FLT_MAX, FLT_MAX}, hi{-FLT_MAX, -FLT_MAX, -FLT_MAX};
        // The bits of i pick a corner: i = 5 (binary 101) takes maximum x, minimum y and maximum
        // z. All eight are transformed because after a rotation any of them may become an extreme
        // of the world box.
        for (int i = 0; i < 8; ++i) {
            const D3DVECTOR c{(i & 1) ? about.m_vMax.x : about.m_vMin.x, (i & 2) ? about.m_vMax.y : about.m_vMin.y,
                              (i & 4) ? about.m_vMax.z : about.m_vMin.z};
            D3DVECTOR w;
            TransformPoint(w, c, world);
            lo = {std::min(lo.x, w.x), std::min(lo.y, w.y), std::min(lo.z, w.z)};
            hi = {std::max(hi.x, w.x), std::max(hi.y, w.y), std::max(hi.z, w.z)};
        }
        if (!camera->m_Frustum.IntersectsBox(lo, hi)) return;
    }
    // A node of this kind draws its own mesh and ends the recursion; one without data or a complex
    // mesh draws nothing.
    if (node->IsChild()) {
        CFurnitureBrush *data = node->GetData();
        if (_COMPLEXMESH *mesh = data ? AsComplexMesh(data->m_pMesh) : nullptr) app.DrawComplexMesh(mesh, &world, -1);
        return;
    }
    for (CFurnitureNode *child = node->GetChild(); child; child = child->GetNext()) DrawNodeIfVisible(app, child, &world);
}

// Identities of the two paint handlers.
const char PlanHandler = 0, LabelHandler = 0;
// Our subscription to the regime's events.
constexpr uint32_t RegimeTag = 21;
}

// Requires a non-null App, which is dereferenced here without a check. The lambdas keep that
// pointer or this object, so both must outlive the calls made through them.
TRoomsMode::TRoomsMode(TRoomsHost host) : FHost(std::move(host))
{
    CMyD3DApp *app = FHost.App;
    FServices.ProjectPlanPoint = [app](FPOINT p) {
        float x = 0, y = 0;
        app->ProjectPlanPointF(p.x, p.y, x, y);
        return QPointF(x, y);
    };
    // The pixel is rounded to the nearest whole one before the floor is looked up, so 10.6 counts
    // as 11.
    FServices.PixelToFloor = [app](QPointF q) {
        float x = 0, z = 0;
        app->ScreenToFloor(int32_t(std::lround(q.x())), int32_t(std::lround(q.y())), x, z);
        return FPOINT{x, z};
    };
    FServices.PixelRay = [app](QPointF q, std::array<float, 3> &origin, std::array<float, 3> &direction) {
        const CCamera *c = app->GetViewCamera(uint32_t(app->ActiveView));
        D3DVECTOR o{}, d{};
        app->Unproject(float(q.x()), float(q.y()), o, d, c && c->m_iProjection == 1);
        origin = {o.x, o.y, o.z}, direction = {d.x, d.y, d.z};
    };
    // The inverse of the scale, turned from millimetres into metres: 0.1 pixels per millimetre
    // gives 0.001 / 0.1 = 0.01 m per pixel. A scale of zero or less would break the division, so a
    // fixed 0.01 m stands in.
    FServices.MetresPerPixel = [app] {
        const float s = app->GetScreenScale(nullptr);  // pixels of one millimetre
        return s > 0 ? 0.001f / s : 0.01f;
    };
    FServices.IsTopView = [this] { return ActiveViewIsTop(); };
    FServices.AltKeyDown = [] { return (QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier) != 0; };
    FServices.Redraw = [app] { app->Render(); };
    FServices.InsertObject = [](CFurnitureTree *tree, const shkaf &object, uint32_t flags) {
        InsertObject(tree, &object, flags);
    };
    FServices.ShowMessage = FHost.ShowMessage;
    FServices.AskYesCancel = FHost.AskYesCancel;
    FServices.ShowToolTab = FHost.ShowToolTab;
    FServices.CurrentToolTab = FHost.ActiveToolTab;
    // The pages are created after the list that receives these services, so the page pointers are
    // tested; a call that comes earlier skips them.
    FServices.ReleaseCreateButtons = [this] {
        if (FCreateFrame) FCreateFrame->ReleaseButtons();
        if (FHost.ReleaseWallButton) FHost.ReleaseWallButton();
    };
    FServices.RefreshFrames = [this] {
        if (FPropertiesFrame) FPropertiesFrame->UpdateFromSelection();
        if (FRoomFrame) FRoomFrame->ShowSelectedRoom();
    };
    FServices.ShowSelectedOpening = [this] {
        if (FOpeningFrame) FOpeningFrame->SetInsertMode(false);
    };
    // The openings' models take their looks from the document's catalogue.
    FServices.Materials = app->Materials;
    // The document's plan: 0.24 m walls 2.8 m high, joined by hand, black.
    FList = std::make_unique<CWallList>(&FServices, 0.24f, 2.8f, false, 0);
    CWallList::SetCurrent(FList.get());
    FSceneLinks = ConnectWallScene(*FList, FHost.Tree);

    // The pages hold a reference to the list, so it has to exist by now. The placement dialog must
    // also come before the room and coverings pages, which take it by reference; the properties
    // page gets it as a pointer afterwards.
    FCreateFrame = new TWallsCreateFrame(*FList, FHost.Parent);
    FPropertiesFrame = new TWallPropertiesFrame(*FList, FHost.Parent);
    FOpeningFrame = new TOpeningFrame(*FList, FHost.Parent);
    FOpeningFrame->Tree = FHost.Tree;
    FPlacementDialog = new TWallTexturesParamsDlg(FHost.Parent);
    FPropertiesFrame->PlacementDialog = FPlacementDialog;
    FPropertiesFrame->EditRenderMaterial = FHost.EditRenderMaterial;
    FRoomFrame = new TFloorCeilPropFrm(*FList, *FPlacementDialog, FHost.Parent);
    FCoveringsFrame = new TRoomPropFrm(*FList, *FPlacementDialog, FHost.Parent);
    if (FHost.AddPage) {
        FHost.AddPage(TabCoverings, FCoveringsFrame);
        FHost.AddPage(TabCreate, FCreateFrame);
        FHost.AddPage(TabProperties, FPropertiesFrame);
        FHost.AddPage(QStringLiteral("tcFloorProperties"), FRoomFrame);
        FHost.AddPage(QStringLiteral("tcHoles"), FOpeningFrame);
    }

    FOpeningFrame->OnModelMaterials = [this](CHole2D &o) { ShowModelMaterials(o); };
    FCreateFrame->OnCreateFloor = FHost.StartFloorContour;
    FCreateFrame->OnCancelFloor = FHost.CancelFloorContour;
    FRoomFrame->EditRenderMaterial = FHost.EditRenderMaterial;
    FCoveringsFrame->EditRenderMaterial = FHost.EditRenderMaterial;
    // The pair of this object and RegimeTag identifies the subscription. The destructor builds a
    // functor with the same pair, and an empty callback, just to find it again.
    Regime::GetRegime(app)->FOnApplied.Connect(new Regime::TRegime::TEvent::TPrEventFunctor(this, RegimeTag, [this](Regime::TRegime *, unsigned long) {
        RegimeApplied();
        return false;
    }));
    // Called once by hand so that the pages match the regime already in force, without waiting for
    // the next event.
    RegimeApplied();

    // The address of PlanHandler is what names this handler when it is removed; the value of the
    // character plays no part. The second function tells the application whether the plan is being
    // drawn in the current view.
    app->AddDCPaintHandler(this, &PlanHandler, [this](QPainter &p) { PaintPlan(p); }, 0,
                           app->WholeViewWhile([this] { return DrawsPlan(*FList, PlanView()); }));
    app->DrawWalls = [this](CMyD3DApp &a) { RenderWalls3D(a); };
    app->AddCanvasPaintHandler(this, &LabelHandler, [this](QPainter &p) { PaintLabels(p); }, 1,
                               app->WholeViewWhile([this] { return DrawsRoomLabels(*FList, PlanView()); }));
}

// Takes back the hooks that the constructor placed in the regime and the application. They capture
// this object, so one left behind would call into a destroyed mode. The current list is cleared
// only if it is still this one, since another document may have set its own.
TRoomsMode::~TRoomsMode()
{
    Regime::GetRegime(FHost.App)->FOnApplied.Disconnect(Regime::TRegime::TEvent::TPrEventFunctor(this, RegimeTag, {}).Identity());
    if (CWallList::Current() == FList.get()) CWallList::SetCurrent(nullptr);
    if (FHost.App) {
        FHost.App->DrawWalls = nullptr;
        FHost.App->BeforeDCHandlers.remove_if([](const _FLATDRAWING &h) { return h.Function == &PlanHandler; });
        FHost.App->RemoveCanvasPaintHandlers(&LabelHandler);
    }
    FSceneLinks.clear();
}

// Does nothing when the opening's key finds no node in the scene. Otherwise the scene selection is
// replaced by the opening's whole model, and the openings' own marks, held in Color, are saved
// before and put back after.
void TRoomsMode::ShowModelMaterials(CHole2D &opening)
{
    CFurnitureTree *tree = FHost.Tree;
    CFurnitureNode *node = tree ? tree->FindNodeByKey(int32_t(opening.NodeKey)) : nullptr;
    if (!node) return;
    // Choosing the model in the scene must not cost the openings their selection.
    std::vector<int32_t> marks;
    for (const auto &o : FList->openings) marks.push_back(o->Color);
    tree->DeselectAll();
    CFurnitureNode *top = tree->GetTopLevelNode(node);
    tree->Select(top ? top : node);
    if (FHost.ShowToolTab) FHost.ShowToolTab(QStringLiteral("tcObjectMaterial"));
    // Marks are matched to openings by position, so this relies on the order staying the same
    // during the calls above. The second bound guards against a list that has become shorter.
    for (std::size_t i = 0; i < marks.size() && i < FList->openings.size(); ++i) FList->openings[i]->Color = marks[i];
    if (FHost.App) FHost.App->Render();
}

// Uses four of the pages, so it may run only after the constructor has created them.
void TRoomsMode::RegimeApplied()
{
    Regime::TRegime *regime = Regime::GetRegime(FHost.App);
    FPropertiesFrame->ShowCovering(regime->IsFeatureEnabled(Regime::FeatureWallMaterial));
    FRoomFrame->ShowCoverings(regime->IsFeatureEnabled(Regime::FeatureRoomCoverings));
    FOpeningFrame->ShowMaterialButton(regime->IsFeatureEnabled(Regime::FeatureOpeningMaterial));
    FCreateFrame->CreateFloorBtn->setVisible(regime->IsFeatureEnabled(Regime::FeatureFloorButton));
}

// True when the view direction is vertical within a small tolerance. With the eye 5 m from the
// target, a sideways shift of 0.004 m gives 0.0008 and passes, while 0.01 m gives 0.002 and fails.
// An eye lying on its target has length zero and returns false before any division.
bool TRoomsMode::ActiveViewIsTop() const
{
    CMyD3DApp *app = FHost.App;
    const CCamera *c = app ? app->GetViewCamera(uint32_t(app->ActiveView)) : nullptr;
    if (!c) return false;
    const D3DVECTOR d = c->m_vTarget - c->m_vEye;
    const float n = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    return n > 0 && std::fabs(d.x / n) <= 0.001f && std::fabs(d.z / n) <= 0.001f;
}

// Render mode 0 counts as solid. The screen scale is not filled here; PaintLabels sets it for
// itself.
TPlanView TRoomsMode::PlanView() const
{
    CMyD3DApp *app = FHost.App;
    TPlanView view;
    view.topView = ActiveViewIsTop();
    view.solid = app->GetViewRenderMode(uint32_t(app->ActiveView)) == 0;
    const RECT r = app->Views[std::size_t(app->ActiveView)].Rect;
    view.size = QSize(r.Width(), r.Height());
    return view;
}

void TRoomsMode::PaintPlan(QPainter &painter) { DrawPlan(*FList, painter, PlanView()); }

void TRoomsMode::RenderWalls3D(CMyD3DApp &app)
{
    CFurnitureTree *tree = FHost.Tree;
    // The render dialog's application draws this scene too.
    if (!tree || (&app != FHost.App && RenderDialog().App != &app)) return;
    // Only a top view in a mode other than 0 is left out; a solid top view still gets the 3D
    // nodes.
    if (app.GetViewRenderMode(uint32_t(app.ActiveView)) != 0 && ActiveViewIsTop()) return;
    // Transparent walls are drawn after the furniture.
    app.WallsLast = FList->transparentWalls;
    // A key of 0 means that the object has no node yet.
    auto draw = [&](int32_t key) {
        if (key) DrawNodeIfVisible(app, tree->FindNodeByKey(key), nullptr);
    };
    draw(FList->wallsNodeKey);
    draw(FList->extraNodeKey);
    // An opening's key may name a node inside a larger model. Drawing starts from the top-level
    // node because a null parent is passed, and starting lower would lose the transforms of the
    // nodes above.
    for (const auto &o : FList->openings)
        if (CFurnitureNode *n = o->NodeKey ? tree->FindNodeByKey(int32_t(o->NodeKey)) : nullptr)
            DrawNodeIfVisible(app, tree->GetTopLevelNode(n) ? tree->GetTopLevelNode(n) : n, nullptr);
    for (const auto &room : FList->rooms) draw(int32_t(room->nodeKey));
}

void TRoomsMode::PaintLabels(QPainter &painter)
{
    CMyD3DApp *app = FHost.App;
    TPlanView view;
    view.topView = ActiveViewIsTop();
    view.screenScale = app->GetScreenScale(nullptr);
    DrawRoomLabels(*FList, painter, view);
}

// Repacks the view's key and button bits into the list's own: Shift 1, Alt 2, Ctrl 4, left button
// 8. Shift held with the left button gives 1 + 8 = 9.
int TRoomsMode::ToWallShift(int shift)
{
    return (shift & SS_SHIFT ? 1 : 0) | (shift & SS_ALT ? 2 : 0) | (shift & SS_CTRL ? 4 : 0) | (shift & SS_LEFT ? 8 : 0);
}

void TRoomsMode::Down(int button, int shift, int x, int y)
{
    // The plan's own objects are not furniture: the scene keeps them out of its selection.
    if (CFurnitureTree *tree = FHost.Tree) {
        auto deselect = [tree](int32_t key) {
            if (CFurnitureNode *n = key ? tree->FindNodeByKey(key) : nullptr) tree->Deselect(n);
        };
        deselect(FList->wallsNodeKey);
        for (const auto &room : FList->rooms) deselect(int32_t(room->nodeKey));
    }
    // Dropping a new opening into its wall is one undo step; a click that came without a move
    // first takes the wall under it.
    if (button == 0) FList->AimPendingOpenings(x, y);
    // Only an opening that has found a valid wall counts, which is why the aiming step comes
    // first. If several qualify, the last one in the list is taken.
    CHole2D *pending = nullptr;
    for (auto &o : FList->openings)
        if (o->Pending && FList->Valid(o->WallIndex)) pending = o.get();
    if (pending && button == 0) {
        // The waiting opening is lifted out before the undo step begins, so the list holds no
        // trace of it at that moment, and is put back inside the step. Moving the unique_ptr
        // leaves the object at its address. BeginEditGroup and EndEditGroup must stay paired
        // around the click.
        auto it = std::find_if(FList->openings.begin(), FList->openings.end(), [&](const auto &o) { return o.get() == pending; });
        std::unique_ptr<CHole2D> held = std::move(*it);
        FList->openings.erase(it);
        FList->BeginEditGroup(UndoRoomsAndOpenings, TranslateText(QStringLiteral("Вставка проема")));
        FList->openings.push_back(std::move(held));
        FList->MouseDown(x, y, ToWallShift(shift), button);
        FList->EndEditGroup();
    } else {
        FList->MouseDown(x, y, ToWallShift(shift), button);
    }
    if (FHost.UpdateEditCommands) FHost.UpdateEditCommands();
}

// Moves are ignored outside the rooms mode; Down and Up have no such test of their own.
void TRoomsMode::Move(int shift, int x, int y)
{
    if (!FRoomMode) return;
    FList->MouseMove(x, y, ToWallShift(shift));
}

void TRoomsMode::Up(int button, int shift, int x, int y)
{
    FList->MouseUp(x, y, ToWallShift(shift), button);
    if (FHost.UpdateEditCommands) FHost.UpdateEditCommands();
}

// Translates the Qt keys to the codes the list expects: Escape to 27, PageUp to 33, PageDown to
// 34. Any other key returns false, so the caller can still use it.
bool TRoomsMode::Key(int key)
{
    if (!FRoomMode) return false;
    if (key != Qt::Key_Escape && key != Qt::Key_PageUp && key != Qt::Key_PageDown) return false;
    FList->KeyDown(key == Qt::Key_Escape ? 27 : key == Qt::Key_PageUp ? 33 : 34, 0);
    return true;
}

// Depends on the list's selection alone, not on whether the rooms mode is on.
bool TRoomsMode::Delete()
{
    if (!FList->HasSelection()) return false;
    FList->KeyDown(46, 0);
    return true;
}

// Leaving the mode ends drawing, clears the selections and discards an opening that was never
// placed. Entering it loads the coverings page anew each time.
void TRoomsMode::SetRoomMode(bool on)
{
    FRoomMode = on;
    if (!on) {
        FList->SetDrawingMode(false);
        FList->ClearAllSelections();
        std::erase_if(FList->openings, [](const auto &o) { return o->Pending; });
    }
    if (on) FCoveringsFrame->LoadCoverings();
    SetMouseMode(on ? MOUSE_MODE_ROOMS : MOUSE_MODE_NONE, 0);
    if (FHost.App) FHost.App->Render();
}

void TRoomsMode::SetWallDrawing(bool on)
{
    if (FHost.ShowToolTab) FHost.ShowToolTab(on ? TabCreate : QString());
    // In Qt, setChecked does not emit clicked, so the signal is emitted by hand to run the
    // button's click handling. When the button is already in the wanted state nothing is sent,
    // which keeps that handling from running twice.
    if (FCreateFrame->btnManyWalls->isChecked() != on) {
        FCreateFrame->btnManyWalls->setChecked(on);
        FCreateFrame->btnManyWalls->clicked(on);
    }
}

// The preparation comes first, so wall drawing has ended and the earlier waiting opening is gone
// even when the kind yields no new one.
void TRoomsMode::InsertOpening(int kind)
{
    PrepareNewOpening();
    AddNewOpening(FOpeningFrame->MakeOpening(kind));
}

bool TRoomsMode::InsertFromCatalogue(const CFurnitureTree &tree, CFurnitureNode *node, const TOpeningProduct &product)
{
    PrepareNewOpening();
    return AddNewOpening(FOpeningFrame->MakeCatalogueOpening(tree, node, product));
}

// Releasing the linked walls button does not cover the other drawing modes, so drawing is also
// switched off directly. Removing pending openings here keeps at most one waiting when openings
// are added through this class.
void TRoomsMode::PrepareNewOpening()
{
    if (FCreateFrame->btnManyWalls->isChecked()) SetWallDrawing(false);
    FList->SetDrawingMode(false);
    std::erase_if(FList->openings, [](const auto &o) { return o->Pending; });
}

// Takes ownership; null changes nothing and returns false. The opening joins the list before
// ShowOpening, so the page can find it there.
bool TRoomsMode::AddNewOpening(std::unique_ptr<CHole2D> o)
{
    if (!o) return false;
    FList->openings.push_back(std::move(o));
    if (FHost.ShowToolTab) FHost.ShowToolTab(QStringLiteral("tcHoles"));
    FOpeningFrame->ShowOpening();
    return true;
}

bool TRoomsMode::TypedCommand(const QString &text) { return FCreateFrame->RunCommand(text); }

void TRoomsMode::Reset()
{
    FList->ResetForNewProject();
    FList->ClearAllSelections();
    FCreateFrame->ReleaseButtons();
}

// Both callbacks capture this object, so the returned owner must not be used after the mode is
// destroyed. Reading ignores its last two arguments and builds no 3D nodes; that is left to
// Rebuild3D.
Project::TPayloadOwner TRoomsMode::ChunkOwner()
{
    Project::TPayloadOwner owner;
    owner.Write = [this](InfoFurniture::TMemoryCursor &c) { FList->Write(c); };
    // The stored keys name the plan's objects that came with the scene: the rebuild after
    // reading replaces them.
    owner.Read = [this](InfoFurniture::TMemoryCursor &c, uint32_t, int16_t) { FList->Read(c); };
    return owner;
}

void TRoomsMode::Rebuild3D()
{
    // Plan objects the scene brought under keys of their own are made afresh.
    if (CFurnitureTree *tree = FHost.Tree)
        for (CFurnitureNode *n = tree->GetFirst(); n;) {
            // The next node is fetched first because removing n may make its link unusable. The
            // names are compared whole, including the leading carriage return, so an ordinary
            // object called "Walls" stays.
            CFurnitureNode *next = n->GetNext();
            const QString name = n->GetAbout()->m_Product.name;
            if (name == QStringLiteral("\rWalls") || name == QStringLiteral("\rFloor")) RemovePlanNode(tree, n);
            n = next;
        }
    // Joins are updated before the rooms, and the 3D build comes last so that it works from the
    // updated plan. It is skipped when no builder has been set.
    FList->UpdateWallJoinsAll();
    FList->RebuildRooms();
    if (FServices.Build3D) FServices.Build3D();
}
