// The dimension clipboard: one callout's record (written for pasting) under one format and its
// length as int32 under another; other formats on the clipboard stay.
#include "dimensions/SizeBaze.h"

#include "framework/Error.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <algorithm>
#include <cstring>

namespace Dimensions {

const QString TSizeBaze::ClipboardFormat = QStringLiteral("application/x-nk3d-TSizeMinimum");
const QString TSizeBaze::ClipboardSizeFormat = QStringLiteral("application/x-nk3d-Size_TSizeMinimum");

namespace {
QClipboard *SizeClipboard() { return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr; }
}

bool TSizeBaze::CanCopy() const { return CurrentItem && CurrentItem->Style == 2; }

void TSizeBaze::Copy() const
{
    QClipboard *clipboard = SizeClipboard();
    if (!CanCopy() || !clipboard) return;
    const int32_t n = CurrentItem->GetStreamSize(1);
    QByteArray record(n, '\0');
    TMemoryCursor c = TMemoryCursor::ForWrite(record);
    CurrentItem->Write(c, 1);
    auto *data = new QMimeData;
    if (const QMimeData *old = clipboard->mimeData())
        for (const QString &format : old->formats())
            if (format != ClipboardFormat && format != ClipboardSizeFormat) data->setData(format, old->data(format));
    data->setData(ClipboardFormat, record);
    data->setData(ClipboardSizeFormat, QByteArray(reinterpret_cast<const char *>(&n), 4));
    clipboard->setMimeData(data);
}

bool TSizeBaze::CanPaste() const
{
    const QClipboard *clipboard = SizeClipboard();
    const QMimeData *data = clipboard ? clipboard->mimeData() : nullptr;
    return data && data->hasFormat(ClipboardFormat);
}

TSizeMinimum *TSizeBaze::Paste()
{
    if (!CanPaste()) return nullptr;
    const QMimeData *data = SizeClipboard()->mimeData();
    return PasteRecord(data->data(ClipboardFormat), data->data(ClipboardSizeFormat));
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
