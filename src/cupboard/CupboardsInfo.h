#pragma once
// The cabinet data file "\Data\Cupboards.info": keyed records ("\n[" 8-byte key "]\n", int32
// length, data), at most one per key, in the order first written. "SETTINGS" keeps the cabinet
// defaults, "PATTERNS" the stored cabinet patterns. Every write rewrites the file whole through
// a save file, so a failed write leaves the old file in place.
#include "framework/Serialization/MemoryCursor.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>

namespace CupboardFile {

// An object's block serializer: (cursor or none, mode, options) → byte count.
using TSerializer = std::function<uint32_t(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options)>;

// The program's file below the data root.
QString DefaultFileName();
// The offset of the length field of the key's record, or -1 (no file, no such record, or the
// search met a length that runs backwards or past the end).
int64_t FindCupboardRecord(const QString &file, const QByteArray &key);
// Stores the record, replacing one of the same key. A file that cannot be written raises
// NkError naming it; the file on disk is then unchanged.
void WriteCupboardRecord(const QString &file, const QByteArray &key, const QByteArray &data);
// The key's data; false (and `data` untouched) when there is no such record.
bool ReadCupboardRecord(const QString &file, const QByteArray &key, QByteArray &data);
// Removes the key's record (the others stay).
void DropCupboardRecord(const QString &file, const QByteArray &key);

// Mode 1 stores the object under the key, mode 2 loads it (an absent record or file changes
// nothing). A record its serializer refuses is dropped from the file, the file as it was is
// kept beside it as "<name>.bad" (a copy there that already holds every record of the file
// stays: the second of two refusals must not put the reduced file over the whole one), the object gets back the state it had before the read, and
// NkError("Неверный файл настроек. Файл удален.") is raised.
void TransferCupboardSettings(const QString &file, const QByteArray &key, const TSerializer &serializer, int mode);

}
