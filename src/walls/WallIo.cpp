/*
 * Encodes and decodes the basic fields of a wall image through one bounded cursor, whose position
 * moves with each Put, Get, Take or Skip. The Take functions must therefore run in the order the
 * Put functions wrote. Writers bring floats into the range the readers accept, while readers
 * refuse what lies outside it by throwing through Damaged. Counts and text lengths are tested
 * before anything is read on their strength.
 */
#include "walls/WallIo.h"

#include "framework/Cp1251.h"
#include "framework/Error.h"
#include "framework/Extended80.h"
#include "framework/Translate.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace WallIo {

void PutInt(Cursor &c, int32_t v) { c.Put(&v, 4); }
namespace {
void PutBounded(Cursor &c, float v, float bound)
{
    // NaN is replaced before the clamp because it fails both comparisons and would pass through
    // unchanged.
    v = std::isnan(v) ? 0.0f : std::clamp(v, -bound, bound);
    c.Put(&v, 4);
}
}

void PutFloat(Cursor &c, float v) { PutBounded(c, v, std::numeric_limits<float>::max()); }
void PutCoordinate(Cursor &c, float v) { PutBounded(c, v, MaxCoordinate); }
void PutBool(Cursor &c, bool v)
{
    const unsigned char b = v ? 1 : 0;
    c.Put(&b, 1);
}
void PutExtended(Cursor &c, long double v)
{
    unsigned char bytes[Extended80::Size];
    Extended80::Write(v, bytes);
    c.Put(bytes, Extended80::Size);
}
void PutText(Cursor &c, const QString &text)
{
    const QByteArray bytes = Cp1251::FromString(text);
    PutInt(c, int32_t(bytes.size()));
    c.Put(bytes.constData(), std::size_t(bytes.size()));
}

int32_t TakeInt(Cursor &c) { return c.Take<int32_t>(); }
float TakeFloat(Cursor &c)
{
    const float v = c.Take<float>();
    if (!std::isfinite(v)) Damaged(QStringLiteral("число %1").arg(double(v)));
    return v;
}

float TakeCoordinate(Cursor &c)
{
    const float v = TakeFloat(c);
    if (std::fabs(v) > MaxCoordinate) Damaged(QStringLiteral("координата %1").arg(double(v)));
    return v;
}
bool TakeBool(Cursor &c) { return c.Take<unsigned char>() != 0; }
long double TakeExtended(Cursor &c)
{
    unsigned char bytes[Extended80::Size];
    c.Get(bytes, Extended80::Size);
    return Extended80::Read(bytes);
}
QString TakeText(Cursor &c)
{
    const int32_t n = TakeInt(c);
    // Tested here because the decoder below reads straight from the cursor's position, before Skip
    // is reached.
    if (n < 0 || std::size_t(n) > c.Remaining())
        Damaged(QStringLiteral("длина текста %1").arg(n));
    const QString text = Cp1251::ToString(reinterpret_cast<const char *>(c.Pos()), n);
    c.Skip(std::size_t(n));
    return text;
}

int32_t TakeCount(Cursor &c, int32_t minBytes)
{
    const int32_t n = TakeInt(c);
    // The product is taken in 64 bits: 1,000,000,000 records of 8 bytes would wrap in 32. A
    // minBytes of 0 leaves only the sign test.
    if (n < 0 || (minBytes > 0 && uint64_t(n) * uint64_t(minBytes) > c.Remaining()))
        Damaged(QStringLiteral("число записей %1").arg(n));
    return n;
}

int32_t TextSize(const QString &text) { return 4 + int32_t(Cp1251::EncodedLength(text)); }

void Damaged(const QString &what)
{
    throw NkDamagedData(TranslateText(QStringLiteral("Данные стен повреждены: %1.")).arg(what));
}
}
