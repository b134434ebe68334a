/*
 * Copies the engine's live scene into plain records that the scene conversion can read without the
 * engine's types. EngineSceneInput drives it: settings and camera first, then the application's
 * mesh list, then the tree of nodes, then the light table. TRecordMaker ties the mesh list and the
 * tree together through a map from engine mesh to record index, so a leaf names a record already
 * made instead of copying the mesh again. Geometry, materials and lamps are copied by value, while
 * texture pictures stay in the engine and are fetched later through a callback.
 */
#include "RtEngineScene.h"

#include "engine/Camera.h"
#include "engine/MyD3DApp.h"
#include "engine/TextureManager.h"
#include "scene/FurnitureBrush.h"
#include "scene/HierarchyTree.h"

#include <algorithm>
#include <unordered_map>

std::unique_ptr<TexMap> LoadEngineTexturePixels(const QString &name, CD3DApplication *app)
{
    std::vector<std::vector<uint32_t>> rows;
    if (name.isEmpty() || TextureManager::CopyTexturePixels(name, app, rows) != S_OK || rows.empty() ||
        rows.front().empty())
        return nullptr;
    // The first row sets the width and the rows are joined without padding, so pixel (x, y) lies
    // at y * width + x as long as all rows have equal length.
    auto map = std::make_unique<TexMap>();
    map->width = int32_t(rows.front().size());
    map->height = int32_t(rows.size());
    map->pixels.reserve(size_t(map->width) * size_t(map->height));
    for (const auto &row : rows)
        map->pixels.insert(map->pixels.end(), row.begin(), row.end());
    return map;
}

namespace rt_engine_scene {

Vector3 Vec(const D3DVECTOR &v) { return {v.x, v.y, v.z}; }
ColorRGB Colour(const D3DCOLORVALUE &c) { return {c.r, c.g, c.b}; }

// Direct3D multiplies row vectors, so the fourth matrix row is the translation; the fourth column
// is dropped because an affine transform does not need it.
Transform3x4 WorldOf(const D3DMATRIX &m)
{
    Transform3x4 t;
    t.row[0] = {m._11, m._12, m._13};
    t.row[1] = {m._21, m._22, m._23};
    t.row[2] = {m._31, m._32, m._33};
    t.row[3] = {m._41, m._42, m._43};
    return t;
}

// The group's triangles as the device draws them: its own list, else its slice of the mesh's.
std::vector<uint32_t> GroupIndices(const CD3DMesh &mesh, const MeshMaterialData &group, uint32_t &slice)
{
    if (group.Indices)
        return {group.Indices->begin(), group.Indices->begin() + std::min<size_t>(group.IndexCount, group.Indices->size())};
    // Groups without a list share the mesh's indices one after another: counts of 6 and 3 take
    // indices 0 to 5 and 6 to 8. A group with its own list returns above and leaves slice where it
    // was. The end is clamped to the mesh's index count, so a group past it comes out short or
    // empty.
    const uint32_t end = std::min<uint32_t>(slice + group.IndexCount, mesh.IndexCount());
    std::vector<uint32_t> out(mesh.Indices.begin() + std::min(slice, end), mesh.Indices.begin() + end);
    slice = end;
    return out;
}

TConvertMesh MeshRecord(const _COMPLEXMESH &entry)
{
    TConvertMesh out;
    out.lampBody = entry.IsFlag8;
    out.hidden = entry.IsHidden;
    CD3DMesh *mesh = entry.GetMesh();
    // The record is returned even without an engine mesh, so that record indices stay in step with
    // the application's list.
    if (!mesh)
        return out;
    out.world = WorldOf(mesh->Matrix);
    out.visible = mesh->Visible;
    out.castsShadows = mesh->CastsShadows;
    out.receivesShadows = mesh->ReceivesShadows;
    out.vertices.reserve(mesh->Vertices.size());
    for (const D3DVERTEX &v : mesh->Vertices)
        out.vertices.push_back({{v.x, v.y, v.z}, {v.nx, v.ny, v.nz}, v.tu, v.tv});
    // Carried from group to group by GroupIndices, so the groups must be visited in their stored
    // order.
    uint32_t slice = 0;
    const auto &made = mesh->Materials.Made();
    for (size_t g = 0; g < made.size() && g < mesh->MaterialCount; ++g) {
        const MeshMaterialData &m = made[g];
        TConvertGroup group;
        group.indices = GroupIndices(*mesh, m, slice);
        // A group without faces has no index list to convert.
        group.hasIndices = !group.indices.empty();
        group.glossiness = m.Glossiness;
        group.specularLevel = m.SpecLevel;
        group.transparency = m.Transparence;
        group.mirror = m.Mirrored;
        group.diffuse = Colour(m.Material.diffuse);
        group.specular = Colour(m.Material.specular);
        group.emissive = Colour(m.Material.emissive);
        group.absorption = {m.Absorption[0], m.Absorption[1], m.Absorption[2]};
        group.textureName = m.TextureName;
        out.groups.push_back(std::move(group));
    }
    return out;
}

class TRecordMaker {
public:
    explicit TRecordMaker(TConvertInput &input) : In(input) {}

