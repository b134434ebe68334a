#pragma once
// What the catalogue editor reads from stored text and bytes: the preview's view mode, the
// packed model streams ("NkM.") of preview scenes, and a product's placement.
#include <QByteArray>
#include <QString>

namespace Objects {

// The preview's view mode as the settings file keeps it (1 solid, 2 wireframe, 3 drawing); a
// text that is not a whole number reads 1.
int ParseViewMode(const QString &text);

// The payload of a packed model stream: "NkM.", a 32-bit length, that many bytes (anything
// after them is ignored). False when the magic differs or the length runs past the bytes.
bool UnpackModelStream(const QByteArray &stream, QByteArray &payload);

// Placement kept in a product's height above the floor: 0 on the floor, -32767 under the
// ceiling, anything else that height in millimetres.
enum class TPlacement { OnFloor, UnderCeiling, Fixed };
TPlacement PlacementOf(double heightAboveFloor);
double HeightOf(TPlacement placement, double fixedHeight);

}
