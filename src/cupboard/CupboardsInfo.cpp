/*
 * Keeps keyed records in one file by working on the whole of it: a lookup parses the file anew,
 * and a change parses it, edits the list in memory and writes everything back.
 * TransferCupboardSettings stands on top of this and carries an object's state between its
 * serializer and a record. On a read it first takes an image of the object, so that a refused
 * record can be undone before it is dropped.
 */
#include "cupboard/CupboardsInfo.h"

#include "framework/Error.h"
#include "framework/Paths.h"
#include "framework/Serialization/InfoMemory.h"
#include "framework/Translate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cstring>
#include <vector>

using namespace InfoFurniture;

namespace CupboardFile {
namespace {
// 2 + 8 + 2 = 12 bytes come before the length, so a record with 5 data bytes takes 12 + 4 + 5 =
// 21.
constexpr int KeySize = 8, FrameSize = 12; // "\n[" key "]\n", then the int32 length

struct TRecord {
    QByteArray Key;
    // Holds a file offset only in records that were read; WriteRecords ignores it, so a new record
    // can carry 0.
    int64_t LengthAt = 0;
    QByteArray Data;
};

// The records from the start of the file up to the first that is not whole.
std::vector<TRecord> ReadRecords(const QString &file)
{
    std::vector<TRecord> records;
    QFile f(file);
    if (!Paths::OpenRegularFile(f, file)) return records;
    const QByteArray bytes = f.readAll();
    int64_t pos = 0;
    const int64_t size = bytes.size();
    while (size - pos >= FrameSize + 4) {
        TRecord r;
        r.Key = bytes.mid(pos + 2, KeySize);
        r.LengthAt = pos + FrameSize;
        int32_t length;
        std::memcpy(&length, bytes.constData() + r.LengthAt, 4);
        // Each record's start follows from the length before it, so a bad length ends the parse:
        // nothing beyond it can be located.
        if (length < 0 || length > size - r.LengthAt - 4) break;
        r.Data = bytes.mid(r.LengthAt + 4, length);
        pos = r.LengthAt + 4 + length;
        records.push_back(std::move(r));
    }
    return records;
}

void WriteRecords(const QString &file, const std::vector<TRecord> &records)
{
    // QSaveFile does not create folders; a failure here surfaces when the open below fails.
    QDir().mkpath(QFileInfo(file).absolutePath());
    QSaveFile out(file);
    QByteArray bytes;
    for (const TRecord &r : records) {
        bytes.append("\n[", 2).append(r.Key.leftJustified(KeySize, '\0', true)).append("]\n", 2);
        const int32_t length = static_cast<int32_t>(r.Data.size());
        bytes.append(reinterpret_cast<const char *>(&length), 4).append(r.Data);
    }
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        throw NkError(TranslateText(QStringLiteral("Не удалось записать файл настроек ")) + file);
}

// Pads with zero bytes or cuts to 8, the form in which keys are stored, so keys alike in their
// first 8 bytes name the same record.
QByteArray Key8(const QByteArray &key) { return key.leftJustified(KeySize, '\0', true); }

// Keeps the file as it is beside it as "<file>.bad", unless the copy there already holds every
// record of it: a second refusal meets the file the first one reduced, and the whole one stays.
void KeepBadCopy(const QString &file)
{
    const QString bad = file + QStringLiteral(".bad");
    if (QFileInfo::exists(bad)) {
        const std::vector<TRecord> kept = ReadRecords(bad);
        const auto inKept = [&](const TRecord &r) {
            return std::any_of(kept.begin(), kept.end(), [&](const TRecord &k) { return k.Key == r.Key && k.Data == r.Data; });
        };
        const std::vector<TRecord> now = ReadRecords(file);
        if (std::all_of(now.begin(), now.end(), inKept)) return;
    }
    // QFile::copy refuses to overwrite, so the older copy has to go first.
    QFile::remove(bad);
    QFile::copy(file, bad);
}
}

QString DefaultFileName() { return Paths::Join(QStringLiteral("\\Data\\Cupboards.info")); }

int64_t FindCupboardRecord(const QString &file, const QByteArray &key)
{
    for (const TRecord &r : ReadRecords(file))
        if (r.Key == Key8(key)) return r.LengthAt;
    return -1;
}

void WriteCupboardRecord(const QString &file, const QByteArray &key, const QByteArray &data)
{
    std::vector<TRecord> records = ReadRecords(file);
    bool replaced = false;
    for (TRecord &r : records)
        if (r.Key == Key8(key)) {
            r.Data = data;
            replaced = true;
        }
    if (!replaced) records.push_back({Key8(key), 0, data});
    WriteRecords(file, records);
}

bool ReadCupboardRecord(const QString &file, const QByteArray &key, QByteArray &data)
{
    for (const TRecord &r : ReadRecords(file))
        if (r.Key == Key8(key)) {
            data = r.Data;
            return true;
        }
    return false;
}

void DropCupboardRecord(const QString &file, const QByteArray &key)
{
    std::vector<TRecord> records = ReadRecords(file);
    std::erase_if(records, [&](const TRecord &r) { return r.Key == Key8(key); });
    WriteRecords(file, records);
}

void TransferCupboardSettings(const QString &file, const QByteArray &key, const TSerializer &serializer, int mode)
{
    const QString name = file.isEmpty() ? DefaultFileName() : file;
    const auto image = [&] {
        // The counting pass runs without a cursor and sizes the buffer that the writing pass then
        // fills.
        QByteArray bytes(static_cast<qsizetype>(serializer(nullptr, MEMORY_COUNT, 0)), '\0');
        TMemoryCursor cursor = TMemoryCursor::ForWrite(bytes);
        serializer(&cursor, MEMORY_WRITE, 0);
        return bytes;
    };
    // Storing is tested first, so a mode with both bits set only stores.
    if (mode & MEMORY_WRITE) {
        WriteCupboardRecord(name, key, image());
        return;
    }
    if (!(mode & MEMORY_READ)) return;
    QByteArray data;
    if (!ReadCupboardRecord(name, key, data)) return;
    // Taken before the read because a serializer may have changed part of the object by the time
    // it throws.
    const QByteArray before = image();
    try {
        TMemoryCursor cursor = TMemoryCursor::ForRead(data);
        serializer(&cursor, MEMORY_READ, 0);
    } catch (const NkError &) {
        TMemoryCursor back = TMemoryCursor::ForRead(before);
        serializer(&back, MEMORY_READ, 0);
        // The copy must come before the drop, or the refused record would be missing from it.
        KeepBadCopy(name);
        DropCupboardRecord(name, key);
        throw NkError(TranslateText(QStringLiteral("Неверный файл настроек. Файл удален.")));
    }
}

}
