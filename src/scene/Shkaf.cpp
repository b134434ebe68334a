#include "scene/Shkaf.h"

#include "scene/ImageText.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif


using namespace SceneImage;

Obj &Obj::operator=(const Obj &other)
{
    if (this == &other) return *this;
    faces = other.faces;
    vertices = other.vertices;
    materials.Clear();
    materials.SetCount(other.materials.Count());
    int32_t i = 0;
    for (const fmat &m : other.materials) materials.GetAt(i++) = m;
    name = other.name;
    if (other.smoothingGroups && !other.faces.empty()) smoothingGroups = other.smoothingGroups;
    else smoothingGroups.reset();
    return *this;
}

namespace {
void WidenByVertices(D3DVECTOR &minimum, D3DVECTOR &maximum, const ObjVertex *first, const ObjVertex *last)
{
    for (const ObjVertex *v = first; v != last; ++v) WidenBox(minimum, maximum, {v->x, v->y, v->z});
}

#if defined(__SSE2__)
// The lanes of four boxes kept side by side, x y z in the first three lanes.
bool SameBits(__m128 a, __m128 b)
{
    return _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(_mm_castps_si128(a), _mm_castps_si128(b)))) == 0xF;
}
// x y z u of a vertex record wherever it lies (one unaligned load).
__m128 LoadFirstFour(const ObjVertex &v)
{
    __m128 q;
    std::memcpy(&q, &v, sizeof q);
    return q;
}
#endif
}

void Obj::GetBounds(D3DVECTOR &minimum, D3DVECTOR &maximum) const
{
    StartEmptyBox(minimum, maximum);
    const ObjVertex *v = vertices.data(), *end = v + vertices.size();
#if defined(__SSE2__)
    // Four boxes over every fourth vertex, so that the steps do not wait for each other. Taking
    // the smaller only when it is smaller (as WidenBox does) skips NaN in either, so the four
    // give the one box of the whole unless a side is zero with both signs among them: which
    // zero is kept then depends on the order, and that case is done again vertex by vertex.
    if (end - v >= 8) {
        const __m128 start = _mm_setr_ps(minimum.x, minimum.y, minimum.z, 0);
        const __m128 startMax = _mm_setr_ps(maximum.x, maximum.y, maximum.z, 0);
        // The boxes in named registers: kept in an array they were stored and loaded again
        // at every vertex.
        __m128 mn0 = start, mn1 = start, mn2 = start, mn3 = start;
        __m128 mx0 = startMax, mx1 = startMax, mx2 = startMax, mx3 = startMax;
        const ObjVertex *p = v;
        for (; end - p >= 4; p += 4) {
            // x y z u of each; records may lie at any offset (in a file image)
            const __m128 q0 = LoadFirstFour(p[0]), q1 = LoadFirstFour(p[1]);
            const __m128 q2 = LoadFirstFour(p[2]), q3 = LoadFirstFour(p[3]);
            mn0 = _mm_min_ps(q0, mn0); // q < mn ? q : mn
            mn1 = _mm_min_ps(q1, mn1);
            mn2 = _mm_min_ps(q2, mn2);
            mn3 = _mm_min_ps(q3, mn3);
            mx0 = _mm_max_ps(q0, mx0);
            mx1 = _mm_max_ps(q1, mx1);
            mx2 = _mm_max_ps(q2, mx2);
            mx3 = _mm_max_ps(q3, mx3);
        }
        const __m128 mn[4] = {mn0, mn1, mn2, mn3}, mx[4] = {mx0, mx1, mx2, mx3};
        __m128 lo = mn[0], hi = mx[0];
        for (int k = 1; k < 4; ++k) {
            lo = _mm_min_ps(mn[k], lo);
            hi = _mm_max_ps(mx[k], hi);
        }
        // Every box that reaches the result must reach it with the same bits.
        bool same = true;
        for (int k = 0; k < 4; ++k) {
            const __m128 atLo = _mm_cmpeq_ps(mn[k], lo), atHi = _mm_cmpeq_ps(mx[k], hi);
            same = same && SameBits(_mm_or_ps(_mm_and_ps(atLo, mn[k]), _mm_andnot_ps(atLo, lo)), lo) &&
                   SameBits(_mm_or_ps(_mm_and_ps(atHi, mx[k]), _mm_andnot_ps(atHi, hi)), hi);
        }
        if (same) {
            float l[4], h[4];
            _mm_storeu_ps(l, lo);
            _mm_storeu_ps(h, hi);
            minimum = {l[0], l[1], l[2]};
            maximum = {h[0], h[1], h[2]};
            v = p;
        }
    }
#endif
    WidenByVertices(minimum, maximum, v, end);
}

int32_t Obj::TransformVertices(const D3DMATRIX &m)
{
    for (ObjVertex &v : vertices) {
        D3DVECTOR p{v.x, v.y, v.z};
        if (TransformPoint(p, p, m) == S_OK) {
            v.x = p.x;
            v.y = p.y;
            v.z = p.z;
        }
    }
    return VertexCount();
}

shkaf::shkaf(const shkaf &source, int partIndex) : materials(source.materials)
{
    NK_CHECK_TEXT(partIndex >= 0 && partIndex <= source.NumFurn(), "nPart <= NumFurn");
    parts.push_back(source.parts[static_cast<std::size_t>(partIndex)]);
}

