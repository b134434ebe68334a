// Undo of a front the user deleted: the front set is the owner its record finds again.
#include "cupboard/Interior/Fronts.h"
#include "framework/Serialization/InfoMemory.h"
#include "framework/UndoRedo/TPUndoRedoChange.h"
#include "framework/UndoRedo/UndoRedo.h"

#include <algorithm>

using namespace InfoFurniture;

// Undo keeps a removed front only if it goes through here; a plain DeleteFront leaves no step. The
// record is made first, while the front is still alive and in the set, because it stores the
// front's data and its place in the list.
void TFrontPanels::DeleteFrontRecorded(TFrontPanel *front)
{
    NK_CHECK_TEXT(HasFront(front), "Front");
    if (UndoRedo::IsKindEnabled(UndoFrontDeleted))
        UndoRedo::AddRecord(std::make_unique<UndoRedo::TPUndoRedoIDDestroy<TFrontPanels, TDependPanel>>(UndoFrontDeleted, this, front, 0));
    DeleteFront(front);
}

void TFrontPanels::RecordFrontMade(TFrontPanel *front)
{
    NK_CHECK_TEXT(HasFront(front), "Front");
    if (UndoRedo::IsKindEnabled(UndoFrontCreated))
        UndoRedo::AddRecord(std::make_unique<UndoRedo::TPUndoRedoIDCreate<TFrontPanels, TDependPanel>>(UndoFrontCreated, this, front, 0));
}

TFrontPanels *TFrontPanels::FindById(uint64_t id) { return dynamic_cast<TFrontPanels *>(TDependPanel::FindById(id)); }

uint32_t TFrontPanels::MemoryChild(TFrontPanels *owner, TDependPanel *child, TMemoryCursor *cursor, int mode, uint32_t)
{
    auto *front = dynamic_cast<TFrontPanel *>(child);
    NK_CHECK_TEXT(front && owner->HasFront(front), "Front");
    uint32_t n = static_cast<uint32_t>(front->Serialize(cursor, mode, 0));
    // Its place among the fronts: CreateChild appended it.
    auto at = std::find(owner->FFronts.begin(), owner->FFronts.end(), front);
    // Writing stores the front's present index. Reading overwrites it with the stored one: a front
    // that was second of four comes back appended at index 3, reads 1, and is taken from the end
    // and put in at 1.
    int32_t index = static_cast<int32_t>(at - owner->FFronts.begin());
    n += MemoryValue(cursor, index, mode);
    // An index outside the list leaves the front at the end, where CreateChild put it. One inside
    // stays a valid insert position after the erase, as the list is then one shorter.
    if ((mode & MEMORY_READ) && index >= 0 && static_cast<std::size_t>(index) < owner->FFronts.size()) {
        owner->FFronts.erase(at);
        owner->FFronts.insert(owner->FFronts.begin() + index, front);
    }
    if (mode & MEMORY_READ) owner->RebuildGaps();
    return n;
}

TDependPanel *TFrontPanels::CreateChild(TFrontPanels *owner, uint32_t)
{
    auto front = std::make_unique<TFrontPanel>(owner->FCupboard, owner->FSizes, owner, owner->FTree);
    owner->FFronts.push_back(front.get());
    return front.release();
}

void TFrontPanels::DestroyChild(TFrontPanels *owner, TDependPanel *child, uint32_t)
{
    // A child that is no front of this set is left alone.
    if (auto *front = dynamic_cast<TFrontPanel *>(child); front && owner->HasFront(front)) owner->DeleteFront(front);
}
