// The base's own look at the model: the rounded contours and planar faces the panel analysis
// found on the leaves of the bind tree.
#include "dimensions/DimensionBase.h"

#include "infotree/InfoNode.h"
#include "scene/FurnitureTree.h"
#include "scene/NodeGeometry.h"

#include <cmath>
#include <functional>

namespace Dimensions {
namespace {
// The arcs and planar faces the panel analysis found on the first mesh part of every leaf:
// "R", the automatic radii and the hatching pick among them. Arcs are given in world space,
// faces in the part's own space as the hatch compares them.
void SizeAnalysisOfLeaf(CFurnitureNode *leaf, TSizeBaze &base)
{
    TInfoFurnitureNode *info = GetInfoNode(leaf);
    TInfoObj *first = info ? info->GetObject(0) : nullptr;
    if (!first) return;
    const D3DMATRIX &world = leaf->GetAbout()->m_mWorld;
    std::vector<TInfoPlane *> planes;
    first->CollectPlanes(planes);
    for (TInfoPlane *plane : planes) {
        if (!plane) continue;
        for (const auto &figure : plane->FFigures) {
            if (!figure || figure->FPolygons.empty()) continue;
            const auto &outline = figure->FPolygons.front()->FNumVerts;
            if (outline.size() >= 4) {
                pNodePlaneVertex face;
                face.nodeKey = leaf->GetKey();
                face.normal = plane->FNormal;
                face.point = plane->FPoint;
                face.axisU = plane->FAxisX;
                face.axisV = plane->FAxisY;
                for (size_t i = 0; i + 1 < outline.size(); ++i) face.vertices.emplace_back(outline[i], nullptr);
                base.Contours.push_back(std::move(face));
            }
            for (const auto &polygon : figure->FPolygons)
                for (const TInfoArc *arc : polygon->FArcs) {
                    if (!arc || arc->FNumVerts.empty()) continue;
                    TInfoRadiusOfCFurnitureNode r;
                    r.NodeKey = leaf->GetKey();
                    TransformPoint(r.Centre, arc->FCenter, world);
                    D3DVECTOR tip;
                    if (!base.NodeVertex(r.NodeKey, arc->FNumVerts.front(), tip)) continue;
                    r.Radius = std::hypot(tip.x - r.Centre.x, tip.y - r.Centre.y, tip.z - r.Centre.z);
                    D3DVECTOR origin{}, along = plane->FNormal;
                    TransformPoint(origin, origin, world);
                    TransformPoint(along, along, world);
                    const D3DVECTOR n{along.x - origin.x, along.y - origin.y, along.z - origin.z};
                    const double l = std::hypot(n.x, n.y, n.z);
                    if (l <= 0) continue;
                    r.Normal = {float(n.x / l), float(n.y / l), float(n.z / l)};
                    r.Points.assign(arc->FNumVerts.begin(), arc->FNumVerts.end());
                    std::vector<D3DVECTOR> vertices;
                    for (int32_t i : r.Points)
                        if (D3DVECTOR w; base.NodeVertex(r.NodeKey, i, w)) vertices.push_back(w);
                    base.AddCircle(std::move(r), vertices);
                }
        }
    }
}

}

void TSizeBaze::AnalyzeModel()
{
    Radii.clear();
    CurrentRadius = -1;
    Contours.clear();
    CHierarchyTree *tree = BindTree();
    if (!tree) return;
    const std::function<void(CFurnitureNode *)> visit = [&](CFurnitureNode *n) {
        for (; n; n = n->GetNext()) {
            if (n->IsChild())
                SizeAnalysisOfLeaf(n, *this);
            else
                visit(n->GetChild());
        }
    };
    visit(tree->GetFirst());
}
} // namespace Dimensions
