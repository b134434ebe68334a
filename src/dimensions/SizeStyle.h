#pragma once
// The style of a dimension base as one 84-byte record, the whole content of "SizeBaze.dat":
// the text format (font fields, style byte, reserved bytes, colour), arrow width and height
// (floats), decimals and snap switches (int32), little-endian.
#include "dimensions/LogFontPlus.h"

#include <QByteArray>
#include <QString>

namespace Dimensions {

class TSizeBaze;

struct [[gnu::packed]] TSettingsSizeBaze {
    TLogFontPlus Text;
    float ArrowWidth = 13.0f;
    float ArrowHeight = 1.95f;
    int32_t Precision = 0;
    int32_t SnapFlags = 22;

    static constexpr int Size = 84;
    QByteArray ToBytes() const;
    // A record of any other size than 84 bytes is refused whole (false, nothing changed).
    bool FromBytes(const QByteArray &bytes);
};
static_assert(sizeof(TSettingsSizeBaze) == TSettingsSizeBaze::Size);

TSettingsSizeBaze StyleFromBase(const TSizeBaze &base);
void StyleToBase(const TSettingsSizeBaze &style, TSizeBaze &base);
// The base's style from the file (a missing or damaged file leaves the base's defaults) and
// to it (written whole through a safe save; a failure says nothing).
void LoadSettings(TSizeBaze &base, const QString &fileName);
bool SaveSettings(TSizeBaze &base, const QString &fileName);
// Whether the base's style is the one last loaded or saved.
bool SettingsSaved(const TSizeBaze &base);

}
