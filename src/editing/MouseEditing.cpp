// The mouse handlers of the 3D views: selecting, the rubber band, dragging the selection by its
// grip, placing a new object, turning, scaling and spreading.
#include "editing/SceneEdit.h"

#include "editing/EditSteps.h"
#include "editing/LightShkaf.h"
#include "editing/SceneQueries.h"
#include "engine/Camera.h"
#include "engine/Controler.h"
#include "engine/MyD3DApp.h"
#include "engine/SceneDrawing.h"
#include "geometry/Geometry3D.h"
#include "scene/FurnitureTree.h"

#include <cmath>

using namespace EditSteps;

namespace EditSteps {
// Casts a ray through the cursor and crosses it with a plane through the grip, chosen by the ray's
// direction. Until a grip is set the centre of the box stands in for it. Callers must test Found
// before they use Hit, since the ray may not meet the plane.
TDragHit DragHit(CFurnitureTree *tree, CMyD3DApp *app, const CFurnitureAbout *common, float x, float y)
{
    TDragHit h;
    Ray(app, x, y, h.Origin, h.Direction);
    const D3DVECTOR local = tree->m_Edit.GripSet ? tree->m_Edit.GripPoint : BoxCentre(common);
    // The grip is kept in the object's own coordinates, so m_mLocal brings it to where the object
    // stands now and the plane moves along with the object.
    const D3DVECTOR r = Transformed(local, common->m_mLocal);
    h.Plane = DragPlaneOf(h.Direction);
    h.Found = CrossingLinePlane(h.Hit, h.Direction, h.Origin, h.Plane.Normal, r);
    return h;
}

void SetGrip(CFurnitureTree *tree, const CFurnitureAbout *common, const D3DVECTOR &hit)
{
    D3DMATRIX inverse;
    // A matrix without an inverse leaves GripPoint and GripSet as they were, so in a drag the next
    // mouse move tries again to take the grip.
    if (InvertMatrix(inverse, common->m_mLocal) != S_OK) return;
    tree->m_Edit.GripPoint = Transformed(hit, inverse);
    tree->m_Edit.GripSet = true;
}

void StartGrip(CFurnitureTree *tree, const CFurnitureAbout *common, uint32_t axisMask, const D3DVECTOR &grip)
{
    BindsStartDrag(tree, axisMask);
    if (tree->m_Edit.BindFlags & 1) UpdateLeashes(tree, 3);
    SetGrip(tree, common, grip);
}
}

// The corners come relative to the active view: a press at x 300 in a view whose left edge is 200
// gives 100. They are not sorted, so a band pulled left or up has x2 below x1 or y2 below y1. With
// no band the four outputs stay untouched.
bool RubberBand(CFurnitureTree *tree, int &x1, int &y1, int &x2, int &y2)
{
    if (!tree->m_Edit.RubberBand) return false;
    CMyD3DApp *app = TreeApp(tree);
    const RECT r = app ? app->ActiveRect() : RECT{};
    x1 = int(std::lround(tree->m_Edit.PressX)) - r.left;
    y1 = int(std::lround(tree->m_Edit.PressY)) - r.top;
    x2 = int(std::lround(tree->m_Edit.LastX)) - r.left;
    y2 = int(std::lround(tree->m_Edit.LastY)) - r.top;
    return true;
}

namespace {
// While the mesh editor's tool page is current the mouse belongs to it.
bool MeshEditing(CFurnitureTree *tree)
{
    return tree->MeshEditingActive();
}

// The start (press) and end (release) of moving the selection reach the tree's information,
// which draws the views; a tree without information has its views drawn here.
void NotifyMoveBegin(CFurnitureTree *tree, CMyD3DApp *app)
{
    if (ISceneInformation *information = tree->Information()) information->MoveStarted(*tree);
    else app->Render();
}

void NotifyMoveEnd(CFurnitureTree *tree, CMyD3DApp *app)
{
    if (ISceneInformation *information = tree->Information()) information->MoveFinished(*tree);
    else app->Render();
}
}

