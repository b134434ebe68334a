// The edit commands on the selection (delete, cut, copy, paste, group, undo, redo) and the
// object mode with its tools.
#include "mainwindow/ui/SDIAppForm.h"
#include "nodeframes/ui/FrameNodeMaterials.h"
#include "mainwindow/ui/ToolPages.h"
#include "viewtools/ui/LightFrames.h"
#include "viewtools/ui/RotatorFrame.h"
#include "walls/ui/RoomsMode.h"

#include "engine/Camera.h"
#include "engine/Controler.h"
#include "engine/MyD3DApp.h"
#include "framework/Error.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "mainwindow/EditCommands.h"
#include "mainwindow/ui/ToolPages.h"
#include "scene/FurnitureTree.h"
#include "editing/SceneClipboard.h"
#include "editing/ui/SystemClipboard.h"
#include "editing/SceneEdit.h"

#include <QAction>

void TSDIAppForm::UpdateEditCommands()
{
    const bool selected = EditCommands::HasSelection(FFurnitureTree);
    for (const char *name : {"mmaCut", "BtnCut", "mmaCopy", "BtnCopy", "mmaObjPropert", "mmaProductProperties", "mmaGroup", "BtnGroup",
                             "mmaUngroup", "BtnUngroup", "mmaDelete", "BtnDelete"})
        Command(name)->setEnabled(selected);
    Command("BtnObjMat")->setEnabled(Command("BtnDelete")->isEnabled());
}

void TSDIAppForm::UpdateUndoRedoCommands()
{
    const bool undo = UndoRedo::CanUndo(), redo = UndoRedo::CanRedo();
    QAction *mmaUndo = Command("mmaUndo"), *mmaRedo = Command("mmaRedo");
    mmaUndo->setEnabled(undo);
    mmaRedo->setEnabled(redo);
    mmaUndo->setText(EditCommands::UndoCaption());
    mmaRedo->setText(EditCommands::RedoCaption());
    QAction *btnUndo = Command("BtnUndo"), *btnRedo = Command("BtnRedo");
    btnUndo->setEnabled(undo);
    btnRedo->setEnabled(redo);
    btnUndo->setToolTip(mmaUndo->text());
    btnRedo->setToolTip(mmaRedo->text());
}

void TSDIAppForm::DeleteMenuClick()
{
    if (!FD3DApp || SendDeleteToEdit()) return;
    // The node panel's page may take the deletion (a cabinet element asks first).
    if (FNodeMaterials && FNodeMaterials->OnDeleteRequest(FFurnitureTree)) return;
    // On the dimension page Delete removes the selected dimension.
    if (DimensionsKey(Qt::Key_Delete, Qt::NoModifier)) return;
    FD3DApp->BeginUpdate();
    try {
        if (FRooms) FRooms->Delete();
        EditCommands::DeleteSelected(FFurnitureTree, [this] {
            if (FLightProp) FLightProp->DeleteSelectedLamps(46);
        });
        if (frmRotator1) frmRotator1->Bodies().PurgeDeleted();
    } catch (...) {
        FD3DApp->EndUpdate();
        throw;
    }
    FD3DApp->EndUpdate();
    // The lamps' pages stay while the lights mode is on; any other page closes.
    QAction *lights = findChild<QAction *>(QStringLiteral("BtnRoomLight"));
    if (FToolPages && !(lights && lights->isChecked())) FToolPages->ShowToolTab(QString());
    UpdateEditCommands();
}

void TSDIAppForm::CutMenuClick()
{
    if (!FD3DApp || !EditCommands::CanCopySelection(FFurnitureTree)) return;
    CopyToSystemClipboard(*FSceneClipboard);
    DeleteMenuClick();
    Command("mmaInsert")->setEnabled(true);
    Command("BtnPaste")->setEnabled(true);
}

void TSDIAppForm::CopyClick()
{
    if (DimensionsClipboard(true)) return;
    // Objects anchored to others, or without an information node, are not copied.
    if (!FD3DApp || !EditCommands::CanCopySelection(FFurnitureTree)) return;
    CopyToSystemClipboard(*FSceneClipboard);
    Command("mmaInsert")->setEnabled(true);
    Command("BtnPaste")->setEnabled(true);
}

void TSDIAppForm::RunSceneCommand(const std::function<void()> &command)
{
    if (!FD3DApp) return;
    const TRenderOnce once(FD3DApp.get());
    // A damaged clipboard image or a failing undo stack is reported; the scene stays usable.
    try {
        command();
    } catch (const NkError &e) {
        ShowFileMessage(e.Message());
    }
    FD3DApp->Render();
    UpdateEditCommands();
}

void TSDIAppForm::PasteClick()
{
    if (DimensionsClipboard(false)) return;
    RunSceneCommand([this] { PasteFromSystemClipboard(*FSceneClipboard); });
}

void TSDIAppForm::BtnGroupClick()
{
    if (!FD3DApp) return;
    EditCommands::GroupSelected(FFurnitureTree);
    UpdateEditCommands();
}

void TSDIAppForm::BtnUngroupClick()
{
    if (!FD3DApp) return;
    EditCommands::UngroupSelected(FFurnitureTree);
    UpdateEditCommands();
}

void TSDIAppForm::UndoMenuClick()
{
    RunSceneCommand([this] {
        UndoRedo::Undo();
        FollowScalingPage();
    });
}

void TSDIAppForm::RedoMenuClick()
{
    RunSceneCommand([this] {
        UndoRedo::Redo();
        FollowScalingPage();
    });
}

void TSDIAppForm::BtnObjectsClick()
{
    if (!FD3DApp) return;
    const bool down = Command("BtnObjects")->isChecked();
    FFurnitureTree->DeselectAll();
    FControler->Select(nullptr);
    Command("BtnObjRotate")->setChecked(false);
    Command("BtnObjZoom")->setChecked(false);
    if (!down) FD3DApp->RenderAllViews = false;
    FToolPages->SetMouseMode(down ? MOUSE_MODE_MOVE : MOUSE_MODE_NONE, 0);
    // The objects mode shows no tool page: the curve editor's goes with its sketch mode.
    if (FToolPages->IsToolTabActive(QStringLiteral("tcSketcher"))) FToolPages->ShowToolTab(QString());
    FD3DApp->Render();
    UpdateEditCommands();
}

void TSDIAppForm::ObjectToolClick(QAction *button, int mode)
{
    if (!FD3DApp) return;
    for (const char *name : {"BtnObjOffset", "BtnObjRotate", "BtnObjZoom"})
        if (Command(name) != button) Command(name)->setChecked(false);
    // Releasing a tool returns to the objects mode while its button is down.
    const int off = Command("BtnObjects")->isChecked() ? MOUSE_MODE_MOVE : MOUSE_MODE_NONE;
    FToolPages->SetMouseMode(button->isChecked() ? mode : off, 0);
    // The curve editor's page does not outlast a turn or scale tool.
    if (FToolPages && FToolPages->IsToolTabActive(QStringLiteral("tcSketcher"))) FToolPages->ShowToolTab(QString());
}

void TSDIAppForm::BtnObjRotateClick() { ObjectToolClick(Command("BtnObjRotate"), MOUSE_MODE_ROTATE); }
void TSDIAppForm::BtnObjZoomClick() { ObjectToolClick(Command("BtnObjZoom"), MOUSE_MODE_SCALE); }
