#pragma once
// The one codec between QString and the cp1251 bytes that files, blocks and databases store.
#include <QByteArray>
#include <QString>

#include <array>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Cp1251 {
// Bytes to text; bytes 0x80..0xFF map through the cp1251 table (0x98 has no character and maps to U+FFFD).
QString ToString(const char *data, qsizetype size);
inline QString ToString(const QByteArray &bytes) { return ToString(bytes.constData(), bytes.size()); }
// Bytes to text into `out`, reusing its buffer when it is not shared and large enough.
void Decode(const char *data, qsizetype size, QString &out);
// Text to bytes, one byte per character; a character cp1251 cannot hold becomes '?'.
QByteArray FromString(const QString &text);
namespace Detail {
// Unicode code points of bytes 0x80..0xFF.
inline constexpr std::array<char16_t, 128> kHigh = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};
}

// The whole codec for any text; Encode and EncodedLength take it for what their inline paths do not.
qsizetype EncodeSlow(const QString &text, char *out);
qsizetype EncodedLengthSlow(const QString &text);

// Encodes into `out`, which holds at least EncodedLength(text) bytes; returns the bytes written.
// ASCII and Cyrillic А..я, nearly every stored text, are coded inline.
inline qsizetype Encode(const QString &text, char *out)
{
    const char16_t *units = reinterpret_cast<const char16_t *>(text.constData());
    const qsizetype n = text.size();
    qsizetype i = 0;
#if defined(__SSE2__)
    // Eight characters at a time while all of them are ASCII or А..я.
    for (; i + 8 <= n; i += 8) {
        __m128i v;
        std::memcpy(&v, units + i, sizeof v);
        // Unsigned tests by saturating subtraction: a unit below k leaves nothing of k - 1 off it.
        const __m128i t = _mm_sub_epi16(v, _mm_set1_epi16(0x0410));
        const __m128i cyrillic = _mm_cmpeq_epi16(_mm_subs_epu16(t, _mm_set1_epi16(0x3F)), _mm_setzero_si128());
        const __m128i ascii = _mm_cmpeq_epi16(_mm_subs_epu16(v, _mm_set1_epi16(0x7F)), _mm_setzero_si128());
        if (_mm_movemask_epi8(_mm_or_si128(cyrillic, ascii)) != 0xFFFF) return EncodeSlow(text, out);
        const __m128i bytes = _mm_sub_epi16(v, _mm_and_si128(cyrillic, _mm_set1_epi16(0x0410 - 0xC0)));
        const __m128i packed = _mm_packus_epi16(bytes, bytes);
        std::memcpy(out + i, &packed, 8);
    }
#endif
    for (; i < n; ++i) {
        const char16_t c = units[i];
        if (c < 0x80) out[i] = static_cast<char>(c);
        else if (c >= 0x0410 && c <= 0x044F) out[i] = static_cast<char>(0xC0 + (c - 0x0410));
        else return EncodeSlow(text, out);
    }
    return n;
}

// Number of bytes FromString would produce: one per character, a surrogate pair being one.
inline qsizetype EncodedLength(const QString &text)
{
    // Without surrogates every unit is one byte.
    const char16_t *units = reinterpret_cast<const char16_t *>(text.constData());
    const qsizetype n = text.size();
    qsizetype i = 0;
    bool surrogates = false;
#if defined(__SSE2__)
    __m128i any = _mm_setzero_si128();
    for (; i + 8 <= n; i += 8) {
        __m128i v;
        std::memcpy(&v, units + i, sizeof v);
        any = _mm_or_si128(any, _mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(short(0xF800))), _mm_set1_epi16(short(0xD800))));
    }
    surrogates = _mm_movemask_epi8(any) != 0;
#endif
    for (; i < n; ++i)
        surrogates |= (units[i] & 0xF800) == 0xD800;
    return surrogates ? EncodedLengthSlow(text) : n;
}

#if defined(__SSE2__)
namespace Detail {
// Eight bytes to eight characters when none is zero or in 0x80..0xBF (signed: below -64).
[[gnu::always_inline]] inline bool DecodeEight(const char *data, char16_t *dst)
{
    const __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(data));
    const __m128i odd = _mm_or_si128(_mm_cmpeq_epi8(b, _mm_setzero_si128()), _mm_cmplt_epi8(b, _mm_set1_epi8(-64)));
    if (_mm_movemask_epi8(odd) & 0xFF) return false;
    const __m128i wide = _mm_unpacklo_epi8(b, _mm_setzero_si128());
    const __m128i high = _mm_cmpgt_epi16(wide, _mm_set1_epi16(0x7F));
    const __m128i units = _mm_add_epi16(wide, _mm_and_si128(high, _mm_set1_epi16(0x0410 - 0xC0)));
    std::memcpy(dst, &units, sizeof units);
    return true;
}
}
#endif

// Whether `size` bytes, none of them zero, decode to the `size` characters at `text`.
inline bool DecodesTo(const char *data, qsizetype size, const char16_t *text)
{
    for (qsizetype i = 0; i < size; ++i) {
        const unsigned char b = static_cast<unsigned char>(data[i]);
        const char16_t c = b < 0x80 ? char16_t(b) : b >= 0xC0 ? static_cast<char16_t>(b + (0x0410 - 0xC0)) : Detail::kHigh[b - 0x80];
        if (b == 0 || c != text[i]) return false;
    }
    return true;
}

// Decodes exactly `size` bytes into `out` (reusing its buffer when it is not shared and of that
// size) and returns true; false when a zero byte is among them, `out` then holding no meaning.
[[gnu::always_inline]] inline bool DecodeToZero(const char *data, qsizetype size, QString &out)
{
    char16_t *dst;
    if (out.size() == size && out.isDetached()) {
        dst = out.data_ptr().data(); // its own buffer: no second look at the sharing
    } else {
        // A shared text that holds these very characters stays as it is: decoding would only
        // give it a buffer of its own with the same characters.
        if (size > 0 && out.size() == size && DecodesTo(data, size, reinterpret_cast<const char16_t *>(out.constData())))
            return true;
        // A text of its own with room is reused; otherwise one fresh buffer, nothing copied
        // into it (resizing a shared or literal text would copy the old characters first).
        if (out.isDetached() && out.capacity() >= size) out.resize(size);
        else out = QString(size, Qt::Uninitialized);
        dst = reinterpret_cast<char16_t *>(out.data());
    }
    qsizetype i = 0;
#if defined(__SSE2__)
    for (; i + 8 <= size; i += 8)
        if (!Detail::DecodeEight(data + i, dst + i)) goto bytes;
    // The rest of a text of eight or more as its last eight, overlapping what is done.
    if (i == size || (size > 8 && Detail::DecodeEight(data + size - 8, dst + size - 8))) return true;
bytes:
#endif
    for (; i < size; ++i) {
        const unsigned char b = static_cast<unsigned char>(data[i]);
        if (b - 1u < 0x7Fu) dst[i] = b;
        else if (b >= 0xC0) dst[i] = static_cast<char16_t>(b + (0x0410 - 0xC0));
        else if (b == 0) return false;
        else dst[i] = Detail::kHigh[b - 0x80];
    }
    return true;
}

// One character; '?' when cp1251 has none.
char FromChar(char32_t ch);
}
