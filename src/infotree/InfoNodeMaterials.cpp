// Material groups of analysed meshes: plate and edge groups of panels, the node's material
// slotCount and the colour variant of a product.
#include "infotree/InfoAnalysis.h"
#include "framework/Translate.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoProgress.h"
#include "infotree/InfoTree.h"
#include "infotree/PanelAnalysis.h"
#include "scene/FurnitureBrush.h"
#include "scene/HierarchyTree.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <iterator>

using namespace InfoAnalysis;

namespace {
// A new group takes both names of the mesh's group that holds the plane's first face.
void CopyGroupNames(fmat &group, const TInfoPlane &plane, TFaceGroups *groups)
{
    const Obj *mesh = plane.GetObj();
    if (!mesh || plane.FNumFaces.empty()) return;
    const int32_t first = plane.FNumFaces.front();
    int32_t found = -1;
    if (groups) {
        found = groups->Of(*mesh, first);
    } else {
        for (int i = 0; i < mesh->materials.Count() && found < 0; ++i) {
            const auto &list = mesh->materials[i].indices;
            if (std::find(list.begin(), list.end(), first) != list.end()) found = i;
        }
    }
    if (found < 0) return;
    group.name = mesh->materials[found].name;
    group.textureName = mesh->materials[found].textureName;
}
}

namespace InfoAnalysis {

int32_t TFaceGroups::Of(const Obj &mesh, int32_t face)
{
    const auto inMesh = [&](int32_t f) { return f >= 0 && static_cast<std::size_t>(f) < mesh.faces.size(); };
    // A face outside the mesh can still be listed by a group: looked for as it is.
    if (!inMesh(face)) {
        int32_t i = 0;
        for (const fmat &group : mesh.materials) {
            if (std::find(group.indices.begin(), group.indices.end(), face) != group.indices.end()) return i;
            ++i;
        }
        return -1;
    }
    if (FMesh != &mesh) {
        FMesh = &mesh;
        FGroup.assign(mesh.faces.size(), -1);
        // Every group's faces in turn, the earlier group's entry written last.
        std::vector<const fmat *> groups;
        groups.reserve(static_cast<std::size_t>(std::max(mesh.materials.Count(), 0)));
        for (const fmat &group : mesh.materials) groups.push_back(&group);
        for (int32_t i = static_cast<int32_t>(groups.size()) - 1; i >= 0; --i)
            for (int32_t f : groups[static_cast<std::size_t>(i)]->indices)
                if (inMesh(f)) FGroup[static_cast<std::size_t>(f)] = i;
    }
    return FGroup[static_cast<std::size_t>(face)];
}

}

void TInfoPlane::PlanesToOneMaterial(const std::vector<TInfoPlane *> &planes, TFaceGroups *groups)
{
    if (planes.empty()) return;
    TInfoObj *owner = planes.front()->FInfoObj;
    fmat &group = owner->PendingMaterials.emplace_back();
    for (TInfoPlane *plane : planes)
        if (plane->FInfoObj == owner) group.indices.insert(group.indices.end(), plane->FNumFaces.begin(), plane->FNumFaces.end());
    CopyGroupNames(group, *planes.front(), groups);
}

void TInfoPlane::PlanesToMaterials(const std::vector<TInfoPlane *> &planes, TFaceGroups *groups)
{
    for (TInfoPlane *plane : planes) {
        fmat &group = plane->FInfoObj->PendingMaterials.emplace_back();
        group.indices.assign(plane->FNumFaces.begin(), plane->FNumFaces.end());
        CopyGroupNames(group, *plane, groups);
    }
}

