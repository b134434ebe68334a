#pragma once
// The labels of the 2D planner: each root product in regime 1 names itself at its centre (or
// at its lower corner, for objects that carry a height above the floor of their own), with its
// three sizes in saved pictures.
#include "geometry/D3DMath.h"

#include <QString>
#include <vector>

class CFurnitureTree;
class TInfoFurnitureNode;

namespace Regime {

struct TPlannerLabel {
    QString Name;      // shown on screen
    QString Full;      // name, line feed, the three sizes joined by "x" (saved pictures)
    D3DVECTOR Anchor;  // world point the label is centred on
};

// The label of a root node, false unless the node is in regime 1.
bool PlannerLabel(TInfoFurnitureNode *node, TPlannerLabel &label);
// The labels of the tree's root products, in top-level order.
std::vector<TPlannerLabel> PlannerLabels(CFurnitureTree *tree);
// Pixel height of the labels' font at a screen scale (pixels per millimetre).
int PlannerLabelHeight(float screenScale);

}
