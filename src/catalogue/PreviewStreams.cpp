/*
 * Decodes stored preview text and bytes; malformed text falls back to a default, a malformed
 * stream is refused with the output untouched.
 */
#include "catalogue/PreviewStreams.h"

#include <cstdint>
#include <cstring>

namespace Catalogue {

int ParseViewMode(const QString &text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : 1;
}

bool UnpackModelStream(const QByteArray &stream, QByteArray &payload)
{
    if (stream.size() < 8 || !stream.startsWith("NkM.")) return false;
    uint32_t length = 0;
    std::memcpy(&length, stream.constData() + 4, 4);
    // Size is at least 8 here, so the unsigned subtraction cannot wrap.
    if (length > uint64_t(stream.size()) - 8) return false;
    payload = stream.mid(8, qsizetype(length));
    return true;
}

}
