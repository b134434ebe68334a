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
template <class F> void WritesAgain(F memory)
{
    QByteArray out(qsizetype(memory(nullptr, InfoFurniture::MEMORY_COUNT)), '\0');
    TMemoryCursor cursor = TMemoryCursor::ForWrite(out);
    memory(&cursor, InfoFurniture::MEMORY_WRITE);
    if (!cursor.AtEnd()) Finding("written bytes differ from the count");
}
}

void FittingData(const uint8_t *data, std::size_t size)
{
    const QByteArray image = FittingBytes(data, size);
    Refusable([&] {
        Catalogue::TDBRowFurniture::TData block;
        TMemoryCursor cursor = TMemoryCursor::ForRead(image);
        block.Memory(&cursor, InfoFurniture::MEMORY_READ);
        WritesAgain([&](TMemoryCursor *c, int mode) { return block.Memory(c, mode); });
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
