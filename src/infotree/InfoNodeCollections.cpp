// Collections over an information node's subtree, the zone and thickness rules of panels and the
// line pick of the views.
#include "infotree/InfoAnalysis.h"
#include "infotree/InfoJoint.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoTree.h"
#include "scene/FurnitureTree.h"
#include "scene/HierarchyTree.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

using namespace InfoAnalysis;

namespace {
// Least |cos| between a panel's normal and a direction for the panel to lie across it.
constexpr double AcrossCosine = 0.0001;
// Vertices this close outside a zone still count as inside.
constexpr double ZoneTolerance = 0.00001;

// Cosine without its sign, so it makes no difference which way a normal points. The vectors are
// taken by value because both are normalised here.
double AbsCosine(D3DVECTOR a, D3DVECTOR b)
{
    // A vector without length gives 0, which fails every AcrossCosine test below, so a degenerate
    // normal or direction never counts as lying across.
    if (Normalize3(a) == 0 || Normalize3(b) == 0) return 0;
    return std::fabs(static_cast<double>(DotProduct3(a, b)));
}

// The borders belong to the volume: a vertex exactly on Min or Max is inside.
bool Inside(const D3DVECTOR &p, const TInfoFurnitureNode::TClipVolume &clip)
{
    return p.x >= clip.Min.x && p.x <= clip.Max.x && p.y >= clip.Min.y && p.y <= clip.Max.y && p.z >= clip.Min.z &&
           p.z <= clip.Max.z;
}

// Brings a direction and two points from the parent's space into the node's.
void IntoNodeSpace(const D3DMATRIX &placement, D3DVECTOR &direction, D3DVECTOR &a, D3DVECTOR &b)
{
    D3DMATRIX inverse;
    // With a placement that has no inverse, all three values stay in the parent's space and the
    // caller goes on with them.
    if (!Succeeded(InvertMatrix(inverse, placement))) return;
    direction = WorldDirection(direction, inverse);
    // A scale in the placement would change the length, so the direction is made a unit vector
    // again.
    Normalize3(direction);
    a = WorldPoint(a, inverse);
    b = WorldPoint(b, inverse);
}
}

// Measures the part of the subtree inside clip along the given axes. Only vertices count: a face
// that crosses the volume without a corner in it adds nothing. With clip x from 0 to 100, vertices
// at x = -10 and x = 50 leave just the second in the box. Hidden nodes are measured too, and if no
// vertex is inside, min and max stay as StartEmptyBox set them.
void TInfoFurnitureNode::GetBoundsClipped(D3DVECTOR &min, D3DVECTOR &max, const TClipVolume &clip, const D3DVECTOR &origin,
                                          const D3DVECTOR &ax, const D3DVECTOR &ay, const D3DVECTOR &az, bool useWorld)
{
    StartEmptyBox(min, max);
    if (FIsGroup) {
        for (TInfoFurnitureNode *child : FChildren) {
            D3DVECTOR lo, hi;
            child->GetBoundsClipped(lo, hi, clip, origin, ax, ay, az, useWorld);
            min = {std::min(min.x, lo.x), std::min(min.y, lo.y), std::min(min.z, lo.z)};
            max = {std::max(max.x, hi.x), std::max(max.y, hi.y), std::max(max.z, hi.z)};
        }
        return;
    }
    const D3DMATRIX world = WorldMatrix();
    for (const auto &record : InfoObjs) {
        const Obj *mesh = record->GetObj();
        if (!mesh) continue;
        for (int32_t i = 0; i < mesh->VertexCount(); ++i) {
            D3DVECTOR p = Position(*mesh, i);
            if (useWorld) p = WorldPoint(p, world);
            // The clip test comes before the change of axes, so clip must be given in world
            // coordinates with useWorld and in the mesh's own coordinates without it.
            if (!Inside(p, clip)) continue;
            const D3DVECTOR q = PointInAxes3(p, origin, &ax, &ay, &az);
            min = {std::min(min.x, q.x), std::min(min.y, q.y), std::min(min.z, q.z)};
            max = {std::max(max.x, q.x), std::max(max.y, q.y), std::max(max.z, q.z)};
        }
    }
}

