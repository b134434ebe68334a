// The dimension clipboard's records: one callout's record written for pasting, and pasting one
// back with its announced length.
#include "dimensions/DimensionBase.h"

#include "framework/Error.h"

#include <algorithm>
#include <cstring>

namespace Dimensions {

bool TSizeBaze::CanCopy() const { return CurrentItem && CurrentItem->Style == 2; }

QByteArray TSizeBaze::CopyRecord() const
{
    if (!CanCopy()) return QByteArray();
    QByteArray record(CurrentItem->GetStreamSize(1), '\0');
    TMemoryCursor c = TMemoryCursor::ForWrite(record);
    CurrentItem->Write(c, 1);
    return record;
}

TSizeMinimum *TSizeBaze::PasteRecord(const QByteArray &record, const QByteArray &size)
{
    int32_t n = -1;
    if (size.size() == 4) std::memcpy(&n, size.constData(), 4);
    // The record's own length must be the one announced; a style 0 makes no item.
    if (n != record.size() || record.isEmpty() || record[0] == 0) return nullptr;
    TSizeMinimum *item = nullptr;
    try {
        item = CreateSize(uint8_t(record[0]), nullptr);
        TMemoryCursor c = TMemoryCursor::ForRead(record);
        item->Read(c, 1);
        if (!c.AtEnd()) RaiseDamaged("MemorySizeMinimum::FromMemory ---  неверное чтение");
    } catch (const NkError &) {
        if (item) {
            if (item == CurrentItem) CurrentItem = nullptr;
            FItems.erase(std::find_if(FItems.begin(), FItems.end(), [item](const auto &p) { return p.get() == item; }));
        }
        return nullptr;
    }
    return item;
}

}
