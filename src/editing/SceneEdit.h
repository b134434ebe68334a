#pragma once
// Editing the scene tree of a document through its scene application: inserting objects
// (also from 3DS models), deleting them, picking and selecting them, the mouse handlers of
// the 3D views (drag, placing, turn, scale, spread, rubber band), the transforms of the
// selection through the selection controller, and the axes gizmo's drag callbacks.
//
// The edit state lives in the tree (CFurnitureTree::m_Edit); the operations here reach the
// engine through the tree's scene application and do nothing without one.
#include "geometry/D3DMath.h"

#include <cstdint>
#include <functional>
#include <vector>

class CFurnitureTree;
class CFurnitureNode;
class CMyD3DApp;
class CControler;
class Furnit;
class shkaf;
struct _COMPLEXMESH;

// The tree's scene application and controller (none when the tree has no engine).
CMyD3DApp *TreeApp(CFurnitureTree *tree);
CControler *TreeControler(CFurnitureTree *tree);
// The engine mesh of a node's first leaf.
_COMPLEXMESH *FirstLeafMesh(CFurnitureNode *node);

// -- inserting and deleting
// Without a catalogue item: the engine mesh of the last part inserted (none without an engine
// or when no part had vertices and faces).
_COMPLEXMESH *InsertObject(CFurnitureTree *tree, const shkaf *object, uint32_t flags);
// With a catalogue item: the new node when the mouse mode is 2 (placing), else none; the
// item's zero sizes are filled from the inserted object (millimetres).
CFurnitureNode *InsertObject(CFurnitureTree *tree, const shkaf *object, Furnit *item, uint32_t flags);
// Loads the item's 3DS model (its stored path when that file exists, else below the program
// folder) and inserts it. A missing or damaged file ends after the loader's message; false.
bool InsertFrom3DS(CFurnitureTree *tree, Furnit *item, uint32_t flags);

// -- selection and picking
int32_t SelectByMesh(CFurnitureTree *tree, _COMPLEXMESH *mesh, const std::vector<int32_t> *elements, bool toggle,
                     bool *added = nullptr);
void PickObject(CFurnitureTree *tree, _COMPLEXMESH *mesh, const std::vector<int32_t> *elements);
void PickNode(CFurnitureTree *tree, CFurnitureNode *node);
void SelectNodeObject(CFurnitureTree *tree, CFurnitureNode *node);

// -- mouse editing (x, y: pixels of the drawing panel that holds the views)
bool OnMouseDown(CFurnitureTree *tree, int button, uint8_t shift, int x, int y);
// canvasBand: the rubber band is drawn (given) or not; the band is kept in the edit state.
bool OnMouseMove(CFurnitureTree *tree, bool canvasBand, uint8_t shift, int x, int y);
bool OnMouseUp(CFurnitureTree *tree, int button, uint8_t shift, int x, int y);
void StartPlacing(CFurnitureTree *tree, CFurnitureNode *node);
void ResetEditState(CFurnitureTree *tree);
void SetSelectionMatrix(CFurnitureTree *tree, const D3DMATRIX &matrix);
void MoveSelection(CFurnitureTree *tree, float dx, float dy, float dz);
void RotateSelection(CFurnitureTree *tree, float ax, float ay, float az);
void ScaleSelection(CFurnitureTree *tree, float sx, float sy, float sz);
void SpreadSelection(CFurnitureTree *tree, float step);
// The rubber band between the press position and the last mouse position, view pixels;
// false while none is shown.
bool RubberBand(CFurnitureTree *tree, int &x1, int &y1, int &x2, int &y2);

// -- snap leashes: guides from the edges of the objects that do not move and the wall corners,
// and the box corners of the moving selection, in view pixels of an orthographic view while
// snapping to objects is on (bind flag 0x1). flags: 0x1 moving points, 0x2 guides.
class CLeashes;
// Those of the tree's application; none without one.
CLeashes *TreeLeashes(CFurnitureTree *tree);
void UpdateLeashes(CFurnitureTree *tree, uint32_t flags);
// 0 none, 1 snap to objects, 2 align to walls.
void SetBindMode(CFurnitureTree *tree, uint32_t mode);
// The tree's bind objects (0 general, 1 wall placement), made on first use; none without a maker.
class ISceneBinds;
ISceneBinds *TreeBinds(CFurnitureTree *tree, int which);
// The candidates at the start of a drag: every wall face of the wall binds, and in bind mode 2
// the general binds' candidates for the axis mask (bit 1 X, 2 Y, 4 Z).
void BindsStartDrag(CFurnitureTree *tree, uint32_t axisMask);
// The grip of a floor drag that starts over an edge strip of what stands still: on the ray, a
// tenth of the strip's depth off its plane; elsewhere the hit on the drag plane.
D3DVECTOR BindPlaneGrip(CFurnitureTree *tree, const D3DVECTOR &origin, const D3DVECTOR &direction, const D3DVECTOR &hit);

// -- the axes gizmo's callbacks
void OnGizmoDrag(CFurnitureTree *tree, int button, uint8_t shift, float dx, float dy, const int move[3],
                 const int rotate[3], const int scale[3]);
void OnGizmoCentreDrag(CFurnitureTree *tree, int button, uint8_t shift, float dx, float dy);
// Callback of gizmo part 1..10 with the switches of that part.
void OnGizmoPartDrag(CFurnitureTree *tree, int part, int button, uint8_t shift, float dx, float dy);
// Keeps the components of v along the gizmo's switched axes (angles of the gizmo's frame, which
// the gizmo sets in the tree's edit state: zero without one).
void ConstrainToGizmo(D3DVECTOR &v, const int on[3], const double angles[3]);

// Plays the open or close animation of the movable object holding the mesh: one step every
// 20 ms on a timer, so the window stays live. False when there is nothing to animate.
bool AnimateOpenClose(CFurnitureTree *tree, _COMPLEXMESH *mesh);
// Whether an animation is playing in the tree (its input is refused meanwhile).
bool IsAnimating(const CFurnitureTree *tree);
