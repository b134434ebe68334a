// The snapping binds in a drag: while the bind mode is 2 the dragged objects stop at the
// objects and walls they run into; in a perspective view they lie flat against the wall face
// under the cursor, and in a view looking along an axis against the wall they cross.
#include "editing/EditSteps.h"
#include "editing/SceneEdit.h"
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

void BindsDragStep(CFurnitureTree *tree, uint32_t axisMask, const TBindRay *ray)
{
    if (!tree || !(tree->m_Edit.BindFlags & 2)) return;
    ISceneBinds *binds = TreeBinds(tree, 0);
    if (!binds) return;
    // Perspective: the wall face under the cursor takes the dragged object, flat against it.
    if (ray && !Orthographic()) {
        ISceneBinds *walls = TreeBinds(tree, 1);
        if (walls && walls->MarkFixed(ray->Origin, ray->Direction, KindWall, KindPicked)) {
            walls->RefreshMoving(7, true);
            D3DMATRIX align;
            if (walls->GetSnapMatrix(align, KindPicked, 0)) {
                AlignSelection(tree, align);
                walls->RefreshMoving(7, true);
            }
            D3DVECTOR shift;
            walls->GetSnapShift(shift, KindPicked, 0);
            ShiftSelection(tree, shift);
            walls->UnmarkFixed();
        }
    }
    binds->RefreshMoving(axisMask, false);
    // A view looking along an axis may turn the object to the wall it crosses.
    if (Orthographic() && axisMask != 7) {
        D3DMATRIX align;
        if (binds->GetSnapMatrix(align, 0, 0)) {
            AlignSelection(tree, align);
            binds->RefreshMoving(axisMask, false);
        }
    }
    D3DVECTOR shift;
    binds->GetSnapShift(shift, 0, 0);
    ShiftSelection(tree, shift);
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
