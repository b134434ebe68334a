#pragma once
// Plugs the materials catalogue into the program: its loader runs first at start-up, and the
// engine's material look-ups answer from its render materials and decor materials.
#include "catalogue/CatalogueDatabases.h"

#include <optional>

namespace Catalogue {
// `copied`: the first start's copies of the default catalogue when the start-up made them
// before the loaders run (the loader then copies nothing and reports their outcome).
void InstallCatalogueDatabases(std::optional<TCatalogueSeed> copied = std::nullopt);
// Fills the engine's material look-ups from the program's catalogue.
void InstallMaterialLookups();
}
