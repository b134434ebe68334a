#pragma once
// The catalogue's product pictures: a small shaded drawing of a product's parts, seen from the
// front-right-above, as the catalogue shows it beside the product's name.
#include "scene/Shkaf.h"

#include <QImage>

class CFurnitureTree;

namespace Objects {

// A 110 x 110 picture of the parts, far triangles first, fitted to the parts' box. Products
// face +z; a cabinet built by the cabinet code faces the low z (`frontAtLowZ`).
QImage ProductThumbnail(const shkaf &object, bool frontAtLowZ = false);
// The parts of every visible leaf of the tree (its information node visible) but the fittings'
// objects, placed in the world: a product's boards as they show once it is built or inserted.
shkaf VisibleParts(CFurnitureTree &tree);

}
