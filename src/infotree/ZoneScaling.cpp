/*
 * Resizes a furniture node by moving mesh vertices along one axis, away from or towards a set of
 * cut planes. ScaleNode measures the node in world space with NodeExtent, derives one factor for
 * all zones, brings each zone into every leaf's own space and lets ScaleAtZone rewrite the
 * vertices, then measures again until the target is met. The zones change along with the mesh,
 * since each pass takes its factor from their summed width. Meshes are recorded for undo before
 * the first vertex moves.
 */
#include "infotree/ZoneScaling.h"
#include "infotree/InfoAnalysis.h"
#include "infotree/InfoJoint.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoTree.h"
#include "scene/FurnitureTree.h"

#include <cmath>
#include <limits>

using namespace InfoAnalysis;

namespace InfoScaling {

namespace {
D3DMATRIX NodeWorld(TInfoFurnitureNode *node)
{
    return node->InfoObjs.empty() ? IdentityMatrix() : node->InfoObjs.front()->WorldMatrix();
}

// A leaf here is a node that is not a group; if it has children, they are visited as well.
void CollectLeaves(TInfoFurnitureNode *node, std::vector<TInfoFurnitureNode *> &out)
{
    if (!node->IsGroup()) out.push_back(node);
    for (TInfoFurnitureNode *child : node->Children()) CollectLeaves(child, out);
}

// The zone brought into the node's own space: the direction through the inverse matrix
// without its scale, the borders as points.
void ToLocal(TInfoFurnitureNode *node, D3DVECTOR &direction, D3DVECTOR &b1, D3DVECTOR &b2)
{
    D3DMATRIX inverse;
    if (!Succeeded(InvertMatrix(inverse, NodeWorld(node)))) return;
    direction = WorldDirection(direction, inverse);
    Normalize3(direction);
    b1 = WorldPoint(b1, inverse);
    b2 = WorldPoint(b2, inverse);
}
}

double ZoneWidth(const TZoneScaling &zone)
{
    D3DVECTOR n = zone.Direction, d;
    Normalize3(n);
    SubtractVectors3(d, zone.Border1, zone.Border2);
    return std::fabs(static_cast<double>(DotProduct3(d, n)));
}

void SetBorders(TZoneScaling &zone, const D3DVECTOR &centre, double width)
{
    // The direction is used at the length it has, so callers pass a unit vector. Centre 0.3 and
    // width 0.001 along x give borders at 0.3005 and 0.2995.
    const float w = static_cast<float>(width);
    const D3DVECTOR half{zone.Direction.x * w / 2, zone.Direction.y * w / 2, zone.Direction.z * w / 2};
    zone.Border1 = {centre.x + half.x, centre.y + half.y, centre.z + half.z};
    zone.Border2 = {centre.x - half.x, centre.y - half.y, centre.z - half.z};
}

bool ScaleAtZone(TInfoObj &record, D3DVECTOR d, D3DVECTOR p1, D3DVECTOR p2, double f, bool split)
{
    Obj *mesh = record.GetObj();
    if (!mesh) return true;
    D3DVECTOR c, between;
    AddVectors3(c, p1, p2);
    ScaleVector3(c, 0.5, c);
    Normalize3(d);
    SubtractVectors3(between, p1, p2);
    const double w = std::fabs(static_cast<double>(DotProduct3(between, d)));
    // Each side takes half of the zone's growth: w = 0.001 and f = 101 make the zone 0.101 wide,
    // so vertices beyond it move 0.05 outwards. A factor below 1 draws the sides together.
    const double shift = (w * f - w) / 2;
    D3DVECTOR along;
    // Turned to run from border 2 to border 1, so that side 1 below is border 1's side whichever
    // way the caller's direction points.
    ProjectVector3(along, between, d);
    if (Normalize3(along) != 0) d = along;
    if (split) p1 = p2 = c;
    const double gap = std::fabs(static_cast<double>(DotProduct3(p1, d) - DotProduct3(p2, d)));
    for (ObjVertex &vertex : mesh->vertices) {
        const D3DVECTOR v{vertex.x, vertex.y, vertex.z};
        D3DVECTOR r1, r2;
        SubtractVectors3(r1, v, p1);
        SubtractVectors3(r2, v, p2);
        const double s1 = static_cast<double>(DotProduct3(r1, d)), s2 = static_cast<double>(DotProduct3(r2, d));
        int side;
        // After a split both distances are equal and the sign alone picks the side, with 0.000005
        // either way counted as on the cut. Otherwise a vertex is inside when its distances to the
        // borders add up to the gap: with a gap of 0.4, distances 0.1 and 0.3 are inside, 0.1 and
        // 0.5 outside.
        if (std::fabs(std::fabs(s1) - std::fabs(s2)) < 1e-6)
            side = s1 > 0.000005 ? 1 : (s1 < -0.000005 ? -1 : 0);
        else if (std::fabs(s1) + std::fabs(s2) - gap < 0.00001)
            side = 0;
        else
            side = std::fabs(s1) < std::fabs(s2) ? 1 : -1;
        D3DVECTOR moved = v;
        if (side == 1 || side == -1) {
            moved = {static_cast<float>(v.x + side * shift * d.x), static_cast<float>(v.y + side * shift * d.y),
                     static_cast<float>(v.z + side * shift * d.z)};
        } else {
            D3DVECTOR rc;
            SubtractVectors3(rc, v, c);
            // The move grows evenly from the middle. At a border t is w / 2 and the move equals
            // the shift outside, so an unsplit zone joins its sides without a step.
            const double t = static_cast<double>(DotProduct3(rc, d));  // v - P along d
            moved = {static_cast<float>(v.x + (f - 1) * t * d.x), static_cast<float>(v.y + (f - 1) * t * d.y),
                     static_cast<float>(v.z + (f - 1) * t * d.z)};
        }
        vertex.x = moved.x;
        vertex.y = moved.y;
        vertex.z = moved.z;
    }
    return true;
}

std::pair<double, double> NodeExtent(TInfoFurnitureNode *node, const D3DVECTOR &direction)
{
    std::vector<TInfoFurnitureNode *> leaves;
    CollectLeaves(node, leaves);
    // Starting inverted lets the first vertex set both ends; without a vertex hi stays below lo
    // and the result is (0, 0).
    double lo = std::numeric_limits<double>::max(), hi = -lo;
    for (TInfoFurnitureNode *leaf : leaves)
        for (const auto &record : leaf->InfoObjs) {
            const Obj *mesh = record->GetObj();
            if (!mesh) continue;
            const D3DMATRIX world = record->WorldMatrix();
            for (const ObjVertex &v : mesh->vertices) {
                const double t = static_cast<double>(DotProduct3(WorldPoint({v.x, v.y, v.z}, world), direction));
                lo = std::min(lo, t);
                hi = std::max(hi, t);
            }
        }
    if (hi < lo) return {0, 0};
    return {lo, hi - lo};
}

namespace {
bool Finite(const D3DVECTOR &v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The meshes about to move go into the open undo step, each once.
void RecordMeshes(const std::vector<TInfoFurnitureNode *> &leaves)
{
    for (TInfoFurnitureNode *leaf : leaves)
        if (leaf->GetEngineNode() && !leaf->IsGroup() && !leaf->InfoObjs.empty() && !TInfoFurnitureNode::IsMeshUndoRecorded(leaf))
            TInfoFurnitureNode::AddChangeUndo(TInfoFurnitureNode::UndoMesh, leaf, TInfoFurnitureNode::ChangeMesh);
}
}

namespace {
// Every vertex of the leaves moves by `distance` (metres, world) along the unit axis: a zone
// below the whole object, four times as wide as the move, grown or shrunk by the move.
void ShiftLeaves(const std::vector<TInfoFurnitureNode *> &leaves, const D3DVECTOR &axis, double minimum, double distance)
{
    // A zero move would divide by a zero width. For a move of 0.05 from minimum 0 the zone is 0.2
    // wide with borders at -0.1 and -0.3, the factor is 1.5, and every vertex beyond border 1
    // shifts by 0.05.
    if (std::fabs(distance) < 1e-9) return;
    TZoneScaling below;
    below.Direction = axis;
    const double width = 4 * std::fabs(distance);
    const float at = static_cast<float>(minimum - width);
    SetBorders(below, {axis.x * at, axis.y * at, axis.z * at}, width);
    for (TInfoFurnitureNode *leaf : leaves) {
        D3DVECTOR d = below.Direction, b1 = below.Border1, b2 = below.Border2;
        ToLocal(leaf, d, b1, b2);
        for (const auto &record : leaf->InfoObjs) ScaleAtZone(*record, d, b1, b2, 1 + 2 * distance / width, false);
    }
}
}

bool ScaleNode(TInfoFurnitureNode *node, std::vector<TZoneScaling> &zones, double target, bool keepMinimum)
{
    // A size that is no number, or none at all, would leave vertices without a place.
    if (!node || !std::isfinite(target) || target <= 0) return false;
    for (const TZoneScaling &zone : zones)
        if (!Finite(zone.Direction) || !Finite(zone.Border1) || !Finite(zone.Border2)) return false;
    if (CFurnitureTree *scene = node->GetTree() ? node->GetTree()->SceneTree() : nullptr) {
        if (ISelectionController *controller = scene->Controller()) controller->Select(nullptr);
        scene->ApplyAllMatrices();
    }
    NK_CHECK_TEXT(!zones.empty(), "Zones.size() != 0");
    D3DVECTOR axis = zones.front().Direction;
    Normalize3(axis);
    double width = 0;
    for (const TZoneScaling &zone : zones) width += ZoneWidth(zone);
    auto [minimum, extent] = NodeExtent(node, axis);
    // Without zone width or extent the factor and the border update would divide by zero.
    if (width <= 0 || extent <= 0) return true;
    const double startMinimum = minimum;
    std::vector<TInfoFurnitureNode *> leaves;
    CollectLeaves(node, leaves);
    RecordMeshes(leaves);
    // The panels' own thickness is taken before a cut line may change it.
    for (TInfoFurnitureNode *leaf : leaves)
        if (leaf->GetType() == TInfoFurnitureNode::TypePanel) leaf->OwnThickness();
    // `extent` in this test was measured at the start of the previous pass, so the pass that
    // reaches the target is followed by one with a factor near 1 that confirms it.
    for (int pass = 0; std::fabs(target - extent) > 0.00001 && pass < 1000; ++pass) {
        std::tie(minimum, extent) = NodeExtent(node, axis);
        if (extent <= 0) break;
        // The missing size is spread over the summed width: from 0.6 to 0.8 with two zones of
        // 0.001 the factor is 0.202 / 0.002 = 101, and each zone grows by 0.1.
        double factor = (target - extent + width) / width;
        // Shrinking by more than the zones' width would turn them inside out. Losing 0.1 with a
        // width of 0.002 gives -49; 0.1 in its place removes 0.0018 and leaves the rest to later
        // passes.
        if (factor <= 0) factor = 0.1;
        const std::vector<TZoneScaling> start = zones;
        for (const TZoneScaling &zone : start)
            for (TInfoFurnitureNode *leaf : leaves) {
                D3DVECTOR d = zone.Direction, b1 = zone.Border1, b2 = zone.Border2;
                ToLocal(leaf, d, b1, b2);
                for (const auto &record : leaf->InfoObjs) ScaleAtZone(*record, d, b1, b2, factor, true);
            }
        const auto [after, grown] = NodeExtent(node, axis);
        // Borders keep their share of the object's length. If the lowest point goes from 0 to -0.1
        // while the extent grows from 0.6 to 0.8, a border at 0.2 moves to -0.1 + 0.2 * 0.8 / 0.6
        // = 0.167.
        for (TZoneScaling &zone : zones) {
            D3DVECTOR d = zone.Direction;
            Normalize3(d);
            for (D3DVECTOR *p : {&zone.Border1, &zone.Border2}) {
                D3DVECTOR rel{p->x - static_cast<float>(minimum * d.x), p->y - static_cast<float>(minimum * d.y),
                              p->z - static_cast<float>(minimum * d.z)};
                ScaleVector3(rel, grown / extent, rel);
                *p = {static_cast<float>(after * d.x) + rel.x, static_cast<float>(after * d.y) + rel.y,
                      static_cast<float>(after * d.z) + rel.z};
            }
        }
        width = 0;
        for (const TZoneScaling &zone : zones) width += ZoneWidth(zone);
        if (width <= 0) break;
    }
    if (keepMinimum) {
        const double distance = startMinimum - NodeExtent(node, axis).first;
        ShiftLeaves(leaves, axis, NodeExtent(node, axis).first, distance);
        // The zones travel with the mesh, or the next scaling would cut elsewhere.
        for (TZoneScaling &zone : zones)
            for (D3DVECTOR *p : {&zone.Border1, &zone.Border2})
                *p = {p->x + static_cast<float>(distance * axis.x), p->y + static_cast<float>(distance * axis.y),
                      p->z + static_cast<float>(distance * axis.z)};
    }
    // Vertices were written straight into the meshes, so each leaf's planes are checked and its
    // flag raised before thickness is restored and Update runs.
    for (TInfoFurnitureNode *leaf : leaves) {
        for (TInfoPlane *plane : leaf->Planes) plane->Check();
        leaf->FUpdateMesh = true;
    }
    node->RestoreThickness();
    for (TInfoFurnitureNode *leaf : leaves) leaf->Update();
    node->RefreshAfterScaling();
    return true;
}

}
