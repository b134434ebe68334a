#pragma once
// Models of our own for openings placed from the room tool buttons while no catalogue product
// is dropped: a window or door is a frame ("BOX") with its leaves ("SHUTTER1", "SHUTTER2"), a
// plain opening a flat panel. Metres; x along the wall, y up, z across it, minimum at 0.
#include "scene/Shkaf.h"

#include <memory>

// The product sizes a stand-in takes the place of: width, height and height above the floor.
struct OpeningModelSizes {
    float width = 0, height = 0, sill = 0;
};
// Kind 0 plain opening, 1 window, 2 and 3 doors.
OpeningModelSizes StandInSizes(int kind);

// Null for a kind other than 0 to 3 or a size not above 1 cm.
std::unique_ptr<shkaf> MakeOpeningModel(int kind, float width, float height);

// Stored models keep their material names only: the stand-ins' materials, found by name, get
// their colours back (other materials are left as they are).
void RestoreStandInColours(shkaf &model);
