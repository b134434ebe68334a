#pragma once
// What the partition and shelf pages show and keep: a position measured from a base on the high
// side reads as the distance from the base's far side; a new base keeps the part in place.
#include <optional>

class TDependPanel;

namespace NodeFrames {

// The position shown (metres): a stored position below -0.0001 reads -(p + t), t being the base
// panel's thickness; without a base panel the stored position stands.
double ShownPartitionPosition(double position, std::optional<double> baseThickness);
// Where a reference measures from: the panel's offset along the part's axis (width for a vertical
// part, height otherwise), plus its size there when the far face is the basing side.
double BaseCoordinate(TDependPanel *panel, bool farFace, bool vertical);
// The position from the new base that leaves the part where it stands.
double PositionOnNewBase(double position, double oldBase, double newBase);

}
