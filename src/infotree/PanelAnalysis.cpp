/*
 * Turns a furniture node's mesh parts into records with planes, then judges from those planes
 * whether the node is a board. ClassifyPanel gathers its planes from node->InfoObjs, so the
 * records must be filled and analysed before it runs. It takes the two planes of largest world
 * area as main faces and sorts the rest into edges and further faces by angle and width. A tree
 * reaches the record and joint work through one shared IInfoAnalysis object, while a counted hold
 * keeps the joints' sub-block registered. Two last functions set edge marks on the meshes from the
 * curves and outlines found.
 */
#include "infotree/PanelAnalysis.h"
#include "infotree/InfoJoint.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoTree.h"
#include "scene/FurnitureBrush.h"
#include "scene/HierarchyTree.h"
#include "scene/SceneServices.h"
#include "geometry/Vector3D.h"

#include <boost/container/small_vector.hpp>

#include <cmath>
#include <memory>
#include <utility>
#include <limits>

namespace InfoAnalysis {

// Records are appended, so record i stands for part i only if InfoObjs is empty on entry. A node
// without an engine node, brush or mesh data gets none.
void AnalyseNodeParts(TInfoFurnitureNode *node, bool quick)
{
    CFurnitureNode *engine = node->GetEngineNode();
    CFurnitureBrush *data = engine ? engine->GetData() : nullptr;
    if (!data || !data->pData) return;
    // The face limit applies to the whole object, not to one part: parts of 600 and 500 faces make
    // 1100, so neither is analysed.
    std::size_t faces = 0;
    for (const Obj &part : data->pData->parts) faces += part.faces.size();
    for (std::size_t i = 0; i < data->pData->parts.size(); ++i) {
        node->InfoObjs.emplace_back(new TInfoObj(node, static_cast<int>(i)));
        if (!quick && faces < static_cast<std::size_t>(AnalysedFaceLimit)) node->InfoObjs.back()->Analyse();
        node->InfoObjs.back()->Materials.ReadFromObject();
    }
}

// The result scales with the length of direction, so pass a unit vector to get a distance. Without
// vertices lo stays above hi and the extent is 0.
double NodeExtent(TInfoFurnitureNode *node, const D3DVECTOR &direction)
{
    double lo = std::numeric_limits<double>::max(), hi = -lo;
    for (const auto &record : node->InfoObjs) {
        const Obj *mesh = record->GetObj();
        if (!mesh) continue;
        for (const ObjVertex &v : mesh->vertices) {
            const double t = static_cast<double>(DotProduct3({v.x, v.y, v.z}, direction));
            lo = std::min(lo, t);
            hi = std::max(hi, t);
        }
    }
    return hi < lo ? 0 : hi - lo;
}

namespace {
// A node's planes and its records' vertices fit these on the stack nearly always; the read
// classifies every node it makes, and two heap lists a node were most of its allocations.
using TPlaneAreas = boost::container::small_vector<double, 32>;
using TWorldPoints = boost::container::small_vector<D3DVECTOR, 64>;

// Each record's vertices placed in the world once for all its planes (the same values as placing
// every face corner).
class TWorldVertices {
public:
    // Holds one record's points at a time: the reference is overwritten by a call for another
    // record. Planes of one record standing next to each other share a single placing.
    const TWorldPoints &Of(const TInfoObj *record, const Obj &mesh)
    {
        if (record != FPlaced) {
            FPlaced = record;
            const D3DMATRIX m = record->WorldMatrix();
            FPoints.resize(mesh.vertices.size());
            for (std::size_t v = 0; v < FPoints.size(); ++v) FPoints[v] = WorldPoint(Position(mesh, static_cast<int32_t>(v)), m);
        }
        return FPoints;
    }

private:
    const TInfoObj *FPlaced = nullptr;
    TWorldPoints FPoints;
};

// The plane's world area as TInfoPlane::GetArea(true) sums it.
double WorldArea(const TInfoPlane &plane, const Obj &mesh, const TWorldPoints &world)
{
    double area = 0;
    for (int32_t f : plane.FNumFaces) {
        const ObjFace &face = mesh.faces[static_cast<std::size_t>(f)];
        area += static_cast<double>(TriangleArea3(world[static_cast<std::size_t>(face.a)], world[static_cast<std::size_t>(face.b)],
                                                  world[static_cast<std::size_t>(face.c)]));
    }
    return area;
}

// Bounds of that area from the faces' bounds, widened by far more than the sums' roundings.
TAreaBounds WorldAreaBounds(const TInfoPlane &plane, const Obj &mesh, const TWorldPoints &world)
{
    double low = 0, high = 0;
    for (int32_t f : plane.FNumFaces) {
        const ObjFace &face = mesh.faces[static_cast<std::size_t>(f)];
        const TAreaBounds b = AreaBounds(world[static_cast<std::size_t>(face.a)], world[static_cast<std::size_t>(face.b)],
                                         world[static_cast<std::size_t>(face.c)]);
        low += b.Low;
        high += b.High;
    }
    // The pad grows with the face count: 100 faces with a high sum of 2 widen both ends by 1e-10 *
    // 100 * 2 = 2e-8.
    const double pad = 1e-10 * static_cast<double>(plane.FNumFaces.size()) * high;
    return {low - pad, high + pad};
}

// The two largest planes first, chosen as TInfoPlane::SortPlanesByArea(planes, 2) chooses them.
// Only the planes that may reach the second largest low bound can be chosen: their areas are
// summed, the others' stand below every area (each is smaller than two of the planes).
void LargestTwoFirst(std::vector<TInfoPlane *> &planes)
{
    TPlaneAreas areas;
    areas.reserve(planes.size());
    boost::container::small_vector<TAreaBounds, 32> bounds;
    bounds.reserve(planes.size());
    TWorldVertices world;
    // These track the two largest low bounds: lows 5, 3, 4 leave first = 5 and second = 4. Two
    // planes then have at least area 4, so one whose high bound is below 4 cannot be among the two
    // largest. With a single plane second stays minus infinity.
    double first = -std::numeric_limits<double>::infinity(), second = first;
    for (TInfoPlane *plane : planes) {
        const Obj *mesh = plane->GetObj();
        const TAreaBounds b = mesh ? WorldAreaBounds(*plane, *mesh, world.Of(plane->FInfoObj, *mesh)) : TAreaBounds{0, 0};
        bounds.push_back(b);
        if (b.Low > first) {
            second = first;
            first = b.Low;
        } else if (b.Low > second) {
            second = b.Low;
        }
    }
    for (std::size_t i = 0; i < planes.size(); ++i) {
        const Obj *mesh = planes[i]->GetObj();
        if (!mesh) areas.push_back(0);
        else if (!MayReach(bounds[i], second)) areas.push_back(-std::numeric_limits<double>::infinity());
        else areas.push_back(WorldArea(*planes[i], *mesh, world.Of(planes[i]->FInfoObj, *mesh)));
    }
    // A selection sort stopped after two places. Areas 2, 7, 5 become 7, 2, 5 and then 7, 5, 2;
    // both lists are swapped together so that areas[k] still belongs to planes[k]. The strict
    // comparison lets the earlier plane win a tie.
    for (std::size_t j = 0; j < planes.size() && j < 2; ++j) {
        std::size_t best = j;
        for (std::size_t k = j + 1; k < planes.size(); ++k)
            if (areas[k] > areas[best]) best = k;
        std::swap(planes[j], planes[best]);
        std::swap(areas[j], areas[best]);
    }
}
}

// Each face's own-space area lies within its AreaBounds, so each plane's sum (rounded once per
// face, far less than the pad) within the sums of the bounds; only where those leave the answer
// open are the areas summed.
bool OwnAreasDifferBelow(const TInfoPlane &a, const TInfoPlane &b, double limit)
{
    const auto bounds = [](const TInfoPlane &plane, double &low, double &high) {
        low = high = 0;
        const Obj *mesh = plane.GetObj();
        if (!mesh) return;
        for (int32_t f : plane.FNumFaces) {
            const ObjFace &face = mesh->faces[static_cast<std::size_t>(f)];
            const TAreaBounds one = AreaBounds(Position(*mesh, face.a), Position(*mesh, face.b), Position(*mesh, face.c));
            low += one.Low;
            high += one.High;
        }
        const double pad = 1e-10 * static_cast<double>(plane.FNumFaces.size()) * std::fabs(high);
        low -= pad;
        high += pad;
    };
    double aLow, aHigh, bLow, bHigh;
    bounds(a, aLow, aHigh);
    bounds(b, bLow, bHigh);
    // Beyond the difference's own rounding.
    const double margin = 1e-12 + 1e-15 * (std::fabs(aHigh) + std::fabs(bHigh));
    // Both one-sided differences must stay under the limit. With limit 0.0005, a in 0.5000..0.5001
    // and b in 0.5002..0.5003 give at most 0.0003, so the answer is true without summing.
    if (aHigh - bLow < limit - margin && bHigh - aLow < limit - margin) return true;
    // Here the ranges are further apart than the limit: a from 0.600 and b up to 0.598 leave a gap
    // of 0.002, more than 0.0005.
    if (aLow - bHigh > limit + margin || bLow - aHigh > limit + margin) return false;
    return std::fabs(a.GetArea(false) - b.GetArea(false)) < limit;
}

void ClassifyPanel(TInfoFurnitureNode *node)
{
    // Cleared before any return, so a leaf that fails a later test keeps no panel or edge planes
    // from an earlier run.
    node->Planes.clear();
    node->PlanesPanel.clear();
    node->PlanesEdge.clear();
    // Sized once: a read classifies every node it makes, and a board has dozens of edge planes.
    std::size_t planes = 0;
    for (const auto &record : node->InfoObjs) planes += record->Planes.size();
    node->Planes.reserve(planes);
    for (const auto &record : node->InfoObjs) record->CollectPlanes(node->Planes);
    if (node->Planes.empty()) return;
    for (TInfoPlane *plane : node->Planes) plane->FPlaneKind = TInfoPlane::KindNone;
    LargestTwoFirst(node->Planes);
    // Such a leaf keeps its type and has its planes in Planes alone, all of KindNone.
    if (node->Planes.size() <= 4) return;
    TInfoPlane *a = node->Planes[0], *b = node->Planes[1];
    D3DVECTOR n = a->FNormal;
    Normalize3(n);
    D3DVECTOR between;
    SubtractVectors3(between, b->FPoint, a->FPoint);
    // The distance between the two planes along the unit normal: points at heights 0 and 0.016
    // give 0.016, whichever plane comes first.
    const double thickness = std::fabs(static_cast<double>(DotProduct3(n, between)));
    const double extent = NodeExtent(node, n);
    // The extent must match the thickness, so nothing may stick out past the main faces: 0.020
    // against 0.016 fails. Written as a negated whole, the test also returns when a value is not a
    // number.
    if (!(b->IsParallel(*a) && thickness > 0.0002 && std::fabs(extent - thickness) < 0.0002)) return;
    b->FPlaneKind = a->FPlaneKind = TInfoPlane::KindFace;
    // Both lists sized once for every plane they may take: the face list no longer grows from two.
    node->PlanesPanel.reserve(node->Planes.size());
    // The second largest plane goes first, so PlanesPanel[0] is b and PlanesPanel[1] is a.
    node->PlanesPanel.push_back(b);
    node->PlanesPanel.push_back(a);
    node->PlanesEdge.reserve(node->Planes.size() - 2);
    for (std::size_t i = 2; i < node->Planes.size(); ++i) {
        TInfoPlane *p = node->Planes[i];
        // The axes are set before the width is read, because that width is compared with the
        // thickness, which is measured along the main faces' normal.
        p->SetAxes(b->FNormal);
        const double w = p->GetWidth();
        // With thickness 0.016, a perpendicular plane 0.0162 wide is an edge. One 0.008 wide, or a
        // slanted one, joins the face list, and that third entry rules out the panel type below.
        if (p->IsPerpendicular(*b) && std::fabs(w - thickness) < 0.0005) {
            p->FPlaneKind = TInfoPlane::KindEdge;
            node->PlanesEdge.push_back(p);
        } else {
            p->FPlaneKind = TInfoPlane::KindFace;
            node->PlanesPanel.push_back(p);
        }
    }
    // A forced type or one already assigned is never replaced. An unassigned leaf that got this
    // far but is no panel becomes decor.
    if (node->ForcedType() == 0 && node->GetType() == TInfoFurnitureNode::TypeUnassigned) {
        if (node->PlanesPanel.size() == 2 && !node->PlanesEdge.empty() && OwnAreasDifferBelow(*a, *b, 0.0005))
            node->SetType(TInfoFurnitureNode::TypePanel);
        if (node->GetType() == TInfoFurnitureNode::TypeUnassigned) node->SetType(TInfoFurnitureNode::TypeDecor);
    }
}

namespace {
// One block for the whole program, so registering and unregistering pass the same address.
InfoJoints::TBlockMemoryJoint &JointBlock()
{
    static InfoJoints::TBlockMemoryJoint block;
    return block;
}

class TPanelAnalysis : public IInfoAnalysis {
public:
    void AnalyseNode(TInfoFurnitureNode &node, bool quick) override { AnalyseNodeParts(&node, quick); }
    // Returns a bare new record that the caller must take over; unlike AnalyseNodeParts, it
    // neither analyses it nor reads its materials.
    TInfoObj *MakeRecord(TInfoFurnitureNode &node, int part) override { return new TInfoObj(&node, part, TInfoObj::TForRead{}); }
    // The namespace must be spelled out: inside the class the plain name finds this method, not
    // the free function.
    void PanelTypeChanged(TInfoFurnitureNode &node, bool entering) override { InfoAnalysis::PanelTypeChanged(&node, entering); }
    void AnalyseJoints(TInfoFurnitureNode &node) override { InfoJoints::AnalyseNodeJoints(&node); }
    void DropUnboundJoints(TInfoFurnitureTree &tree) override
    {
        // The change flag is raised only when joints were really removed, and is not reset here.
        if (InfoJoints::RemoveUnboundJoints(&tree)) InfoFurniture::InfoTreeChanged = 1;
    }
    void NodeDestroying(TInfoFurnitureNode &node) override { InfoJoints::DeleteNodeJoints(&node); }
};
}

std::shared_ptr<const void> HoldJoints()
{
    // A weak pointer, so this static does not itself keep the block registered. Once the last hold
    // is gone, lock() yields null and the next call registers the block again.
    static std::weak_ptr<const void> held;
    if (std::shared_ptr<const void> hold = held.lock()) return hold;
    TInfoFurnitureNode::RegisterSubBlock(&JointBlock());
    // The deleter unregisters the block instead of deleting it, since the block is a static
    // object.
    std::shared_ptr<const void> hold(&JointBlock(), [](const void *) { TInfoFurnitureNode::UnregisterSubBlock(&JointBlock()); });
    held = hold;
    return hold;
}

IInfoAnalysis &PanelAnalysis()
{
    static TPanelAnalysis analysis;
    return analysis;
}

void ConnectPanelAnalysis(TInfoFurnitureTree &tree)
{
    tree.Parts.Analysis = &PanelAnalysis();
    // HoldJoints runs before the old hold is replaced, so connecting a tree again does not
    // unregister the block in between.
    tree.AnalysisHold = HoldJoints();
}

}

