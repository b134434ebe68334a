/*
 * Mirrors the controlled selection by negating one factor of the controller's common scale,
 * passing the resulting matrix to the selected ordinary nodes and reversing the faces of the
 * selected top-level nodes. The reversal is needed because a negative scale on one axis turns
 * triangles inside out. Both changes go into one undo group: the controller's record restores the
 * placement, and a second record reverses the faces again.
 */
#include "viewtools/Mirror.h"

#include "engine/Controler.h"
#include "engine/MyD3DApp.h"
#include "framework/Translate.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureTree.h"
#include "viewtools/Align.h"
#include "infotree/InfoTree.h"

#include <vector>

namespace ViewTools {

void MirrorNodeGeometry(CFurnitureTree *tree, CFurnitureNode *node) { FlipEngineNodeFaces(tree, node); }

namespace {
// Reverses the faces of the mirrored nodes again on undo and on redo; the controller's record of
// the same group puts the placement back.
class TMirrorFacesUndo : public UndoRedo::TCAUndoRedo {
public:
    // Nodes are kept by key and looked up at each flip, so a node that has left the tree is
    // skipped rather than reached through a stale pointer.
    TMirrorFacesUndo(CFurnitureTree *tree, std::vector<int32_t> keys) : FTree(tree), FKeys(std::move(keys)) {}
    uint32_t Kind() const override { return 2; }
    void Undo() override { Flip(); }
    void Redo() override { Flip(); }

private:
    // Reversing twice gives the first order back, so undo and redo share this one step.
    void Flip()
    {
        for (int32_t key : FKeys)
            if (CFurnitureNode *node = FTree->FindNodeByKey(key)) MirrorNodeGeometry(FTree, node);
    }
    CFurnitureTree *FTree;
    std::vector<int32_t> FKeys;
};

void Rebuild(CFurnitureTree *tree, CControler *controller)
{
    controller->Select(nullptr);
    for (CFurnitureNode *n : tree->Selection())
        if (n->HasAbout()) controller->AddToSelection(n->GetAbout());
    tree->ApplyAllMatrices();
}
}

bool ScaleSelectedObjects(CFurnitureTree *tree, float fx, float fy, float fz, const std::function<void()> &refresh)
{
    CControler *controller = tree ? dynamic_cast<CControler *>(tree->Controller()) : nullptr;
    if (!controller || !controller->Common()) return false;
    const int flips = (fx == -1.f) + (fy == -1.f) + (fz == -1.f), keeps = (fx == 1.f) + (fy == 1.f) + (fz == 1.f);
    // The comparison is exact: (-1, 1, 1) counts one flip and two keeps and passes, while (-1, -1,
    // 1) counts two and one and is refused.
    if (flips != 1 || keeps != 2) return false;

    std::vector<int32_t> keys;
    for (CFurnitureNode *n = tree->GetFirst(); n; n = n->GetNext())
        if (tree->IsSelected(n)) keys.push_back(n->GetKey());

    UndoRedo::BeginAdd(2, TranslateText(QStringLiteral("Масштабирование объекта")));
    // Added before the scale changes, so that it holds the placement undo must return to.
    AddControlerUndoRecord(2, controller, 31);
    CFurnitureAbout *common = controller->Common();
    common->m_vScale = {common->m_vScale.x * fx, common->m_vScale.y * fy, common->m_vScale.z * fz};
    common->UpdateMatrix();
    for (CFurnitureNode *node : tree->Selection())
        if (node->GetAbout()->m_bKind & CFurnitureAbout::KindOrdinary) {
            node->GetAbout()->m_bWorldValid = 0;
            tree->ApplyMatrix(node, &common->m_mLocal);
        }
    for (int32_t key : keys)
        if (CFurnitureNode *node = tree->FindNodeByKey(key)) MirrorNodeGeometry(tree, node);
    if (UndoRedo::IsKindEnabled(2)) UndoRedo::AddRecord(std::make_unique<TMirrorFacesUndo>(tree, keys));
    Rebuild(tree, controller);
    if (TInfoFurnitureTree *info = InfoTreeOf(tree)) info->UpdateDependents(true);
    tree->Notices().SelectionScaled.Fire(*tree);
    // Captured by value, since the hook runs on undo and redo, long after this call has returned.
    auto after = [tree, refresh](UndoRedo::TCAUndoRedo *) {
        if (CControler *c = dynamic_cast<CControler *>(tree->Controller())) c->RefreshNavigationFrame();
        if (refresh) refresh();
    };
    UndoRedo::EndAddWithHooks({}, after);
    if (CMyD3DApp *app = dynamic_cast<CMyD3DApp *>(tree->Engine())) app->Render();
    if (refresh) refresh();
    return true;
}

}
