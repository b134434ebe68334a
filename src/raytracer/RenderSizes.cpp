#include "raytracer/RenderSizes.h"

#include "framework/NumberFormat.h"
#include "framework/Translate.h"

#include <QFileInfo>
#include <algorithm>

namespace RenderSizes {

TSizeLimits InitialLimits(int screenWidth, int screenHeight, int deviceMaxSide)
{
    TSizeLimits l;
    l.LimitX = std::max({screenWidth, screenHeight, 1024});
    l.LimitY = std::max(std::min(screenWidth, screenHeight), 1024);
    if (deviceMaxSide > 0) {
        l.LimitX = std::min(l.LimitX, deviceMaxSide / 2);
        l.LimitY = std::min(l.LimitY, deviceMaxSide / 2);
    }
    l.PresetWidth = l.LimitX >= 1024 ? 1024 : l.LimitX;
    l.PresetHeight = l.LimitY >= 768 ? 768 : int32_t(double(l.LimitY) * 0.7518796992481203);
    return l;
}

void ToggleAntialias(TSizeLimits &l, bool antialias)
{
    if (antialias) {
        l.LimitX /= 2;
        l.LimitY /= 2;
    } else {
        l.LimitX *= 2;
        l.LimitY *= 2;
    }
    l.PresetWidth = l.LimitX;
    l.PresetHeight = l.LimitY;
}

bool DoubleSizeFits(int width, int height, uint32_t maxWidth, uint32_t maxHeight)
{
    if (width <= 0 || height <= 0) return false;
    return uint64_t(2 * uint64_t(width)) * uint64_t(2 * uint64_t(height)) <= uint64_t(maxWidth) * maxHeight;
}

QString SaveName(const QString &chosen, int filterIndex)
{
    // Only the file name decides: a full stop in a folder's name is no extension.
    if (QFileInfo(chosen).fileName().contains(QLatin1Char('.'))) return chosen;
    return chosen + (filterIndex == 2 ? QStringLiteral(".jpg") : QStringLiteral(".bmp"));
}

QString TimedCaption(const QString &caption, double seconds)
{
    return caption + TranslateText(QStringLiteral(" (время отрисовки ")) + NumberFormat::FloatToStr(seconds) +
           TranslateText(QStringLiteral(" сек.)"));
}

}
