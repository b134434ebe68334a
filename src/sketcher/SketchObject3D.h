#pragma once
// The extruded mesh of a sketch as a scene object: its part, material table and catalogue item,
// placed in the world along the axes of the view the sketch was drawn over.
#include "geometry/D3DMath.h"
#include "scene/Furnit.h"
#include "scene/Shkaf.h"
#include "sketcher/SketchConversion.h"

// World directions of a view: the screen's right and down, and toward the viewer.
struct TSketchAxes {
    D3DVECTOR right{1, 0, 0};
    D3DVECTOR toward{0, 1, 0};
    D3DVECTOR down{0, 0, 1};
};

// One part named `name`: each position (x, height, y) in millimetres becomes
// (x·right + height·toward + y·down) in metres, each normal likewise (normalised).
shkaf MakeExtrudedObject(const TExtrudedMesh &mesh, const QString &name, const TSketchAxes &axes);
// The catalogue item record of such an object.
Furnit MakeExtrudedItem(const QString &name);
