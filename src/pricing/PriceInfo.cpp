/*
 * Writes a project's price lines to a memory cursor and reads them back. Saving and loading must
 * go through the fields in the same order and widths, and the size calculation must count the same
 * bytes. Loading checks the line count and text lengths against what the cursor still holds and
 * throws on damaged data.
 */
#include "pricing/PriceInfo.h"

#include "framework/Cp1251.h"
#include "framework/Error.h"
#include "framework/Serialization/MemoryCursor.h"
#include "framework/Translate.h"

namespace Pricing {

namespace {

template <class T> void PutValue(InfoFurniture::TMemoryCursor &cursor, T value) { cursor.Put(&value, sizeof value); }

void PutText(InfoFurniture::TMemoryCursor &cursor, const QString &text)
{
    // The length written is that of the converted bytes, not of the QString, because the reader
    // skips by bytes.
    const QByteArray bytes = Cp1251::FromString(text);
    PutValue<int32_t>(cursor, static_cast<int32_t>(bytes.size()));
    cursor.Put(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QString TakeText(InfoFurniture::TMemoryCursor &cursor)
{
    const int32_t length = cursor.Take<int32_t>();
    // The sign is tested first, since a negative length cast to size_t would turn into a huge
    // number.
    if (length < 0 || static_cast<std::size_t>(length) > cursor.Remaining())
        throw NkDamagedData(TranslateText(QStringLiteral("Повреждены сохраненные цены проекта")));
    QString text = Cp1251::ToString(reinterpret_cast<const char *>(cursor.Pos()), length);
    cursor.Skip(static_cast<std::size_t>(length));
    return text;
}

}

std::size_t TPriceInfoLines::PriceInfoSize() const
{
    // The 4 is the line count; the 20 per line is two text lengths and the count at 4 bytes each,
    // plus 8 for the cost.
    std::size_t size = 4;
    for (const InfoFurn &line : Lines)
        size += static_cast<std::size_t>(Cp1251::FromString(line.Name).size() + Cp1251::FromString(line.Unit).size()) + 20;
    return size;
}

void TPriceInfoLines::SavePriceInfo(InfoFurniture::TMemoryCursor &cursor) const
{
    PutValue<int32_t>(cursor, static_cast<int32_t>(Lines.size()));
    for (const InfoFurn &line : Lines) {
        PutText(cursor, line.Name);
        PutValue<int32_t>(cursor, line.Count);
        PutText(cursor, line.Unit);
        PutValue<double>(cursor, line.Cost);
    }
}

void TPriceInfoLines::LoadPriceInfo(InfoFurniture::TMemoryCursor &cursor)
{
    const int32_t count = cursor.Take<int32_t>();
    // Each line takes at least 20 bytes.
    if (count < 0 || static_cast<std::size_t>(count) > cursor.Remaining() / 20)
        throw NkDamagedData(TranslateText(QStringLiteral("Повреждены сохраненные цены проекта")));
    // Lines are gathered aside and moved in only after the last one is read, so a throw halfway
    // leaves the old ones untouched. The count was checked before this reserve, so damaged data
    // can't ask for an enormous allocation.
    std::vector<InfoFurn> read;
    read.reserve(static_cast<std::size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        InfoFurn line;
        line.Name = TakeText(cursor);
        line.Count = cursor.Take<int32_t>();
        line.Unit = TakeText(cursor);
        line.Cost = cursor.Take<double>();
        read.push_back(std::move(line));
    }
    Lines = std::move(read);
    Fittings = 0;
}

}
