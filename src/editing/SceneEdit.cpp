#include "editing/SceneEdit.h"

#include "engine/Camera.h"
#include "engine/Controler.h"
#include "engine/Leashes.h"
#include "engine/MyD3DApp.h"
#include "engine/SceneDrawing.h"
#include "files3ds/C3DSLoader.h"
#include "framework/Paths.h"
#include "framework/Translate.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "geometry/Geometry3D.h"
#include "scene/FurnitureTree.h"
#include "editing/LightShkaf.h"
#include "editing/SceneQueries.h"

#include <QFile>
#include <QPointF>
#include <array>
#include <QTimer>
#include <cmath>
#include <map>
#include <memory>

namespace {
constexpr float Pi = 3.1415927f;

D3DVECTOR BoxCentre(const CFurnitureAbout *a)
{
    return {(a->m_vMin.x + a->m_vMax.x) / 2, (a->m_vMin.y + a->m_vMax.y) / 2, (a->m_vMin.z + a->m_vMax.z) / 2};
}

D3DVECTOR Transformed(const D3DVECTOR &p, const D3DMATRIX &m)
{
    D3DVECTOR out = p;
    TransformPoint(out, p, m);
    return out;
}

bool Orthographic()
{
    const CCamera *camera = CCamera::ActiveCamera();
    return camera && camera->m_iProjection == 1;
}

// The drag plane of a picking direction: horizontal (mask 5) unless an orthographic view looks
// along an axis, where the plane is the view plane and the mask the axes across the view.
struct TDragPlane {
    D3DVECTOR Normal{0, 1, 0};
    uint32_t Mask = 5;
    bool Horizontal = true;
};
TDragPlane DragPlaneOf(const D3DVECTOR &direction)
{
    TDragPlane plane;
    if (!Orthographic()) return plane;
    const float c[3] = {direction.x, direction.y, direction.z};
    if (std::fabs(c[0]) <= 0.999f && std::fabs(c[1]) <= 0.999f && std::fabs(c[2]) <= 0.999f) return plane;
    plane.Normal = direction;
    plane.Mask = 0;
    for (int k = 0; k < 3; ++k)
        if (std::fabs(c[k]) < 0.001f) plane.Mask |= 1u << k;
    plane.Horizontal = false;
    return plane;
}

void Ray(CMyD3DApp *app, float x, float y, D3DVECTOR &origin, D3DVECTOR &direction)
{
    app->Unproject(x, y, origin, direction, Orthographic());
    Normalize3(direction);
}

void Render(CFurnitureTree *tree)
{
    if (CMyD3DApp *app = TreeApp(tree)) app->Render();
}

void NotifyObjectList(CFurnitureTree *tree)
{
    if (const auto &update = tree->Services().UpdateObjectList) update(tree);
}

// Re-applies the world matrices of the selected ordinary objects under the common placement.
void ReapplySelected(CFurnitureTree *tree, const CFurnitureAbout *common)
{
    for (CFurnitureNode *node : tree->Selection())
        if (node->GetAbout()->m_bKind & CFurnitureAbout::KindOrdinary) tree->ApplyMatrix(node, &common->m_mLocal);
}

bool Uncontrolled(const _COMPLEXMESH *mesh) { return mesh && (mesh->Flags & 0x8000); }
}

CMyD3DApp *TreeApp(CFurnitureTree *tree) { return tree ? dynamic_cast<CMyD3DApp *>(tree->Engine()) : nullptr; }
CControler *TreeControler(CFurnitureTree *tree) { return tree ? dynamic_cast<CControler *>(tree->Controller()) : nullptr; }

_COMPLEXMESH *FirstLeafMesh(CFurnitureNode *node)
{
    while (node && !node->IsChild()) node = node->GetChild();
    CFurnitureBrush *data = node ? node->GetData() : nullptr;
    return data ? AsComplexMesh(data->m_pMesh) : nullptr;
}

// ---------------------------------------------------------------- inserting

namespace {
struct TInserted {
    _COMPLEXMESH *LastMesh = nullptr;
    CFurnitureNode *Pending = nullptr;
};

TInserted InsertParts(CFurnitureTree *tree, const shkaf *object, const Furnit *item, uint32_t flags)
{
    TInserted result;
    tree->CancelPendingInsert();
    shkaf copy(*object);
    FitPartsToItem(&copy, item);
    if (tree->Controller()) tree->Controller()->Select(nullptr);
    std::vector<CFurnitureNode *> noted(tree->Selection().rbegin(), tree->Selection().rend());
    tree->DeselectAll();
    if (const auto &clear = tree->Services().ClearWallSelection) clear();

    CMyD3DApp *app = TreeApp(tree);
    CFurnitureNode *lastLeaf = nullptr;
    int made = 0;
    for (int i = 0; i <= copy.NumFurn(); ++i) {
        const Obj &part = copy.parts[std::size_t(i)];
        if (part.vertices.empty() || part.faces.empty()) continue;
        auto *brush = new CFurnitureBrush(shkaf(copy, i));
        brush->m_uFlags = flags;
        if (tree->Engine()) {
            brush->m_pMesh = tree->Engine()->AddComplexMesh(*brush->pData, flags | 5);
            result.LastMesh = AsComplexMesh(brush->m_pMesh);
        }
        CDataNode *leaf = tree->AddData(brush);
        CFurnitureAbout *about = leaf->GetAbout();
        if (tree->Engine() && brush->m_pMesh)
            tree->Engine()->SetMeshColour(brush->m_pMesh, about->m_vColour.x, about->m_vColour.y, about->m_vColour.z);
        about->m_bInsert[0] = (flags & 0x40000) != 0;
        about->m_bInsert[1] = (flags & 0x80000) != 0;
        about->m_bInsert[2] = (flags & 0x100000) != 0;
        tree->Pick().PendingElements.reset();
        SizeFr &sizes = about->Item().sizes;
        if (sizes.width == 0) sizes.width = 1000 * (about->m_vMax.x - about->m_vMin.x);
        if (sizes.height == 0) sizes.height = 1000 * (about->m_vMax.y - about->m_vMin.y);
        if (sizes.depth == 0) sizes.depth = 1000 * (about->m_vMax.z - about->m_vMin.z);
        about->m_Product.name = part.name;
        tree->Select(leaf);
        lastLeaf = leaf;
        ++made;
    }
    auto &services = tree->Services();
    if (copy.NumFurn() < 1) {
        if (lastLeaf) {
            tree->Deselect(lastLeaf);
            tree->SetPendingNode(lastLeaf);
            if (app && result.LastMesh) app->RebindComplexMesh(result.LastMesh, lastLeaf);
        }
    } else if (made > 0) {
        if (item) tree->SetPendingGroupName(item->Name());
        if (services.SuspendInfoTrees) services.SuspendInfoTrees();
        CFurnitureNode *group = made > 1 ? tree->Group() : lastLeaf;
        if (made == 1) tree->Deselect(lastLeaf);
        if (services.ResumeInfoTrees) services.ResumeInfoTrees();
        tree->SetPendingNode(group);
    }
    NotifyObjectList(tree);
    CFurnitureNode *pending = tree->PendingNode();
    if (pending && GetMouseMode() != MOUSE_MODE_PLACE && services.AnalyseInfoNode) services.AnalyseInfoNode(tree, pending->GetKey());
    for (CFurnitureNode *node : noted) {
        tree->Select(node);
        if (tree->Controller()) tree->Controller()->AddToSelection(node->GetAbout());
    }
    result.Pending = pending;
    return result;
}
}

