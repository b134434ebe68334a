/*
 * Answers, for one wavelength at a time, how much a material reflects, lets through and bends.
 * Colours and texels pass through SpectralValue, which reduces an RGB triple to one intensity.
 * DiffuseAt takes the texture coordinates and layer colour that the intersection left in the hit
 * record, so it has to run after the hit is filled.
 */
#include "RtMaterial.h"

#include "RtShared.h"

#include <QImage>
#include <algorithm>
#include <cmath>

// Each primary has a ramp over neighbouring bands and the larger of two ramps wins. At 470, 530
// and 660 nm the ramps end, giving exactly b, g and r for colours in 0..1; at 560 nm (1, 0.2, 0)
// gives max(30 / 60, 0.2) = 0.5.
float SpectralValue(float r, float g, float b, float lambda)
{
    using L = double;  // the last bits may differ from extended precision; double is fast
    const L l = lambda, R = r, G = g, B = b;
    L v;
    if (l <= 380)
        v = 0;
    else if (l <= 410)
        v = std::max(B, R) * (l - 380) / 30;
    else if (l <= 470)
        v = std::max(R * (470 - l) / 60, B);
    else if (l <= 500)
        v = std::max(G * (l - 470) / 30, B);
    else if (l <= 530.5)
        v = std::max(B * (530 - l) / 30, G);
    else if (l <= 590)
        v = std::max(R * (l - 530) / 60, G);
    else if (l <= 660)
        v = std::max(G * (660 - l) / 70, R);
    else if (l < 780)
        v = R * (780 - l) / 120;
    else
        v = 0;
    return float(v);
}

float FresnelReflectance(float nA, float nB, float cosine)
{
    using L = long double;
    if (std::fabs(nB - nA) < 0.001f)
        return 0;
    const L theta = std::acos(std::min<L>(std::fabs(L(cosine)), 1));
    // Near the normal both sines and tangents go to 0, so the closed form replaces 0/0: from 1
    // into 1.5 it gives (-0.5 / 2.5)^2 = 0.04.
    if (theta < 0.01L) {
        const L q = (L(nA) - nB) / (L(nB) + nA);
        return float(q * q);
    }
    const L s = nA * std::sin(theta) / nB;
    // Total reflection: from 1.5 into 1 at 45 degrees s is about 1.06, which asin could not take.
    if (s >= 1)
        return 1;
    const L phi = std::asin(s);
    const L rs = std::sin(theta - phi) / std::sin(theta + phi);
    const L rp = std::tan(theta - phi) / std::tan(theta + phi);
    return float((rs * rs + rp * rp) / 2);
}

float FractionalPart(float x)
{
    const float f = std::fabs(x - std::trunc(x));
    return x >= 0 ? f : 0.999999f - f;
}

namespace {
// Byte channels of a pixel stored blue low, then green, red.
float SpectralOfPixel(uint32_t pixel, float lambda)
{
    return SpectralValue(float((pixel >> 16) & 0xff) / 255, float((pixel >> 8) & 0xff) / 255,
                         float(pixel & 0xff) / 255, lambda);
}

int CellOf(float fraction, int size)
{
    // A fraction just under 1 can round up to size in the product; the clamp keeps it in the last
    // cell.
    return std::clamp(int(fraction * float(size)), 0, size - 1);
}
}

float Material::DiffuseAt(float lambda, const HitRecord &hit, double animationTime) const
{
    const float m = mirrored;
    if (m > 0.99f || diffuse.r < 0)
        return 0;
    // A layer that covers the hit replaces clip, picture and diffuse colour alike.
    if (hit.layerColor[3] > 0.0001f)
        return SpectralValue(hit.layerColor[0], hit.layerColor[1], hit.layerColor[2], lambda) * (1 - m);
    float texel;
    if (isClip) {
        const double rate = clip.FrameRate;
        if (!(rate > 0))
            return 0;
        const QImage frame = clip.GetFrame(int(std::trunc(rate * animationTime)));
        if (frame.isNull() || frame.width() <= 0 || frame.height() <= 0)
            return 0;
        // The kept frame counts rows from the bottom.
        const int row = CellOf(FractionalPart(hit.texV), frame.height());
        const int column = CellOf(FractionalPart(hit.texU), frame.width());
        const QRgb c = frame.pixel(column, frame.height() - 1 - row);
        texel = SpectralValue(float(qRed(c)) / 255, float(qGreen(c)) / 255, float(qBlue(c)) / 255, lambda);
    } else if (picture && picture->HasPixels()) {
        // V runs upward but rows run downward, hence the sign: V 0.25 becomes 0.749999, row 74 of
        // 100.
        const int row = CellOf(FractionalPart(-hit.texV), picture->height);
        const int column = CellOf(FractionalPart(hit.texU), picture->width);
        texel = SpectralOfPixel(picture->Pixel(column, row), lambda);
    } else {
        // A grey-marked diffuse (g < 0) holds its value in r.
        const float term = diffuse.g >= 0 ? SpectralValue(diffuse, lambda) : diffuse.r;
        return term * (1 - m);
    }
    // The texel tinted by the diffuse colour; the mirror share is taken once.
    const float tint = diffuse.g >= 0 ? SpectralValue(diffuse, lambda) : diffuse.r;
    return tint * texel * (1 - m);
}

float Material::TransmittanceAt(float lambda, float length) const
{
    float keep;
    if (absorption.g >= 0) {
        keep = 1 - SpectralValue(absorption, lambda);
    } else {
        if (absorption.r == 0)
            return 1;
        keep = 1 - absorption.r;
    }
    // The kept share applies per absorptionLength: 0.5 kept over length 1 leaves 0.25 after length
    // 2.
    return float(std::pow(double(keep), double(length) / double(absorptionLength)));
}

float Material::RefractionIndexAt(float lambda) const
{
    // Base 1.5, dispersion 10 and pole 130 give 1.5 + 10 / 400 = 1.525 at 530 nm.
    if (dispersion >= 0)
        return float(double(ior_base) + double(dispersion) / (double(lambda) - double(dispersionPole)));
    return ior_base;
}

std::unique_ptr<TexMap> LoadTexturePixels(const QString &fileName)
{
    if (fileName.isEmpty() || fileName == QLatin1String("-1"))
        return nullptr;
    const QImage image(fileName);
    return BitmapToPixelRows(image);
}

bool IsAviFileName(const QString &name)
{
    return name.size() > 3 && name.endsWith(QLatin1String(".avi"), Qt::CaseInsensitive);
}
