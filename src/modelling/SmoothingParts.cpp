/*
 * Gathers the mesh parts of the selection, checks that they are still in the scene, and exchanges
 * saved part states with it for undo and redo. The lists of a collection run in parallel: one
 * index names a mesh, its leaf and its flags. The undo record replaces the pointers by node id and
 * part index and looks the parts up again at each exchange.
 */
#include "modelling/SmoothingParts.h"

#include "scene/FurnitureBrush.h"
#include "scene/FurnitureTree.h"
#include "scene/NodeObjects.h"
#include "scene/Shkaf.h"

#include <utility>

TSmoothingParts CollectSmoothingParts(CFurnitureTree &tree)
{
    TSmoothingParts out;
    for (CFurnitureNode *top : tree.Selection()) {
        std::vector<CFurnitureNode *> leaves;
        CollectLeaves(top, leaves);
        for (CFurnitureNode *leaf : leaves) {
            CFurnitureBrush *content = leaf->GetData();
            if (!content || !content->pData) continue;
            for (Obj &part : content->pData->parts) {
                out.Leaves.push_back(leaf);
                out.Meshes.push_back(&part);
                out.Flags.emplace_back(size_t(part.VertexCount()), uint8_t(1));
            }
        }
    }
    return out;
}

bool SmoothingPartsAlive(const TSmoothingParts &parts, const std::vector<uint64_t> &leafIds)
{
    if (leafIds.size() != parts.Meshes.size()) return false;
    for (size_t i = 0; i < leafIds.size(); ++i) {
        CFurnitureNode *node = CFurnitureNode::FindNodeById(leafIds[i]);
        CFurnitureBrush *content = node ? node->GetData() : nullptr;
        if (!content || !content->pData) return false;
        bool found = false;
        // Only addresses are compared; the stored pointer is not followed, since its part may be
        // gone.
        for (const Obj &part : content->pData->parts) found = found || &part == parts.Meshes[i];
        if (!found) return false;
    }
    return true;
}

TCURMeshParts::TCURMeshParts(const TSmoothingParts &parts, std::vector<Obj> before) : FParts(std::move(before))
{
    for (size_t i = 0; i < parts.Meshes.size() && i < FParts.size(); ++i) {
        CFurnitureNode *leaf = parts.Leaves[i];
        const auto &list = leaf->GetData()->pData->parts;
        // The pointer difference is the part's index, so the mesh must still lie in its leaf's
        // current part list.
        FEntries.push_back({leaf->ID(), int32_t(parts.Meshes[i] - list.data())});
        FObjects.push_back(leaf);
    }
    FParts.resize(FEntries.size());
}

void TCURMeshParts::Swap()
{
    // Every part is found before any changes, so a failure leaves the scene as it was.
    std::vector<Obj *> targets;
    for (const TEntry &e : FEntries) {
        CFurnitureNode *node = CFurnitureNode::FindNodeById(e.Node);
        CFurnitureBrush *content = node ? node->GetData() : nullptr;
        if (!content || !content->pData || e.Part < 0 || size_t(e.Part) >= content->pData->parts.size())
            throw UndoRedo::TUndoRecordFailure(this);
        targets.push_back(&content->pData->parts[size_t(e.Part)]);
    }
    // The exchange is its own inverse, which is why Undo and Redo can share it.
    for (size_t i = 0; i < targets.size(); ++i) std::swap(*targets[i], FParts[i]);
}

std::vector<CFurnitureNode *> TCURMeshParts::Leaves() const
{
    std::vector<CFurnitureNode *> leaves;
    // Only the last leaf is compared, which suffices because the collection puts the parts of a
    // leaf next to each other.
    for (const TEntry &e : FEntries)
        if (CFurnitureNode *node = CFurnitureNode::FindNodeById(e.Node); node && (leaves.empty() || leaves.back() != node))
            leaves.push_back(node);
    return leaves;
}
