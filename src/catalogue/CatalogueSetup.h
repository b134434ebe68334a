#pragma once
// Plugs the materials catalogue into the program: its loader runs first at start-up (the
// meshes' look-ups over it: ProgramMaterialLookups).
#include "catalogue/CatalogueDatabases.h"

#include <optional>

namespace Catalogue {
// `copied`: the first start's copies of the default catalogue when the start-up made them
// before the loaders run (the loader then copies nothing and reports their outcome).
void InstallCatalogueDatabases(std::optional<TCatalogueSeed> copied = std::nullopt);
}
