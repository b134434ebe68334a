/*
 * Collects node keys while parts are freed and turns them into one scene removal at the end. Two
 * records run side by side: the ordered steps that Finish replays, and the set of keys that tells
 * whether a node is already spoken for. Keys are stored instead of pointers, so each node is
 * looked up again at the end. The outermost scope publishes the collector on the cabinet and
 * withdraws it before running Finish.
 */
#include "cupboard/PartRemoval.h"

#include "cupboard/TCupboard.h"
#include "framework/Error.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoTree.h"
#include "scene/FurnitureTree.h"
#include "scene/SceneNotices.h"


// FWhole is a depth count: starting at 1 keeps Whole() true after nested TWholeScopes unwind,
// while from 0 it holds only inside one.
TPartRemoval::TPartRemoval(TInfoFurnitureTree *tree, TKeep keep) : FTree(tree), FKeep(keep), FWhole(keep == KeepNone ? 0 : 1) {}

void TPartRemoval::Name(TInfoFurnitureNode *node)
{
    if (node && FNamed.insert(node->GetKey()).second) FSteps.push_back({node->GetKey(), false, -1});
}

bool TPartRemoval::Names(const TInfoFurnitureNode *node) const { return node && FNamed.count(node->GetKey()) != 0; }

void TPartRemoval::Dissolve(TInfoFurnitureNode *group, TInfoFurnitureNode *element)
{
    if (!group || !element) return;
    FNamed.insert(group->GetKey());
    FNamed.insert(element->GetKey());
    FSteps.push_back({group->GetKey(), true, element->GetKey()});
}

// The answer depends on naming order: with children A and B, asking for A gives false until B is
// named.
bool TPartRemoval::HoldsOnly(const TInfoFurnitureNode *group, const TInfoFurnitureNode *child) const
{
    if (!group || !child || !group->IsGroup()) return false;
    bool holds = false;
    for (const TInfoFurnitureNode *c : group->Children()) {
        if (c == child) holds = true;
        else if (!Names(c)) return false;
    }
    return holds;
}

void TPartRemoval::DropElement(TInfoFurnitureNode *&group, TInfoFurnitureNode *&element)
{
    if (HoldsOnly(group, element)) {
        // Only the group's key is recorded, so Names(element) stays false on this path.
        Name(group);
        group = nullptr;
    } else {
        Name(element);
    }
    element = nullptr;
}

std::vector<int32_t> TPartRemoval::NamedKeys() const
{
    std::vector<int32_t> keys;
    for (const TStep &s : FSteps) keys.push_back(s.Dissolve ? s.ElementKey : s.Key);
    return keys;
}

void TPartRemoval::JoinSceneRemoval(TRemoval &removal) const
{
    for (int32_t key : NamedKeys()) removal.Add(key);
}

void TPartRemoval::Finish() noexcept
{
    CFurnitureTree *scene = FTree ? FTree->SceneTree() : nullptr;
    if (!scene || FSteps.empty()) return;
    std::vector<int32_t> keys;
    const TCupboard::TOwnNodeMoves moves(FCupboard);
    for (const TStep &step : FSteps) {
        try {
            TInfoFurnitureNode *node = FTree->FindNode(step.Key);
            if (!node) continue;
            if (node->GetParent()) node->SetParent(nullptr);
            if (step.Dissolve) {
                // The group goes by itself and leaves its element on the top level.
                scene->DeselectAll();
                // Ungroup takes no argument and works on the selection, so the group must be
                // selected alone.
                if (node->GetEngineNode()) scene->Select(node->GetEngineNode());
                scene->Ungroup();
                if (FTree->FindNode(step.ElementKey)) keys.push_back(step.ElementKey);
                continue;
            }
            keys.push_back(step.Key);
        } catch (const NkError &) {
            // A node that cannot leave its group (the only child of a group a damaged block
            // left behind) stays there.
        }
    }
    // Emptied before the removal, so a repeated Finish returns early.
    FSteps.clear();
    FNamed.clear();
    try {
        if (ISelectionController *controller = scene->Controller())
            for (int32_t key : keys)
                if (TInfoFurnitureNode *n = FTree->FindNode(key); n && n->GetEngineNode())
                    controller->RemoveFromSelection(n->GetEngineNode()->GetAbout());
        const TInfoFurnitureTree::TRemovalBatch batch(FTree);
        scene->RemoveTopNodes(keys, true);
    } catch (const NkError &) {
        // What could not go stays in the scene, no longer any part's.
    }
}

TPartRemovalScope::TPartRemovalScope(TCupboard *cupboard, TPartRemoval::TKeep keep)
{
    // A nested scope owns nothing: its keep is ignored and its destructor does nothing.
    if (!cupboard || cupboard->FRemoval) return;
    FCupboard = cupboard;
    FOwn = std::make_unique<TPartRemoval>(cupboard->FTree, keep);
    FOwn->FCupboard = cupboard;
    cupboard->FRemoval = FOwn.get();
}

TPartRemovalScope::~TPartRemovalScope()
{
    if (!FOwn) return;
    FCupboard->FRemoval = nullptr;
    FOwn->Finish();
}