void TInfoObj::ApplyPendingMaterials()
{
    if (PendingMaterials.empty()) return;
    Obj *mesh = GetObj();
    if (!mesh) {
        PendingMaterials.clear();
        return;
    }
    // Faces no pending group names (degenerate ones, planes of no list) stay in the group they
    // had: a face without group would not be drawn. Those groups follow the pending ones.
    std::vector<uint8_t> covered(mesh->faces.size(), 0);
    for (const fmat &group : PendingMaterials)
        for (int32_t f : group.indices)
            if (f >= 0 && static_cast<std::size_t>(f) < covered.size()) covered[static_cast<std::size_t>(f)] = 1;
    const auto left = [&](int32_t f) {
        return f >= 0 && static_cast<std::size_t>(f) < covered.size() && !covered[static_cast<std::size_t>(f)];
    };
    std::vector<fmat> kept;
    for (const fmat &group : mesh->materials) {
        if (std::none_of(group.indices.begin(), group.indices.end(), left)) continue;
        fmat &rest = kept.emplace_back();
        rest.name = group.name;
        rest.textureName = group.textureName;
        std::copy_if(group.indices.begin(), group.indices.end(), std::back_inserter(rest.indices), left);
    }
    // The mesh's groups are assigned over in place (the same values as new groups given these:
    // fmat's assignment clears `value` as a new group has it), their nodes and face lists' memory
    // kept; groups beyond these go.
    const std::size_t total = PendingMaterials.size() + kept.size();
    mesh->materials.SetCount(static_cast<int32_t>(total));
    auto target = mesh->materials.begin();
    for (const std::vector<fmat> *list : {&PendingMaterials, &kept})
        for (const fmat &group : *list) {
            *target = group;
            ++target;
        }
    // The record's face groups become the pending ones themselves (their lists handed over, not
    // copied), then the kept ones; the old face groups go with the pending list.
    FaceMaterials.swap(PendingMaterials);
    for (fmat &group : FaceMaterials) group.value = 0;
    FaceMaterials.insert(FaceMaterials.end(), kept.begin(), kept.end());

    TInfoFurnitureNode *node = Node();
    const IInfoCatalogue *catalogue = node ? node->TreeParts().Catalogue : nullptr;
    const TInfoFurnitureTree *tree = node ? node->GetTree() : nullptr;
    const TInfoFurnitureTree::TMaterialNames names = tree ? tree->RecordNames : TInfoFurnitureTree::TMaterialNames();
    if (node) node->PlateMaterials.reserve(node->PlateMaterials.size() + FaceMaterials.size());
    for (std::size_t i = 0; i < FaceMaterials.size() && node; ++i) {
        const fmat &group = FaceMaterials[i];
        PlateMaterial record;
        if (names.Plate.isEmpty()) {
            record.Name = catalogue ? catalogue->MaterialTextureFile(group.name) : QString();
            if (record.Name.isEmpty()) record.Name = group.textureName;
            if (group.name.startsWith(QLatin1Char('\n'))) record.Name = group.name.section(QLatin1Char('\n'), 1, 1);
        }
        const auto &plates = node->PlateMaterials;
        if ((!plates.empty() && !record.Name.isEmpty() && plates.front().Name == record.Name) || plates.size() == 1)
            record.ClassName = QStringLiteral("0");
        if (!names.Plate.isEmpty()) record.Name = names.Plate;
        if (!names.Edge.isEmpty() && i != 0) record.Name = names.Edge;
        node->PlateMaterials.push_back(record);
    }
    PendingMaterials.clear();
    Materials.SetCount(static_cast<uint32_t>(mesh->materials.Count()));
    Materials.ReadFromObject();
}

// ---------------------------------------------------------------- the node's groups and slotCount

void TInfoFurnitureNode::ClearPlateMaterials()
{
    PlateMaterials.clear();
    for (const auto &record : InfoObjs) record->PendingMaterials.clear();
}

void TInfoFurnitureNode::BindEdgePlanes()
{
    NK_CHECK_TEXT(PlanesPanel.size() > 1, "PlanesPanel.size() > 1");
    std::vector<TInfoACurve *> edges;
    PlanesPanel.front()->CollectCurveVector(
        edges, TInfoPolygon::CollectArcs | TInfoPolygon::CollectSegments | TInfoPolygon::CollectCurves);
    std::vector<TInfoPlane *> rest = PlanesEdge;
    // Every edge plane ends in at most one new group of its record: room for them at once.
    for (TInfoPlane *plane : rest) {
        std::vector<fmat> &pending = plane->FInfoObj->PendingMaterials;
        pending.reserve(pending.size() + rest.size());
    }
    if (edges.empty()) {
        TInfoPlane::PlanesToMaterials(rest);
        return;
    }
    TEdgePlaneList waiting(rest, PlanesPanel.front()->FInfoObj);
    for (TInfoACurve *edge : edges) edge->TakeEdgePlanes(waiting);
    // An edge plane no contour edge touched keeps a group of its own rather than none.
    TInfoPlane::PlanesToMaterials(waiting.Planes, &waiting.Groups);
}

