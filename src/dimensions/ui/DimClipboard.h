#pragma once
// The dimensions' records on the system clipboard: a payload under its format beside a block
// of its byte count, the clipboard's other formats kept; a typed text's selection copied and
// pasted this way.
#include <QByteArray>
#include <QString>

namespace Dimensions {

class TText3D;

void PutOnClipboard(const QString &format, const QString &sizeFormat, const QByteArray &payload);
// Nothing without a selection.
void CopyToClipboard(const TText3D &text);
// False when the clipboard holds no text payload or one that does not paste.
bool PasteFromClipboard(TText3D &text);

}
