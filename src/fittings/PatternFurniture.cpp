// The abstract fitting pattern, its registry and hooks, its block and the pattern row's blob.
#include "fittings/PatternFurniture.h"

#include "catalogue/Rows.h"
#include "fittings/FittingCatalogue.h"
#include "fittings/MasterFurniture.h"
#include "framework/Serialization/InfoMemory.h"
#include "framework/Translate.h"
#include "infotree/InfoPayloads.h"
#include "infotree/InfoTree.h"

#include <algorithm>

using namespace InfoFurniture;


namespace {
// Holds the live patterns in one registry, which the constructor joins and the destructor leaves,
// and routes tree and fitting events to them. JoinInfoTree connects a tree's notices to the
// update, delete and figure handlers, which narrow the search to candidates and let IsOnNode
// decide. A destroyed fitting takes its pattern along unless the pattern itself is freeing it. For
// the catalogue, StorePattern writes a typed, length-prefixed blob through SerializeTyped, and
// CreatePattern reads it back, replaces the joint's old pattern and binds the new one.
std::vector<TAPatternFurniture *> &Registry()
{
    static std::vector<TAPatternFurniture *> patterns;
    return patterns;
}
}

uint32_t TAPatternFurniture::TMainFurn::Memory(TMemoryCursor *cursor, int mode, uint32_t options)
{
    return MemoryBlock(cursor, mode, options, "TAPatternFurniture::TMainFurn", 0, [&](TInfoMemory &m) {
        m.String(FName);
        // FMaster is not stored; an entry read back gets its fitting when the fixed-list pattern
        // is applied.
        m.Field(FDistance);
    });
}

TAPatternFurniture::TAPatternFurniture(TInfoFurnitureTree *tree) : FTree(tree)
{
    Registry().push_back(this);
}

TAPatternFurniture::~TAPatternFurniture()
{
    {
        // Dropping the entries does not free their fittings: a deleted pattern leaves them
        // standing as ordinary ones. Call Clear first when they should go too.
        TSuspend suspend(*this);
        FLeftFurns.clear();
        FRightFurns.clear();
    }
    auto &list = Registry();
    const auto it = std::find(list.begin(), list.end(), this);
    if (it != list.end()) list.erase(it);
    Unindex();
}

const std::vector<TAPatternFurniture *> &TAPatternFurniture::Patterns() { return Registry(); }

void TAPatternFurniture::SetFurniture(const QString &name)
{
    Catalogue::TDBRowFurniture *row = Fittings::FindFurnitureRow(FTree, name);
    // An unknown name changes nothing, not even the stored name.
    if (!row) return;
    FFurnitureName = name;
    // Just the middle fittings change; entries of the fixed lists keep their own names.
    for (TMasterFurniture *m : std::vector(FFurnitures)) m->SetFurniture(row);
    Apply();
}

bool TAPatternFurniture::Owns(TMasterFurniture *master)
{
    if (std::find(FFurnitures.begin(), FFurnitures.end(), master) != FFurnitures.end()) return true;
    for (const auto *list : {&FLeftFurns, &FRightFurns})
        for (const auto &e : *list)
            if (e->FMaster == master) return true;
    return false;
}

void TAPatternFurniture::Clear()
{
    // The list is emptied before the fittings are freed, so it holds no pointer to a fitting
    // already gone.
    const std::vector<TMasterFurniture *> copy = std::exchange(FFurnitures, {});
    // The fixed entries still point at their fittings while these are freed, so OnFittingDestroyed
    // would find this pattern as the owner and delete it in the middle of the loop.
    TSuspend suspend(*this);
    for (TMasterFurniture *m : copy) TMasterFurniture::Free(m);
    for (auto *list : {&FLeftFurns, &FRightFurns})
        for (auto &e : *list) {
            TMasterFurniture::Free(e->FMaster);
            // The entry itself stays, so a later Apply can give it a new fitting.
            e->FMaster = nullptr;
        }
}

void TAPatternFurniture::SetReverseYAll(bool flag)
{
    for (TMasterFurniture *m : std::vector(FFurnitures)) m->SetReverseY(flag);
}

