#pragma once
// The sizes of the standard render: the largest picture the dialog offers, its first preset,
// whether the double-size render fits the device, and the names pictures are saved under.
#include <QString>
#include <cstdint>

struct TSizeLimits {
    int32_t SizeLimitX = 0, SizeLimitY = 0;     // largest picture width and height
    int32_t PresetWidth = 0, PresetHeight = 0;
};

namespace RenderSizes {
// From the largest screen and the device's largest texture and render buffer side (0: not
// known): the larger screen side and the smaller, each at least 1024, lowered to half the
// device's side; the first preset is 1024 x 768 when it fits, else the limits (the height / 1.33).
TSizeLimits InitialLimits(int screenWidth, int screenHeight, int deviceMaxSide);
// The limits halved (antialiasing switched on) or doubled (off); the preset becomes the limits.
void ToggleAntialias(TSizeLimits &limits, bool antialias);
// Whether the 2W x 2H picture fits a surface of maxWidth x maxHeight pixels (by pixel count).
bool DoubleSizeFits(int width, int height, uint32_t maxWidth, uint32_t maxHeight);
// The picture's file name: ".bmp" (filter 1) or ".jpg" (filter 2) appended when the chosen
// name has no "." in its file name.
QString SaveName(const QString &chosen, int filterIndex);
// The type a picture is saved as: the name's extension decides (".bmp" 1, ".jpg" or ".jpeg"
// 2, in any case); a name with another extension, or none, takes the filter's.
int SaveFilter(const QString &name, int filterIndex);
// The render window's caption after a render of `seconds`.
QString TimedCaption(const QString &caption, double seconds);
}
