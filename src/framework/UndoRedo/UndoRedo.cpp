/*
 * Puts one process-wide stack behind free functions, tracks whether undo is busy, and turns
 * failures into NkError. Recording calls run through Guarded, whose catch block hands over to
 * Fail; Undo and Redo reach it through BusyStep. The busy flag is up from BeginAdd to EndAdd and
 * for the length of a step.
 */
#include "framework/UndoRedo/UndoRedo.h"

#include "framework/Translate.h"

#include <utility>

namespace UndoRedo {

namespace {
std::unique_ptr<TCStackUndoRedo> gStack;
bool gBusy = false;

// Drops the whole history and the open group, then raises the failure as the program's error.
[[noreturn]] void Fail()
{
    gBusy = false;
    try {
        // Rethrows the exception being handled in order to sort it by type, so Fail may be called
        // only from within a catch block; with no active exception a bare throw terminates the
        // program.
        throw;
    } catch (const TUndoRecordFailure &f) {
        // The failure carries its own copy of the name, which outlives the record destroyed here.
        if (gStack) gStack->Clear(false);
        throw NkError(TranslateText(QStringLiteral("Ошибка в стеке UndoRedo:")) + f.Name());
    } catch (const NkError &) {
        if (gStack) gStack->Clear(false);
        throw;
    } catch (...) {
        if (gStack) gStack->Clear(false);
        throw NkError(QString());
    }
}

template <class F> auto Guarded(F &&f) -> decltype(f())
{
    try {
        return f();
    } catch (...) {
        Fail();
    }
}
}

void CreateUndoStack(uint32_t size)
{
    gBusy = false;
    gStack = std::make_unique<TCStackUndoRedo>(size);
}

void DestroyUndoStack()
{
    gStack.reset();
    gBusy = false;
}

TCStackUndoRedo *GetUndoStack() { return gStack.get(); }

namespace {
// A step through the history with the busy flag raised (a failure lowers it in Fail).
template <class F> bool BusyStep(F &&step)
{
    if (!gStack) return false;
    gBusy = true;
    const bool r = Guarded(std::forward<F>(step));
    gBusy = false;
    return r;
}
}

bool Undo() { return BusyStep([] { return gStack->Undo(); }); }

bool Redo() { return BusyStep([] { return gStack->Redo(); }); }

// The stack's own CanUndo checks that no recording is open, so IsAdd is asked first and an open
// recording simply answers false.
bool CanUndo() { return gStack && !gStack->IsAdd() && gStack->CanUndo(); }
bool CanRedo() { return gStack && !gStack->IsAdd() && gStack->CanRedo(); }
QString GetUndoName() { return gStack && !gStack->IsAdd() ? gStack->GetUndoName() : QString(); }
QString GetRedoName() { return gStack && !gStack->IsAdd() ? gStack->GetRedoName() : QString(); }

void BeginAdd(uint32_t kind, const QString &name)
{
    if (!gStack) return;
    Guarded([&] { gStack->BeginAdd(kind, name); });
    gBusy = true;
}

void EnableKind(uint32_t kind)
{
    if (gStack) Guarded([&] { gStack->EnableKind(kind); });
}

void DisableKind(uint32_t kind)
{
    if (gStack) Guarded([&] { gStack->DisableKind(kind); });
}

bool IsKindEnabled(uint32_t kind) { return gStack && gStack->IsKindEnabled(kind); }

bool AddRecord(TCAUndoRedo *&record)
{
    if (!gStack) {
        // Destroyed just as a refused record is, so callers can treat false the same way with or
        // without a stack.
        delete record;
        record = nullptr;
        return false;
    }
    return Guarded([&] { return gStack->AddRecord(record); });
}

TCUndoRedos *EndAdd(const TSUREvents *hooks)
{
    // Lowered before the group is closed, so the stack's hooks and OnEndAdd handlers already see
    // undo as idle.
    gBusy = false;
    if (!gStack) return nullptr;
    return Guarded([&] { return gStack->EndAdd(hooks); });
}

TCUndoRedos *EndAddWithHooks(const TUndoHook &before, const TUndoHook &after)
{
    TSUREvents hooks;
    hooks.BeforeUndo = hooks.BeforeRedo = before;
    hooks.AfterUndo = hooks.AfterRedo = after;
    // The stack copies the hooks into the group, so a local is enough.
    return EndAdd(&hooks);
}

void ClearUndo()
{
    NK_CHECK_TEXT(gStack != nullptr, "Stack");
    gStack->Clear(false);
    gBusy = false;
}

bool IsUndoBusy() { return gBusy; }

}
