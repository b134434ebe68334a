#pragma once
// The undo/redo stack: a ring of groups with a cursor. The groups to undo are the FCountUndo
// slots before the cursor, those to redo the FCountRedo slots from it; one slot always stays
// free, so a ring of 100 keeps 99 steps.
#include "framework/Events/TDPEvent.h"
#include "framework/UndoRedo/TCAUndoRedo.h"

#include <map>
#include <memory>

namespace UndoRedo {

class TCStackUndoRedo {
public:
    using TGroupHook = std::function<void(TCAUndoRedo *)>;

    explicit TCStackUndoRedo(uint32_t size);
    virtual ~TCStackUndoRedo();

    virtual bool Undo();
    virtual bool Redo();
    virtual bool CanUndo() const;
    virtual bool CanRedo() const;
    virtual QString GetRedoName() const;
    virtual QString GetUndoName() const;
    // check = true: recording is a broken condition; false: any recording ends and its
    // waiting records are freed.
    virtual void Clear(bool check);

    void BeginAdd(uint32_t kind, const QString &name);
    void EnableKind(uint32_t kind);
    void DisableKind(uint32_t kind);
    bool IsKindEnabled(uint32_t kind) const;
    // Takes the record; refused records are destroyed and the pointer set to null.
    bool AddRecord(TCAUndoRedo *&record);
    bool AddRecord(std::unique_ptr<TCAUndoRedo> record);
    TCUndoRedos *EndAdd(const TSUREvents *hooks);
    // Forgets the steps to redo: a step undone as if it had never been made (an insertion given
    // up before its object was placed) leaves nothing to redo.
    void DiscardRedo();

    bool IsAdd() const { return FIsAdd; }
    uint32_t Size() const { return static_cast<uint32_t>(FGroups.size()); }
    uint32_t CountUndo() const { return FCountUndo; }
    uint32_t CountRedo() const { return FCountRedo; }
    uint32_t Cursor() const { return FCursor; }
    // Names the state the edits have brought the document to: the number of the last edit not
    // undone, 0 before any. Equal marks are the same state, so a document saved at one mark is
    // unchanged while the mark stays (an edit undone again brings the mark back).
    uint64_t StateMark() const;

    TGroupHook OnBeforeUndo, OnAfterUndo, OnBeforeRedo, OnAfterRedo;
    TGroupHook OnBeforeEndAdd, OnAfterEndAdd;
    TGroupHook OnBeforeChange, OnAfterChange;
    Events::TPEvent<TCStackUndoRedo *, const QString &> OnBeginAdd;
    Events::TPEvent<TCStackUndoRedo *, TSUREvents &> OnEndAdd;

private:
    static void Call(const TGroupHook &hook, TCAUndoRedo *group)
    {
        if (hook) hook(group);
    }
    uint32_t Prev(uint32_t slot) const { return slot == 0 ? Size() - 1 : slot - 1; }
    uint32_t Next(uint32_t slot) const { return (slot + 1) % Size(); }
    void FreeWaitingRecords();

    std::vector<std::unique_ptr<TCUndoRedos>> FGroups;
    std::vector<std::unique_ptr<TCAUndoRedo>> FAddRecords;  // waiting for EndAdd
    uint32_t FCursor = 0;
    uint64_t FNextSerial = 1;
    uint32_t FCountUndo = 0;
    uint32_t FCountRedo = 0;
    std::map<uint32_t, bool> FKinds;
    bool FIsAdd = false;
};

}
