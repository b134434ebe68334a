/*
 * Converts partition and shelf positions between their stored form, their shown form and a changed
 * base.
 */
#include "nodeframes/PartitionNumbers.h"

#include "cupboard/TDependPanel.h"

namespace NodeFrames {

double ShownPartitionPosition(double position, std::optional<double> baseThickness)
{
    // With a base 0.016 thick, a stored -0.316 is shown as 0.3.
    if (position >= -0.0001 || !baseThickness) return position;
    return -(position + *baseThickness);
}

double BaseCoordinate(TDependPanel *panel, bool farFace, bool vertical)
{
    const int axis = vertical ? 0 : 1;
    return panel->FOffset.Axis(axis)->Value() + (farFace ? panel->FSize.Axis(axis)->Value() : 0);
}

// Position plus base stays constant: 0.3 from 0.1 becomes 0.15 from 0.25.
double PositionOnNewBase(double position, double oldBase, double newBase) { return position - newBase + oldBase; }

}