void TInfoFurnitureNode::RebuildMaterialGroups()
{
    if (FIsGroup) return;
    for (const auto &record : InfoObjs) record->ApplyPendingMaterials();
    // The mesh is made again now, even inside an analysis.
    FUpdateGeometry = true;
    if (!FTree) {
        Update();
        return;
    }
    const int depth = std::exchange(FTree->AnalyseDepth, 0);
    try {
        Update();
    } catch (...) {
        FTree->AnalyseDepth = depth;
        throw;
    }
    FTree->AnalyseDepth = depth;
}

uint32_t TInfoFurnitureNode::GetMaterialCount() const
{
    if (FIsGroup || InfoObjs.empty()) return 0;
    const Obj *mesh = InfoObjs.front()->GetObj();
    return mesh ? static_cast<uint32_t>(mesh->materials.Count()) : 0;
}

QString TInfoFurnitureNode::GetMaterialName(int32_t slot) const
{
    if (FIsGroup || InfoObjs.empty() || slot < 0) return {};
    const Obj *mesh = InfoObjs.front()->GetObj();
    return mesh && slot < mesh->materials.Count() ? mesh->materials[slot].name : QString();
}

void TInfoFurnitureNode::SetMaterial(const QString &name, int32_t slot)
{
    if (FVisible) RenameSlot(name, slot);
}

void TInfoFurnitureNode::RenameSlot(const QString &name, int32_t slot)
{
    if (FIsGroup || InfoObjs.empty() || slot < 0) return;
    Obj *mesh = InfoObjs.front()->GetObj();
    if (!mesh || slot >= mesh->materials.Count() || mesh->materials[slot].name == name) return;
    fmat &group = mesh->materials[slot];
    group.name = name;
    // The slot takes the name too: the next update gives the mesh the slots' materials.
    if (TInfoMaterials &list = InfoObjs.front()->Materials; uint32_t(slot) < list.Count()) list.Get(uint32_t(slot))->Name() = name;
    const IInfoCatalogue *catalogue = TreeParts().Catalogue;
    group.textureName = catalogue ? catalogue->MaterialTextureFile(name) : QString();
    if (FNode)
        if (CFurnitureBrush *data = FNode->GetData(); data && data->pData) data->pData->AddMaterialName(name, group.textureName);
    FUpdateMesh = true;
}

void TInfoFurnitureNode::SetEdgeMaterials(const QString &name)
{
    const auto count = static_cast<int32_t>(GetMaterialCount());
    for (int32_t slot = 1; slot < count; ++slot) SetMaterial(name, slot);
}

namespace InfoAnalysis {

void PanelTypeChanged(TInfoFurnitureNode *node, bool entering)
{
    if (node->PlanesPanel.size() < 2) return;
    if (entering)
        TInfoPlane::PlanesToOneMaterial(node->PlanesPanel);
    else
        TInfoPlane::PlanesToMaterials(node->PlanesPanel);
    node->BindEdgePlanes();
    node->RebuildMaterialGroups();
}

}

// Kept out of InfoMaterials.cpp: there GCC compiled that file's block readers worse with it
// (a tenth more instructions per field read).
std::unique_ptr<TInfoMaterial> TInfoMaterial::MakeForRead(TInfoMaterials *owner, std::optional<TReadStart> &model)
{
    if (!model) {
        auto slot = std::make_unique<TInfoMaterial>(owner);
        model.emplace(*slot);
        return slot;
    }
    return std::unique_ptr<TInfoMaterial>(new TInfoMaterial(owner, *model));
}
