// Bounds of a node's vertices inside a slab.
#include "infotree/NodeBoundsInSlab.h"

#include "geometry/Vector3D.h"
#include "infotree/InfoAnalysis.h"
#include "infotree/InfoNode.h"

#include <algorithm>

namespace InfoFurniture {

namespace {
// Widens one box by the vertices of a node and its descendants that lie on or between two parallel
// planes. Each child fills a box of its own by recursion, and its two corners are merged into the
// parent's. The merge works because all levels measure from the same origin along the same axes.
double Side(const D3DVECTOR &p, const D3DVECTOR &on, const D3DVECTOR &n)
{
    return (double(p.x) - on.x) * n.x + (double(p.y) - on.y) * n.y + (double(p.z) - on.z) * n.z;
}
}

void GetNodeBoundsInSlab(TInfoFurnitureNode *node, D3DVECTOR &min, D3DVECTOR &max, const TSlab &slab,
                         const D3DVECTOR &origin, const D3DVECTOR &ax, const D3DVECTOR &ay, const D3DVECTOR &az,
                         bool inWorld)
{
    StartEmptyBox(min, max);
    if (!node) return;
    for (TInfoFurnitureNode *child : node->Children()) {
        D3DVECTOR lo, hi;
        GetNodeBoundsInSlab(child, lo, hi, slab, origin, ax, ay, az, inWorld);
        if (lo.x <= hi.x) {
            WidenBox(min, max, lo);
            WidenBox(min, max, hi);
        }
    }
    if (node->IsGroup()) return;
    const D3DMATRIX world = node->WorldMatrix();
    for (std::size_t r = 0; r < node->GetObjectCount(); ++r) {
        const Obj *mesh = node->GetObject(r)->GetObj();
        if (!mesh) continue;
        for (int32_t i = 0; i < mesh->VertexCount(); ++i) {
            D3DVECTOR p = InfoAnalysis::Position(*mesh, i);
            if (inWorld) p = InfoAnalysis::WorldPoint(p, world);
            const double a = Side(p, slab.A, slab.Normal), b = Side(p, slab.B, slab.Normal);
            // Signed distances of equal sign put the vertex outside. With planes at heights 0 and
            // 10, height 4 gives 4 * -6 and stays, height 12 gives 12 * 2 and is skipped.
            if (a * b > 0) continue;
            WidenBox(min, max, PointInAxes3(p, origin, &ax, &ay, &az));
        }
    }
}

}
