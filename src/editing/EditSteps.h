#pragma once
// Steps shared by the files of scene editing (insertion, selection, mouse and gizmo editing,
// snapping, motion undo); not for use outside this library.
#include "geometry/D3DMath.h"

#include <cstdint>
#include <functional>
#include <optional>

class CControler;
class CFurnitureAbout;
class CFurnitureTree;
class CMyD3DApp;
struct _COMPLEXMESH;

namespace EditSteps {
D3DVECTOR BoxCentre(const CFurnitureAbout *a);
D3DVECTOR Transformed(const D3DVECTOR &p, const D3DMATRIX &m);
bool Orthographic();

// What the binds may do to a move: snap it along the axes of the mask, and turn the selection
// to the wall it crosses only where it may leave the floor's plane.
struct TBindsMove {
    uint32_t Mask = 5;
    bool MayTurn = false;
};

// The drag plane of a picking direction: horizontal (mask 5) unless an orthographic view looks
// along an axis, where the plane is the view plane and the mask the axes across the view.
struct TDragPlane {
    D3DVECTOR Normal{0, 1, 0};
    uint32_t Mask = 5;
    bool Horizontal = true;
    TBindsMove Binds() const { return {Mask, !Horizontal}; }
};
TDragPlane DragPlaneOf(const D3DVECTOR &direction);
// The picking ray under a point, its direction of unit length.
void Ray(CMyD3DApp *app, float x, float y, D3DVECTOR &origin, D3DVECTOR &direction);
void Render(CFurnitureTree *tree);
// Re-applies the world matrices of the selected ordinary objects under the common placement.
void ReapplySelected(CFurnitureTree *tree, const CFurnitureAbout *common);
// Tells the tree's followers (OnNodeMoved) of every selected object after a move, turn or scale step.
void NotifyMove(CFurnitureTree *tree);
// Meshes inserted with flag 0x8000 stay out of the selection controller.
bool Uncontrolled(const _COMPLEXMESH *mesh);

// -- the grip: the point of the selection that follows the cursor during a drag
// The reference point R of a drag in world space, the picking ray and its hit on the drag plane.
struct TDragHit {
    D3DVECTOR Origin, Direction, Hit;
    TDragPlane Plane;
    bool Found = false;
};
TDragHit DragHit(CFurnitureTree *tree, CMyD3DApp *app, const CFurnitureAbout *common, float x, float y);
void SetGrip(CFurnitureTree *tree, const CFurnitureAbout *common, const D3DVECTOR &hit);
// The first hit of a drag grips the selection there, with the binds' candidates made for the
// axis mask and the leashes' for the view.
void StartGrip(CFurnitureTree *tree, const CFurnitureAbout *common, uint32_t axisMask, const D3DVECTOR &grip);
// The movement that brings the grip to the hit. With the wall binds on in a floor drag, the
// grip goes at once onto the bind face under the cursor, the selection turns square to it, and
// the movement left is the binds' shift against it: then true (snapped) whatever the movement.
bool GripMovement(CFurnitureTree *tree, const CFurnitureAbout *common, const TDragHit &h, D3DVECTOR &movement);

// -- snapping
// The snap matrix of this move, applied to the selection when the drag ends: with binds, their
// turn and shift against what the selection ran into (the selection keeps its own placement
// meanwhile); then the leash snap of the moving points as a world offset, kept to the moving
// axes by keepAxes when given.
void RebuildSnapMatrix(CFurnitureTree *tree, uint32_t leashLevel, std::optional<TBindsMove> binds = std::nullopt,
                       const std::function<void(D3DVECTOR &)> &keepAxes = {});
// The binds' part of the snap matrix (identity while they are off).
D3DMATRIX BindsSnapMatrix(CFurnitureTree *tree, const TBindsMove &move);
void ClearLeashes(CFurnitureTree *tree);

// -- undo of motions
void EndMotion(CFurnitureTree *tree);
void OpenMotionGroup(CFurnitureTree *tree);
// Renders before and after undo and redo of the group.
void CloseMotionGroup(CFurnitureTree *tree);
// The selection's placement before the first turn or scale of a press, as one undo step like a
// drag's; the step is closed also when recording throws.
void RecordTurnOrScale(CFurnitureTree *tree, CControler *controller);
}
