#pragma once
// Raw fields of the scene's byte images: texts as cp1251 bytes and one zero byte (no length),
// counts that must fit into what is left of the image. Every read is bounded by the cursor's
// end; a text or count that runs past it is a damaged image (NkDamagedData).
#include "framework/Serialization/MemoryCursor.h"

#include <QString>
#include <cstdint>

namespace SceneImage {

using InfoFurniture::TMemoryCursor;

[[noreturn]] void ThrowDamaged(const char *what);

// Bytes a text takes: its cp1251 bytes and the zero byte.
int32_t TextSize(const QString &text);
void WriteText(TMemoryCursor &cursor, const QString &text);
// The whole text up to its zero byte, which must lie before the cursor's end.
QString ReadText(TMemoryCursor &cursor);

template <class T> void Put(TMemoryCursor &cursor, const T &value) { cursor.Put(&value, sizeof value); }
template <class T> T Get(TMemoryCursor &cursor) { return cursor.Take<T>(); }

// An int32 count of records of at least minRecordSize bytes each; a negative count, or one
// whose records cannot fit into the bytes left, is damage.
int32_t ReadCount(TMemoryCursor &cursor, uint32_t minRecordSize, const char *what);

}
