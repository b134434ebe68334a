#pragma once
// Where the draft window's four panes lie on its drawing panel for the twelve layout types or a
// maximised view, with the gap between panes, and which views fit their drawings together.
#include <array>
#include <cstdint>

namespace Drafts {

// Rectangles as (left, top, right, bottom) in pixels of the drawing panel.
struct TPaneRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool operator==(const TPaneRect &) const = default;
};

struct TPaneLayout {
    // False when the panel is too large to lay out (above 1300 x 1300 pixels): nothing changes.
    bool Laid = false;
    std::array<TPaneRect, 4> Views{};
    // Bit i: view i fits its drawing with the others.
    uint8_t FitViews = 0;
};

// `maximized` 1 to 4 gives that view the whole panel (other values are no maximised view);
// `layoutType` 1 to 12. The pixel bound guards the screen's surfaces only: a print layout
// (`screen` false) is laid at any size.
TPaneLayout LayoutPanes(int layoutType, int maximized, int width, int height, bool screen = true);

// Two boxes overlap when on every axis min1 + 0.001 <= max2 and max1 - 0.001 >= min2: they share
// more than a millimetre, boxes that only touch do not.
bool BoxesOverlap(const float min1[3], const float max1[3], const float min2[3], const float max2[3]);

// A rotation angle kept when the object is straightened: within 0.0001 quarter turns of a whole
// multiple of 90 degrees.
bool IsRightAngleTurn(double radians);

}
