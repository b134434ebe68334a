// Scene editing's links to the tree's engine and the small steps its files share.
#include "editing/SceneEdit.h"

#include "editing/EditSteps.h"
#include "engine/Camera.h"
#include "engine/Controler.h"
#include "engine/MyD3DApp.h"
#include "engine/SceneDrawing.h"
#include "geometry/Geometry3D.h"
#include "scene/FurnitureTree.h"

#include <cmath>

namespace EditSteps {
// The midpoint of the stored bounds before any matrix is applied; SpreadSelection puts it through
// the leaf's world matrix to get a scene position.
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

// Without an active camera the view counts as not orthographic.
bool Orthographic()
{
    const CCamera *camera = CCamera::ActiveCamera();
    return camera && camera->m_iProjection == 1;
}

// Returns the default plane unless the view is orthographic and looks along a coordinate axis. The
// direction must have unit length, as Ray delivers it, because its components are compared with
// fixed limits.
TDragPlane DragPlaneOf(const D3DVECTOR &direction)
{
    TDragPlane plane;
    if (!Orthographic()) return plane;
    const float c[3] = {direction.x, direction.y, direction.z};
    if (std::fabs(c[0]) <= 0.999f && std::fabs(c[1]) <= 0.999f && std::fabs(c[2]) <= 0.999f) return plane;
    plane.Normal = direction;
    plane.Mask = 0;
    // Bit k is set for an axis that lies across the view: direction (0, 0, -1) sets bits 0 and 1,
    // so Mask is 3 and the Z axis is left out.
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

// Re-applies the world matrices of the selected ordinary objects under the common placement.
void ReapplySelected(CFurnitureTree *tree, const CFurnitureAbout *common)
{
    // Selected nodes of other kinds keep their matrices, yet NotifyMove still reports them.
    for (CFurnitureNode *node : tree->Selection())
        if (node->GetAbout()->m_bKind & CFurnitureAbout::KindOrdinary) tree->ApplyMatrix(node, &common->m_mLocal);
    NotifyMove(tree);
}

void NotifyMove(CFurnitureTree *tree)
{
    // A copy: a follower may change the selection while it is told.
    const std::vector<CFurnitureNode *> moved(tree->Selection().begin(), tree->Selection().end());
    for (CFurnitureNode *node : moved) tree->OnNodeMoved.Fire(tree, node);
}

// SelectByMesh and PickObject select such a mesh in the tree but do not hand it to the controller.
// A null mesh gives false.
bool Uncontrolled(const _COMPLEXMESH *mesh) { return mesh && (mesh->Flags & 0x8000); }
}

// The cast also gives null when the engine is absent or of another class, so callers test this one
// result.
CMyD3DApp *TreeApp(CFurnitureTree *tree) { return tree ? dynamic_cast<CMyD3DApp *>(tree->Engine()) : nullptr; }
CControler *TreeControler(CFurnitureTree *tree) { return tree ? dynamic_cast<CControler *>(tree->Controller()) : nullptr; }

// Follows the first child at each level; a group without children ends the walk on null, and the
// result is then null.
_COMPLEXMESH *FirstLeafMesh(CFurnitureNode *node)
{
    while (node && !node->IsChild()) node = node->GetChild();
    CFurnitureBrush *data = node ? node->GetData() : nullptr;
    return data ? AsComplexMesh(data->m_pMesh) : nullptr;
}
