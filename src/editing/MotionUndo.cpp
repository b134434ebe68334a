// Undo of motions: a drag, a turn or a scale of the selection as one undo step that renders
// around its undo and redo.
#include "editing/SceneEdit.h"

#include "editing/EditSteps.h"
#include "editing/LightShkaf.h"
#include "engine/Controler.h"
#include "framework/Translate.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "scene/FurnitureTree.h"

namespace EditSteps {
void ApplySnapMatrix(CFurnitureTree *tree)
{
    CControler *controller = TreeControler(tree);
    if (!controller || !controller->Common()) return;
    D3DMATRIX m;
    MultiplyMatrix(m, controller->Common()->m_mLocal, tree->m_Edit.SnapMatrix);
    SetSelectionMatrix(tree, m);
}

void EndMotion(CFurnitureTree *tree)
{
    tree->OnEndMotion.Fire(tree);
    tree->m_Edit.MotionOpen = false;
    ApplySnapMatrix(tree);
}

// Renders before and after undo and redo of the group; after them, lamps whose markers the
// step moved stand with their markers again.
void CloseMotionGroup(CFurnitureTree *tree)
{
    const auto render = [tree](UndoRedo::TCAUndoRedo *) { Render(tree); };
    const auto follow = [tree](UndoRedo::TCAUndoRedo *) {
        if (TLamps *lamps = LampsOf(tree)) lamps->SyncWithMarkers();
        Render(tree);
    };
    UndoRedo::EndAddWithHooks(render, follow);
}

void OpenMotionGroup(CFurnitureTree *tree)
{
    // Listeners of the motion's start see its group open (and may switch off what it records).
    UndoRedo::BeginAdd(2, TranslateText(QStringLiteral("Смещение объекта")));
    tree->OnBeginMotion.Fire(tree);
    tree->m_Edit.MotionOpen = true;
}

// The selection's placement before the first turn or scale of a press, as one undo step like a
// drag's; the step is closed also when recording throws.
void RecordTurnOrScale(CFurnitureTree *tree, CControler *controller)
{
    if (tree->m_Edit.TurnRecorded) return;
    UndoRedo::BeginAdd(2, TranslateText(QStringLiteral("Смещение объекта")));
    try {
        AddControlerUndoRecord(2, controller, 0x1f);
    } catch (...) {
        CloseMotionGroup(tree);
        throw;
    }
    CloseMotionGroup(tree);
    tree->m_Edit.TurnRecorded = true;
}
}
