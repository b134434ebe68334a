// The live patterns indexed by the node of their joint's edge, so that a node cleared or updated
// does not ask each of the thousands of patterns whether it stands there.
#include "fittings/PatternFurniture.h"

#include "fittings/NodeIndex.h"
#include "infotree/InfoAnalysis.h"

#include <unordered_map>

namespace PatternIndex {
namespace {
// Patterns whose figures are still references are unresolved.
struct TIndex : TNodeIndex<TAPatternFurniture> {
    uint64_t Registered = 0;
    // The patterns by the figures they point at.
    std::unordered_multimap<const TInfoFigure *, TAPatternFurniture *> ByFigure;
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

std::pair<const TInfoFigure *, const TInfoFigure *> TPatternFurnitureBinding::IndexFigures()
{
    return FFiguresID.empty() ? std::pair<const TInfoFigure *, const TInfoFigure *>{FFace, FEdge}
                              : std::pair<const TInfoFigure *, const TInfoFigure *>{nullptr, nullptr};
}

// A figure of the joint gone (its panel analysed anew) unbinds the pattern: pointing at half a
// joint would read freed memory.
void TPatternFurnitureBinding::DropFigures()
{
    FFace = nullptr;
    FEdge = nullptr;
}

void TAPatternFurniture::FileFigures(std::pair<const TInfoFigure *, const TInfoFigure *> figures)
{
    if (figures == FIndexFigures) return;
    auto &byFigure = PatternIndex::Index().ByFigure;
    const auto unfile = [&](const TInfoFigure *figure) {
        if (!figure) return;
        auto [from, to] = byFigure.equal_range(figure);
        for (; from != to; ++from)
            if (from->second == this) {
                byFigure.erase(from);
                return;
            }
    };
    unfile(FIndexFigures.first);
    if (FIndexFigures.second != FIndexFigures.first) unfile(FIndexFigures.second);
    if (figures.first) byFigure.emplace(figures.first, this);
    if (figures.second && figures.second != figures.first) byFigure.emplace(figures.second, this);
    FIndexFigures = figures;
}

void TAPatternFurniture::FigureDestroyed(TInfoFigure *figure)
{
    auto &byFigure = PatternIndex::Index().ByFigure;
    auto [from, to] = byFigure.equal_range(figure);
    if (from == to) return;
    std::vector<TAPatternFurniture *> holding;
    for (; from != to; ++from) holding.push_back(from->second);
    for (TAPatternFurniture *p : holding) {
        p->DropFigures();
        p->Reindex();
    }
}

void TAPatternFurniture::Reindex()
{
    FileFigures(IndexFigures());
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
    FileFigures({nullptr, nullptr});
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
