// The axes gizmo's drag callbacks: moves along the switched axes or planes, turns, scales and
// the pivot dragged by the gizmo's centre.
#include "editing/SceneEdit.h"

#include "editing/EditSteps.h"
#include "engine/Camera.h"
#include "engine/Controler.h"
#include "engine/MyD3DApp.h"
#include "geometry/Geometry3D.h"
#include "scene/FurnitureTree.h"

#include <cmath>

using namespace EditSteps;

// Keeps only the part of v that lies along the switched gizmo axes. v is turned into the gizmo's
// frame, the components switched off are zeroed, and the rest is turned back to world axes. With
// zero angles and on = {1, 0, 0}, (3, 4, 5) becomes (3, 0, 0).
void ConstrainToGizmo(D3DVECTOR &v, const int on[3], const double angles[3])
{
    D3DMATRIX rx, ry, rz, back, forth;
    SetRotateXMatrix(rx, float(-angles[0]));
    SetRotateYMatrix(ry, float(-angles[1]));
    SetRotateZMatrix(rz, float(-angles[2]));
    // The inverse turn takes the negated angles in the reverse order, z, y, x against the x, y, z
    // of forth. With all three axes on, v must come back unchanged but for rounding.
    MultiplyMatrix(back, rz, ry);
    MultiplyMatrix(back, back, rx);
    SetRotateXMatrix(rx, float(angles[0]));
    SetRotateYMatrix(ry, float(angles[1]));
    SetRotateZMatrix(rz, float(angles[2]));
    MultiplyMatrix(forth, rx, ry);
    MultiplyMatrix(forth, forth, rz);
    // Only the 3x3 part is applied, since v is a displacement and must not pick up a translation.
    const auto times = [](const D3DVECTOR &p, const D3DMATRIX &m) {
        return D3DVECTOR{p.x * m._11 + p.y * m._21 + p.z * m._31, p.x * m._12 + p.y * m._22 + p.z * m._32,
                         p.x * m._13 + p.y * m._23 + p.z * m._33};
    };
    D3DVECTOR g = times(v, back);
    g = {on[0] ? g.x : 0, on[1] ? g.y : 0, on[2] ? g.z : 0};
    v = times(g, forth);
}

