#pragma once
// What the catalogue editor reads from stored numbers: a product's placement.

namespace Objects {

// Placement kept in a product's height above the floor: 0 on the floor, -32767 under the
// ceiling, anything else that height in millimetres.
enum class TPlacement { OnFloor, UnderCeiling, Fixed };
TPlacement PlacementOf(double heightAboveFloor);
double HeightOf(TPlacement placement, double fixedHeight);

}
