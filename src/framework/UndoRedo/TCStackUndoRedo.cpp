/*
 * Records edits into a fixed ring of groups and replays them. BeginAdd opens a recording,
 * AddRecord collects accepted records in a waiting list, and EndAdd moves them into the group at
 * the cursor and advances it. Undo steps the cursor back and replays the group found there; Redo
 * replays the group at the cursor and then steps forward. The groups are allocated once and
 * reused, so dropping a step empties its slot.
 */
#include "framework/UndoRedo/TCStackUndoRedo.h"

#include <utility>

namespace UndoRedo {

void TCUndoRedos::Undo()
{
    // Later records are undone first, as they may rest on changes made by earlier ones.
    for (auto it = FRecords.rbegin(); it != FRecords.rend(); ++it) {
        TCAUndoRedo *r = it->get();
        if (r->FEvents.BeforeUndo) r->FEvents.BeforeUndo(r);
        r->Undo();
        if (r->FEvents.AfterUndo) r->FEvents.AfterUndo(r);
    }
}

void TCUndoRedos::Redo()
{
    for (auto &record : FRecords) {
        TCAUndoRedo *r = record.get();
        if (r->FEvents.BeforeRedo) r->FEvents.BeforeRedo(r);
        r->Redo();
        if (r->FEvents.AfterRedo) r->FEvents.AfterRedo(r);
    }
}

TCStackUndoRedo::TCStackUndoRedo(uint32_t size)
{
    NK_CHECK_TEXT(size != 0, "Size != 0");
    FGroups.reserve(size);
    for (uint32_t i = 0; i < size; ++i) {
        FGroups.push_back(std::make_unique<TCUndoRedos>());
        FGroups.back()->FStack = this;
    }
}

TCStackUndoRedo::~TCStackUndoRedo() { FreeWaitingRecords(); }

void TCStackUndoRedo::FreeWaitingRecords() { FAddRecords.clear(); }

void TCStackUndoRedo::BeginAdd(uint32_t kind, const QString &name)
{
    NK_CHECK_TEXT(!FIsAdd, "!IsAdd");
    OnBeginAdd.Fire(this, name);
    FKinds.clear();
    FKinds[kind] = true;
    FIsAdd = true;
    FGroups[FCursor]->FName = name;
    FreeWaitingRecords();
}

void TCStackUndoRedo::EnableKind(uint32_t kind) { FKinds[kind] = true; }

void TCStackUndoRedo::DisableKind(uint32_t kind)
{
    // Kind 0 is set before the requested kind, so DisableKind(0) still ends with it off.
    FKinds[0] = true;
    FKinds[kind] = false;
}

bool TCStackUndoRedo::IsKindEnabled(uint32_t kind) const
{
    if (!FIsAdd) return false;
    // A kind that was never mentioned counts as disabled, like one set to false.
    const auto it = FKinds.find(kind);
    return it != FKinds.end() && it->second;
}

bool TCStackUndoRedo::AddRecord(std::unique_ptr<TCAUndoRedo> record)
{
    // The record is passed by value, so a refused one is destroyed on return.
    if (!record || !FIsAdd || !IsKindEnabled(record->Kind())) return false;
    FAddRecords.push_back(std::move(record));
    return true;
}

bool TCStackUndoRedo::AddRecord(TCAUndoRedo *&record)
{
    // Owned from here, so that a failure on the way frees it too.
    std::unique_ptr<TCAUndoRedo> owned(std::exchange(record, nullptr));
    TCAUndoRedo *kept = owned.get();
    if (!AddRecord(std::move(owned))) return false;
    record = kept;
    return true;
}

TCUndoRedos *TCStackUndoRedo::EndAdd(const TSUREvents *hooks)
{
    NK_CHECK_TEXT(FIsAdd, "IsAdd");
    FKinds.clear();
    FIsAdd = false;
    // An edit without records leaves the cursor, the redo steps and the serial counter untouched.
    if (FAddRecords.empty()) return nullptr;

    Call(OnBeforeChange, nullptr);
    TCUndoRedos *group = FGroups[FCursor].get();
    Call(OnBeforeEndAdd, group);
    group->FEvents = hooks ? *hooks : TSUREvents{};

    // The redo steps begin at the cursor slot, so they must go before it is filled; discarding
    // them after the adds would wipe the new group.
    DiscardRedo();
    group->Clear();

    for (auto &r : FAddRecords) {
        // Released only after Add succeeds: should Add throw while growing its vector, the waiting
        // list still owns the record.
        group->Add(r.get());
        r.release();  // the group owns it now
    }
    FAddRecords.clear();
    group->Serial = FNextSerial++;

    FCursor = Next(FCursor);
    ++FCountUndo;
    // In a ring of 3, the third edit fills slot 2 and moves the cursor to slot 0, which still
    // holds the first edit. Clearing it takes FCountUndo from 3 back to 2 and keeps the cursor
    // slot free.
    if (FGroups[FCursor]->Count() != 0) { // the oldest group leaves the ring
        FGroups[FCursor]->Clear();
        --FCountUndo;
    }

    Call(OnAfterEndAdd, nullptr);
    Call(OnAfterChange, nullptr);
    TSUREvents fired = group->FEvents;
    OnEndAdd.Fire(this, fired);
    return group;
}

void TCStackUndoRedo::DiscardRedo()
{
    uint32_t slot = FCursor;
    for (uint32_t i = 0; i < FCountRedo; ++i, slot = Next(slot)) FGroups[slot]->Clear();
    FCountRedo = 0;
}

bool TCStackUndoRedo::Undo()
{
    NK_CHECK_TEXT(!FIsAdd, "!IsAdd");
    if (FCountUndo == 0) return false;
    // The position moves before the replay, so hooks see the step as already undone. With the
    // cursor at 2, slot 1 is replayed and becomes the first step to redo.
    FCursor = Prev(FCursor);
    --FCountUndo;
    ++FCountRedo;
    TCUndoRedos *group = FGroups[FCursor].get();
    Call(OnBeforeUndo, group);
    Call(OnBeforeChange, nullptr);
    // A failure here reaches the facade, which drops the whole history: a half-undone group
    // must not stay on the stack as if it had been undone.
    if (group->FEvents.BeforeUndo) group->FEvents.BeforeUndo(group);
    group->Undo();
    if (group->FEvents.AfterUndo) group->FEvents.AfterUndo(group);
    Call(OnAfterUndo, group);
    Call(OnAfterChange, nullptr);
    return true;
}

bool TCStackUndoRedo::Redo()
{
    NK_CHECK_TEXT(!FIsAdd, "!IsAdd");
    if (FCountRedo == 0) return false;
    TCUndoRedos *group = FGroups[FCursor].get();
    Call(OnBeforeRedo, group);
    Call(OnBeforeChange, nullptr);
    if (group->FEvents.BeforeRedo) group->FEvents.BeforeRedo(group);
    group->Redo();
    if (group->FEvents.AfterRedo) group->FEvents.AfterRedo(group);
    FCursor = Next(FCursor);
    ++FCountUndo;
    --FCountRedo;
    Call(OnAfterRedo, group);
    Call(OnAfterChange, nullptr);
    return true;
}

uint64_t TCStackUndoRedo::StateMark() const
{
    // After edits 1 and 2 and one undo the mark is 1; a new edit then gets serial 3, so its mark
    // differs from that of the undone edit.
    return FCountUndo == 0 ? 0 : FGroups[Prev(FCursor)]->Serial;
}

bool TCStackUndoRedo::CanUndo() const
{
    NK_CHECK_TEXT(!FIsAdd, "!IsAdd");
    return FCountUndo != 0;
}

bool TCStackUndoRedo::CanRedo() const
{
    NK_CHECK_TEXT(!FIsAdd, "!IsAdd");
    return FCountRedo != 0;
}

QString TCStackUndoRedo::GetUndoName() const
{
    NK_CHECK_TEXT(!FIsAdd, "!IsAdd");
    return FCountUndo == 0 ? QString() : FGroups[Prev(FCursor)]->FName;
}

QString TCStackUndoRedo::GetRedoName() const
{
    NK_CHECK_TEXT(!FIsAdd, "!IsAdd");
    return FCountRedo == 0 ? QString() : FGroups[FCursor]->FName;
}

void TCStackUndoRedo::Clear(bool check)
{
    Call(OnBeforeChange, nullptr);
    if (check) NK_CHECK_TEXT(!FIsAdd, "!IsAdd");
    if (FIsAdd) {
        FIsAdd = false;
        FKinds.clear();
    }
    FreeWaitingRecords();
    for (auto &g : FGroups) g->Clear();
    // FNextSerial is not reset, so serials from before the clear are not given out again.
    FCursor = FCountUndo = FCountRedo = 0;
    Call(OnAfterChange, nullptr);
}

}
