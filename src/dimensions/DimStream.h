#pragma once
// The pieces every dimension record is made of: little-endian numbers, 10-byte extended
// values, points of three floats and the text field (int32 length + 1, cp1251 characters, a
// zero). Reading goes through the bounded cursor; damage raises NkDamagedData.
#include "framework/Serialization/MemoryCursor.h"
#include "geometry/D3DMath.h"

#include <QString>

namespace Dimensions {

using InfoFurniture::TMemoryCursor;

template <class T> void PutValue(TMemoryCursor &c, T v) { c.Put(&v, sizeof v); }
template <class T> T TakeValue(TMemoryCursor &c) { return c.Take<T>(); }
void PutExtended(TMemoryCursor &c, long double v);
long double TakeExtended(TMemoryCursor &c);
void PutPoint(TMemoryCursor &c, const D3DVECTOR &p);
D3DVECTOR TakePoint(TMemoryCursor &c);

int32_t StringStreamSize(const QString &text);
void WriteStringField(TMemoryCursor &c, const QString &text);
QString ReadStringField(TMemoryCursor &c);

// Raises the damage of a record with the text translated.
[[noreturn]] void RaiseDamaged(const char *text);
// The message of a record of a version this program does not read.
[[noreturn]] void RaiseVersion();

}
