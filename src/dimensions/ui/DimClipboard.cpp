/*
 * Moves a record between the dimensions and the system clipboard as two blocks, the payload and
 * its byte count, and hands both to the text again when it is pasted.
 */
#include "dimensions/ui/DimClipboard.h"

#include "dimensions/Text3D.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace Dimensions {

void PutOnClipboard(const QString &format, const QString &sizeFormat, const QByteArray &payload)
{
    if (!QGuiApplication::clipboard()) return;
    const int32_t n = int32_t(payload.size());
    // setMimeData replaces the whole clipboard, so the other formats are first carried over into
    // the new data, which the clipboard then owns.
    auto *data = new QMimeData;
    if (const QMimeData *old = QGuiApplication::clipboard()->mimeData())
        for (const QString &f : old->formats())
            if (f != format && f != sizeFormat) data->setData(f, old->data(f));
    data->setData(format, payload);
    data->setData(sizeFormat, QByteArray(reinterpret_cast<const char *>(&n), 4));
    QGuiApplication::clipboard()->setMimeData(data);
}

void CopyToClipboard(const TText3D &text)
{
    const QByteArray payload = text.CopyPayload();
    if (!payload.isEmpty()) PutOnClipboard(TText3D::ClipFormat, TText3D::SizeClipFormat, payload);
}

bool PasteFromClipboard(TText3D &text)
{
    const QMimeData *data = QGuiApplication::clipboard() ? QGuiApplication::clipboard()->mimeData() : nullptr;
    if (!data || !data->hasFormat(TText3D::ClipFormat)) return false;
    return text.PastePayload(data->data(TText3D::ClipFormat), data->data(TText3D::SizeClipFormat));
}

}
