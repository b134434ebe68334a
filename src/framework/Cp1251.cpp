#include "framework/Cp1251.h"

#include <array>

namespace {
// Unicode code points of bytes 0x80..0xFF.
constexpr std::array<char16_t, 128> kHigh = {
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

namespace Cp1251 {

void Decode(const char *data, qsizetype size, QString &out)
{
    out.resize(size);
    char16_t *dst = reinterpret_cast<char16_t *>(out.data());
    for (qsizetype i = 0; i < size; ++i) {
        const unsigned char b = static_cast<unsigned char>(data[i]);
        dst[i] = b < 0x80 ? char16_t(b) : kHigh[b - 0x80];
    }
}

QString ToString(const char *data, qsizetype size)
{
    QString out;
    Decode(data, size, out);
    return out;
}

char FromChar(char32_t ch)
{
    if (ch < 0x80) return static_cast<char>(ch);
    if (ch == 0xFFFD) return '?';
    // Cyrillic А..я is one contiguous run; everything else is a short table search.
    if (ch >= 0x0410 && ch <= 0x044F) return static_cast<char>(0xC0 + (ch - 0x0410));
    for (int i = 0; i < 64; ++i)
        if (kHigh[i] == ch) return static_cast<char>(0x80 + i);
    return '?';
}

qsizetype Encode(const QString &text, char *out)
{
    const qsizetype n = text.size();
    const QChar *src = text.constData();
    qsizetype written = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = src[i].unicode();
        if (c < 0x80) {
            out[written++] = static_cast<char>(c);
        } else if (c >= 0x0410 && c <= 0x044F) { // Cyrillic А..я, the common case
            out[written++] = static_cast<char>(0xC0 + (c - 0x0410));
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && src[i + 1].isLowSurrogate()) {
            ++i; // one character outside the BMP: cp1251 cannot hold it
            out[written++] = '?';
        } else {
            out[written++] = FromChar(c);
        }
    }
    return written;
}

QByteArray FromString(const QString &text)
{
    QByteArray out(EncodedLength(text), Qt::Uninitialized);
    Encode(text, out.data());
    return out;
}

qsizetype EncodedLength(const QString &text)
{
    // Without surrogates every character is one byte; the scan for them vectorizes.
    const char16_t *units = reinterpret_cast<const char16_t *>(text.constData());
    bool surrogates = false;
    for (qsizetype i = 0; i < text.size(); ++i)
        surrogates |= (units[i] & 0xF800) == 0xD800;
    if (!surrogates) return text.size();
    qsizetype n = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i, ++n)
        if (text.at(i).isHighSurrogate() && i + 1 < size && text.at(i + 1).isLowSurrogate()) ++i;
    return n;
}

}
