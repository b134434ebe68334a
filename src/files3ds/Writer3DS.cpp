/*
 * Turns a shkaf into the bytes of a 3DS file in two passes. The first checks each part and adds up
 * chunk lengths, because a chunk's header states its length ahead of its content; the second
 * writes headers and data into a TOut buffer of exactly that size. The length functions and the
 * writing code in Write3DS must therefore change together: TOut checks each write against the
 * buffer's end, and Finish checks that it was filled completely. Save3DS builds all the bytes
 * before it touches the file.
 */
#include "files3ds/Writer3DS.h"

#include "files3ds/Chunks3DS.h"
#include "framework/Cp1251.h"
#include "framework/Error.h"
#include "framework/Translate.h"
#include "scene/Shkaf.h"

#include <QSaveFile>
#include <cstring>

namespace {

// Counts are cast to 16 bits on writing, where 65536 would turn into 0.
constexpr int64_t MaxCount = 0xFFFF;

// Bytes without the closing zero. It must agree with what Cp1251::FromString yields in
// TOut::String, or the lengths no longer match the data.
int64_t TextLength(const QString &text) { return Cp1251::EncodedLength(text); }

class TOut {
public:
    explicit TOut(int64_t size) { m_Bytes.resize(static_cast<qsizetype>(size)); }
    void Bytes(const void *data, std::size_t n)
    {
        NK_CHECK(m_Pos + qsizetype(n) <= m_Bytes.size());
        std::memcpy(m_Bytes.data() + m_Pos, data, n);
        m_Pos += qsizetype(n);
    }
    template <class T> void Put(T value) { Bytes(&value, sizeof value); }
    // The length counts these 6 header bytes as well as the data and all nested chunks.
    void Header(uint16_t id, int64_t length)
    {
        Put<uint16_t>(id);
        Put<uint32_t>(static_cast<uint32_t>(length));
    }
    void String(const QString &text)
    {
        const QByteArray bytes = Cp1251::FromString(text);
        Bytes(bytes.constData(), std::size_t(bytes.size()));
        Put<uint8_t>(0);
    }
    // Moves the buffer out, so the object is finished after this call.
    QByteArray Finish()
    {
        NK_CHECK(m_Pos == m_Bytes.size());
        return std::move(m_Bytes);
    }

private:
    QByteArray m_Bytes;
    qsizetype m_Pos = 0;
};

[[noreturn]] void Refuse(const QString &partName, const char *what)
{
    throw NkError(TranslateText(QStringLiteral("Модель нельзя записать в файл 3DS: часть слишком велика")) +
                  QStringLiteral(" (%1: %2)").arg(partName, QLatin1String(what)));
}

// Must pass before the part is written: the 16-bit casts of counts and indices in Write3DS lose
// nothing only because of these bounds.
void CheckPart(const Obj &part)
{
    const int64_t nv = part.VertexCount();
    if (nv > MaxCount) Refuse(part.name, "more than 65535 vertices");
    if (part.FaceCount() > MaxCount) Refuse(part.name, "more than 65535 faces");
    for (const ObjFace &f : part.faces)
        if (f.a < 0 || f.b < 0 || f.c < 0 || f.a >= nv || f.b >= nv || f.c >= nv)
            Refuse(part.name, "face names a missing vertex");
    for (const fmat &group : part.materials) {
        if (int64_t(group.indices.size()) > MaxCount) Refuse(part.name, "material group too large");
        for (int32_t index : group.indices)
            if (index < 0 || index >= part.FaceCount()) Refuse(part.name, "material group names a missing face");
    }
}

// 9 is the header (6), the name's closing zero (1) and the count (2). A group "wood" with 3 faces
// takes 9 + 4 + 6 = 19 bytes.
int64_t GroupLength(const fmat &group) { return 9 + TextLength(group.name) + 2 * int64_t(group.indices.size()); }

// Full chunk lengths, headers included; `faces` also contains the material groups, which are
// nested in the face list.
struct TPartLengths {
    int64_t vertices, faces, mesh, object;
};

// One triangle named "A" without groups: vertices 8 + 36 = 44, faces 8 + 8 = 16, mapping 8 + 24 =
// 32, so the mesh is 6 + 44 + 16 + 32 = 98 and the object 7 + 1 + 98 = 106.
TPartLengths PartLengths(const Obj &part)
{
    TPartLengths l;
    l.vertices = 8 + 12 * int64_t(part.VertexCount());
    l.faces = 8 + 8 * int64_t(part.FaceCount());
    for (const fmat &group : part.materials) l.faces += GroupLength(group);
    l.mesh = 6 + l.vertices + l.faces + (8 + 8 * int64_t(part.VertexCount()));
    l.object = 7 + TextLength(part.name) + l.mesh;
    return l;
}

// 13 is two nested headers and the closing zero of the name; MaterialLength adds the same 13 for
// the entry and its name chunk.
int64_t MapLength(const MaterialStruct &m) { return 13 + TextLength(m.textureName); }
int64_t MaterialLength(const MaterialStruct &m) { return 13 + TextLength(m.name) + MapLength(m); }

// Starts with the low four bits set and clears one per hidden edge, at the positions the loader
// tests: with BC alone hidden the word is 0xD. Bit 3 stays set.
uint16_t FaceFlags(const ObjFace &f)
{
    uint16_t flags = 0x000F;
    if (!f.visibleAB) flags &= ~0x4;
    if (!f.visibleBC) flags &= ~0x2;
    if (!f.visibleCA) flags &= ~0x1;
    return flags;
}

}

