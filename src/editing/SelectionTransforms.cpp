// Moving, turning, scaling and spreading the selection through the selection controller's
// common placement.
#include "editing/SceneEdit.h"

#include "editing/EditSteps.h"
#include "engine/Controler.h"
#include "engine/MyD3DApp.h"
#include "scene/FurnitureTree.h"

using namespace EditSteps;

// Replaces the common placement outright, where the functions below change it by steps. The
// navigation frame is refreshed even when there is no common placement.
void SetSelectionMatrix(CFurnitureTree *tree, const D3DMATRIX &matrix)
{
    CControler *controller = TreeControler(tree);
    if (!TreeApp(tree) || !controller) return;
    if (CFurnitureAbout *common = controller->Common()) {
        // Recorded before the matrix is overwritten, while the controller still holds the old
        // placement.
        AddControlerUndoRecord(2, controller, 0x1f);
        common->m_mLocal = matrix;
        // The other transforms edit position, angles or scale and then call UpdateMatrix. Here a
        // finished matrix is given, so it goes through ApplyMatrixToAbout before that same call.
        ApplyMatrixToAbout(IdentityMatrix(), common);
        common->UpdateMatrix();
        ReapplySelected(tree, common);
    }
    controller->RefreshNavigationFrame();
}

namespace {
// Changes the common description and re-applies the selected ordinary objects under it.
template <class F> void ChangeCommon(CFurnitureTree *tree, bool undoRecord, F change)
{
    CControler *controller = TreeControler(tree);
    if (!TreeApp(tree) || !controller) return;
    if (CFurnitureAbout *common = controller->Common()) {
        if (undoRecord) AddControlerUndoRecord(2, controller, 0x1f);
        change(*common);
        // Must precede ReapplySelected, which reads m_mLocal, while the change is made to the
        // position or the angles.
        common->UpdateMatrix();
        ReapplySelected(tree, common);
    }
    controller->RefreshNavigationFrame();
}
}

void MoveSelection(CFurnitureTree *tree, float dx, float dy, float dz)
{
    // A zero move ends here, so it leaves no undo record behind.
    if (dx == 0 && dy == 0 && dz == 0) return;
    ChangeCommon(tree, true, [&](CFurnitureAbout &c) { c.m_vPosition = c.m_vPosition + D3DVECTOR{dx, dy, dz}; });
}

void RotateSelection(CFurnitureTree *tree, float ax, float ay, float az)
{
    // Angles add up axis by axis. No undo record is made here, unlike in MoveSelection.
    ChangeCommon(tree, false, [&](CFurnitureAbout &c) { c.m_vAngles = c.m_vAngles + D3DVECTOR{ax, ay, az}; });
}

// Factors multiply the present scale: 2 applied twice gives 4. It makes no undo record, and it has
// its own loop because each object's world matrix must also be marked invalid.
void ScaleSelection(CFurnitureTree *tree, float sx, float sy, float sz)
{
    CControler *controller = TreeControler(tree);
    if (!TreeApp(tree) || !controller) return;
    if (CFurnitureAbout *common = controller->Common()) {
        common->m_vScale = {common->m_vScale.x * sx, common->m_vScale.y * sy, common->m_vScale.z * sz};
        common->UpdateMatrix();
        for (CFurnitureNode *node : tree->Selection())
            if (node->GetAbout()->m_bKind & CFurnitureAbout::KindOrdinary) {
                // Cleared before ApplyMatrix, so the matrix computed under the old scale is not
                // taken as valid.
                node->GetAbout()->m_bWorldValid = 0;
                tree->ApplyMatrix(node, &common->m_mLocal);
            }
        NotifyMove(tree);
    }
    controller->RefreshNavigationFrame();
}

// Moves the leaves of each selected group away from a base point, or back with a negative step. It
// edits the leaves directly instead of the common placement, and m_fSpread sums the steps applied
// so far.
void SpreadSelection(CFurnitureTree *tree, float step)
{
    if (!TreeApp(tree) || step == 0) return;
    for (int i = 0; i < tree->Count(); ++i) {
        CFurnitureNode *group = tree->GetNodeAt(i);
        // An object that is itself a leaf has no parts to spread.
        if (!tree->IsSelected(group) || group->IsChild()) continue;
        CFurnitureAbout *ga = group->GetAbout();
        if (step <= 0 && ga->m_fSpread <= 0) continue;
        float s = step;
        // The sum may not fall below zero: at a spread of 0.3 a step of -0.5 is cut to -0.3.
        if (ga->m_fSpread + s < 0) s = -ga->m_fSpread;
        ga->m_fSpread += s;
        // The base is the middle of the box in X and Z but its lowest Y, so parts centred above
        // the bottom rise as they spread. It is fixed before the loop, so one leaf's move does not
        // shift the base for the next.
        const D3DVECTOR b{(ga->m_vMin.x + ga->m_vMax.x) / 2, ga->m_vMin.y, (ga->m_vMin.z + ga->m_vMax.z) / 2};
        for (CFurnitureIterator it(group->GetChild()); !it.Done(); it.Next()) {
            CFurnitureAbout *la = it.GetNode()->GetAbout();
            // The offset is measured from the leaf's centre in the scene: a centre 100 from the
            // base in X moves by 10 at a step of 0.1.
            const D3DVECTOR l = Transformed(BoxCentre(la), la->m_mWorld);
            la->m_vPosition = {la->m_vPosition.x + s * (l.x - b.x), la->m_vPosition.y + s * (l.y - b.y),
                               la->m_vPosition.z + s * (l.z - b.z)};
        }
        // The bounds follow once all leaves have moved; the next spread takes its base from them.
        tree->UpdateNodeBounds(group);
    }
    if (CControler *controller = TreeControler(tree)) controller->RebuildBox();
}
