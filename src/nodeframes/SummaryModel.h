#pragma once
// What the page "Общее" shows of a node: the size caption of its object and which of its
// controls are enabled by the node's type, role flags and regime.
#include "geometry/D3DMath.h"

#include <QString>
#include <array>
#include <cstdint>

class TInfoFurnitureNode;

namespace NodeFrames {
// The object's extents (maximum minus minimum corner) turned by the world matrix as directions
// (translation ignored), in whole millimetres, width first.
std::array<int, 3> SizeMillimetres(const D3DVECTOR &extent, const D3DMATRIX &world);
// "Объект (600x720x560)".
QString SizeCaption(const std::array<int, 3> &size);
// The caption of a node's engine object; "Объект (0x0x0)" without one.
QString NodeSizeCaption(const TInfoFurnitureNode &node);

struct TSummaryEnables {
    bool Editable = false;
    bool Panel = false, Decor = false, Composite = false, Part = false;
    bool Replace = false;     // "Заменить на объект..." and its catalogue twin
    bool PanelKinds = false;  // the panel kind list
};
TSummaryEnables SummaryEnables(int32_t type, bool isGroup, int32_t roleFlags, bool plannerRegime);
}
