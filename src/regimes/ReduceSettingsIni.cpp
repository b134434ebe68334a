/*
 * Moves the reduction settings between the ini file, the engine's units and the whole numbers of
 * the dialog fields. Reading resolves each key by itself, so one section may mix stored values
 * with the caller's current ones. FieldsOf and SettingsOf are opposite conversions, and
 * PresetFields supplies ready field sets. The preset index is not part of the fields and has to be
 * carried beside them.
 */
#include "regimes/ReduceSettingsIni.h"

#include "framework/IniFile.h"
#include "framework/Translate.h"

#include <cmath>

namespace Regime {

namespace {
const QString Section = QStringLiteral("упрощение_сцены");

// Under the untranslated names, else under those a translated interface wrote ("fps" was
// never translated).
template <class Read>
auto ReadValue(const TIniFile &ini, const QString &key, bool translateKey, Read read)
{
    // The untranslated name wins whenever it exists. Otherwise the translated section is read, and
    // the reader's own default covers a key missing there too.
    if (ini.ValueExists(Section, key))
        return read(Section, key);
    return read(TranslateText(Section), translateKey ? TranslateText(key) : key);
}
}

TReduceSettings ReadReduceSettings(const TIniFile &ini, const TReduceSettings &current)
{
    TReduceSettings s = current;
    const auto integer = [&](const char *key, bool translate, int32_t def) {
        return ReadValue(ini, QString::fromUtf8(key), translate, [&](const QString &section, const QString &k) {
            return ini.ReadInteger(section, k, def);
        });
    };
    const auto real = [&](const char *key, double def) {
        return ReadValue(ini, QString::fromUtf8(key), true, [&](const QString &section, const QString &k) {
            return ini.ReadFloat(section, k, def);
        });
    };
    s.CriticalFrameRate = integer("fps", false, current.CriticalFrameRate);
    s.VertexCount = integer("число_вершин", true, current.VertexCount);
    s.SmallSize = real("размер_объекта", current.SmallSize);
    s.SmallVertexCount = integer("число_вершин_минимальное", true, current.SmallVertexCount);
    s.DecorFactor = real("упрощение_декора", current.DecorFactor);
    s.Spread = integer("разброс_критериев", true, current.Spread);
    s.Preset = integer("набор", true, current.Preset);
    return s;
}

bool WriteReduceSettings(TIniFile &ini, const TReduceSettings &s)
{
    // All seven values go inside one BeginUpdate/EndUpdate pair, and the result of EndUpdate is
    // the only report of success.
    ini.BeginUpdate();
    ini.WriteInteger(Section, QStringLiteral("fps"), s.CriticalFrameRate);
    ini.WriteInteger(Section, QStringLiteral("число_вершин"), s.VertexCount);
    ini.WriteFloat(Section, QStringLiteral("размер_объекта"), s.SmallSize);
    ini.WriteInteger(Section, QStringLiteral("число_вершин_минимальное"), s.SmallVertexCount);
    ini.WriteFloat(Section, QStringLiteral("упрощение_декора"), s.DecorFactor);
    ini.WriteInteger(Section, QStringLiteral("разброс_критериев"), s.Spread);
    ini.WriteInteger(Section, QStringLiteral("набор"), s.Preset);
    return ini.EndUpdate();
}

// The decor percentage runs against the factor: factor 0 is 100 %, 0.25 is 50 % and 0.5 is 0 %. A
// size of 0.1 becomes 100 mm.
TReduceFields FieldsOf(const TReduceSettings &s)
{
    // Rounded where the stored double stands for a whole number of the field.
    return {s.CriticalFrameRate,
            s.VertexCount,
            int32_t(std::lround(s.SmallSize * 1000)),
            s.SmallVertexCount,
            int32_t(std::lround((1 - 2 * s.DecorFactor) * 100)),
            s.Spread};
}

TReduceSettings SettingsOf(const TReduceFields &f, int32_t preset)
{
    TReduceSettings s;
    s.CriticalFrameRate = f.FrameRate;
    s.VertexCount = f.VertexCount;
    s.SmallSize = f.SmallSizeMm * 0.001;
    s.SmallVertexCount = f.SmallVertexCount;
    // Inverse of the conversion in FieldsOf: 75 % gives (1 - 0.75) * 0.5 = 0.125, which reads back
    // as 75.
    s.DecorFactor = (1 - f.DecorPercent * 0.01) * 0.5;
    s.Spread = f.Spread;
    s.Preset = preset;
    return s;
}

TReduceFields PresetFields(int32_t item)
{
    switch (item) {
    case 1:
        return {10, 8, 200, 4, 25, 32};
    case 3:
        return {10, 32, 50, 6, 75, 32};
    // Item 2 and every number other than 1 and 3 get the middle set.
    default:
        return {10, 16, 100, 4, 50, 32};
    }
}

}
