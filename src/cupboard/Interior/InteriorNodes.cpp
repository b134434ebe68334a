/*
 * Handles the group and element nodes of composite parts through the scene's own select, group and
 * ungroup operations. Each of those works on the current selection, so the functions clear it
 * before they select what they need. Functions that change the scene on a cabinet's behalf hold a
 * TOwnNodeMoves while they do it. A node's place among groups is changed through the cabinet's
 * ReparentNode, and DeleteNode alone sets the parent itself.
 */
#include "cupboard/Interior/InteriorNodes.h"

#include "cupboard/Panels/PolygonPanel.h"
#include "cupboard/TCupboard.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoTree.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureTree.h"

#include <cstring>

namespace InteriorNodes {

TInfoFurnitureNode *MakeElementNode(TInfoFurnitureTree *tree, std::vector<D3DVECTOR> &contour, const QString &name)
{
    const std::vector<D3DVECTOR> square{{0, 0, 0}, {0, 0.01f, 0}, {0.01f, 0.01f, 0}, {0.01f, 0, 0}};
    // The board is built from the whole contour, so points the caller passes in come before the
    // square's four and belong to the board too.
    contour.insert(contour.end(), square.begin(), square.end());
    DFPanel panel;
    panel.SetContour(contour, 0.01f);
    panel.AddToTree(tree->SceneTree());
    TInfoFurnitureNode *element = tree->FindNode(panel.getID());
    if (!element) return nullptr;
    element->SetVisible(false);
    element->SetName(name);
    return element;
}

TInfoFurnitureNode *GroupParts(TCupboard *cupboard, TInfoFurnitureTree *tree, const std::function<void()> &select,
                               TInfoFurnitureNode *element, const QString &name)
{
    CFurnitureTree *scene = tree->SceneTree();
    const TCupboard::TOwnNodeMoves moves(cupboard);
    scene->DeselectAll();
    select();
    if (element) {
        element->SetVisible(true, false);
        if (element->GetEngineNode()) scene->Select(element->GetEngineNode());
    }
    TInfoFurnitureNode *group = nullptr;
    if (CRootNode *made = scene->Group()) group = tree->FindNode(made->GetKey());
    if (group) group->SetName(name);
    // Hidden again even when no group was made, so the element never stays in view.
    if (element) element->SetVisible(false, false);
    return group;
}

void DeleteNode(TCupboard *cupboard, TInfoFurnitureTree *tree, TInfoFurnitureNode *node)
{
    const TCupboard::TOwnNodeMoves moves(cupboard);
    if (node->GetParent()) node->SetParent(nullptr);
    if (CFurnitureNode *engine = node->GetEngineNode()) tree->SceneTree()->DeleteNode(engine);
}

TInfoFurnitureNode *ByKey(TInfoFurnitureTree *tree, TInfoFurnitureNode *&node, int32_t &key)
{
    // Without a tree the key is kept for a later call. With one it is spent even if no node is
    // found, so a failed lookup is not repeated.
    if (!node && key != -1 && tree) {
        node = tree->FindNode(key);
        key = -1;
    }
    return node;
}

void ResetGroupRecord(TCupboard *cupboard, TInfoFurnitureNode *group)
{
    CFurnitureNode *engine = group && group->IsGroup() ? group->GetEngineNode() : nullptr;
    if (!engine || !group->GetTree()) return;
    CFurnitureTree *scene = group->GetTree()->SceneTree();
    // Taken before the reset, because the children take it over below.
    const D3DMATRIX placement = group->GetMatrix();
    CFurnitureAbout *about = engine->GetAbout();
    about->ResetPlacement();
    if (TInfoFurnitureNode *above = group->GetParent(); above && above->GetEngineNode()) {
        CFurnitureAbout *outer = above->GetEngineNode()->GetAbout();
        outer->UpdateMatrix();
        // With its own placement gone, the group's world matrix is simply that of the group above.
        about->m_mWorld = outer->m_mWorld;
    }
    const D3DMATRIX identity = IdentityMatrix();
    if (std::memcmp(&placement, &identity, sizeof identity) == 0 || !scene) return;
    const TCupboard::TOwnNodeMoves moves(cupboard);
    for (TInfoFurnitureNode *child : group->Children()) {
        D3DMATRIX carried;
        // A child at 20 in a group placed at 100 along X gets 120, which is the same spot once the
        // group stands at 0.
        MultiplyMatrix(carried, child->GetMatrix(), placement);
        child->SetMatrix(carried);
    }
    scene->UpdateNodeBounds(engine);
}

void DissolveGroup(TCupboard *cupboard, TInfoFurnitureNode *group)
{
    if (!group || !group->IsGroup() || !group->GetEngineNode() || !group->GetTree()) return;
    CFurnitureTree *scene = group->GetTree()->SceneTree();
    TInfoFurnitureNode *above = group->GetParent();
    // Copied before the group is taken apart: the list tells afterwards which nodes go back under
    // the old parent.
    const std::vector<TInfoFurnitureNode *> children = group->Children();
    const TCupboard::TOwnNodeMoves moves(cupboard);
    if (above && cupboard) cupboard->ReparentNode(group, nullptr);
    // A group that could not be lifted out, for instance because there is no cabinet to do it,
    // stays as it is.
    if (group->GetParent()) return;
    scene->DeselectAll();
    scene->Select(group->GetEngineNode());
    scene->Ungroup();
    scene->DeselectAll();
    if (above && cupboard)
        for (TInfoFurnitureNode *child : children) cupboard->ReparentNode(child, above);
}

void LiftOut(TCupboard *cupboard, TInfoFurnitureNode *node)
{
    if (cupboard && node && node->GetParent()) cupboard->ReparentNode(node, nullptr);
}

bool HoldsOnly(TInfoFurnitureNode *group, TInfoFurnitureNode *child)
{
    return group && child && group->IsGroup() && group->Children().size() == 1 && group->Children().front() == child;
}

}
