#pragma once
// Raw fields of the scene's byte images: texts as cp1251 bytes and one zero byte (no length),
// counts that must fit into what is left of the image. Every read is bounded by the cursor's
// end; a text or count that runs past it is a damaged image (NkDamagedData).
#include "framework/Serialization/MemoryCursor.h"

#include <QString>
#include <array>
#include <cstdint>
#include <string>

namespace SceneImage {

using InfoFurniture::TMemoryCursor;

[[noreturn]] void ThrowDamaged(const char *what);

// Bytes a text takes: its cp1251 bytes and the zero byte.
int32_t TextSize(const QString &text);
void WriteText(TMemoryCursor &cursor, const QString &text);
// The whole text up to its zero byte, which must lie before the cursor's end.
QString ReadText(TMemoryCursor &cursor);
// The same into `text`, which is kept as it is (no fresh buffer) when it already holds exactly
// those characters: a description stores its name twice.
void ReadTextInto(TMemoryCursor &cursor, QString &text);

// Texts that one read meets again and again (the group, texture and part names of a project's
// objects and their material tables): each is decoded once and handed out shared, with the same
// contents and the same damage checks as ReadText. Lives as long as one read.
class TTextCache {
public:
    QString Read(TMemoryCursor &cursor);

private:
    // A few dozen distinct names fill a project; a text that takes another's slot only costs a
    // decode, as without the cache.
    struct TEntry {
        std::string Bytes;
        QString Text;
    };
    std::array<TEntry, 64> FEntries;
};

// Through the cache when there is one.
inline QString ReadText(TMemoryCursor &cursor, TTextCache *cache) { return cache ? cache->Read(cursor) : ReadText(cursor); }

template <class T> void Put(TMemoryCursor &cursor, const T &value) { cursor.Put(&value, sizeof value); }
template <class T> T Get(TMemoryCursor &cursor) { return cursor.Take<T>(); }

// An int32 count of records of at least minRecordSize bytes each; a negative count, or one
// whose records cannot fit into the bytes left, is damage.
int32_t ReadCount(TMemoryCursor &cursor, uint32_t minRecordSize, const char *what);

}