// Reaches this node's own records only, not its children, and marks the geometry as changed even
// if no vertex matched the point.
void TInfoFurnitureNode::MoveVertices(const D3DVECTOR &point, const D3DVECTOR &offset)
{
    for (const auto &record : InfoObjs) record->MoveVertex(point, offset);
    FUpdateGeometry = true;
}

// A group answers true as soon as it has a panel beneath it, hidden or not, whatever the
// direction. A panel compares its first face normal: normal (0,0,1) with direction (0,0,-1) gives
// 1 and true, with (1,0,0) it gives 0 and false.
bool TInfoFurnitureNode::IsAcross(const D3DVECTOR &direction)
{
    if (FIsGroup) {
        std::vector<TInfoFurnitureNode *> panels;
        CollectNodes(panels, TypePanel, true, false);
        return !panels.empty();
    }
    if (FType != TypePanel || PlanesPanel.empty()) return false;
    return AbsCosine(PlanesPanel.front()->FNormal, direction) > AcrossCosine;
}

// Asks whether any panel of the subtree lies across the direction and has a vertex between start
// and end. The arguments are copies, so each level converts its own without disturbing its
// siblings. Pass usePlacement as false when the values are already in this node's space; children
// are always asked with true.
bool TInfoFurnitureNode::ZoneHitsPanel(D3DVECTOR direction, D3DVECTOR start, D3DVECTOR end, bool usePlacement)
{
    if (usePlacement && FNode) IntoNodeSpace(GetMatrix(), direction, start, end);
    for (TInfoFurnitureNode *child : FChildren)
        if (child->ZoneHitsPanel(direction, start, end, true)) return true;
    if (FIsGroup || FType != TypePanel || PlanesPanel.empty()) return false;
    if (AbsCosine(PlanesPanel.front()->FNormal, direction) <= AcrossCosine) return false;
    D3DVECTOR d = direction;
    if (Normalize3(d) == 0) return false;
    const double a = static_cast<double>(DotProduct3(start, d)), b = static_cast<double>(DotProduct3(end, d));
    // The ends may come in either order. Projections of 100 and 40 give the range 39.99999 to
    // 100.00001.
    const double lo = std::min(a, b) - ZoneTolerance, hi = std::max(a, b) + ZoneTolerance;
    for (const auto &record : InfoObjs) {
        const Obj *mesh = record->GetObj();
        if (!mesh) continue;
        for (const ObjVertex &v : mesh->vertices) {
            const double t = static_cast<double>(DotProduct3(D3DVECTOR{v.x, v.y, v.z}, d));
            if (t >= lo && t <= hi) return true;
        }
    }
    return false;
}

// Scales the visible panels of the subtree to the thickness of their first plate record. The loop
// runs over a copy of the child list, so a change to FChildren during the calls cannot break it.
void TInfoFurnitureNode::ApplyPlateThickness()
{
    for (TInfoFurnitureNode *child : std::vector(FChildren)) child->ApplyPlateThickness();
    // Tested after the children were handled, so a hidden node does not by itself keep them from
    // being visited.
    if (FIsGroup || FType != TypePanel || !IsVisible()) return;
    // The record is read with front(), which is undefined on an empty vector.
    NK_CHECK_TEXT(!PlateMaterials.empty(), "PlateMaterials.size() != 0");
    // A record without a thickness keeps the panel as it is.
    const double thickness = static_cast<double>(PlateMaterials.front().SizeZ);
    if (thickness != 0) SetThickness(thickness);
}

// Thickness held in the third size of the first material slot, or 0 where there is no slot to
// read.
double TInfoFurnitureNode::OwnThickness()
{
    if (FIsGroup || InfoObjs.empty() || InfoObjs.front()->Materials.Count() == 0) return 0;
    return static_cast<double>(InfoObjs.front()->Materials.Get(0)->GetSizes()[2]);
}

// Unlike ApplyPlateThickness this also reaches hidden panels, and a plate record with SizeZ 0
// falls back to the panel's own slot: 0 in the record and 18 in the slot gives 18. If both are 0,
// SetThickness returns without a change.
void TInfoFurnitureNode::RestoreThickness()
{
    for (TInfoFurnitureNode *child : std::vector(FChildren)) child->RestoreThickness();
    if (FIsGroup || FType != TypePanel) return;
    NK_CHECK_TEXT(!PlateMaterials.empty(), "PlateMaterials.size() != 0");
    double thickness = static_cast<double>(PlateMaterials.front().SizeZ);
    if (thickness == 0) thickness = OwnThickness();
    SetThickness(thickness);
}

