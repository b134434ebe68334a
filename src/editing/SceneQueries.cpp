#include "editing/SceneQueries.h"

#include "engine/Camera.h"
#include "scene/FurnitureTree.h"
#include "editing/LightShkaf.h"

bool IsAnythingSelected(CFurnitureTree &tree)
{
    if (!tree.Selection().empty()) return true;
    for (LightShkaf *lamp : LightShkaf::List())
        if (lamp->IsSelected() != 0) return true;
    const auto &walls = tree.Services().WallsHaveSelection;
    return walls && walls();
}

void DeselectAll(CFurnitureTree &tree)
{
    tree.DeselectAll();
    if (const auto &clear = tree.Services().ClearWallSelection) clear();
}

bool IsEditMouseMode(int mode) { return (mode >= MOUSE_MODE_SELECT && mode <= MOUSE_MODE_SCALE) || mode == MOUSE_MODE_ROOMS; }

bool IsEditModeActive()
{
    return IsEditMouseMode(GetMouseMode());
}

QString GetTexturePath(const CFurnitureTree &tree, const QString &name)
{
    const auto &find = tree.Services().FindTexturePath;
    return find ? find(name) : QStringLiteral("-1");
}