namespace {
// The plane a gizmo move slides in: the view plane for all three axes, the plane of two, or for
// one axis the plane through it that the view sees least edge-on. The binds snap along the
// switched axes and turn the selection only in a free move off the floor.
struct TGizmoPlane {
    D3DVECTOR Normal;
    TBindsMove Binds;
};
TGizmoPlane GizmoMovePlane(const int move[3], const D3DVECTOR &d)
{
    // One bit per axis: x is 1, y is 2, z is 4. Move {1, 0, 1} gives 5, the horizontal plane, with
    // binds that snap along x and z only.
    const uint32_t switches = (move[0] ? 1 : 0) | (move[1] ? 2 : 0) | (move[2] ? 4 : 0);
    if (switches == 7) {
        const TDragPlane view = DragPlaneOf(d);
        return {view.Normal, view.Binds()};
    }
    const TBindsMove along{switches, false};
    if (switches == 3) return {{0, 0, 1}, along};
    if (switches == 6) return {{1, 0, 0}, along};
    if (switches == 5) return {{0, 1, 0}, along};
    // One axis lies in two coordinate planes. The picking direction has unit length, so a
    // component above 0.9 means a view within about 26 degrees of that axis, and the plane facing
    // it is taken; otherwise the other plane serves.
    if (switches == 1) return {std::fabs(d.z) > 0.9f ? D3DVECTOR{0, 0, 1} : D3DVECTOR{0, 1, 0}, along};
    if (switches == 2) return {std::fabs(d.x) > 0.9f ? D3DVECTOR{1, 0, 0} : D3DVECTOR{0, 0, 1}, along};
    if (switches == 4) return {std::fabs(d.y) > 0.9f ? D3DVECTOR{0, 1, 0} : D3DVECTOR{1, 0, 0}, along};
    return {{0, 1, 0}, along};
}

// Moves the selection's grip along the gizmo's switched axes, snapped along them too.
void GizmoMove(CFurnitureTree *tree, CMyD3DApp *app, CControler *controller, float dx, float dy, const int move[3])
{
    auto &edit = tree->m_Edit;
    bool opened = false;
    // Each step adds its record before the selection moves. A group opened here is closed here,
    // while one already open is left to whoever opened it.
    if (!edit.MotionOpen) {
        OpenMotionGroup(tree);
        opened = true;
    }
    if (controller->Common()) AddControlerUndoRecord(2, controller, 31);
    if (opened) CloseMotionGroup(tree);
    D3DVECTOR o, d;
    Ray(app, edit.LastX + dx, edit.LastY + dy, o, d);
    CFurnitureAbout *s = controller->Common();
    if (!s) return;
    // The drag plane passes through the grip once there is one. Before that it passes through the
    // pivot, which only serves to find the first hit.
    const D3DVECTOR p = Transformed(edit.GripSet ? edit.GripPoint : s->m_vPivot, s->m_mLocal);
    const TGizmoPlane plane = GizmoMovePlane(move, d);
    D3DVECTOR h;
    const bool found = CrossingLinePlane(h, d, o, plane.Normal, p);
    // Stays zero on the first hit, which only sets the grip through StartGrip below, so the
    // selection does not jump to the cursor. Later steps move it by the distance from the grip to
    // the new hit. A ray that misses the plane moves nothing.
    D3DVECTOR movement{};
    if (edit.GripSet && found) movement = h - Transformed(edit.GripPoint, s->m_mLocal);
    ConstrainToGizmo(movement, move, edit.GizmoAngles);
    MoveSelection(tree, movement.x, movement.y, movement.z);
    if (!edit.GripSet && found) StartGrip(tree, s, plane.Binds.Mask, h);
    // The leash offset passes through the same constraint as the movement, so a snap cannot pull
    // the selection off the switched axes.
    RebuildSnapMatrix(tree, 1, plane.Binds, [&](D3DVECTOR &v) { ConstrainToGizmo(v, move, edit.GizmoAngles); });
    edit.DragRemainder = 0;
    if (!tree->Selection().empty()) app->Render();
    edit.LastX += dx;
    edit.LastY += dy;
}
}

void OnGizmoDrag(CFurnitureTree *tree, int, uint8_t shift, float dx, float dy, const int move[3], const int rotate[3],
                 const int scale[3])
{
    CMyD3DApp *app = TreeApp(tree);
    CControler *controller = TreeControler(tree);
    if (!app || !controller) return;
    auto &edit = tree->m_Edit;
    const int mode = GetMouseMode();
    const bool left = shift & SS_LEFT;
    if ((mode == MOUSE_MODE_MOVE || mode == MOUSE_MODE_LIGHTS) && left) {
        GizmoMove(tree, app, controller, dx, dy, move);
        return;
    }
    if ((mode == MOUSE_MODE_ROTATE || rotate[0] || rotate[1] || rotate[2]) && left) {
        // Both cursor directions add to one turn: dx = 0 and dy = -10 give a = 10, so an axis
        // switched on turns by 0.1 and one switched off by 0.
        const float a = -dy - dx;
        // The navigation frame shows the turn since the selection was made, not a new start.
        controller->m_bRebaseRotation = 0;
        RotateSelection(tree, a * 0.01f * float(rotate[0]), a * 0.01f * float(rotate[1]), a * 0.01f * float(rotate[2]));
        controller->m_bRebaseRotation = 1;
    } else if (mode == MOUSE_MODE_SCALE && left) {
        // A switched-off axis gets the factor 1. For a switched-on one, dy = -10 gives 1 + 10 *
        // 0.01 = 1.1.
        ScaleSelection(tree, 1 + (-dy * float(scale[0])) * 0.01f, 1 + (-dy * float(scale[1])) * 0.01f,
                       1 + (-dy * float(scale[2])) * 0.01f);
    } else {
        return;
    }
    if (!tree->Selection().empty()) app->Render();
    edit.LastX += dx;
    edit.LastY += dy;
}

