#pragma once
// The cabinet part classes' default plates kept valid for a document: a class whose default plate
// is no row of the plate catalogue takes the first plate thicker than 1 mm (none: the empty name).
#include <QString>
#include <functional>
#include <utility>
#include <vector>

struct TCabinetDefaults;
struct TCabinetInterior;

namespace NodeFrames {

// plates: (name, thickness in metres) in catalogue order.
QString FirstThickPlate(const std::vector<std::pair<QString, double>> &plates);
// The default plate names of the cabinet part classes (the interior's from `interior`), in the
// order they are mended.
std::vector<QString *> CabinetPlateDefaults(TCabinetDefaults &defaults, const TCabinetInterior &interior);
// Every name that `known` does not know becomes `fallback`.
void MendPlateNames(const std::vector<QString *> &names, const std::function<bool(const QString &)> &known,
                    const QString &fallback);
// The same against the program's plate catalogue.
void MendCabinetPlatesFromCatalogue(TCabinetDefaults &defaults, const TCabinetInterior &interior);

}
