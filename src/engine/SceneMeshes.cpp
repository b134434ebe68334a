// Scene meshes: the engine's entries built from the multi-part objects of the scene tree,
// and the materials they take from the object, the catalogue or the project list.
#include "engine/HitTests.h"
#include "engine/MyD3DApp.h"
#include "engine/ProjectMaterials.h"
#include "engine/SceneDrawing.h"
#include "engine/TextureManager.h"
#include "framework/Error.h"
#include "framework/Translate.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureTree.h"
#include "scene/HierarchyTree.h"
#include "scene/Shkaf.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <emmintrin.h>

namespace {
int materialNameCounter = 0;

D3DCOLORVALUE FromBytes(const uint8_t *rgb, float alpha) { return {rgb[0] / 255.0f, rgb[1] / 255.0f, rgb[2] / 255.0f, alpha}; }

}

QString MaterialKeyOfName(const QString &name)
{
    if (name.size() <= 1 || !name.startsWith(QLatin1Char('\n')))
        return name;
    const QStringList lines = name.split(QLatin1Char('\n'));
    // "\nA\nB\n": the text between the second and third line feeds.
    return lines.size() >= 4 ? lines[2] : QString();
}

// -- the scene tree's view of an entry

void _COMPLEXMESH::GetMeshBounds(D3DVECTOR &minimum, D3DVECTOR &maximum) const
{
    // The box of a mesh still to be built is its part's: the built mesh adds only copies.
    if (pendingPart_) {
        StartEmptyBox(minimum, maximum);
        for (const ObjVertex &v : pendingPart_->vertices)
            WidenBox(minimum, maximum, {v.x, v.y, v.z});
        return;
    }
    ::GetMeshBounds(GetMesh(), minimum, maximum);
}

int _COMPLEXMESH::MaterialCount() const { return MeshMaterials() ? int(MeshMaterials()->MaterialCount) : 0; }

MATERIALRECORD _COMPLEXMESH::GetMaterialRecord(int group) const
{
    MATERIALRECORD r;
    if (!MeshMaterials() || group < 0 || size_t(group) >= MeshMaterials()->Materials.size())
        return r;
    const MeshMaterialData &m = MeshMaterials()->Materials[size_t(group)];
    static_assert(sizeof(D3DMATERIAL7) == sizeof(r.Material));
    std::memcpy(r.Material, &m.Material, sizeof(r.Material));
    std::copy(std::begin(m.Absorption), std::end(m.Absorption), r.Absorption);
    r.Transparence = m.Transparence;
    r.Mirrored = m.Mirrored;
    r.Glossiness = m.Glossiness;
    r.SpecLevel = m.SpecLevel;
    r.IorBase = m.IorBase;
    return r;
}

void _COMPLEXMESH::SetMaterialRecord(int group, const MATERIALRECORD &r)
{
    if (!MeshMaterials() || group < 0)
        return;
    MeshMaterialData &m = MeshMaterials()->GetMaterial(uint32_t(group));
    std::memcpy(&m.Material, r.Material, sizeof(r.Material));
    std::copy(std::begin(r.Absorption), std::end(r.Absorption), m.Absorption);
    // The colours' alphas stay as stored: a file read and written again keeps its bytes.
    m.Transparence = r.Transparence;
    m.Mirrored = r.Mirrored;
    m.Glossiness = r.Glossiness;
    m.SpecLevel = r.SpecLevel;
    m.IorBase = r.IorBase;
}

TEXTURESTATE &_COMPLEXMESH::TextureState(int group)
{
    const size_t g = size_t(std::max(group, 0));
    if (g >= TextureStates.size())
        TextureStates.resize(g + 1);
    return TextureStates[g];
}

std::pair<bool, bool> _COMPLEXMESH::ShadowSwitches() const
{
    return mesh_ ? std::pair(mesh_->CastsShadows, mesh_->ReceivesShadows) : std::pair(true, true);
}

