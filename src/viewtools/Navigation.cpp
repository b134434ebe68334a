/*
 * Carries rotations and moves from the navigation fields to the controlled object and the
 * selection, each as one undo step. The rotation functions open the step, record the controller's
 * state, change the common placement, rebuild its matrix and pass it to the selected nodes, then
 * bring the gizmo and the picture up to date. Closing the step attaches a hook that repeats the
 * redraw and the caller's refresh.
 */
#include "viewtools/Navigation.h"

#include "editing/LightShkaf.h"
#include "engine/Controler.h"
#include "engine/MyD3DApp.h"
#include "framework/Translate.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "infotree/InfoTree.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureTree.h"
#include "scene/SceneMath.h"
#include "viewtools/Align.h"
#include "viewtools/AxesController.h"

namespace ViewTools {

namespace {
CControler *ControllerOf(CFurnitureTree *tree)
{
    // Null for a missing tree or a controller of another type, so callers must test the result.
    return tree ? dynamic_cast<CControler *>(tree->Controller()) : nullptr;
}

void Render(CFurnitureTree *tree)
{
    if (CMyD3DApp *app = tree ? dynamic_cast<CMyD3DApp *>(tree->Engine()) : nullptr) app->Render();
}

std::function<void(UndoRedo::TCAUndoRedo *)> RefreshHook(CFurnitureTree *tree, const std::function<void()> &refresh)
{
    // The hook copies the callback but holds the tree as a bare pointer, so the tree must outlive
    // the undo steps that carry it.
    return [tree, refresh](UndoRedo::TCAUndoRedo *) {
        Render(tree);
        if (CControler *c = ControllerOf(tree)) c->RefreshNavigationFrame();
        if (refresh) refresh();
    };
}

// The selected objects follow the controlled placement; lamps and joints follow them.
void ApplySelected(CFurnitureTree *tree, CFurnitureAbout &common)
{
    // Nodes receive common.m_mLocal, so a caller that changed the angles must run UpdateMatrix
    // first. Nodes without the ordinary kind bit are skipped.
    for (CFurnitureNode *node : tree->Selection())
        if (node->GetAbout()->m_bKind & CFurnitureAbout::KindOrdinary) {
            node->GetAbout()->m_bWorldValid = 0;
            tree->ApplyMatrix(node, &common.m_mLocal);
        }
    if (TLamps *lamps = LampsOf(tree)) lamps->UpdatePositions();
    if (TInfoFurnitureTree *info = InfoTreeOf(tree)) info->UpdateJointsAndFittings(true);
}
}

double WrapRotationY(double value)
{
    // This jumps to the other end and does not take a remainder: -1 gives 359, while 360 and 400
    // both give 0.
    if (value < 0) return 359;
    if (value > 359) return 0;
    return value;
}

void SyncGizmo(CFurnitureTree *tree, CAxesController *gizmo)
{
    CControler *c = ControllerOf(tree);
    if (!gizmo || !c || !c->Common()) return;
    const CFurnitureAbout &a = *c->Common();
    // The gizmo stands at the object's position plus its pivot offset. Its transform is rebuilt
    // last, after the pivot and the angles are set.
    gizmo->Pivot = {a.m_vPosition.x + a.m_vPivot.x, a.m_vPosition.y + a.m_vPivot.y, a.m_vPosition.z + a.m_vPivot.z};
    gizmo->Angles[0] = a.m_vAngles.x;
    gizmo->Angles[1] = a.m_vAngles.y;
    gizmo->Angles[2] = a.m_vAngles.z;
    gizmo->UpdateTransform();
}

void RotateFromField(CFurnitureTree *tree, int axis, double value, float applied[3], CAxesController *gizmo,
                     const std::function<void()> &refresh)
{
    CControler *c = ControllerOf(tree);
    // The tests come before BeginAdd, so an early return leaves no undo step open.
    if (!c || !c->Common() || g_bNavigationBusy || axis < 0 || axis > 2) return;
    UndoRedo::BeginAdd(2, TranslateText(QStringLiteral("Поворот объекта")));
    AddControlerUndoRecord(2, c, 31);
    CFurnitureAbout &a = *c->Common();
    D3DMATRIX rx, ry, rz, r, turn;
    SetRotateXMatrix(rx, a.m_vAngles.x);
    SetRotateYMatrix(ry, a.m_vAngles.y);
    SetRotateZMatrix(rz, a.m_vAngles.z);
    MultiplyMatrix(r, rx, ry);
    // The copy of r keeps the input intact while the result is written to the same variable.
    MultiplyMatrix(r, D3DMATRIX(r), rz);
    // The field holds an absolute angle in degrees, but only its change is turned: 45 after an
    // applied 30 gives 15 degrees, about 0.262 radians.
    const float delta = float(value - applied[axis]) * 0.01745329238474369f;
    if (axis == 0) SetRotateXMatrix(turn, delta);
    else if (axis == 1) SetRotateYMatrix(turn, delta);
    else SetRotateZMatrix(turn, delta);
    MultiplyMatrix(r, D3DMATRIX(r), turn);
    // The combined matrix is split into angles on a scratch object, so the controlled object's
    // position and scale are not overwritten; only the angles are taken over.
    CFurnitureAbout scratch;
    scratch.m_mLocal = r;
    ApplyMatrixToAbout(IdentityMatrix(), &scratch);
    // Without this the next call would repeat the turn already made.
    applied[axis] = float(value);
    // From now on the fields show the turn since the selection was made.
    c->m_bRebaseRotation = 0;
    a.m_vAngles = scratch.m_vAngles;
    a.UpdateMatrix();
    ApplySelected(tree, a);
    SyncGizmo(tree, gizmo);
    Render(tree);
    UndoRedo::EndAddWithHooks({}, RefreshHook(tree, refresh));
}

void ResetRotation(CFurnitureTree *tree, CAxesController *gizmo, const std::function<void()> &refresh)
{
    CControler *c = ControllerOf(tree);
    if (!c || !c->Common()) return;
    UndoRedo::BeginAdd(2, TranslateText(QStringLiteral("Поворот объекта")));
    AddControlerUndoRecord(2, c, 31);
    CFurnitureAbout &a = *c->Common();
    // The angles are set outright, so no earlier turn has to be undone by a matrix.
    a.m_vAngles = {};
    a.UpdateMatrix();
    ApplySelected(tree, a);
    SyncGizmo(tree, gizmo);
    Render(tree);
    UndoRedo::EndAddWithHooks({}, RefreshHook(tree, refresh));
    c->RefreshNavigationFrame();
}

void MoveFromFields(CFurnitureTree *tree, bool sizing, const std::function<void()> &refresh)
{
    CControler *c = ControllerOf(tree);
    if (!c || !c->Common() || g_bNavigationBusy) return;
    // The sizing flag chooses only the caption of the undo step; the work below is the same for
    // both.
    UndoRedo::BeginAdd(2, TranslateText(sizing ? QStringLiteral("Масштабирование объекта")
                                               : QStringLiteral("Смещение объекта")));
    MoveSelectionFromNavigation([tree, c] {
        if (c->Common()) ApplySelected(tree, *c->Common());
    });
    UndoRedo::EndAddWithHooks({}, RefreshHook(tree, refresh));
}

}