void shkaf::AddMaterialName(const QString &name, const QString &textureName)
{
    for (const MaterialStruct &entry : materials)
        if (entry.name == name) return;
    MaterialStruct entry;
    entry.name = name;
    entry.textureName = textureName;
    materials.push_back(std::move(entry));
}

void shkaf::ApplyMaterialNames()
{
    ClearMaterialNames();
    for (const Obj &part : parts)
        for (const fmat &group : part.materials) AddMaterialName(group.name, group.textureName);
}

void shkaf::GetPartBounds(int partIndex, float box[6]) const
{
    box[0] = box[1] = box[2] = 1000000.0f;
    box[3] = box[4] = box[5] = -1000000.0f;
    for (const ObjVertex &v : parts.at(static_cast<std::size_t>(partIndex)).vertices) {
        const float p[3] = {v.x, v.y, v.z};
        for (int k = 0; k < 3; ++k) {
            box[k] = std::min(box[k], p[k]);
            box[k + 3] = std::max(box[k + 3], p[k]);
        }
    }
}

int32_t shkaf::GetStreamSize() const
{
    int64_t size = 8;
    for (const Obj &part : parts) {
        size += 12 + TextSize(part.name) + 32 * int64_t(part.faces.size()) + 32 * int64_t(part.vertices.size());
        for (const fmat &group : part.materials)
            size += TextSize(group.name) + TextSize(group.textureName) + 8 + 4 * int64_t(group.indices.size());
    }
    for (const MaterialStruct &entry : materials) size += TextSize(entry.name) + TextSize(entry.textureName);
    NK_CHECK_TEXT(size <= INT32_MAX, "size <= INT32_MAX");
    return static_cast<int32_t>(size);
}

void shkaf::Write(InfoFurniture::TMemoryCursor &cursor) const
{
    Put<int32_t>(cursor, NumFurn());
    for (const Obj &part : parts) {
        Put<int32_t>(cursor, part.FaceCount());
        cursor.Put(part.faces.data(), part.faces.size() * sizeof(ObjFace));
        Put<int32_t>(cursor, part.VertexCount());
        cursor.Put(part.vertices.data(), part.vertices.size() * sizeof(ObjVertex));
        Put<int32_t>(cursor, part.MaterialCount());
        for (const fmat &group : part.materials) {
            WriteText(cursor, group.name);
            WriteText(cursor, group.textureName);
            Put<int32_t>(cursor, group.value);
            Put<int32_t>(cursor, static_cast<int32_t>(group.indices.size()));
            cursor.Put(group.indices.data(), group.indices.size() * sizeof(int32_t));
        }
        WriteText(cursor, part.name);
    }
    Put<int32_t>(cursor, LastMaterial());
    for (const MaterialStruct &entry : materials) {
        WriteText(cursor, entry.name);
        WriteText(cursor, entry.textureName);
    }
}

namespace {
// An index of the last element: -1 for none, else a count - 1 of records of minSize bytes.
int32_t ReadLastIndex(InfoFurniture::TMemoryCursor &cursor, uint32_t minSize, const char *what)
{
    const int32_t last = Get<int32_t>(cursor);
    if (last < -1 || (int64_t(last) + 1) * minSize > int64_t(cursor.Remaining())) ThrowDamaged(what);
    return last;
}

// Records stay where a shared image holds them when they may, else they are copied out.
template <class T> void ReadRecords(InfoFurniture::TMemoryCursor &cursor, TRecordArray<T> &out, std::size_t n)
{
    if (n > cursor.Remaining() / sizeof(T)) cursor.ThrowPastEnd(n * sizeof(T));
    const unsigned char *at = cursor.Pos();
    const QByteArray *image = cursor.SharedImage();
    if (!image || !out.View(*image, at, n))
        out.assign(InfoFurniture::TRecordIterator<T>(at), InfoFurniture::TRecordIterator<T>(at + n * sizeof(T)));
    cursor.Skip(n * sizeof(T));
}
}

void shkaf::Read(InfoFurniture::TMemoryCursor &cursor, TTextCache *texts)
{
    // The smallest part is 13 bytes, the smallest table entry 2.
    const int32_t numFurn = ReadLastIndex(cursor, 13, "number of object parts");
    std::vector<Obj> newParts(static_cast<std::size_t>(numFurn + 1));
    for (Obj &part : newParts) {
        ReadRecords(cursor, part.faces, static_cast<std::size_t>(ReadCount(cursor, sizeof(ObjFace), "face count")));
        ReadRecords(cursor, part.vertices, static_cast<std::size_t>(ReadCount(cursor, sizeof(ObjVertex), "vertex count")));
        const int32_t groups = ReadCount(cursor, 10, "material group count");
        part.materials.SetCount(groups);
        for (fmat &group : part.materials) {
            group.name = ReadText(cursor, texts);
            group.textureName = ReadText(cursor, texts);
            group.value = Get<int32_t>(cursor);
            cursor.GetRecords(group.indices, static_cast<std::size_t>(ReadCount(cursor, 4, "face index count")));
        }
        part.name = ReadText(cursor, texts);
    }
    const int32_t lastMaterial = ReadLastIndex(cursor, 2, "material table size");
    std::vector<MaterialStruct> newMaterials(static_cast<std::size_t>(lastMaterial + 1));
    for (MaterialStruct &entry : newMaterials) {
        entry.name = ReadText(cursor, texts);
        entry.textureName = ReadText(cursor, texts);
    }
    parts = std::move(newParts);
    materials = std::move(newMaterials);
}
