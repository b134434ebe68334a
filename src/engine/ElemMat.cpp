/*
 * Holds one material and moves it between stored bytes, mesh material records and a small preview
 * picture. Floats lists the colour and factor fields in one fixed order, and copying, comparing,
 * Write and Read all walk that list, so its order is also that of the stored data. Texts are
 * stored as a byte length followed by Cp1251 bytes, and a length that does not fit the remaining
 * data throws NkDamagedData. Preview is made or set separately and takes no part in copying,
 * comparing or storing.
 */
#include "engine/ElemMat.h"

#include "engine/D3DMesh.h"
#include "engine/TextureManager.h"
#include "framework/Cp1251.h"
#include "framework/Error.h"
#include "framework/Translate.h"

#include <QPainter>
#include <algorithm>
#include <cstring>

using InfoFurniture::TMemoryCursor;

namespace {
constexpr int PreviewSide = 105;

[[noreturn]] void Damaged()
{
    throw NkDamagedData(TranslateText(QStringLiteral("Материал повреждён.")));
}

void PutText(TMemoryCursor &c, const QString &text)
{
    const QByteArray bytes = Cp1251::FromString(text);
    const int32_t n = int32_t(bytes.size());
    c.Put(&n, 4);
    c.Put(bytes.constData(), std::size_t(bytes.size()));
}

QString TakeText(TMemoryCursor &c)
{
    const int32_t n = c.Take<int32_t>();
    // Checked before the bytes are touched; a length of 0 is valid and gives an empty text.
    if (n < 0 || std::size_t(n) > c.Remaining()) Damaged();
    const QString text = Cp1251::ToString(reinterpret_cast<const char *>(c.Pos()), n);
    c.Skip(std::size_t(n));
    return text;
}

int32_t TextBytes(const QString &text) { return int32_t(Cp1251::EncodedLength(text)); }

// The file name of a texture path, Windows or not.
QString FileNameOf(const QString &path)
{
    // lastIndexOf gives -1 for a missing separator, so a bare name is returned whole.
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    return path.mid(cut + 1);
}

// Cuts off rather than rounds: 0.5 gives 127, while 1.2 gives 306 and is limited to 255.
uint8_t ColourByte(float v) { return uint8_t(std::clamp(int(v * 255), 0, 255)); }
}

// glossiness and spec_level are not in this list, so copying, comparing and storing handle them on
// their own.
std::array<float *, ElemMat::FloatCount> ElemMat::Floats()
{
    return {&absorption_r, &absorption_g, &absorption_b, &diffuse_r,    &diffuse_g,   &diffuse_b, &specular_r, &specular_g,
            &specular_b,   &emissive_r,   &emissive_g,   &emissive_b,   &transparence, &mirrored, &ior_base};
}

std::array<float, ElemMat::FloatCount> ElemMat::FloatValues() const
{
    std::array<float, FloatCount> out;
    const auto fields = const_cast<ElemMat *>(this)->Floats();
    for (int i = 0; i < FloatCount; ++i) out[size_t(i)] = *fields[size_t(i)];
    return out;
}

ElemMat &ElemMat::operator=(const ElemMat &o)
{
    if (this == &o) return *this;
    name = o.name;
    glossiness = o.glossiness;
    spec_level = o.spec_level;
    is_texture = o.is_texture;
    texture = o.texture;
    const auto values = o.FloatValues();
    const auto fields = Floats();
    for (int i = 0; i < FloatCount; ++i) *fields[size_t(i)] = values[size_t(i)];
    return *this;
}

bool ElemMat::operator==(const ElemMat &o) const
{
    return name == o.name && glossiness == o.glossiness && spec_level == o.spec_level && is_texture == o.is_texture &&
           texture == o.texture && FloatValues() == o.FloatValues();
}

