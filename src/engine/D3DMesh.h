#pragma once
// The renderable mesh of one scene object: one vertex array, a 32-bit triangle index list
// and material groups, each drawn with its own material, texture and transparency.
#include "engine/EngineMath.h"
#include "engine/RenderDevice.h"

#include <QString>

#include <boost/container/small_vector.hpp>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class CMyD3DApp;
class CEnvironmentMap;

// The engine's vertex: position, normal, texture coordinates.
struct D3DVERTEX {
    float x = 0, y = 0, z = 0;
    float nx = 0, ny = 0, nz = 0;
    float tu = 0, tv = 0;
};
static_assert(sizeof(D3DVERTEX) == 32);

struct MeshMaterialData {
    // Named "Unknown" and the next number of the process-wide count.
    MeshMaterialData();
    // Named "Unknown" and a number taken from the count before.
    explicit MeshMaterialData(int defaultNumber);
    // Named by its maker, who would set that name at once: no default name is made to be dropped.
    explicit MeshMaterialData(const QString &name) : Name(name) {}

    D3DMATERIAL7 Material;
    float Absorption[4] = {1, 1, 1, 0};
    QString TextureName; // file name without folder, at most 79 characters; empty = untextured
    uint32_t IndexCount = 0;
    // The group's own triangle list; without one the group draws its slice of the mesh's
    // list (after the slices of the groups before it).
    std::optional<std::vector<uint32_t>> Indices;
    float Transparence = 0;
    float Mirrored = 0;
    float Glossiness = 0;
    float SpecLevel = 0;
    float IorBase = 1.05f;
    QString Name;
    std::optional<std::vector<uint32_t>> SavedIndices; // the other list (tessellation)
    uint32_t SavedIndexCount = 0;
    uint32_t WrapFlags = 0;

    bool IsTranslucent() const { return std::fabs(Transparence) > 0.00001f; }
};

// The material records of a mesh. A mesh comes with eight, and most use one or two: each
// record takes the number of its default name when the list is made (as if made then), but is
// made only when it is first reached. Reaching a record (index, front, iteration) makes it and
// the ones before it; records not made yet are defaults (no faces, no texture), which is what
// Made() leaves out. References stay valid while the list does not grow past its size. The
// first eight records are held in the list itself: a mesh's records take no block of their own.
class TMeshMaterialList {
public:
    using TRecords = boost::container::small_vector<MeshMaterialData, 8>;
    using iterator = TRecords::iterator;
    using const_iterator = TRecords::const_iterator;

    explicit TMeshMaterialList(size_t count);

    size_t size() const { return FCount; }
    bool empty() const { return FCount == 0; }
    MeshMaterialData &operator[](size_t i) { return Reach(i); }
    const MeshMaterialData &operator[](size_t i) const { return Reach(i); }
    MeshMaterialData &front() { return Reach(0); }
    const MeshMaterialData &front() const { return Reach(0); }
    iterator begin() { MakeAll(); return FMade.begin(); }
    iterator end() { MakeAll(); return FMade.end(); }
    const_iterator begin() const { MakeAll(); return FMade.cbegin(); }
    const_iterator end() const { MakeAll(); return FMade.cend(); }
    // Record i, made (when it is the next to be made) with `name` in place of its default name,
    // for a caller who names it at once; its number stays taken, as if it had been made named so.
    MeshMaterialData &ReachNamed(size_t i, const QString &name);
    // Growing makes every record first; the new ones take the next numbers of the count.
    void resize(size_t count);
    void assign(size_t count, const MeshMaterialData &value);

    // The records made so far, the first ones of the list.
    TRecords &Made() { return FMade; }
    const TRecords &Made() const { return FMade; }

private:
    MeshMaterialData &Reach(size_t i) const;
    void MakeAll() const;

    mutable TRecords FMade;
    size_t FCount = 0;
    int FFirstNumber = 0; // the default name number of record 0
};

class CD3DMesh {
public:
    explicit CD3DMesh(const QString &name = QString());
    // With the first material record named `firstGroupName` (the caller names it so at once).
    CD3DMesh(const QString &name, const QString &firstGroupName);
    ~CD3DMesh();
    CD3DMesh(const CD3DMesh &) = delete;
    CD3DMesh &operator=(const CD3DMesh &) = delete;