// Brings everything derived from the vertices up to date, in order of dependence: matrices,
// planes, bounds, joints, then the notice. Without a scene or scene node the matrix and bounds
// steps are skipped and the rest still runs.
void TInfoFurnitureNode::RefreshAfterScaling()
{
    CFurnitureTree *scene = FTree ? FTree->SceneTree() : nullptr;
    // From the top: a node's world matrix needs its parents' placements.
    CFurnitureNode *top = scene && FNode ? scene->GetTopLevelNode(FNode) : nullptr;
    if (top) scene->ApplyMatrix(top, nullptr);
    std::vector<TInfoObj *> records;
    CollectObjects(records, true);
    // Only records that already have planes are looked at, and the full analysis is repeated just
    // for those whose planes fail the check.
    for (TInfoObj *record : records)
        if (!record->Planes.empty() && !record->CheckPlanes()) record->Analyse();
    if (top) scene->UpdateNodeBounds(top);
    if (IInfoAnalysis *analysis = TreeParts().Analysis) analysis->AnalyseJoints(*this);
    // Fired last, so that listeners who read the node find the refreshed state.
    if (FTree) FTree->Notices.NodeChanged.Fire(this, TInfoTreeNotices::ChangedFigures);
}

// Children come before the node's own records. The pointers remain owned by InfoObjs and are good
// only as long as the node keeps those records.
void TInfoFurnitureNode::CollectObjects(std::vector<TInfoObj *> &out, bool includeHidden)
{
    for (TInfoFurnitureNode *child : FChildren) child->CollectObjects(out, includeHidden);
    // Visibility is asked of leaves only; a group's own records are added even when hidden ones
    // are not wanted.
    if (!FIsGroup && !includeHidden && !IsVisible()) return;
    for (const auto &record : InfoObjs) out.push_back(record.get());
}

// With bits 0 the records hand over their planes themselves; otherwise 0x1 selects the panel faces
// and 0x2 the edges, and 3 gives both, faces first.
void TInfoFurnitureNode::CollectPlanes(std::vector<TInfoPlane *> &out, int32_t bits, bool includeHidden)
{
    for (TInfoFurnitureNode *child : FChildren) child->CollectPlanes(out, bits, includeHidden);
    if (FIsGroup || (!includeHidden && !IsVisible())) return;
    if (bits == 0) {
        for (const auto &record : InfoObjs) record->CollectPlanes(out);
        return;
    }
    if (bits & 0x1) out.insert(out.end(), PlanesPanel.begin(), PlanesPanel.end());
    if (bits & 0x2) out.insert(out.end(), PlanesEdge.begin(), PlanesEdge.end());
}

// Gives face k, 0 or 1, of a panel. Hidden panels collect no planes here and so return false, and
// on false point and normal are left untouched.
bool TInfoFurnitureNode::MainPlane(int k, D3DVECTOR &point, D3DVECTOR &normal)
{
    if (GetType() != TypePanel || k < 0 || k > 1) return false;
    std::vector<TInfoPlane *> planes;
    CollectPlanes(planes, 0x1, false);
    if (planes.size() < 2) return false;
    point = planes[size_t(k)]->FPoint;
    normal = planes[size_t(k)]->FNormal;
    return true;
}

void TInfoFurnitureNode::CollectFigures(std::vector<TInfoFigure *> &out, int planeKind, bool includeHidden)
{
    std::vector<TInfoObj *> records;
    CollectObjects(records, includeHidden);
    for (TInfoObj *record : records) record->CollectFigures(out, planeKind);
}

void TInfoFurnitureNode::CollectContourCurves(std::vector<TInfoACurve *> &out, int kinds, bool includeHidden)
{
    std::vector<TInfoObj *> records;
    CollectObjects(records, includeHidden);
    for (TInfoObj *record : records) record->CollectCurveVector(out, kinds);
}

void TInfoFurnitureNode::CollectOutlines(std::vector<TInfoPolygon *> &out, bool includeHidden)
{
    std::vector<TInfoObj *> records;
    CollectObjects(records, includeHidden);
    for (TInfoObj *record : records) record->CollectPolygons(out);
}