QByteArray Write3DS(const shkaf &object)
{
    int64_t editor = 6;
    for (const Obj &part : object.parts) {
        CheckPart(part);
        editor += PartLengths(part).object;
    }
    for (const MaterialStruct &m : object.materials) editor += MaterialLength(m);
    // 16 is the main header (6) plus the 10-byte chunk of id 0 written first inside it.
    const int64_t main = editor + 16;
    // The sums are 64-bit, so an oversized model is noticed here before a length is cut to 32
    // bits.
    if (main > int64_t(UINT32_MAX) || main > int64_t(INT32_MAX))
        Refuse(QString(), "the model is larger than a 3DS file can hold");

    TOut out(main);
    out.Header(Chunk3DS::Main, main);
    out.Header(0x0000, 10);
    out.Put<uint32_t>(0);
    out.Header(Chunk3DS::Editor, editor);
    for (const MaterialStruct &m : object.materials) {
        out.Header(Chunk3DS::MaterialEntry, MaterialLength(m));
        out.Header(Chunk3DS::MaterialName, 7 + TextLength(m.name));
        out.String(m.name);
        // Written for an empty texture name too, because MapLength counts the chunk in every case.
        out.Header(Chunk3DS::TextureMap1, MapLength(m));
        out.Header(Chunk3DS::MapFileName, 7 + TextLength(m.textureName));
        out.String(m.textureName);
    }
    for (const Obj &part : object.parts) {
        const TPartLengths l = PartLengths(part);
        out.Header(Chunk3DS::NamedObject, l.object);
        out.String(part.name);
        out.Header(Chunk3DS::TriangleMesh, l.mesh);
        out.Header(Chunk3DS::VertexList, l.vertices);
        out.Put<uint16_t>(static_cast<uint16_t>(part.VertexCount()));
        for (const ObjVertex &v : part.vertices) {
            const float xyz[3] = {v.x, v.z, v.y};  // the engine's y is the file's Z
            out.Bytes(xyz, sizeof xyz);
        }
        out.Header(Chunk3DS::FaceList, l.faces);
        out.Put<uint16_t>(static_cast<uint16_t>(part.FaceCount()));
        for (const ObjFace &f : part.faces) {
            const uint16_t w[4] = {uint16_t(f.a), uint16_t(f.b), uint16_t(f.c), FaceFlags(f)};
            out.Bytes(w, sizeof w);
        }
        for (const fmat &group : part.materials) {
            out.Header(Chunk3DS::FaceMaterial, GroupLength(group));
            out.String(group.name);
            out.Put<uint16_t>(static_cast<uint16_t>(group.indices.size()));
            for (int32_t index : group.indices) out.Put<uint16_t>(static_cast<uint16_t>(index));
        }
        // Follows the vertex list, as the loader requires, and holds one pair per vertex, so its
        // count equals the vertex count.
        out.Header(Chunk3DS::MappingCoords, 8 + 8 * int64_t(part.VertexCount()));
        out.Put<uint16_t>(static_cast<uint16_t>(part.VertexCount()));
        for (const ObjVertex &v : part.vertices) {
            out.Put<float>(v.u);
            out.Put<float>(v.v);
        }
    }
    return out.Finish();
}

void Save3DS(const shkaf &object, const QString &fileName)
{
    // Comes before the file is opened, so a refused object throws without touching the disk.
    const QByteArray bytes = Write3DS(object);
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw NkError(TranslateText(QStringLiteral("Не удалось открыть файл для записи модели !")) +
                      QStringLiteral("\n") + fileName);
    // QSaveFile writes to a temporary file and puts it in place of the target in commit();
    // throwing before that discards the temporary one.
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw NkError(TranslateText(QStringLiteral("Ошибка записи файла модели !")) + QStringLiteral("\n") + fileName);
}
