#pragma once
// Walking the active perspective camera with the arrow keys: every tick of the main window's
// timer moves it one fixed step per held key, forward and back parallel to the floor, or turns
// its view about the vertical axis.
#include "engine/EngineMath.h"

constexpr float CameraWalkStep = 0.055f;  // metres per tick
constexpr float CameraTurnStep = 0.025f;  // radians per tick
constexpr int CameraWalkIntervalMs = 20;

struct TArrowKeys {
    bool Up = false, Down = false, Left = false, Right = false;
    bool Any() const { return Up || Down || Left || Right; }
};

// What a tick reads and writes of a camera; Dir is the unit view direction the camera keeps.
struct TCameraPose {
    D3DVECTOR Eye, Target, Up, Dir;
};

// One tick on the pose: Up, Down, Right, Left in that order, each from the pose the step before
// left (so opposite keys cancel out). Dir follows Eye and Target. True when a key was held.
bool StepCameraWalk(TCameraPose &pose, const TArrowKeys &keys);
