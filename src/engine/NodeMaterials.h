#pragma once
// Texture states and materials of scene tree nodes, through the engine meshes of their
// leaves: texture states in user units (degrees, millimetres, percent), catalogue and
// project materials, and replacing a named material.
#include "engine/MyD3DApp.h"
#include "engine/ProjectMaterials.h"

class CFurnitureTree;
class CFurnitureNode;

// Texture state i of the node (a group stands for its first leaf) in user units.
TEXTURESTATE GetNodeTextureState(CMyD3DApp *app, CFurnitureTree &tree, CFurnitureNode *node, int i);
// Sets texture state i of the leaf, or of every leaf under a group, from user units: the
// mapping afresh, then the flag, scale, rotation and offset of the given state.
void SetNodeTextureState(CMyD3DApp *app, CFurnitureTree &tree, CFurnitureNode *node, int i, TEXTURESTATE state);

// Catalogue materials by name for the leaf or every leaf under a group.
void ApplyNodeCatalogueMaterials(CMyD3DApp &app, CFurnitureNode *node, bool decorLookup);
// Both lookups by name, as a node read from a stream takes them: decor colour names first, then
// the render materials.
void ApplyNodeCatalogueLookups(CMyD3DApp &app, CFurnitureNode *node);
void RefreshNodeFromSceneMaterials(CMyD3DApp &app, CFurnitureNode *node);
// Every material of the leaf's mesh named as the record takes the record (colours,
// transparency, texture, reflection values); the leaf's part keeps the texture name.
void ReplaceMaterial(CMyD3DApp &app, CFurnitureNode *leaf, const MeshMaterialData &record);
void ReplaceMaterialDeep(CMyD3DApp &app, CFurnitureNode *node, const MeshMaterialData &record);
bool IsSceneMaterial(const QString &name);
// Every project material of that name becomes a copy of the element.
void UpdateSceneMaterial(const ElemMat &element);