namespace InfoAnalysis {

// Curves are compared pairwise within one record, never across records.
void HideSharedEdges(TInfoFurnitureNode *leaf)
{
    for (const auto &record : leaf->InfoObjs) {
        std::vector<TInfoACurve *> curves;
        record->CollectCurveVector(curves, TInfoPolygon::CollectArcs | TInfoPolygon::CollectCurves);
        for (std::size_t i = 0; i < curves.size(); ++i)
            for (std::size_t j = i + 1; j < curves.size(); ++j) {
                bool reversed = false;
                if (!curves[i]->IsParallelCopy(*curves[j], reversed, VertexTolerance)) continue;
                const auto &a = curves[i]->FNumVerts, &b = curves[j]->FNumVerts;
                // The partner index relies on both runs having equally many vertices. With five
                // vertices last is 4, and a reversed copy pairs a[1] with b[3], a[2] with b[2] and
                // a[3] with b[1]. Runs of two vertices have no inner seam.
                const std::size_t last = a.size() - 1;
                // The seams between the two runs, their ends excepted.
                for (std::size_t k = 1; k < last; ++k) record->SetEdgeMark(0, a[k], b[reversed ? last - k : k]);
            }
    }
}

// Marks neighbouring vertices within one outline, so a seam between two outlines keeps its mark.
// The edge from the last vertex back to the first is marked only if the list repeats the first
// vertex at its end.
void ShowOutlineEdges(TInfoFurnitureNode *leaf)
{
    for (const auto &record : leaf->InfoObjs) {
        std::vector<TInfoPolygon *> outlines;
        record->CollectPolygons(outlines);
        for (TInfoPolygon *outline : outlines)
            for (std::size_t k = 1; k < outline->FNumVerts.size(); ++k)
                record->SetEdgeMark(1, outline->FNumVerts[k - 1], outline->FNumVerts[k]);
    }
}

}