_COMPLEXMESH *InsertObject(CFurnitureTree *tree, const shkaf *object, uint32_t flags)
{
    if (!object) {
        tree->CancelPendingInsert();
        return nullptr;
    }
    const TInserted inserted = InsertParts(tree, object, nullptr, flags);
    if (GetMouseMode() != MOUSE_MODE_PLACE) tree->SetPendingNode(nullptr);
    return inserted.LastMesh;
}

CFurnitureNode *InsertObject(CFurnitureTree *tree, const shkaf *object, Furnit *item, uint32_t flags)
{
    if (!item) {
        InsertObject(tree, object, flags);
        return nullptr;
    }
    if (!object) {
        tree->CancelPendingInsert();
        return nullptr;
    }
    const TInserted inserted = InsertParts(tree, object, item, flags);
    CFurnitureNode *pending = inserted.Pending;
    if (pending) {
        CFurnitureAbout *about = pending->GetAbout();
        QString name = about->m_Product.name;
        about->Item() = *item;
        about->m_Product.name = name;
        PushDownAttributes(pending);
        SizeFr &sizes = item->sizes;
        if (sizes.width == 0 || sizes.height == 0 || sizes.depth == 0) {
            tree->UpdateNodeBounds(pending);
            if (sizes.width == 0) sizes.width = 1000 * (about->m_vMax.x - about->m_vMin.x);
            if (sizes.height == 0) sizes.height = 1000 * (about->m_vMax.y - about->m_vMin.y);
            if (sizes.depth == 0) sizes.depth = 1000 * (about->m_vMax.z - about->m_vMin.z);
        }
        about->Item().sizes = sizes;
        tree->AddUndoNodeCreated(1, pending, CFurnitureTree::WholeNode);
    }
    if (GetMouseMode() != MOUSE_MODE_PLACE) tree->SetPendingNode(nullptr);
    tree->OnInsertNode.Fire(tree, pending);
    return GetMouseMode() == MOUSE_MODE_PLACE ? pending : nullptr;
}

bool InsertFrom3DS(CFurnitureTree *tree, Furnit *item, uint32_t flags)
{
    if (tree->Controller()) tree->Controller()->Select(nullptr);
    tree->CancelPendingInsert();
    if (!item) return false;
    // The path is a QString: no fixed buffer limits its length.
    QString path = item->modelFile;
    if (!QFile::exists(path)) path = Paths::ProgramFolder() + Paths::NativeRelative(item->modelFile);
    C3DSLoader loader;
    loader.ShowMessage = tree->Services().ShowMessage;
    if (loader.Load(path) != 1) return false;
    InsertObject(tree, loader.Result(), item, flags);
    return true;
}

// ---------------------------------------------------------------- selection and picking

int32_t SelectByMesh(CFurnitureTree *tree, _COMPLEXMESH *mesh, const std::vector<int32_t> *elements, bool toggle,
                     bool *added)
{
    if (!TreeApp(tree)) return -1;
    auto &services = tree->Services();
    CFurnitureNode *leaf = FindNodeByMesh(*tree, mesh);
    CFurnitureNode *object = tree->GetTopLevelNode(leaf);
    ISelectionController *controller = tree->Controller();
    TPickState &pick = tree->Pick();
    if (object) {
        if (object->GetInfoNode() && services.IsStandalone && !services.IsStandalone(object->GetInfoNode())) return -1;
        if (tree->IsSelected(object)) {
            if (toggle && !(pick.Shift & 0x01)) {
                tree->Deselect(object);
                NotifyObjectList(tree);
                if (controller) controller->RemoveFromSelection(object->GetAbout());
            }
        } else if (!(pick.Shift & 0x04)) {
            if (added) *added = true;
            pick.About = leaf->GetAbout();
            pick.Content = leaf->GetData();
            if (elements) pick.PendingElements = *elements;
            tree->Select(object);
            NotifyObjectList(tree);
            if (controller && !Uncontrolled(mesh)) controller->AddToSelection(object->GetAbout());
        }
    }
    tree->OnSelectNode.Fire(tree, object);
    if (!object) return -1;
    int index = 0;
    for (CFurnitureNode *n = tree->GetFirst(); n; n = n->GetNext(), ++index)
        if (n == object) return index;
    return -1;
}

