#pragma once
// The objects image of a project written field by field from the file format's tables, with no
// help from the program's own writers: node records with their description and catalogue item
// records, the content stream, the material records and the node extension with its texture
// states. Every field gets a value that the program would not pick by itself, so that a reader
// that drops or recomputes one shows at the next save.
#include "framework/Cp1251.h"

#include <QByteArray>
#include <QString>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace HandBuiltObjects {

template <class T> QByteArray Le(const T &v) { return QByteArray(reinterpret_cast<const char *>(&v), sizeof v); }
inline QByteArray I32(int32_t v) { return Le(v); }
inline QByteArray U32(uint32_t v) { return Le(v); }
inline QByteArray F32(float v) { return Le(v); }
inline QByteArray F64(double v) { return Le(v); }
inline QByteArray Floats(std::initializer_list<float> values)
{
    QByteArray out;
    for (float f : values) out += F32(f);
    return out;
}
// A text of the records: its code page 1251 bytes and one zero byte.
inline QByteArray Z(const char *utf8) { return Cp1251::FromString(QString::fromUtf8(utf8)) + QByteArray(1, '\0'); }
// The x87 80-bit form of a number: sign and 15-bit exponent (bias 16383), then the 64-bit
// mantissa with its leading one; written little-endian (mantissa first).
inline QByteArray Extended(double v)
{
    uint64_t mantissa = 0;
    uint16_t top = 0;
    if (v != 0) {
        int e = 0;
        const double f = std::frexp(std::fabs(v), &e); // f in [0.5, 1)
        mantissa = static_cast<uint64_t>(std::ldexp(f, 64));
        top = static_cast<uint16_t>((e - 1 + 16383) | (v < 0 ? 0x8000 : 0));
    }
    return Le(mantissa) + Le(top);
}
inline QByteArray Identity()
{
    return Floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
}

constexpr uint32_t EndMarker = 0xF1234567;

// A named block: int32 length of the framed name, line feed, name, line feed, zero; the whole
// block's size (header included); the version; the options word; the fields.
inline QByteArray Block(const char *name, uint32_t version, const QByteArray &fields)
{
    const QByteArray framed = QByteArray("\n") + name + QByteArray("\n", 2);
    const uint32_t size = uint32_t(4 + framed.size() + 4 + 4 + 4 + fields.size());
    return I32(int32_t(framed.size())) + framed + U32(size) + U32(version) + U32(0) + fields;
}

// The catalogue item record: nine words, model file, second text, the name, X and Z offsets,
// elevation, rotation, the three sizes, the attributes with their compositions, the extra
// records of 556 bytes.
inline QByteArray ItemRecord(const char *name, bool withAttribute)
{
    QByteArray out;
    for (int32_t i = 0; i < 9; ++i) out += I32(100 + i);
    out += Z("Models\\stol.3ds") + Z("второй") + Z(name);
    out += Floats({12.5f, -40.0f, 850.0f}) + I32(90);
    out += Floats({720.0f, 600.0f, 16.0f});
    if (withAttribute) {
        out += I32(1) + Z("Фасад") + Z("-1") + F64(2.5) + Z("ЛДСП") + Z("16");
        out += I32(1) + Z("Дуб") + F64(16.0) + F64(2800.0) + I32(3) + F64(1.75) + Z("кромка");
    } else {
        out += I32(0);
    }
    QByteArray extra(556, '\0');
    for (int i = 0; i < extra.size(); ++i) extra[i] = char(i * 7);
    out += I32(1) + extra;
    return out;
}

struct TDescription {
    const char *Name = "";
    const char *Article = "";
    const char *Colour = "";
    bool Attribute = false;
    QByteArray BoxMin, BoxMax, Position, Angles, Scale, Pivot, Colours;
    uint8_t Kind = 2;
    int16_t CatalogueType = 0;
};

// The description record, current layout (record version 16).
inline QByteArray Description(const TDescription &d)
{
    QByteArray out = ItemRecord(d.Name, d.Attribute);
    out += d.BoxMin + d.BoxMax + d.Position + d.Angles + d.Scale + d.Pivot + d.Colours;
    out += Identity() + Identity() + I32(0);  // no open-close animation
    out += F32(0) + QByteArray(1, '\0');      // spread distance, world matrix not valid
    out += Identity();                        // rotation matrix
    out += Z(d.Name) + Z(d.Article);
    for (double v : {720.0, 600.0, 16.0, 1234.5}) out += Extended(v);
    out += QByteArray(1, char(d.Kind)) + Z(d.Colour) + Le(d.CatalogueType);
    return out;
}

