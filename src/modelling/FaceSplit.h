#pragma once
// Replacing a face crossed by segments with triangles that cover only the part the Boolean
// operation keeps: the face becomes a planar graph, its kept regions are traced as rings,
// holes are joined to their outer rings, and the rings are cut into triangles.
#include "modelling/BoolMesh.h"

#include <cstdint>

class Obj;

// Splits every starting face whose removed flag is set, in ascending order; false at the
// first face that cannot be split. meshFlag is 0 for mesh A, 1 for B. New faces and vertices
// are appended; the split faces stay, flagged removed.
bool SplitMeshFaces(Obj &mesh, BoolMeshWork &work, BoolOpKind mode, uint8_t meshFlag);

// One face; false when the face cannot be split.
bool SplitFace(Obj &mesh, int32_t face, BoolMeshWork &work, BoolOpKind mode, uint8_t meshFlag);
