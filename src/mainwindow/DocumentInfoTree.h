#pragma once
// What the information tree of a document (and of a print of it) is made with: the panel
// analysis, the catalogue's answers, the masters, the regimes and the render meshes, and the
// cabinets', fittings' and patterns' listeners. The node sub-blocks of those folders are
// registered for every tree where the main window wires them.
#include "framework/Events/TDPEvent.h"

#include <vector>

class TInfoFurnitureTree;

// The caller keeps the links.
[[nodiscard]] std::vector<Events::TLink> JoinDocumentInfoTree(TInfoFurnitureTree &tree);