// One part of a leaf: an upright square of two faces in the plane z = 0 from (x, 0) to
// (x + w, h), one material group over both faces with its texture, a part name; then the
// object's material table, the content flags and the smoothing groups of the part. The texture
// coordinates are those of a board's own placement (u along the height, v along the width from its left edge,
// one repeat a metre), as the information tree's slot of an upright board puts them.
inline QByteArray Content(float x, float w, float h, const char *material, const char *texture, uint32_t flags,
                          bool smoothing)
{
    QByteArray out = I32(0); // NumFurn: one part
    out += I32(2);
    for (const auto &f : {std::vector<int32_t>{0, 1, 2}, std::vector<int32_t>{0, 2, 3}})
        out += I32(f[0]) + I32(f[1]) + I32(f[2]) + QByteArray("\1\1\1\0", 4) + I32(0) + I32(0) + I32(0) + I32(1);
    out += I32(4);
    const float corners[4][2] = {{x, 0}, {x + w, 0}, {x + w, h}, {x, h}};
    for (const auto &c : corners) out += Floats({c[0], c[1], 0, c[1], c[0] - x, 0, 0, 1});
    out += I32(1) + Z(material) + Z(texture) + I32(0) + I32(2) + I32(0) + I32(1);
    out += Z("Щит");
    out += I32(0) + Z(material) + Z(texture); // the table: one entry
    out += U32(flags);
    out += smoothing ? QByteArray(1, '\1') + U32(1) + U32(2) : QByteArray(1, '\0');
    return out;
}

// The material records of a leaf's engine mesh: diffuse, ambient, specular, emissive (r, g, b,
// a), power, absorption, transparence, mirrored, glossiness, specular level, index of refraction.
// A transparence of 1/8 leaves every colour's alpha at 7/8.
inline QByteArray Materials(float r, float g, float b)
{
    QByteArray out = U32(EndMarker) + I32(1);
    const float a = 0.875f;
    out += Floats({r, g, b, a, r * 0.5f, g * 0.5f, b * 0.5f, a, 0.25f, 0.25f, 0.25f, a, 0, 0, 0, a, 12});
    out += Floats({0.1f, 0.2f, 0.3f, 0.4f, 0.125f, 0.0625f, 40, 15, 1.5f});
    return out;
}
// A lamp marker's record: no diffuse or specular light, its ambient, the marker colour (blue)
// as its own light, no shine.
inline QByteArray MarkerMaterials()
{
    QByteArray out = U32(EndMarker) + I32(1);
    out += Floats({0, 0, 0, 1, 0.5f, 0.5f, 0.25f, 1, 0, 0, 0, 1, 0, 0, 1, 1, 0});
    out += Floats({0.1f, 0.2f, 0.3f, 0.4f, 0.125f, 0.0625f, 40, 15, 1.5f});
    return out;
}

// The texture state of one material group: angle, tile sizes, offset V, mapping word, the two
// axes, the spare flag, offset U.
inline QByteArray TextureState(float angle, uint16_t mapping)
{
    return Block("TEXTURESTATE", 2,
                 Floats({angle, 0.6f, 0.4f, 0.25f}) + I32(mapping) + Floats({1, 0, 0, 0, 1, 0}) + QByteArray(1, '\1') +
                     F32(0.125f));
}
// The state the information tree's slot gives an upright board: no turn, a metre a repeat,
// mapping 0x12, u along Y and v along X.
inline QByteArray BoardTextureState()
{
    return Block("TEXTURESTATE", 2, Floats({0, 1, 1, 0}) + I32(0x12) + Floats({0, 1, 0, 1, 0, 0}) + QByteArray(1, '\0') + F32(0));
}

// The node extension: version 2, no identities, the reserved byte, the texture states.
inline QByteArray Extension(const std::vector<QByteArray> &states)
{
    QByteArray out = I32(2) + QByteArray(1, '\0') + QByteArray(1, '\0') + I32(int32_t(states.size()));
    for (const QByteArray &s : states) out += s;
    return out;
}

inline QByteArray Leaf(int32_t key, const QByteArray &description, const QByteArray &content,
                       const QByteArray &materials, const QByteArray &extension)
{
    return QByteArray("DAT.") + I32(key) + description + content + materials + U32(EndMarker) + extension;
}

inline QByteArray Group(int32_t key, const QByteArray &description, const QByteArray &children)
{
    return QByteArray("INF.") + I32(key) + description + children + QByteArray("GRP.") + U32(EndMarker) + Extension({});
}

} // namespace HandBuiltObjects
