#pragma once
// The cursors of the camera tools, drawn by the program itself: pan, rotate, zoom, zoom in
// all views and zoom area (cursor numbers 5 to 9); other numbers give the arrow.
#include <QCursor>

QCursor CameraToolCursor(int number);
