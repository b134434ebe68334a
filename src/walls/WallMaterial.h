#pragma once
// Coverings of the room plan: the catalogue decor of a wall part, floor, ceiling or opening
// reveal with its texture placement (`WallMaterial`), and the render-material element made
// from it (`ElemMat`). Both are plain values with their stored images.
#include "framework/Serialization/MemoryCursor.h"

#include <QString>
#include <cstdint>

struct WallMaterial {
    static constexpr int32_t Version = 113;

    QString Name;   // catalogue decor; empty = none
    QString Text1;  // carried only
    QString Text2;
    QString Text3;
    long double Value0 = 0;
    QString Color;  // the decor's "Color" column
    long double SizeU = 0;  // metres
    long double SizeV = 0;
    long double Angle = 0;  // degrees
    long double MoveU = 0;  // fraction of the texture
    long double MoveV = 0;
    bool IsStretch = false;

    // Numbers within 0.00001 are equal.
    bool operator==(const WallMaterial &other) const;
    bool operator!=(const WallMaterial &other) const { return !(*this == other); }

    int32_t GetStreamSize() const;
    void Write(InfoFurniture::TMemoryCursor &cursor) const;
    // Images up to version 112 have no stretch byte; IsStretch then keeps its value.
    void Read(InfoFurniture::TMemoryCursor &cursor);
};

// A render-material element (the catalogue's render-material row); its preview is not stored.
struct ElemMat {
    QString name;
    float glossiness = 0;
    float spec_level = 0;
    bool is_texture = false;
    QString texture;
    float absorption_r = 0, absorption_g = 0, absorption_b = 0;
    float diffuse_r = 0, diffuse_g = 0, diffuse_b = 0;
    float specular_r = 0, specular_g = 0, specular_b = 0;
    float emissive_r = 0, emissive_g = 0, emissive_b = 0;
    float transparence = 0;
    float mirrored = 0;
    float ior_base = 0;

    bool operator==(const ElemMat &other) const = default;

    int32_t GetStreamSize() const;
    void Write(InfoFurniture::TMemoryCursor &cursor) const;
    void Read(InfoFurniture::TMemoryCursor &cursor);
};

// Program-wide coverings of new walls, floors and ceilings (the new-project dialog sets them).
WallMaterial &DefaultWallMaterial();
WallMaterial &DefaultFloorMaterial();
WallMaterial &DefaultCeilMaterial();
ElemMat &DefaultWallElem();
ElemMat &DefaultFloorElem();
ElemMat &DefaultCeilElem();
