#pragma once
// The decor textures below a node as the page "Текстуры" lists them: every material slot of the
// visible standalone decor, element and fitting nodes of the subtree, one entry per slot and one
// per name (letter case aside), both sorted by name.
#include "infotree/InfoMaterials.h"

#include <QString>
#include <cstdint>
#include <vector>

class TInfoFurnitureNode;
class TInfoObj;

namespace NodeFrames {

// A material slot of the mesh of one analysis record.
struct TTextureSlot {
    TInfoObj *Record = nullptr;
    int32_t Slot = 0;
    TInfoFurnitureNode *Node() const;
    // The record whose slot carries the texture state and display data: the slot of that number
    // in the node's first analysis record; none beyond its slots.
    TInfoMaterial *Material() const;
};

struct TTextureEntry {
    QString Name;
    std::vector<TTextureSlot> Slots;
};

struct TTextureLists {
    std::vector<TTextureEntry> Groups;  // one per name, letter case aside
    std::vector<TTextureEntry> Slots;   // one per slot
};

// The decor (3), element (4) and fitting (2) nodes of the subtree, in that order, without groups,
// hidden nodes and nodes a fitting master owns.
std::vector<TInfoFurnitureNode *> TextureCandidates(TInfoFurnitureNode *node);
TTextureLists BuildTextureLists(const std::vector<TInfoFurnitureNode *> &candidates);

}
