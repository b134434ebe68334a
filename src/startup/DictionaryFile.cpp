/*
 * Packs a translation dictionary into a scrambled binary image, unpacks it again, and parses the
 * text table it is made from. Write lays out the payload, derives a key from it, and scrambles
 * header and payload separately. Read goes the opposite way: it opens the header with a fixed key,
 * checks the sizes, then uses the stored key for the payload. The payload has no length fields,
 * only terminators, so both sides must agree exactly on the order of names, keys and texts.
 */
#include "startup/DictionaryFile.h"

#include "framework/Cp1251.h"
#include "framework/Error.h"

#include <QSet>
#include <QtEndian>
#include <cstring>

namespace DictionaryFile {
namespace {

constexpr char Magic[4] = {'N', 'k', 'T', 'F'};
// The header needs a key known in advance, because the payload's own key is stored inside it.
// Changing this value makes existing files unreadable.
constexpr quint32 HeaderKey = 0x5A17C0DEu;

void PutU32(QByteArray &out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

// The caller must guarantee four readable bytes at p; no alignment is needed.
quint32 GetU32(const char *p) { return qFromLittleEndian<quint32>(p); }

// Bounded reader over the unscrambled payload.
class TCursor {
public:
    // The cursor does not own the data, so the buffer must outlive it.
    TCursor(const char *data, qsizetype size) : FData(data), FSize(size) {}
    bool ReadAnsi(QString &out)
    {
        // The search stops at the end of the payload, so a missing terminator gives false instead
        // of a read past the buffer.
        const void *end = std::memchr(FData + FPos, 0, size_t(FSize - FPos));
        if (!end) return false;
        const qsizetype n = static_cast<const char *>(end) - (FData + FPos);
        out = Cp1251::ToString(FData + FPos, n);
        FPos += n + 1;
        return true;
    }
    bool ReadWide(QString &out)
    {
        out.clear();
        for (;;) {
            // A single leftover byte cannot form a code unit, so the text counts as cut off. "Ja"
            // takes six bytes: two for each letter and two for the terminator.
            if (FSize - FPos < 2) return false;
            const char16_t ch = qFromLittleEndian<quint16>(FData + FPos);
            FPos += 2;
            if (ch == 0) return true;
            out.append(QChar(ch));
        }
    }
    qsizetype Left() const { return FSize - FPos; }

private:
    const char *FData;
    qsizetype FSize;
    qsizetype FPos = 0;
};

quint32 PayloadKey(const QByteArray &payload)
{
    quint32 h = 2166136261u;   // FNV-1a: the same table gives the same file
    for (char c : payload) h = (h ^ quint8(c)) * 16777619u;
    // Setting the lowest bit keeps the key from being zero, so Scramble uses it as it is: a hash
    // of 4 becomes 5.
    return h | 1u;
}

}

// The stream depends on the key and the position but not on the data, which is why a second pass
// with the same key undoes the first. A zero state would stay zero through every shift and XOR,
// hence the replacement for a zero key.
void Scramble(char *data, qsizetype size, quint32 key)
{
    quint32 state = key ? key : 0x9E3779B9u;
    for (qsizetype i = 0; i < size; ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // Only the low byte of the position term counts: at i = 9, 279 becomes 23.
        data[i] = char(quint8(data[i]) ^ quint8(state >> 11) ^ quint8(i * 31));
    }
}

QByteArray Write(const TDictionary &dictionary)
{
    QByteArray payload;
    for (const QString &name : dictionary.languages) payload += Cp1251::FromString(name) + '\0';
    for (const TEntry &e : dictionary.entries) {
        // The file stores no text count per entry, so one entry with too few or too many texts
        // would shift everything read after it.
        NK_CHECK(e.texts.size() == dictionary.languages.size());
        payload += Cp1251::FromString(e.key) + '\0';
        for (const QString &t : e.texts) {
            for (QChar c : t) {
                char b[2];
                qToLittleEndian(quint16(c.unicode()), b);
                payload.append(b, 2);
            }
            payload.append("\0\0", 2);
        }
    }
    // The key has to be taken from the plain payload, before it is scrambled below. Scrambling
    // keeps the length, so the size written to the header stays right.
    const quint32 key = PayloadKey(payload);
    QByteArray header;
    PutU32(header, quint32(dictionary.languages.size()));
    PutU32(header, quint32(dictionary.entries.size()));
    PutU32(header, quint32(payload.size()));
    PutU32(header, key);
    PutU32(header, 0);
    // Five values of four bytes give 20 bytes here; with the four of the magic that is HeaderSize,
    // the offset where Read expects the payload.
    Scramble(header.data(), header.size(), HeaderKey);
    Scramble(payload.data(), payload.size(), key);
    return QByteArray(Magic, 4) + header + payload;
}

bool Read(const QByteArray &image, TDictionary &dictionary)
{
    if (image.size() < HeaderSize || std::memcmp(image.constData(), Magic, 4) != 0) return false;
    // Scrambling works in place, so it is done on a copy and the caller's image stays as it was.
    QByteArray header = image.mid(4, 20);
    Scramble(header.data(), header.size(), HeaderKey);
    const quint32 languages = GetU32(header.constData());
    const quint32 entries = GetU32(header.constData() + 4);
    const quint32 payloadSize = GetU32(header.constData() + 8);
    const quint32 key = GetU32(header.constData() + 12);
    // The sum is taken in 64 bits, since a stored size close to the 32-bit limit would otherwise
    // wrap round. The match must be exact: a longer image is refused as well as a shorter one.
    if (qint64(payloadSize) + HeaderSize != image.size()) return false;
    // A dictionary translates nothing without both: the coder could not pick a language from it.
    if (languages == 0 || entries == 0) return false;
    // Every entry takes at least one byte for its key and two per language: refuse counts the
    // payload cannot hold before allocating anything for them.
    if (languages > payloadSize || qint64(entries) * (1 + 2 * qint64(languages)) > payloadSize) return false;

    QByteArray payload = image.mid(HeaderSize);
    Scramble(payload.data(), payload.size(), key);
    TCursor cursor(payload.constData(), payload.size());
    // Everything is read into a local dictionary and moved out at the very end, so a failure
    // halfway leaves the caller's one alone.
    TDictionary result;
    for (quint32 i = 0; i < languages; ++i) {
        QString name;
        if (!cursor.ReadAnsi(name)) return false;
        result.languages << name;
    }
    result.entries.reserve(entries);
    for (quint32 i = 0; i < entries; ++i) {
        TEntry e;
        if (!cursor.ReadAnsi(e.key)) return false;
        for (quint32 l = 0; l < languages; ++l) {
            QString text;
            if (!cursor.ReadWide(text)) return false;
            e.texts << text;
        }
        result.entries.push_back(std::move(e));
    }
    dictionary = std::move(result);
    return true;
}

QString UnescapeCell(const QString &cell)
{
    QString out;
    out.reserve(cell.size());
    for (qsizetype i = 0; i < cell.size(); ++i) {
        const QChar c = cell.at(i);
        // Both characters of a known pair are consumed together, so an escaped backslash followed
        // by n gives a backslash and an n, not a line break. An unknown pair, or a backslash at
        // the end of the cell, is kept as written.
        if (c == QLatin1Char('\\') && i + 1 < cell.size()) {
            const QChar n = cell.at(i + 1);
            if (n == QLatin1Char('n')) { out += QLatin1Char('\n'); ++i; continue; }
            if (n == QLatin1Char('t')) { out += QLatin1Char('\t'); ++i; continue; }
            if (n == QLatin1Char('\\')) { out += QLatin1Char('\\'); ++i; continue; }
        }
        out += c;
    }
    return out;
}

TDictionary ReadSourceTable(const QByteArray &utf8)
{
    TDictionary d;
    // The order must match the order in which the cells are put into each entry below.
    d.languages = {QStringLiteral("German"), QStringLiteral("English")};
    QSet<QString> seen;
    const QStringList lines = QString::fromUtf8(utf8).split(QLatin1Char('\n'));
    for (qsizetype n = 0; n < lines.size(); ++n) {
        QString line = lines.at(n);
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        // The '#' counts only as the very first character; after a space the line is treated as a
        // row.
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        const QStringList cells = line.split(QLatin1Char('\t'));
        // Skipped lines are counted too, so the number agrees with a text editor's.
        const QString where = QStringLiteral("line %1: ").arg(n + 1);
        if (cells.size() != 3 || cells.at(0).isEmpty() || cells.at(1).isEmpty() || cells.at(2).isEmpty())
            throw NkError(where + QStringLiteral("expected three non-empty columns (Russian, German, English)"));
        TEntry e{UnescapeCell(cells.at(0)), {UnescapeCell(cells.at(1)), UnescapeCell(cells.at(2))}};
        // The key is converted to cp1251 and back; a character the code page lacks does not
        // survive the trip, and the comparison shows it.
        if (Cp1251::ToString(Cp1251::FromString(e.key)) != e.key)
            throw NkError(where + QStringLiteral("the key has characters outside cp1251"));
        // Keys are compared after unescaping, so two spellings of the same text count as repeated.
        if (seen.contains(e.key)) throw NkError(where + QStringLiteral("repeated key: ") + e.key);
        seen.insert(e.key);
        d.entries.push_back(std::move(e));
    }
    return d;
}

}
