/*
 * Puts a finished mesh object into the scene tree and then adjusts the node it became. The
 * insertion's result is not used here, so the new node is found by comparing the tree's top-level
 * nodes before and after. The turn and the rewriting of the slot flags follow on that node.
 */
#include "mainwindow/ObjectLoading.h"

#include "editing/SceneEdit.h"
#include "infotree/InfoAnalysis.h"
#include "infotree/InfoMaterials.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoRegistry.h"
#include "infotree/InfoTree.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureTree.h"

#include <cmath>
#include <optional>
#include <unordered_set>

namespace ObjectLoading {

int16_t LoadedMappingKind(int16_t kind)
{
    uint16_t flags = uint16_t(kind);
    if (flags == 0) flags = 17;
    // Both bits lead to the same 0x400, so the order of the passes does not matter; a word with
    // neither, such as 0x10, comes back unchanged.
    for (uint16_t bit : {uint16_t(0x1), uint16_t(0x2)})
        if (flags & bit) flags = uint16_t((flags & ~bit) | 0x400);
    return int16_t(flags);
}

CFurnitureNode *AddObject(CFurnitureTree *tree, const shkaf &object, Furnit &description, bool noQuarterTurn,
                          int32_t nodeType)
{
    if (!tree) return nullptr;
    std::unordered_set<const CFurnitureNode *> before;
    for (int i = 0; i < tree->Count(); ++i) before.insert(tree->GetNodeAt(i));
    {
        // The optional lives to the end of this block, so the forced type covers the insertion and
        // nothing after it.
        std::optional<TForcedNodeType> forced;
        if (nodeType != 0) forced.emplace(InfoFurniture::FindInfoTree(tree), nodeType);
        InsertObject(tree, &object, &description, 0);
    }
    // The node the insertion added, wherever the tree put it.
    CFurnitureNode *node = nullptr;
    for (int i = 0; i < tree->Count() && !node; ++i)
        if (!before.count(tree->GetNodeAt(i))) node = tree->GetNodeAt(i);
    CFurnitureAbout *about = node ? node->GetAbout() : nullptr;
    if (!about) return node;
    const auto turn = [tree, about](double angle) {
        about->m_vAngles.y = float(double(about->m_vAngles.y) + angle);
        about->UpdateMatrix();
        tree->ApplyAllMatrices();
    };
    // The turns add up on the angle the node already has: 3π/2 in total, or π with
    // `noQuarterTurn`.
    if (!noQuarterTurn) turn(M_PI / 2);
    turn(M_PI);
    TInfoFurnitureNode *info = GetInfoNode(node);
    if (info && !info->InfoObjs.empty()) {
        TInfoMaterials &slotList = info->InfoObjs.front()->Materials;
        for (uint32_t i = 0; i < slotList.Count(); ++i) {
            TInfoMaterial *slot = slotList.Get(i);
            TInfoMaterial::TDataState state;
            slot->GetDataState(state);
            state.MappingKind = LoadedMappingKind(state.MappingKind);
            // The state is read whole and written back with one field changed, so the slot's other
            // values stay.
            slot->SetDataState(state);
        }
    }
    return node;
}

}
