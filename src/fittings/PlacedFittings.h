#pragma once
// The fittings placed in a scene as its price lines count them: each with the top-level object
// it belongs to (the one holding the panel it sits on) and its catalogue row's article and cost.
#include "pricing/Composition.h"

#include <vector>

class CFurnitureTree;

namespace Fittings {

// In the registry's order; a fitting whose name the catalogue lacks keeps an empty article and
// costs 0, one on no object of the tree is left out.
std::vector<Pricing::TPlacedFitting> PlacedFittings(CFurnitureTree &tree);

}