void _COMPLEXMESH::SetShadowSwitches(std::pair<bool, bool> switches)
{
    if (!mesh_) return;
    mesh_->CastsShadows = switches.first;
    mesh_->ReceivesShadows = switches.second;
}

void _COMPLEXMESH::SetWorldMatrix(const D3DMATRIX &world)
{
    if (MeshMaterials())
        MeshMaterials()->Matrix = world;
}

void _COMPLEXMESH::SetMaterialTexture(int group, const QString &textureName)
{
    if (!MeshMaterials() || group < 0)
        return;
    MeshMaterialData &m = MeshMaterials()->GetMaterial(uint32_t(group));
    if (!m.TextureName.isEmpty())
        TextureManager::ReleaseTexture(m.TextureName, App);
    m.TextureName = textureName.left(79);
    if (!m.TextureName.isEmpty() && Succeeded(TextureManager::CreateTexture(m.TextureName, App)))
        TextureManager::RestoreTexture(m.TextureName, App);
}

void _COMPLEXMESH::FlipFaces()
{
    if (!GetMesh())
        return;
    auto flip = [](std::vector<uint32_t> &list) {
        for (size_t k = 0; k + 3 <= list.size(); k += 3)
            std::swap(list[k], list[k + 2]);
    };
    flip(GetMesh()->Indices);
    for (MeshMaterialData &g : GetMesh()->Materials.Made()) {
        if (g.Indices)
            flip(*g.Indices);
        if (g.SavedIndices)
            flip(*g.SavedIndices);
    }
    GetMesh()->MarkChanged();
}

void _COMPLEXMESH::NegateNormals()
{
    if (!GetMesh())
        return;
    for (D3DVERTEX &v : GetMesh()->Vertices) {
        v.nx = -v.nx;
        v.ny = -v.ny;
        v.nz = -v.nz;
    }
    GetMesh()->MarkChanged();
}

QString _COMPLEXMESH::GroupName(int group) const
{
    return MeshMaterials() && group >= 0 && size_t(group) < MeshMaterials()->Materials.size() ? MeshMaterials()->Materials[size_t(group)].Name : QString();
}

QString _COMPLEXMESH::GroupTextureName(int group) const
{
    return MeshMaterials() && group >= 0 && size_t(group) < MeshMaterials()->Materials.size() ? MeshMaterials()->Materials[size_t(group)].TextureName
                                                                          : QString();
}

int _COMPLEXMESH::VertexCount() const { return GetMesh() ? int(GetMesh()->VertexCount()) : 0; }

void _COMPLEXMESH::GetVertexUV(int vertex, float &u, float &v) const
{
    if (!GetMesh() || vertex < 0 || size_t(vertex) >= GetMesh()->Vertices.size())
        return;
    u = GetMesh()->Vertices[size_t(vertex)].tu;
    v = GetMesh()->Vertices[size_t(vertex)].tv;
}

// -- building

namespace {
// Texture coordinates that were never made: vertices 0, 1 and the last one all at (0, 0).
bool Unmapped(const Obj &part)
{
    const auto &vs = part.vertices;
    auto zero = [](const ObjVertex &v) { return v.u == 0 && v.v == 0; };
    return !vs.empty() && zero(vs[0]) && zero(vs[std::min<size_t>(1, vs.size() - 1)]) && zero(vs.back());
}
}

