#pragma once
// The screen cursors of the sketch cursor shape ids (crSketchArrow ... crSketchRotating),
// drawn from the program's own pictures; id 0 is the plain arrow.
#include <QCursor>

QCursor SketchCursorShape(int id);