// The result tells whether anything is selected after the press; it is false for a press that ends
// placing, for a mode not handled here, and while an animation or the mesh editor holds the mouse.
// The flags of the press are set before those early exits, so they also hold for a press that does
// nothing else.
bool OnMouseDown(CFurnitureTree *tree, int button, uint8_t shift, int x, int y)
{
    auto &edit = tree->m_Edit;
    edit.MouseButtonDown = true;
    // Clearing this lets the first turn or scale of the new press record its own undo step.
    edit.TurnRecorded = false;
    tree->Pick().Shift = shift;
    CMyD3DApp *app = TreeApp(tree);
    if (!app || IsAnimating(tree) || MeshEditing(tree)) return false;
    const int mode = GetMouseMode();
    CControler *controller = TreeControler(tree);
    if (mode == MOUSE_MODE_PLACE) {
        if (button == 0) {
            // Button 0 ends placing: the reset closes the motion that StartPlacing marked open,
            // clears the selection and sets the mode to none.
            ResetEditState(tree);
            app->Render();
            return false;
        }
        // Button 1 turns the object by 45 degrees about y and keeps placing. From 315 degrees the
        // sum is 360, which the tolerance of 1e-5 treats as a full turn, so the angle returns to
        // about 0.
        if (button == 1 && controller && controller->Common()) {
            CFurnitureAbout *common = controller->Common();
            // In double, so that eight quarter turns come back to the start despite float rounding.
            double angle = double(common->m_vAngles.y) + M_PI * 0.25;
            while (angle >= 2 * M_PI - 1e-5) angle -= 2 * M_PI;
            common->m_vAngles.y = float(angle);
            common->UpdateMatrix();
            ReapplySelected(tree, common);
            if (TLamps *lamps = LampsOf(tree)) lamps->UpdatePositions();
            app->Render();
        }
        return !tree->Selection().empty();
    }
    // Paired with ReleaseViewSnapshots, which OnMouseUp calls in the same mode and ResetEditState
    // calls in any mode.
    if (mode == MOUSE_MODE_MOVE) app->SnapshotViews();
    if (mode >= MOUSE_MODE_SELECT && mode <= MOUSE_MODE_SPREAD) {
        if (controller) controller->BeginHandleDrag((shift & SS_SHIFT) != 0, x, y);
        _COMPLEXMESH *mesh = app->PickMesh(x, y);
        // The plan's own objects (walls, floors, the openings' models) are not furniture: a
        // click on them is a click on nothing, as the rubber band leaves them out.
        if (Uncontrolled(mesh)) mesh = nullptr;
        // Element picking: the vertex (parameter 3) or the face (4) of the mesh under the point.
        std::vector<int32_t> elements;
        const int param = GetMouseModeParam();
        // A miss gives index -1 and leaves the list empty, so the selecting calls below get a null
        // pointer instead of an empty list.
        if (mesh && (param == 3 || param == 4)) {
            const int index = param == 3 ? app->PickMeshVertex(mesh, x, y) : app->PickMeshElement(mesh, x, y);
            tree->Pick().ElementKind = param == 3 ? 0 : 1;
            if (index != -1) elements.push_back(index);
        }
        const std::vector<int32_t> *picked = elements.empty() ? nullptr : &elements;
        // The toggle key works with any button. Without it only button 0 changes the selection, so
        // a press of another button keeps what is selected.
        if (shift & SS_TOGGLE) SelectByMesh(tree, mesh, picked, true);
        else if (button == 0) PickObject(tree, mesh, picked);
        NotifyMoveBegin(tree, app);
        if (mode == MOUSE_MODE_MOVE || mode == MOUSE_MODE_LIGHTS) UpdateLeashes(tree, 3);
        // The press point is the fixed corner of a rubber band, and the last point is what
        // turning, scaling and spreading measure their first step from.
        edit.LastX = edit.PressX = float(x);
        edit.LastY = edit.PressY = float(y);
        edit.DragRemainder = 0;
    } else if (mode == MOUSE_MODE_OPEN_CLOSE) {
        AnimateOpenClose(tree, app->PickMesh(x, y));
    } else {
        return false;
    }
    return !tree->Selection().empty();
}

