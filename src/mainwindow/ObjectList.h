#pragma once
// The list of the scene's objects by name: the top-level objects, "Не выбран" first, the last
// selected one chosen, and the display colour of the chosen object.
#include <QString>
#include <cstdint>
#include <vector>

class CFurnitureNode;
class CFurnitureTree;
class ISceneEngine;

struct TObjectListEntry {
    QString Name;
    int32_t Key = 0;
};

struct TObjectList {
    std::vector<TObjectListEntry> Items;
    int ItemIndex = 0;
    // The chosen object's display colour, red in the low byte (when ItemIndex is not 0).
    uint32_t Colour = 0;
};

// `none` is the first entry's caption. Service objects (a name starting with a line break) and
// single objects marked at insertion (flags 0x4000, 0x8000) are not listed; groups always are.
TObjectList ListSceneObjects(CFurnitureTree &tree, const QString &none);

// Stores the colour (red in the low byte) in the node's description and recolours its meshes:
// a group's every leaf, whose own descriptions keep their colours.
void SetObjectColour(CFurnitureNode &node, uint32_t colour, ISceneEngine *engine);
