#pragma once
// The one codec between QString and the cp1251 bytes that files, blocks and databases store.
#include <QByteArray>
#include <QString>

namespace Cp1251 {
// Bytes to text; bytes 0x80..0xFF map through the cp1251 table (0x98 has no character and maps to U+FFFD).
QString ToString(const char *data, qsizetype size);
inline QString ToString(const QByteArray &bytes) { return ToString(bytes.constData(), bytes.size()); }
// Bytes to text into `out`, reusing its buffer when it is not shared and large enough.
void Decode(const char *data, qsizetype size, QString &out);
// Text to bytes, one byte per character; a character cp1251 cannot hold becomes '?'.
QByteArray FromString(const QString &text);
// Encodes into `out`, which holds at least EncodedLength(text) bytes; returns the bytes written.
qsizetype Encode(const QString &text, char *out);
// Number of bytes FromString would produce.
qsizetype EncodedLength(const QString &text);
// One character; '?' when cp1251 has none.
char FromChar(char32_t ch);
}
