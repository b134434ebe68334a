#pragma once
// Light schemes: named sets of lamps kept apart from the scene, applied to the current room
// (positions scaled by the room's size, targets kept), stored from the current lamps and kept in
// the file "\DATA\lightschemes.info" (scheme count; per scheme a lamp image, the room's three
// sizes as doubles in metres (smaller of length and width, height, larger) and the name in cp1251
// with a zero byte).
#include "engine/EngineMath.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

class CMyD3DApp;
class CFurnitureTree;
class LightShkaf;
class TLamps;

namespace ViewTools {

// One lamp as the lamp image keeps it (its node keys are not kept in schemes).
struct TLampRecord {
    D3DLIGHT7 Light{};
    uint8_t ShowFalloffCone = 1, ShowSpotCone = 1, CastShadows = 1;
};

struct TLightScheme {
    std::vector<TLampRecord> Lamps;
    double Sizes[3] = {0, 0, 0};
    QString Name;
};

// A room in millimetres as the new-project dialog holds it.
struct TRoomSize {
    double Length = 0, Width = 0, Height = 0;
    // Metres: smaller of length and width, height, larger.
    void Metres(double out[3]) const;
};

class TLightSchemes {
public:
    static constexpr int MaxNameLength = 127;
    static const char *const DefaultNames[4];

    std::vector<TLightScheme> Schemes;

    const TLightScheme *Find(const QString &name) const;
    bool IsDefault(const QString &name) const;
    // Stores the current lamps of the list under the name (replacing a scheme of that name).
    // False for an empty name or one longer than MaxNameLength characters.
    bool Store(const QString &name, const std::vector<LightShkaf *> &lamps, const TRoomSize &room);
    bool Remove(const QString &name);

    // The file image; Parse refuses the whole image (false, nothing changed) when a count, a
    // lamp image or a name runs past its end, and names the problem in `error`.
    QByteArray Serialize() const;
    bool Parse(const QByteArray &image, QString *error = nullptr);
    // The file: a missing one gives no schemes; Save writes a temporary file and renames it.
    bool Load(const QString &fileName, QString *error = nullptr);
    bool Save(const QString &fileName, QString *error = nullptr) const;
    static QString DefaultFileName();
};

// The scaling factor of one room size: 1 when the stored size is 0 or the factor is not finite.
double RoomFactor(double current, double stored);

// Replaces the free lamps of the scene (those not grouped inside an object) by the scheme's
// lamps, positions scaled to the room; the new lamps get marker nodes and lights.
void ApplyScheme(const TLightScheme &scheme, const TRoomSize &room, TLamps &lamps, CMyD3DApp *app, CFurnitureTree *tree);
// The free lamps of the list removed with their markers.
void DropFreeLamps(TLamps &lamps, CFurnitureTree *tree);

TLampRecord RecordOf(const LightShkaf &lamp);

}