namespace {
// Turns the crease split off while a wall is built and puts the switch back however the build
// ends: a face refused by a throw must not leave every later mesh unsplit.
class TNoCreaseSplit {
public:
    explicit TNoCreaseSplit(bool off) : saved_(CD3DMesh::NoCreaseSplit) { CD3DMesh::NoCreaseSplit = saved_ || off; }
    ~TNoCreaseSplit() { CD3DMesh::NoCreaseSplit = saved_; }
    TNoCreaseSplit(const TNoCreaseSplit &) = delete;
    TNoCreaseSplit &operator=(const TNoCreaseSplit &) = delete;

private:
    bool saved_;
};

static_assert(offsetof(ObjFace, a) == 0 && offsetof(ObjFace, b) == 4 && offsetof(ObjFace, c) == 8);

// Whether every face names vertices the mesh part has (a negative index is huge unsigned).
// Each face's three indices are compared in one step and the answer is taken once at the end:
// no branch per face. With the sign bit flipped, signed compares order unsigned values.
bool FacesInRange(const Obj &p)
{
    const size_t count = p.vertices.size();
    if (count > UINT32_MAX)
        return true; // every 32-bit index is below it
    if (count == 0)
        return p.faces.empty();
    const __m128i flip = _mm_set1_epi32(INT32_MIN);
    const __m128i last = _mm_xor_si128(_mm_set1_epi32(int32_t(uint32_t(count - 1))), flip);
    // a, b, c and the edge flags' word, which is left out at the end.
    const auto over = [&](const ObjFace &f) {
        return _mm_cmpgt_epi32(_mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i_u *>(&f)), flip), last);
    };
    __m128i beyond = _mm_setzero_si128(), beyond2 = _mm_setzero_si128();
    const ObjFace *f = p.faces.data(), *end = f + p.faces.size();
    // Four faces a step into two words: fewer steps, and the words do not wait for each other.
    for (; end - f >= 4; f += 4) {
        beyond = _mm_or_si128(beyond, _mm_or_si128(over(f[0]), over(f[1])));
        beyond2 = _mm_or_si128(beyond2, _mm_or_si128(over(f[2]), over(f[3])));
    }
    for (; f != end; ++f)
        beyond = _mm_or_si128(beyond, over(*f));
    beyond = _mm_or_si128(beyond, beyond2);
    return (_mm_movemask_ps(_mm_castsi128_ps(beyond)) & 0x7) == 0;
}

void PartBounds(CD3DMesh &mesh, const Obj &p)
{
    D3DVECTOR mn, mx;
    p.GetBounds(mn, mx);
    mesh.Centre = 0.5f * (mn + mx);
    mesh.Size = mx - mn;
}

// The vertices and triangles of a part whose faces are in range, with normals made where the
// part has none.
void BuildPartGeometry(CD3DMesh &mesh, const Obj &p)
{
    std::vector<D3DVERTEX> vertices(p.vertices.size());
    for (size_t i = 0; i < vertices.size(); ++i) {
        const ObjVertex &s = p.vertices[i];
        vertices[i] = {s.x, s.y, s.z, s.nx, s.ny, s.nz, s.u, s.v};
    }
    std::vector<uint32_t> indices(p.faces.size() * 3);
    uint32_t *out = indices.data();
    uint32_t largest = 0; // checked in the same walk (a negative index is huge unsigned)
    for (const ObjFace &f : p.faces) {
        // The parts wind the other way.
        out[0] = uint32_t(f.c);
        out[1] = uint32_t(f.b);
        out[2] = uint32_t(f.a);
        largest = std::max({largest, out[0], out[1], out[2]});
        out += 3;
    }
    mesh.SetGeometry(std::move(vertices), std::move(indices), largest);
    const ObjVertex &first = p.vertices.front(), &last = p.vertices.back();
    if (first.nx == 0 && first.ny == 0 && first.nz == 0 && last.nx == 0 && last.ny == 0 && last.nz == 0) {
        if (p.smoothingGroups && p.smoothingGroups->size() >= p.faces.size())
            mesh.SplitSmoothingGroups(*p.smoothingGroups);
        else
            mesh.SplitCreases();
        mesh.ComputeNormals();
    }
}

// Each material group's triangle list from the mesh part's face numbers.
void BuildGroupLists(CD3DMesh &mesh, const Obj &p)
{
    std::vector<uint32_t> faces;
    for (int g = 0; g < p.materials.Count(); ++g) {
        faces.clear();
        faces.reserve(p.materials[g].indices.size());
        for (int32_t f : p.materials[g].indices)
            if (f >= 0 && f < p.FaceCount())
                faces.push_back(uint32_t(f));
        mesh.SetMaterialFaces(uint32_t(g), &faces);
    }
}
}

