#pragma once
// A render-material element: a self-contained copy of one catalogue render material (colours,
// gloss, transparency, mirror, refraction, texture) with a small preview picture, and its
// stored image (77 bytes plus the two texts). Walls, floors, rooms and the project's own
// material list keep such elements so that a project looks the same over another catalogue.
#include "framework/Serialization/MemoryCursor.h"

#include <QImage>
#include <QString>
#include <array>
#include <cstdint>

struct MeshMaterialData;

struct ElemMat {
    // Made by MakePreview or set by SetPreview; never stored, assigned or compared (a new copy
    // of an element takes it along).
    QImage Preview;

    QString name;
    float glossiness = 0;
    float spec_level = 0;
    bool is_texture = false;
    QString texture; // a bare file name or a path, as the catalogue keeps it
    float absorption_r = 0, absorption_g = 0, absorption_b = 0;
    float diffuse_r = 0, diffuse_g = 0, diffuse_b = 0;
    float specular_r = 0, specular_g = 0, specular_b = 0;
    float emissive_r = 0, emissive_g = 0, emissive_b = 0;
    float transparence = 0;
    float mirrored = 0;
    float ior_base = 0;

    ElemMat() = default;
    ElemMat(const ElemMat &) = default;
    ElemMat(ElemMat &&) noexcept = default;
    // Copies every value but the preview.
    ElemMat &operator=(const ElemMat &other);
    bool operator==(const ElemMat &other) const;

    // The fifteen floats from absorption to ior_base, in stored order.
    static constexpr int FloatCount = 15;
    std::array<float *, FloatCount> Floats();
    std::array<float, FloatCount> FloatValues() const;

    // An empty picture argument still makes an (empty) preview.
    void SetPreview(const QImage &picture);
    // The texture found in the texture index (whatever is_texture says) drawn at 105 x 105, or
    // the diffuse colour filling 105 x 105.
    void MakePreview();

    // The stored image's size: 77 bytes and the two texts.
    int32_t ByteSize() const;
    int32_t GetStreamSize() const { return ByteSize(); }
    void Write(InfoFurniture::TMemoryCursor &cursor) const;
    // Every length is checked against the bytes left: damage raises NkDamagedData and leaves
    // the element as it was. The preview is not touched.
    void Read(InfoFurniture::TMemoryCursor &cursor);

    // Colours with alpha 1 - transparence (ambient keeps its r, g, b), gloss as power, the
    // absorption, the ray-tracing values, the texture's file name (after the last '/' or '\',
    // at most 79 characters) when textured, and the name.
    void ToMeshMaterial(MeshMaterialData &material) const;
    ElemMat &FromMeshMaterial(const MeshMaterialData &material);
};

// The target takes the source's size and every pixel; nothing when either is missing.
void CopyBitmap(const QImage *source, QImage *target);

// The smallest element image: two empty texts.
inline constexpr std::size_t MinElemMatBytes = 77;
