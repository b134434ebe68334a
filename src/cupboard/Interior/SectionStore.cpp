// A section's block, its undo records of created and destroyed children, and its nodes: the
// group that gathers its parts' boards and the hidden element node inside it.
#include "cupboard/Interior/Sections.h"
#include "cupboard/Interior/BoxPanel.h"
#include "cupboard/Interior/InteriorNodes.h"
#include "cupboard/PartHelpers.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoTree.h"
#include "scene/FurnitureTree.h"

#include <algorithm>

using namespace InfoFurniture;

namespace {
// The smallest stored block: the header of a one-letter name.
constexpr std::size_t SmallestBlock = 20;

// A stored count of parts: not negative, and no more blocks than bytes remain for.
int32_t CheckedCount(TInfoMemory &m, int32_t count, const char *what)
{
    // On writing the count is the program's own list size, so only a count just read is checked.
    if (!m.Reading()) return count;
    // With 100 bytes left at most 5 parts pass (100 / 20). The check comes before the read loop,
    // so a damaged count stops the read before a part is made. The sign is tested first because a
    // negative count cast to size_t would become huge.
    if (count < 0 || static_cast<std::size_t>(count) > m.Cursor()->Remaining() / SmallestBlock)
        throw NkDamagedData(QStringLiteral("%1: %2").arg(QLatin1String(what)).arg(count));
    return count;
}

}

// ---------------------------------------------------------------- block

int32_t TSectionCupboard::Serialize(TMemoryCursor *cursor, int mode, uint32_t options)
{
    const bool reading = (mode & MEMORY_READ) != 0;
    return static_cast<int32_t>(MemoryBlock(cursor, mode, options, "TSectionCupboard", BlockVersion, [&](TInfoMemory &m) {
        m.Add(TDependPanel::Serialize(m.Cursor(), m.Mode(), m.Options()));
        // The lists below only append, so the parts held so far must go first, or old and read
        // ones would mix. After this each list's count starts at 0 and is overwritten by the
        // stored one.
        if (reading) Clear();
        // Each list is read into new parts, kept only once their block has been read.
        const auto list = [&](auto &parts, const char *what, auto make) {
            int32_t count = static_cast<int32_t>(parts.size());
            m.Field(count);
            CheckedCount(m, count, what);
            if (!reading) {
                for (auto *p : parts) m.Add(p->Serialize(m.Cursor(), m.Mode(), m.Options()));
                return;
            }
            for (int32_t i = 0; i < count; ++i) {
                auto part = make();
                m.Add(part->Serialize(m.Cursor(), m.Mode(), m.Options()));
                parts.push_back(part.release());
            }
        };
        // The order of the four lists is the order of the stored block and must stay the same for
        // reading and writing. Parts are made with position 0.0 and get their values from their
        // own blocks.
        list(FSheets, "CtSheets", [&] { return std::make_unique<TSheetSection>(FSizes, FTree, 0.0, this); });
        list(FBoxs, "CtBoxs", [&] { return std::make_unique<TBoxPanel>(FSizes, FTree, this, FCupboard); });
        list(FBorders, "CtBorders", [&] { return std::make_unique<TBorderSection>(FSizes, FTree, 0.0, true, this); });
        // A child section stores its block through this same method, so the whole subtree lies
        // nested inside its parent's block.
        list(FChilds, "CtChilds", [&] { return std::make_unique<TSectionCupboard>(FCupboard, FSizes, FTree, this); });
        if (m.Version() >= 1) {
            int32_t key = -1;
            // GetElementNode runs first because after a read the node may be known by key only; a
            // section without the node stores -1.
            if (!reading) key = GetElementNode() ? FElementNode->GetKey() : -1;
            m.Field(key);
            if (reading) {
                FElementNode = nullptr;
                // Stored keys are translated to the keys of the present scene tree. The mark -1
                // means no node and must bypass the translation.
                FElementNodeKey = key == -1 ? -1 : static_cast<int32_t>(FTree->SceneTree()->TranslateKey(static_cast<uint32_t>(key)));
            }
        } else if (reading) {
            // Blocks of version 0 hold no element key, so nothing of an earlier state may remain
            // here; Update3D makes a node when the lookup finds none.
            FElementNode = nullptr;
            FElementNodeKey = -1;
        }
        // A divided section has one child more than partitions, a leaf none.
        if (reading && FChilds.size() != (FBorders.empty() ? 0 : FBorders.size() + 1))
            throw NkDamagedData(QStringLiteral("FChilds.size() == (FBorders.size()+1)"));
    }));
}

