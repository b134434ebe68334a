#pragma once
// What the catalogue previews read from stored text and bytes: the preview's view mode and the
// packed model streams ("NkM.") of preview scenes.
#include <QByteArray>
#include <QString>

namespace Catalogue {

// The preview's view mode as the settings file keeps it (1 solid, 2 wireframe, 3 drawing); a
// text that is not a whole number reads 1.
int ParseViewMode(const QString &text);

// The payload of a packed model stream: "NkM.", a 32-bit length, that many bytes (anything
// after them is ignored). False when the magic differs or the length runs past the bytes.
bool UnpackModelStream(const QByteArray &stream, QByteArray &payload);

}
