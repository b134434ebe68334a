// Copies of an analysis: record by record down to the contour edges, and the leaf's whole
// analysis kept apart from its node for the next leaf of the same model.
#include "infotree/AnalysedLeaf.h"
#include "infotree/InfoTree.h"
#include "infotree/InfoAnalysis.h"
#include "infotree/InfoNode.h"
#include "scene/FurnitureBrush.h"
#include "scene/HierarchyTree.h"

#include <algorithm>
#include <type_traits>
#include <utility>

// ---------------------------------------------------------------- records

void TInfoObj::CopyAnalysisOf(const TInfoObj &from)
{
    Clear();
    FaceMaterials = from.FaceMaterials;
    PendingMaterials = from.PendingMaterials;
    Planes.reserve(from.Planes.size());
    for (const auto &plane : from.Planes) AddPlane(plane->FPoint, plane->FNormal)->CopyOf(*plane);
    Materials.CopyValuesOf(from.Materials);
    FDueSlots = -1;
}

void TInfoPlane::CopyOf(const TInfoPlane &from)
{
    Clear();
    FPlaneKind = from.FPlaneKind;
    // Assigned, not normalised once more: the copy keeps every bit.
    FNormal = from.FNormal;
    FAxisX = from.FAxisX;
    FAxisY = from.FAxisY;
    FPoint = from.FPoint;
    FNumFaces = from.FNumFaces;
    FNumVerts = from.FNumVerts;
    FFigures.reserve(from.FFigures.size());
    for (const auto &figure : from.FFigures) AddFigure()->CopyOf(*figure);
}

void TInfoFigure::CopyOf(const TInfoFigure &from)
{
    Clear();
    FNumFaces = from.FNumFaces;
    FNumVerts = from.FNumVerts;
    FNormal = from.FNormal;
    FGenerateJoint = from.FGenerateJoint;
    FCenter = from.FCenter;
    FRadius = from.FRadius;
    FPolygons.reserve(from.FPolygons.size());
    for (const auto &polygon : from.FPolygons) AddPolygon()->CopyOf(*polygon);
}

void TInfoPolygon::CopyOf(const TInfoPolygon &from)
{
    Clear();
    FNumVerts = from.FNumVerts;
    // Each edge copied once, in chain order; the kind lists then name the same copies in their
    // own order. The straight segments share one block, as a build or a read makes them.
    // The copies stand at their originals' positions in the chain.
    FSegmentBlock.reserve(from.FSegments.size());
    FACurves.reserve(from.FACurves.size());
    for (const TInfoACurve *curve : from.FACurves) {
        // The three kinds of edge have no kinds below them: the kind tells the class.
        TInfoACurve *copy;
        const int32_t kind = curve->GetKind();
        if (kind == TInfoACurve::KindSegment && FSegmentBlock.size() < FSegmentBlock.capacity())
            copy = &FSegmentBlock.emplace_back(static_cast<const TInfoSegment &>(*curve));
        else if (kind == TInfoACurve::KindSegment) copy = new TInfoSegment(static_cast<const TInfoSegment &>(*curve));
        else if (kind == TInfoACurve::KindArc) copy = new TInfoArc(static_cast<const TInfoArc &>(*curve));
        else if (const auto *free = dynamic_cast<const TInfoCurve *>(curve)) copy = new TInfoCurve(*free);
        else copy = new TInfoACurve(*curve);
        copy->FInfoPolygon = this;
        FACurves.push_back(copy);
    }
    // A kind list names its edges in chain order as a build makes it: each is looked for from
    // just after the one before, and from the start only when the order differs.
    const auto mapList = [&](auto &to, const auto &list) {
        using T = std::remove_pointer_t<typename std::decay_t<decltype(list)>::value_type>;
        const std::size_t count = from.FACurves.size();
        to.reserve(list.size());
        std::size_t next = 0;
        for (const T *curve : list) {
            std::size_t at = count;
            for (std::size_t step = 0; step < count && at == count; ++step) {
                const std::size_t i = (next + step) % count;
                if (from.FACurves[i] == curve) at = i;
            }
            if (at == count) continue;
            to.push_back(static_cast<T *>(FACurves[at]));
            next = at + 1;
        }
    };
    mapList(FArcs, from.FArcs);
    mapList(FSegments, from.FSegments);
    mapList(FCurves, from.FCurves);
}

// ---------------------------------------------------------------- the leaf

namespace InfoAnalysis {
void CopyMesh(shkaf &to, const shkaf &from)
{
    to = from;
    for (std::size_t p = 0; p < to.parts.size(); ++p)
        for (int32_t g = 0; g < to.parts[p].materials.Count(); ++g)
            to.parts[p].materials[g].value = from.parts[p].materials[g].value;
}
}

