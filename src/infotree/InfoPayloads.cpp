#include "infotree/InfoPayloads.h"

#include "framework/Translate.h"

namespace InfoFurniture {

uint32_t PeekBlockSize(const TMemoryCursor &cursor)
{
    TMemoryCursor probe = cursor;
    const int32_t n = probe.Take<int32_t>();
    if (n < 3 || static_cast<std::size_t>(n) > probe.Remaining())
        throw NkDamagedData(TranslateText(QStringLiteral("Данные повреждены: на смещении %1 нет заголовка блока.")).arg(cursor.Offset()));
    probe.Skip(static_cast<std::size_t>(n));
    const uint32_t size = probe.Take<uint32_t>();
    const uint64_t header = 4u + static_cast<uint64_t>(n) + 8u;
    if (size < header || size > cursor.Remaining())
        throw NkDamagedData(TranslateText(QStringLiteral("Данные повреждены: размер блока (%1) на смещении %2 выходит за его границы."))
                                .arg(size)
                                .arg(cursor.Offset()));
    return size;
}

QByteArray KeepBlock(TMemoryCursor &cursor, const QString &expectedName)
{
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

TInfoTreeServices &InfoTreeServices()
{
    static TInfoTreeServices services;
    return services;
}
