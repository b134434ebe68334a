#pragma once
// The drill cylinders of a fitting's model: every information node whose meshes show exactly two
// equal circles on parallel end faces, each face bounded by its circle alone.
#include "geometry/D3DMath.h"

#include <cstdint>
#include <list>

class CFurnitureTree;

namespace InfoFurniture {

struct TObjCylinder {
    int32_t NodeKey = 0;
    D3DVECTOR Point{};  // the first circle's centre, world space
    D3DVECTOR Vector{}; // unit, from the first circle toward the second
    double Diameter = 0;
    double Length = 0;
};

// Appends one record per qualifying node of the scene tree's information tree (a group counts
// its descendants' circles too); the list is not cleared. Nothing without an information tree.
void FindCylinders(CFurnitureTree *tree, std::list<TObjCylinder> &cylinders);

}
