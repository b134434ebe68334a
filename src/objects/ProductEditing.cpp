#include "objects/ProductEditing.h"

#include <cstdint>
#include <cstring>

namespace Objects {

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
    if (length > uint64_t(stream.size()) - 8) return false;
    payload = stream.mid(8, qsizetype(length));
    return true;
}

TPlacement PlacementOf(double heightAboveFloor)
{
    if (heightAboveFloor == 0) return TPlacement::OnFloor;
    if (heightAboveFloor == -32767) return TPlacement::UnderCeiling;
    return TPlacement::Fixed;
}

double HeightOf(TPlacement placement, double fixedHeight)
{
    switch (placement) {
    case TPlacement::OnFloor: return 0;
    case TPlacement::UnderCeiling: return -32767;
    default: return fixedHeight;
    }
}

}
