#pragma once
// The 68-byte text format of the dimensions: the fields of a Windows logical font (60 bytes,
// the face name may be "#" and a field's name), a style byte, three reserved bytes and a
// colour 0x00BBGGRR. Stored as it lies, little-endian.
#include <QString>

#include <cstdint>
#include <cstring>

namespace Dimensions {

struct [[gnu::packed]] TLogFontPlus {
    int32_t lfHeight = 15;
    int32_t lfWidth = 0;
    int32_t lfEscapement = 0;
    int32_t lfOrientation = 0;
    int32_t lfWeight = 0;
    uint8_t lfItalic = 0;
    uint8_t lfUnderline = 0;
    uint8_t lfStrikeOut = 0;
    uint8_t lfCharSet = 1;
    uint8_t lfOutPrecision = 2;
    uint8_t lfClipPrecision = 0;
    uint8_t lfQuality = 0;
    uint8_t lfPitchAndFamily = 0;
    char lfFaceName[32] = "Times New Roman";
    uint8_t Style = 0; // bit 0 bold, 1 italic, 2 underline, 3 strike-out
    uint8_t Reserved[3] = {0, 0, 0};
    uint32_t Colour = 0;

    enum : uint8_t { Bold = 1, Italic = 2, Underline = 4, StrikeOut = 8 };

    // The face name up to its zero (never past the 32 bytes).
    QString FaceName() const;
    // Cut to 31 bytes so that the zero always fits.
    void SetFaceName(const QString &name);
    bool IsField() const { return lfFaceName[0] == '#'; }
    // The face names' bytes up to their zero equal (no decoding: the painting's font lookups).
    bool SameFaceBytes(const TLogFontPlus &other) const { return std::strncmp(lfFaceName, other.lfFaceName, sizeof lfFaceName) == 0; }
    // Height, style, colour and face name equal; the other fields do not count.
    bool SameFormat(const TLogFontPlus &other) const;
};
static_assert(sizeof(TLogFontPlus) == 68);


}
