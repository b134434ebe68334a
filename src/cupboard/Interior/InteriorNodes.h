#pragma once
// The nodes the interior's composite parts (sections, the front set) keep in the scene: a group
// over their parts' boards and a small hidden element node inside it that anchors the group.
#include "geometry/D3DMath.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

class TInfoFurnitureTree;
class TInfoFurnitureNode;
class TCupboard;

namespace InteriorNodes {

// A hidden 10 mm square board named `name`; its points are appended to `contour`.
TInfoFurnitureNode *MakeElementNode(TInfoFurnitureTree *tree, std::vector<D3DVECTOR> &contour, const QString &name);
// Groups what `select` selects (with the element node shown for the while) under a new group
// named `name`; none when nothing was selected.
// The cabinet's group and ungroup checks stand aside meanwhile (as in every function here that
// takes the cabinet).
TInfoFurnitureNode *GroupParts(TCupboard *cupboard, TInfoFurnitureTree *tree, const std::function<void()> &select,
                               TInfoFurnitureNode *element, const QString &name);
// Out of its group and out of the scene.
void DeleteNode(TCupboard *cupboard, TInfoFurnitureTree *tree, TInfoFurnitureNode *node);
bool HoldsOnly(TInfoFurnitureNode *group, TInfoFurnitureNode *child);
// A node known by key only (after a read) is looked up once; the key is then spent.
TInfoFurnitureNode *ByKey(TInfoFurnitureTree *tree, TInfoFurnitureNode *&node, int32_t &key);
// The group's description record back to its first state (identity matrices, unit scale, no
// turn or pivot); the placement it had passes to its children, so no board moves in the scene.
void ResetGroupRecord(TCupboard *cupboard, TInfoFurnitureNode *group);
// Dissolves a part's group node: its nodes take its place in the group above it (the scene
// ungroups top-level groups only, so a group within the cabinet's is lifted out first).
void DissolveGroup(TCupboard *cupboard, TInfoFurnitureNode *group);
// The scene groups top-level nodes only: a node within a group (the cabinet's) is lifted to the
// top level before it is grouped; the new group then goes back under the part's parent.
void LiftOut(TCupboard *cupboard, TInfoFurnitureNode *node);

}
