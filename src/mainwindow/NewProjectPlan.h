#pragma once
// The room of a new project: walls by template around a rectangle centred on the plan origin,
// a floor for the rooms the walls do not close, and the first camera of the perspective view.
// Sizes come in millimetres as typed (at most 10000000) and are used in metres.
#include "geometry/D3DMath.h"
#include "walls/WallList.h"

#include <vector>

enum class TRoomTemplate { None, Closed, Corner, ThreeWalls };

struct TPlanSegment {
    FPOINT From, To;
};

struct TNewRoomSizes {
    float L = 5, W = 5, H = 2.7f; // metres: the plan's x, the plan's y, the wall height
};
// From the dialog's edits in millimetres: `RoomWidth` (the first row, plan y), `RoomLength`
// (the second row, plan x) and `RoomHeight`.
TNewRoomSizes NewRoomSizes(double roomWidthMm, double roomLengthMm, double roomHeightMm);

// The template's walls in the order they are built.
std::vector<TPlanSegment> TemplateWalls(TRoomTemplate kind, float L, float W);

struct TNewProjectCamera {
    D3DVECTOR Eye, Target;
};
TNewProjectCamera NewProjectCamera(TRoomTemplate kind, float L, float W);

// Builds the template's walls (the list's thickness, the height given) and, for a corner or
// three walls, the floor of the whole rectangle. Returns the number of walls added.
int BuildNewProjectRoom(CWallList &list, TRoomTemplate kind, const TNewRoomSizes &sizes);
