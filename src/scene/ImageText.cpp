#include "scene/ImageText.h"

#include "framework/Cp1251.h"
#include "framework/Translate.h"

#include <cstring>
#include <string_view>

namespace SceneImage {

void ThrowDamaged(const char *what)
{
    throw NkDamagedData(TranslateText(QStringLiteral("Повреждены данные объектов сцены: %1")).arg(QLatin1String(what)));
}

namespace {
// A text ends at its zero byte: one inside it would end it early and make the rest of the image
// unreadable, so it is written only up to there.
QString UpToZero(const QString &text)
{
    const qsizetype zero = text.indexOf(QChar());
    return zero < 0 ? text : text.left(zero);
}
}

int32_t TextSize(const QString &text) { return static_cast<int32_t>(Cp1251::EncodedLength(UpToZero(text))) + 1; }

void WriteText(TMemoryCursor &cursor, const QString &whole)
{
    const QString text = UpToZero(whole);
    const qsizetype n = Cp1251::EncodedLength(text);
    cursor.Need(static_cast<std::size_t>(n) + 1);
    Cp1251::Encode(text, reinterpret_cast<char *>(cursor.Pos()));
    cursor.Skip(static_cast<std::size_t>(n));
    const char zero = 0;
    cursor.Put(&zero, 1);
}

namespace {
// Bytes of the text at the cursor, up to (not with) its zero byte, which must lie before the end.
std::size_t TextLength(const TMemoryCursor &cursor)
{
    if (cursor.AtEnd()) ThrowDamaged("text without its end");
    const auto *start = cursor.Pos();
    if (*start == 0) return 0;  // most stored texts are empty
    const auto *zero = static_cast<const unsigned char *>(std::memchr(start, 0, cursor.Remaining()));
    if (!zero) ThrowDamaged("text without its end");
    return static_cast<std::size_t>(zero - start);
}

QString Decode(const unsigned char *start, std::size_t n)
{
    // An empty text is empty but not null, as the codec gives it, and takes no buffer (a
    // copy of a text without a buffer counts no references).
    static const QString empty(QLatin1StringView(""));
    if (n == 0) return empty;
    QString text;
    // No zero among the bytes (memchr found the first), so the inline decoder takes them all.
    if (!Cp1251::DecodeToZero(reinterpret_cast<const char *>(start), static_cast<qsizetype>(n), text))
        text = Cp1251::ToString(reinterpret_cast<const char *>(start), static_cast<qsizetype>(n));
    return text;
}
}

namespace {
// Whether the n bytes (none of them zero) decode to exactly the characters of text.
bool Decodes(const unsigned char *start, std::size_t n, const QString &text)
{
    if (text.size() != static_cast<qsizetype>(n)) return false;
    const char16_t *units = reinterpret_cast<const char16_t *>(text.constData());
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char b = start[i];
        const char16_t c = b < 0x80 ? b : b >= 0xC0 ? char16_t(b + (0x0410 - 0xC0)) : Cp1251::Detail::kHigh[b - 0x80];
        if (c != units[i]) return false;
    }
    return true;
}
}

void ReadTextInto(TMemoryCursor &cursor, QString &text)
{
    const std::size_t n = TextLength(cursor);
    const unsigned char *start = cursor.Pos();
    if (n == 0 || !Decodes(start, n, text)) text = Decode(start, n);
    cursor.Skip(n + 1);
}

QString ReadText(TMemoryCursor &cursor)
{
    const std::size_t n = TextLength(cursor);
    QString text = Decode(cursor.Pos(), n);
    cursor.Skip(n + 1);
    return text;
}

QString TTextCache::Read(TMemoryCursor &cursor)
{
    const std::size_t n = TextLength(cursor);
    const unsigned char *start = cursor.Pos();
    if (n == 0) {
        cursor.Skip(1);
        return Decode(start, 0);
    }
    uint32_t hash = 2166136261u;  // FNV-1a
    for (std::size_t i = 0; i < n; ++i) hash = (hash ^ start[i]) * 16777619u;
    TEntry &entry = FEntries[(hash ^ (hash >> 16)) % FEntries.size()];
    const std::string_view bytes(reinterpret_cast<const char *>(start), n);
    if (entry.Bytes != bytes) {
        entry.Text = Decode(start, n);
        entry.Bytes.assign(bytes);
    }
    cursor.Skip(n + 1);
    return entry.Text;
}

int32_t ReadCount(TMemoryCursor &cursor, uint32_t minRecordSize, const char *what)
{
    const int32_t count = Get<int32_t>(cursor);
    if (count < 0 || static_cast<uint64_t>(count) * minRecordSize > cursor.Remaining()) ThrowDamaged(what);
    return count;
}

}