    bool Visible = true, CastsShadows = true, ReceivesShadows = true;
    QString Name;
    D3DMATRIX Matrix = IdentityMatrix();
    bool HasGeometry = false;
    std::vector<D3DVERTEX> Vertices;
    std::vector<uint32_t> Indices;
    uint32_t MaterialCount = 1;
    TMeshMaterialList Materials;
    // For each vertex from before the crease split, the indices of its copies.
    std::map<int32_t, std::vector<int32_t>> SplitVertices;
    D3DVECTOR Centre, Size;
    std::vector<D3DVERTEX> TessVertices;
    bool Tessellated = false;
    bool SmoothingSplit = false;
    // The reflection map of the mesh (shared: one cube map may serve several meshes) and the
    // vertices with the reflected view directions of its cube map.
    std::shared_ptr<CEnvironmentMap> EnvironmentMap;
    std::vector<TCubeVertex> CubeVertices;

    uint32_t VertexCount() const { return uint32_t(Vertices.size()); }
    uint32_t IndexCount() const { return uint32_t(Indices.size()); }

    // Sets both arrays and HasGeometry; indices at or past the vertex count are refused.
    void SetGeometry(std::vector<D3DVERTEX> vertices, std::vector<uint32_t> indices);
    // The same for a caller that found the largest index while making the list (one walk).
    void SetGeometry(std::vector<D3DVERTEX> vertices, std::vector<uint32_t> indices, uint32_t largestIndex);

    MeshMaterialData &GetMaterial(uint32_t group);
    // The same, a record made now named `name` (which the caller gives it at once).
    MeshMaterialData &GetMaterial(uint32_t group, const QString &name);
    void SetMaterial(uint32_t group, const D3DMATERIAL7 &material, const QString &textureName);
    // With faces: the group gets faces f as indices 3f..3f+2; without: a copy of the mesh's list.
    void SetMaterialFaces(uint32_t group, const std::vector<uint32_t> *faces);

    void SplitCreases();
    void SplitSmoothingGroups(const std::vector<int32_t> &groupPerTriangle);
    HRESULT ComputeNormals();
    // Subdivides triangles larger than targetArea; with cull only those facing `viewDir`
    // (a world direction from eye to target).
    void Tessellate(float targetArea, bool cull, const D3DVECTOR &viewDir);
    // The render's extra triangulation: every triangle cut so that no edge is longer than
    // `largestEdge` (metres); marks the mesh subdivided. Drawn after UseSubdivided(true).
    void Subdivide(float largestEdge, int mode);
    bool Subdivided = false;
    void UseSubdivided(bool on);

    // Whether the group is drawn with its reflection now: reflections on, a map held, the
    // group reflecting, and no reflection nested in another (inside a planar reflection only
    // cube maps show, inside a cube map nothing).
    bool UsesEnvironmentMap(const CMyD3DApp &app, uint32_t group) const;
    // Draws the groups on the application's device: pass -1 all, 0 opaque, 1 translucent.
    HRESULT Render(CMyD3DApp *app, int pass, const D3DCOLORVALUE *overrideColour);

    // The draw list of the groups: every group's indices one after another, as the device
    // uploads them, and the first index of each group in it.
    const std::vector<uint32_t> &DrawIndices();
    uint32_t GroupStart(uint32_t group);

    // Changes of the vertex or index sets bump the version; the device rebuilds its
    // buffers when its copy is older.
    uint64_t Version() const { return version_; }
    void MarkChanged() { ++version_; drawListVersion_ = 0; }
    // Tells this mesh from every other of the process, also from one made later at the same
    // address (caches keyed by it never mistake a new mesh for a freed one).
    uint64_t Serial() const { return serial_; }
    std::unique_ptr<TDeviceResource> Device; // buffers on the device, rebuilt in place
    uint64_t DeviceVersion = 0;

    // Process-wide switches of the mesh unit.
    static CD3DMesh *ExcludedMesh;
    static bool NoCreaseSplit;
    static constexpr uint32_t CreaseSplitLimit = 10000;

private:
    // Cuts each triangle of every group into K x K (K from `divisions`; K <= 1 leaves it whole).
    void SubdivideTriangles(const std::function<int(const D3DVERTEX &, const D3DVERTEX &, const D3DVERTEX &)> &divisions);
    void TakeGeometry(std::vector<D3DVERTEX> vertices, std::vector<uint32_t> indices);
    uint64_t serial_;
    // The reflection pass of a group after its draw: the cube map over it, or the mirrored
    // scene into its mark and the mirror blended over that.
    void DrawReflection(CMyD3DApp &app, uint32_t group, uint32_t start, uint32_t count, const TextureContainer *texture);
    uint64_t version_ = 1;
    uint64_t drawListVersion_ = 0;
    std::vector<uint32_t> drawIndices_;
    std::vector<uint32_t> groupStarts_;
};