// Finishes a read from the top down: this section's children are linked, then each child finishes
// its own subtree, then partitions, shelves and drawers follow. Partitions come before shelves
// because the shelf test depends on whether the section is still divided.
void TSectionCupboard::AfterSerialize(int mode)
{
    if (!(mode & MEMORY_READ)) return;
    LinkChilds();
    for (TSectionCupboard *c : std::vector<TSectionCupboard *>(FChilds)) c->AfterSerialize(mode);
    // Partitions and shelves whose base panel is gone are removed.
    for (std::size_t i = 0; i < FBorders.size();) {
        TBorderSection *b = FBorders[i];
        b->AfterSerialize(mode);
        if (b->HasBasePanel()) {
            ++i;
            continue;
        }
        // The index stays put, since the next partition moves into the freed place; the loop
        // relies on DeleteBorder taking the partition out of FBorders.
        DeleteBorder(b);
        FCupboard->FNeedsUpdate = true;
    }
    for (std::size_t i = 0; i < FSheets.size();) {
        TSheetSection *s = FSheets[i];
        s->AfterSerialize(mode);
        // A shelf without a base panel is dropped only in an undivided section; in a divided one
        // it stays.
        if (s->HasBasePanel() || !FBorders.empty()) {
            ++i;
            continue;
        }
        DeleteSheet(s);
        FCupboard->FNeedsUpdate = true;
    }
    for (TDependPanel *box : FBoxs) box->AfterSerialize(mode);
}

// ---------------------------------------------------------------- undo

int32_t TSectionCupboard::SerializeUndoState(TMemoryCursor *cursor, int mode, uint32_t options)
{
    int32_t n = TDependPanel::SerializeUndoState(cursor, mode, options);
    // Bit 1 asks for the direct children too. They are called with options 0, so the recursion
    // ends one level down.
    if (!(options & 1)) return n;
    int32_t count = static_cast<int32_t>(FChilds.size());
    n += static_cast<int32_t>(MemoryValue(cursor, count, mode));
    // The records carry no identity of the children, only their order, so the section must have as
    // many children on restoring as when the state was stored.
    if (mode & MEMORY_READ) NK_CHECK_TEXT(count == static_cast<int32_t>(FChilds.size()), "CtSize == FChilds.size()");
    for (TSectionCupboard *c : FChilds) n += c->SerializeUndoState(cursor, mode, 0);
    return n;
}

// Stores or restores one child, with a layout that depends on its kind. A partition's position and
// orientation come ahead of its block, because on reading AddBorder needs both to make the
// partition; the caller's pointer is then set to the new one. Other kinds must already exist when
// this is called.
int32_t TSectionCupboard::GetChildPosition(TDependPanel *&part, TMemoryCursor *cursor, int mode, uint32_t kind)
{
    int32_t n = 0;
    if (kind == KindBorder || kind == KindBorderGone) {
        auto *border = dynamic_cast<TBorderSection *>(part);
        double position = border ? border->GetPosition()->Value() : 0.0;
        bool vertical = border ? border->FVertical : true;
        n += static_cast<int32_t>(MemoryValue(cursor, position, mode));
        n += PartMemory::Flag(cursor, mode, vertical);
        if (mode & MEMORY_READ) {
            border = AddBorder(vertical, position);
            NK_CHECK_TEXT(border, "Border");
            part = border;
        }
        n += part->Serialize(cursor, mode, ChildOptions);
        // The section's own state follows the partition's block, since on reading the child count
        // can match only after AddBorder has divided the section.
        n += SerializeUndoState(cursor, mode, 1);
        return n;
    }
    NK_CHECK_TEXT(part, "Part");
    n = part->Serialize(cursor, mode, ChildOptions);
    // The shelf goes back to its place in the list (CreateChild appended it).
    if (kind == KindSheet || kind == KindSheetGone) {
        const auto at = std::find(FSheets.begin(), FSheets.end(), part);
        NK_CHECK_TEXT(at != FSheets.end(), "Sheet");
        int32_t index = static_cast<int32_t>(at - FSheets.begin());
        n += static_cast<int32_t>(MemoryValue(cursor, index, mode));
        // A shelf appended to A, B, C as D with index 1 gives A, D, B, C. Index 3 of 4 also works:
        // after the erase 3 remain and the insert goes to the end. An index out of range leaves
        // the shelf last.
        if ((mode & MEMORY_READ) && index >= 0 && static_cast<std::size_t>(index) < FSheets.size()) {
            FSheets.erase(std::find(FSheets.begin(), FSheets.end(), part));
            FSheets.insert(FSheets.begin() + index, static_cast<TSheetSection *>(part));
        }
    }
    return n;
}

