#pragma once
// The catalogue's product pictures: a small shaded drawing of a product's parts, seen from the
// front-right-above, as the catalogue shows it beside the product's name.
#include "scene/Shkaf.h"

#include <QImage>

class CFurnitureTree;

namespace Objects {

// A 110 x 110 picture of the parts, far triangles first, fitted to the parts' box.
QImage ProductThumbnail(const shkaf &object);
// The parts of every visible leaf of the tree (its information node visible), placed in the
// world: a product as it shows once it is built or inserted.
shkaf VisibleParts(CFurnitureTree &tree);

}
