#pragma once
// Mirroring the controlled selection on one axis. It reverses the faces of the mirrored nodes,
// so it is one undo step that restores the placement and reverses the faces back; otherwise an
// undo of an earlier move would leave reversed faces under a positive scale.
#include <functional>

class CFurnitureTree;
class CFurnitureNode;

namespace ViewTools {

// Reverses the faces of a node's leaves (a group: every leaf below it) and toggles their
// mirrored flags.
void MirrorNodeGeometry(CFurnitureTree *tree, CFurnitureNode *node);

// Multiplies the controlled object's scale by the factors, which hold exactly one -1 and two 1
// (anything else is refused: the faces are always reversed), and mirrors the selected top-level
// nodes. Records the undo step "Масштабирование объекта" (kind 2); `refresh` runs after it and
// after its undo and redo. False when nothing was mirrored.
bool ScaleSelectedObjects(CFurnitureTree *tree, float fx, float fy, float fz, const std::function<void()> &refresh = {});

}