void PickObject(CFurnitureTree *tree, _COMPLEXMESH *mesh, const std::vector<int32_t> *elements)
{
    if (!TreeApp(tree)) return;
    bool added = false;
    tree->OnSelectNode.Lock();
    int32_t i;
    try {
        i = SelectByMesh(tree, mesh, elements, tree->Selection().empty(), &added);
    } catch (...) {
        tree->OnSelectNode.Unlock();
        throw;
    }
    tree->OnSelectNode.Unlock();
    CFurnitureNode *object = i >= 0 ? tree->GetNodeAt(i) : nullptr;
    ISelectionController *controller = tree->Controller();
    const bool wasSelected = object && tree->IsSelected(object);
    if (i == -1 || added) {
        if (controller) controller->Select(nullptr);
        tree->DeselectAll();
        if (const auto &clear = tree->Services().ClearWallSelection) clear();
        NotifyObjectList(tree);
    }
    if (i != -1 && wasSelected) {
        if (elements) tree->Pick().PendingElements = *elements;
        tree->SelectAt(i);
        NotifyObjectList(tree);
    }
    if (i != -1 && !Uncontrolled(mesh) && controller) controller->AddToSelection(object->GetAbout());
    tree->OnSelectNode.Fire(tree, object);
}

void PickNode(CFurnitureTree *tree, CFurnitureNode *node) { PickObject(tree, FirstLeafMesh(node), nullptr); }

void SelectNodeObject(CFurnitureTree *tree, CFurnitureNode *node)
{
    NK_CHECK_TEXT(node != nullptr, "pNode");
    SelectByMesh(tree, FirstLeafMesh(node), nullptr, true);
}

// ---------------------------------------------------------------- transforms of the selection

void SetSelectionMatrix(CFurnitureTree *tree, const D3DMATRIX &matrix)
{
    CControler *controller = TreeControler(tree);
    if (!TreeApp(tree) || !controller) return;
    if (CFurnitureAbout *common = controller->Common()) {
        AddControlerUndoRecord(2, controller, 0x1f);
        common->m_mLocal = matrix;
        ApplyMatrixToAbout(IdentityMatrix(), common);
        common->UpdateMatrix();
        ReapplySelected(tree, common);
    }
    controller->RefreshNavigationFrame();
}

namespace {
// Changes the common description and re-applies the selected ordinary objects under it.
template <class F> void ChangeCommon(CFurnitureTree *tree, bool undoRecord, F change)
{
    CControler *controller = TreeControler(tree);
    if (!TreeApp(tree) || !controller) return;
    if (CFurnitureAbout *common = controller->Common()) {
        if (undoRecord) AddControlerUndoRecord(2, controller, 0x1f);
        change(*common);
        common->UpdateMatrix();
        ReapplySelected(tree, common);
    }
    controller->RefreshNavigationFrame();
}
}

void MoveSelection(CFurnitureTree *tree, float dx, float dy, float dz)
{
    if (dx == 0 && dy == 0 && dz == 0) return;
    ChangeCommon(tree, true, [&](CFurnitureAbout &c) { c.m_vPosition = c.m_vPosition + D3DVECTOR{dx, dy, dz}; });
}

void RotateSelection(CFurnitureTree *tree, float ax, float ay, float az)
{
    ChangeCommon(tree, false, [&](CFurnitureAbout &c) { c.m_vAngles = c.m_vAngles + D3DVECTOR{ax, ay, az}; });
}

void ScaleSelection(CFurnitureTree *tree, float sx, float sy, float sz)
{
    CControler *controller = TreeControler(tree);
    if (!TreeApp(tree) || !controller) return;
    if (CFurnitureAbout *common = controller->Common()) {
        common->m_vScale = {common->m_vScale.x * sx, common->m_vScale.y * sy, common->m_vScale.z * sz};
        common->UpdateMatrix();
        for (CFurnitureNode *node : tree->Selection())
            if (node->GetAbout()->m_bKind & CFurnitureAbout::KindOrdinary) {
                node->GetAbout()->m_bWorldValid = 0;
                tree->ApplyMatrix(node, &common->m_mLocal);
            }
    }
    controller->RefreshNavigationFrame();
}

void SpreadSelection(CFurnitureTree *tree, float step)
{
    if (!TreeApp(tree) || step == 0) return;
    for (int i = 0; i < tree->Count(); ++i) {
        CFurnitureNode *group = tree->GetNodeAt(i);
        if (!tree->IsSelected(group) || group->IsChild()) continue;
        CFurnitureAbout *ga = group->GetAbout();
        if (step <= 0 && ga->m_fSpread <= 0) continue;
        float s = step;
        if (ga->m_fSpread + s < 0) s = -ga->m_fSpread;
        ga->m_fSpread += s;
        const D3DVECTOR b{(ga->m_vMin.x + ga->m_vMax.x) / 2, ga->m_vMin.y, (ga->m_vMin.z + ga->m_vMax.z) / 2};
        for (CFurnitureIterator it(group->GetChild()); !it.Done(); it.Next()) {
            CFurnitureAbout *la = it.GetNode()->GetAbout();
            const D3DVECTOR l = Transformed(BoxCentre(la), la->m_mWorld);
            la->m_vPosition = {la->m_vPosition.x + s * (l.x - b.x), la->m_vPosition.y + s * (l.y - b.y),
                               la->m_vPosition.z + s * (l.z - b.z)};
        }
        tree->UpdateNodeBounds(group);
    }
    if (CControler *controller = TreeControler(tree)) controller->RebuildBox();
}

// ---------------------------------------------------------------- snap leashes

CLeashes &TreeLeashes(CFurnitureTree *tree)
{
    static std::map<uint64_t, std::unique_ptr<CLeashes>> leashes;
    auto &slot = leashes[tree->ID()];
    if (!slot) slot = std::make_unique<CLeashes>(20.0);
    return *slot;
}

