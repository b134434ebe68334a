// The live patterns indexed by the node of their joint's edge, so that a node cleared or updated
// does not ask each of the thousands of patterns whether it stands there.
#include "fittings/PatternFurniture.h"

#include "fittings/NodeIndex.h"
#include "infotree/InfoAnalysis.h"

namespace PatternIndex {
namespace {
// Patterns whose figures are still references are unresolved.
struct TIndex : TNodeIndex<TAPatternFurniture> {
    uint64_t Registered = 0;
};

TIndex &Index()
{
    static TIndex index;
    return index;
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
    if (FIndexed) PatternIndex::Index().Remove(FIndexKey, this);
    if (indexed) PatternIndex::Index().Add(node, this);
    FIndexed = indexed;
    FIndexKey = node;
}

void TAPatternFurniture::Unindex()
{
    if (FIndexed) PatternIndex::Index().Remove(FIndexKey, this);
    FIndexed = false;
    FIndexKey = nullptr;
}

std::vector<TAPatternFurniture *> TAPatternFurniture::CandidatesOnNode(const TInfoFurnitureNode *node)
{
    // The parent chains decide, as IsOnNode asks them.
    return PatternIndex::Index().Candidates(node, true, [](const TAPatternFurniture *a, const TAPatternFurniture *b) {
        return a->FRegisterOrder < b->FRegisterOrder;
    });
}

std::vector<TAPatternFurniture *> TAPatternFurniture::IndexedOnNode(const TInfoFurnitureNode *node)
{
    return PatternIndex::Index().Listed(node);
}

std::vector<TAPatternFurniture *> TAPatternFurniture::IndexedUnresolved() { return PatternIndex::Index().Unresolved; }