void ElemMat::MakePreview()
{
    const QString path = texture.isEmpty() ? QString() : TextureManager::FindTexturePath(texture);
    // A path of "-1" counts as none. A picture that cannot be loaded also falls through to the
    // plain diffuse colour.
    if (!path.isEmpty() && path != QLatin1String("-1")) {
        const QImage picture(path);
        if (!picture.isNull()) {
            Preview = picture.scaled(PreviewSide, PreviewSide, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                          .convertToFormat(QImage::Format_RGB32);
            return;
        }
    }
    Preview = QImage(PreviewSide, PreviewSide, QImage::Format_RGB32);
    Preview.fill(QColor(ColourByte(diffuse_r), ColourByte(diffuse_g), ColourByte(diffuse_b)));
}

void CopyBitmap(const QImage *source, QImage *target)
{
    if (!source || !target) return;
    *target = source->copy();
}

void ElemMat::SetPreview(const QImage &picture)
{
    Preview = QImage();
    CopyBitmap(&picture, &Preview);
}

// Has to match what Write puts out: 77 fixed bytes (two lengths, two floats, the flag and fifteen
// floats) plus both texts. A 5-letter name and a 7-letter texture make 89.
int32_t ElemMat::ByteSize() const { return int32_t(MinElemMatBytes) + TextBytes(name) + TextBytes(texture); }

void ElemMat::Write(TMemoryCursor &c) const
{
    PutText(c, name);
    c.Put(&glossiness, 4);
    c.Put(&spec_level, 4);
    const uint8_t flag = is_texture ? 1 : 0;
    c.Put(&flag, 1);
    PutText(c, texture);
    const auto values = FloatValues();
    c.Put(values.data(), sizeof(float) * FloatCount);
}

void ElemMat::Read(TMemoryCursor &c)
{
    // Read into a local first, so that a damaged text throws before any field of this material
    // changes; the cursor may have moved by then.
    ElemMat e;
    e.name = TakeText(c);
    e.glossiness = c.Take<float>();
    e.spec_level = c.Take<float>();
    e.is_texture = c.Take<uint8_t>() != 0;
    e.texture = TakeText(c);
    for (float *v : e.Floats()) *v = c.Take<float>();
    *this = e;
}

void ElemMat::ToMeshMaterial(MeshMaterialData &m) const
{
    // A transparence of 0.25 gives alpha 0.75 in all four colours, while Absorption keeps the 0.25
    // itself. The ambient red, green and blue of m stay as they were.
    const float alpha = 1 - transparence;
    m.Material.diffuse = {diffuse_r, diffuse_g, diffuse_b, alpha};
    m.Material.ambient.a = alpha;
    m.Material.specular = {specular_r, specular_g, specular_b, alpha};
    m.Material.emissive = {emissive_r, emissive_g, emissive_b, alpha};
    m.Material.power = glossiness;
    m.Absorption[0] = absorption_r;
    m.Absorption[1] = absorption_g;
    m.Absorption[2] = absorption_b;
    m.Absorption[3] = transparence;
    m.TextureName = is_texture ? FileNameOf(texture).left(79) : QString();
    m.Transparence = transparence;
    m.Mirrored = mirrored;
    m.Glossiness = glossiness;
    m.SpecLevel = spec_level;
    m.IorBase = ior_base;
    m.Name = name;
}

// Not a full inverse of ToMeshMaterial: the texture comes back without its folder, and is_texture
// follows from whether there is a name. The alphas are not read, since Transparence holds the
// figure.
ElemMat &ElemMat::FromMeshMaterial(const MeshMaterialData &m)
{
    name = m.Name;
    glossiness = m.Glossiness;
    spec_level = m.SpecLevel;
    is_texture = !m.TextureName.isEmpty();
    texture = m.TextureName;
    absorption_r = m.Absorption[0];
    absorption_g = m.Absorption[1];
    absorption_b = m.Absorption[2];
    diffuse_r = m.Material.diffuse.r;
    diffuse_g = m.Material.diffuse.g;
    diffuse_b = m.Material.diffuse.b;
    specular_r = m.Material.specular.r;
    specular_g = m.Material.specular.g;
    specular_b = m.Material.specular.b;
    emissive_r = m.Material.emissive.r;
    emissive_g = m.Material.emissive.g;
    emissive_b = m.Material.emissive.b;
    transparence = m.Transparence;
    mirrored = m.Mirrored;
    ior_base = m.IorBase;
    return *this;
}
