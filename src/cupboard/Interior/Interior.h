#pragma once
// Puts the interior into every cabinet made from now on (root section, fronts, verticals) and
// connects cabinets to a scene tree: blocks read, dissolved after a read, followed by the tree.
#include "framework/Events/TDPEvent.h"

#include <vector>

class CFurnitureTree;
struct TCupboardServices;

namespace Interior {
void Install();
}

namespace Cupboard {
// Beside the panel analysis: cabinet blocks of projects, pastes and catalogue products are
// read with their interior and become plain panels.
// The cabinets and their masters listen to the tree for as long as the links returned, and ask
// the services (the catalogue's look-ups filled in here; owned by the caller, they outlive the
// links).
[[nodiscard]] std::vector<Events::TLink> ConnectCupboards(CFurnitureTree *tree, TCupboardServices &services);
}
