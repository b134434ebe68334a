// The snapping binds in a drag: while the bind mode is 2 the dragged objects stop at the
// objects and walls they run into, and a view looking along an axis turns them to the wall
// they cross, both when the drag ends; in a floor drag they go at once onto the wall face
// under the cursor, flat against it.
#include "editing/EditSteps.h"
#include "editing/SceneEdit.h"
#include "scene/SceneBinds.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureTree.h"

#include "engine/Controler.h"
#include "geometry/Ray3D.h"

#include <cmath>

using namespace EditSteps;

namespace {
// Candidate kinds of the binds: a wall face, and the mark of the one under the cursor.
constexpr int32_t KindWall = 4, KindPicked = 8;

void ShiftSelection(CFurnitureTree *tree, const D3DVECTOR &c)
{
    if (c.x != 0 || c.y != 0 || c.z != 0) MoveSelection(tree, c.x, c.y, c.z);
}

// The selection turned and moved by a world matrix applied after its own placement.
void AlignSelection(CFurnitureTree *tree, const D3DMATRIX &align)
{
    CControler *controller = TreeControler(tree);
    CFurnitureAbout *common = controller ? controller->Common() : nullptr;
    if (!common) return;
    D3DMATRIX placed;
    MultiplyMatrix(placed, common->m_mLocal, align);
    SetSelectionMatrix(tree, placed);
}
}

ISceneBinds *TreeBinds(CFurnitureTree *tree, int which)
{
    if (!tree || which < 0 || which > 1) return nullptr;
    std::unique_ptr<ISceneBinds> &binds = tree->m_Edit.Binds[which];
    if (!binds && SceneBindsFactory()) binds = SceneBindsFactory()(tree, which);
    return binds.get();
}

void BindsStartDrag(CFurnitureTree *tree, uint32_t axisMask)
{
    if (!tree) return;
    // The wall-placement binds know every wall face whatever the mode.
    if (ISceneBinds *walls = TreeBinds(tree, 1)) walls->Refresh(7, true);
    if (!(tree->m_Edit.BindFlags & 2)) return;
    if (ISceneBinds *binds = TreeBinds(tree, 0)) binds->Refresh(axisMask, false);
}

namespace EditSteps {
bool GripMovement(CFurnitureTree *tree, const CFurnitureAbout *common, const TDragHit &h, D3DVECTOR &movement)
{
    const D3DVECTOR g = Transformed(tree->m_Edit.GripPoint, common->m_mLocal);
    movement = h.Hit - g;
    if (!(tree->m_Edit.BindFlags & 2) || !h.Plane.Horizontal) return false;
    ISceneBinds *walls = TreeBinds(tree, 1);
    D3DVECTOR s;
    // The face under the cursor is marked for the queries below and takes its kind back after.
    if (!walls || !walls->MarkFixed(h.Origin, h.Direction, KindWall, KindPicked, &s)) return false;
    ShiftSelection(tree, {s.x - g.x, 0, s.z - g.z});
    walls->RefreshMoving(h.Plane.Mask, true);
    D3DMATRIX align;
    if (walls->GetSnapMatrix(align, KindPicked, 0)) {
        AlignSelection(tree, align);
        walls->RefreshMoving(h.Plane.Mask, true);
    }
    walls->GetSnapShift(movement, KindPicked, 0);
    walls->UnmarkFixed();
    return true;
}

D3DMATRIX BindsSnapMatrix(CFurnitureTree *tree, const TBindsMove &move)
{
    ISceneBinds *binds = TreeBinds(tree, 0);
    CControler *controller = TreeControler(tree);
    CFurnitureAbout *common = controller ? controller->Common() : nullptr;
    if (!(tree->m_Edit.BindFlags & 2) || !binds || !common) return IdentityMatrix();
    binds->RefreshMoving(move.Mask, false);
    const D3DMATRIX unsnapped = common->m_mLocal;
    // A view looking along an axis may turn the selection to the wall it crosses; the shift is
    // asked of the turned selection, which then takes its own placement back.
    D3DMATRIX turn = IdentityMatrix();
    const bool turned = move.MayTurn && binds->GetSnapMatrix(turn, 0, 0);
    if (turned) {
        D3DMATRIX placed;
        MultiplyMatrix(placed, unsnapped, turn);
        SetSelectionMatrix(tree, placed);
        binds->RefreshMoving(move.Mask, false);
    } else {
        turn = IdentityMatrix();
    }
    D3DVECTOR shift;
    binds->GetSnapShift(shift, 0, 0);
    if (turned) SetSelectionMatrix(tree, unsnapped);
    D3DMATRIX snap;
    MultiplyMatrix(snap, turn, TranslationMatrix(shift));
    return snap;
}
}

D3DVECTOR BindPlaneGrip(CFurnitureTree *tree, const D3DVECTOR &origin, const D3DVECTOR &direction, const D3DVECTOR &hit)
{
    ISceneBinds *walls = TreeBinds(tree, 1);
    D3DVECTOR s, n;
    float d = 0;
    if (!walls || !walls->RayPickBindPlane(s, n, d, direction, origin)) return hit;
    const float along = Geometry3D::Dot3D(direction, n);
    // A ray grazing the strip's plane keeps the hit on the drag plane.
    if (std::fabs(along) < 1e-6f) return hit;
    const float t = 0.1f * d / along;
    return {s.x + t * direction.x, s.y + t * direction.y, s.z + t * direction.z};
}
