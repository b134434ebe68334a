#pragma once
// The bounds of the vertices of a node that lie between two parallel planes (the drawer
// runner's slab under its hole), hidden parts included.
#include "geometry/D3DMath.h"

class TInfoFurnitureNode;

namespace InfoFurniture {

// Two planes with one normal, through the points A and B.
struct TSlab {
    D3DVECTOR Normal, A, B;
};

// Minimum and maximum of the vertices between the slab's planes measured from origin along
// ax, ay, az; with inWorld the vertices and the slab are taken in world space. Groups take their
// children; no vertex inside gives the empty box (minimum above maximum).
void GetNodeBoundsInSlab(TInfoFurnitureNode *node, D3DVECTOR &min, D3DVECTOR &max, const TSlab &slab,
                         const D3DVECTOR &origin, const D3DVECTOR &ax, const D3DVECTOR &ay, const D3DVECTOR &az,
                         bool inWorld);

}