namespace {
// The eight corners of a box through a matrix, in view pixels; c = 4i + 2j + k picks the
// minimum (0) or maximum (1) of x, y and z.
std::array<QPointF, 8> BoxCorners(CMyD3DApp *app, const CFurnitureAbout *about, const D3DMATRIX &m)
{
    std::array<QPointF, 8> corners;
    const RECT r = app->ActiveRect();
    for (int c = 0; c < 8; ++c) {
        const D3DVECTOR p{(c & 4) ? about->m_vMax.x : about->m_vMin.x, (c & 2) ? about->m_vMax.y : about->m_vMin.y,
                          (c & 1) ? about->m_vMax.z : about->m_vMin.z};
        float x = 0, y = 0;
        app->ProjectToScreen(Transformed(p, m), x, y);
        corners[std::size_t(c)] = QPointF(x - float(r.left), y - float(r.top));
    }
    return corners;
}

bool GuideSource(CFurnitureTree *tree, CFurnitureNode *node)
{
    if (tree->IsSelected(node)) return false;
    auto &services = tree->Services();
    if (TInfoFurnitureNode *info = node->GetInfoNode()) {
        if (services.IsStandalone && !services.IsStandalone(info)) return false;
        if (services.IsInfoVisible && !services.IsInfoVisible(info)) return false;
    }
    const auto excluded = [](CFurnitureBrush *b) {
        return b && AsComplexMesh(b->m_pMesh) && AsComplexMesh(b->m_pMesh)->Excluded;
    };
    if (node->IsChild()) return !excluded(node->GetData());
    for (CFurnitureIterator it(node->GetChild()); !it.Done(); it.Next())
        if (excluded(it.GetBrush())) return false;
    return true;
}
}

void UpdateLeashes(CFurnitureTree *tree, uint32_t flags)
{
    CMyD3DApp *app = TreeApp(tree);
    if (!app) return;
    CLeashes &leashes = TreeLeashes(tree);
    if (flags & 2) leashes.ClearLeashes();
    if (flags & 1) leashes.ClearPoints();
    if (!(tree->m_Edit.BindFlags & 1) || !Orthographic()) return;
    tree->ApplyAllMatrices();
    if (flags & 2) {
        static const int edges[12][2] = {{0, 4}, {0, 2}, {0, 1}, {7, 3}, {7, 5}, {7, 6},
                                         {4, 6}, {4, 5}, {2, 6}, {2, 3}, {1, 5}, {1, 3}};
        for (CFurnitureNode *node = tree->GetFirst(); node; node = node->GetNext()) {
            if (!GuideSource(tree, node)) continue;
            CFurnitureAbout *about = node->GetAbout();
            const auto c = BoxCorners(app, about, about->m_mLocal);
            for (const auto &e : edges)
                leashes.AddLeash(c[std::size_t(e[0])].x(), c[std::size_t(e[0])].y(), c[std::size_t(e[1])].x(),
                                 c[std::size_t(e[1])].y());
        }
        if (const auto &corners = tree->Services().WallViewCorners)
            for (const auto &[x, y] : corners(tree)) {
                leashes.AddLeash(x, y, x, y + 100);
                leashes.AddLeash(x, y, x + 100, y);
            }
    }
    CControler *controller = TreeControler(tree);
    if ((flags & 1) && controller && controller->Common()) {
        CFurnitureAbout *common = controller->Common();
        for (const QPointF &p : BoxCorners(app, common, common->m_mLocal)) leashes.AddPoints(p.x(), p.y());
    }
}

void SetBindMode(CFurnitureTree *tree, uint32_t mode)
{
    tree->m_Edit.BindFlags = mode;
    if (mode & 1) {
        UpdateLeashes(tree, 3);
    } else {
        TreeLeashes(tree).ClearLeashes();
        TreeLeashes(tree).ClearPoints();
    }
}

namespace {
// The snap matrix of this move: the leash snap of the moving points as a world offset.
void RebuildSnapMatrix(CFurnitureTree *tree, uint32_t leashLevel)
{
    auto &edit = tree->m_Edit;
    edit.SnapMatrix = IdentityMatrix();
    if (!(edit.BindFlags & 1)) return;
    UpdateLeashes(tree, leashLevel);
    double sx = 0, sy = 0;
    TreeLeashes(tree).Snap(sx, sy);
    if (sx == 0 && sy == 0) return;
    const D3DVECTOR e = ScreenDeltaToWorld(0, 0, float(sx), float(sy));
    edit.SnapMatrix = TranslationMatrix(e);
}

void ClearLeashes(CFurnitureTree *tree)
{
    TreeLeashes(tree).ClearLeashes();
    TreeLeashes(tree).ClearPoints();
}
}

// ---------------------------------------------------------------- mouse editing

namespace {
// The reference point R of a drag in world space, the picking ray and its hit on the drag plane.
struct TDragHit {
    D3DVECTOR Origin, Direction, Hit;
    TDragPlane Plane;
    bool Found = false;
};
TDragHit DragHit(CFurnitureTree *tree, CMyD3DApp *app, const CFurnitureAbout *common, float x, float y)
{
    TDragHit h;
    Ray(app, x, y, h.Origin, h.Direction);
    const D3DVECTOR local = tree->m_Edit.GripSet ? tree->m_Edit.GripPoint : BoxCentre(common);
    const D3DVECTOR r = Transformed(local, common->m_mLocal);
    h.Plane = DragPlaneOf(h.Direction);
    h.Found = CrossingLinePlane(h.Hit, h.Direction, h.Origin, h.Plane.Normal, r);
    return h;
}

void SetGrip(CFurnitureTree *tree, const CFurnitureAbout *common, const D3DVECTOR &hit)
{
    D3DMATRIX inverse;
    if (InvertMatrix(inverse, common->m_mLocal) != S_OK) return;
    tree->m_Edit.GripPoint = Transformed(hit, inverse);
    tree->m_Edit.GripSet = true;
}

// Moves the selection so that its grip follows the hit; false when nothing moved.
bool FollowGrip(CFurnitureTree *tree, const CFurnitureAbout *common, const TDragHit &h)
{
    const D3DVECTOR g = Transformed(tree->m_Edit.GripPoint, common->m_mLocal);
    const D3DVECTOR m = h.Hit - g;
    if (m.x == 0 && m.y == 0 && m.z == 0) return false;
    MoveSelection(tree, m.x, m.y, m.z);
    return true;
}

void ApplySnapMatrix(CFurnitureTree *tree)
{
    CControler *controller = TreeControler(tree);
    if (!controller || !controller->Common()) return;
    D3DMATRIX m;
    MultiplyMatrix(m, controller->Common()->m_mLocal, tree->m_Edit.SnapMatrix);
    SetSelectionMatrix(tree, m);
}

void EndMotion(CFurnitureTree *tree)
{
    tree->OnEndMotion.Fire(tree);
    tree->m_Edit.MotionOpen = false;
    ApplySnapMatrix(tree);
}

// Renders before and after undo and redo of the group.
void CloseMotionGroup(CFurnitureTree *tree)
{
    const auto render = [tree](UndoRedo::TCAUndoRedo *) { Render(tree); };
    UndoRedo::EndAddWithHooks(render, render);
}

void OpenMotionGroup(CFurnitureTree *tree)
{
    tree->OnBeginMotion.Fire(tree);
    UndoRedo::BeginAdd(2, TranslateText(QStringLiteral("Смещение объекта")));
    tree->m_Edit.MotionOpen = true;
}

// The selection's placement before the first turn or scale of a press, as one undo step like a
// drag's; the step is closed also when recording throws.
void RecordTurnOrScale(CFurnitureTree *tree, CControler *controller)
{
    if (tree->m_Edit.TurnRecorded) return;
    UndoRedo::BeginAdd(2, TranslateText(QStringLiteral("Смещение объекта")));
    try {
        AddControlerUndoRecord(2, controller, 0x1f);
    } catch (...) {
        CloseMotionGroup(tree);
        throw;
    }
    CloseMotionGroup(tree);
    tree->m_Edit.TurnRecorded = true;
}
}

