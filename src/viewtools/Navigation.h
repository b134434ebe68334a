#pragma once
// What the navigation frame does to the controlled selection: typed position, offset and size
// through the controller, rotation about a world axis by the difference to the value last
// applied through that field, and the reset of the rotation. Each is one undo step of kind 2.
#include <functional>

class CFurnitureTree;
class CAxesController;

namespace ViewTools {

// The Y rotation field wraps: below 0 reads 359, above 359 reads 0.
double WrapRotationY(double value);

// Turns the controlled object about world axis `axis` (0 X, 1 Y, 2 Z) by (value - applied[axis])
// degrees and makes `value` the applied one. The gizmo, when given, takes the new angles.
// `refresh` runs after the step and after its undo and redo.
void RotateFromField(CFurnitureTree *tree, int axis, double value, float applied[3], CAxesController *gizmo,
                     const std::function<void()> &refresh = {});
// All three angles 0.
void ResetRotation(CFurnitureTree *tree, CAxesController *gizmo, const std::function<void()> &refresh = {});
// The frame's position and size fields applied through the controller, as "Смещение объекта"
// (position, offset) or "Масштабирование объекта" (size).
void MoveFromFields(CFurnitureTree *tree, bool sizing, const std::function<void()> &refresh = {});

// After any change of the controlled object's placement: the gizmo's pivot and angles follow.
void SyncGizmo(CFurnitureTree *tree, CAxesController *gizmo);

}
