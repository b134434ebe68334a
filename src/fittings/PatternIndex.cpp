// The live patterns indexed by the node of their joint's edge, so that a node cleared or updated
// does not ask each of the thousands of patterns whether it stands there.
#include "fittings/PatternFurniture.h"

#include "infotree/InfoAnalysis.h"
#include "infotree/InfoNode.h"

#include <algorithm>
#include <unordered_map>

namespace PatternIndex {
namespace {
// Nodes and their lists side by side (the walk with parents reads one flat array); the slot map
// finds a node's place.
struct TIndex {
    std::unordered_map<const TInfoFurnitureNode *, std::size_t> Slot;
    std::vector<const TInfoFurnitureNode *> Nodes;
    std::vector<std::vector<TAPatternFurniture *>> Lists;
    // Patterns whose figures are still references: always asked.
    std::vector<TAPatternFurniture *> Unresolved;
    uint64_t Registered = 0;
};

TIndex &Index()
{
    static TIndex index;
    return index;
}

void Add(const TInfoFurnitureNode *node, TAPatternFurniture *pattern)
{
    TIndex &index = Index();
    if (!node) {
        index.Unresolved.push_back(pattern);
        return;
    }
    const auto [at, made] = index.Slot.try_emplace(node, index.Nodes.size());
    if (made) {
        index.Nodes.push_back(node);
        index.Lists.emplace_back();
    }
    index.Lists[at->second].push_back(pattern);
}

void Remove(const TInfoFurnitureNode *node, TAPatternFurniture *pattern)
{
    TIndex &index = Index();
    std::vector<TAPatternFurniture *> *list = &index.Unresolved;
    std::size_t slot = 0;
    if (node) {
        const auto at = index.Slot.find(node);
        if (at == index.Slot.end()) return;
        slot = at->second;
        list = &index.Lists[slot];
    }
    list->erase(std::remove(list->begin(), list->end(), pattern), list->end());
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

const TInfoFurnitureNode *TAPatternFurniture::IndexNode(bool &unresolved)
{
    // A kind of pattern that does not say where it stands is asked by every search.
    unresolved = true;
    return nullptr;
}

const TInfoFurnitureNode *TPatternFurnitureBinding::IndexNode(bool &unresolved)
{
    unresolved = !FFiguresID.empty();
    return unresolved || !FEdge ? nullptr : FEdge->Node();
}

void TAPatternFurniture::Reindex()
{
    if (FRegisterOrder == 0) FRegisterOrder = ++PatternIndex::Index().Registered;
    bool unresolved = false;
    const TInfoFurnitureNode *node = IndexNode(unresolved);
    const bool indexed = unresolved || node;
    if (indexed == FIndexed && node == FIndexKey) return;
    if (FIndexed) PatternIndex::Remove(FIndexKey, this);
    if (indexed) PatternIndex::Add(node, this);
    FIndexed = indexed;
    FIndexKey = node;
}

void TAPatternFurniture::Unindex()
{
    if (FIndexed) PatternIndex::Remove(FIndexKey, this);
    FIndexed = false;
    FIndexKey = nullptr;
}

std::vector<TAPatternFurniture *> TAPatternFurniture::CandidatesOnNode(const TInfoFurnitureNode *node)
{
    const PatternIndex::TIndex &index = PatternIndex::Index();
    std::vector<TAPatternFurniture *> out = index.Unresolved;
    // The parent chains decide, as IsOnNode asks them.
    if (node)
        for (std::size_t i = 0; i < index.Nodes.size(); ++i)
            if (node->IsInSubtree(index.Nodes[i])) out.insert(out.end(), index.Lists[i].begin(), index.Lists[i].end());
    std::sort(out.begin(), out.end(), [](const TAPatternFurniture *a, const TAPatternFurniture *b) {
        return a->FRegisterOrder < b->FRegisterOrder;
    });
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

std::vector<TAPatternFurniture *> TAPatternFurniture::IndexedOnNode(const TInfoFurnitureNode *node)
{
    const PatternIndex::TIndex &index = PatternIndex::Index();
    const auto at = index.Slot.find(node);
    return at == index.Slot.end() ? std::vector<TAPatternFurniture *>{} : index.Lists[at->second];
}

std::vector<TAPatternFurniture *> TAPatternFurniture::IndexedUnresolved() { return PatternIndex::Index().Unresolved; }
