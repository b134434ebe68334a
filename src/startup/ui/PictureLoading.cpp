#include "startup/ui/PictureLoading.h"

#include <QColorSpace>

#include <algorithm>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

QImage LoadPictureHalfSize(const QString &fileName)
{
    return HalfSizePicture(QImage(fileName));
}

void HalveRows(const uint32_t *top, const uint32_t *bottom, uint32_t *out, int width)
{
    int x = 0;
#ifdef __SSE2__
    // Four pixels a step: the channels of each 2 x 2 summed in 16 bits, then shifted down.
    const __m128i zero = _mm_setzero_si128(), opaque = _mm_set1_epi32(int(0xFF000000u));
    for (; x + 4 <= width; x += 4) {
        const auto load = [](const uint32_t *p) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p)); };
        const __m128i t0 = load(top + 2 * x), t1 = load(top + 2 * x + 4);
        const __m128i b0 = load(bottom + 2 * x), b1 = load(bottom + 2 * x + 4);
        // Columns summed: pixels 0, 1 | 2, 3 of the first eight, then 4, 5 | 6, 7.
        const __m128i c0 = _mm_add_epi16(_mm_unpacklo_epi8(t0, zero), _mm_unpacklo_epi8(b0, zero));
        const __m128i c1 = _mm_add_epi16(_mm_unpackhi_epi8(t0, zero), _mm_unpackhi_epi8(b0, zero));
        const __m128i c2 = _mm_add_epi16(_mm_unpacklo_epi8(t1, zero), _mm_unpacklo_epi8(b1, zero));
        const __m128i c3 = _mm_add_epi16(_mm_unpackhi_epi8(t1, zero), _mm_unpackhi_epi8(b1, zero));
        // Each left column beside its right one.
        const __m128i s01 = _mm_add_epi16(_mm_unpacklo_epi64(c0, c1), _mm_unpackhi_epi64(c0, c1));
        const __m128i s23 = _mm_add_epi16(_mm_unpacklo_epi64(c2, c3), _mm_unpackhi_epi64(c2, c3));
        const __m128i halved = _mm_packus_epi16(_mm_srli_epi16(s01, 2), _mm_srli_epi16(s23, 2));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + x), _mm_or_si128(halved, opaque));
    }
#endif
    for (; x < width; ++x) {
        const uint32_t p[4] = {top[2 * x], top[2 * x + 1], bottom[2 * x], bottom[2 * x + 1]};
        uint32_t pixel = 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8) {
            const uint32_t sum = ((p[0] >> shift) & 0xFF) + ((p[1] >> shift) & 0xFF) + ((p[2] >> shift) & 0xFF) +
                                 ((p[3] >> shift) & 0xFF);
            pixel |= (sum >> 2) << shift;
        }
        out[x] = pixel;
    }
}

QImage HalfSizePicture(const QImage &picture)
{
    if (picture.isNull())
        return {};
    const int w = std::max(1, picture.width() / 2), h = std::max(1, picture.height() / 2);
    // Even sides of an opaque picture: the smoothing is the plain mean of each 2 x 2, made here
    // in one pass instead of the general scaler's.
    if (picture.format() == QImage::Format_RGB32 && picture.width() == 2 * w && picture.height() == 2 * h) {
        QImage half(w, h, QImage::Format_RGB32);
        if (half.isNull())
            return {};
        // What the scaler keeps of the picture's description.
        half.setDotsPerMeterX(picture.dotsPerMeterX());
        half.setDotsPerMeterY(picture.dotsPerMeterY());
        half.setDevicePixelRatio(picture.devicePixelRatio());
        half.setColorSpace(picture.colorSpace());
        for (const QString &key : picture.textKeys())
            half.setText(key, picture.text(key));
        for (int y = 0; y < h; ++y)
            HalveRows(reinterpret_cast<const uint32_t *>(picture.constScanLine(2 * y)),
                      reinterpret_cast<const uint32_t *>(picture.constScanLine(2 * y + 1)),
                      reinterpret_cast<uint32_t *>(half.scanLine(y)), w);
        return half;
    }
    return picture.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}
