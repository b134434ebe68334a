/*
 * Moves the cabinet defaults and the pattern list between memory and the cabinet data file.
 * Loading and storing share one routine that differs only by mode, so both handle the same records
 * in the same order, defaults first. Failures are gathered as texts instead of stopping the
 * transfer.
 */
#include "cupboard/CupboardStore.h"
#include "cupboard/PartDefaults.h"

#include "cupboard/CupboardPatterns.h"
#include "cupboard/CupboardsInfo.h"
#include "cupboard/TCupboard.h"
#include "framework/Error.h"
#include "framework/Serialization/InfoMemory.h"

#include <utility>

using namespace InfoFurniture;

namespace CupboardFile {
namespace {
constexpr std::size_t InteriorSettingsCount = 5;

// A null `patterns` limits the transfer to the defaults' record. Only NkError becomes a text;
// other exceptions pass through to the caller.
QStringList TransferBoth(TPatternsCupboard *patterns, TCabinetDefaults &defaults, const TCabinetInterior &interior, const QString &file, int mode)
{
    const TSerializer settings = [&defaults, &interior](TMemoryCursor *c, int m, uint32_t o) {
        return static_cast<uint32_t>(defaults.Serialize(c, m, o, interior));
    };
    const TSerializer list = [patterns](TMemoryCursor *c, int m, uint32_t o) { return patterns->Memory(c, m, o); };
    QStringList failures;
    // One record failing does not keep the other from its turn.
    for (const auto &[key, serializer] : {std::pair{"SETTINGS", &settings}, std::pair{"PATTERNS", &list}}) {
        // The serializers are told apart by address, and the list's one dereferences `patterns`,
        // so it must not run without them.
        if (serializer == &list && !patterns) continue;
        // The defaults' block holds the interior's settings too: until those are there, the
        // stored record is neither read nor written, so it stays as it is.
        if (serializer == &settings && (!interior.Settings || interior.Settings(defaults).size() != InteriorSettingsCount)) continue;
        try {
            TransferCupboardSettings(file, key, *serializer, mode);
        } catch (const NkError &e) {
            failures << e.Message();
        }
    }
    // Two records refused for the same reason raise the same text, which is then shown once.
    failures.removeDuplicates();
    return failures;
}

}

QStringList LoadCupboardData(TPatternsCupboard &patterns, TCabinetDefaults &defaults, const TCabinetInterior &interior, const QString &file)
{
    return TransferBoth(&patterns, defaults, interior, file, MEMORY_READ);
}

QStringList LoadCupboardSettings(TCabinetDefaults &defaults, const TCabinetInterior &interior, const QString &file)
{
    return TransferBoth(nullptr, defaults, interior, file, MEMORY_READ);
}

QStringList StoreCupboardData(TPatternsCupboard &patterns, TCabinetDefaults &defaults, const TCabinetInterior &interior, const QString &file)
{
    return TransferBoth(&patterns, defaults, interior, file, MEMORY_WRITE);
}

}
