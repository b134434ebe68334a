// The attached fittings indexed by the panel nodes their figures lie on, so that a moved panel
// finds its own fittings without asking each of the thousands in the registry.
#include "fittings/MasterFurniture.h"
#include "fittings/NodeIndex.h"

#include "infotree/InfoAnalysis.h"
#include "infotree/InfoNode.h"

#include <algorithm>
#include <unordered_map>

namespace FittingIndex {
namespace {
// Fittings with references still to resolve or a figure without a panel are unresolved.
TNodeIndex<TMasterFurniture> &Index()
{
    static TNodeIndex<TMasterFurniture> index;
    return index;
}

uint64_t &AttachCounter()
{
    static uint64_t counter = 0;
    return counter;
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
        if (!std::binary_search(keys.begin(), keys.end(), node)) FittingIndex::Index().Remove(node, this);
    for (const TInfoFurnitureNode *node : keys)
        if (!std::binary_search(FIndexKeys.begin(), FIndexKeys.end(), node)) FittingIndex::Index().Add(node, this);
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
    // With parents, the parent chains decide, as FindFigureOfNode asks them.
    return FittingIndex::Index().Candidates(node, searchParents, [](const TMasterFurniture *a, const TMasterFurniture *b) {
        return a->FAttachOrder < b->FAttachOrder;
    });
}

std::vector<TMasterFurniture *> TMasterFurniture::IndexedOnNode(const TInfoFurnitureNode *node)
{
    return FittingIndex::Index().Listed(node);
}

std::vector<TMasterFurniture *> TMasterFurniture::IndexedUnresolved() { return FittingIndex::Index().Unresolved; }
