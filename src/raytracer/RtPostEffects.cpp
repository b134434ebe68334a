/*
 * Makes the finished picture from traced buffers and finds its edges. FinishedPicture has
 * ShowPicture convert the buffers, runs FilterPicture in smoothing mode 1 and stretches the result
 * last. Edges come from the hits, not the colours: FindEdgePixels compares each pixel's primary
 * hit with its eight neighbours through Likeness. The map it returns is already turned to picture
 * coordinates, so the filter indexes it like the picture, while code that walks the buffers has to
 * turn its own index.
 */
#include "RtPostEffects.h"

#include "RtPicture.h"

#include <algorithm>
#include <cmath>

namespace rt_post_effects {

// The cosine between two hit vectors, or -1 when ids or lengths differ, so that FindEdgePixels
// needs one threshold: 0.5 is the cosine of 60 degrees.
float Likeness(Vector3 p, uint64_t pid, Vector3 q, uint64_t qid)
{
    if (pid != qid)
        return -1;
    const float lp = std::sqrt(Dot(p, p)), lq = std::sqrt(Dot(q, q));
    if (std::fabs(lp - lq) > 0.0001f)
        return -1;
    // Equal vectors are answered before normalizing, so two zero vectors, as in hit arrays not yet
    // filled, count as alike and never reach Normalized.
    if (p.x == q.x && p.y == q.y && p.z == q.z)
        return 1;
    return Dot(Normalized(p), Normalized(q));
}

}

std::vector<uint16_t> FindEdgePixels(const std::vector<Vector3> &hitVectors, const std::vector<uint64_t> &hitIds,
                                     int width, int height)
{
    std::vector<uint16_t> edges(size_t(std::max(width, 0)) * size_t(std::max(height, 0)), 0);
    // Hit arrays that are too short give a map without edges but of full size, so callers can
    // still index it.
    if (hitVectors.size() < edges.size() || hitIds.size() < edges.size())
        return edges;
    // r is the picture row, y its buffer row. The bounds keep all eight neighbours inside the
    // arrays, and the rim stays 0. With 8 x 6 pixels, r = 1 and c = 1 read buffer pixel (1, 4) and
    // mark picture pixel (6, 1), entry 14.
    for (int r = 1; r <= height - 3; ++r) {
        const int y = height - 1 - r;
        for (int c = 1; c <= width - 3; ++c) {
            const size_t centre = size_t(y) * size_t(width) + size_t(c);
            bool edge = false;
            for (int dy = -1; dy <= 1 && !edge; ++dy)
                for (int dx = -1; dx <= 1 && !edge; ++dx) {
                    if (dx == 0 && dy == 0)
                        continue;
                    const size_t n = size_t(y + dy) * size_t(width) + size_t(c + dx);
                    edge = rt_post_effects::Likeness(hitVectors[centre], hitIds[centre], hitVectors[n], hitIds[n]) <= 0.5f;
                }
            if (edge)
                edges[size_t(r) * size_t(width) + size_t(width - 1 - c)] = 1;
        }
    }
    return edges;
}

int CountEdgePixels(const std::vector<uint16_t> &edges)
{
    return int(std::count_if(edges.begin(), edges.end(), [](uint16_t e) { return e != 0; }));
}

bool SamplesAlike(const ColorRGB a[3], const ColorRGB b[3])
{
    // Negated so that a NaN difference counts as unlike; testing for >= 0.01 instead would let it
    // pass.
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(a[i].r - b[i].r) < 0.01f && std::fabs(a[i].g - b[i].g) < 0.01f &&
              std::fabs(a[i].b - b[i].b) < 0.01f))
            return false;
    return true;
}

std::vector<uint8_t> ToGrey(const std::vector<uint32_t> &colours)
{
    std::vector<uint8_t> out(colours.size());
    for (size_t i = 0; i < colours.size(); ++i) {
        const uint32_t c = colours[i];
        const int v = int(0.3 * double(c & 0xFF) + 0.59 * double((c >> 8) & 0xFF) + 0.11 * double((c >> 16) & 0xFF));
        out[i] = uint8_t(std::min(v, 255));
    }
    return out;
}

