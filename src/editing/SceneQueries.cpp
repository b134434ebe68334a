/*
 * Answers scene-wide selection, mouse mode and texture questions by asking the tree, its lamps and
 * the global mouse mode; it keeps no state of its own.
 */
#include "editing/SceneQueries.h"

#include "engine/Camera.h"
#include "scene/FurnitureTree.h"
#include "editing/LightShkaf.h"

bool IsAnythingSelected(CFurnitureTree &tree)
{
    if (!tree.Selection().empty()) return true;
    // A tree without lamps simply counts as having none selected.
    if (const TLamps *lamps = LampsOf(&tree); lamps && lamps->AnySelected()) return true;
    return tree.OtherLayerSelected();
}

void DeselectAll(CFurnitureTree &tree)
{
    tree.DeselectAll();
    tree.DeselectOtherLayers();
}

bool IsEditMouseMode(int mode) { return (mode >= MOUSE_MODE_SELECT && mode <= MOUSE_MODE_SCALE) || mode == MOUSE_MODE_ROOMS; }

bool IsEditModeActive()
{
    return IsEditMouseMode(GetMouseMode());
}

QString GetTexturePath(const CFurnitureTree &tree, const QString &name)
{
    return tree.FindSceneTexture(name);
}