// Gives null when the id belongs to a part that is not a section.
TSectionCupboard *TSectionCupboard::FindById(uint64_t id) { return dynamic_cast<TSectionCupboard *>(TDependPanel::FindById(id)); }

uint32_t TSectionCupboard::MemoryChild(TSectionCupboard *owner, TDependPanel *child, TMemoryCursor *cursor, int mode,
                                       uint32_t kind)
{
    return static_cast<uint32_t>(owner->GetChildPosition(child, cursor, mode, kind));
}

TDependPanel *TSectionCupboard::CreateChild(TSectionCupboard *owner, uint32_t kind)
{
    if (kind == KindSheet || kind == KindSheetGone) return owner->AddSheet(0.0);
    if (kind == KindBox || kind == KindBoxGone) return owner->AddBox();
    // Partitions are made while their snapshot is read.
    return nullptr;
}

void TSectionCupboard::DestroyChild(TSectionCupboard *owner, TDependPanel *child, uint32_t kind)
{
    // Only partitions differ between the two kinds: taking back a creation must spare the child
    // that was there before, while repeating a deletion goes through DeleteBorder.
    if (kind == KindBorder) owner->TakeBackBorder(dynamic_cast<TBorderSection *>(child));
    else if (kind == KindBorderGone) owner->DeleteBorder(dynamic_cast<TBorderSection *>(child));
    else if (kind == KindBox || kind == KindBoxGone) owner->DeleteBox(child);
    else if (kind == KindSheet || kind == KindSheetGone) owner->DeleteSheet(dynamic_cast<TSheetSection *>(child));
}

void TSectionCupboard::TakeBackBorder(TBorderSection *border)
{
    // The scope lasts until the method returns, so it covers the DeleteBorder path as well as the
    // deletions below.
    const TPartRemovalScope removal(FCupboard);
    const auto at = std::find(FBorders.begin(), FBorders.end(), border);
    // Past this test there are at least two partitions and one child more, which makes the indexes
    // i - 1, i and i + 1 used below valid.
    if (at == FBorders.end() || FBorders.size() == 1 || FChilds.size() != FBorders.size() + 1) {
        DeleteBorder(border); // the first division: both children were made with it
        return;
    }
    const std::size_t i = static_cast<std::size_t>(at - FBorders.begin());
    // AddBorder appends the child of a partition beyond all others and inserts it left of the
    // partition otherwise (a partition at the place of another goes last); by now it is empty
    // again. The other child was there before.
    const bool appended = i + 1 == FBorders.size() && border->GetSectionPosition() > FBorders[i - 1]->GetSectionPosition();
    // With partitions at 300 and 600, a new one at 900 has i = 2 and made child 3, leaving child 2
    // as the other. A new one at 450 has i = 1 and made child 1, with child 2 as the other.
    std::size_t made = appended ? i + 1 : i;
    const std::size_t other = made == i ? i + 1 : i;
    // If the chosen child holds something and its neighbour is empty, the empty one goes instead,
    // so that no contents are lost.
    if (!FChilds[made]->IsEmpty() && FChilds[other]->IsEmpty()) made = other;
    // Listeners are told while the partition still exists, the nearest ancestor first and this
    // section last. They must not change FBorders, as the iterator found above is used again for
    // the erase.
    for (TSectionCupboard *s = FParent; s; s = s->FParent) s->FOnDeleteBorder.Fire(border);
    FOnDeleteBorder.Fire(border);
    FChilds[made]->Clear();
    delete FChilds[made];
    FChilds.erase(FChilds.begin() + static_cast<std::ptrdiff_t>(made));
    FBorders.erase(at);
    delete border;
    // One child and one partition have gone, so the lists again differ by one, and the remaining
    // children have new neighbours.
    LinkChilds();
}

// ---------------------------------------------------------------- nodes

TInfoFurnitureNode *TSectionCupboard::GetElementNode() { return InteriorNodes::ByKey(FTree, FElementNode, FElementNodeKey); }

void TSectionCupboard::SetElementNode(TInfoFurnitureNode *node)
{
    FElementNode = node;
    // A key kept from a read belongs to the former node, so it is reset together with the pointer.
    FElementNodeKey = -1;
}