namespace {
void NoteMousePosition(CFurnitureTree *tree, int x, int y)
{
    tree->m_Edit.LastX = float(x);
    tree->m_Edit.LastY = float(y);
}

// The rubber band follows the cursor once a press has set its start.
void StretchRubberBand(CFurnitureTree *tree, CMyD3DApp *app, int x, int y)
{
    auto &edit = tree->m_Edit;
    // The pair -1, -1 means that no point is known, as after ResetEditState; a move without a new
    // press then starts no band.
    if (edit.LastX == -1 && edit.LastY == -1) return;
    NoteMousePosition(tree, x, y);
    edit.RubberBand = true;
    app->Render();
}

// The first move of placing: the box centre goes under the cursor, on the floor.
void DropUnderCursor(CFurnitureTree *tree, CMyD3DApp *app, CFurnitureAbout *common, int x, int y)
{
    // Both variables start as the same corner of the box. One goes through the matrix with the old
    // pivot, the other through the matrix with the pivot at the box centre; adding their
    // difference to the position keeps the object still while its pivot changes. If the new pivot
    // shifts the corner by +50 in x, the position gets -50.
    D3DVECTOR a = common->m_vMin, b = common->m_vMin;
    common->UpdateMatrix();
    a = Transformed(a, common->m_mLocal);
    common->m_vPivot = BoxCentre(common);
    common->UpdateMatrix();
    b = Transformed(b, common->m_mLocal);
    common->m_vPosition = {common->m_vPosition.x + a.x - b.x, common->m_vPosition.y + a.y - b.y,
                           common->m_vPosition.z + a.z - b.z};
    common->UpdateMatrix();
    const D3DVECTOR c = Transformed(common->m_vPivot, common->m_mLocal);
    D3DVECTOR p;
    app->ScreenToScenePoint(p, x, y);
    // Only x and z follow the cursor; the zero keeps the object's height.
    MoveSelection(tree, p.x - c.x, 0, p.z - c.z);
}

// The selection follows its grip, onto a wall face when the binds take it; false when nothing moved.
bool FollowGrip(CFurnitureTree *tree, const CFurnitureAbout *common, const TDragHit &h)
{
    D3DVECTOR movement;
    const bool snapped = GripMovement(tree, common, h, movement);
    MoveSelection(tree, movement.x, movement.y, movement.z);
    // A snap counts as a move even when the movement is zero, so DragSelection still rebuilds the
    // snap matrix and redraws.
    return snapped || movement.x != 0 || movement.y != 0 || movement.z != 0;
}

// The object being placed follows the cursor by its grip; lamps being placed follow their markers.
void MovePlacedObject(CFurnitureTree *tree, CMyD3DApp *app, CFurnitureAbout *common, uint8_t shift, int x, int y)
{
    auto &edit = tree->m_Edit;
    // StartPlacing sets the last point to -1, -1, so the first move drops the object under the
    // cursor. Noting the position at the end sends later moves to the other branch.
    if (edit.LastX == -1 && edit.LastY == -1) {
        DropUnderCursor(tree, app, common, x, y);
    } else {
        const TDragHit h = DragHit(tree, app, common, float(x), float(y));
        // Following comes before taking a grip: a grip taken in this move is first followed in the
        // next one, so the object does not jump when it is gripped.
        if (edit.GripSet && h.Found) FollowGrip(tree, common, h);
        if (!edit.GripSet && h.Found) StartGrip(tree, common, h.Plane.Mask, h.Hit);
        RebuildSnapMatrix(tree, 3, h.Plane.Binds());
        // Placing needs no button held, so the left button flag is added for the lamps.
        if (TLamps *lamps = LampsOf(tree)) lamps->Drag(x, y, shift | SS_LEFT);
    }
    edit.DragRemainder = 0;
    app->Render();
    NoteMousePosition(tree, x, y);
}

// A drag with the button down: the first hit sets the grip, later ones move the selection by it
// inside one undo step per move.
void DragSelection(CFurnitureTree *tree, CMyD3DApp *app, CFurnitureAbout *common, int x, int y)
{
    auto &edit = tree->m_Edit;
    const TDragHit h = DragHit(tree, app, common, float(x), float(y));
    bool opened = false, moved = false;
    if (edit.GripSet && h.Found) {
        // MotionOpen stays set until EndMotion, so only the first step that follows the grip opens
        // an undo group. That group is closed in this same call, and later steps of the drag open
        // no other.
        if (!edit.MotionOpen) {
            OpenMotionGroup(tree);
            opened = true;
        }
        moved = FollowGrip(tree, common, h);
    } else if (h.Found) {
        // The general binds take the fixed candidates of every axis here, the moving ones
        // follow the drag plane at each step.
        StartGrip(tree, common, 7, h.Plane.Horizontal ? BindPlaneGrip(tree, h.Origin, h.Direction, h.Hit) : h.Hit);
    }
    if (opened) CloseMotionGroup(tree);
    if (moved) {
        RebuildSnapMatrix(tree, 1, h.Plane.Binds());
        NoteMousePosition(tree, x, y);
        app->Render();
    }
}

// Turning and scaling by the vertical mouse movement, recorded for undo once per press.
void TurnOrScaleByMouse(CFurnitureTree *tree, CMyD3DApp *app, CControler *controller, bool scale, int x, int y)
{
    auto &edit = tree->m_Edit;
    // The placement has to be recorded before it changes. A purely sideways move has the same y
    // and leaves no undo step.
    if (controller && controller->Common() && edit.LastY != float(y)) RecordTurnOrScale(tree, controller);
    if (scale) {
        // Moving up from y 200 to 190 gives a factor of 1.1, moving down by 10 gives 0.9. The same
        // 10 pixels turn by 0.1 in the other branch.
        const float f = 1 + 0.01f * (edit.LastY - float(y));
        ScaleSelection(tree, f, f, f);
    } else {
        RotateSelection(tree, 0, (edit.LastY - float(y)) * 0.01f, 0);
    }
    app->Render();
    NoteMousePosition(tree, x, y);
}
}

