#pragma once
// The extruded 3D text: every letter's front and back face joined by side walls, the letters
// side by side with the kerning gap, scaled, turned to face the camera and moved so that the
// corner of the box lies on the clicked point; a text clicked onto a surface (a wall, a cabinet)
// then stands out of it, not hidden inside or behind it.
#include "modelling/Glyphs.h"

#include <optional>
#include <vector>

class shkaf;

struct TextPoint {
    float x = 0, y = 0, z = 0;
};

// A clicked point and, when it lies on a surface, that surface's unit normal towards the viewer
// (zero: a point in space).
struct TextClick {
    TextPoint point, surface;
};

struct TextLayout {
    float scale = 1;      // the size divided by the design size 48
    float thickness = 0;  // depth of the letters
    float kerning = 0;    // gap before every letter but the first
    TextPoint view{0, 0, 1};  // unit direction from the eye to the target
    TextPoint up{0, 1, 0};
    TextPoint click;
    // The normal of the surface the click lies on (zero: none): the text is pushed out along it
    // until no part of it lies inside the surface.
    TextPoint surface;
};

void MoveToZeroX(VECTOR_FPOINT &points);
int FindVertexIndex(int pointIndex, const VECTOR_FPOINT &facePoints, const VECTOR_FPOINT &outlinePoints);

// One letter per character, empty for a space. None when the text gives no vertices or a
// letter's holes cannot be bridged.
std::optional<shkaf> BuildTextMesh(const std::vector<MyLetter> &letters, const TextLayout &layout);
