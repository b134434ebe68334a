/*
 * Divides the drawing panel among four panes and holds two tests, on boxes and on angles.
 * LayoutPanes first places the panes edge to edge, parking unused ones at or beyond the bottom
 * right corner, and then WithGap opens the space between them. Callers must check Laid before
 * using the rectangles.
 */
#include "drafts/PaneLayout.h"

#include <cmath>

namespace Drafts {

namespace {

constexpr int64_t MaxPanelPixels = 1690000;

// The gap between panes: an edge at 0 moves to 4, an inner left or top edge one in, an inner
// right or bottom edge one back; edges on or beyond the panel's stay.
TPaneRect WithGap(TPaneRect r, int w, int h)
{
    // In a panel 800 wide split at 400, the left pane runs from 4 to 399 and the right one from
    // 401 to 800.
    const auto near = [](int v, int limit) { return v == 0 ? 4 : v < limit ? v + 1 : v; };
    const auto far = [](int v, int limit) { return v < limit ? v - 1 : v; };
    return {near(r.Left, w), near(r.Top, h), far(r.Right, w), far(r.Bottom, h)};
}

}

TPaneLayout LayoutPanes(int layoutType, int maximized, int W, int H, bool screen)
{
    TPaneLayout out;
    // Widened before multiplying, so that a large panel cannot overflow int.
    if (screen && int64_t(W) * int64_t(H) > MaxPanelPixels) return out;
    out.Laid = true;
    std::array<TPaneRect, 4> &v = out.Views;
    if (maximized >= 1 && maximized <= 4) {
        v.fill({W + 1, H + 1, W + 3, H + 3});
        v[size_t(maximized - 1)] = {0, 0, W, H};
        out.FitViews = uint8_t(1u << (maximized - 1));
    } else {
        const int w2 = int(std::floor(W * 0.5)), h2 = int(std::floor(H * 0.5));
        // 2 * W / 3 is not twice W / 3: a width of 800 gives 266 and 533, which keeps the thirds
        // within a pixel of each other.
        const int w3 = W / 3, ww3 = 2 * W / 3, h3 = H / 3, hh3 = 2 * H / 3;
        const TPaneRect parked{W + 1, H + 1, W + 2, H + 2};
        constexpr uint8_t All = 0x0F, AllBut3 = 0x07, First2 = 0x03;
        switch (layoutType) {
        case 1: v = {{{0, 0, W, H}, {W + 1, H + 1, W + 10, H + 10}, {W + 1, H + 1, W + 10, H + 10}, {W + 1, H + 1, W + 10, H + 10}}}; out.FitViews = 0x01; break;
        case 2: v = {{{0, 0, w2, H}, {w2, 0, W, H}, parked, parked}}; out.FitViews = First2; break;
        case 3: v = {{{0, 0, W, h2}, {0, h2, W, H}, {W, H, W, H}, {W, H, W, H}}}; out.FitViews = First2; break;
        case 4: v = {{{0, 0, w2, h2}, {w2, 0, W, h2}, {0, h2, w2, H}, {w2, h2, W, H}}}; out.FitViews = All; break;
        case 5: v = {{{0, 0, w2, h2}, {0, h2, w2, H}, {w2, 0, W, H}, parked}}; out.FitViews = AllBut3; break;
        // The bottom at H + 2 lies beyond the panel, so WithGap leaves it alone.
        case 6: v = {{{0, 0, w2, H + 2}, {w2, 0, W, h2}, {w2, h2, W, H}, parked}}; out.FitViews = AllBut3; break;
        case 7: v = {{{0, 0, w2, h2}, {w2, 0, W, h2}, {0, h2, W, H}, parked}}; out.FitViews = AllBut3; break;
        case 8: v = {{{0, 0, W + 1, h2}, {0, h2, w2, H}, {w2, h2, W, H}, parked}}; out.FitViews = AllBut3; break;
        case 9: v = {{{0, 0, w2, h3}, {0, h3, w2, hh3}, {0, hh3, w2, H}, {w2, 0, W, H}}}; out.FitViews = All; break;
        case 10: v = {{{0, 0, w2, H}, {w2, 0, W, h3}, {w2, h3, W, hh3}, {w2, hh3, W, H}}}; out.FitViews = All; break;
        case 11: v = {{{0, 0, w3, h2}, {w3, 0, ww3, h2}, {ww3, 0, W, h2}, {0, h2, W, H}}}; out.FitViews = All; break;
        case 12: v = {{{0, 0, W, h2}, {0, h2, w3, H}, {w3, h2, ww3, H}, {ww3, h2, W, H}}}; out.FitViews = All; break;
        // For an unknown type the rectangles stay zero and FitViews empty.
        default: out.Laid = false; return out;
        }
    }
    for (TPaneRect &r : v) r = WithGap(r, W, H);
    return out;
}

bool BoxesOverlap(const float min1[3], const float max1[3], const float min2[3], const float max2[3])
{
    // One axis without overlap settles it: 0 to 1 against 1 to 2 fails, as 0.999 is below 1.
    for (int i = 0; i < 3; ++i)
        if (!(min1[i] + 0.001f <= max2[i] && max1[i] - 0.001f >= min2[i])) return false;
    return true;
}

bool IsRightAngleTurn(double a)
{
    // Measured to the nearest whole quarter turn: an angle a hair below one (-90 degrees kept
    // as a float is -1.0000000278 quarter turns) is a right angle too.
    const double q = a * 2 / M_PI;
    // The tolerance is 0.009 degrees. An angle of 45 degrees gives q = 0.5, half a turn step from
    // the nearest whole number, and fails.
    return std::fabs(q - std::round(q)) <= 0.0001;
}

}
