#pragma once
// Scene-wide queries over a scene tree, the lamps and the wall list, and the mouse mode.
#include <QString>

class CFurnitureTree;

bool IsAnythingSelected(CFurnitureTree &tree);
void DeselectAll(CFurnitureTree &tree);
// Mouse modes 4, 5, 6, 7, 8 and 13 edit the scene.
bool IsEditModeActive();
bool IsEditMouseMode(int mode);
// The full path of a texture file by the settings' texture index, or "-1".
QString GetTexturePath(const CFurnitureTree &tree, const QString &name);
