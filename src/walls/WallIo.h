#pragma once
// Little-endian field helpers for the wall list's images: ints, floats, bytes, 80-bit reals and
// counted cp1251 texts over the bounded cursor. Every reader checks what it takes against the
// bytes left, so a damaged image raises NkDamagedData instead of reading past its end.
#include "framework/Serialization/MemoryCursor.h"

#include <QString>
#include <cstdint>

namespace WallIo {
using Cursor = InfoFurniture::TMemoryCursor;

void PutInt(Cursor &c, int32_t v);
// Every float is written within the bound its reader takes (an infinity as the largest float or
// coordinate of its sign, a value no number as 0): what the joins and the plan build derive
// from what was read, overflowing or not, always reads again.
void PutFloat(Cursor &c, float v);
void PutCoordinate(Cursor &c, float v);
void PutBool(Cursor &c, bool v);
void PutExtended(Cursor &c, long double v);
void PutText(Cursor &c, const QString &text);

int32_t TakeInt(Cursor &c);
// Non-finite floats are damage.
float TakeFloat(Cursor &c);
// A plan coordinate or a wall's size: beyond this magnitude (ten thousand kilometres) it is
// damage too. The joins never place a corner beyond it, so what is read writes back readable.
constexpr float MaxCoordinate = 1e7f;
float TakeCoordinate(Cursor &c);
bool TakeBool(Cursor &c);
long double TakeExtended(Cursor &c);
QString TakeText(Cursor &c);

// A count of records of at least `minBytes` each: negative counts and counts that cannot fit
// the bytes left are damage.
int32_t TakeCount(Cursor &c, int32_t minBytes);

int32_t TextSize(const QString &text);

[[noreturn]] void Damaged(const QString &what);
}
