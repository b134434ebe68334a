#include "editing/SceneQueries.h"

#include "engine/Camera.h"
#include "scene/FurnitureTree.h"
#include "editing/LightShkaf.h"

bool IsAnythingSelected()
{
    if (CFurnitureTree *tree = CFurnitureTree::Current(); tree && !tree->Selection().empty()) return true;
    for (LightShkaf *lamp : LightShkaf::List())
        if (lamp->IsSelected() != 0) return true;
    const auto &walls = SceneServices().WallsHaveSelection;
    return walls && walls();
}

void DeselectAll()
{
    if (CFurnitureTree *tree = CFurnitureTree::Current()) tree->DeselectAll();
    if (const auto &clear = SceneServices().ClearWallSelection) clear();
}

bool IsEditMouseMode(int mode) { return (mode >= MOUSE_MODE_SELECT && mode <= MOUSE_MODE_SCALE) || mode == MOUSE_MODE_ROOMS; }

bool IsEditModeActive()
{
    return IsEditMouseMode(GetMouseMode());
}

QString GetTexturePath(const QString &name)
{
    const auto &find = SceneServices().FindTexturePath;
    return find ? find(name) : QStringLiteral("-1");
}