namespace {
template <class T> QByteArray ImageOf(const TRecordArray<T> &records)
{
    return QByteArray(reinterpret_cast<const char *>(records.data()), qsizetype(records.size() * sizeof(T)));
}

template <class T> void ViewImage(TRecordArray<T> &records, const QByteArray &image)
{
    const auto *at = reinterpret_cast<const unsigned char *>(image.constData());
    const std::size_t n = std::size_t(image.size()) / sizeof(T);
    if (n > 0 && !records.View(image, at, n)) records.assign(reinterpret_cast<const T *>(at), reinterpret_cast<const T *>(at) + n);
}

shkaf *MeshOf(const TInfoFurnitureNode &node)
{
    CFurnitureNode *engine = node.GetEngineNode();
    CFurnitureBrush *data = engine && engine->IsChild() ? engine->GetData() : nullptr;
    return data ? data->pData.get() : nullptr;
}
}

bool TAnalysedLeaf::AnalysisIsPlain(const TInfoFurnitureTree *tree)
{
    return !tree || (tree->ForcedNodeType == 0 && tree->SlotNames.IsEmpty());
}

std::unique_ptr<TAnalysedLeaf> TAnalysedLeaf::Take(TInfoFurnitureNode &node, TModelKey key)
{
    const shkaf *mesh = MeshOf(node);
    if (!mesh || node.IsGroup() || !node.IsAnalysed() || node.InfoObjs.empty() || !AnalysisIsPlain(node.GetTree())) return nullptr;
    std::unique_ptr<TAnalysedLeaf> leaf(new TAnalysedLeaf);
    leaf->FKey = std::move(key);
    InfoAnalysis::CopyMesh(leaf->FShell, *mesh);
    for (Obj &part : leaf->FShell.parts) {
        leaf->FRecordsOfParts.push_back({ImageOf(part.faces), ImageOf(part.vertices), part.smoothingGroups});
        // A copy of the shell copies no records; the smoothing groups go with the faces.
        part.faces.clear();
        part.vertices.clear();
        part.smoothingGroups.reset();
    }
    // The records are kept without a node: nothing asks them about a mesh until they are copied.
    for (const auto &record : node.InfoObjs) {
        auto kept = std::make_unique<TInfoObj>(nullptr, record->Part(), TInfoObj::TForRead{});
        kept->CopyAnalysisOf(*record);
        leaf->FRecords.push_back(std::move(kept));
    }
    const auto placesOf = [&](const std::vector<TInfoPlane *> &planes, std::vector<TPlaneAt> &places) {
        for (const TInfoPlane *plane : planes)
            for (uint32_t r = 0; r < node.InfoObjs.size(); ++r) {
                const auto &list = node.InfoObjs[r]->Planes;
                const auto at = std::find_if(list.begin(), list.end(), [&](const auto &p) { return p.get() == plane; });
                if (at != list.end()) places.push_back({r, static_cast<uint32_t>(at - list.begin())});
            }
    };
    placesOf(node.Planes, leaf->FPlanes);
    placesOf(node.PlanesPanel, leaf->FPlanesPanel);
    placesOf(node.PlanesEdge, leaf->FPlanesEdge);
    leaf->FType = node.FType;
    leaf->FAxes[0] = node.FAxisX;
    leaf->FAxes[1] = node.FAxisY;
    leaf->FAxes[2] = node.FAxisZ;
    leaf->FPlateMaterials = node.PlateMaterials;
    return leaf;
}

TAnalysedLeaf::~TAnalysedLeaf() = default;

void TAnalysedLeaf::GiveTo(TInfoFurnitureNode &node) const
{
    shkaf *mesh = MeshOf(node);
    if (!mesh) return;
    InfoAnalysis::CopyMesh(*mesh, FShell);
    for (std::size_t p = 0; p < mesh->parts.size() && p < FRecordsOfParts.size(); ++p) {
        Obj &part = mesh->parts[p];
        const TPartRecords &kept = FRecordsOfParts[p];
        ViewImage(part.faces, kept.Faces);
        ViewImage(part.vertices, kept.Vertices);
        if (!part.faces.empty()) part.smoothingGroups = kept.SmoothingGroups;
    }
    node.FIsGroup = false;
    node.InfoObjs.clear();
    for (const auto &kept : FRecords) {
        node.InfoObjs.emplace_back(new TInfoObj(&node, kept->Part(), TInfoObj::TForRead{}));
        node.InfoObjs.back()->CopyAnalysisOf(*kept);
    }
    const auto planesAt = [&](const std::vector<TPlaneAt> &places, std::vector<TInfoPlane *> &planes) {
        planes.clear();
        planes.reserve(places.size());
        for (const TPlaneAt &at : places) planes.push_back(node.InfoObjs[at.Record]->Planes[at.Plane].get());
    };
    planesAt(FPlanes, node.Planes);
    planesAt(FPlanesPanel, node.PlanesPanel);
    planesAt(FPlanesEdge, node.PlanesEdge);
    node.FType = FType;
    // A panel's axes, worked out as its slots were mapped.
    node.FAxisX = FAxes[0];
    node.FAxisY = FAxes[1];
    node.FAxisZ = FAxes[2];
    node.TakeKindOfName();
    node.PlateMaterials = FPlateMaterials;
    node.FIsAnalysed = true;
    if (node.FOrigin == 0) node.FOrigin = 1;
}