void OnGizmoCentreDrag(CFurnitureTree *tree, int button, uint8_t shift, float dx, float dy)
{
    auto &edit = tree->m_Edit;
    if (button == 0 || button == 2) {
        // The centre moves or scales along all axes, depending on the mouse mode. In the rotate
        // mode the zero switches make the turn zero.
        const int all[3] = {1, 1, 1}, none[3] = {0, 0, 0};
        OnGizmoDrag(tree, button, shift, dx, dy, all, none, all);
        return;
    }
    CMyD3DApp *app = TreeApp(tree);
    CControler *controller = TreeControler(tree);
    if (button == 1 && app && controller && controller->Common()) {
        CFurnitureAbout *s = controller->Common();
        D3DVECTOR v = ScreenDeltaToWorld(edit.LastX, edit.LastY, edit.LastX + dx, edit.LastY + dy);
        D3DMATRIX inverse;
        if (InvertMatrix(inverse, s->m_mLocal) == S_OK) v = Transformed(v, inverse);
        // LastPivot collects the unsnapped movement while m_vPivot takes the snapped value. Small
        // steps therefore add up until the pivot leaves a snap; adding them to the snapped value
        // would hold it there.
        D3DVECTOR &pivot = edit.LastPivot;
        pivot = pivot + v;
        s->m_vPivot = pivot;
        const float scale = app->GetScreenScale(&pivot) * 1000;
        float *target[3] = {&s->m_vPivot.x, &s->m_vPivot.y, &s->m_vPivot.z};
        const float lp[3] = {pivot.x, pivot.y, pivot.z};
        const float lo[3] = {s->m_vMin.x, s->m_vMin.y, s->m_vMin.z}, hi[3] = {s->m_vMax.x, s->m_vMax.y, s->m_vMax.z};
        // Each coordinate snaps on its own to the box's minimum, maximum or middle. The middle is
        // tried last, so it wins when the box is so small on screen that several are in reach.
        for (int k = 0; k < 3; ++k)
            for (float snap : {lo[k], hi[k], (lo[k] + hi[k]) / 2})
                if (std::fabs(lp[k] - snap) * scale < 5) *target[k] = snap;
        ApplyMatrixToAbout(IdentityMatrix(), s);
        s->UpdateMatrix();
        for (CFurnitureNode *node : tree->Selection()) tree->ApplyMatrix(node, &s->m_mLocal);
        controller->RefreshNavigationFrame();
    }
    edit.LastX += dx;
    edit.LastY += dy;
}

void OnGizmoPartDrag(CFurnitureTree *tree, int part, int button, uint8_t shift, float dx, float dy)
{
    // Rows are indexed by the part number and hold the move, rotate and scale switches. Parts 1 to
    // 3 are planes, 4 to 6 single axes, 8 to 10 turns. Rows 0 and 7 are empty and only keep the
    // numbering, as 7 is the centre and goes to its own handler.
    static const int switches[11][3][3] = {
        {},
        {{1, 1, 0}, {0, 0, 0}, {1, 1, 0}}, {{1, 0, 1}, {0, 0, 0}, {1, 0, 1}}, {{0, 1, 1}, {0, 0, 0}, {0, 1, 1}},
        {{1, 0, 0}, {0, 0, 0}, {1, 0, 0}}, {{0, 1, 0}, {0, 0, 0}, {0, 1, 0}}, {{0, 0, 1}, {0, 0, 0}, {0, 0, 1}},
        {},
        {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}}, {{0, 0, 0}, {0, 1, 0}, {0, 0, 0}}, {{0, 0, 0}, {0, 0, 1}, {0, 0, 0}}};
    if (part == 7) OnGizmoCentreDrag(tree, button, shift, dx, dy);
    else if (part >= 1 && part <= 10)
        OnGizmoDrag(tree, button, shift, dx, dy, switches[part][0], switches[part][1], switches[part][2]);
}
