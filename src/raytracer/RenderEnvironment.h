#pragma once
// The render environment of a project: background colour, an optional background picture and
// the fog, as the project file's AMBIENT chunk holds them (little-endian, 40 + N bytes):
//   0 colour 0x00BBGGRR | 4 picture flag | 8 N | 12 name (N bytes cp1251) | 12+N fog flag |
//   16+N fog colour | 20+N start | 24+N end | 28+N near % | 32+N far % (floats) | 36+N blend flag.
// Flags keep the word they were read with (any non-zero word is "on"); a payload read from a
// file is written back byte for byte until something is changed.
#include "framework/Serialization/MemoryCursor.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

class TRenderEnvironment {
public:
    uint32_t BackColour = 0xFFFFFF;   // Windows colour 0x00BBGGRR, top byte kept
    int32_t PictureFlag = 0;
    QString PictureName;              // as stored: a bare name or "\Textures\" + name
    int32_t FogFlag = 0;
    uint32_t FogColour = 0xFFFFFF;
    float FogStart = 0, FogEnd = 500, FogNear = 30, FogFar = 100;
    int32_t FogBackground = 0;

    bool HasPicture() const { return PictureFlag != 0; }
    bool FogOn() const { return FogFlag != 0; }
    bool FogMixesBackground() const { return FogBackground != 0; }

    // The defaults of a new project over the background colour of the new-project settings.
    void SetNewProjectDefaults(uint32_t backColour);

    int32_t Size() const;
    // Writes the payload at the cursor and moves it past.
    void Write(InfoFurniture::TMemoryCursor &cursor) const;
    // Reads a payload of `length` bytes; a payload shorter than 40 + N, a negative N or a
    // name that runs past the end raises NkDamagedData and leaves this unchanged.
    void Read(InfoFurniture::TMemoryCursor &cursor, uint32_t length);
    // The next write builds the payload from the fields (call after any change).
    void Touch() { FKept.clear(); }

    // The picture's bare file name (the part after the last '\' or '/').
    QString PictureFileName() const;

    // Fog fractions as the kernel takes them: colour bytes / 255, near and far / 100.
    std::array<float, 3> FogColourValue() const;
    float FogNearValue() const { return FogNear * 0.01f; }
    float FogFarValue() const { return FogFar * 0.01f; }

private:
    QByteArray FKept;
};

// A Windows colour 0x00BBGGRR as 0x00RRGGBB (the views' colours), and back; top byte dropped.
uint32_t ColorRefToRgb(uint32_t colour);
uint32_t RgbToColorRef(uint32_t rgb);
