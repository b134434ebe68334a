#pragma once
// The main window's shortcuts, all in one table: the window previews every key and runs the
// commands of the rows that match. Every row is tested on its own (Ctrl+Alt+Z undoes and
// toggles the zoom tool), except the two W rows with Ctrl, of which one runs. While a text
// edit has the focus, its own editing keys (Ctrl+C, V, X, Z, Ctrl+Shift+Z, Shift+Del) stay
// the edit's.
#include <Qt>
#include <vector>

enum class TKeyCommand {
    RayTracing,      // F9
    Copy,            // Ctrl+C
    Paste,           // Ctrl+V
    Cut,             // Ctrl+X, Shift+Del
    Save,            // Ctrl+S
    New,             // Ctrl+N
    Open,            // Ctrl+O
    ToggleRotate,    // Ctrl+R
    ToggleSlide,     // Ctrl+P
    Undo,            // Ctrl+Z
    Redo,            // Ctrl+Shift+Z
    ZoomWindow,      // Alt+W
    ToggleZoom,      // Alt+Z
    AlignAll,        // Ctrl+Shift+W
    ToggleZoomArea,  // Ctrl+W
    Group,           // Ctrl+G
    Ungroup,         // Ctrl+U
};

// The commands of the key in table order; `textEdit` when a text edit has the focus.
std::vector<TKeyCommand> KeyTableCommands(int key, Qt::KeyboardModifiers modifiers, bool textEdit);
