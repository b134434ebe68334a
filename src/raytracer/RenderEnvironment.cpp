/*
 * Converts the render environment to and from its payload in the project file. Read keeps the raw
 * bytes beside the decoded fields, and while they are there Size and Write use them alone, so a
 * changed field reaches the file only after Touch.
 */
#include "raytracer/RenderEnvironment.h"

#include "framework/Cp1251.h"
#include "framework/Error.h"
#include "framework/Translate.h"

#include <algorithm>
#include <cstring>

using InfoFurniture::TMemoryCursor;

namespace {
// 12 bytes before the name and 28 after it.
constexpr int32_t FixedSize = 40;

template <class T> void PutValue(TMemoryCursor &c, T v) { c.Put(&v, sizeof v); }
// Does not check the range: Read compares the length and the name's size first. The copy allows
// for fields left unaligned by the name.
template <class T> T ReadAt(const QByteArray &bytes, qsizetype offset)
{
    T v;
    std::memcpy(&v, bytes.constData() + offset, sizeof v);
    return v;
}

[[noreturn]] void Damaged()
{
    throw NkDamagedData(TranslateText(QStringLiteral("фон и туман")));
}
}

void TRenderEnvironment::SetNewProjectDefaults(uint32_t backColour)
{
    *this = TRenderEnvironment();
    BackColour = backColour;
}

int32_t TRenderEnvironment::Size() const
{
    if (!FKept.isEmpty()) return int32_t(FKept.size());
    // Counts cp1251 bytes, as Write does; the two must agree. A name of 8 bytes gives 48.
    return FixedSize + int32_t(Cp1251::FromString(PictureName).size());
}

void TRenderEnvironment::Write(TMemoryCursor &c) const
{
    if (!FKept.isEmpty()) {
        c.Put(FKept.constData(), size_t(FKept.size()));
        return;
    }
    const QByteArray name = Cp1251::FromString(PictureName);
    PutValue(c, BackColour);
    PutValue(c, PictureFlag);
    PutValue(c, int32_t(name.size()));
    c.Put(name.constData(), size_t(name.size()));
    PutValue(c, FogFlag);
    PutValue(c, FogColour);
    PutValue(c, FogStart);
    PutValue(c, FogEnd);
    PutValue(c, FogNear);
    PutValue(c, FogFar);
    PutValue(c, FogBackground);
}

void TRenderEnvironment::Read(TMemoryCursor &c, uint32_t length)
{
    if (length < uint32_t(FixedSize) || length > c.Remaining()) Damaged();
    const QByteArray bytes(reinterpret_cast<const char *>(c.Pos()), qsizetype(length));
    const int32_t n = ReadAt<int32_t>(bytes, 8);
    if (n < 0 || int64_t(n) > int64_t(length) - FixedSize) Damaged();
    // Filled apart from this object, so that a payload refused above changes nothing here.
    TRenderEnvironment read;
    read.BackColour = ReadAt<uint32_t>(bytes, 0);
    read.PictureFlag = ReadAt<int32_t>(bytes, 4);
    read.PictureName = Cp1251::ToString(bytes.constData() + 12, n);
    const qsizetype at = 12 + n;
    read.FogFlag = ReadAt<int32_t>(bytes, at);
    read.FogColour = ReadAt<uint32_t>(bytes, at + 4);
    read.FogStart = ReadAt<float>(bytes, at + 8);
    read.FogEnd = ReadAt<float>(bytes, at + 12);
    read.FogNear = ReadAt<float>(bytes, at + 16);
    read.FogFar = ReadAt<float>(bytes, at + 20);
    read.FogBackground = ReadAt<int32_t>(bytes, at + 24);
    // Any bytes beyond 40 + n are kept too and written back.
    read.FKept = bytes;
    c.Skip(length);
    *this = read;
}

QString TRenderEnvironment::PictureFileName() const
{
    // Without a separator both searches give -1, and mid(0) returns the whole name.
    const qsizetype cut = std::max(PictureName.lastIndexOf(QLatin1Char('\\')), PictureName.lastIndexOf(QLatin1Char('/')));
    return PictureName.mid(cut + 1);
}

std::array<float, 3> TRenderEnvironment::FogColourValue() const
{
    return {float(FogColour & 0xFF) / 255.0f, float((FogColour >> 8) & 0xFF) / 255.0f,
            float((FogColour >> 16) & 0xFF) / 255.0f};
}

// Swaps the outer two of the low three bytes, 0x112233 to 0x332211, so it is its own inverse.
uint32_t ColorRefToRgb(uint32_t c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }
uint32_t RgbToColorRef(uint32_t rgb) { return ColorRefToRgb(rgb); }
