/*
 * Runs the edit commands on the scene tree as undo steps and hands view mouse events to that tree.
 * Grouping and ungrouping share UndoStep, while deletion opens and closes its own step because its
 * two hooks differ. These three commands render only after their step is closed. The tree's
 * selection is the shared state: it decides what a command acts on, and grouping and ungrouping
 * trim it first.
 */
#include "mainwindow/EditCommands.h"

#include "engine/Camera.h"
#include "engine/Controler.h"
#include "engine/MyD3DApp.h"
#include "framework/Translate.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoRegistry.h"
#include "scene/FurnitureTree.h"
#include "editing/LightShkaf.h"
#include "editing/SceneEdit.h"

namespace {
void Render(CFurnitureTree *tree)
{
    // A tree without an app is skipped quietly.
    if (CMyD3DApp *app = TreeApp(tree)) app->Render();
}

// One undo step around `change`; the step is closed also when the change throws.
template <class F> void UndoStep(uint32_t kind, const QString &name, CFurnitureTree *tree, bool renderHooks, F change)
{
    UndoRedo::BeginAdd(kind, name);
    const auto close = [&] {
        if (!renderHooks) {
            UndoRedo::EndAdd(nullptr);
            return;
        }
        const auto render = [tree](UndoRedo::TCAUndoRedo *) { Render(tree); };
        UndoRedo::EndAddWithHooks(render, render);
    };
    try {
        change();
    } catch (...) {
        close();
        throw;
    }
    close();
}

// Deselects the top-level objects whose insertion option `option` (1 no grouping, 2 no
// ungrouping) is set.
void DeselectRefusing(CFurnitureTree *tree, int option)
{
    // The index runs over the tree's nodes, not over the selection, so deselecting one does not
    // shift the rest.
    for (int i = 0; i < tree->Count(); ++i)
        if (tree->GetNodeAt(i)->GetAbout()->m_bInsert[option]) tree->DeselectAt(i);
}
}

namespace EditCommands {

void DeleteSelected(CFurnitureTree *tree, const std::function<void()> &deleteLamps)
{
    // Read before anything is deleted, so the mode set at the end depends on the one the command
    // started in.
    const int mode = GetMouseMode();
    UndoRedo::BeginAdd(3, TranslateText(QStringLiteral("Удаление объекта")));
    const auto close = [tree] {
        // The hooks run after this function has returned, so they hold the tree pointer by value;
        // the tree must outlive the step.
        const auto render = [tree](UndoRedo::TCAUndoRedo *) { Render(tree); };
        const auto follow = [tree](UndoRedo::TCAUndoRedo *) {
            if (TLamps *lamps = LampsOf(tree)) lamps->DropWithoutMarkers();
            Render(tree);
        };
        UndoRedo::EndAddWithHooks(render, follow);
    };
    try {
        if (deleteLamps) deleteLamps();
        // Checked after the lamps' delete, which may have changed the selection.
        if (!tree->Selection().empty()) tree->DeleteSelected();
        if (TLamps *lamps = LampsOf(tree)) lamps->DropWithoutMarkers();
    } catch (...) {
        close();
        throw;
    }
    close();
    Render(tree);
    // Select mode becomes move mode; another mode is set again unchanged. An exception above skips
    // this.
    SetMouseMode(mode == MOUSE_MODE_SELECT ? MOUSE_MODE_MOVE : mode, 0);
}

void GroupSelected(CFurnitureTree *tree)
{
    UndoStep(4, TranslateText(QStringLiteral("Группировка объектов")), tree, false, [tree] {
        // Must come before Group: with three objects selected and one refusing, two are left to
        // group.
        DeselectRefusing(tree, 1);
        tree->Group();
    });
    Render(tree);
}

void UngroupSelected(CFurnitureTree *tree)
{
    UndoStep(5, TranslateText(QStringLiteral("Разгруппировка объектов")), tree, false, [tree] {
        DeselectRefusing(tree, 2);
        tree->Ungroup();
    });
    Render(tree);
}

bool HasSelection(CFurnitureTree *tree) { return tree && !tree->Selection().empty(); }

bool CanCopySelection(CFurnitureTree *tree)
{
    // HasSelection also rejects a null tree, so the lookup after it gets a real one.
    if (!HasSelection(tree) || !InfoFurniture::FindInfoTree(tree)) return false;
    for (int i = 0; i < tree->Count(); ++i) {
        if (!tree->IsSelectedAt(i)) continue;
        const auto *info = tree->GetNodeAt(i)->GetInfoNode();
        // One unfit object refuses the whole selection.
        if (!info || (info->Settings.Flags & TInfoFurnitureNode::RoleAnchored)) return false;
    }
    return true;
}

QString UndoCaption() { return TranslateText(QStringLiteral("Отменить: ")) + UndoRedo::GetUndoName(); }
QString RedoCaption() { return TranslateText(QStringLiteral("Повторить: ")) + UndoRedo::GetRedoName(); }

}

void TSceneTreeInput::Press(TToolEvent &e)
{
    // The cast keeps the low eight bits of Shift: 0x104 arrives as 0x04.
    OnMouseDown(FTree, e.Button, uint8_t(e.Shift), e.X, e.Y);
}

void TSceneTreeInput::Move(TToolEvent &e)
{
    OnMouseMove(FTree, true, uint8_t(e.Shift), e.X, e.Y);
}

void TSceneTreeInput::Release(TToolEvent &e)
{
    OnMouseUp(FTree, e.Button, uint8_t(e.Shift), e.X, e.Y);
}
