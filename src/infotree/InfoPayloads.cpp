/*
 * Carries two kinds of stored node data to and from a memory cursor: whole framed blocks kept as
 * raw bytes, and plate material records taken apart field by field. A kept block is measured from
 * its own header, copied out in one piece and later put back byte for byte. For plate records the
 * size, write and read functions share one walk over the texts, so their order agrees; the numbers
 * after them are listed separately in the writer and the reader and must be changed together.
 */
#include "infotree/InfoPayloads.h"

#include "framework/Cp1251.h"
#include "framework/Extended80.h"
#include "framework/Translate.h"

namespace InfoFurniture {

uint32_t PeekBlockSize(const TMemoryCursor &cursor)
{
    // Works on a copy, so the caller's cursor stays at the start of the block.
    TMemoryCursor probe = cursor;
    const int32_t n = probe.Take<int32_t>();
    // A negative length is caught by the first test, before the cast could turn it into a huge
    // unsigned number.
    if (n < 3 || static_cast<std::size_t>(n) > probe.Remaining())
        throw NkDamagedData(TranslateText(QStringLiteral("Данные повреждены: на смещении %1 нет заголовка блока.")).arg(cursor.Offset()));
    probe.Skip(static_cast<std::size_t>(n));
    const uint32_t size = probe.Take<uint32_t>();
    // The size counts from the block's start and includes the header: a 10-byte name gives 4 + 10
    // + 8 = 22, so a stored size of 21 is refused.
    const uint64_t header = 4u + static_cast<uint64_t>(n) + 8u;
    if (size < header || size > cursor.Remaining())
        throw NkDamagedData(TranslateText(QStringLiteral("Данные повреждены: размер блока (%1) на смещении %2 выходит за его границы."))
                                .arg(size)
                                .arg(cursor.Offset()));
    return size;
}

QByteArray KeepBlock(TMemoryCursor &cursor, const QString &expectedName)
{
    // Checked before the cursor moves, so a refused block leaves it in place.
    if (!expectedName.isEmpty() && PeekBlockName(cursor) != expectedName)
        throw NkDamagedData(TranslateText(QStringLiteral("Данные повреждены: ожидался блок «%1» на смещении %2."))
                                .arg(expectedName)
                                .arg(cursor.Offset()));
    const uint32_t size = PeekBlockSize(cursor);
    QByteArray image(reinterpret_cast<const char *>(cursor.Pos()), static_cast<qsizetype>(size));
    cursor.Skip(size);
    return image;
}

}

using namespace InfoFurniture;

namespace {
uint32_t MemoryKept(QByteArray &image, TMemoryCursor *cursor, int mode, const QString &name)
{
    // Reading wins if both bits are set. With neither bit the cursor is not touched and only the
    // size is returned.
    if (mode & MEMORY_READ) {
        image = KeepBlock(*cursor, name);
        return static_cast<uint32_t>(image.size());
    }
    NK_CHECK_TEXT(!image.isEmpty(), "FKept");
    if (mode & MEMORY_WRITE) cursor->Put(image.constData(), static_cast<std::size_t>(image.size()));
    return static_cast<uint32_t>(image.size());
}
}

uint32_t TKeptMaster::Memory(TMemoryCursor *cursor, int mode, uint32_t)
{
    return MemoryKept(FImage, cursor, mode, QString());
}

namespace {
// The plate record's texts: each is a cp1251 text after its 32-bit length.
QByteArray PlateText(const QString &text) { return Cp1251::FromString(text); }

template <class F> void ForPlateTexts(PlateMaterial &r, F f)
{
    for (QString *t : {&r.Name, &r.ClassName, &r.Artikul, &r.Vendor, &r.FrontColor, &r.BackColor, &r.LateralColor,
                       &r.UnitName})
        f(*t);
}
constexpr int32_t PlateVersionWord = 111;
}

std::size_t PlateMaterialImageSize(const PlateMaterial &record)
{
    // With empty texts this comes to 4 + 40 + 1 and eight lengths of 4, or 77; a five-letter name
    // makes it 82.
    std::size_t size = 4 + 4 * Extended80::Size + 1;
    ForPlateTexts(const_cast<PlateMaterial &>(record), [&](const QString &t) { size += 4 + std::size_t(PlateText(t).size()); });
    return size;
}

void WritePlateMaterial(const PlateMaterial &record, InfoFurniture::TMemoryCursor &cursor)
{
    cursor.Put(&PlateVersionWord, 4);
    ForPlateTexts(const_cast<PlateMaterial &>(record), [&](const QString &t) {
        const QByteArray bytes = PlateText(t);
        const int32_t length = int32_t(bytes.size());
        cursor.Put(&length, 4);
        cursor.Put(bytes.constData(), std::size_t(length));
    });
    for (long double value : {record.SizeX, record.SizeY, record.SizeZ, record.Cost}) {
        unsigned char bytes[Extended80::Size];
        Extended80::Write(value, bytes);
        cursor.Put(bytes, sizeof bytes);
    }
    const uint8_t stretch = record.Stretch ? 1 : 0;
    cursor.Put(&stretch, 1);
}

void ReadPlateMaterial(PlateMaterial &record, InfoFurniture::TMemoryCursor &cursor)
{
    // Fields the image does not hold keep the caller's values, since the working copy starts from
    // the record.
    PlateMaterial read = record;
    unsigned char *start = cursor.Pos();
    try {
        cursor.Skip(4);
        ForPlateTexts(read, [&](QString &t) {
            const int32_t length = cursor.Take<int32_t>();
            // Widened before negating, as the lowest 32-bit value has no positive counterpart.
            if (length < 0)
                cursor.ThrowPastEnd(std::size_t(-int64_t(length)));
            // Must come before the conversion, which reads straight from the cursor's memory.
            cursor.Need(std::size_t(length));
            t = Cp1251::ToString(reinterpret_cast<const char *>(cursor.Pos()), length);
            cursor.Skip(std::size_t(length));
        });
        for (long double *value : {&read.SizeX, &read.SizeY, &read.SizeZ, &read.Cost}) {
            unsigned char bytes[Extended80::Size];
            cursor.Get(bytes, sizeof bytes);
            *value = Extended80::Read(bytes);
        }
        read.Stretch = cursor.Take<uint8_t>() != 0;
    } catch (...) {
        // Puts the cursor back at the record's start, so a failed read changes neither it nor the
        // record.
        cursor.SetPos(start);
        throw;
    }
    record = read;
}