bool RubberBand(CFurnitureTree *tree, int &x1, int &y1, int &x2, int &y2)
{
    if (!tree->m_Edit.RubberBand) return false;
    CMyD3DApp *app = TreeApp(tree);
    const RECT r = app ? app->ActiveRect() : RECT{};
    x1 = int(std::lround(tree->m_Edit.PressX)) - r.left;
    y1 = int(std::lround(tree->m_Edit.PressY)) - r.top;
    x2 = int(std::lround(tree->m_Edit.LastX)) - r.left;
    y2 = int(std::lround(tree->m_Edit.LastY)) - r.top;
    return true;
}

bool OnMouseDown(CFurnitureTree *tree, int button, uint8_t shift, int x, int y)
{
    auto &edit = tree->m_Edit;
    edit.MouseButtonDown = true;
    edit.TurnRecorded = false;
    tree->Pick().Shift = shift;
    CMyD3DApp *app = TreeApp(tree);
    if (!app || IsAnimating()) return false;
    const int mode = GetMouseMode();
    CControler *controller = TreeControler(tree);
    if (mode == MOUSE_MODE_PLACE) {
        if (button == 0) {
            ResetEditState(tree);
            app->Render();
            return false;
        }
        if (button == 1 && controller && controller->Common()) {
            CFurnitureAbout *common = controller->Common();
            // In double, so that eight quarter turns come back to the start despite float rounding.
            double angle = double(common->m_vAngles.y) + M_PI * 0.25;
            while (angle >= 2 * M_PI - 1e-5) angle -= 2 * M_PI;
            common->m_vAngles.y = float(angle);
            common->UpdateMatrix();
            ReapplySelected(tree, common);
            LightShkaf::UpdateLampPositions();
            app->Render();
        }
        return !tree->Selection().empty();
    }
    if (mode == MOUSE_MODE_MOVE) app->SnapshotViews();
    if (mode >= MOUSE_MODE_SELECT && mode <= MOUSE_MODE_SPREAD) {
        _COMPLEXMESH *mesh = app->PickMesh(x, y);
        std::vector<int32_t> elements;
        if (shift & SS_TOGGLE) SelectByMesh(tree, mesh, nullptr, true);
        else if (button == 0) PickObject(tree, mesh, nullptr);
        app->Render();
        if (mode == MOUSE_MODE_MOVE || mode == MOUSE_MODE_LIGHTS) UpdateLeashes(tree, 3);
        edit.LastX = edit.PressX = float(x);
        edit.LastY = edit.PressY = float(y);
        edit.DragRemainder = 0;
    } else if (mode == MOUSE_MODE_OPEN_CLOSE) {
        AnimateOpenClose(tree, app->PickMesh(x, y));
    } else {
        return false;
    }
    return !tree->Selection().empty();
}

