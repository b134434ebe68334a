/*
 * Builds 3DS files in memory so that a test can state exactly which bytes the reader gets. The
 * builders nest from the inside out: raw values go into vertex and face lists, these into a named
 * object, and that into the editor and main chunks, each layer adding its own header and length.
 * Separately, a walker lists the chunk headers of a finished file, and a ready scene model gives
 * the writer something to save.
 */
#pragma once
// Small helpers of the 3DS tests: hand-made chunks and the chunk offsets of a file.
#include "files3ds/Chunks3DS.h"
#include "scene/Shkaf.h"

#include <QByteArray>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace Test3DS {

// The bytes keep the machine's own order, which must be little-endian to match the format.
template <class T> QByteArray Raw(T value) { return QByteArray(reinterpret_cast<const char *>(&value), sizeof value); }

inline QByteArray Chunk(uint16_t id, const QByteArray &data)
{
    // The length counts the 6 header bytes too, so 2 bytes of data give 8.
    return Raw(id) + Raw(uint32_t(6 + data.size())) + data;
}
inline QByteArray Text(const char *s) { return QByteArray(s, qsizetype(std::strlen(s) + 1)); }

inline QByteArray Vertices(std::initializer_list<float> xyz)
{
    QByteArray d = Raw(uint16_t(xyz.size() / 3));
    for (float f : xyz) d += Raw(f);
    return Chunk(Chunk3DS::VertexList, d);
}
inline QByteArray Faces(std::initializer_list<uint16_t> abcf, const QByteArray &sub = {})
{
    QByteArray d = Raw(uint16_t(abcf.size() / 4));
    for (uint16_t w : abcf) d += Raw(w);
    // Sub-chunks follow the 8-byte face records inside the same chunk, so its length covers them.
    return Chunk(Chunk3DS::FaceList, d + sub);
}
inline QByteArray Object(const char *name, const QByteArray &mesh)
{
    return Chunk(Chunk3DS::NamedObject, Text(name) + Chunk(Chunk3DS::TriangleMesh, mesh));
}
inline QByteArray File(const QByteArray &editor) { return Chunk(Chunk3DS::Main, Chunk(Chunk3DS::Editor, editor)); }

// Offsets of every chunk header in a file, walking the chunks that hold sub-chunks.
inline void ChunkOffsets(const QByteArray &b, qsizetype begin, qsizetype end, std::vector<qsizetype> &out)
{
    for (qsizetype s = begin; s + 6 <= end;) {
        uint16_t id;
        uint32_t length;
        std::memcpy(&id, b.constData() + s, 2);
        std::memcpy(&length, b.constData() + s + 2, 4);
        // A length below 6 would stall the walk or land inside the same header, so the walk ends
        // here.
        if (length < 6 || s + qsizetype(length) > end) return;
        out.push_back(s);
        qsizetype d = s + 6;
        switch (id) {
        // The sub-chunks of a named object start after the closing zero of its name.
        case Chunk3DS::NamedObject: d = b.indexOf('\0', d) + 1; [[fallthrough]];
        case Chunk3DS::Main: case Chunk3DS::Editor: case Chunk3DS::TriangleMesh: case Chunk3DS::MaterialEntry:
        case Chunk3DS::TextureMap1: ChunkOffsets(b, d, s + length, out); break;
        case Chunk3DS::FaceList: {
            uint16_t n;
            std::memcpy(&n, b.constData() + d, 2);
            // With n = 2 the sub-chunks begin 18 bytes into the data: a 2-byte count and two
            // 8-byte records.
            ChunkOffsets(b, d + 2 + 8 * n, s + length, out);
            break;
        }
        default: break;
        }
        s += length;
    }
}

// A model of two parts with materials, groups, mapping coordinates and hidden edges.
inline shkaf TwoPartModel()
{
    shkaf object;
    for (int p = 0; p < 2; ++p) {
        Obj part;
        part.name = p == 0 ? QStringLiteral("Box01") : QStringLiteral("Дверь");
        for (int i = 0; i < 4; ++i) {
            ObjVertex v;
            v.x = float(i) + p;
            v.y = float(i * 2) - 1;
            v.z = 0.5f * float(i);
            v.u = 0.25f * float(i);
            v.v = 1.0f - 0.25f * float(i);
            part.vertices.push_back(v);
        }
        ObjFace f1;
        f1.a = 0, f1.b = 1, f1.c = 2;
        ObjFace f2;
        f2.a = 0, f2.b = 2, f2.c = 3, f2.visibleBC = 0;
        part.faces = {f1, f2};
        fmat group;
        group.name = p == 0 ? QStringLiteral("Wood") : QStringLiteral("Стекло");
        // Both faces are in the one group, whose name matches a material below.
        group.indices = {0, 1};
        part.materials.Add(group);
        object.parts.push_back(part);
    }
    object.materials.resize(2);
    object.materials[0].name = QStringLiteral("Wood");
    object.materials[0].textureName = QStringLiteral("oak.jpg");
    object.materials[1].name = QStringLiteral("Стекло");
    return object;
}

}
