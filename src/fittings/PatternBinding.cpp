// Patterns bound to a joint: adopting the fittings already there, the step pattern and the
// fixed-list pattern.
#include "fittings/FittingCatalogue.h"
#include "fittings/MasterFurniture.h"
#include "fittings/PatternFurniture.h"

#include "framework/Serialization/InfoMemory.h"
#include "infotree/InfoJoint.h"
#include "infotree/InfoTree.h"
#include "scene/FurnitureTree.h"

#include <algorithm>
#include <cmath>

using namespace InfoFurniture;

// Keeps a row of fittings in step with the joint between a face figure and an edge figure. Bind
// takes both figures from a live joint, adopts the fittings there and ends in Apply; a pattern
// read with stored references starts from key and index pairs, which ResolveFigures turns into
// figures when the pattern is next asked. A non-empty FFiguresID therefore means the pattern still
// waits. The two placing Apply versions share one path: resolve, find the joint, work out the
// count, let Recount free or add middle fittings, then Place them. The index files a pattern by
// its edge, so a changed FEdge needs a Reindex.
TPatternFurnitureBinding::TPatternFurnitureBinding(TInfoFurnitureTree *tree) : TAPatternFurniture(tree)
{
    FType = TypeBinding;
    // Filing waits for this constructor because a virtual call made from the base constructor
    // would not reach this class's IndexNode and IndexFigures.
    Reindex();
}

TPatternFurnitureBinding::~TPatternFurnitureBinding() { FFiguresID.clear(); }

TPatternFurnitureBinding1::TPatternFurnitureBinding1(TInfoFurnitureTree *tree) : TPatternFurnitureBinding(tree)
{
    // SerializeTyped writes this value ahead of the block and picks the class by it on reading, so
    // it must match the class.
    FType = TypeStep;
}

TPatternFurnitureBinding2::TPatternFurnitureBinding2(TInfoFurnitureTree *tree) : TPatternFurnitureBinding(tree)
{
    FType = TypeFixedList;
}

// Moves the pattern to the joint and takes over the fittings found there. Stored references are
// dropped first, so the Owns and Apply calls below work with the figures just set.
void TPatternFurnitureBinding::Bind(TInfoJoint *joint)
{
    FTree = joint->GetTree();
    FFace = joint->GetFace();
    FEdge = joint->GetEdge();
    FFiguresID.clear();
    Reindex();
    // Forgets the former middle fittings without freeing them; those standing on this joint come
    // back through CollectOnJoint.
    FFurnitures.clear();
    std::vector<TMasterFurniture *> found;
    TMasterFurniture::CollectOnJoint(joint, found);
    for (TMasterFurniture *m : found)
        if (!Owns(m)) FFurnitures.push_back(m);
    if (!FFurnitures.empty()) {
        // One shared name among the adopted fittings becomes the pattern's name; mixed names leave
        // the pattern's own.
        QString name = FFurnitures.front()->FName;
        for (TMasterFurniture *m : FFurnitures)
            if (m->FName != name) name = FFurnitureName;
        // With a new shared name the adopted fittings are freed too, and Apply builds fresh ones
        // under that name. The name is set after Clear and before Apply, which looks up the row by
        // it.
        if (FFurnitureName != name) Clear();
        FFurnitureName = name;
    }
    Apply();
}

TInfoJoint *TPatternFurnitureBinding::GetJoint()
{
    // Null while the pattern waits, is unbound or has no tree.
    if (!ResolveFigures() || !FFace || !FEdge || !FTree) return nullptr;
    // The joints bound to the edge's record first: a tree's whole list is long.
    if (const std::vector<TInfoJoint *> *near = FTree->JointsOnRecord(FEdge->FInfoPlane->FInfoObj))
        for (TInfoJoint *j : *near)
            if (j->BoundFace() == FFace && j->BoundEdge() == FEdge) return j;
    return FTree->FindJoint(FFace, FEdge);
}

// The joint must not be null: GetJoint gives null for an unbound pattern, which would then count
// as a match.
TPatternFurnitureBinding *TPatternFurnitureBinding::FindOnJoint(TInfoJoint *joint)
{
    for (TAPatternFurniture *p : Patterns())
        if (auto *b = dynamic_cast<TPatternFurnitureBinding *>(p); b && b->GetJoint() == joint) return b;
    return nullptr;
}

bool TPatternFurnitureBinding::IsOnNode(TInfoFurnitureNode *node)
{
    // The edge's panel decides, on the node itself or below it; a node that holds just the face
    // does not match. A waiting pattern is on no node.
    if (!ResolveFigures() || !node || !FEdge || !node->IsInSubtree(FEdge->Node())) return false;
    return GetJoint() != nullptr;
}

