#pragma once
// The scene tree drawn by the application: the walk over the tree's nodes with view culling,
// world matrices and selection frames, and the tree's answers the picking needs.
class CMyD3DApp;
class CFurnitureTree;
class CFurnitureNode;
struct D3DMATRIX;
struct _COMPLEXMESH;

// The application draws the tree's nodes and asks the tree which meshes are selected.
// None unbinds.
void BindFurnitureTree(CMyD3DApp &app, CFurnitureTree *tree);

// Draws the node and its subtree (pass 0 opaque, 1 translucent, -1 both).
void DrawNode(CMyD3DApp &app, CFurnitureTree &tree, CFurnitureNode *node, const D3DMATRIX *parent, int pass);
// The red box of a selected ordinary object, made once and kept by its description.
void DrawSelectionBox(CMyD3DApp &app, CFurnitureTree &tree, CFurnitureNode *node, const D3DMATRIX *matrix);
// The leaf whose content holds the scene mesh, or none.
CFurnitureNode *FindNodeByMesh(CFurnitureTree &tree, const _COMPLEXMESH *mesh);
