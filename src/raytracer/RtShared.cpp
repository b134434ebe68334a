/*
 * Supplies a repeatable random sequence, a four-corner blend and a copy of an image into packed
 * rows of pixels.
 */
#include "RtShared.h"

#include "RtMaterial.h"

#include <QImage>
#include <cmath>

float NextRandom(float &state)
{
    const double y = std::pow(double(state) + 3.1415927 + double(3.0518509e-5f), 5.04);
    const float yf = float(y);
    // Keeping only the fraction puts the result in [0, 1), so the next call's pow gets a positive
    // base.
    const float r = std::fabs(yf - std::trunc(yf));
    state = r;
    return r;
}

float BilinearBlend(float s, float t, float a, float b, float c, float d)
{
    const long double S = s, T = t;
    // Weights sum to 1: s=1, t=1 gives a; s=0, t=0 gives d.
    return float((S * a + (1 - S) * c) * T + (S * b + (1 - S) * d) * (1 - T));
}

std::unique_ptr<TexMap> BitmapToPixelRows(const QImage &bitmap)
{
    if (bitmap.isNull() || bitmap.height() <= 0 || bitmap.width() <= 0)
        return nullptr;
    // Reading scan lines as uint32_t below needs this 32-bit format.
    const QImage rgb = bitmap.convertToFormat(QImage::Format_RGB32);
    auto map = std::make_unique<TexMap>();
    map->width = rgb.width();
    map->height = rgb.height();
    map->pixels.resize(size_t(map->width) * size_t(map->height));
    for (int y = 0; y < map->height; ++y) {
        const auto *line = reinterpret_cast<const uint32_t *>(rgb.constScanLine(y));
        for (int x = 0; x < map->width; ++x)
            map->pixels[size_t(y) * size_t(map->width) + size_t(x)] = line[x] & 0x00ffffffu;
    }
    return map;
}
