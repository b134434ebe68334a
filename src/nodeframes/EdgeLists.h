#pragma once
// The edge bands of the panels below a node as the page "Кромка" lists them: every material slot
// of a panel after its plate slot is one segment; one row per segment or one per edge name
// (letter case aside), sorted by name, with the catalogue's width and thickness.
#include <QString>
#include <cstdint>
#include <vector>

class TInfoFurnitureNode;

namespace NodeFrames {

struct TEdgeSegment {
    TInfoFurnitureNode *Panel = nullptr;
    int32_t Slot = 1;
};

struct TEdgeEntry {
    QString Name;  // the label: the band's name, or "Нет кромки (16)"
    std::vector<TEdgeSegment> Segments;
};

struct TEdgeLists {
    std::vector<TEdgeEntry> ByName, BySegment;
};

// The visible panels of the subtree, depth first.
std::vector<TInfoFurnitureNode *> EdgePanels(TInfoFurnitureNode *node);
// A segment's label: its band's name, or "Нет кромки" with the panel's thickness.
QString EdgeLabel(const TEdgeSegment &segment);
TEdgeLists BuildEdgeLists(const std::vector<TInfoFurnitureNode *> &panels);

// The grid's columns for an entry: name, width, thickness ("---" without a catalogue row), count.
struct TEdgeRowTexts {
    QString Name, Width, Thickness, Count;
};
TEdgeRowTexts EdgeRowTexts(const TEdgeEntry &entry);

}
