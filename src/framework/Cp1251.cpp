#include "framework/Cp1251.h"

namespace Cp1251 {

void Decode(const char *data, qsizetype size, QString &out)
{
    out.resize(size);
    char16_t *dst = reinterpret_cast<char16_t *>(out.data());
    for (qsizetype i = 0; i < size; ++i) {
        const unsigned char b = static_cast<unsigned char>(data[i]);
        dst[i] = b < 0x80 ? char16_t(b) : Detail::kHigh[b - 0x80];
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
    // 0x98, the one byte with no character, reads as U+FFFD: it is written back as it was.
    if (ch == 0xFFFD) return '\x98';
    // Cyrillic А..я is one contiguous run; everything else is a short table search.
    if (ch >= 0x0410 && ch <= 0x044F) return static_cast<char>(0xC0 + (ch - 0x0410));
    for (int i = 0; i < 64; ++i)
        if (Detail::kHigh[i] == ch) return static_cast<char>(0x80 + i);
    return '?';
}

qsizetype EncodeSlow(const QString &text, char *out)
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

qsizetype EncodedLengthSlow(const QString &text)
{
    qsizetype n = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i, ++n)
        if (text.at(i).isHighSurrogate() && i + 1 < size && text.at(i + 1).isLowSurrogate()) ++i;
    return n;
}

}
