/*
 * Lets the information tree read and change the meshes of the engine through two stateless
 * interfaces, one for vertices and one for material groups. Every call starts from an information
 * node, follows it to the mesh entry of its engine leaf and checks the group index before touching
 * anything. Nodes without a mesh and indices out of range are therefore ordinary input: setters do
 * nothing, and getters return an empty or default value.
 */
#include "regimes/SlotEngine.h"

#include "engine/MyD3DApp.h"
#include "engine/NodeMaterials.h"
#include "engine/TextureManager.h"
#include "infotree/InfoMaterials.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoTree.h"
#include "scene/FurnitureBrush.h"
#include "scene/HierarchyTree.h"

namespace Regime {

namespace {
_COMPLEXMESH *EntryOf(TInfoFurnitureNode *node)
{
    // Only a child node has brush data to look at; for any other node the result is null.
    CFurnitureNode *leaf = node ? node->GetEngineNode() : nullptr;
    CFurnitureBrush *data = leaf && leaf->IsChild() ? leaf->GetData() : nullptr;
    return data ? AsComplexMesh(data->m_pMesh) : nullptr;
}

// The group of the node's engine mesh, when the mesh has it.
MeshMaterialData *GroupOf(_COMPLEXMESH *entry, int32_t index)
{
    CD3DMesh *mesh = entry ? entry->GetMesh() : nullptr;
    if (!mesh || index < 0 || size_t(index) >= mesh->Materials.size()) return nullptr;
    // Points into the mesh's own material list, so it should be used at once and not kept across a
    // change of that list.
    return &mesh->Materials[size_t(index)];
}

// The render mesh's vertices of one group, as its slice of the draw list names them.
std::vector<TRenderVertex> GroupVertices(CD3DMesh &mesh, int32_t group)
{
    std::vector<TRenderVertex> out;
    if (group < 0 || size_t(group) >= mesh.Materials.size()) return out;
    const std::vector<uint32_t> &draw = mesh.DrawIndices();
    const uint32_t begin = mesh.GroupStart(uint32_t(group));
    // A group ends where the next one starts, and the last one ends with the draw list. With
    // starts 0 and 6 and nine indices, group 1 covers entries 6 to 8.
    const uint32_t end = size_t(group) + 1 < mesh.Materials.size() ? mesh.GroupStart(uint32_t(group) + 1) : uint32_t(draw.size());
    for (uint32_t k = begin; k < end && k < draw.size(); ++k) {
        // Indices past the vertex array are skipped. A vertex shared by several triangles is added
        // once for each use.
        if (draw[k] >= mesh.VertexCount()) continue;
        const D3DVERTEX &v = mesh.Vertices[draw[k]];
        out.push_back({{v.x, v.y, v.z}, v.tu, v.tv});
    }
    return out;
}

CFurnitureTree *SceneOf(TInfoFurnitureNode *node) { return node->GetTree() ? node->GetTree()->SceneTree() : nullptr; }

class TInfoTreeRenderMeshes : public IInfoRenderMeshes {
public:
    std::optional<std::vector<TRenderVertex>> GroupVertices(TInfoFurnitureNode &node, int32_t group) const override
    {
        _COMPLEXMESH *entry = EntryOf(&node);
        CD3DMesh *mesh = entry ? entry->GetMesh() : nullptr;
        // No mesh gives no value at all, while a mesh without this group gives an empty list, so a
        // caller can tell the two apart.
        if (!mesh) return std::nullopt;
        return Regime::GroupVertices(*mesh, group);
    }
};

class TInfoTreeMeshGroups : public IInfoMeshGroups {
public:
    bool HasMesh(TInfoFurnitureNode &node) const override { return EntryOf(&node) != nullptr; }
    void SetGroup(TInfoFurnitureNode &node, int32_t index, const QString &name, const QString &texture) const override
    {
        _COMPLEXMESH *entry = EntryOf(&node);
        MeshMaterialData *group = GroupOf(entry, index);
        if (!group) return;
        // A texture the manager cannot find is set again even if its name is unchanged.
        const bool missing = !texture.isEmpty() && !TextureManager::FindTexture(texture, entry->App);
        // The name is compared by its first 79 characters; otherwise a longer name would never
        // equal a stored name cut to that length and would be set again on each call.
        if (group->TextureName != texture.left(79) || missing) entry->SetMaterialTexture(index, texture);
        group->Name = name;
    }
    void SetGroupView(TInfoFurnitureNode &node, int32_t index, const TInfoMaterial::TDataView &view) const override
    {
        _COMPLEXMESH *entry = EntryOf(&node);
        if (!GroupOf(entry, index)) return;
        // The record is read first and then changed, so whatever the view does not set keeps its
        // present value.
        MATERIALRECORD record = entry->GetMaterialRecord(index);
        view.ToMeshMaterial(record);
        entry->SetMaterialRecord(index, record);
    }
    std::optional<TEXTURESTATE> GetTextureState(TInfoFurnitureNode &node, int32_t index) const override
    {
        _COMPLEXMESH *entry = EntryOf(&node);
        CFurnitureTree *scene = SceneOf(&node);
        // Without a group or a scene the answer is a default state, not an empty optional.
        if (!GroupOf(entry, index) || !scene) return TEXTURESTATE{};
        return GetNodeTextureState(entry->App, *scene, node.GetEngineNode(), index);
    }
    void SetTextureState(TInfoFurnitureNode &node, int32_t index, const TEXTURESTATE &state) const override
    {
        _COMPLEXMESH *entry = EntryOf(&node);
        CFurnitureTree *scene = SceneOf(&node);
        if (!GroupOf(entry, index) || !scene) return;
        SetNodeTextureState(entry->App, *scene, node.GetEngineNode(), index, state);
    }
    void MapTexture(TInfoFurnitureNode &node, int32_t index, const int16_t *kind, const D3DVECTOR *u,
                    const D3DVECTOR *v) const override
    {
        _COMPLEXMESH *entry = EntryOf(&node);
        if (!GroupOf(entry, index) || !entry->App) return;
        // A null `kind` keeps the mapping axes as they are and only repeats the mapping.
        if (kind) entry->App->SetTextureMappingAxes(entry, index, uint16_t(*kind), u, v);
        entry->App->MapTexture(entry, index);
    }
};
}

const IInfoRenderMeshes &InfoTreeRenderMeshes()
{
    // Built on the first call and shared from then on, so callers may keep the reference.
    static const TInfoTreeRenderMeshes meshes;
    return meshes;
}

const IInfoMeshGroups &InfoTreeMeshGroups()
{
    static const TInfoTreeMeshGroups groups;
    return groups;
}

}
