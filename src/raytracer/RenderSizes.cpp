/*
 * Works out picture size limits and presets, and the names and caption of a finished render.
 * InitialLimits fills the limits that ToggleAntialias then changes in place at each switch.
 */
#include "raytracer/RenderSizes.h"

#include "framework/NumberFormat.h"
#include "framework/Translate.h"

#include <QFileInfo>
#include <algorithm>

namespace RenderSizes {

TSizeLimits InitialLimits(int screenWidth, int screenHeight, int deviceMaxSide)
{
    TSizeLimits l;
    l.SizeLimitX = std::max({screenWidth, screenHeight, 1024});
    l.SizeLimitY = std::max(std::min(screenWidth, screenHeight), 1024);
    if (deviceMaxSide > 0) {
        // Half the device's side, since an antialiased render is drawn at twice the size. A side
        // of 1500 gives limits of 750 and a preset of 750 x 563.
        l.SizeLimitX = std::min(l.SizeLimitX, deviceMaxSide / 2);
        l.SizeLimitY = std::min(l.SizeLimitY, deviceMaxSide / 2);
    }
    l.PresetWidth = l.SizeLimitX >= 1024 ? 1024 : l.SizeLimitX;
    l.PresetHeight = l.SizeLimitY >= 768 ? 768 : int32_t(double(l.SizeLimitY) * 0.7518796992481203);
    return l;
}

// Call it only when the setting really changes, as each call halves or doubles again. Halving
// drops the odd pixel: 1081 becomes 540, then 1080.
void ToggleAntialias(TSizeLimits &l, bool antialias)
{
    if (antialias) {
        l.SizeLimitX /= 2;
        l.SizeLimitY /= 2;
    } else {
        l.SizeLimitX *= 2;
        l.SizeLimitY *= 2;
    }
    l.PresetWidth = l.SizeLimitX;
    l.PresetHeight = l.SizeLimitY;
}

bool DoubleSizeFits(int width, int height, uint32_t maxWidth, uint32_t maxHeight)
{
    if (width <= 0 || height <= 0) return false;
    // Widened to 64 bits before multiplying, so large sizes do not overflow.
    return uint64_t(2 * uint64_t(width)) * uint64_t(2 * uint64_t(height)) <= uint64_t(maxWidth) * maxHeight;
}

QString SaveName(const QString &chosen, int filterIndex)
{
    // Only the file name decides: a full stop in a folder's name is no extension.
    if (QFileInfo(chosen).fileName().contains(QLatin1Char('.'))) return chosen;
    return chosen + (filterIndex == 2 ? QStringLiteral(".jpg") : QStringLiteral(".bmp"));
}

int SaveFilter(const QString &name, int filterIndex)
{
    const QString ext = QFileInfo(name).suffix().toLower();
    if (ext == QLatin1String("bmp")) return 1;
    if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg")) return 2;
    return filterIndex;
}

QString TimedCaption(const QString &caption, double seconds)
{
    return caption + TranslateText(QStringLiteral(" (время отрисовки ")) + NumberFormat::FloatToStr(seconds) +
           TranslateText(QStringLiteral(" сек.)"));
}

}
