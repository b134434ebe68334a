/*
 * Translates one key press into commands by testing it against each row in turn, so the result can
 * hold none, one or several, in row order.
 */
#include "mainwindow/KeyTable.h"

std::vector<TKeyCommand> KeyTableCommands(int key, Qt::KeyboardModifiers modifiers, bool textEdit)
{
    const bool ctrl = modifiers & Qt::ControlModifier, shift = modifiers & Qt::ShiftModifier,
               alt = modifiers & Qt::AltModifier;
    std::vector<TKeyCommand> run;
    // A row marked editKey is dropped while a text edit has the focus: Ctrl+C then gives an empty
    // list, but Ctrl+S still gives Save.
    const auto row = [&](bool match, TKeyCommand command, bool editKey = false) {
        if (match && !(editKey && textEdit)) run.push_back(command);
    };
    row(key == Qt::Key_F9, TKeyCommand::RayTracing);
    row(key == Qt::Key_C && ctrl, TKeyCommand::Copy, true);
    row(key == Qt::Key_V && ctrl, TKeyCommand::Paste, true);
    row(key == Qt::Key_X && ctrl, TKeyCommand::Cut, true);
    // Ctrl or Alt rules this row out, so Ctrl+Shift+Del cuts nothing.
    row(key == Qt::Key_Delete && shift && !ctrl && !alt, TKeyCommand::Cut, true);
    row(key == Qt::Key_S && ctrl, TKeyCommand::Save);
    row(key == Qt::Key_N && ctrl, TKeyCommand::New);
    row(key == Qt::Key_O && ctrl, TKeyCommand::Open);
    row(key == Qt::Key_R && ctrl, TKeyCommand::ToggleRotate);
    row(key == Qt::Key_P && ctrl, TKeyCommand::ToggleSlide);
    row(key == Qt::Key_Z && ctrl && !shift, TKeyCommand::Undo, true);
    row(key == Qt::Key_Z && ctrl && shift, TKeyCommand::Redo, true);
    row(key == Qt::Key_W && alt, TKeyCommand::ZoomWindow);
    // Shift and Ctrl are not looked at: Ctrl+Alt+Z gives Undo and then ToggleZoom, or ToggleZoom
    // alone in a text edit.
    row(key == Qt::Key_Z && alt, TKeyCommand::ToggleZoom);
    row(key == Qt::Key_W && ctrl && shift, TKeyCommand::AlignAll);
    row(key == Qt::Key_W && ctrl && !shift, TKeyCommand::ToggleZoomArea);
    row(key == Qt::Key_G && ctrl, TKeyCommand::Group);
    row(key == Qt::Key_U && ctrl, TKeyCommand::Ungroup);
    return run;
}
