#pragma once
// What the interior brings to a cabinet: the root section, the fronts and the verticals (slots 9,
// 10, 13) and the settings blocks of sections, partitions, shelves, drawers and fronts, in that
// order. A scene's cabinets take the interior their services bring (CabinetInterior in
// CupboardServices.h), else the standard one.
#include "cupboard/TDependPanel.h"

#include <array>
#include <functional>
#include <vector>

class TCupboard;
struct TCabinetDefaults;  // cupboard/PartDefaults.h

struct TCabinetInterior {
    std::function<TDependPanel *(TCupboard *cupboard, int slot)> MakePart;
    // The settings of the interior's part classes among the scene's defaults, in the block's order.
    std::function<std::vector<TDependPanel::TSettings *>(TCabinetDefaults &defaults)> Settings;
    // The cabinet's fronts in list order, each with its bounding parts (left, right, top,
    // bottom): the front slat keeps behind those that overlap it. None without it.
    struct TFront {
        TDependPanel *Part = nullptr;
        std::array<TDependPanel *, 4> Bounds{};
    };
    std::function<std::vector<TFront>(TCupboard *cupboard)> Fronts;
};

// The cabinets' own interior: sections, fronts and verticals with their classes' settings. Made
// once and never changed.
const TCabinetInterior &StandardInterior();