bool OnMouseMove(CFurnitureTree *tree, bool canvasBand, uint8_t shift, int x, int y)
{
    auto &edit = tree->m_Edit;
    tree->Pick().Shift = shift;
    CMyD3DApp *app = TreeApp(tree);
    if (!app || IsAnimating()) return false;
    const int mode = GetMouseMode();
    const bool left = shift & SS_LEFT;
    CControler *controller = TreeControler(tree);
    CFurnitureAbout *common = controller ? controller->Common() : nullptr;

    if (mode >= MOUSE_MODE_SELECT && mode <= MOUSE_MODE_SCALE && left && canvasBand && (!IsAnythingSelected(*tree) || (shift & SS_TOGGLE))) {
        if (edit.LastX != -1 || edit.LastY != -1) {
            edit.LastX = float(x);
            edit.LastY = float(y);
            edit.RubberBand = true;
            app->Render();
        }
        return true;
    }
    if (mode == MOUSE_MODE_PLACE && common) {
        if (edit.LastX == -1 && edit.LastY == -1) {
            // The first move of placing: the box centre goes under the cursor, on the floor.
            D3DVECTOR a = common->m_vMin, b = common->m_vMin;
            common->UpdateMatrix();
            a = Transformed(a, common->m_mLocal);
            common->m_vPivot = BoxCentre(common);
            common->UpdateMatrix();
            b = Transformed(b, common->m_mLocal);
            common->m_vPosition = {common->m_vPosition.x + a.x - b.x, common->m_vPosition.y + a.y - b.y,
                                   common->m_vPosition.z + a.z - b.z};
            common->UpdateMatrix();
            const D3DVECTOR c = Transformed(common->m_vPivot, common->m_mLocal);
            D3DVECTOR p;
            app->ScreenToScenePoint(p, x, y);
            MoveSelection(tree, p.x - c.x, 0, p.z - c.z);
        } else {
            const TDragHit h = DragHit(tree, app, common, float(x), float(y));
            if (edit.GripSet && h.Found) FollowGrip(tree, common, h);
            if (!edit.GripSet && h.Found) SetGrip(tree, common, h.Hit);
            RebuildSnapMatrix(tree, 3);
        }
        edit.DragRemainder = 0;
        app->Render();
        edit.LastX = float(x);
        edit.LastY = float(y);
    }
    if (tree->Selection().empty()) return true;
    if (mode >= MOUSE_MODE_MOVE && mode <= MOUSE_MODE_SCALE) {
        if (mode <= MOUSE_MODE_LIGHTS && left && edit.MouseButtonDown && common) {
            const TDragHit h = DragHit(tree, app, common, float(x), float(y));
            bool opened = false, moved = false;
            if (edit.GripSet && h.Found) {
                if (!edit.MotionOpen) {
                    OpenMotionGroup(tree);
                    opened = true;
                }
                moved = FollowGrip(tree, common, h);
            } else if (h.Found) {
                if (edit.BindFlags & 1) UpdateLeashes(tree, 3);
                SetGrip(tree, common, h.Hit);
            }
            if (opened) CloseMotionGroup(tree);
            if (moved) {
                RebuildSnapMatrix(tree, 1);
                edit.LastX = float(x);
                edit.LastY = float(y);
                app->Render();
            }
        } else if (mode == MOUSE_MODE_ROTATE && left) {
            if (common && edit.LastY != float(y)) RecordTurnOrScale(tree, controller);
            RotateSelection(tree, 0, (edit.LastY - float(y)) * 0.01f, 0);
            app->Render();
            edit.LastX = float(x);
            edit.LastY = float(y);
        } else if (mode == MOUSE_MODE_SCALE && left) {
            if (common && edit.LastY != float(y)) RecordTurnOrScale(tree, controller);
            const float f = 1 + 0.01f * (edit.LastY - float(y));
            ScaleSelection(tree, f, f, f);
            app->Render();
            edit.LastX = float(x);
            edit.LastY = float(y);
        }
        return true;
    }
    if (mode == MOUSE_MODE_SPREAD) {
        if (left) {
            SpreadSelection(tree, (edit.LastY - float(y)) * 0.01f);
            app->Render();
            edit.LastX = float(x);
            edit.LastY = float(y);
        }
        return true;
    }
    return mode == MOUSE_MODE_PLACE;
}

bool OnMouseUp(CFurnitureTree *tree, int button, uint8_t shift, int x, int y)
{
    auto &edit = tree->m_Edit;
    edit.MouseButtonDown = false;
    edit.TurnRecorded = false;
    tree->Pick().Shift = shift;
    const int mode = GetMouseMode();
    if (edit.MotionOpen && button == 0) EndMotion(tree);
    if (mode != MOUSE_MODE_PLACE) {
        edit.GripSet = false;
        edit.SnapMatrix = IdentityMatrix();
    }
    CMyD3DApp *app = TreeApp(tree);
    const bool band = std::exchange(edit.RubberBand, false);
    if (!app) return false;
    if (mode == MOUSE_MODE_MOVE) app->ReleaseViewSnapshots();
    if (mode < MOUSE_MODE_SELECT || mode > MOUSE_MODE_SCALE) return false;
    ClearLeashes(tree);
    ISelectionController *controller = tree->Controller();
    if ((!IsAnythingSelected(*tree) || (shift & SS_TOGGLE)) && std::abs(int(edit.PressX) - x) > 3 &&
        std::abs(int(edit.PressY) - y) > 3 && (edit.LastX != -1 || edit.LastY != -1) && band) {
        if (!(shift & SS_TOGGLE)) {
            if (controller) controller->Select(nullptr);
            DeselectAll(*tree);
            tree->DeselectAll();
            NotifyObjectList(tree);
        }
        for (CFurnitureIterator it(tree->GetFirst()); !it.Done(); it.Next()) {
            CFurnitureBrush *b = it.GetBrush();
            auto *mesh = b ? AsComplexMesh(b->m_pMesh) : nullptr;
            if (!mesh || (b->m_uFlags & 0x8000) || !mesh->Mesh) continue;
            if (!app->MeshTouchesRect(mesh, int(edit.PressX), int(edit.PressY), x, y)) continue;
            if (!tree->IsSelected(tree->GetTopLevelNode(it.GetNode())))
                SelectByMesh(tree, mesh, nullptr, (shift & SS_TOGGLE) != 0);
        }
        edit.LastX = float(x);
        edit.LastY = float(y);
        app->Render();
    }
    if (CControler *c = TreeControler(tree); c && c->Common()) {
        tree->m_Edit.LastPivot = c->Common()->m_vPivot;
        app->Render();
    }
    return true;
}

void StartPlacing(CFurnitureTree *tree, CFurnitureNode *node)
{
    ISelectionController *controller = tree->Controller();
    if (controller) controller->Select(nullptr);
    tree->DeselectAll();
    tree->CancelPendingInsert();
    SetMouseMode(MOUSE_MODE_PLACE, 0);
    tree->m_Edit.LastX = tree->m_Edit.LastY = -1;
    tree->SetPendingNode(node);
    tree->Select(node);
    if (controller) controller->Select(node->GetAbout());
    tree->m_Edit.MotionOpen = true;
    if (CControler *c = TreeControler(tree); c && c->Common()) tree->m_Edit.GripPoint = BoxCentre(c->Common());
    tree->m_Edit.GripSet = true;
    tree->OnBeginMotion.Fire(tree);
}

void ResetEditState(CFurnitureTree *tree)
{
    auto &edit = tree->m_Edit;
    if (CMyD3DApp *app = TreeApp(tree)) app->ReleaseViewSnapshots();
    if (edit.MotionOpen) EndMotion(tree);
    edit.GripSet = false;
    edit.SnapMatrix = IdentityMatrix();
    ClearLeashes(tree);
    if (tree->Controller()) tree->Controller()->Select(nullptr);
    tree->DeselectAll();
    SetMouseMode(MOUSE_MODE_NONE, 0);
    tree->SetPendingNode(nullptr);
    edit.LastX = edit.LastY = -1;
}