// Updates the rectangle and the parts' boards, then sees that the element node and the group exist
// and that the group hangs under the given parent. Without a tree only the first half runs.
void TSectionCupboard::Update3D(TInfoFurnitureNode *parent)
{
    min = {static_cast<float>(FOffset.X->Value()), static_cast<float>(FOffset.Y->Value())};
    max = {static_cast<float>(FOffset.X->Value() + FSize.X->Value()), static_cast<float>(FOffset.Y->Value() + FSize.Y->Value())};
    // This is null until the section has its group; the parts are then updated without a parent
    // and gathered by GroupNodes below.
    TInfoFurnitureNode *own = GetNode();
    for (TBorderSection *b : std::vector<TBorderSection *>(FBorders)) b->Update3D(own);
    for (TSectionCupboard *c : std::vector<TSectionCupboard *>(FChilds)) c->Update3D(own);
    for (TSheetSection *s : std::vector<TSheetSection *>(FSheets)) s->Update3D(own);
    for (TDependPanel *box : std::vector<TDependPanel *>(FBoxs)) box->Update3D(own);
    if (!FTree) return;
    if (!GetElementNode())
        SetElementNode(InteriorNodes::MakeElementNode(FTree, FContour, TranslateText(QStringLiteral("Элемент для секций"))));
    if (GetNode()) FCupboard->ReparentNode(FElementNode, FNode);
    else GroupNodes();
    // If the section still has no group, the element node's parent is taken as the group.
    if (!GetNode() && FElementNode && FElementNode->GetParent()) FNode = FElementNode->GetParent();
    if (GetNode() && FNode->GetParent() != parent) FCupboard->ReparentNode(FNode, parent);
    if (!GetNode()) return;
    // Whatever lies in the group but belongs to nothing of the section goes.
    const std::vector<TInfoFurnitureNode *> children = FNode->Children();
    for (TInfoFurnitureNode *n : children)
        if (!ContainsNodeKey(n->GetKey())) InteriorNodes::DeleteNode(FCupboard, FTree, n);
}

// Works from the innermost level outwards: nested sections and drawers form their groups first,
// then the parts' nodes and the element node are lifted out, and only then is this section's group
// made from them. A section that already has a group is left alone.
void TSectionCupboard::GroupNodes()
{
    if (GetNode() || !FTree) return;
    // Partitions and shelves are plain boards: nothing of theirs to group.
    ForEach([](TDependPanel *p) {
        if (auto *s = dynamic_cast<TSectionCupboard *>(p)) s->GroupNodes();
        else if (auto *box = dynamic_cast<TBoxPanel *>(p)) box->GroupNodes();
    });
    ForEach([this](TDependPanel *p) { InteriorNodes::LiftOut(FCupboard, p->GetNode()); });
    InteriorNodes::LiftOut(FCupboard, GetElementNode());
    FNode = InteriorNodes::GroupParts(FCupboard, FTree, [this] { ForEach([](TDependPanel *p) { p->SelectNode(); }); }, GetElementNode(), FName);
}

// Dissolves this section's group before those nested in it, the reverse of GroupNodes. FNode must
// end up null, because GroupNodes does nothing while a group is found.
void TSectionCupboard::UngroupNodes()
{
    if (GetNode() && FTree) InteriorNodes::DissolveGroup(FCupboard, FNode);
    FNode = nullptr;
    ForEach([](TDependPanel *p) {
        if (auto *s = dynamic_cast<TSectionCupboard *>(p)) s->UngroupNodes();
        else if (auto *box = dynamic_cast<TBoxPanel *>(p)) box->UngroupNodes();
    });
}

void TSectionCupboard::RemoveNodes()
{
    if (!FTree) return;
    // After a read both nodes are known by key only.
    GetNode();
    GetElementNode();
    TPartRemoval *removal = Removal();
    if (!removal) return;
    // When only part of the cabinet is removed and the group holds nothing but the element node,
    // the group itself is named for removal. Both pointers are cleared, so the element is not
    // dropped a second time below.
    if (!removal->Whole() && FElementNode && removal->HoldsOnly(FNode, FElementNode)) {
        removal->Name(FNode);
        FNode = nullptr;
        FElementNode = nullptr;
    }
    if (!removal->KeepsAll() && FNode && FElementNode) removal->DropElement(FNode, FElementNode);
}
