/*
 * Passes the scene clipboard's MIME data to and from Qt's clipboard.
 */
#include "editing/ui/SystemClipboard.h"

#include "editing/SceneClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

void CopyToSystemClipboard(SceneClipboard &clipboard)
{
    // QClipboard takes ownership of the data, hence the release.
    QGuiApplication::clipboard()->setMimeData(clipboard.CopyMimeData().release());
}

bool PasteFromSystemClipboard(SceneClipboard &clipboard)
{
    return clipboard.PasteMimeData(QGuiApplication::clipboard()->mimeData());
}
