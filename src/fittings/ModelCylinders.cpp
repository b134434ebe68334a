/*
 * Recognises drilled cylinders by their two end circles. The arcs of each information node are
 * gathered, and a node passes only with two arcs of nearly equal radius on parallel planes that
 * hold no other edge. The first arc then gives the position and diameter, and the second gives the
 * direction and length. The tests run from cheap to costly, and the first one that fails drops the
 * node.
 */
#include "fittings/ModelCylinders.h"

#include "geometry/Vector3D.h"
#include "infotree/InfoAnalysis.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoRegistry.h"
#include "infotree/InfoTree.h"

#include <cmath>
#include <vector>

namespace InfoFurniture {

namespace {
// The arc edges of every mesh of the node and, for a group, of its descendants; hidden ones too.
void CollectArcs(TInfoFurnitureNode *node, std::vector<TInfoArc *> &arcs)
{
    for (const auto &record : node->InfoObjs) {
        std::vector<TInfoPlane *> planes;
        record->CollectPlanes(planes);
        for (TInfoPlane *plane : planes) {
            std::vector<TInfoPolygon *> polygons;
            plane->CollectPolygons(polygons);
            for (TInfoPolygon *p : polygons) arcs.insert(arcs.end(), p->FArcs.begin(), p->FArcs.end());
        }
    }
    if (node->IsGroup())
        for (TInfoFurnitureNode *child : node->Children()) CollectArcs(child, arcs);
}

TInfoPlane *PlaneOf(const TInfoArc *arc) { return arc->FInfoPolygon->Figure()->Plane(); }

// Whether the plane's outlines hold one edge in all: its circle.
bool OnlyEdgeOfItsPlane(const TInfoArc *arc)
{
    std::vector<TInfoPolygon *> polygons;
    PlaneOf(arc)->CollectPolygons(polygons);
    std::size_t edges = 0;
    for (const TInfoPolygon *p : polygons) edges += p->FACurves.size();
    return edges == 1;
}

D3DMATRIX WorldOf(const TInfoArc *arc) { return PlaneOf(arc)->Node()->WorldMatrix(); }
}

void FindCylinders(CFurnitureTree *tree, std::list<TObjCylinder> &cylinders)
{
    TInfoFurnitureTree *info = FindInfoTree(tree);
    if (!info) return;
    std::vector<TInfoFurnitureNode *> nodes;
    info->CollectNodes(nodes, 0xFFFF, false);
    for (TInfoFurnitureNode *node : nodes) {
        std::vector<TInfoArc *> arcs;
        CollectArcs(node, arcs);
        // A group's arcs include its children's, so two one-circle children can make their group
        // pass although neither passes alone.
        if (arcs.size() != 2) continue;
        const TInfoArc *first = arcs[0], *second = arcs[1];
        if (!PlaneOf(first)->IsParallel(*PlaneOf(second))) continue;
        if (!OnlyEdgeOfItsPlane(first) || !OnlyEdgeOfItsPlane(second)) continue;
        // Radii are compared before any world matrix is applied: 5 and 5.0005 pass as equal, 5 and
        // 5.002 do not.
        if (std::fabs(first->GetRadius() - second->GetRadius()) > 0.001) continue;

        const D3DMATRIX world = WorldOf(first);
        TObjCylinder c;
        c.NodeKey = node->GetKey();
        TransformPoint(c.Point, first->FCenter, world);
        const D3DVECTOR along{second->FCenter.x - first->FCenter.x, second->FCenter.y - first->FCenter.y,
                              second->FCenter.z - first->FCenter.z};
        TransformPoint3D(c.Vector, along, world);
        Normalize3(c.Vector);
        c.Diameter = 2 * first->GetRadius();
        D3DVECTOR end;
        // In a group the two circles may lie on different children, so each centre goes to world
        // space through its own plane's node before the distance is taken.
        TransformPoint(end, second->FCenter, WorldOf(second));
        c.Length = DistanceBetweenPoints3(c.Point, end);
        cylinders.push_back(c);
    }
}

}