    // The scene-mesh list first, in its order, so that loose meshes keep it.
    void AllMeshes(CMyD3DApp &app)
    {
        for (_COMPLEXMESH *entry : app.SceneMeshes) {
            // The size before push_back is the index of the record about to be added. An entry
            // listed twice gets two records, and emplace keeps the first index.
            Index.emplace(entry, int(In.meshes.size()));
            In.meshes.push_back(MeshRecord(*entry));
        }
    }

    TConvertNode Node(CFurnitureNode &node)
    {
        TConvertNode out;
        CFurnitureNode *child = node.GetChild();
        // A node that returns itself as its child is a leaf. A null child means an empty group,
        // which comes out with no children and mesh -1.
        if (child != &node) {
            for (; child; child = child->GetNext())
                out.children.push_back(Node(*child));
            return out;
        }
        CFurnitureBrush *data = node.GetData();
        _COMPLEXMESH *entry = data ? AsComplexMesh(data->m_pMesh) : nullptr;
        if (!entry)
            return out;
        auto found = Index.find(entry);
        if (found == Index.end()) {
            // A mesh outside the application's list still converts under its node.
            In.meshes.push_back(MeshRecord(*entry));
            // Here the record is already appended, hence the size less one. Entering it in the map
            // lets a second leaf with the same mesh reuse it.
            found = Index.emplace(entry, int(In.meshes.size()) - 1).first;
        }
        out.mesh = found->second;
        return out;
    }

private:
    TConvertInput &In;
    std::unordered_map<const _COMPLEXMESH *, int> Index;
};

}

TConvertCamera CameraRecord(const CCamera &camera)
{
    using rt_engine_scene::Vec;
    TConvertCamera c;
    c.eye = Vec(camera.m_vEye);
    c.target = Vec(camera.m_vTarget);
    c.up = Vec(camera.m_vUp);
    c.fov = camera.m_fFOV;
    return c;
}

TConvertInput EngineSceneInput(const TEngineSceneSources &sources)
{
    using namespace rt_engine_scene;
    TConvertInput in;
    in.virtualLight = sources.VirtualLight;
    in.vertexNormals = sources.VertexNormals;
    in.lightBrightness = sources.LightBrightness;
    in.bufferWidth = sources.BufferWidth;
    in.bufferHeight = sources.BufferHeight;
    in.texturePath = sources.TexturePath;
    CMyD3DApp *app = sources.App;
    // Without an application only the settings above are filled: the lists stay empty and
    // texturePixels is unset.
    if (!app)
        return in;
    in.texturePixels = [app](const QString &name) { return LoadEngineTexturePixels(name, app); };
    // An orthographic camera traces in perspective (identical parallel rays would meet nothing
    // the picture could show).
    if (CCamera *camera = app->GetViewCamera(uint32_t(std::max(app->ActiveView, 0))))
        in.camera = CameraRecord(*camera);
    TRecordMaker maker(in);
    maker.AllMeshes(*app);
    for (CFurnitureNode *n = sources.FirstNode; n; n = n->GetNext())
        in.roots.push_back(maker.Node(*n));
    for (size_t slot = 0; slot < app->Lights.size(); ++slot) {
        const D3DLIGHT7 *l = app->Lights[slot].get();
        if (!l)
            continue;
        TConvertLight light;
        // Empty slots are skipped but the numbering keeps their gaps: lamps in slots 0 and 2 keep
        // 0 and 2, which is what ShadowLampSlots is matched against.
        light.slot = int(slot);
        light.type = l->dltType;
        light.position = Vec(l->dvPosition);
        light.direction = Vec(l->dvDirection);
        light.ambient = Colour(l->dcvAmbient);
        light.attenuation[0] = l->dvAttenuation0;
        light.attenuation[1] = l->dvAttenuation1;
        light.attenuation[2] = l->dvAttenuation2;
        light.theta = l->dvTheta;
        light.phi = l->dvPhi;
        light.falloff = l->dvFalloff;
        const auto &shadows = sources.ShadowLampSlots;
        light.castsShadows = std::find(shadows.begin(), shadows.end(), int32_t(slot)) != shadows.end();
        in.lights.push_back(light);
    }
    return in;
}

TConvertNode EngineNodeInput(CFurnitureNode &node, TConvertInput &input)
{
    // This maker starts with an empty map, so the node's meshes are appended to whatever the input
    // already holds. The returned indices are valid only together with this input.
    rt_engine_scene::TRecordMaker maker(input);
    return maker.Node(node);
}
