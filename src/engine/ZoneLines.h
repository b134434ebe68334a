#pragma once
// The cut lines of zone scaling drawn over a view: each zone's two borders as lines across the
// whole view, in views that look across the zone's direction.
#include "geometry/D3DMath.h"

#include <vector>

class CMyD3DApp;
class QPainter;

struct TZoneLines {
    D3DVECTOR Direction{1, 0, 0};
    D3DVECTOR Border1{}, Border2{};
};

// With the active camera's viewing direction v: zones whose direction is across v
// (|cos| < 0.01) are drawn through both borders along v x direction, blue, two pixels wide.
void PaintZoneLines(QPainter &canvas, CMyD3DApp &app, const std::vector<TZoneLines> &zones);