std::vector<uint16_t> BuildWeightMatrix(int n)
{
    std::vector<uint16_t> w(size_t(n) * size_t(n));
    // For n = 5, d runs 0, 1, 2, 1, 0: corners weigh 1, the centre 16, all together 10 x 10 = 100.
    // The weights fit 16 bits up to n = 16; at 17 the centre would wrap to 0.
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            w[size_t(i) * size_t(n) + size_t(j)] = uint16_t(1u << (std::min(i, n - 1 - i) + std::min(j, n - 1 - j)));
    return w;
}

void FilterPicture(QImage &picture, const std::vector<uint16_t> &edges, bool grey, bool border)
{
    const int w = picture.width(), h = picture.height();
    if (w <= 4 || h <= 4 || edges.size() < size_t(w) * size_t(h))
        return;
    // A copy, because setPixel below overwrites pixels that later 5 x 5 windows still read. Red
    // goes into the lowest byte, as ToGrey expects; QRgb has blue there.
    std::vector<uint32_t> colours(size_t(w) * size_t(h));
    for (int i = 0; i < h; ++i)
        for (int j = 0; j < w; ++j) {
            const QRgb p = picture.pixel(j, i);
            colours[size_t(i) * size_t(w) + size_t(j)] = uint32_t(qRed(p)) | uint32_t(qGreen(p)) << 8 | uint32_t(qBlue(p)) << 16;
        }
    const std::vector<uint8_t> greys = ToGrey(colours);
    const std::vector<uint16_t> weights = BuildWeightMatrix(5);
    int weightSum = 0;
    for (uint16_t v : weights)
        weightSum += v;
    for (int i = 2; i <= h - 3; ++i)
        for (int j = 2; j <= w - 3; ++j) {
            const size_t at = size_t(i) * size_t(w) + size_t(j);
            // Grey wins when both flags are set; with neither, pixels off the edges keep their
            // colour.
            if (grey) {
                picture.setPixel(j, i, qRgb(greys[at], greys[at], greys[at]));
            } else if (border) {
                picture.setPixel(j, i, edges[at] ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
            } else if (edges[at]) {
                int sum[3] = {0, 0, 0};
                for (int a = -2; a <= 2; ++a)
                    for (int b = -2; b <= 2; ++b) {
                        const uint32_t c = colours[size_t(i + a) * size_t(w) + size_t(j + b)];
                        const int k = weights[size_t(a + 2) * 5 + size_t(b + 2)];
                        for (int ch = 0; ch < 3; ++ch)
                            sum[ch] += k * int((c >> (8 * ch)) & 0xFF);
                    }
                picture.setPixel(j, i, qRgb(std::min(sum[0] / weightSum, 255), std::min(sum[1] / weightSum, 255),
                                            std::min(sum[2] / weightSum, 255)));
            }
        }
}

QImage FinishedPicture(TColourBuffers &buffers, const std::vector<Vector3> &hitVectors,
                       const std::vector<uint64_t> &hitIds, int smoothingMode, int quality, bool grey, bool border,
                       QSize requested)
{
    if (!buffers.Exists())
        return {};
    const int extra = smoothingMode == 2 ? 2 : 0;
    QImage picture(std::max(buffers.width - extra, 1), std::max(buffers.height - extra, 1), QImage::Format_RGB32);
    picture.fill(Qt::black);
    ShowPicture(buffers, smoothingMode, picture);
    // In mode 1 the picture has the buffers' size, so the map fits it index for index.
    if (smoothingMode == 1)
        FilterPicture(picture, FindEdgePixels(hitVectors, hitIds, buffers.width, buffers.height), grey, border);
    if (quality != 0 && requested.isValid() && requested != picture.size())
        picture = picture.scaled(requested, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    return picture;
}