HRESULT CMyD3DApp::BuildPartMesh(CD3DMesh *mesh, shkaf *object, int part)
{
    if (!mesh || !object || part < 0 || size_t(part) >= object->parts.size())
        return E_FAIL;
    const Obj &p = object->parts[size_t(part)];
    if (p.faces.empty() || p.vertices.empty() || !FacesInRange(p))
        return E_FAIL;
    BuildPartGeometry(*mesh, p);
    PartBounds(*mesh, p);
    return ApplyPartMaterials(mesh, object, part);
}

void _COMPLEXMESH::BuildGeometry() const
{
    const Obj &p = *pendingPart_;
    pendingPart_ = nullptr;
    CD3DMesh &mesh = *mesh_;
    {
        const TNoCreaseSplit noSplit(pendingNoCreaseSplit_);
        BuildPartGeometry(mesh, p);
    }
    BuildGroupLists(mesh, p);
    if (Edges)
        CDirect3DCanvas::FillMeshEdges(*Edges, p);
}

HRESULT CMyD3DApp::ApplyPartMaterials(CD3DMesh *mesh, shkaf *object, int part, bool lists)
{
    if (!mesh || !object || part < 0 || size_t(part) >= object->parts.size())
        return E_FAIL;
    Obj &p = object->parts[size_t(part)];
    // Records not made yet have no list and no texture.
    for (MeshMaterialData &g : mesh->Materials.Made()) {
        g.Indices.reset();
        g.IndexCount = 0;
        if (!g.TextureName.isEmpty())
            TextureManager::ReleaseTexture(g.TextureName, this);
    }
    mesh->Name = p.name.left(80);
    if (p.materials.Count() == 0) {
        fmat group;
        do {
            group.name = TranslateText(QStringLiteral("Материал")) + QStringLiteral(" №") +
                         QString::number(materialNameCounter++);
        } while (Materials.NameExists(group.name));
        for (int32_t f = 0; f < p.FaceCount(); ++f)
            group.indices.push_back(f);
        p.materials.Add(group);
    }
    if (object->materials.empty())
        object->materials.push_back({p.materials[0].name, QString(), {0, 0, 0, 255, 255, 255, 0, 0, 0, 0, 0}});
    for (int g = 0; g < p.materials.Count(); ++g) {
        fmat &group = p.materials[g];
        MeshMaterialData &m = mesh->GetMaterial(uint32_t(g), group.name);
        // A name spelt as stored (nearly always: the table is made from the groups) matches
        // without case folding.
        auto entry = std::find_if(object->materials.begin(), object->materials.end(), [&](const MaterialStruct &e) {
            return e.name == group.name || e.name.compare(group.name, Qt::CaseInsensitive) == 0;
        });
        if (entry != object->materials.end()) {
            group.textureName = entry->textureName;
            const auto &c = entry->colours;
            const float t = float(int8_t(c[10])) / 100;
            m.Material.ambient = FromBytes(&c[0], 1 - t);
            m.Material.diffuse = FromBytes(&c[3], 1 - t);
            m.Material.specular = FromBytes(&c[6], 1 - t);
            m.Material.emissive = {};
            m.Glossiness = float(int8_t(c[9])) / 100;
            m.Material.power = m.Glossiness;
            m.Transparence = t;
        }
        QString texture;
        if (!group.textureName.isEmpty() && Succeeded(TextureManager::CreateTexture(group.textureName, this))) {
            TextureManager::RestoreTexture(group.textureName, this);
            texture = group.textureName;
        }
        mesh->SetMaterial(uint32_t(g), m.Material, texture);
        m.Name = group.name;
    }
    mesh->MaterialCount = uint32_t(p.materials.Count());
    if (lists)
        BuildGroupLists(*mesh, p);
    return S_OK;
}

