#pragma once
// The panel analysis plugged into the information tree: records for every mesh part, the
// sorting of a leaf's planes into main and edge faces (panels), and the joints.
#include "geometry/D3DMath.h"

#include <memory>

class IInfoAnalysis;
class TInfoFurnitureNode;
class TInfoFurnitureTree;
class TInfoPlane;

namespace InfoAnalysis {
// The panel analysis; it keeps nothing of its own, so every tree may share it.
IInfoAnalysis &PanelAnalysis();
// The joints' node sub-block stays registered while a hold lives: the first hold registers it
// (its place among the registered blocks is its place in the node blocks written), the last one
// to go takes it away. A run that registers other blocks after it holds it first.
[[nodiscard]] std::shared_ptr<const void> HoldJoints();
// The tree analyses with the panel analysis and holds the joints' sub-block while it lives.
void ConnectPanelAnalysis(TInfoFurnitureTree &tree);
// One record per mesh part, record i analysing part i; objects of 1000 faces or more (and a
// quick analysis) get records without planes.
void AnalyseNodeParts(TInfoFurnitureNode *node, bool quick);
// Sorts a leaf's planes into Planes, PlanesPanel (main faces) and PlanesEdge and gives a board
// the panel type. Leaves without planes are left alone.
void ClassifyPanel(TInfoFurnitureNode *node);
// Whether |a.GetArea(false) - b.GetArea(false)| < limit (the areas summed only where their
// bounds leave it open).
bool OwnAreasDifferBelow(const TInfoPlane &a, const TInfoPlane &b, double limit);
// A node entered (true) or left the panel type: a panel's main faces form one material group
// (the plate) and each contour edge its own; a former panel gets one group per face.
void PanelTypeChanged(TInfoFurnitureNode *node, bool entering);
// The node's extent along a direction over all its parts' vertices, in its own space.
double NodeExtent(TInfoFurnitureNode *node, const D3DVECTOR &direction);
constexpr int AnalysedFaceLimit = 1000;
}

namespace InfoAnalysis {
// Before pictures and saving: the seams inside arcs and free curves of a leaf that run parallel
// on two outlines are hidden; afterwards every outline edge is shown again.
void HideSharedEdges(TInfoFurnitureNode *leaf);
void ShowOutlineEdges(TInfoFurnitureNode *leaf);
}
