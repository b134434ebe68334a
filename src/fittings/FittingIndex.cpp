// The attached fittings indexed by the panel nodes their figures lie on, so that a moved panel
// finds its own fittings without asking each of the thousands in the registry.
#include "fittings/MasterFurniture.h"

#include "infotree/InfoAnalysis.h"
#include "infotree/InfoNode.h"

#include <algorithm>
#include <unordered_map>

namespace FittingIndex {
namespace {
// Nodes and their lists side by side (a walk over every indexed node reads one flat array);
// the slot map finds a node's place.
struct TIndex {
    std::unordered_map<const TInfoFurnitureNode *, std::size_t> Slot;
    std::vector<const TInfoFurnitureNode *> Nodes;
    std::vector<std::vector<TMasterFurniture *>> Lists;
    // Fittings with references still to resolve or a figure without a panel: always asked.
    std::vector<TMasterFurniture *> Unresolved;
};

TIndex &Index()
{
    static TIndex index;
    return index;
}

uint64_t &AttachCounter()
{
    static uint64_t counter = 0;
    return counter;
}

std::vector<TMasterFurniture *> &ListOf(const TInfoFurnitureNode *node)
{
    TIndex &index = Index();
    if (!node) return index.Unresolved;
    const auto [at, made] = index.Slot.try_emplace(node, index.Nodes.size());
    if (made) {
        index.Nodes.push_back(node);
        index.Lists.emplace_back();
    }
    return index.Lists[at->second];
}

void Remove(const TInfoFurnitureNode *node, TMasterFurniture *master)
{
    TIndex &index = Index();
    std::vector<TMasterFurniture *> *list = &index.Unresolved;
    std::size_t slot = 0;
    if (node) {
        const auto at = index.Slot.find(node);
        if (at == index.Slot.end()) return;
        slot = at->second;
        list = &index.Lists[slot];
    }
    list->erase(std::remove(list->begin(), list->end(), master), list->end());
    if (!node || !list->empty()) return;
    // An emptied node gives its slot to the last one.
    const std::size_t last = index.Nodes.size() - 1;
    if (slot != last) {
        index.Nodes[slot] = index.Nodes[last];
        index.Lists[slot] = std::move(index.Lists[last]);
        index.Slot[index.Nodes[slot]] = slot;
    }
    index.Nodes.pop_back();
    index.Lists.pop_back();
    index.Slot.erase(node);
}
}
}

void TMasterFurniture::Reindex()
{
    std::vector<const TInfoFurnitureNode *> keys;
    if (FAttachOrder != 0) {
        if (!FFigureRefs.empty()) keys.push_back(nullptr);
        else
            for (const TInfoFigure *f : FFigures) keys.push_back(FigureNode(f));
        std::sort(keys.begin(), keys.end());
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    }
    if (keys == FIndexKeys) return;
    for (const TInfoFurnitureNode *node : FIndexKeys)
        if (!std::binary_search(keys.begin(), keys.end(), node)) FittingIndex::Remove(node, this);
    for (const TInfoFurnitureNode *node : keys)
        if (!std::binary_search(FIndexKeys.begin(), FIndexKeys.end(), node)) FittingIndex::ListOf(node).push_back(this);
    FIndexKeys = std::move(keys);
}

void TMasterFurniture::Attach()
{
    AttachedMasters().push_back(this);
    FAttachOrder = ++FittingIndex::AttachCounter();
    Reindex();
}

void TMasterFurniture::Detach(TMasterFurniture *master)
{
    auto &list = AttachedMasters();
    list.erase(std::remove(list.begin(), list.end(), master), list.end());
    master->FAttachOrder = 0;
    master->Reindex();
}

std::vector<TMasterFurniture *> TMasterFurniture::CandidatesOnNode(const TInfoFurnitureNode *node, bool searchParents)
{
    const FittingIndex::TIndex &index = FittingIndex::Index();
    std::vector<TMasterFurniture *> out = index.Unresolved;
    if (node) {
        if (!searchParents) {
            if (const auto at = index.Slot.find(node); at != index.Slot.end())
                out.insert(out.end(), index.Lists[at->second].begin(), index.Lists[at->second].end());
        } else {
            // The parent chains decide, as FindFigureOfNode asks them.
            for (std::size_t i = 0; i < index.Nodes.size(); ++i)
                if (node->IsInSubtree(index.Nodes[i])) out.insert(out.end(), index.Lists[i].begin(), index.Lists[i].end());
        }
    }
    std::sort(out.begin(), out.end(), [](const TMasterFurniture *a, const TMasterFurniture *b) {
        return a->FAttachOrder < b->FAttachOrder;
    });
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

std::vector<TMasterFurniture *> TMasterFurniture::IndexedOnNode(const TInfoFurnitureNode *node)
{
    const FittingIndex::TIndex &index = FittingIndex::Index();
    const auto at = index.Slot.find(node);
    return at == index.Slot.end() ? std::vector<TMasterFurniture *>{} : index.Lists[at->second];
}

std::vector<TMasterFurniture *> TMasterFurniture::IndexedUnresolved() { return FittingIndex::Index().Unresolved; }
