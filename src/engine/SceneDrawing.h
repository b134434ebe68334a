#pragma once
// The scene tree drawn by the application: the walk over the tree's nodes with view culling,
// world matrices and selection frames, and the tree's answers the picking needs.
#include <cstdint>

class CMyD3DApp;
class CFurnitureTree;
class CFurnitureNode;
struct D3DMATRIX;
struct _COMPLEXMESH;
class CD3DMesh;

// The tree's part of a view's scene: every top-level node, opaque pass then translucent pass,
// the selected ones under the controller's common placement; while a selection is dragged
// (mouse modes 2 and 5) with a saved picture of the view, that picture and the selection's
// frame only.
void DrawTreeScene(CMyD3DApp &app, CFurnitureTree &tree);
// Whether DrawTreeScene draws the active view from its saved picture (a drag).
bool DrawsTreeFromSnapshot(const CMyD3DApp &app, const CFurnitureTree &tree);
// Draws the node and its subtree (pass 0 opaque, 1 translucent, -1 both).
void DrawNode(CMyD3DApp &app, CFurnitureTree &tree, CFurnitureNode *node, const D3DMATRIX *parent, int pass);
// The red box of a selected ordinary object, made once and kept by its description.
void DrawSelectionBox(CMyD3DApp &app, CFurnitureTree &tree, CFurnitureNode *node, const D3DMATRIX *matrix);
// Turns over the vertex normals of the leaf, or of every leaf under a group.
void FlipNodeNormals(CFurnitureNode *node);
// The leaf whose content holds the scene mesh, or none (also when the tree's application
// no longer lists the mesh).
CFurnitureNode *FindNodeByMesh(CFurnitureTree &tree, const _COMPLEXMESH *mesh);
// Whether the mesh is drawn by a leaf that is, or lies under, a node left out of drawing.
bool IsMeshOfDrawExcluded(CFurnitureTree &tree, const CD3DMesh *mesh);
// Builds the engine mesh of the leaf, or of every leaf under a group, afresh from its
// multi-part object (flag 0x4: only leaves without a mesh). With keepMaterials the material
// groups the old mesh had, and then the catalogue materials by name, are taken over.
void RebuildNodeMesh(CFurnitureTree &tree, CFurnitureNode *node, bool keepMaterials, uint32_t flags);
