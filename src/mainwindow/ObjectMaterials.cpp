/*
 * Finds and changes the material groups of the selected objects' leaves. Collect stores leaf keys,
 * At turns a key back into a node, and MeshGroups picks the groups of its mesh that have
 * triangles. Groups joins these with a scope and a name into the list of targets that the
 * placement and material methods work on. Collect has to run first, and CurrentElement and
 * CurrentSegment select the target of the two narrower scopes.
 */
#include "mainwindow/ObjectMaterials.h"

#include "engine/NodeMaterials.h"
#include "engine/TextureManager.h"
#include "infotree/InfoMaterials.h"
#include "infotree/InfoAnalysis.h"
#include "infotree/InfoNode.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureBrush.h"
#include "scene/FurnitureTree.h"
#include "scene/NodeObjects.h"
#include "scene/Shkaf.h"

#include <algorithm>
#include <cfloat>

namespace ObjectMaterials {

namespace {
// Null for a missing node, a group node or a leaf without a brush.
_COMPLEXMESH *EntryOf(CFurnitureNode *leaf)
{
    CFurnitureBrush *data = leaf && leaf->IsChild() ? leaf->GetData() : nullptr;
    return data ? AsComplexMesh(data->m_pMesh) : nullptr;
}

// The slots of the leaf's first analysis record named `item` take the decor `name`; false when
// the leaf has no such slot (then its mesh groups are changed by name). The slots keep the
// decor with the project and record the change for undo. A panel's face takes the decor in
// place of its plate; its edge bands keep theirs.
bool AssignThroughSlots(CFurnitureNode *leaf, const QString &item, const QString &name)
{
    TInfoFurnitureNode *node = GetInfoNode(leaf);
    TInfoObj *record = node ? node->GetObject(0) : nullptr;
    if (!record) return false;
    const bool panel = node->GetType() == TInfoFurnitureNode::TypePanel;
    bool any = false;
    for (uint32_t i = 0; i < record->Materials.Count(); ++i) {
        TInfoMaterial *slot = record->Materials.Get(i);
        // A panel's slot 0 is its face and the later ones are skipped. If the name sits on an edge
        // band alone, no slot matches, the result is false and ChangeMaterial goes on to the mesh
        // groups.
        if (slot->Name() != item || (panel && i > 0)) continue;
        slot->SetMaterial(name);
        any = true;
    }
    return any;
}

bool IsServiceObject(CFurnitureNode *leaf)
{
    return leaf->HasAbout() && leaf->GetAbout()->m_Product.name.startsWith(QLatin1Char('\n'));
}

// Field n of a record of fields separated by line feeds (field 0 follows the first one); a
// field not closed by a line feed is empty.
QString Field(const QString &name, int n)
{
    // In "\nA\n5\nB\n" field 0 is "A", field 1 is "5" and field 2 is "B". Each pass steps just
    // past the next line feed, so after n + 1 passes start is at field n.
    int start = 0;
    for (int i = 0; i <= n; ++i) {
        start = name.indexOf(QLatin1Char('\n'), start);
        if (start < 0) return {};
        ++start;
    }
    const int end = name.indexOf(QLatin1Char('\n'), start);
    return end < 0 ? QString() : name.mid(start, end - start);
}

void AddDistinct(QStringList &names, const QStringList &more)
{
    for (const QString &n : more)
        if (!names.contains(n)) names << n;
}
}

QString ItemText(const QString &name)
{
    // "\na\n-1\nb\nc\n" has code "-1" and field 3 "c", which gives "Нет материала(c)". An ordinary
    // code is returned without the brackets.
    if (name == QLatin1String("-1")) return QStringLiteral("Не определён");
    if (!name.startsWith(QLatin1Char('\n'))) return name;
    const QString code = Field(name, 1);
    const QString text = QLatin1Char('(') + Field(name, 3) + QLatin1Char(')');
    if (code == QLatin1String("-1")) return QStringLiteral("Нет материала") + text;
    if (code == QLatin1String("-2") || code == QLatin1String("-3")) return QStringLiteral("Нет кромки") + text;
    return code;
}

// The first of equal texts stays in its place, and the index refers to the shortened list: from a,
// b, a, c with c selected the answer is 2, not 3.
int RemoveDuplicateItems(QStringList &items, const QString &selected)
{
    QStringList kept;
    for (const QString &item : items)
        if (!kept.contains(item)) kept << item;
    items = kept;
    return int(items.indexOf(selected));
}

// Replaces the former list, which stays empty without a tree. CurrentElement and CurrentSegment
// are not touched, so they have to be set again for the new list.
void TMaterialElements::Collect()
{
    FKeys.clear();
    if (!FTree) return;
    shkaf parts;
    std::vector<CFurnitureNode *> leaves;
    // Only the leaves are used; the gathered parts are dropped on return.
    CollectObjects(*FTree, parts, leaves, true);
    for (CFurnitureNode *leaf : leaves)
        if (!IsServiceObject(leaf)) FKeys.push_back(leaf->GetKey());
}

bool TMaterialElements::Forget(int32_t key)
{
    const auto it = std::find(FKeys.begin(), FKeys.end(), key);
    if (it == FKeys.end()) return false;
    FKeys.erase(it);
    // Keeps the index within the list: with three leaves and the last one current, removing a leaf
    // moves 2 to 1; removing the only leaf gives -1, no current element.
    if (CurrentElement >= Count()) CurrentElement = Count() - 1;
    return true;
}

bool TMaterialElements::DropRemoved()
{
    const std::size_t before = FKeys.size();
    // Without a tree every key counts as removed.
    FKeys.erase(std::remove_if(FKeys.begin(), FKeys.end(), [this](int32_t key) { return !FTree || !FTree->FindNodeByKey(key); }),
                FKeys.end());
    if (CurrentElement >= Count()) CurrentElement = Count() - 1;
    return FKeys.size() != before;
}

CFurnitureNode *TMaterialElements::At(int i) const
{
    if (!FTree || i < 0 || i >= Count()) return nullptr;
    CFurnitureNode *node = FTree->FindNodeByKey(FKeys[std::size_t(i)]);
    // A key that now belongs to a group node is refused as well, since callers expect a leaf with
    // a brush.
    return node && node->IsChild() ? node : nullptr;
}

int TMaterialElements::IndexOfMesh(const ISceneMesh *mesh) const
{
    // A null mesh ends the loop at once, so it cannot match a leaf that has no mesh.
    for (int i = 0; mesh && i < Count(); ++i)
        if (CFurnitureNode *leaf = At(i); leaf && leaf->GetData()->m_pMesh == mesh) return i;
    return -1;
}

// A segment number is a position in this result, not a group index: with index counts 12, 0, 6 the
// result is {0, 2}, and segment 1 is mesh group 2.
std::vector<int> TMaterialElements::MeshGroups(int i) const
{
    // The mesh holds a group for every material index of the scene; only those with
    // triangles are the element's segments.
    std::vector<int> groups;
    _COMPLEXMESH *entry = EntryOf(At(i));
    if (!entry) return groups;
    const CD3DMesh &mesh = *entry->GetMesh();
    for (std::size_t g = 0; g < mesh.Materials.size(); ++g)
        if (mesh.Materials[g].IndexCount > 0) groups.push_back(int(g));
    return groups;
}

QStringList TMaterialElements::GroupNames(int i) const
{
    QStringList names;
    _COMPLEXMESH *entry = EntryOf(At(i));
    // The entry may be null here, but MeshGroups is then empty and the loop body does not run.
    for (int g : MeshGroups(i)) names << entry->GetMesh()->Materials[std::size_t(g)].Name;
    return names;
}

QStringList TMaterialElements::DistinctNames() const
{
    QStringList names;
    for (int i = 0; i < Count(); ++i) AddDistinct(names, GroupNames(i));
    return names;
}

QStringList TMaterialElements::DistinctNames(int i) const
{
    QStringList names;
    AddDistinct(names, GroupNames(i));
    return names;
}

// For a segment the name is ignored and at most one group comes back; the other scopes compare
// names. Both indices are checked at each call, so a stale one yields an empty list.
std::vector<TMaterialElements::TGroup> TMaterialElements::Groups(TScope scope, const QString &item, bool firstOnly) const
{
    std::vector<TGroup> groups;
    if (scope == TScope::Segment) {
        const std::vector<int> mesh = MeshGroups(CurrentElement);
        if (CurrentSegment >= 0 && std::size_t(CurrentSegment) < mesh.size())
            groups.push_back({At(CurrentElement), mesh[std::size_t(CurrentSegment)]});
        return groups;
    }
    const int first = scope == TScope::Element ? CurrentElement : 0;
    const int last = scope == TScope::Element ? CurrentElement : Count() - 1;
    // With no current element first becomes 0 while last stays -1, so nothing is visited.
    for (int i = std::max(first, 0); i <= last; ++i) {
        CFurnitureNode *leaf = At(i);
        if (!leaf) continue;
        const CD3DMesh &mesh = *EntryOf(leaf)->GetMesh();
        for (int g : MeshGroups(i)) {
            if (mesh.Materials[std::size_t(g)].Name != item) continue;
            groups.push_back({leaf, g});
            if (firstOnly) return groups;
        }
    }
    return groups;
}

TEXTURESTATE TMaterialElements::Placement(TScope scope, const QString &item) const
{
    const std::vector<TGroup> groups = Groups(scope, item, true);
    if (groups.empty() || !FTree) return {};
    return GetNodeTextureState(FApp, *FTree, groups[0].Leaf, groups[0].Group);
}

void TMaterialElements::SetPlacement(TScope scope, const QString &item, const TEXTURESTATE &placement)
{
    if (!FTree) return;
    for (const TGroup &g : Groups(scope, item, scope == TScope::Element))
        SetNodeTextureState(FApp, *FTree, g.Leaf, g.Group, placement);
}

void TMaterialElements::Refill(MeshMaterialData &group, const ElemMat &element) const
{
    // The old texture is released first, because filling the group overwrites the name it is held
    // under.
    if (!group.TextureName.isEmpty()) TextureManager::ReleaseTexture(group.TextureName, FApp);
    element.ToMeshMaterial(group);
    // The new texture is restored only once its creation has succeeded.
    if (!group.TextureName.isEmpty() && Succeeded(TextureManager::CreateTexture(group.TextureName, FApp)))
        TextureManager::RestoreTexture(group.TextureName, FApp);
}

bool TMaterialElements::ChangeMaterial(TScope scope, const QString &item, const ElemMat &element,
                                       const TEXTURESTATE &placement)
{
    if (!FTree || !FApp) return false;
    // The targets are gathered before anything changes, since the changes below replace the very
    // name they are found by.
    const std::vector<TGroup> groups = Groups(scope, item, false);
    if (groups.empty()) return false;
    MeshMaterialData record;
    element.ToMeshMaterial(record);
    if (scope == TScope::Segment) {
        const TGroup &g = groups[0];
        // The placement goes in first, so that its sizes are there to be kept when the angle and
        // offsets are cleared after the mapping.
        SetNodeTextureState(FApp, *FTree, g.Leaf, g.Group, placement);
        _COMPLEXMESH *entry = EntryOf(g.Leaf);
        Refill(entry->GetMesh()->Materials[std::size_t(g.Group)], element);
        FApp->MapTexture(entry, g.Group);
        // The new texture starts unturned at its origin; its sizes and stretch stay.
        TEXTURESTATE back = GetNodeTextureState(FApp, *FTree, g.Leaf, g.Group);
        back.Angle = back.OffsetU = back.OffsetV = 0;
        SetNodeTextureState(FApp, *FTree, g.Leaf, g.Group, back);
        return true;
    }
    // The groups of the old name take the element, then its name; the leaf's part follows.
    std::vector<CFurnitureNode *> leaves;
    // A leaf with several matching groups is listed once, because the steps below go through all
    // its groups themselves.
    for (const TGroup &g : groups)
        if (std::find(leaves.begin(), leaves.end(), g.Leaf) == leaves.end()) leaves.push_back(g.Leaf);
    for (CFurnitureNode *leaf : leaves) {
        // An analysed leaf changes through its slots, which keep the material with the project
        // and give it its catalogue colours and placement.
        if (AssignThroughSlots(leaf, item, element.name)) continue;
        CD3DMesh &mesh = *EntryOf(leaf)->GetMesh();
        // Groups without triangles are refilled too, unlike in the target list.
        for (MeshMaterialData &m : mesh.Materials)
            if (m.Name == item) Refill(m, element);
        // The object's material groups are matched by name: their order is not the mesh's.
        if (CFurnitureBrush *data = leaf->GetData(); data && !data->pData->parts.empty()) {
            Obj &part = data->pData->parts[0];
            for (int k = 0; k < part.materials.Count(); ++k)
                if (part.materials[k].name == item) {
                    part.materials[k].name = element.name;
                    part.materials[k].textureName = record.TextureName;
                }
        }
        // Runs after the refill and so looks for the new name. Groups of this leaf that already
        // bore that name take the placement as well.
        for (std::size_t g = 0; g < mesh.Materials.size(); ++g)
            if (mesh.Materials[g].Name == element.name && mesh.Materials[g].IndexCount > 0)
                SetNodeTextureState(FApp, *FTree, leaf, int(g), placement);
    }
    return true;
}

bool TMaterialElements::SegmentBox(D3DVECTOR &min, D3DVECTOR &max, D3DMATRIX &world) const
{
    // A segment is found by its number, so the name passed does not matter.
    const std::vector<TGroup> segment = Groups(TScope::Segment, QString(), true);
    if (segment.empty()) return false;
    CD3DMesh &mesh = *EntryOf(segment[0].Leaf)->GetMesh();
    const uint32_t group = uint32_t(segment[0].Group);
    const std::vector<uint32_t> &list = mesh.DrawIndices();
    const uint32_t start = mesh.GroupStart(group);
    // The group's range is cut to the length of the index list, so the loop cannot read past its
    // end.
    const uint32_t end = std::min<std::size_t>(start + mesh.Materials[group].IndexCount, list.size());
    // Starts inside out, so that the first vertex replaces both corners. Vertices (1, 0, 0) and
    // (3, 2, 0) give min (1, 0, 0) and max (3, 2, 0).
    min = {FLT_MAX, FLT_MAX, FLT_MAX};
    max = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
    bool any = false;
    for (uint32_t k = start; k < end; ++k) {
        if (list[k] >= mesh.Vertices.size()) continue;
        const D3DVERTEX &v = mesh.Vertices[list[k]];
        min = {std::min(min.x, v.x), std::min(min.y, v.y), std::min(min.z, v.z)};
        max = {std::max(max.x, v.x), std::max(max.y, v.y), std::max(max.z, v.z)};
        any = true;
    }
    // The box is not transformed; the caller has to apply this matrix. If no vertex was counted
    // the result is false and the corners keep their starting values.
    world = mesh.Matrix;
    return any;
}

}