ISceneMesh *CMyD3DApp::AddComplexMesh(shkaf &object, uint32_t flags)
{
    if (object.parts.empty() || object.parts[0].faces.empty() || object.parts[0].vertices.empty())
        return nullptr;
    auto entry = std::make_unique<_COMPLEXMESH>();
    entry->App = this;
    entry->Flags = flags;
    const Obj &part = object.parts[0];
    // The first material record takes its group's name at once (ApplyPartMaterials names it so).
    entry->SetMesh(part.materials.Count() ? std::make_unique<CD3DMesh>(QStringLiteral("D3DMesh"), part.materials[0].name)
                                          : std::make_unique<CD3DMesh>(QStringLiteral("D3DMesh")));
    if (flags & 0x4)
        entry->Source = &object;
    entry->IsFlag8 = flags & 0x8;
    entry->NoDepth = flags & 0x10;
    for (int i = 0; i < 8; ++i)
        if (flags & (0x20u << i)) {
            entry->View = i;
            break;
        }
    entry->FlatColour = flags & 0x2000;
    entry->Excluded = flags & 0x4000;
    entry->NoTransform = flags & 0x8000;
    entry->NotFitted = flags & 0x10000;
    entry->NoShadow = flags & 0x20000;
    const bool wall = part.name == QLatin1String("Wall") || part.name == QLatin1String("\rWall");
    // Meshes whose texture coordinates are made here are built at once: the mapping reads the
    // texture states as they are now.
    if (!BuildMeshesAtOnce && !Unmapped(part)) {
        if (!FacesInRange(part))
            return nullptr;
        CD3DMesh *mesh = entry->MeshMaterials();
        PartBounds(*mesh, part);
        ApplyPartMaterials(mesh, &object, 0, false);
        entry->Edges = Canvas().AddEmptyMeshEdges(flags & ~0x8u, mesh);
        entry->DeferGeometry(&part, CD3DMesh::NoCreaseSplit || wall);
    } else {
        HRESULT built;
        {
            const TNoCreaseSplit noSplit(wall);
            built = BuildPartMesh(entry->GetMesh(), &object, 0);
        }
        if (!Succeeded(built))
            return nullptr; // a face names a vertex the mesh part does not have
        entry->Edges = Canvas().AddMeshEdges(&part, flags & ~0x8u, entry->GetMesh());
    }
    // Every state ends as the plain one of tile 1 (keeping the flag the mapping may set).
    TEXTURESTATE plain;
    plain.TileSizeU = plain.TileSizeV = 1;
    const bool unmapped = Unmapped(part);
    entry->TextureStates.resize(entry->MeshMaterials()->MaterialCount, unmapped ? TEXTURESTATE() : plain);
    _COMPLEXMESH *added = AddSceneMesh(std::move(entry));
    if (unmapped) {
        MapAllTextures(added);
        for (TEXTURESTATE &state : added->TextureStates) {
            const uint8_t spare = state.SpareFlag;
            state = plain;
            state.SpareFlag = spare;
        }
    }
    return added;
}

void CMyD3DApp::UpdateComplexMesh(_COMPLEXMESH *entry, shkaf *object, int part)
{
    NK_CHECK_TEXT(entry, "0 != iIndex");
    NK_CHECK_TEXT(object, "NULL != pShkaf");
    NK_CHECK_TEXT(part >= 0 && size_t(part) < object->parts.size(), "NULL != pShkaf->furn");
    const Obj &p = object->parts[size_t(part)];
    NK_CHECK_TEXT(!p.faces.empty(), "NULL != pShkaf->furn[ iF ].face");
    NK_CHECK_TEXT(!p.vertices.empty(), "NULL != pShkaf->furn[ iF ].vert");
    CD3DMesh &mesh = *entry->GetMesh();
    const bool copy = entry->Source && entry->Source != object && !entry->Source->parts.empty();
    for (size_t i = 0; i < p.vertices.size() && i < mesh.Vertices.size(); ++i) {
        const ObjVertex &s = p.vertices[i];
        mesh.Vertices[i].x = s.x;
        mesh.Vertices[i].y = s.y;
        mesh.Vertices[i].z = s.z;
        if (copy && i < entry->Source->parts[0].vertices.size())
            entry->Source->parts[0].vertices[i] = s;
        if (auto it = mesh.SplitVertices.find(int32_t(i)); it != mesh.SplitVertices.end())
            for (int32_t c : it->second)
                if (size_t(c) < mesh.Vertices.size()) {
                    D3DVERTEX &v = mesh.Vertices[size_t(c)];
                    v.x = s.x;
                    v.y = s.y;
                    v.z = s.z;
                    v.tu = s.u;
                    v.tv = s.v;
                }
    }
    mesh.ComputeNormals();
    if (copy) {
        entry->Source->materials = object->materials;
        entry->Source->parts[0].materials = p.materials;
    }
    ApplyPartMaterials(&mesh, object, part);
    mesh.MarkChanged();
    if (Unmapped(object->parts[0]))
        MapAllTextures(entry);
    // The object's box in the tree follows the new shape.
    if (Tree)
        if (CFurnitureNode *top = Tree->GetTopLevelNode(FindNodeByMesh(*Tree, entry)))
            Tree->UpdateNodeBounds(top);
}

