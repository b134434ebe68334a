#pragma once
// The direction presets of a view (top, bottom, front, back, left, right: orthographic, sized by
// the scene's extent) and the free camera they keep: the perspective or orthographic camera a
// preset replaced comes back with the next "Перспектива" or "Ортография".
#include "mainwindow/CameraWalk.h"

#include <QString>

enum class TViewDirection { Top, Bottom, Front, Back, Left, Right };

struct TViewPlacement {
    int GridPlane = 1; // 0 front (X, Y), 1 floor (X, Z), 2 side (Y, Z)
    D3DVECTOR Eye, Target, Up;
};

// The caption of the preset's command (untranslated).
const char *DirectionCaption(TViewDirection direction);

// The placement of a preset: fixed by the extent, or, when `current` is an orthographic camera
// with a view direction, its target kept at the same distance from the eye.
TViewPlacement DirectionPlacement(TViewDirection direction, int sceneExtent, const TCameraPose *current);

// A view whose caption names a free camera, in the language shown or in Russian.
bool IsFreeCameraCaption(const QString &caption);

struct TFreeCamera {
    bool Saved = false;
    D3DVECTOR Eye, Target, Up;
    // Before a preset: keeps the camera of a free view; a second preset keeps the first one.
    void Keep(const QString &caption, const D3DVECTOR &eye, const D3DVECTOR &target, const D3DVECTOR &up);
    // A placement captioned "Перспектива" or "Ортография" takes the kept camera back once.
    void Restore(const QString &caption, D3DVECTOR &eye, D3DVECTOR &target, D3DVECTOR &up);
};