uint32_t TAPatternFurniture::Memory(TMemoryCursor *cursor, int mode, uint32_t options)
{
    return MemoryBlock(cursor, mode, options, "TAPatternFurniture", 1, [&](TInfoMemory &m) {
        // With options 0 these fields are left out; CreatePattern fills them from the row's
        // columns.
        if (m.Options() == 1) {
            m.String(FName);
            m.String(FFurnitureName);
            m.Field(FPanelFacial);
            m.Field(FPanelEdge);
        }
        // A version 0 block ends here and leaves the fixed lists as they are.
        if (m.Version() < 1) return;
        for (auto *list : {&FLeftFurns, &FRightFurns}) {
            int32_t count = static_cast<int32_t>(list->size());
            m.Field(count);
            if (m.Reading()) {
                // Bounds the count by the bytes left before anything is created: 3 entries need at
                // least 60.
                if (count < 0 || static_cast<uint64_t>(count) * 20 > m.Cursor()->Remaining())
                    throw NkDamagedData(QStringLiteral("TAPatternFurniture::TMainFurn"));
                list->clear();
                // The entries must exist before the loop below reads into them.
                for (int32_t i = 0; i < count; ++i) list->push_back(std::make_unique<TMainFurn>());
            }
            for (auto &e : *list) m.Add(e->Memory(m.Cursor(), m.Mode(), m.Options()));
        }
    });
}

TAPatternFurniture *TAPatternFurniture::FindOwner(TMasterFurniture *master)
{
    for (TAPatternFurniture *p : Registry())
        if (p->Owns(master)) return p;
    return nullptr;
}

// The pattern may be gone on return, so a caller must not use it afterwards. FDeletingOwn is a
// counter, so nested suspensions hold until the last one ends.
void TAPatternFurniture::OnFittingDestroyed(TMasterFurniture *master)
{
    // One fitting gone: the pattern goes and leaves its other fittings as ordinary ones.
    if (TAPatternFurniture *p = FindOwner(master); p && p->FDeletingOwn == 0) delete p;
}

namespace {
bool PatternIsLive(const TAPatternFurniture *p)
{
    // Compares addresses without touching the object, so it can be asked about a pattern already
    // deleted.
    return std::find(Registry().begin(), Registry().end(), p) != Registry().end();
}
}

void TAPatternFurniture::UpdatePatternsOnNode(TInfoFurnitureNode *node)
{
    // The candidates are a separate list, and applying one pattern may delete another in it; the
    // live check must come before the virtual IsOnNode call.
    for (TAPatternFurniture *p : CandidatesOnNode(node))
        if (PatternIsLive(p) && p->IsOnNode(node)) p->Apply();
}

void TAPatternFurniture::DeletePatternsOnNode(TInfoFurnitureNode *node)
{
    for (TAPatternFurniture *p : CandidatesOnNode(node))
        if (PatternIsLive(p) && p->IsOnNode(node)) delete p;
}

// Counting and writing take the pattern from the caller; reading creates one and hands over
// ownership. If reading throws, the caller's pointer is unchanged and the half-read pattern is
// destroyed, which also takes it off the registry.
uint32_t TAPatternFurniture::SerializeTyped(TMemoryCursor *cursor, int mode, uint32_t options,
                                            TAPatternFurniture *&pattern, TInfoFurnitureTree *tree)
{
    if (mode == MEMORY_COUNT) return pattern->Memory(cursor, mode, options) + 4;
    if (mode == MEMORY_WRITE) {
        int32_t type = pattern->FType;
        cursor->Put(&type, 4);
        return 4 + pattern->Memory(cursor, mode, options);
    }
    int32_t type = 0;
    cursor->Get(&type, 4);
    std::unique_ptr<TAPatternFurniture> made;
    // Reading accepts just the step and fixed-list types.
    if (type == TypeStep) made = std::make_unique<TPatternFurnitureBinding1>(tree);
    else if (type == TypeFixedList) made = std::make_unique<TPatternFurnitureBinding2>(tree);
    else throw NkDamagedData(QStringLiteral("TAPatternFurniture"));
    const uint32_t n = made->Memory(cursor, mode, options);
    pattern = made.release();
    return n + 4;
}

