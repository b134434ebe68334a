#pragma once
// Coverings of the room plan: the catalogue decor of a wall part, floor, ceiling or opening
// reveal with its texture placement (`WallMaterial`), a plain value with its stored image, and
// the program-wide defaults of new coverings.
#include "engine/ElemMat.h"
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

// Program-wide coverings of new walls, floors and ceilings (the new-project dialog sets them).
WallMaterial &DefaultWallMaterial();
WallMaterial &DefaultFloorMaterial();
WallMaterial &DefaultCeilMaterial();
ElemMat &DefaultWallElem();
ElemMat &DefaultFloorElem();
ElemMat &DefaultCeilElem();
