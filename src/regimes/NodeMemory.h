#pragma once
// "TINodeMemory": one node of a scene tree with everything that hangs on it (its objects, the
// lamps bound to them, their information nodes) as one self-contained named block, the stored
// form of a catalogue 3D model. Each of the three images is preceded by its size and read
// within it. The lamps come through the owner of the tree's light sources chunk
// (`CFurnitureTree::ChunkOwner`); a tree without one writes an empty lamp image and passes a
// stored one over.
#include "framework/Serialization/MemoryCursor.h"
#include "regimes/NodeContour.h"

#include <cstdint>

class CFurnitureNode;
class CFurnitureTree;

namespace InfoInstrument {

class TINodeMemory : public TIANode {
public:
    TINodeMemory(CFurnitureTree *tree, CFurnitureNode *node) : TIANode(nullptr, tree, node) {}
    static constexpr uint32_t Version = 3;
    // Counts (0), writes (1) or reads (2) the block; counting and writing make the node the
    // tree's only selection. Reading adds the stored node to the tree, sets Node() to the
    // tree's first node and brings the products into the view's regime. `formatVersion`: the
    // version of the stored objects image (low 16 bits), for reading.
    uint32_t Memory(InfoFurniture::TMemoryCursor *cursor, int mode, int32_t options, int32_t formatVersion);
    CFurnitureNode *Node() const { return FNode; }
};

}