// ---------------------------------------------------------------- the axes gizmo's callbacks

void ConstrainToGizmo(D3DVECTOR &v, const int on[3], const double angles[3])
{
    D3DMATRIX rx, ry, rz, back, forth;
    SetRotateXMatrix(rx, float(-angles[0]));
    SetRotateYMatrix(ry, float(-angles[1]));
    SetRotateZMatrix(rz, float(-angles[2]));
    MultiplyMatrix(back, rz, ry);
    MultiplyMatrix(back, back, rx);
    SetRotateXMatrix(rx, float(angles[0]));
    SetRotateYMatrix(ry, float(angles[1]));
    SetRotateZMatrix(rz, float(angles[2]));
    MultiplyMatrix(forth, rx, ry);
    MultiplyMatrix(forth, forth, rz);
    const auto times = [](const D3DVECTOR &p, const D3DMATRIX &m) {
        return D3DVECTOR{p.x * m._11 + p.y * m._21 + p.z * m._31, p.x * m._12 + p.y * m._22 + p.z * m._32,
                         p.x * m._13 + p.y * m._23 + p.z * m._33};
    };
    D3DVECTOR g = times(v, back);
    g = {on[0] ? g.x : 0, on[1] ? g.y : 0, on[2] ? g.z : 0};
    v = times(g, forth);
}

void OnGizmoDrag(CFurnitureTree *tree, int, uint8_t shift, float dx, float dy, const int move[3], const int rotate[3],
                 const int scale[3])
{
    CMyD3DApp *app = TreeApp(tree);
    CControler *controller = TreeControler(tree);
    if (!app || !controller) return;
    auto &edit = tree->m_Edit;
    const int mode = GetMouseMode();
    const bool left = shift & SS_LEFT;
    if ((mode == MOUSE_MODE_MOVE || mode == MOUSE_MODE_LIGHTS) && left) {
        bool opened = false;
        if (!edit.MotionOpen) {
            OpenMotionGroup(tree);
            opened = true;
        }
        if (controller->Common()) AddControlerUndoRecord(2, controller, 31);
        if (opened) CloseMotionGroup(tree);
        D3DVECTOR o, d;
        Ray(app, edit.LastX + dx, edit.LastY + dy, o, d);
        CFurnitureAbout *s = controller->Common();
        if (!s) return;
        const D3DVECTOR p = Transformed(edit.GripSet ? edit.GripPoint : s->m_vPivot, s->m_mLocal);
        D3DVECTOR n{0, 1, 0};
        const int switches = (move[0] ? 1 : 0) | (move[1] ? 2 : 0) | (move[2] ? 4 : 0);
        if (switches == 7) n = DragPlaneOf(d).Normal;
        else if (switches == 3) n = {0, 0, 1};
        else if (switches == 6) n = {1, 0, 0};
        else if (switches == 5) n = {0, 1, 0};
        else if (switches == 1) n = std::fabs(d.z) > 0.9f ? D3DVECTOR{0, 0, 1} : D3DVECTOR{0, 1, 0};
        else if (switches == 2) n = std::fabs(d.x) > 0.9f ? D3DVECTOR{1, 0, 0} : D3DVECTOR{0, 0, 1};
        else if (switches == 4) n = std::fabs(d.y) > 0.9f ? D3DVECTOR{0, 1, 0} : D3DVECTOR{1, 0, 0};
        D3DVECTOR h;
        const bool found = CrossingLinePlane(h, d, o, n, p);
        D3DVECTOR movement{};
        if (edit.GripSet && found) movement = h - Transformed(edit.GripPoint, s->m_mLocal);
        ConstrainToGizmo(movement, move, tree->m_Edit.GizmoAngles);
        MoveSelection(tree, movement.x, movement.y, movement.z);
        if (!edit.GripSet && found) {
            if (edit.BindFlags & 1) UpdateLeashes(tree, 3);
            SetGrip(tree, s, h);
        }
        RebuildSnapMatrix(tree, 1);
        if (edit.BindFlags & 1) {
            D3DVECTOR v{edit.SnapMatrix._41, edit.SnapMatrix._42, edit.SnapMatrix._43};
            ConstrainToGizmo(v, move, tree->m_Edit.GizmoAngles);
            edit.SnapMatrix = TranslationMatrix(v);
        }
        edit.DragRemainder = 0;
        if (!tree->Selection().empty()) app->Render();
        edit.LastX += dx;
        edit.LastY += dy;
        return;
    }
    if ((mode == MOUSE_MODE_ROTATE || rotate[0] || rotate[1] || rotate[2]) && left) {
        const float a = -dy - dx;
        RotateSelection(tree, a * 0.01f * float(rotate[0]), a * 0.01f * float(rotate[1]), a * 0.01f * float(rotate[2]));
    } else if (mode == MOUSE_MODE_SCALE && left) {
        ScaleSelection(tree, 1 + (-dy * float(scale[0])) * 0.01f, 1 + (-dy * float(scale[1])) * 0.01f,
                       1 + (-dy * float(scale[2])) * 0.01f);
    } else {
        return;
    }
    if (!tree->Selection().empty()) app->Render();
    edit.LastX += dx;
    edit.LastY += dy;
}

