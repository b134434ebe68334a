#pragma once
// The view panes of the drawing panel. The panes are not laid out by widgets: they are the
// rectangles left between thin bars, four horizontal and four vertical, which are at once the
// borders of the drawing area and the splitters between the views. Horizontal bar 0 is the top
// border and bar `HorzCount` the bottom one; vertical bar 0 is the left border and bar
// `VertCount` the right one; the bars between are splitters.
#include "engine/EngineMath.h"

#include <array>
#include <optional>
#include <utility>
#include <vector>

struct TViewBar {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    // The fraction of a pixel lost in earlier resizes, in millionths (0..999999).
    int Tag = 0;
    bool Visible = true;
    int Right() const { return Left + Width; }
    int Bottom() const { return Top + Height; }
};

// One pane found between the bars: the view number and its rectangle in panel pixels.
struct TViewPane {
    int View = 0;
    RECT Rect;
};

class TViewPaneBars {
public:
    static constexpr int BarThickness = 4;
    static constexpr int LayoutCount = 12;
    static constexpr int SplitterMargin = 16;

    std::array<TViewBar, 4> Horz, Vert;
    int HorzCount = 2, VertCount = 2;
    int PanelWidth = 0, PanelHeight = 0;
    // The current view layout 1..12 (6 after the window is created).
    int Layout = 6;

    // Places the bars of a layout over a panel of the given size:
    //  1 one view; 2 two side by side; 3 two stacked; 4 a grid of four; 5 view 1 right, 0 and 2
    //  stacked on the left; 6 view 0 left, 1 and 2 stacked on the right; 7 views 0 and 1 above,
    //  2 below; 8 view 0 above, 1 and 2 below; 9 view 1 right, 0, 2, 3 stacked on the left;
    //  10 view 0 left, 1, 2, 3 stacked on the right; 11 views 0, 1, 2 above, 3 below;
    //  12 view 0 above, 1, 2, 3 below. Other numbers change nothing and give false.
    bool PlaceLayout(int layout, int width, int height);

    // The panes between the bars, at most four, in view order.
    std::vector<TViewPane> Panes() const;

    // Moves the bars proportionally before the panel takes a new size; the lost fractions of
    // pixels are carried in the bars' tags so positions do not drift over many resizes.
    void Resize(int newWidth, int newHeight);

    // The end of a left-button drag of a splitter by (dx, dy) in the bar's own pixels. The
    // splitter stays 16 pixels away from its neighbours. False for a bar that is no splitter.
    bool DragSplitter(bool horizontal, int index, int dx, int dy);

    // The two views a right click on a splitter swaps (x, y in the bar's own pixels), by the
    // current layout; none for a bar or layout without a pair.
    std::optional<std::pair<int, int>> SwapPair(bool horizontal, int index, int x, int y) const;
};
