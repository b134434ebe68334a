#pragma once
// The multi-part object (`shkaf`): mesh parts (`Obj`) with vertices, faces, material groups
// (`fmat`), smoothing groups and a name, and a table of the materials used (`MaterialStruct`).
// Its byte image (int32 NumFurn, the parts, the table) travels inside leaf contents and openings.
#include "geometry/D3DMath.h"
#include "scene/MyArray.h"
#include "scene/RecordArray.h"

#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace InfoFurniture { class TMemoryCursor; }
namespace SceneImage { class TTextCache; }

// Stored vertex: position, texture u v, normal (the engine's vertex puts the normal first).
// Records have alignment 1 so that an object can read them where a file image holds them, at
// any offset: take members by value (never `float &` or `&v.x`).
struct [[gnu::packed]] ObjVertex {
    float x = 0, y = 0, z = 0;
    float u = 0, v = 0;
    float nx = 0, ny = 0, nz = 0;
};
static_assert(sizeof(ObjVertex) == 32 && alignof(ObjVertex) == 1);

// Stored face: three vertex indices, the visibility of edges a-b, b-c, c-a, and four words
// that the 3DS code fills and this code carries unchanged. Alignment 1, as the vertex.
struct [[gnu::packed]] ObjFace {
    int32_t a = 0, b = 0, c = 0;
    uint8_t visibleAB = 1, visibleBC = 1, visibleCA = 1, unused = 0;
    int32_t extra[3] = {0, 0, 0};
    int32_t last = 1;

    // The other winding: a and c change places, and so do the flags of the edges a-b and b-c.
    void Reverse()
    {
        const int32_t first = a;
        a = c;
        c = first;
        std::swap(visibleAB, visibleBC);
    }
};
static_assert(sizeof(ObjFace) == 32 && alignof(ObjFace) == 1);

// One material group of a mesh: the faces that use a material.
struct fmat {
    QString name;
    QString textureName;
    int32_t value = 0;               // carried by the image; not taken over by copies
    std::vector<int32_t> indices;    // faces of this mesh that use it

    fmat() = default;
    fmat(const fmat &other) : name(other.name), textureName(other.textureName), indices(other.indices) {}
    fmat &operator=(const fmat &other)
    {
        value = 0;
        name = other.name;
        textureName = other.textureName;
        indices = other.indices;
        return *this;
    }
    bool operator==(const fmat &other) const
    {
        return name == other.name && textureName == other.textureName && indices == other.indices;
    }
};

// One mesh part.
class Obj {
public:
    TRecordArray<ObjFace> faces;      // read from a project: left in the file's image until changed
    TRecordArray<ObjVertex> vertices;
    CMyArray<fmat> materials;
    std::optional<std::vector<int32_t>> smoothingGroups;  // one value per face, or none
    QString name;

    Obj() = default;
    Obj(const Obj &other) { *this = other; }
    Obj &operator=(const Obj &other);
    Obj(Obj &&) noexcept = default;
    Obj &operator=(Obj &&) noexcept = default;

    int32_t FaceCount() const { return static_cast<int32_t>(faces.size()); }
    int32_t VertexCount() const { return static_cast<int32_t>(vertices.size()); }
    int32_t MaterialCount() const { return materials.Count(); }

    // Box of the vertex positions; starts from the largest float, so no vertices give an empty box.
    void GetBounds(D3DVECTOR &minimum, D3DVECTOR &maximum) const;
    // Positions become TransformPoint(position, m); normals stay. Returns the vertex count.
    int32_t TransformVertices(const D3DMATRIX &m);
};

// An entry of the object's material table. The eleven colour bytes belong to the 3DS code.
struct MaterialStruct {
    QString name;
    QString textureName;
    std::array<uint8_t, 11> colours{0, 0, 0, 255, 255, 255, 0, 0, 0, 0, 0};
};

class shkaf {
public:
    std::vector<Obj> parts;                 // NumFurn + 1 parts
    std::vector<MaterialStruct> materials;  // last material + 1 entries

    shkaf() = default;
    shkaf(const shkaf &) = default;
    shkaf &operator=(const shkaf &) = default;
    shkaf(shkaf &&) noexcept = default;
    shkaf &operator=(shkaf &&) noexcept = default;
    // One part (NumFurn 0) from the source's part at index, with the source's table.
    shkaf(const shkaf &source, int partIndex);

    int32_t NumFurn() const { return static_cast<int32_t>(parts.size()) - 1; }
    int32_t LastMaterial() const { return static_cast<int32_t>(materials.size()) - 1; }

    void ClearMaterialNames() { materials.clear(); }
    // Rebuilds the table from the material groups of every part, first occurrence of a name wins.
    void ApplyMaterialNames();
    // Appends an entry with the two names unless an entry of that name exists.
    void AddMaterialName(const QString &name, const QString &textureName);
    // Box of one part as (min x, y, z, max x, y, z), starting from +1000000 / -1000000.
    void GetPartBounds(int partIndex, float box[6]) const;

    // Vertex operations. A part index p of 0 or more names one part, a negative one every part.
    // Scales about the origin so that the box of part p takes each given size above 0.001
    // (width along x, depth along z, height along y); an axis on which that box has no
    // extent keeps scale 1.
    void ScaleTo(float width, float depth, float height, int p);
    void MoveMinToOrigin(int p);                    // the minimum corner of part p to the origin
    void MoveTo(float x, float y, float z, int p);  // ... and then by (x, y, z)
    void RotateY(float angle, int p);               // about the vertical axis through the origin
    void Mirror(bool flipX, bool flipY, bool flipZ);
    void ReverseFaces();                            // a and c exchanged, edges ab and bc too
    void ClearVertexTails();                        // normal z and texture u, v become 0
    // Moves part p so that its minimum corner takes each given coordinate; returns the old
    // minimum minus the given coordinates (0 for those not given), or 0 for a missing or
    // empty part.
    D3DVECTOR MovePartMinTo(int p, std::optional<float> x, std::optional<float> y, std::optional<float> z);
    void OffsetPart(int p, std::optional<float> dx, std::optional<float> dy, std::optional<float> dz);
    void GetPartNames(std::vector<QString> &names) const;
    // Bounds of part p (every part when negative), from plus and minus the largest float.
    void GetBounds(int p, D3DVECTOR &minimum, D3DVECTOR &maximum) const;

    // The byte image: int32 NumFurn, the parts, int32 last material, the table's names.
    int32_t GetStreamSize() const;
    void Write(InfoFurniture::TMemoryCursor &cursor) const;
    // Replaces all parts and the table. A damaged image throws NkDamagedData; the object is
    // then left as it was. Names come through `texts` when given (shared over one read).
    void Read(InfoFurniture::TMemoryCursor &cursor, SceneImage::TTextCache *texts = nullptr);
};

// The names the rest of the program uses for the three image operations.
inline int32_t ShkafStreamSize(const shkaf &object) { return object.GetStreamSize(); }
inline void WriteShkaf(const shkaf &object, InfoFurniture::TMemoryCursor &cursor) { object.Write(cursor); }
inline void ReadShkaf(shkaf &object, InfoFurniture::TMemoryCursor &cursor) { object.Read(cursor); }
