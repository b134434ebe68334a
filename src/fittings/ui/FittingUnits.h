#pragma once
// The offset and rotation edits of the fitting frames: offsets are stored in metres (above zero)
// or as negative fractions of the face or joint, shown in millimetres or percent.
class QComboBox;
class QDoubleSpinBox;
class QWidget;

namespace Fittings {

// The unit list "мм", "%".
QComboBox *OffsetUnits(QWidget *parent, const char *name);
// The stored offset of the edit's value in its unit.
double OffsetOf(const QDoubleSpinBox *edit, const QComboBox *unit);
// A stored offset shown: whole millimetres (halves to the even neighbour) above zero, else percent.
void ShowOffset(QDoubleSpinBox *edit, QComboBox *unit, double offset);
// Degrees in the edit, radians stored.
double RotationOf(const QDoubleSpinBox *edit);
void ShowRotation(QDoubleSpinBox *edit, double angle);

// The picture panel of the fitting frames along the frame's left edge, the replace button at its
// foot: the picture a square as high as the frame leaves above the button, or 110 square and
// centred (halves toward the top) in a panel 114 wide when more is left.
void LayOutPicturePanel(int frameHeight, QWidget *panel, QWidget *picture, QWidget *button);

}