void OnGizmoCentreDrag(CFurnitureTree *tree, int button, uint8_t shift, float dx, float dy)
{
    auto &edit = tree->m_Edit;
    if (button == 0 || button == 2) {
        const int all[3] = {1, 1, 1}, none[3] = {0, 0, 0};
        OnGizmoDrag(tree, button, shift, dx, dy, all, none, all);
        return;
    }
    CMyD3DApp *app = TreeApp(tree);
    CControler *controller = TreeControler(tree);
    if (button == 1 && app && controller && controller->Common()) {
        CFurnitureAbout *s = controller->Common();
        D3DVECTOR v = ScreenDeltaToWorld(edit.LastX, edit.LastY, edit.LastX + dx, edit.LastY + dy);
        D3DMATRIX inverse;
        if (InvertMatrix(inverse, s->m_mLocal) == S_OK) v = Transformed(v, inverse);
        D3DVECTOR &pivot = edit.LastPivot;
        pivot = pivot + v;
        s->m_vPivot = pivot;
        const float scale = app->GetScreenScale(&pivot) * 1000;
        float *target[3] = {&s->m_vPivot.x, &s->m_vPivot.y, &s->m_vPivot.z};
        const float lp[3] = {pivot.x, pivot.y, pivot.z};
        const float lo[3] = {s->m_vMin.x, s->m_vMin.y, s->m_vMin.z}, hi[3] = {s->m_vMax.x, s->m_vMax.y, s->m_vMax.z};
        for (int k = 0; k < 3; ++k)
            for (float snap : {lo[k], hi[k], (lo[k] + hi[k]) / 2})
                if (std::fabs(lp[k] - snap) * scale < 5) *target[k] = snap;
        ApplyMatrixToAbout(IdentityMatrix(), s);
        s->UpdateMatrix();
        for (CFurnitureNode *node : tree->Selection()) tree->ApplyMatrix(node, &s->m_mLocal);
        controller->RefreshNavigationFrame();
    }
    edit.LastX += dx;
    edit.LastY += dy;
}

void OnGizmoPartDrag(CFurnitureTree *tree, int part, int button, uint8_t shift, float dx, float dy)
{
    static const int switches[11][3][3] = {
        {},
        {{1, 1, 0}, {0, 0, 0}, {1, 1, 0}}, {{1, 0, 1}, {0, 0, 0}, {1, 0, 1}}, {{0, 1, 1}, {0, 0, 0}, {0, 1, 1}},
        {{1, 0, 0}, {0, 0, 0}, {1, 0, 0}}, {{0, 1, 0}, {0, 0, 0}, {0, 1, 0}}, {{0, 0, 1}, {0, 0, 0}, {0, 0, 1}},
        {},
        {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}}, {{0, 0, 0}, {0, 1, 0}, {0, 0, 0}}, {{0, 0, 0}, {0, 0, 1}, {0, 0, 0}}};
    if (part == 7) OnGizmoCentreDrag(tree, button, shift, dx, dy);
    else if (part >= 1 && part <= 10)
        OnGizmoDrag(tree, button, shift, dx, dy, switches[part][0], switches[part][1], switches[part][2]);
}

// ---------------------------------------------------------------- open-close animation

namespace {
bool g_bAnimating = false;

float Wrap(float d) { return d > 3.1415927f ? -6.2831855f : d < -3.1415927f ? 6.2831855f : 0.0f; }

D3DVECTOR PlacementOf(const D3DMATRIX &m, const CFurnitureAbout &a, D3DVECTOR &angles)
{
    CFurnitureAbout w(a);
    w.m_mLocal = m;
    ApplyMatrixToAbout(IdentityMatrix(), &w);
    angles = w.m_vAngles;
    return w.m_vPosition;
}
}

bool IsAnimating() { return g_bAnimating; }

bool AnimateOpenClose(CFurnitureTree *tree, _COMPLEXMESH *mesh)
{
    if (!TreeApp(tree) || g_bAnimating) return false;
    CFurnitureNode *node = FindNodeByMesh(*tree, mesh);
    while (node && node->GetAbout()->m_iAnimationSteps <= 0) node = tree->GetParent(node);
    if (!node) return false;
    CFurnitureAbout *a = node->GetAbout();
    const int n = a->m_iAnimationSteps;
    a->UpdateMatrix();
    if (!a->m_bOpened) a->m_mRest = a->m_mLocal;
    D3DVECTOR e0, e1;
    const D3DVECTOR p0 = PlacementOf(a->m_mRest, *a, e0);
    D3DMATRIX inverse, open;
    if (InvertMatrix(inverse, a->m_mMotionReference) != S_OK) return false;
    MultiplyMatrix(open, a->m_mOpenMotion, inverse);
    MultiplyMatrix(open, open, a->m_mRest);
    const D3DVECTOR p1 = PlacementOf(open, *a, e1);
    // The short way round on every axis.
    float *e1c[3] = {&e1.x, &e1.y, &e1.z};
    const float e0c[3] = {e0.x, e0.y, e0.z};
    for (int k = 0; k < 3; ++k) *e1c[k] += Wrap(*e1c[k] - e0c[k]);
    D3DVECTOR alt;
    float *altc[3] = {&alt.x, &alt.y, &alt.z};
    for (int k = 0; k < 3; ++k) {
        const float d = *e1c[k] - e0c[k];
        const float s = std::fabs(d - 3.1415927f) < std::fabs(d + 3.1415927f) ? 3.1415927f : -3.1415927f;
        *altc[k] = s - *e1c[k];
        *altc[k] += Wrap(*altc[k] - e0c[k]);
    }
    if (Length(alt - e0) < Length(e1 - e0)) e1 = alt;
    for (int k = 0; k < 3; ++k) *e1c[k] += Wrap(*e1c[k] - e0c[k]);

    const bool closing = a->m_bOpened;
    if (!closing) a->m_bOpened = 1;
    g_bAnimating = true;
    auto *timer = new QTimer();
    auto step = std::make_shared<int>(0);
    const uint64_t nodeId = node->ID();
    QObject::connect(timer, &QTimer::timeout, [=]() {
        CFurnitureNode *target = CFurnitureNode::FindNodeById(nodeId);
        const int j = ++*step;
        if (!target) {
            timer->deleteLater();
            g_bAnimating = false;
            return;
        }
        CFurnitureAbout *about = target->GetAbout();
        CFurnitureAbout w(*about);
        const float t = float(j) / float(n);
        const float f = closing ? 1 - t : t;
        w.m_vPosition = (1 - f) * p0 + f * p1;
        w.m_vAngles = (1 - f) * e0 + f * e1;
        w.UpdateMatrix();
        tree->SetNodeMatrix(target, j == n && closing ? about->m_mRest : w.m_mLocal);
        if (j == n && closing) about->m_bOpened = 0;
        Render(tree);
        if (j >= n) {
            timer->stop();
            timer->deleteLater();
            g_bAnimating = false;
        }
    });
    timer->start(20);
    return true;
}
