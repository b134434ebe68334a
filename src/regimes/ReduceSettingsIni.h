#pragma once
// The reduction settings in settings.ini, section "упрощение_сцены". They are written under the
// untranslated section and key names, so a change of language keeps them; names written by a
// translated user interface are still read when the untranslated ones are missing.
#include "engine/ReduceSettings.h"

class TIniFile;

namespace Regime {
// The stored values, `current` for those missing.
TReduceSettings ReadReduceSettings(const TIniFile &ini, const TReduceSettings &current);
// False when the file could not be written (it is then unchanged).
bool WriteReduceSettings(TIniFile &ini, const TReduceSettings &settings);

// The three presets of the dialog (items 1 to 3) and the conversions of its fields.
struct TReduceFields {
    int32_t FrameRate, VertexCount, SmallSizeMm, SmallVertexCount, DecorPercent, Spread;
    bool operator==(const TReduceFields &) const = default;
};
TReduceFields FieldsOf(const TReduceSettings &settings);
// The fields and preset into settings (the preset index kept, integers truncated).
TReduceSettings SettingsOf(const TReduceFields &fields, int32_t preset);
// Item 1 "Большее быстродействие", 2 "Стандартные параметры", 3 "Большее качество".
TReduceFields PresetFields(int32_t item);
}