// Reads the slots of each leaf's first record only; further records add nothing.
void TInfoFurnitureNode::CollectSlots(std::vector<TInfoMaterial *> &out, bool includeHidden)
{
    for (TInfoFurnitureNode *child : FChildren) child->CollectSlots(out, includeHidden);
    if (FIsGroup || InfoObjs.empty() || (!includeHidden && !IsVisible())) return;
    const TInfoMaterials &list = InfoObjs.front()->Materials;
    for (uint32_t i = 0; i < list.Count(); ++i) out.push_back(list.Get(i));
}

void TInfoFurnitureTree::CollectMaterials(std::vector<TInfoMaterial *> &out, bool visibleOnly) const
{
    // Only roots are started from, because CollectSlots descends by itself and would otherwise
    // list a child's slots again for each ancestor.
    for (TInfoFurnitureNode *node : Nodes())
        if (!node->GetParent()) node->CollectSlots(out, !visibleOnly);
}

// Appends the tree's joints that belong to a leaf of this subtree, hidden leaves included. Calls
// can be chained on one list, since joints already in out are not added twice.
void TInfoFurnitureNode::CollectJoints(std::vector<TInfoJoint *> &out)
{
    if (!FTree) return;
    std::vector<TInfoFurnitureNode *> leaves;
    CollectNodes(leaves, 0, true, false);
    const std::unordered_set<const TInfoFurnitureNode *> mine(leaves.begin(), leaves.end());
    std::unordered_set<const TInfoJoint *> taken(out.begin(), out.end());
    for (TInfoJoint *joint : FTree->Joints) {
        TInfoFurnitureNode *owner = joint->FaceNode();
        // The face node decides; the edge node counts only when there is no face node. A joint
        // with its face outside the subtree is therefore left out even if its edge is inside.
        if (!owner) owner = joint->EdgeNode();
        if (owner && mine.count(owner) && taken.insert(joint).second) out.push_back(joint);
    }
}

void TInfoFurnitureNode::CollectVisiblePanels(std::vector<TInfoFurnitureNode *> &out, bool includeHidden)
{
    CollectNodes(out, TypePanel, includeHidden, false);
}

// Adds this node, at most once, if anything in its subtree is still unassigned. Groups are
// collected as well, so their own type counts too.
void TInfoFurnitureNode::CollectIfUnclassified(std::vector<TInfoFurnitureNode *> &out)
{
    std::vector<TInfoFurnitureNode *> all;
    CollectNodes(all, 0xFFFF, true, true);
    if (std::any_of(all.begin(), all.end(), [](const TInfoFurnitureNode *n) { return n->FType == TypeUnassigned; }))
        out.push_back(this);
}

// The end point only gives the direction. Its distance is lost when the vector is normalised, so
// the pick is not limited to the stretch between the points; equal points pick nothing.
std::vector<TInfoFurnitureNode *> TInfoFurnitureNode::PickNodes(const std::vector<TInfoFurnitureNode *> &nodes,
                                                                 const D3DVECTOR &start, const D3DVECTOR &end)
{
    D3DVECTOR direction;
    SubtractVectors3(direction, end, start);
    return PickNodesAlongLine(nodes, start, direction);
}

// Returns the given nodes hit by the line, each once, in the order in which PickFigures reports
// the figures.
std::vector<TInfoFurnitureNode *> TInfoFurnitureNode::PickNodesAlongLine(const std::vector<TInfoFurnitureNode *> &nodes,
                                                                         const D3DVECTOR &origin, const D3DVECTOR &direction)
{
    D3DVECTOR unit = direction;
    std::vector<TInfoFurnitureNode *> picked;
    if (Normalize3(unit) == 0) return picked;
    std::vector<TInfoFigure *> figures;
    for (TInfoFurnitureNode *node : nodes) node->CollectFigures(figures, 0, true);
    const std::unordered_set<const TInfoFurnitureNode *> given(nodes.begin(), nodes.end());
    for (TInfoFigure *figure : TInfoFigure::PickFigures(figures, origin, unit)) {
        // A hit is credited to the nearest given node at or above the figure's own. If only a
        // group was given, a hit on its panel picks the group; if both were given, it picks the
        // panel.
        TInfoFurnitureNode *node = figure->Node();
        while (node && !given.count(node)) node = node->FParent;
        if (node && std::find(picked.begin(), picked.end(), node) == picked.end()) picked.push_back(node);
    }
    return picked;
}
