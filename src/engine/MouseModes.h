#pragma once
// The mouse modes of the 3D views (GetMouseMode, chosen by the tool buttons) and the shift state
// of mouse events, by name.

enum : int {
    MOUSE_MODE_NONE = 0,
    MOUSE_MODE_PLACE = 2,       // the pending object follows the cursor until placed
    MOUSE_MODE_CAMERA = 3,      // the camera tools take the mouse
    MOUSE_MODE_SELECT = 4,      // pick, toggle, rubber band
    MOUSE_MODE_MOVE = 5,        // drag the selection
    MOUSE_MODE_LIGHTS = 6,      // as move; only the lamps' bodies are picked
    MOUSE_MODE_ROTATE = 7,      // turn the selection about the vertical axis
    MOUSE_MODE_SCALE = 8,       // scale the selection uniformly
    MOUSE_MODE_SPREAD = 9,      // spread the parts of selected groups
    MOUSE_MODE_ROOMS = 13,      // the walls tools
    MOUSE_MODE_DIMENSIONS = 15, // the dimension page's items take the mouse
    MOUSE_MODE_OPEN_CLOSE = 18, // a press opens or closes the object under the cursor
};

// The shift state of mouse events.
enum : int { SS_SHIFT = 0x01, SS_ALT = 0x02, SS_CTRL = 0x04, SS_LEFT = 0x08, SS_RIGHT = 0x10, SS_MIDDLE = 0x20,
             SS_DOUBLE = 0x40 };
// Shift or Ctrl held: a press toggles the selection instead of replacing it.
constexpr int SS_TOGGLE = SS_SHIFT | SS_CTRL;