bool TPatternFurnitureBinding::Owns(TMasterFurniture *master)
{
    // Resolving fills FFurnitures from the joint, so it must come before the search. Its result
    // can be ignored: a waiting pattern is searched with the lists it has.
    ResolveFigures();
    return TAPatternFurniture::Owns(master);
}

// The stored pair's key in this scene (the reading's translation); the writer's "no figure"
// mark stays as it is.
std::pair<int32_t, int32_t> TPatternFurnitureBinding::SceneFigureId(std::pair<int32_t, int32_t> pair) const
{
    CFurnitureTree *scene = FTree ? FTree->SceneTree() : nullptr;
    if (scene && pair.first >= 0) pair.first = static_cast<int32_t>(scene->TranslateKey(static_cast<uint32_t>(pair.first)));
    return pair;
}

// Both figures are looked up before either is stored, so a failure on the second leaves FFace,
// FEdge and the references as they were. An unbound pattern, stored as two (-1, -1) pairs,
// resolves to null figures and returns true.
bool TPatternFurnitureBinding::ResolveFigures()
{
    if (FFiguresID.empty()) return true;
    NK_CHECK_TEXT(FFiguresID.size() > 1, "FFiguresID.size() > 1");
    // A panel may be cleared or not analysed yet when the pattern is first asked (its edge panel
    // cleared takes it out of every search): the pattern then waits, with its references whole,
    // rather than fail inside the clearing.
    TInfoFigure *figures[2] = {nullptr, nullptr};
    for (int i = 0; i < 2; ++i) {
        const auto [key, index] = SceneFigureId(FFiguresID[std::size_t(i)]);
        // The writer's mark of an unbound pattern.
        if (key == -1 && index == -1) continue;
        TInfoFurnitureNode *node = FTree ? FTree->FindNode(key) : nullptr;
        figures[i] = node ? InfoJoints::NodeFigureAt(node, index) : nullptr;
        if (!figures[i]) return false;
    }
    FFace = figures[0];
    FEdge = figures[1];
    // Must be emptied before GetJoint below: GetJoint calls back into this method, and the empty
    // list is what makes that inner call return at once.
    FFiguresID.clear();
    Reindex();
    if (TInfoJoint *joint = GetJoint()) TMasterFurniture::CollectOnJoint(joint, FFurnitures);
    return true;
}

uint32_t TPatternFurnitureBinding::MemoryBinding(TMemoryCursor *cursor, int mode, uint32_t options)
{
    // Reading swaps the references, and a damaged block can throw halfway; the pattern is filed
    // again in both cases.
    const TReindexOnExit reindex{this};
    return MemoryBlock(cursor, mode, options, "TPatternFurnitureBinding", 0, [&](TInfoMemory &m) {
        m.Add(TAPatternFurniture::Memory(m.Cursor(), m.Mode(), m.Options()));
        // The catalogue row is stored with options 0, so its blob carries no figure references.
        if (m.Options() != 1) return;
        // A pattern still waiting for its figures is written with the references it has.
        std::vector<std::pair<int32_t, int32_t>> waiting;
        if (!ResolveFigures())
            for (const auto &pair : FFiguresID) waiting.push_back(SceneFigureId(pair));
        FFiguresID.clear();
        if (!m.Reading() && !waiting.empty()) FFiguresID = waiting;
        else if (!m.Reading())
            for (TInfoFigure *f : {FFace, FEdge}) {
                TInfoFurnitureNode *node = f ? f->Node() : nullptr;
                FFiguresID.push_back({node ? node->GetKey() : -1, node ? InfoJoints::FigureIndexInNode(node, f) : -1});
            }
        int32_t count = static_cast<int32_t>(FFiguresID.size());
        m.Field(count);
        if (m.Reading()) {
            // Checked before the resize so that a damaged count cannot ask for a huge list. A pair
            // takes 8 bytes: a count of 2 needs 16 bytes left. The sign is tested first because a
            // negative count would turn into a huge unsigned one.
            if (count < 0 || static_cast<uint64_t>(count) * 8 > m.Cursor()->Remaining())
                throw NkDamagedData(QStringLiteral("TPatternFurnitureBinding"));
            FFiguresID.resize(static_cast<std::size_t>(count));
        }
        for (auto &pair : FFiguresID) {
            m.Field(pair.first);
            m.Field(pair.second);
        }
        // For a bound pattern the list served just as a write buffer; it must end empty, or the
        // pattern would look as if it still waited.
        if (!m.Reading()) FFiguresID = std::move(waiting);
    });
}

