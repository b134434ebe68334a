#pragma once
// Connects cabinets to a scene tree: blocks read, dissolved after a read, followed by the tree.
// Their interior is the standard one (StandardInterior in CabinetInterior.h) unless their
// services bring another.
#include "framework/Events/TDPEvent.h"

#include <vector>

class CFurnitureTree;
struct TCupboardServices;

namespace Cupboard {
// Beside the panel analysis: cabinet blocks of projects, pastes and catalogue products are
// read with their interior and become plain panels.
// The cabinets and their masters listen to the tree for as long as the links returned, and ask
// the services (the catalogue's look-ups filled in here; owned by the caller, they outlive the
// links).
[[nodiscard]] std::vector<Events::TLink> ConnectCupboards(CFurnitureTree *tree, TCupboardServices &services);
}