void CMyD3DApp::RemoveComplexMesh(ISceneMesh *mesh)
{
    auto *entry = AsComplexMesh(mesh);
    if (!entry || !IsSceneMesh(entry))
        return;
    if (entry->MeshMaterials())
        for (const MeshMaterialData &g : entry->MeshMaterials()->Materials.Made())
            if (!g.TextureName.isEmpty())
                TextureManager::ReleaseTexture(g.TextureName, this);
    RemoveSceneMesh(entry);
}

void CMyD3DApp::RemoveComplexMeshes(const std::vector<ISceneMesh *> &meshes)
{
    // Each wanted mesh is looked up in the scene by address (compared, never followed: a stale
    // one is only not found) and goes in constant time, so the work follows the list given, not
    // the scene: a large scene emptied in runs stays linear.
    std::vector<_COMPLEXMESH *> gone;
    TIndexedList<const _COMPLEXMESH *> goneSet;
    for (ISceneMesh *mesh : meshes)
        if (IsSceneMesh(mesh) && !goneSet.Contains(mesh)) {
            auto *entry = static_cast<_COMPLEXMESH *>(mesh);
            gone.push_back(entry);
            goneSet.push_back(entry);
        }
    if (gone.empty())
        return;
    for (_COMPLEXMESH *entry : gone)
        if (entry->MeshMaterials())
            for (const MeshMaterialData &g : entry->MeshMaterials()->Materials.Made())
                if (!g.TextureName.isEmpty())
                    TextureManager::ReleaseTexture(g.TextureName, this);
    if (goneSet.Contains(PickResult)) {
        PickResult = nullptr;
        PickX = PickY = int32_t(0x80000000);
    }
    for (_COMPLEXMESH *entry : gone)
        SceneMeshes.Remove(entry);
    Shadows.ClearMeshes(); // volumes are rebuilt on the next shadowed frame
    std::erase_if(DeferredMeshes, [&goneSet](const _BLOCKEDOBJECT &b) { return goneSet.Contains(b.Mesh); });
    for (_COMPLEXMESH *entry : gone)
        if (OwnsMesh(entry)) {
            if (entry->Edges)
                Canvas().DeleteMeshEdges(entry->Edges);
            owned_.Remove(entry);
        }
    // The scene tree empties a closed project through here.
    if (SceneMeshes.empty())
        RestartFrameRates();
}

void CMyD3DApp::RestartFrameRates()
{
    // A new scene is measured again.
    FpsRing.fill(0);
    FrameRateIndex = 0;
    if (ReduceMode == 2)
        ReduceMode = 1;
}

void CMyD3DApp::RemoveAllComplexMeshes()
{
    RestartFrameRates();
    while (!SceneMeshes.empty())
        RemoveSceneMesh(SceneMeshes.back());
    Shadows.ClearMeshes();
}

void CMyD3DApp::HideMesh(ISceneMesh *mesh)
{
    // Only meshes of this application: a stale or foreign pointer is never written through.
    if (mesh && IsSceneMesh(mesh))
        AsComplexMesh(mesh)->IsHidden = true;
}