uint32_t TPatternFurnitureBinding::Memory(TMemoryCursor *cursor, int mode, uint32_t options)
{
    return MemoryBinding(cursor, mode, options);
}

uint32_t TPatternFurnitureBinding1::Memory(TMemoryCursor *cursor, int mode, uint32_t options)
{
    return MemoryBlock(cursor, mode, options, "TPatternFurnitureBinding1", 0, [&](TInfoMemory &m) {
        // The shared binding block comes first, then this class's own fields. Counting, writing
        // and reading run the same lines, so their order is the stored layout.
        m.Add(MemoryBinding(m.Cursor(), m.Mode(), m.Options()));
        m.Field(FOffsetA);
        m.Field(FStep);
    });
}

uint32_t TPatternFurnitureBinding2::Memory(TMemoryCursor *cursor, int mode, uint32_t options)
{
    return MemoryBlock(cursor, mode, options, "TPatternFurnitureBinding2", 0, [&](TInfoMemory &m) {
        m.Add(MemoryBinding(m.Cursor(), m.Mode(), m.Options()));
        m.Field(FOffsetA1);
        m.Field(FOffsetA2);
        m.Field(FMaxDistance);
        m.Field(FMultiplicity);
        // The flag travels as one byte; a non-zero byte reads as true.
        uint8_t symmetric = FIsSymmetry;
        m.Field(symmetric);
        FIsSymmetry = symmetric != 0;
    });
}

void TPatternFurnitureBinding::Recount(std::size_t n, TInfoJoint *joint)
{
    {
        // Freeing a fitting would otherwise take this pattern along through OnFittingDestroyed.
        TSuspend suspend(*this);
        while (FFurnitures.size() > n) {
            // Middle of the row: of 5 fittings index 2 goes, of 4 index 1, so the end fittings
            // stay while more than two stand. The entry leaves the list before the fitting is
            // freed.
            const std::size_t i = (FFurnitures.size() - 1) / 2;
            TMasterFurniture *m = FFurnitures[i];
            FFurnitures.erase(FFurnitures.begin() + static_cast<std::ptrdiff_t>(i));
            TMasterFurniture::Free(m);
        }
    }
    Catalogue::TDBRowFurniture *row = Fittings::FindFurnitureRow(FTree, FFurnitureName);
    // Without a row nothing is added and the count can stay below n, so callers check the row
    // first or ask for 0.
    while (FFurnitures.size() < n && row) {
        const std::size_t i = FFurnitures.size() / 2;
        // Apply places every master it adds at once.
        FFurnitures.insert(FFurnitures.begin() + static_cast<std::ptrdiff_t>(i),
                           new TMasterFurniture(FTree, row, joint, TMasterFurniture::TPlacedByCaller{}));
    }
}

void TPatternFurnitureBinding::Place(TMasterFurniture *master, double x)
{
    master->SetOffsetX(x);
    // A pattern's fitting is not updated by its rebinding: its object goes to the new place here.
    master->Rebind(true);
    master->Update();
}

void TPatternFurnitureBinding1::Apply()
{
    // Every fitting of the joint measures the same contact.
    const TInfoFigure::TOverlapScope overlaps;
    const TMasterFurniture::TFrameScope boxes;
    // Waiting for its figures: nothing to place yet, and nothing of it is cleared.
    if (!ResolveFigures()) return;
    TInfoJoint *joint = GetJoint();
    if (!joint) {
        Clear();
        return;
    }
    // An unknown fitting name leaves the standing fittings untouched.
    if (!Fittings::FindFurnitureRow(FTree, FFurnitureName)) return;
    const float length = static_cast<float>(joint->GetSize().x);
    const float usable = static_cast<float>(length - 2 * FOffsetA);
    // A joint as long as both margins (within float noise of the measured length) keeps none.
    if (!(usable > 1e-6f)) {
        Clear();
        return;
    }
    std::size_t n = 2;
    // Two end fittings, plus more so that no gap exceeds FStep. Length 1.0 with margins 0.05
    // leaves 0.9: floor(0.9 / 0.6) + 2 = 3 fittings, at 0.05, 0.5 and 0.95. The 0.0001 tolerance
    // keeps float noise on a length of exactly one step from adding a third.
    if (usable > FStep && std::fabs(usable - FStep) > 0.0001) n = static_cast<std::size_t>(std::floor(usable / FStep)) + 2;
    Recount(n, joint);
    NK_CHECK_TEXT(FFurnitures.size() == n, "(int)FFurnitures.size() == CtSize");
    const double spacing = double(usable) / double(n - 1);
    double x = FOffsetA;
    // Walks a copy, so a change to the list during placing does not break the loop.
    for (TMasterFurniture *m : std::vector(FFurnitures)) {
        Place(m, x);
        x += spacing;
    }
}

