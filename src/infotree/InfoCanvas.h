#pragma once
// What the information tree draws over the views: lines and boxes in world space. The views'
// painter implements it; the model only says what to draw, in colours 0xRRGGBB.
#include "geometry/D3DMath.h"

#include <cstdint>

class TInfoCanvas {
public:
    virtual ~TInfoCanvas() = default;
    // width: the pen in view pixels.
    virtual void Line(const D3DVECTOR &a, const D3DVECTOR &b, uint32_t colour, int width) = 0;
    // The box between two corners of an object's own space, placed by its world matrix.
    virtual void Box(const D3DVECTOR &min, const D3DVECTOR &max, const D3DMATRIX &world, uint32_t colour) = 0;
};

namespace InfoColours {
constexpr uint32_t Selection = 0xFF0000;  // the box of a selected part of an object
constexpr uint32_t Outline = 0x008000;    // the outlines of a panel's figures
constexpr uint32_t SlotEdges = 0x008000;  // the visible edges of one material slot
// A panel's outlines and edge bands are drawn under the selection box and wider than it, so
// that both show where they run together.
constexpr int OutlineWidth = 7;
}
