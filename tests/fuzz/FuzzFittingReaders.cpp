// Fuzz entries of the fittings' readers: a fitting row's data block and the typed pattern of a
// pattern row's blob. A read either refuses the bytes or gives an object that writes again.
#include "FuzzCheck.h"
#include "FuzzTargets.h"

#include "catalogue/FurnitureData.h"
#include "fittings/PatternFurniture.h"
#include "framework/Serialization/InfoMemory.h"

#include <memory>

using InfoFurniture::TMemoryCursor;

namespace Fuzz {

namespace {
QByteArray FittingBytes(const uint8_t *data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// Counts and writes again; the write must give exactly the counted bytes.
template <class F> QByteArray WritesAgain(F memory)
{
    QByteArray out(qsizetype(memory(nullptr, InfoFurniture::MEMORY_COUNT)), '\0');
    TMemoryCursor cursor = TMemoryCursor::ForWrite(out);
    memory(&cursor, InfoFurniture::MEMORY_WRITE);
    if (!cursor.AtEnd()) Finding("written bytes differ from the count");
    return out;
}

// Every text of a fitting's data block: segment and calculation names, parameters' keys, names
// and captions.
QStringList Names(const Catalogue::TDBRowFurniture::TData &block)
{
    QStringList names;
    for (const auto &s : block.Segments) names << s.Name;
    for (const auto &c : block.Calculations) names << c.Name;
    for (const auto &[key, p] : block.Parameters) names << key << p.Name << p.Caption;
    return names;
}
}

void FittingData(const uint8_t *data, std::size_t size)
{
    const QByteArray image = FittingBytes(data, size);
    Refusable([&] {
        Catalogue::TDBRowFurniture::TData block;
        TMemoryCursor cursor = TMemoryCursor::ForRead(image);
        block.Memory(&cursor, InfoFurniture::MEMORY_READ);
        const QByteArray written = WritesAgain([&](TMemoryCursor *c, int mode) { return block.Memory(c, mode); });
        // The names read back as they were read.
        Catalogue::TDBRowFurniture::TData again;
        TMemoryCursor reader = TMemoryCursor::ForRead(written);
        again.Memory(&reader, InfoFurniture::MEMORY_READ);
        if (Names(again) != Names(block)) Finding("a fitting's names do not read back as they were read");
    });
}

void PatternBlob(const uint8_t *data, std::size_t size)
{
    const QByteArray image = FittingBytes(data, size);
    Refusable([&] {
        TAPatternFurniture *read = nullptr;
        TMemoryCursor cursor = TMemoryCursor::ForRead(image);
        TAPatternFurniture::SerializeTyped(&cursor, InfoFurniture::MEMORY_READ, 0, read, nullptr);
        std::unique_ptr<TAPatternFurniture> pattern(read);
        WritesAgain([&](TMemoryCursor *c, int mode) {
            TAPatternFurniture *p = pattern.get();
            return TAPatternFurniture::SerializeTyped(c, mode, 0, p, nullptr);
        });
    });
}

}
