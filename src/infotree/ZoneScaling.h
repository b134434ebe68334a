#pragma once
// Zone scaling: an object's size along one axis changes by pushing apart (or together) the
// pieces on either side of a few cut planes (the zones); parts away from the zones keep their
// shape.
#include "geometry/D3DMath.h"

#include <vector>

class TInfoFurnitureNode;
class TInfoObj;

namespace InfoScaling {

struct TZoneScaling {
    D3DVECTOR Direction{1, 0, 0};
    D3DVECTOR Border1{};
    D3DVECTOR Border2{};
};

// The zone's width: border 1's distance from the plane through border 2 (never negative).
double ZoneWidth(const TZoneScaling &zone);
void SetBorders(TZoneScaling &zone, const D3DVECTOR &centre, double width);
// Moves the record's vertices: the zone grows by the factor; with split the zone first
// collapses to its middle plane.
bool ScaleAtZone(TInfoObj &record, D3DVECTOR direction, D3DVECTOR border1, D3DVECTOR border2, double factor, bool split);
// The node's world extent along the direction: (minimum, extent).
std::pair<double, double> NodeExtent(TInfoFurnitureNode *node, const D3DVECTOR &direction);
// Scales the node's object along the first zone's direction to the target size (metres); the
// zones' borders follow. Zones without width or an object without extent change nothing; a
// target or zone that is not a finite number, or a target not above 0, is refused (false).
// The moved meshes go into the undo step the caller has open. With keepMinimum the object's
// lowest point along the axis stays where it was (the zones grow about their middles, which
// would sink a unit into the floor).
bool ScaleNode(TInfoFurnitureNode *node, std::vector<TZoneScaling> &zones, double target, bool keepMinimum = false);

}
