#pragma once
// An object built by a tool of the program (a sketch turned into a mesh) put into the document:
// inserted as a node of the information type asked for, turned about the vertical axis by π
// (and a quarter turn more unless told not to), its material slots marked as placed by the
// program rather than taken from the catalogue.
#include <cstdint>

class CFurnitureNode;
class CFurnitureTree;
class shkaf;
class Furnit;

namespace ObjectLoading {

// The texture flag word of a loaded object's slot: 0 becomes 17; bits 0x1 and 0x2 each give way
// to 0x400 (so 0 ends as 0x410 and 3 as 0x400).
int16_t LoadedMappingKind(int16_t kind);

// Inserts the object with its description; `nodeType` 0 keeps the information tree's present
// type for new nodes. Returns the new top-level node, none when nothing was inserted.
CFurnitureNode *AddObject(CFurnitureTree *tree, const shkaf &object, Furnit &description, bool noQuarterTurn,
                          int32_t nodeType);

}
