#pragma once
// The edit commands of the main window over the document's scene tree (delete, group, ungroup,
// the copy check, the undo and redo captions) and the scene tree's share of the views' mouse
// input. Each command that changes the scene is one undo step.
#include "mainwindow/ViewInput.h"

#include <QString>

#include <functional>

class CFurnitureTree;

namespace EditCommands {

// Deletes the selected objects as the undo step "Удаление объекта"; the scene renders around
// its undo and redo. `deleteLamps` (the lamp tools' delete) runs first inside the step, so
// that undo brings the lamps back with their markers; a lamp whose marker is gone (also after
// a redo) goes too. An object tool mode 4 leaves mode 5.
void DeleteSelected(CFurnitureTree *tree, const std::function<void()> &deleteLamps = {});
// Groups the selected objects as the step "Группировка объектов"; objects inserted with the
// no-grouping option are deselected first and stay out of the group.
void GroupSelected(CFurnitureTree *tree);
// Ungroups the selected groups as the step "Разгруппировка объектов"; objects inserted with
// the no-ungrouping option are deselected first.
void UngroupSelected(CFurnitureTree *tree);
// Whether the selection may go to the clipboard: something is selected and every selected
// object has an information node that is not anchored to another object.
bool CanCopySelection(CFurnitureTree *tree);
// Whether anything is selected (the delete, copy, cut, group and ungroup commands follow it).
bool HasSelection(CFurnitureTree *tree);

// The captions of the undo and redo commands: the translated prefix and the name of the step.
QString UndoCaption();
QString RedoCaption();

}

// The scene tree's part of the views' mouse input: the press picks and selects, moves drag,
// turn or scale the selection (scene editing records their undo steps), the release ends the
// drag and applies the rubber band.
class TSceneTreeInput {
public:
    explicit TSceneTreeInput(CFurnitureTree *tree) : FTree(tree) {}
    void Press(TToolEvent &e);
    void Move(TToolEvent &e);
    void Release(TToolEvent &e);

private:
    CFurnitureTree *FTree;
};