// The order of the branches matters: the band comes first because it works with nothing selected,
// and placing runs before the test for an empty selection. True means that the move was taken
// here, even if nothing changed.
bool OnMouseMove(CFurnitureTree *tree, bool canvasBand, uint8_t shift, int x, int y)
{
    auto &edit = tree->m_Edit;
    tree->Pick().Shift = shift;
    CMyD3DApp *app = TreeApp(tree);
    if (!app || IsAnimating(tree)) return false;
    const int mode = GetMouseMode();
    const bool left = shift & SS_LEFT;
    CControler *controller = TreeControler(tree);
    CFurnitureAbout *common = controller ? controller->Common() : nullptr;

    if (mode >= MOUSE_MODE_SELECT && mode <= MOUSE_MODE_SCALE && left && canvasBand &&
        (!IsAnythingSelected(*tree) || (shift & SS_TOGGLE))) {
        StretchRubberBand(tree, app, x, y);
        return true;
    }
    if (mode == MOUSE_MODE_PLACE && common) MovePlacedObject(tree, app, common, shift, x, y);
    if (tree->Selection().empty()) return true;
    // These range tests rely on the numeric order of the mouse modes; renumbering them or adding
    // one in between changes which branch a mode takes.
    if (mode >= MOUSE_MODE_MOVE && mode <= MOUSE_MODE_SCALE) {
        // The left flag alone is not enough: MouseButtonDown shows that the press came through
        // OnMouseDown, so a button pressed elsewhere and moved in here drags nothing.
        if (mode <= MOUSE_MODE_LIGHTS && left && edit.MouseButtonDown && common)
            DragSelection(tree, app, common, x, y);
        else if ((mode == MOUSE_MODE_ROTATE || mode == MOUSE_MODE_SCALE) && left)
            TurnOrScaleByMouse(tree, app, controller, mode == MOUSE_MODE_SCALE, x, y);
        return true;
    }
    if (mode == MOUSE_MODE_SPREAD) {
        if (left) {
            SpreadSelection(tree, (edit.LastY - float(y)) * 0.01f);
            app->Render();
            NoteMousePosition(tree, x, y);
        }
        return true;
    }
    return mode == MOUSE_MODE_PLACE;
}

