#pragma once
// The room plan in a document's scene tree: the walls' object and the room floor objects,
// thrown away and inserted again after every change (no undo of their own: the plan's edits
// carry it), dressed with their coverings, and told apart from furniture when picked.
#include "framework/Events/TDPEvent.h"
#include "walls/WallList.h"

#include <vector>

class CFurnitureTree;
class CFurnitureNode;
class ISceneMesh;
struct _COMPLEXMESH;

// Fits the openings again, then replaces the walls' object, the floors and the opening models.
void WallsBuild3D(CWallList &list, CFurnitureTree *tree);
void RemoveWallObjects(CWallList &list, CFurnitureTree *tree);
void BuildFloors(CWallList &list, CFurnitureTree *tree);
// save: each room first keeps the material names of its floor object.
void RemoveFloors(CWallList &list, CFurnitureTree *tree, bool save);

// The texture coordinates the build stored for a part, into its mesh; nothing for a cap (-1).
void LoadPartTexCoords(const CWallList &list, _COMPLEXMESH *mesh, int wall, int edge, int part);
// The wall part's project material on every group of the leaf's mesh, laid out by its covering.
void ApplyPartMaterial(const CWallList &list, CFurnitureNode *leaf, const WallMaterial &material, int wall, int edge,
                       int part);
// After one part got a new covering: its mesh part of the walls' object is dressed again.
void ApplyPartMaterialTo3D(CWallList &list, CFurnitureTree *tree, int wall, int edge, int part);

// Whether the node is a leaf with that mesh or a group with such a leaf below it.
bool NodeHasMesh(CFurnitureNode *node, const ISceneMesh *mesh);
bool IsWallMesh(const CWallList &list, CFurnitureTree *tree, const ISceneMesh *mesh);
bool IsFloorMesh(const CWallList &list, CFurnitureTree *tree, const ISceneMesh *mesh);
bool OwnsMesh(const CWallList &list, CFurnitureTree *tree, const ISceneMesh *mesh);

// What the user gave an opening's model node (materials, texture placement), kept before the
// node is thrown away and put back on the node built after it, group by group in leaf order.
void SaveModelState(CHole2D &opening, CFurnitureNode *node);
void RestoreModelState(const CHole2D &opening, CFurnitureNode *node);

// Takes a top-level node of the plan out of the scene, without undo.
void RemovePlanNode(CFurnitureTree *tree, CFurnitureNode *node);

// Fills the list's build hooks, and makes the walls the tree's other selectable layer (their
// selection marks, their corners for snap guides) for as long as the links returned.
[[nodiscard]] std::vector<Events::TLink> ConnectWallScene(CWallList &list, CFurnitureTree *tree);
