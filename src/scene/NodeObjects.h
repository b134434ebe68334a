#pragma once
// Scene nodes as one multi-part object (the object-material frame, the objects catalogue,
// openings and Boolean operations gather their parts this way), the nodes the drawing walk
// leaves out, and small placement queries over a tree.
#include <vector>

class shkaf;
class CFurnitureNode;
class CFurnitureTree;

// The object gets one part per leaf of the nodes (of the tree): a copy of each visible leaf's first part
// (world placed with applyWorld, texture coordinates from its engine mesh), in node order;
// hidden leaves leave default parts at the end. The material tables of the leaves are merged,
// names compared without regard to the case of A..Z.
void GetNodesObject(const CFurnitureTree &tree, shkaf &object, CFurnitureNode *const *nodes, int count, bool applyWorld);
void GetNodeObject(const CFurnitureTree &tree, shkaf &object, CFurnitureNode *node, bool applyWorld);
// The top-level nodes (only the selected ones when asked) as one world-placed object, and
// every leaf of those nodes, hidden ones too, in the same depth-first order.
void CollectObjects(CFurnitureTree &tree, shkaf &object, std::vector<CFurnitureNode *> &leaves, bool selectedOnly);
// The leaves of a node, depth-first (the node itself for a leaf).
void CollectLeaves(CFurnitureNode *node, std::vector<CFurnitureNode *> &leaves);

// Top-level nodes that the drawing walk skips while a reflection is rendered.
void ExcludeFromDrawing(CFurnitureTree &tree, CFurnitureNode *node);
void ClearDrawExcluded(CFurnitureTree &tree);
bool IsDrawExcluded(CFurnitureTree &tree, const CFurnitureNode *node);

// Applies the node's matrices once, when its description's world matrix is not valid yet.
void EnsureWorldMatrix(CFurnitureTree &tree, CFurnitureNode *node);
// Every selected top-level ordinary object placed under the controller's common description.
void ApplySelectedMatrices(CFurnitureTree &tree);
// False when a node, at any depth, has the undefined position (-largest float on every axis).
bool AllPositionsDefined(CFurnitureTree &tree);