std::vector<Events::TLink> TAPatternFurniture::JoinInfoTree(TInfoFurnitureTree &tree)
{
    TInfoTreeNotices &n = tree.Notices;
    std::vector<Events::TLink> links;
    links.push_back(n.NodeChanged.Subscribe([](TInfoFurnitureNode *node, uint32_t changes) {
        // Other node changes do not move fittings, so they are ignored.
        if (changes & TInfoTreeNotices::ChangedFigures) UpdatePatternsOnNode(node);
    }));
    // The patterns on a node's figures go before the fittings on them (the fittings listen at
    // the lowest priority).
    constexpr uint32_t BeforeFittings = 2;
    links.push_back(n.NodeDropping.Subscribe(&DeletePatternsOnNode, BeforeFittings));
    // A pattern pointing at a figure that goes unbinds: half a joint would read freed memory.
    links.push_back(n.FigureRetiring.Subscribe(&FigureDestroyed));
    return links;
}

// ---------------------------------------------------------------- the pattern row

namespace {
[[noreturn]] void DamagedRow(const Catalogue::TDBRowPatternFurniture &row)
{
    throw NkDamagedData(TranslateText("Повреждённая строка шаблона фурнитуры: ") + row.Name);
}
}

TPatternFurnitureBinding *Catalogue::TDBRowPatternFurniture::CreatePattern(TInfoJoint *joint)
{
    if (IsDelete) return nullptr;
    if (!Find()) throw NkError(TranslateText("Не найдена строка для обновления шаблона"));
    const QByteArray blob = FTable->FieldByName(QStringLiteral("Pattern")).toByteArray();
    // The blob is read before the joint's old pattern goes: a damaged row changes nothing.
    std::unique_ptr<TPatternFurnitureBinding> pattern;
    if (!blob.isEmpty()) {
        TMemoryCursor cursor = TMemoryCursor::ForRead(blob);
        int32_t length = -1;
        if (blob.size() >= 4) cursor.Get(&length, 4);
        // The prefix counts the bytes after itself: a 100-byte blob must start with 96. A blob
        // shorter than 4 bytes leaves length at -1 and is refused as well.
        if (length < 0 || static_cast<std::size_t>(length) != cursor.Remaining()) DamagedRow(*this);
        TAPatternFurniture *read = nullptr;
        try {
            TAPatternFurniture::SerializeTyped(&cursor, MEMORY_READ, 0, read, nullptr);
        } catch (const NkDamagedData &) {
            DamagedRow(*this);
        }
        // The cast holds because both types SerializeTyped can create derive from
        // TPatternFurnitureBinding. Ownership is taken before the end check, so a throw there
        // frees the pattern.
        pattern.reset(static_cast<TPatternFurnitureBinding *>(read));
        if (!cursor.AtEnd()) DamagedRow(*this);
    } else {
        // An empty column gives a step pattern with its default margin and step.
        pattern = std::make_unique<TPatternFurnitureBinding1>(nullptr);
    }
    if (joint)
        if (TPatternFurnitureBinding *old = TPatternFurnitureBinding::FindOnJoint(joint)) {
            // Deleting alone would leave the old fittings on the joint, and Bind would adopt them
            // into the new pattern.
            old->Clear();
            delete old;
        }
    // Set before Bind, which compares this name with the fittings it finds and looks up the row by
    // it.
    pattern->FFurnitureName = Furniture;
    pattern->FName = Name;
    pattern->FPanelFacial = PanelFacial;
    pattern->FPanelEdge = PanelEdge;
    TPatternFurnitureBinding *result = pattern.release();
    if (joint) result->Bind(joint);
    return result;
}

void Catalogue::TDBRowPatternFurniture::StorePattern(TAPatternFurniture *pattern)
{
    if (IsDelete || !pattern) return;
    if (!Find()) throw NkError(TranslateText("Не найден строка для обновления шаблона"));
    // A counting pass sizes the blob, so it must use the same options as the writing pass below.
    // The 4 extra bytes hold the length, which does not include itself.
    const uint32_t size = TAPatternFurniture::SerializeTyped(nullptr, MEMORY_COUNT, 0, pattern, nullptr);
    QByteArray blob(static_cast<qsizetype>(size) + 4, Qt::Uninitialized);
    TMemoryCursor cursor = TMemoryCursor::ForWrite(blob);
    const int32_t length = static_cast<int32_t>(size);
    cursor.Put(&length, 4);
    TAPatternFurniture::SerializeTyped(&cursor, MEMORY_WRITE, 0, pattern, nullptr);
    FTable->Edit();
    FTable->SetFieldByName(QStringLiteral("Pattern"), blob);
    FTable->Post();
}
