#pragma once
// The program's way into the undo/redo stack. Every editing action:
//   BeginAdd(kind, name); for each changed object: if (IsKindEnabled(k)) AddRecord(new record);
//   EndAdd(nullptr);
// A failing stack operation empties the whole history and passes the failure on as NkError
// ("Ошибка в стеке UndoRedo:" and the record's name when a record failed).
#include "framework/UndoRedo/TCStackUndoRedo.h"

namespace UndoRedo {

void CreateUndoStack(uint32_t size);
void DestroyUndoStack();
TCStackUndoRedo *GetUndoStack();

bool Undo();
bool Redo();
bool CanUndo();
bool CanRedo();
QString GetUndoName();
QString GetRedoName();

void BeginAdd(uint32_t kind, const QString &name);
void EnableKind(uint32_t kind);
void DisableKind(uint32_t kind);
bool IsKindEnabled(uint32_t kind);
bool AddRecord(TCAUndoRedo *&record);
TCUndoRedos *EndAdd(const TSUREvents *hooks);
TCUndoRedos *EndAddWithHooks(const TUndoHook &before, const TUndoHook &after);
void ClearUndo();

// True while a group is recorded or an undo or redo runs; serializers store identifiers then.
bool IsUndoBusy();

// Takes ownership of a record only if the stack accepts it: a convenience over AddRecord.
template <class R> bool AddRecord(std::unique_ptr<R> record)
{
    TCAUndoRedo *raw = record.release();
    return AddRecord(raw);
}

}
