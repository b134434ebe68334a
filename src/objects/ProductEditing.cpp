/*
 * Converts a stored height to a placement and back; both directions share the exact markers, and a
 * Fixed height of 0 reads back as OnFloor.
 */
#include "objects/ProductEditing.h"

namespace Objects {

TPlacement PlacementOf(double heightAboveFloor)
{
    if (heightAboveFloor == 0) return TPlacement::OnFloor;
    if (heightAboveFloor == -32767) return TPlacement::UnderCeiling;
    return TPlacement::Fixed;
}

double HeightOf(TPlacement placement, double fixedHeight)
{
    switch (placement) {
    case TPlacement::OnFloor: return 0;
    case TPlacement::UnderCeiling: return -32767;
    default: return fixedHeight;
    }
}

}
