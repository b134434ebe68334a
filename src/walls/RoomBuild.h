#pragma once
// Ready-made plans: the new-project dialog starts a project with a rectangular room.
#include "walls/WallList.h"

// Adds four joined walls, counter-clockwise, around a floor of width x depth metres whose
// corner lies at the plan origin, and finds the room again. Thickness and height are the new
// walls' own; the list's settings for later walls stay. Returns the index of the first wall,
// or -1 (nothing added) for sizes of 1 mm or less.
int BuildRectRoom(CWallList &list, float width, float depth, float height, float thickness);