bool OnMouseUp(CFurnitureTree *tree, int button, uint8_t shift, int x, int y)
{
    auto &edit = tree->m_Edit;
    edit.MouseButtonDown = false;
    edit.TurnRecorded = false;
    tree->Pick().Shift = shift;
    const int mode = GetMouseMode();
    // EndMotion has to run before the reset below, because it applies SnapMatrix to the selection;
    // after the reset it would apply the identity and the snap would be lost.
    if (edit.MotionOpen && button == 0) EndMotion(tree);
    // While placing goes on, the grip and the snap matrix outlive a button release, since the
    // object follows the cursor between clicks.
    if (mode != MOUSE_MODE_PLACE) {
        edit.GripSet = false;
        edit.SnapMatrix = IdentityMatrix();
    }
    CMyD3DApp *app = TreeApp(tree);
    // Read and cleared in one step, so the band disappears even when the function returns early
    // below.
    const bool band = std::exchange(edit.RubberBand, false);
    if (!app || MeshEditing(tree)) return false;
    if (mode == MOUSE_MODE_MOVE) app->ReleaseViewSnapshots();
    if (mode < MOUSE_MODE_SELECT || mode > MOUSE_MODE_SCALE) return false;
    ClearLeashes(tree);
    ISelectionController *controller = tree->Controller();
    // The band must span more than 3 pixels both ways, which keeps a shaky click from selecting:
    // from 100, 100 to 103, 150 does nothing, as 3 is not above 3.
    if ((!IsAnythingSelected(*tree) || (shift & SS_TOGGLE)) && std::abs(int(edit.PressX) - x) > 3 &&
        std::abs(int(edit.PressY) - y) > 3 && (edit.LastX != -1 || edit.LastY != -1) && band) {
        if (!(shift & SS_TOGGLE)) {
            if (controller) controller->Select(nullptr);
            DeselectAll(*tree);
            tree->DeselectAll();
        }
        for (CFurnitureIterator it(tree->GetFirst()); !it.Done(); it.Next()) {
            CFurnitureBrush *b = it.GetBrush();
            auto *mesh = b ? AsComplexMesh(b->m_pMesh) : nullptr;
            if (!mesh || (b->m_uFlags & 0x8000) || !mesh->GetMesh()) continue;
            if (!app->MeshTouchesRect(mesh, int(edit.PressX), int(edit.PressY), x, y)) continue;
            // With element picking the band takes the vertices or faces inside it.
            std::vector<int32_t> elements;
            const int param = GetMouseModeParam();
            if (param == 3) app->CollectMeshVerticesInRect(mesh, int(edit.PressX), int(edit.PressY), x, y, elements);
            else if (param == 4) app->CollectMeshFacesInRect(mesh, int(edit.PressX), int(edit.PressY), x, y, elements);
            if (param == 3 || param == 4) tree->Pick().ElementKind = param == 3 ? 0 : 1;
            // Meshes whose top-level node is already selected are passed over, so a band with the
            // toggle key adds objects and does not take selected ones out.
            if (!tree->IsSelected(tree->GetTopLevelNode(it.GetNode())))
                SelectByMesh(tree, mesh, param == 3 || param == 4 ? &elements : nullptr, (shift & SS_TOGGLE) != 0);
        }
        edit.LastX = float(x);
        edit.LastY = float(y);
        app->Render();
    }
    // Read after the band has finished, so the pivot kept is that of the selection as it now
    // stands.
    if (CControler *c = TreeControler(tree); c && c->Common()) tree->m_Edit.LastPivot = c->Common()->m_vPivot;
    NotifyMoveEnd(tree, app);
    return true;
}

// The node must not be null. The old selection and any pending insert are cleared before the new
// node becomes pending and selected. MotionOpen is set here without opening an undo group, and
// ResetEditState later ends the motion through it.
void StartPlacing(CFurnitureTree *tree, CFurnitureNode *node)
{
    ISelectionController *controller = tree->Controller();
    if (controller) controller->Select(nullptr);
    tree->DeselectAll();
    tree->CancelPendingInsert();
    SetMouseMode(MOUSE_MODE_PLACE, 0);
    tree->m_Edit.LastX = tree->m_Edit.LastY = -1;
    tree->SetPendingNode(node);
    tree->Select(node);
    if (controller) controller->Select(node->GetAbout());
    tree->m_Edit.MotionOpen = true;
    // This needs the controller to hold the new node already. With the grip at the box centre, the
    // moves after the first drop follow the cursor without taking a grip.
    if (CControler *c = TreeControler(tree); c && c->Common()) tree->m_Edit.GripPoint = BoxCentre(c->Common());
    tree->m_Edit.GripSet = true;
    BindsStartDrag(tree, 7);
    if (tree->m_Edit.BindFlags & 1) UpdateLeashes(tree, 3);
    tree->OnBeginMotion.Fire(tree);
}

void ResetEditState(CFurnitureTree *tree)
{
    auto &edit = tree->m_Edit;
    if (CMyD3DApp *app = TreeApp(tree)) app->ReleaseViewSnapshots();
    // Ending the motion comes first, while the selection and the snap matrix it works on still
    // exist; both are cleared below.
    if (edit.MotionOpen) EndMotion(tree);
    edit.GripSet = false;
    edit.SnapMatrix = IdentityMatrix();
    ClearLeashes(tree);
    if (tree->Controller()) tree->Controller()->Select(nullptr);
    tree->DeselectAll();
    SetMouseMode(MOUSE_MODE_NONE, 0);
    tree->SetPendingNode(nullptr);
    edit.LastX = edit.LastY = -1;
}
