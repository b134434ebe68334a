#pragma once
// The panel analysis plugged into the information tree: records for every mesh part, the
// sorting of a leaf's planes into main and edge faces (panels), and the joints.
#include "geometry/D3DMath.h"

class IInfoAnalysis;
class TInfoFurnitureNode;
class TInfoFurnitureTree;

namespace InfoAnalysis {
// The panel analysis; it keeps nothing of its own, so every tree may share it.
IInfoAnalysis &PanelAnalysis();
// The joints' node sub-block and their destroy handler, for every tree (a sub-block's place among
// the registered ones is its place in the node blocks written); Disconnect takes them away again.
void RegisterJoints();
void DisconnectPanelAnalysis();
// The tree analyses with the panel analysis; the joints are registered when they are not yet.
void ConnectPanelAnalysis(TInfoFurnitureTree &tree);
// One record per mesh part, record i analysing part i; objects of 1000 faces or more (and a
// quick analysis) get records without planes.
void AnalyseNodeParts(TInfoFurnitureNode *node, bool quick);
// Sorts a leaf's planes into Planes, PlanesPanel (main faces) and PlanesEdge and gives a board
// the panel type. Leaves without planes are left alone.
void ClassifyPanel(TInfoFurnitureNode *node);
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
