/*
 * Puts the small pieces of a dimension record through a bounded cursor and takes them back, each
 * Take or Read function matching the Put or Write function of its layout. Numbers that are not
 * finite and impossible text lengths end in RaiseDamaged(), which throws with the message
 * translated.
 */
#include "dimensions/DimStream.h"

#include "framework/Cp1251.h"
#include "framework/Extended80.h"
#include "framework/Translate.h"

#include <cmath>

namespace Dimensions {

void PutExtended(TMemoryCursor &c, long double v)
{
    unsigned char bytes[Extended80::Size];
    Extended80::Write(v, bytes);
    c.Put(bytes, sizeof bytes);
}

long double TakeExtended(TMemoryCursor &c)
{
    unsigned char bytes[Extended80::Size];
    c.Get(bytes, sizeof bytes);
    const long double v = Extended80::Read(bytes);
    // Positions and lengths come from these: one that is no number is damage.
    if (!std::isfinite(v)) RaiseDamaged("MemorySizeMinimum::FromMemory ---  неверное чтение");
    return v;
}

void PutPoint(TMemoryCursor &c, const D3DVECTOR &p)
{
    PutValue(c, p.x);
    PutValue(c, p.y);
    PutValue(c, p.z);
}

D3DVECTOR TakePoint(TMemoryCursor &c)
{
    D3DVECTOR p;
    p.x = TakeValue<float>(c);
    p.y = TakeValue<float>(c);
    p.z = TakeValue<float>(c);
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) RaiseDamaged("MemorySizeMinimum::FromMemory ---  неверное чтение");
    return p;
}

// Four bytes of length and the closing zero make the 5: three cp1251 characters take 8 bytes, just
// what WriteStringField() puts.
int32_t StringStreamSize(const QString &text) { return int32_t(Cp1251::FromString(text).size()) + 5; }

void WriteStringField(TMemoryCursor &c, const QString &text)
{
    const QByteArray bytes = Cp1251::FromString(text);
    PutValue<int32_t>(c, int32_t(bytes.size()) + 1);
    c.Put(bytes.constData(), size_t(bytes.size()));
    PutValue<uint8_t>(c, 0);
}

QString ReadStringField(TMemoryCursor &c)
{
    const int32_t n = TakeValue<int32_t>(c);
    // The length counts the closing zero, so 1 is an empty text; it is checked before Skip() moves
    // past it.
    if (n < 1 || size_t(n) > c.Remaining()) RaiseDamaged("Текст записи размера повреждён.");
    const char *p = reinterpret_cast<const char *>(c.Pos());
    c.Skip(size_t(n));
    // A missing closing zero still ends the text after n bytes.
    return Cp1251::ToString(p, qsizetype(qstrnlen(p, uint(n))));
}

void RaiseDamaged(const char *text) { throw NkDamagedData(TranslateText(QString::fromUtf8(text))); }

void RaiseVersion() { RaiseDamaged(" Версия записи файла не поддерживается."); }

}