void CMyD3DApp::ShowMesh(ISceneMesh *mesh)
{
    if (mesh && IsSceneMesh(mesh))
        AsComplexMesh(mesh)->IsHidden = false;
}

bool CMyD3DApp::IsSceneMesh(const ISceneMesh *mesh) const
{
    return SceneMeshes.Contains(mesh);
}

void CMyD3DApp::RebindComplexMesh(ISceneMesh *mesh, CFurnitureNode *node)
{
    auto *entry = AsComplexMesh(mesh);
    if (!entry || !IsSceneMesh(entry))
        return;
    entry->Node = node;
    if (node && node->GetAbout() && entry->MeshMaterials())
        entry->MeshMaterials()->Matrix = node->GetAbout()->m_mWorld;
}

void CMyD3DApp::SetMeshColour(ISceneMesh *mesh, float red, float green, float blue)
{
    auto *entry = AsComplexMesh(mesh);
    if (!entry)
        return;
    // Colours come from project files: anything outside 0..1 (NaN included) is clamped first.
    auto channel = [](float c) { return c >= 0 ? (c <= 1 ? c : 1.0f) : 0.0f; };
    red = channel(red);
    green = channel(green);
    blue = channel(blue);
    auto byte = [](float c) { return uint32_t(c * 255) & 0xFF; };
    if (entry->Edges)
        entry->Edges->Colour = 0xFF000000 | byte(red) << 16 | byte(green) << 8 | byte(blue);
    if (entry->FlatColour && entry->MeshMaterials()) {
        MeshMaterialData &m = entry->MeshMaterials()->Materials[0];
        m.Material.diffuse = {red, green, blue, 1};
        m.Transparence = 1;
    }
}

// -- catalogue materials

void CMyD3DApp::ApplyCatalogueMaterials(CD3DMesh *mesh, bool decorLookup, int index)
{
    if (!mesh)
        return;
    ElemMat element; // reused through the run
    for (uint32_t i = 0; i < mesh->MaterialCount && i < mesh->Materials.size(); ++i) {
        if (index != -1 && uint32_t(index) != i)
            continue;
        MeshMaterialData &m = mesh->Materials[i];
        const QString source = m.Name;
        QString load;
        if (decorLookup) {
            if (source.startsWith(QLatin1Char('\n')))
                continue;
            const QString colour = Materials.DecorColourOf(source);
            load = colour.isEmpty() ? source : colour;
        } else {
            load = MaterialKeyOfName(source);
            const QStringList fields = source.split(QLatin1Char('\n'));
            if (fields.size() >= 4 && fields[2] == QLatin1String("-1"))
                load = QStringLiteral("-1");
        }
        bool apply = load.isEmpty() && !decorLookup;
        if (!load.isEmpty())
            if (auto found = Materials.Load(load)) {
                element = *found;
                apply = true;
            }
        if (!apply)
            continue;
        if (!m.TextureName.isEmpty())
            TextureManager::ReleaseTexture(m.TextureName, this);
        element.ToMeshMaterial(m);
        if (!m.TextureName.isEmpty() && Succeeded(TextureManager::CreateTexture(m.TextureName, this)))
            TextureManager::RestoreTexture(m.TextureName, this);
        m.Name = source;
    }
}

void CMyD3DApp::ApplySceneMaterials(ISceneMesh *mesh)
{
    if (mesh && IsSceneMesh(mesh)) RefreshFromSceneMaterials(AsComplexMesh(mesh)->MeshMaterials());
}

void CMyD3DApp::RefreshFromSceneMaterials(CD3DMesh *mesh)
{
    // Without project materials no record is reached (nor made).
    if (!mesh || ProjectMaterials().empty())
        return;
    for (MeshMaterialData &m : mesh->Materials)
        for (const ElemMat &e : ProjectMaterials())
            if (e.name == m.Name) {
                const QString texture = m.TextureName;
                e.ToMeshMaterial(m);
                m.TextureName = texture; // textures are not touched here
            }
}