void TPatternFurnitureBinding2::Apply()
{
    const TInfoFigure::TOverlapScope overlaps;
    const TMasterFurniture::TFrameScope boxes;
    // Waiting for its figures: nothing to place yet, and nothing of it is cleared.
    if (!ResolveFigures()) return;
    TInfoJoint *joint = GetJoint();
    if (!joint) {
        Clear();
        return;
    }
    Catalogue::TDBRowFurniture *row = Fittings::FindFurnitureRow(FTree, FFurnitureName);
    const double length = static_cast<float>(joint->GetSize().x);
    struct TActive {
        TMainFurn *Entry;
        Catalogue::TDBRowFurniture *Row;
    };
    double sums[2] = {0, 0};
    std::vector<TActive> active[2];
    for (int side = 0; side < 2; ++side)
        for (auto &e : side == 0 ? FLeftFurns : FRightFurns) {
            Catalogue::TDBRowFurniture *r = Fittings::FindFurnitureRow(FTree, e->FName);
            // An entry with neither a row nor a fitting takes no room on the joint; one that
            // already has its fitting is still placed.
            if (!r && !e->FMaster) continue;
            active[side].push_back({e.get(), r});
            sums[side] += e->FDistance;
        }
    const double sumL = sums[0], sumR = sums[1];
    // What remains for the middle fittings. Length 1.0, margins 0.05 and one 0.032 entry at each
    // end give 0.836, so n is floor(0.836 / 0.6) + 2 = 3.
    const double free = length - (FOffsetA1 + FOffsetA2) - (sumL + sumR);
    std::size_t n = 2;
    if (!(free > 0) || std::fabs(free) < 0.001) n = 1;
    if (free > FMaxDistance && std::fabs(free - FMaxDistance) > 0.0001)
        n = static_cast<std::size_t>(std::floor(free / FMaxDistance)) + n;
    double spacing = n == 1 ? 0 : free / double(n - 1);
    // Rounds the gap down to a multiple: 0.836 / 2 = 0.418 becomes 13 * 0.032 = 0.416, and the
    // span 0.832.
    if (FMultiplicity > 0) spacing = std::floor(spacing / FMultiplicity) * FMultiplicity;
    const double span = double(n - 1) * spacing;
    double a, b;
    if (FIsSymmetry) {
        // Rounding leaves a remainder. Symmetry splits it, 0.052 at both ends in the example;
        // otherwise the left margin stays 0.05 and the right one becomes 0.054.
        a = b = (length - span - sumL - sumR) / 2;
    } else {
        a = FOffsetA1;
        b = length - span - sumL - sumR - FOffsetA1;
    }
    // Without a row the middle fittings go, while the fixed lists are still placed.
    if (!row) n = 0;
    Recount(n, joint);
    NK_CHECK_TEXT(FFurnitures.size() == n, "(int)FFurnitures.size() == CtSize");
    for (int side = 0; side < 2; ++side)
        for (TActive &e : active[side])
            if (!e.Entry->FMaster && e.Row)
                e.Entry->FMaster = new TMasterFurniture(FTree, e.Row, joint, TMasterFurniture::TPlacedByCaller{});
    for (int side = 0; side < 2; ++side) {
        const TMainFurn *previous = nullptr;
        for (TActive &e : active[side]) {
            if (!e.Entry->FMaster) continue;
            double x;
            // The lists run from the ends inward: left entries count up from a, right ones down
            // from length - b, spaced by the previous entry's distance.
            if (!previous) x = side == 0 ? a : length - b;
            else x = side == 0 ? previous->FMaster->FOffsetX + previous->FDistance
                               : previous->FMaster->FOffsetX - previous->FDistance;
            Place(e.Entry->FMaster, x);
            previous = e.Entry;
        }
    }
    if (n > 0) {
        double x = sumL + a;
        for (std::size_t i = 0; i < n; ++i) {
            // The last one is measured from the right end, so added-up rounding does not shift it:
            // 1.0 - 0.054 - 0.032 = 0.914.
            if (i + 1 == n && n > 1) x = length - b - sumR;
            Place(FFurnitures[i], x);
            x += spacing;
        }
    }
}
