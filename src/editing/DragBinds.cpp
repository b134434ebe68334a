// The snapping binds in a drag: while the bind mode is 2 the dragged objects stop at the
// objects and walls they run into.
#include "editing/EditSteps.h"
#include "editing/SceneEdit.h"
#include "scene/FurnitureTree.h"

ISceneBinds *TreeBinds(CFurnitureTree *tree, int which)
{
    if (!tree || which < 0 || which > 1) return nullptr;
    std::unique_ptr<ISceneBinds> &binds = tree->m_Edit.Binds[which];
    if (!binds && SceneBindsFactory()) binds = SceneBindsFactory()(tree, which);
    return binds.get();
}

void BindsStartDrag(CFurnitureTree *tree, uint32_t axisMask)
{
    if (!tree || !(tree->m_Edit.BindFlags & 2)) return;
    if (ISceneBinds *binds = TreeBinds(tree, 0)) binds->Refresh(axisMask, false);
}

void BindsDragStep(CFurnitureTree *tree, uint32_t axisMask)
{
    if (!tree || !(tree->m_Edit.BindFlags & 2)) return;
    ISceneBinds *binds = TreeBinds(tree, 0);
    if (!binds) return;
    binds->RefreshMoving(axisMask, false);
    const D3DVECTOR c = binds->GetCorrection(0, 0);
    if (c.x != 0 || c.y != 0 || c.z != 0) MoveSelection(tree, c.x, c.y, c.z);
}
